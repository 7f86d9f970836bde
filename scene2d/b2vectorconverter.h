// Conversions between the game's 2D vectors and the physics library's.
//
// Physics vectors travel by reference where a list may hold gaps or share a
// vertex between lists (the convex decomposition does both), so a list of
// them is a list of Ref<c_b2Vec2>; a null entry stays a null entry.
#pragma once

#include "core/object.h"
#include "geom/vector.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

using c_b2Vec2 = b2Vec2;

// A new physics vector for each game vector, same x and y, in order.
std::vector<Ref<c_b2Vec2>> bb_b2vectorconverter_Vector2s_to_b2Vec2s(const std::vector<Ref<c_Vector2>>& vectors);

// A new game vector for each physics vector, same x and y, in order.
std::vector<Ref<c_Vector2>> bb_b2vectorconverter_b2Vec2s_to_Vector2s(const std::vector<Ref<c_b2Vec2>>& vectors);
// The same for a plain array such as the vertices of a polygon shape.
std::vector<Ref<c_Vector2>> bb_b2vectorconverter_b2Vec2s_to_Vector2s(const c_b2Vec2* vectors, int32_t count);
