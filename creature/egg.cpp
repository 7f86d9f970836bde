// Eggs: made from the game's "egg" tiles, carrying a creature file; they
// hatch after a random time, or on the player's input for the player egg.
#include "creature/egg.h"

#include <cmath>

#include "core/json.h"
#include "core/printlog.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/creatureops.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "creature/tileplacer.h"
#include "engine/audio.h"
#include "scene2d/timekeeper.h"
#include "shell/soundgroup.h"

namespace {

const std::string kSoundGroup = "biology";
constexpr float kHatchBubbles = 3.0f;

bool isUnset(const Ref<c_Vector2>& v) { return !v || (v->p_x() == 0.0f && v->p_y() == 0.0f); }

Ref<c_Item> makeEgg(c_DishEngine& dish, const c_Vector2& position, const Ref<c_JsonArray>& file) {
    return c_ItemEgg::m_Genesis(position, file, &dish, false);
}

const bool kEggMakerInstalled = (c_EggHooks::m_InstallEggMaker(), true);

}  // namespace

void c_EggHooks::m_InstallEggMaker() { c_CreatureOps::m_eggMaker = &makeEgg; }

Ref<c_ItemEgg> c_ItemEgg::m_Genesis(const c_Vector2& position, const Ref<c_JsonArray>& creatureFile, c_DishEngine* dish,
                                    bool playerEgg) {
    if (!dish) return nullptr;
    const int32_t id = bb_tileplacer_PlaceFromBatch(dish, c_EggHooks::m_TILESET, c_EggHooks::m_BATCH, position);
    if (id == 0) return nullptr;
    c_Item* item = dish->p_GetItemByID(id);
    auto* egg = dynamic_cast<c_ItemEgg*>(item);
    if (!egg) {
        bb_printlog_PrintLog("ERROR: the egg tile did not make an egg");
        return nullptr;
    }
    egg->m_creatureFile = creatureFile;
    if (playerEgg) {
        egg->m_playerEgg = true;
        egg->m_hatchTimer->m_paused = true;
        if (dish->m_camera && egg->m_body) dish->m_camera->p_SetCameraFollow(egg->m_body);
    }
    return bb_Self(egg);
}

Ref<c_ItemEgg> c_ItemEgg::m_GenesisFromJson(const c_Vector2& position, const std::string& text, c_DishEngine* dish,
                                            bool playerEgg) {
    if (text.empty()) {
        bb_printlog_PrintError(true, "Cannot create egg with an empty json!");
        return nullptr;
    }
    Ref<c_JsonValue> value = bb_json_Parse(text);
    Ref<c_JsonArray> array = std::dynamic_pointer_cast<c_JsonArray>(value);
    return m_Genesis(position, array, dish, playerEgg);
}

Ref<c_ItemEgg> c_ItemEgg::m_TurnPlayerCreatureIntoEgg(c_Creature& creature) {
    if (creature.m_dead || creature.m_branches.empty()) return nullptr;
    Ref<c_ItemEgg> egg = m_Genesis(*creature.p_GetPosition(), creature.m_savedJson, creature.m_dish, true);
    if (!egg) {
        bb_printlog_PrintError(true, "the player's egg could not be made; the creature stays");
        return nullptr;
    }
    creature.p_Die();
    return egg;
}

void c_ItemEgg::p_Update7(bool live) {
    c_Item::p_Update7(live);
    if (m_dead) return;
    if (isUnset(m_home)) m_home = p_GetPosition();
    if (!live) {
        m_waitedLive = false;
        return;
    }
    if (m_hatchTimer->m_paused) {
        // The player's egg hatches on a press the player gives it: the input
        // of the update in which it began to wait live is the one that took
        // the game live (Space, the Play icon's press, a click a level went
        // live on) or came with it, and is no request to hatch.
        const bool waited = m_waitedLive;
        m_waitedLive = true;
        if (waited && m_playerEgg && c_EggHooks::m_hatchInput && c_EggHooks::m_hatchInput()) p_Hatch();
        return;
    }
    if (m_hatchTimer->p_Tick(-1)) p_Hatch();
}

Ref<c_Creature> c_ItemEgg::p_Hatch() {
    if (m_dead || !m_dish) return nullptr;
    c_DishEngine* dish = m_dish;
    const Ref<c_Vector2> at = p_GetPosition();
    bb_printlog_PrintLog(std::string(22, ' ') + "'" + m_eggName + "' egg is hatching at " + at->p_ToString2(true) +
                         " ... ");
    // The egg's file is outside input like any other: the loader checks it.
    Ref<c_Creature> creature;
    if (m_creatureFile) {
        std::string reason;
        creature = c_CreatureFile::m_LoadFromJsonArray(m_creatureFile, dish, &reason);
    }
    if (creature) {
        creature->m_name = m_eggName;
        creature->m_id = m_id;
        creature->m_calories = c_EggHooks::m_HATCHLING_CALORIES;
        creature->p_SetPositionAndAngle2(*at, 0.0f);
        dish->p_AddCreature(creature);
        creature->m_homePosition = isUnset(m_home) ? c_Vector2::m_new2(at->p_x(), at->p_y()) : m_home;
        creature->p_Scale2(c_EggHooks::m_HATCHLING_SIZE);
        creature->m_growthRate = c_EggHooks::m_HATCHLING_GROWTH_RATE;
        creature->m_targetSize =
            bb_levelflags_IsEnabled(c_LevelFlag::m_EGG_BABIES) ? c_EggHooks::m_BABY_TARGET_SIZE : 1.0f;
        if (m_playerEgg && c_EggHooks::m_makePlayer) c_EggHooks::m_makePlayer(creature.get());
    }
    // The shell: two pieces that keep the egg's angle and touch nothing.
    const float angle = m_body ? m_body->GetAngle() : 0.0f;
    for (const std::string& batch : c_EggHooks::m_PIECE_BATCHES) {
        const int32_t id = bb_tileplacer_PlaceFromBatch(dish, c_EggHooks::m_TILESET, batch, *at);
        c_Item* piece = id ? dish->p_GetItemByID(id) : nullptr;
        if (!piece || !piece->m_body) continue;
        piece->m_body->SetTransform(piece->m_body->GetPosition(), angle);
        for (b2Fixture* f = piece->m_body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(true);
    }
    dish->p_EmitParticles("bubble", *at, kHatchBubbles, nullptr);
    if (!m_hatchSound) m_hatchSound = bb_audio_LoadSound(c_EggHooks::m_HATCH_SOUND);
    if (m_hatchSound) c_SoundGroup::m_Play(m_hatchSound, kSoundGroup, 1.0f, false, false);
    p_Die();
    return creature;
}
