/*
 * Does 4x4 matrix arithmetic on arrays of 16 floats stored column by column: row i of column c is
 * at 4 * c + i, so a translation sits at 12 to 14.
 */
#include "engine/matrix.h"

std::vector<float> bb_math3d_Mat4New() {
    std::vector<float> m(16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

void bb_math3d_Mat4Copy(const float* src, float* dst) {
    for (int i = 0; i < 16; ++i) dst[i] = src[i];
}

void bb_math3d_Vec4Copy(const float* src, float* dst) {
    for (int i = 0; i < 4; ++i) dst[i] = src[i];
}

void bb_math3d_Vec4Copy2(const float* src, float* dst, int srcIndex, int dstIndex) {
    for (int i = 0; i < 4; ++i) dst[dstIndex + i] = src[srcIndex + i];
}

// Computes m times n, so the result applies n first, then m. Collecting in t lets r be the same
// array as m or n.
void bb_math3d_Mat4Multiply(const float* m, const float* n, float* r) {
    float t[16];
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 4; ++i) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += m[4 * k + i] * n[4 * c + k];
            t[4 * c + i] = s;
        }
    }
    for (int i = 0; i < 16; ++i) r[i] = t[i];
}

void bb_math3d_Mat4Transform(const float* m, const float* v, float* r) {
    float t[4];
    for (int i = 0; i < 4; ++i) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += m[4 * k + i] * v[k];
        t[i] = s;
    }
    for (int i = 0; i < 4; ++i) r[i] = t[i];
}

// Maps each range to -1..1: with left 0 and right 640, x = 640 gives 2 - 1 = 1. The two bounds of
// a pair must differ, since their difference is the divisor.
void bb_math3d_Mat4Ortho(float left, float right, float bottom, float top, float znear, float zfar, float* r) {
    for (int i = 0; i < 16; ++i) r[i] = 0.0f;
    r[0] = 2.0f / (right - left);
    r[5] = 2.0f / (top - bottom);
    r[10] = 2.0f / (zfar - znear);
    r[12] = -(right + left) / (right - left);
    r[13] = -(top + bottom) / (top - bottom);
    r[14] = -(zfar + znear) / (zfar - znear);
    r[15] = 1.0f;
}
