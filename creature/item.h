// Items: every physics object of a dish that is not a creature (plants,
// rocks, plankton, meat, eggs, metal, nests, fae, shell pieces). Items are
// only ever made by placing a tile: the tile's "class" property picks the
// class, its other properties give type, calories, buoyancy, drag and
// behaviours. The dish steps their drag and buoyancy with the physics and
// gives each live item one update per frame.
//
// Every item of a dish has an id that no other living item of that dish
// holds: a drawn id that is taken is drawn again, so removing one placement
// never removes another. Items find each other (and organs find them) through
// the per-dish registry kept here, never by casting a body's user data.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/timer.h"
#include "geom/vector.h"

class c_ContactListener;
class c_Creature;
class c_DishEngine;
class c_JsonArray;
class c_Sound;
class c_PhysicsEngine;
class c_ZelLight;
class c_ZelSprite;

// Item type indices (what eyes see and mouths report).
constexpr int32_t k_ITEM_PLANT = 0;
constexpr int32_t k_ITEM_ROCK = 1;
constexpr int32_t k_ITEM_PLANKTON = 2;
constexpr int32_t k_ITEM_MEAT = 3;
constexpr int32_t k_ITEM_EGG = 4;
constexpr int32_t k_ITEM_METAL = 5;

// Group ids of tile placements (and so item ids) lie in [first, last].
constexpr int32_t k_ITEM_ID_FIRST = 10000;
constexpr int32_t k_ITEM_ID_LAST = 99998;

// A tile's property map, shared between the tile and every item placed from it.
using t_ItemProperties = std::map<std::string, std::string>;

class c_Item : public c_Object {
public:
    static inline const std::vector<std::string> m_TYPE_NAMES = {"Plant", "Rock", "Plankton", "Meat", "Egg", "Metal"};
    static inline const std::string m_STUFF = "Stuff";
    // Behaviours items know.
    static inline const std::string m_BEHAVIOUR_BUMP = "bump";
    static inline const std::string m_BEHAVIOUR_DECOMPOSE = "decompose";

    c_DishEngine* m_dish = nullptr;  // the dish owns its items
    // The dish's physics engine, held weakly: an item outliving its world
    // never touches the world's memory.
    WeakRef<c_PhysicsEngine> m_engineRef;
    b2Body* m_body = nullptr;  // null once the item died
    float m_area = 0.0f;       // unit-density mass of the fixtures
    bool m_listensToContacts = false;
    std::vector<Ref<c_ContactListener>> m_contactListeners;
    int32_t m_id = 0;
    std::string m_name;   // the tile's name
    std::string m_batch;  // the batch of the tile it was placed from
    std::shared_ptr<const t_ItemProperties> m_properties;
    int32_t m_type = k_ITEM_PLANT;
    float m_calories = 0.0f;
    float m_buoyancy = 0.0f;
    float m_drag = 1.0f;
    std::vector<std::string> m_behaviours;
    std::vector<Ref<c_ZelLight>> m_lights;
    std::vector<Ref<c_ZelSprite>> m_sprites;
    bool m_dead = false;
    std::vector<std::string> m_tags;
    t_TimerList m_timers;

    ~c_Item() override;

    // Makes the item of the class named (any letter case): "egg", "faenest",
    // "plankton", anything else a generic item. Sets the dish, then the body
    // (p_SetBody), the class's special set-up and p_Init. The caller then
    // sets name, properties, id, type, calories, buoyancy, drag, behaviours,
    // lights and sprites from the tile. Null without a dish.
    static Ref<c_Item> m_CreateClass(c_DishEngine* dish, b2Body* body, const std::string& className);

    // Type table: index of the name ignoring case (0 for any other name).
    static int32_t m_GetType(const std::string& name);
    // The type's name, or "Stuff" outside the table.
    static const std::string& m_GetTypeName(int32_t index);
    static bool m_IsValid(int32_t index);

    // Registry of the living items of a dish (items that have not died), in
    // the order they were made.
    static std::vector<c_Item*> m_ItemsOf(const c_DishEngine* dish);
    // The living item of the dish with that positive id, or null.
    static c_Item* m_GetItemByID(const c_DishEngine* dish, int32_t id);
    // The living item whose body this is, or null.
    static c_Item* m_FromBody(const b2Body* body);
    // True when a living item of the dish holds the id.
    static bool m_IdInUse(const c_DishEngine* dish, int32_t id);
    // A random id in [10000, 99998] that no living item of the dish holds
    // (drawn from the program-wide generator, again while taken).
    static int32_t m_DrawUnusedId(const c_DishEngine* dish);
    // Gives the item an id; refused (false, logged) when another living item
    // of the dish already holds it.
    bool p_SetId(int32_t id);

