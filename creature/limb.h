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
#include "geom/vector.h"

class c_Branch;
class c_Creature;
class c_DishEngine;
class c_JsonObject;

class c_LimbCategory {
public:
    static inline const std::vector<std::string> m_Names = {"Basic", "Organs", "Senses", "Decoration"};
    static bool m_IsValid(int32_t index) { return index >= 0 && index < static_cast<int32_t>(m_Names.size()); }
    // The name of a category, "n/a" for an invalid index.
    static std::string m_Name(int32_t index);
};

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
};
