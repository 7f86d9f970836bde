/*
 * Checks the 4 x 4 matrix functions by what they do to points, with elements held column by
 * column. Orthographic matrices built by the helper are applied to corner and centre points and
 * must land on the clip-space values in the table. Products are checked through a transformed
 * point and then through runs whose output overlaps an input. The last test covers the identity
 * matrix, whole-matrix copies and copies of four floats at an offset.
 */
#include "engine/matrix.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using M = std::array<float, 16>;

M ortho(float l, float r, float b, float t, float n, float f) {
    M m;
    bb_math3d_Mat4Ortho(l, r, b, t, n, f, m.data());
    return m;
}

}  // namespace

TEST(RenderMatrix, OrthoMapsCornersToClipSpace) {
    struct Case {
        float l, r, b, t, n, f;
        std::array<float, 4> in, out;
    } cases[] = {
        {0, 640, 0, 480, -1, 1, {0, 0, 0, 1}, {-1, -1, 0, 1}},
        {0, 640, 0, 480, -1, 1, {640, 480, 0, 1}, {1, 1, 0, 1}},
        {0, 640, 0, 480, -1, 1, {320, 240, 0, 1}, {0, 0, 0, 1}},
        // Depth scale is positive: near to -1, far to +1.
        {0, 10, 0, 10, 2, 6, {0, 0, 2, 1}, {-1, -1, -1, 1}},
        {0, 10, 0, 10, 2, 6, {0, 0, 6, 1}, {-1, -1, 1, 1}},
        // Top given as the smaller y: y grows downwards.
        {0, 100, 100, 0, -1, 1, {0, 0, 0, 1}, {-1, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        M m = ortho(c.l, c.r, c.b, c.t, c.n, c.f);
        std::array<float, 4> out;
        bb_math3d_Mat4Transform(m.data(), c.in.data(), out.data());
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-6)
                << "element " << i << " of (" << c.in[0] << "," << c.in[1] << "," << c.in[2] << ")";
    }
}

TEST(RenderMatrix, MultiplyIsColumnMajorAndMayWriteIntoAnOperand) {
    // Column-major storage puts the translation (5, 7) in elements 12 and 13, not in 3 and 7.
    M translate = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1};
    M scale = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    M fresh;
    bb_math3d_Mat4Multiply(translate.data(), scale.data(), fresh.data());
    // translate x scale applied to (1, 1): scaled to (2, 3), then moved.
    std::array<float, 4> p = {1, 1, 0, 1}, r;
    bb_math3d_Mat4Transform(fresh.data(), p.data(), r.data());
    EXPECT_FLOAT_EQ(r[0], 7);
    EXPECT_FLOAT_EQ(r[1], 10);

    // Copies are overwritten so that translate stays intact for the second product. If the
    // function stored elements while still reading its operands, one of the two results would
    // differ from fresh.
    M intoLeft = translate, intoRight = scale;
    bb_math3d_Mat4Multiply(intoLeft.data(), scale.data(), intoLeft.data());
    bb_math3d_Mat4Multiply(translate.data(), intoRight.data(), intoRight.data());
    EXPECT_EQ(intoLeft, fresh);
    EXPECT_EQ(intoRight, fresh);

    // Transform may write into its vector.
    bb_math3d_Mat4Transform(fresh.data(), p.data(), p.data());
    EXPECT_EQ(p, r);
}

TEST(RenderMatrix, NewCopyAndVectorCopies) {
    auto m = bb_math3d_Mat4New();
    ASSERT_EQ(m.size(), 16u);
    // Multiples of 5 are the diagonal: 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    M dst{};
    bb_math3d_Mat4Copy(m.data(), dst.data());
    EXPECT_TRUE(std::equal(dst.begin(), dst.end(), m.begin()));

    float src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float v[8] = {};
    // The offsets are source first, then destination: src[4..7] goes to v[2..5]. The zeros at v[1]
    // and v[6] show that exactly four floats were written.
    bb_math3d_Vec4Copy2(src, v, 4, 2);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 5);
    EXPECT_EQ(v[5], 8);
    EXPECT_EQ(v[6], 0);
}
