// Small bodies in a real physics world for the creature tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/physicsengine.h"
#include "scene2d/polygon.h"
#include "tests/support/log_capture.h"

namespace creature_test {

using vt_test::LogCapture;

// A square of the given side centred on the body origin, counter-clockwise.
inline Ref<c_Polygon> Square(float side) {
    const float h = side * 0.5f;
    t_Vector2List v{c_Vector2::m_new2(-h, -h), c_Vector2::m_new2(h, -h), c_Vector2::m_new2(h, h),
                    c_Vector2::m_new2(-h, h)};
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

inline Ref<c_BranchPoly> SquarePart(b2World* world, float x, float y, float side = 10.0f, float angle = 0.0f) {
    return c_BranchPoly::m_Create(world, b2Vec2(x, y), angle, {Square(side)}, nullptr, nullptr);
}

}  // namespace creature_test
