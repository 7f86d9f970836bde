/*
 * Builds organs by kind name, ties them to body parts and a relay neuron, and runs them on each
 * update. m_Create looks up the kind, attaches the part, finds or makes the neuron and then lets
 * the kind initialise itself. p_Update passes the contacts of the parts' fixtures to the kind's
 * touch hooks, then updates the sprites and calls p_UpdateSelf. The other helpers let a kind read
 * its neuron's voltage and options or open its sensory channels. Touch hooks may destroy the
 * organ, so m_destroyed is tested again after them.
 */
#include "creature/organ.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/contacts.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/channel.h"
#include "neuro/options.h"
#include "scene2d/drawlayer.h"
#include "scene2d/sprite.h"

namespace {
constexpr float k_RAD_TO_DEG = 57.29577951f;

}  // namespace

bool c_Organ::m_KnowsKind(const std::string& name) { return c_OrganKind::m_Find(bb_text_ToLower(name)) != nullptr; }

const c_RelayRole& c_Organ::p_RelayRole() const {
    // A listed kind that has no role of its own also falls back to sensory.
    const c_OrganKind* kind = c_OrganKind::m_Find(m_organName);
    return kind && kind->m_role ? *kind->m_role : k_RELAY_SENSORY;
}

// The part is attached before the neuron is made, since its position gives the neuron's angle. So
// p_OnAddBranch runs here without a neuron, while p_InitializeSelf runs after both steps.
Ref<c_Organ> c_Organ::m_Create(c_DishEngine* dish, c_Branch* branch, const std::string& rawName,
                               const Ref<c_Brain>& brain, int32_t cellId) {
    const std::string name = bb_text_ToLower(rawName);
    const c_OrganKind* kind = c_OrganKind::m_Find(name);
    Ref<c_Organ> organ = kind ? kind->m_make(name) : nullptr;
    if (!organ) {
        bb_printlog_PrintLog("ERROR : on organ creation, UNRECOGNIZED organ name '" + name + "'");
        return nullptr;
    }
    // Must be set before p_AddBranch, whose contact listeners take their engine from the dish.
    organ->m_dish = dish;
    organ->m_organBranches.clear();
    organ->m_organBranches.reserve(6);
    organ->m_organName = name;
    float angle = 0.0f;
    if (branch) {
        organ->p_AddBranch(branch);
        if (branch->m_body) {
            const b2Vec2 p = branch->m_body->GetPosition();
            // Degrees from the +y axis toward +x, seen from the world origin: a part at (1, 0)
            // gives 90.
            angle = std::atan2(p.x, p.y) * k_RAD_TO_DEG;
            if (!std::isfinite(angle)) angle = 0.0f;
        }
    }
    if (organ->m_hasNeuron) {
        organ->p_Init15(brain);
        if (cellId > 0) organ->p_FindNeuron(cellId);
        else if (cellId == 0) organ->p_CreateNeuron(angle);
        if (organ->m_neuron) organ->m_neuron->m_canDelete = false;
    }
    organ->p_InitializeSelf();
    return organ;
}

float c_Organ::p_Activation(float restMv, float fullMv) const {
    if (!m_neuron) return 0.0f;
    const float v = m_neuron->m_voltage;
    if (!std::isfinite(v) || fullMv == restMv) return 0.0f;
    // With the defaults, -42.5 mV gives 22.5 / 45 = 0.5. A fullMv below restMv works too and makes
    // the activation rise as the voltage falls.
    return std::clamp((v - restMv) / (fullMv - restMv), 0.0f, 1.0f);
}

void c_Organ::p_AddBranch(c_Branch* branch) {
    // Adding a part twice would double its listeners, and with them its touch calls.
    if (!branch || std::find(m_organBranches.begin(), m_organBranches.end(), branch) != m_organBranches.end()) return;
    if (m_listensToContacts && branch->m_body) {
        c_PhysicsEngine* engine = p_engine();
        // Covers the fixtures the body has now; ones added to it later get no listener from here.
        for (b2Fixture* f = branch->m_body->GetFixtureList(); f; f = f->GetNext())
            m_contactListeners.push_back(c_ContactListener::m_new(engine, f));
    }
    // The part holds its organ; an organ not yet held by a reference (being
    // built) is linked by whoever keeps it.
    if (Ref<c_Object> self = weak_from_this().lock()) branch->m_organ = std::static_pointer_cast<c_Organ>(self);
    // Stored before the hook runs, so the kind already finds the part in m_organBranches.
    m_organBranches.push_back(branch);
    p_OnAddBranch(branch);
}

