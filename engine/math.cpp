#include "engine/math.h"

int32_t bb_math_Max(int32_t a, int32_t b) { return a >= b ? a : b; }
int32_t bb_math_Min(int32_t a, int32_t b) { return a <= b ? a : b; }

// Comparisons with a NaN are false, so these fall through to b.
float bb_math_Max2(float a, float b) { return a >= b ? a : b; }
float bb_math_Min2(float a, float b) { return a <= b ? a : b; }

int32_t bb_math_Abs(int32_t x) {
    // Negated through uint32_t so the most negative int wraps to itself
    // instead of overflowing.
    return x >= 0 ? x : static_cast<int32_t>(0u - static_cast<uint32_t>(x));
}
float bb_math_Abs2(float x) { return x >= 0 ? x : -x; }

int32_t bb_math_Sgn(int32_t x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }
float bb_math_Sgn2(float x) { return x < 0 ? -1.0f : (x > 0 ? 1.0f : 0.0f); }

int32_t bb_math_Clamp(int32_t x, int32_t low, int32_t high) {
    if (x < low) return low;
    if (x > high) return high;
    return x;
}
float bb_math_Clamp2(float x, float low, float high) {
    if (x < low) return low;
    if (x > high) return high;
    return x;
}
