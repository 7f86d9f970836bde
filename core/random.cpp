#include "core/random.h"

int32_t bb_random_Seed = 1234;

float bb_random_Rnd() {
    // The multiply-add wraps in 32 bits; done unsigned so it is defined.
    uint32_t s = static_cast<uint32_t>(bb_random_Seed) * 1664525u + 1013904223u;
    bb_random_Seed = static_cast<int32_t>(s);
    return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
}

float bb_random_Rnd2(float low, float high) {
    float d = high - low;
    return low + bb_random_Rnd() * d;
}

float bb_random_Rnd3(float range) { return range * bb_random_Rnd(); }
