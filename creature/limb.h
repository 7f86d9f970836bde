// Limbs: the group of body parts, joints and pre-built muscles made from one
// limb drawing or limb script, built apart from any creature and latched onto
// one later. Also the limb categories and the pre-built muscle links.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/object.h"
#include "creature/limbcategory.h"
#include "geom/vector.h"

class c_Branch;
class c_Creature;
class c_DishEngine;
class c_JsonObject;

// One pre-built motor unit of a limb: two parts, the anchors in their local
// frames, and the order of its mark group (0: a group of its own).
class c_MotorUnitDummy : public c_Object {
public:
    c_Branch* m_partA = nullptr;
    c_Branch* m_partB = nullptr;
    Ref<c_Vector2> m_positionA;
    Ref<c_Vector2> m_positionB;
    int32_t m_order = 0;

    static Ref<c_MotorUnitDummy> m_new(c_Branch* a, c_Branch* b, const c_Vector2& posA, const c_Vector2& posB,
                                       int32_t order);
    b2Vec2 p_b2pos1() const;
    b2Vec2 p_b2pos2() const;
};

// A limb holds its own parts (m_heldParts) from the moment they are added
// until it is latched onto a creature, which then holds them, or destroyed.
// While it holds them the parts refer back to it, so a limb with parts must
// end in one of the two.
class c_Limb : public c_Object {
public:
    // Icon names the limb types know (the limb types register theirs);
    // "ball_icon" always counts.
    static inline std::set<std::string> m_KnownIcons = {"ball_icon"};

    std::string m_name;
    int32_t m_category = 0;
    std::string m_icon = "ball_icon";
    std::vector<c_Branch*> m_parts;  // the first is the limb's root part
    std::string m_description;
    std::vector<b2Joint*> m_joints;
    c_DishEngine* m_dish = nullptr;
    std::vector<Ref<c_MotorUnitDummy>> m_prebuiltMuscles;
    float m_scale = 1.0f;
    b2Filter m_filter;  // category 1, mask 0xFFFF, group 0
    int32_t m_weldMode = 0;
    // The parts while the limb owns them (see above); emptied by latching
    // and destroying.
    std::vector<Ref<c_Branch>> m_heldParts;

    static Ref<c_Limb> m_new() { return bb_New<c_Limb>(); }
    static Ref<c_Limb> m_CreateFromJson(const c_JsonObject* json);
    static Ref<c_Limb> m_CreateAdHoc(c_DishEngine* dish, const std::vector<c_Branch*>& parts,
                                     const std::vector<b2Joint*>& joints);
    Ref<c_JsonObject> p_ToJson() const;
    // Makes the pre-built muscles on the creature, in list order: the first
    // link of an order above 0 makes a muscle, later links of that order add
    // units to it; order 0 always makes a muscle of its own. Links whose
    // parts are not the creature's are dropped with a logged line. Returns
    // the number of muscles made.
    int32_t p_MakePrebuiltMuscles(c_Creature& creature);
    // The cell types of the relay neurons latching the limb makes, in the
    // order it makes them: one for each held part's organ that takes a
    // neuron and has none yet (a limb cut from a creature keeps its
    // organs' neurons), then a motor neuron for each muscle its pre-built
    // links make.
    std::vector<std::string> p_RelayNeuronTypes() const;

    // Makes the part belong to the limb (and holds it) unless it already
    // does.
    void p_AddBranch(const Ref<c_Branch>& branch);
    // Index 0 to 15: ORs bit 2^index into the filter's category bits.
    void p_AddCollisionCategory(int32_t index);
    // Index 0 to 15: toggles bit 2^index of the filter's mask bits, so the
    // first call removes a category from the full default mask.
    void p_AddCollisionMask(int32_t index);
    // The first part's body position minus its limb offset at its angle;
    // (0, 0) without parts.
    Ref<c_Vector2> p_GetPosition() const;
    // The first part's body angle wrapped into [0, 360) degrees, in radians.
    float p_GetAngle() const;
    // Places the parts as one tree at the position and angle (degrees);
    // nothing for a null position.
    void p_SetPositionAndAngle2(const c_Vector2* position, float angleDegrees);
    // Latches the limb onto the creature at the target part: the root hangs
    // from the target by a weld, the parts, joints and organ cells move into
    // the creature and the pre-built muscles are made. With grow the parts
    // grow out of the point where the limb was attached. A limb without a
    // dish, or one whose dish is not the creature's, is refused with a line.
    void p_LatchToCreature(c_Creature* creature, c_Branch* target, bool grow);
    // Destroys the limb's own joints and parts (a limb not latched).
    void p_Destroy();
};
