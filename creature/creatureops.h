// What a creature does with its life: it eats (calories in), grows toward
// its target size by scaling its parts, lays eggs once it has the calories
// for one, hands its calories to parts that die, loses parts (killed parts
// turn grey, decompose and are destroyed later), and, when starved or left
// without limbs, dies as a whole and decomposes part by part.
//
// These are operations of c_Creature (declared in creature/creature.h with
// the rest of the creature); this header holds their numbers and the egg
// maker through which a laying creature makes its egg item.
//
// The egg item itself belongs with the egg code: it installs
// c_CreatureOps::m_eggMaker. Without one installed (a dish with no game to
// hatch eggs in), creatures lay no eggs and keep their calories.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/object.h"
#include "geom/vector.h"

class c_DishEngine;
class c_Item;
class c_JsonArray;

class c_CreatureOps {
public:
    // Calories a new creature has.
    static constexpr float m_START_CALORIES = 70.0f;
    // A creature lays an egg once it holds this many calories...
    static constexpr float m_EGG_CALORIES = 150.0f;
    // ...and the egg costs it this many.
    static constexpr float m_EGG_COST = 70.0f;
    // Below this many calories a creature starves (where dying is allowed).
    static constexpr float m_STARVING_CALORIES = 10.0f;
    // Eating sets the growth rate to this...
    static constexpr float m_EATING_GROWTH_RATE = 0.1f;
    // ...and raises the target size by this much per calorie, up to 1.
    static constexpr float m_TARGET_SIZE_PER_CALORIE = 0.005f;
    static constexpr float m_MAX_TARGET_SIZE = 1.0f;
    // Each live step a growing creature scales by ratio × this × growth rate + 1.
    static constexpr float m_GROWTH_STEP = 0.02f;
    // The egg leaves with an impulse of up to this many times its mass on each axis.
    static constexpr int32_t m_EGG_PUSH = 100;
    // Killed parts turn this grey.
    static constexpr float m_DEAD_GREY = 0.4f;

    // Makes an egg item in the dish at the position holding the creature
    // file (not the player's egg), adds it to the dish and returns it with
    // its body; null when no egg could be made. The creature then keeps the
    // egg from touching itself (its collision group) and pushes it away.
    using t_EggMaker =
        std::function<Ref<c_Item>(c_DishEngine& dish, const c_Vector2& position, const Ref<c_JsonArray>& creatureFile)>;
    static inline t_EggMaker m_eggMaker;
};
