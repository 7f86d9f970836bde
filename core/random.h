// The one program-wide pseudo-random generator: a 32-bit linear congruential
// generator whose whole state is bb_random_Seed. Saving the seed and writing
// it back later repeats the same sequence (room generation relies on this).
#pragma once

#include <cstdint>

// 1234 until the application reseeds it at start-up.
extern int32_t bb_random_Seed;

// Advances the seed and returns one of the 2^24 values k / 2^24 in [0, 1).
float bb_random_Rnd();
// low + Rnd() * (high - low): [low, high) for low < high, (high, low] otherwise.
float bb_random_Rnd2(float low, float high);
// range * Rnd().
float bb_random_Rnd3(float range);