// The kind's clean-up is not run here, as a virtual call from a base destructor cannot reach the
// derived class. After p_Destroy the listeners are still in the list, so their p_Destroy has to
// bear a second call.
c_Organ::~c_Organ() {
    for (const Ref<c_ContactListener>& l : m_contactListeners)
        if (l) l->p_Destroy();
}

void c_Organ::p_Destroy() {
    if (m_destroyed) return;
    // Set first so that a call coming back from p_DestroySelf returns at once. The parts are
    // cleared last, while the kind can still reach them.
    m_destroyed = true;
    for (const Ref<c_ContactListener>& l : m_contactListeners)
        if (l) l->p_Destroy();
    p_DestroySelf();
    m_organBranches.clear();
}

Ref<c_Organ> c_Organ::m_CreateFromJson(const Ref<c_JsonObject>& json, c_DishEngine* dish, const Ref<c_Brain>& brain,
                                       c_Branch* part) {
    const std::string type = json ? json->p_GetString("type", "") : "";
    const int32_t cell = json ? json->p_GetInt("cell", 0) : 0;
    // Created without a part, so p_InitializeSelf runs before the part and the saved members
    // arrive, and a new neuron gets angle 0. A record lacking "cell" reads as 0, which makes a new
    // neuron if the kind has one.
    Ref<c_Organ> organ = m_Create(dish, nullptr, type, brain, cell);
    if (!organ) return nullptr;
    if (part) organ->p_AddBranch(part);
    if (json) organ->p_SetFromJson(*json);
    return organ;
}

Ref<c_JsonObject> c_Organ::p_ToJson() {
    Ref<c_JsonObject> o = c_JsonObject::m_new();
    o->p_SetString("type", m_organName);
    // A dead neuron is not in the brain the file holds (see the muscles').
    if (m_hasNeuron && m_neuron && !m_neuron->m_dead) o->p_SetInt("cell", m_neuron->m_id);
    p_AddToJson(*o);
    return o;
}

c_Creature* c_Organ::p_creature() const {
    // Null before the first part is added and again after p_Destroy.
    return m_organBranches.empty() || !m_organBranches.front() ? nullptr : m_organBranches.front()->m_creature;
}

c_PhysicsEngine* c_Organ::p_engine() const { return m_dish && m_dish->m_physics ? m_dish->m_physics.get() : nullptr; }

c_Branch* c_Organ::p_BranchOfBody(const b2Body* body) const {
    if (!body) return nullptr;
    for (c_Branch* b : m_organBranches)
        if (b && b->m_body == body && !b->m_destroyed) return b;
    // Other bodies may carry other user data: parts are found through the
    // dish's creatures, never by casting it.
    if (m_dish)
        for (const Ref<c_Creature>& c : m_dish->m_creatures)
            for (const Ref<c_Branch>& b : c->m_branches)
                if (b->m_body == body && !b->m_destroyed) return b.get();
    return nullptr;
}

// The three default touch hooks just log, once per contact on each update, so a kind that listens
// to contacts should override them.
void c_Organ::p_OnTouch(b2Fixture*, c_Branch*, b2Fixture*, c_Branch*) {
    bb_printlog_PrintLog(m_organName + " organ class forgot to override Ontouch method for branches");
}

void c_Organ::p_OnTouch2(b2Fixture*, c_Branch*, b2Fixture*, c_Item*) {
    bb_printlog_PrintLog(m_organName + " organ class forgot to override Ontouch method for items");
}

void c_Organ::p_OnTouch3(b2Fixture*, c_Branch*, b2Fixture*) {
    bb_printlog_PrintLog(m_organName + " organ class forgot to override Ontouch method for generic things");
}

