// The JSON form of sprite trees: one object per node, children nested inside
// their parent's object ("cld"), lists of trees as arrays of such objects.
// Creature files, tile definitions and particle templates carry sprites in
// this form.
//
// Keys of a node: "type" (kind number), "x", "y", "rot", "scale" (always
// written as 1), "r", "g", "b", "a" (only when alpha is below 1), "layer",
// "behav" (behaviour names, made into behaviours by the owner when it places
// the node), "cld" (children; "children" is read in preference), "fixid"
// (the fixture of the body given to the reader that the node follows).
// Per kind: polygon "verts" and "indices"; circle "rad"; line "x1", "y1",
// "x2", "y2", "thick", "linetype"; image "gfx"; text "txt", "fnt",
// "centered" (written only when false). Floats are brought to 4 decimals
// (halves away from zero) before writing, so save, load, save gives the same
// text.
//
// The writer and reader are c_ZelSprite::m_SpriteToJson, m_StackToJsonArray,
// m_JsonToSprite, m_JsonArrayToSpriteStack and m_JsonArrayToSprite
// (sprite.h). Sprite JSON arrives in files players exchange, so the reader
// takes nothing on trust: triangle indices must name vertices, image and font
// names must stay inside the data folder, nesting and child counts are
// bounded, and a malformed node is left out with a logged message.
#pragma once

#include <cstdint>

// Deepest nesting of children below a root the reader accepts.
constexpr int32_t bb_spritejson_MaxDepth = 64;
// Most children one node may have, and most nodes one read may make.
constexpr int32_t bb_spritejson_MaxChildren = 4096;
constexpr int32_t bb_spritejson_MaxNodes = 65536;
// Most behaviour names one node may carry.
constexpr int32_t bb_spritejson_MaxBehaviors = 64;

// The value written for a float: 4 decimals, halves away from zero.
float bb_spritejson_Round(float v);