    // Stores the body, measures the area and makes the item the body's user data.
    void p_SetBody(b2Body* body);
    // One contact listener per fixture when the item listens; a provisional id.
    void p_Init();
    virtual void p_InitSpecial() = 0;
    // Once per frame: behaviours when live; lights pulse always.
    virtual void p_Update7(bool live);
    // Once per physics step of a live dish: on an awake, enabled body, water
    // drag whenever its speed squared exceeds 1 and buoyancy; then dead
    // contact listeners are dropped.
    void p_UpdateInTime2();
    void p_Behave();
    // Destroys the body (once) and marks the item dead; the dish drops it at
    // its next item update.
    void p_Die();
    // Eaten: hands over its calories (0 when it has none), then dies.
    float p_GiveUpCalories();

    Ref<c_Vector2> p_GetPosition() const;
    bool p_PositionIsWithin2(const c_Vector2& point) const;
    void p_TouchedSomething(b2Fixture*) {}
    c_PhysicsEngine* p_engine() const;
    // The timer of that name in the item's list, or null.
    Ref<c_Timer> p_GetTimer(const std::string& name) const;

protected:
    void p_Register();
    void p_Unregister();
    // The contact listeners that are still alive (dead ones are dropped).
    void p_DropDeadListeners();
    // Random integer in [low, high] from the program-wide generator.
    static int32_t m_RandomInt(int32_t low, int32_t high);
    // Applies (i × m, j × m) at the world centre, i and j random in [low, high].
    void p_Kick(int32_t low, int32_t high);

private:
    bool m_registered = false;
};

// Anything that is no egg, nest or plankton.
class c_ItemGeneric : public c_Item {
public:
    void p_InitSpecial() override {}
};

// An egg carries a creature file to hatch (the hatching comes with eggs);
// here: it listens, is of type "Egg", holds 56 calories and a hatch timer.
class c_ItemEgg : public c_Item {
public:
    static constexpr float m_CALORIES = 56.0f;
    Ref<c_Timer> m_hatchTimer;
    bool m_playerEgg = false;
    // The egg has waited through a live update: from the next one on, the
    // player's press hatches it (creature/egg.cpp).
    bool m_waitedLive = false;
    std::string m_eggName = "mystery";
    void p_InitSpecial() override;
    // Every fixture of the egg gets this (negative) collision group, keeping
    // its category and mask: the laying creature's group from the dish's
    // allocator, so its own mouths and body never touch it.
    void p_SkipCollisionsWithGroup(int16_t group);
    // Hatching (creature/egg.cpp).
    Ref<c_JsonArray> m_creatureFile;  // checked again by the loader at hatching
    Ref<c_Vector2> m_home;
    Ref<c_Sound> m_hatchSound;
    static Ref<c_ItemEgg> m_Genesis(const c_Vector2& position, const Ref<c_JsonArray>& creatureFile, c_DishEngine* dish,
                                    bool playerEgg);
    static Ref<c_ItemEgg> m_GenesisFromJson(const c_Vector2& position, const std::string& text, c_DishEngine* dish,
                                            bool playerEgg);
    // The player creature going live: the player's egg, holding the
    // creature's saved array, is laid where the creature is (the camera
    // follows it) and the creature dies. When no egg can be made the
    // creature lives on and null is returned. The game screen then lets go
    // of its player creature.
    static Ref<c_ItemEgg> m_TurnPlayerCreatureIntoEgg(c_Creature& creature);
    void p_Update7(bool live) override;
    // The hatched creature (null when the egg held none or it failed to load).
    Ref<c_Creature> p_Hatch();
};

// A nest sinks, settles on terrain and spawns fae (the spawning comes with
// nests); here: it listens, is a "Plant" and holds its timers.
class c_ItemNest : public c_Item {
public:
    bool m_settling = true;
    Ref<c_Timer> m_spawnTimer;
    Ref<c_Timer> m_settleTimer;
    void p_InitSpecial() override;
    // Settling and spawning (creature/nest.cpp).
    std::vector<Ref<c_Item>> m_fae;
    int32_t m_faeLimit = 6;
    void p_Update7(bool live) override;
    void p_SpawnFae();
};

// Plankton drifts with random kicks; here: it listens, is "Plankton", has its
// bump timer and water damping 0.5.
class c_ItemPlankton : public c_Item {
public:
    Ref<c_Timer> m_bumpTimer;
    void p_InitSpecial() override;
    // The kicks (creature/plankton.cpp).
    void p_Update7(bool live) override;
};
