// This test program builds neurons as the game does: their kinds come from
// the content scripts, and keyboard triggers read the real keyboard.
#include "content/neurohosts.h"

namespace {
const bool kNeuroHostsInstalled = (bb_neurohosts_Install(), true);
}  // namespace
