// 4x4 matrix and 4-vector maths on plain float arrays, for the canvas's
// projection, view and model matrices and the light positions it hands to
// the shaders.
//
// A matrix is 16 floats in column-major order: element 4c + r is row r of
// column c, so the translation sits in elements 12, 13 and 14. A vector is 4
// floats. Results go into an array the caller supplies; nothing is checked.
#pragma once

#include <vector>

std::vector<float> bb_math3d_Mat4New();
void bb_math3d_Mat4Copy(const float* src, float* dst);
void bb_math3d_Vec4Copy(const float* src, float* dst);
void bb_math3d_Vec4Copy2(const float* src, float* dst, int srcIndex, int dstIndex);
// r = m x n. Every input is read before r is written, so r may be m or n.
void bb_math3d_Mat4Multiply(const float* m, const float* n, float* r);
// r = m x v. v is read before r is written, so r may be v.
void bb_math3d_Mat4Transform(const float* m, const float* v, float* r);
// Orthographic projection: x from left..right and y from bottom..top to
// -1..+1, z from near..far to -1..+1.
void bb_math3d_Mat4Ortho(float left, float right, float bottom, float top, float znear, float zfar, float* r);