void c_Organ::p_TouchContacts() {
    // The lists may change under a callback (a bite that kills an item, an
    // organ destroyed): walk copies and look each contact up again before use.
    const std::vector<Ref<c_ContactListener>> listeners = m_contactListeners;
    for (const Ref<c_ContactListener>& l : listeners) {
        if (m_destroyed) return;
        if (!l || l->m_dead) {
            // Erases from the live list; the loop walks the copy, so its iterators stay valid.
            m_contactListeners.erase(std::remove(m_contactListeners.begin(), m_contactListeners.end(), l),
                                     m_contactListeners.end());
            continue;
        }
        const t_ContactList contacts = l->m_current;
        for (const c_Contact& c : contacts) {
            if (m_destroyed || l->m_dead || !l->m_fixture) break;
            // A contact that ended during an earlier callback may point to a freed fixture, so it
            // is looked up before its fixtures are touched.
            if (std::find(l->m_current.begin(), l->m_current.end(), c) == l->m_current.end()) continue;
            b2Fixture* own = l->m_fixture;
            if (!c.p_Involves(own)) continue;
            b2Fixture* other = c.p_Other(own);
            if (!other || other->IsSensor()) continue;
            // Null when the organ's part is already marked destroyed, so the hooks must allow for
            // that.
            c_Branch* ownPart = p_BranchOfBody(own->GetBody());
            const b2Body* otherBody = other->GetBody();
            // Parts are tried before items. The search covers the organ's own parts as well, so a
            // kind that cares must tell them from another creature's.
            if (c_Branch* part = p_BranchOfBody(otherBody)) p_OnTouch(own, ownPart, other, part);
            else if (c_Item* item = c_Item::m_FromBody(otherBody)) p_OnTouch2(own, ownPart, other, item);
            else p_OnTouch3(own, ownPart, other);
        }
    }
}

void c_Organ::p_Update() {
    if (m_listensToContacts) p_TouchContacts();
    if (m_destroyed) return;
    const std::vector<Ref<c_ZelSprite>> sprites = m_sprites;
    for (const Ref<c_ZelSprite>& sp : sprites)
        if (sp) sp->p_Update();
    p_UpdateSelf();
}

void c_Organ::p_Draw4(const Ref<c_DrawLayer>& layer) {
    p_DrawSelf(layer);
    for (const Ref<c_ZelSprite>& sp : m_sprites) {
        if (!sp) continue;
        // A sprite that already has a living layer keeps it, so a kind can draw a sprite elsewhere
        // than the organ's layer.
        if (!sp->m_layer.lock()) sp->m_layer = layer;
        if (Ref<c_DrawLayer> own = sp->m_layer.lock()) sp->p_Draw6(own, true);
    }
}

void c_Organ::p_OpenSensoryIonChannels(c_Biobit* neuron) {
    c_Biobit* bit = neuron ? neuron : m_neuron.get();
    if (!bit) return;
    for (const Ref<c_IonChannel>& ch : bit->m_channels)
        if (ch && ch->m_sensory) ch->p_HoldOpen();
}

void c_Organ::p_OpenSensoryIonChannelsGraded(float stimulus, c_Biobit* neuron) {
    c_Biobit* bit = neuron ? neuron : m_neuron.get();
    if (!bit) return;
    if (!std::isfinite(stimulus)) stimulus = 0.0f;
    int32_t n = 0;
    for (const Ref<c_IonChannel>& ch : bit->m_channels)
        if (ch && ch->m_sensory) ++n;
    int32_t k = 0;
    for (const Ref<c_IonChannel>& ch : bit->m_channels) {
        if (!ch || !ch->m_sensory) continue;
        ch->p_HoldOpen();
        ++k;
        // Tested after opening, so at least one channel opens even at stimulus 0. With 4 channels
        // and stimulus 0.5 the shares are 0.25, 0.5 and 0.75, and the loop stops after the third.
        if (static_cast<float>(k) / static_cast<float>(n) > stimulus) break;
    }
}

Ref<c_Choice> c_Organ::p_GetOption(const std::string& name) const {
    if (!m_hasNeuron || !m_neuron) return nullptr;
    const std::string key = bb_text_ToLower(name);
    // Matches by prefix and the first hit wins, so where two labels share a beginning their order
    // decides.
    for (const Ref<c_Choice>& c : m_neuron->m_options)
        if (c && bb_text_ToLower(c->m_optionLabel).rfind(key, 0) == 0) return c;
    return nullptr;
}

float c_Organ::p_GetSliderVMValue(const std::string& name, float def) const {
    Ref<c_Choice> c = p_GetOption(name);
    // An option of another type under that name also yields the default.
    if (auto* slider = dynamic_cast<c_ChoiceSlider*>(c.get())) return slider->m_value;
    return def;
}

std::string c_Organ::p_GetVariantVMValue(const std::string& name, const std::string& def) const {
    Ref<c_Choice> c = p_GetOption(name);
    if (auto* variant = dynamic_cast<c_ChoiceVariant*>(c.get())) return variant->p_GetSelectedName();
    return def;
}
