// Organs: relay neurons of the brain tied to one or more body parts. Sensory
// kinds open channels of their neuron; motor kinds act on their parts. The
// factory makes an organ of the right kind from its name (limb scripts, the
// limb drawings and the creature file all name organs); the kinds are one
// table (creature/organkinds.h).
//
// The base keeps the organ's parts (the first is its main part), one contact
// listener per fixture of every part for kinds that listen to contacts, and
// the organ's own sprites. Each update it hands every contact of its
// fixtures to the kind: touching another creature's part, an item, or a body
// of neither (walls, terrain, currents); contacts with sensors never arrive.
// The player tunes an organ through the options of its neuron's cell script,
// which the kind reads on every update.
#pragma once

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "creature/relay.h"

class c_Biobit;
class c_Branch;
class c_Brain;
class c_Choice;
class c_ContactListener;
class c_Creature;
class c_DishEngine;
class c_DrawLayer;
class c_Item;
class c_JsonObject;
class c_PhysicsEngine;
class c_ZelSprite;

class c_Organ : public c_Relay {
public:
    std::vector<Ref<c_ContactListener>> m_contactListeners;
    bool m_hasNeuron = false;  // the organ gets a relay neuron in the brain
    bool m_listensToContacts = false;
    c_DishEngine* m_dish = nullptr;
    std::vector<c_Branch*> m_organBranches;  // the creature owns the branches
    std::string m_organName;                 // lower-case kind name, saved as "type"
    std::vector<Ref<c_ZelSprite>> m_sprites;
    bool m_destroyed = false;

    ~c_Organ() override;
    static Ref<c_Organ> m_new() { return bb_New<c_Organ>(); }
    // A new organ of the named kind (any letter case), or null with a logged
    // line for a name that matches no kind. cellId > 0 binds the neuron of
    // that id, 0 makes a new one, < 0 attaches none.
    static Ref<c_Organ> m_Create(c_DishEngine* dish, c_Branch* branch, const std::string& name,
                                 const Ref<c_Brain>& brain, int32_t cellId);
    // Whether the factory makes an organ of that name (any letter case).
    static bool m_KnowsKind(const std::string& name);
    // The role of its relay neuron in the brain: its kind's (organkinds.h);
    // an organ of no listed kind counts as sensory.
    const c_RelayRole& p_RelayRole() const;
    // The organ of a creature file's part record: made from "type" and
    // "cell", given the part, then the kind reads its own members. Null when
    // the kind is unknown (nothing is added or read then).
    static Ref<c_Organ> m_CreateFromJson(const Ref<c_JsonObject>& json, c_DishEngine* dish, const Ref<c_Brain>& brain,
                                         c_Branch* part);
    // "type", "cell" when the organ has a neuron, and the kind's members.
    Ref<c_JsonObject> p_ToJson();

    // The neuron's activation in 0..1 from its voltage (0 without a neuron
    // or with a non-finite voltage).
    float p_Activation(float restMv = -65.0f, float fullMv = -20.0f) const;

    // Adds a part once: its listeners (when the organ listens), the part's
    // organ link, then the kind's set-up of it.
    virtual void p_AddBranch(c_Branch* branch);
    void p_Reset() { p_ResetSelf(); }
    // Listeners first, then the kind's clean-up; once only.
    void p_Destroy();
    // Per update (creature step and physics step, once per carrying part):
    // contacts to the kind, the sprites, then the kind's own work.
    virtual void p_Update();
    // Per frame: the kind's drawing, then the organ's sprites.
    void p_Draw4(const Ref<c_DrawLayer>& layer);

    // The kinds' hooks.
    virtual void p_DestroySelf() {}
    virtual void p_OnAddBranch(c_Branch*) {}
    virtual void p_InitializeSelf() {}
    virtual void p_SetFromJson(const c_JsonObject&) {}
    virtual void p_ResetSelf() {}
    virtual void p_AddToJson(c_JsonObject&) const {}
    virtual void p_OnTouch(b2Fixture* ownFixture, c_Branch* ownPart, b2Fixture* otherFixture, c_Branch* otherPart);
    virtual void p_OnTouch2(b2Fixture* ownFixture, c_Branch* ownPart, b2Fixture* otherFixture, c_Item* item);
    virtual void p_OnTouch3(b2Fixture* ownFixture, c_Branch* ownPart, b2Fixture* otherFixture);
    virtual void p_UpdateSelf() {}
    virtual void p_DrawSelf(const Ref<c_DrawLayer>&) {}

    // Sensory channels of the neuron (the relay neuron when null) are opened
    // directly, whatever their lock, and their first timer restarted in full.
    void p_OpenSensoryIonChannels(c_Biobit* neuron = nullptr);
    // Opens the first min(n, floor(stimulus × n) + 1) of the n sensory
    // channels (a non-finite stimulus counts as 0).
    void p_OpenSensoryIonChannelsGraded(float stimulus, c_Biobit* neuron = nullptr);
    // The first option of the neuron whose label begins with name (letter
    // case ignored); null for organs without a neuron.
    Ref<c_Choice> p_GetOption(const std::string& name) const;
    float p_GetSliderVMValue(const std::string& name, float def) const;
    std::string p_GetVariantVMValue(const std::string& name, const std::string& def) const;

    c_Creature* p_creature() const;
    c_PhysicsEngine* p_engine() const;
    // The part of a creature of the organ's dish whose body this is (the
    // organ's own parts first), or null.
    c_Branch* p_BranchOfBody(const b2Body* body) const;

private:
    void p_TouchContacts();
};

// The kinds are declared with the organ so that holders of an organ can name them.
#include "creature/organkinds.h"
