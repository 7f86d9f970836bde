// Eggs hatch into the creature file they carry (the egg item is c_ItemEgg in
// creature/item.h; its hatching lives in creature/egg.cpp). The egg code
// installs the creatures' egg maker, so laying creatures, rooms and stamps
// all lay eggs through c_ItemEgg::m_Genesis.
//
// The game window hands the egg code two things it cannot see from here:
// whether the player asked a player egg to hatch in this update (a new left
// click or the space key) and how a hatchling becomes the player creature.
// A player egg listens from the update after the one in which it began to
// wait live, so the input that took the game live never hatches it.
#pragma once

#include <functional>
#include <string>

class c_Creature;

class c_EggHooks {
public:
    // The space key's code: a player egg hatches when it is hit.
    static constexpr int32_t m_HATCH_KEY = 32;
    // Calories and size a hatchling starts with.
    static constexpr float m_HATCHLING_CALORIES = 70.0f;
    static constexpr float m_HATCHLING_SIZE = 0.02f;
    static constexpr float m_HATCHLING_GROWTH_RATE = 0.75f;
    // Target size of hatchlings while the level's "egg_babies" flag is on (1 otherwise).
    static constexpr float m_BABY_TARGET_SIZE = 0.5f;
    static inline const std::string m_TILESET = "game";
    static inline const std::string m_BATCH = "egg";
    static inline const std::string m_PIECE_BATCHES[2] = {"eggpiece1", "eggpiece2"};
    static inline const std::string m_HATCH_SOUND = "sfx/environmental/egg_crack.ogg";

    // True when the player asked, in this update, for the player egg to hatch.
    static inline std::function<bool()> m_hatchInput;
    // Makes the hatched creature the player creature.
    static inline std::function<void(c_Creature*)> m_makePlayer;

    // Makes c_ItemEgg::m_Genesis the creatures' egg maker (done at start-up
    // by a static initialiser of the egg code as well).
    static void m_InstallEggMaker();
};
