// Small integer and float helpers used throughout the game.
#pragma once

#include <cstdint>

// The larger / smaller of two ints; a when they are equal.
int32_t bb_math_Max(int32_t a, int32_t b);
int32_t bb_math_Min(int32_t a, int32_t b);
// The float forms; when either value is not a number the result is b.
float bb_math_Max2(float a, float b);
float bb_math_Min2(float a, float b);
// Absolute value; the most negative int comes back unchanged.
int32_t bb_math_Abs(int32_t x);
float bb_math_Abs2(float x);
// -1, 0 or 1 (the float form gives 0 for not-a-number).
int32_t bb_math_Sgn(int32_t x);
float bb_math_Sgn2(float x);
// low when x < low, else high when x > high, else x (so with low above high
// the low bound wins for x below it and the high bound otherwise).
int32_t bb_math_Clamp(int32_t x, int32_t low, int32_t high);
float bb_math_Clamp2(float x, float low, float high);
