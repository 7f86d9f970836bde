// Restores the program-wide random seed after a test that sets it.
#pragma once

#include <cstdint>

#include "core/random.h"

namespace vt_test {

struct SeedGuard {
    int32_t saved = bb_random_Seed;
    ~SeedGuard() { bb_random_Seed = saved; }
};

}  // namespace vt_test
