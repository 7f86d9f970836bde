#include <gtest/gtest.h>

#include "script/runtime.h"

namespace {

// Scripts can leave cycles of scopes behind; the collector frees them at the
// end so the leak checker sees only what is still reachable.
class CollectAtExit : public testing::Environment {
public:
    void TearDown() override { c_VMCollector::m_Collect(); }
};

const testing::Environment* const kCollect = testing::AddGlobalTestEnvironment(new CollectAtExit);

}  // namespace
