/*
 * Moves the player creature into and out of live play: going live wakes the bodies and may swap
 * the creature for an egg, and taking it back ends either form and returns its saved JSON.
 */
#include "levels/liveplay.h"

#include <box2d/box2d.h>

#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/egg.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "creature/physicsengine.h"
#include "levels/level.h"

void bb_liveplay_GoLive(const c_Level& level, c_DishEngine& dish, Ref<c_Creature>& player) {
    if (dish.m_physics && dish.m_physics->m_world) {
        for (b2Body* b = dish.m_physics->m_world->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
    }
    Ref<c_Creature> creature = player;
    if (!creature || creature->m_dead || creature->m_branches.empty()) return;
    creature->m_homePosition = creature->p_GetPosition();
    // The cleared reference is what later sends bb_liveplay_TakeBackPlayer to look for an egg.
    if (!level.p_IsEnabled2(c_LevelFlag::m_CREATURE_IS_HATCHED) && c_ItemEgg::m_TurnPlayerCreatureIntoEgg(*creature))
        player = nullptr;
}

Ref<c_JsonArray> bb_liveplay_TakeBackPlayer(c_DishEngine& dish, Ref<c_Creature>& player) {
    Ref<c_JsonArray> saved;
    if (player) {
        saved = player->m_savedJson;
        player->p_Die();
        player = nullptr;
        return saved;
    }
    for (const Ref<c_Item>& item : dish.m_items) {
        auto* egg = dynamic_cast<c_ItemEgg*>(item.get());
        if (!egg || !egg->m_playerEgg || egg->m_dead) continue;
        saved = egg->m_creatureFile;
        // The loop goes on, so with several player eggs each dies and the last one's file is
        // returned.
        egg->p_Die();
    }
    return saved;
}
