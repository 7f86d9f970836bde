// Limbs from drawings: a limb drawing is an SVG file whose layers (named by
// their "inkscape:label") describe one limb. Each body part is a layer of
// its own; small marker layers name the joints between parts, the points
// where muscles attach and the lights a part carries. Layer names split at
// "_":
//
//   BRANCH                    a body part
//   BRANCH_ORGAN              a body part carrying the organ ORGAN
//   joint_CONN_PARENT_CHILD   CHILD hangs from PARENT by a joint of kind CONN
//                             ("w"/"weld", "r", "rveryweak" ... "rverystrong",
//                             "none"), placed at the layer's centre
//   mark_BRANCH               a muscle mark on BRANCH
//   mark_BRANCH_ORDER         a muscle mark in the pre-built muscle ORDER (>= 1)
//   light_NAME                a light of script NAME on the limb's root
//   light_NAME_BRANCH         a light of script NAME on BRANCH
//
// A layer's shape is the first outline of its first object, which must be a
// path; its centre (the mean of the outline's points) places the part or the
// marker. A layer with too few or malformed name parts is refused with a
// logged line. Body parts are built at their final scale, in convex pieces
// of at most the physics library's polygon size; a part's hull (for the
// water drag) is cut down to that size too.
//
// It also cuts a body part and everything below it out of a creature into a
// new limb, which the body editor can move and latch onto a creature again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"

class c_Branch;
class c_Creature;
class c_Limb;
class c_Polygon;
class c_SVG;

class c_LimbEmbodyment {
public:
    // The revolute joints of the drawings: angle limit (degrees either way).
    static constexpr float m_JOINT_LIMIT = 115.0f;
    // The core's drawing, its layer and the scale a creature's core has.
    static inline const std::string m_CORE_DRAWING = "limbs/core.svg";
    static inline const std::string m_CORE_LAYER = "base";
    static constexpr float m_CORE_SCALE = 0.52f;

    // Builds the limb's parts, joints, pre-built muscles, muscle marks,
    // organs and lights from the drawing at the scale. The limb must be
    // embodied (its dish set). 0 when the drawing gave a root part (a part
    // without parent), -1 when it gave none (or the limb has no dish).
    static int32_t m_AddBranchesFromSVG(c_Limb* limb, const c_SVG* svg, float scale);
    // The same for a drawing named by content: the file is looked up in the
    // folder of the limb's category, "limbs/" + lower-cased category name +
    // "/", through the checked path join. A refused name or a missing
    // drawing builds nothing and gives 0 (with a logged line).
    static int32_t m_AddBranchesFromSVGFile(c_Limb* limb, const std::string& file, float scale);
    // The data path of a content drawing name for a category; "" (logged)
    // when the name is refused.
    static std::string m_DrawingPath(int32_t category, const std::string& file);

    // Cuts the branch and every branch below it out of the creature into a
    // new limb of the creature's dish: joints inside the cut move with it,
    // joints from the branch to the rest of the creature are destroyed.
    // Null for a branch the creature does not hold.
    static Ref<c_Limb> m_MakeLimbFromCreatureBranch(c_Creature* creature, c_Branch* branch);

    // The convex pieces of the core drawing's "base" layer at the scale, each
    // moved so the outline's centre is its origin; empty when the drawing is
    // missing.
    static std::vector<Ref<c_Polygon>> m_CorePolygons(float scale);
};
