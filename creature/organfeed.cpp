/*
 * Turns physics contacts into damage and calories. A mouth contact with a living part of another
 * creature costs that part health, while a decomposing part or an item goes on to the eating
 * methods, which show the effects, remove the food and credit the eater, in that order. A tooth
 * contact harms according to how fast the tooth moves against its own creature's root part. Both
 * organs act only through parts that are alive and not decomposing.
 */
#include "creature/organfeed.h"

#include <cmath>

#include "core/json.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "engine/audio.h"
#include "geom/maths.h"
#include "geom/zelcolor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/particle.h"
#include "scene2d/particleemitter.h"
#include "scene2d/sprite.h"
#include "scene2d/spritekinds.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"
#include "shell/soundgroup.h"
#include "shell/soundmenu.h"

namespace {
const std::string kSoundGroup = "biology";
const std::string kGib = "gib";

// A creature still growing toward its target size neither eats meat nor
// has its own dead parts eaten.
bool growing(const c_Creature* c) { return c && c->m_targetSize > c->m_size; }
}  // namespace

// ---------------------------------------------------------------- mouth

c_OrganMouth::c_OrganMouth() {
    m_listensToContacts = true;
    m_eatSounds = c_SoundMenu::m_new();
    for (const std::string& s : m_EAT_SOUNDS) m_eatSounds->p_Add41(s, true);
}

void c_OrganMouth::p_InitializeSelf() {
    // Only a dish that shows its particles floats texts.
    if (m_textEmitter || !m_dish || !m_dish->m_particleManager) return;
    Ref<c_TextSprite> sprite = c_TextSprite::m_new();
    sprite->p_Init12("+Calories", "devarorav_bold");
    // The sprite gets its own copy of the shared green, so recolouring the text leaves the global
    // colour as it is.
    if (const Ref<c_ZelColor>& green = bb_globals_GUI_GREEN_CALORIE)
        sprite->m_color = c_ZelColor::m_new(green->p_r(), green->p_g(), green->p_b(), green->m_alpha);
    m_textEmitter = c_EmitterText::m_new(sprite, nullptr, -1, 100);
    m_textEmitter->m_active = false;
    m_textEmitter->p_SetManager(m_dish->m_particleManager);
}

void c_OrganMouth::p_DestroySelf() {
    if (m_textEmitter) m_textEmitter->m_dead = true;
}

void c_OrganMouth::p_OnAddBranch(c_Branch* part) {
    if (!part) return;
    // Box2D sensors report overlaps without pushing, so the mouth can sink into food and still get
    // its touch events.
    if (part->m_body)
        for (b2Fixture* f = part->m_body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(true);
    part->m_invulnerable = true;
    if (m_hidden) {
        part->m_invisible = true;
        part->m_drag = 0.0f;
    }
}

void c_OrganMouth::p_Update() {
    c_Organ::p_Update();
    // Tested after the base update, so an organ that is marked destroyed by then is not restyled.
    // The loop below makes the sprites transparent and removes the drag on each update, whatever
    // m_hidden says.
    if (m_destroyed) return;
    for (c_Branch* part : m_organBranches) {
        if (!part) continue;
        part->m_colorA = 0.0f;
        for (const Ref<c_ZelSprite>& sp : part->m_bodySprites)
            if (sp && sp->m_color) sp->m_color->m_alpha = 0.0f;
        part->m_drag = 0.0f;
    }
}

void c_OrganMouth::p_OnTouch(b2Fixture*, c_Branch* ownPart, b2Fixture*, c_Branch* otherPart) {
    if (!ownPart || !otherPart || !ownPart->p_IsAlive() || ownPart->m_decomposing) return;
    // Only living parts of other creatures are bitten. The eating test below has no such creature
    // check, so a mouth can also eat a decomposing part of its own creature.
    if (otherPart->p_IsAlive() && !otherPart->m_decomposing && otherPart->m_creature != ownPart->m_creature &&
        m_biteDamage > 0.0f)
        otherPart->m_health -= bb_maths_Trunc(m_biteDamage);
    if (otherPart->m_decomposing) p_Eat(otherPart);
}

void c_OrganMouth::p_OnTouch2(b2Fixture*, c_Branch* ownPart, b2Fixture* otherFixture, c_Item* item) {
    if (!ownPart || !item || !ownPart->p_IsAlive() || ownPart->m_decomposing) return;
    // Eggs a creature laid carry its own collision group: it never eats them.
    c_Creature* eater = p_creature();
    // Group 0 means no group in Box2D, so it is excluded here; otherwise a creature without a
    // group would refuse every item that has none either.
    if (eater && otherFixture && eater->m_group != 0 && otherFixture->GetFilterData().groupIndex == eater->m_group)
        return;
    p_Eat2(item);
}

void c_OrganMouth::p_Eat(c_Branch* part) {
    if (!m_eatsBranches || !part || part->m_destroyed) return;
    if (part->p_IsAlive() && !part->m_decomposing) return;
    c_Creature* eater = p_creature();
    c_Creature* owner = part->m_creature;
    if (!eater || !owner || growing(owner) || growing(eater)) return;
    // Calories and position are read while the part still exists, since p_DestroyBranch comes
    // before the eater is credited.
    const float amount = part->m_calories;
    p_EmitGibParticles2(*part->p_GetPosition(), amount);
    owner->p_DestroyBranch(part, false, false);
    eater->p_EatCalories(amount, "meat");
}

void c_OrganMouth::p_Eat2(c_Item* item) {
    // Dead items and those without calories are refused. Together with the zeroing at the end,
    // this keeps several contacts with one item from feeding the creature twice.
    if (!m_eatsItems || !item || item->m_dead || item->m_calories <= 0.0f) return;
    const float calories = item->m_calories;
    p_EmitGibParticles2(*item->p_GetPosition(), calories);
    item->p_Die();
    if (c_Creature* eater = p_creature()) eater->p_EatCalories(calories, c_Item::m_GetTypeName(item->m_type));
    item->m_calories = 0.0f;
}

void c_OrganMouth::p_EmitGibParticles2(const c_Vector2& position, float amount) {
    if (m_eatSounds) {
        if (Ref<c_Sound> s = m_eatSounds->p_Get4()) c_SoundGroup::m_Play(s, kSoundGroup, 1.0f, false, false);
    }
    // The burst grows with the square root of the meal: 9 calories give 3, and 30 or more give
    // about 5.48. A negative amount counts as 0, which keeps the root valid.
    if (m_dish)
        m_dish->p_EmitParticles(kGib, position, std::sqrt(std::max(0.0f, std::min(amount, m_GIB_CAP))), nullptr);
    if (m_textEmitter && m_textEmitter->m_spriteJson) {
        // Rounds to the nearest whole number with halves going up, so 2.5 calories are shown as
        // +3. The eater is still credited with the unrounded amount.
        const auto whole = static_cast<int64_t>(std::floor(amount + 0.5f));
        // The text goes into the emitter's sprite template, so the template must be changed and
        // announced before p_Spawn for the new number to appear.
        m_textEmitter->m_spriteJson->p_SetString("txt", "+" + std::to_string(whole));
        m_textEmitter->p_TemplateChanged();
        m_textEmitter->m_position = c_Vector2::m_new2(position.p_x(), position.p_y());
        if (m_dish && m_dish->m_canvas) m_textEmitter->m_layer = m_dish->m_canvas->p_GetLayer("main_forefront");
        m_textEmitter->p_Spawn();
    }
}

void c_OrganMouth::p_Damage(c_Branch* part, float amount) {
    if (part) part->m_health -= bb_maths_Trunc(amount * m_biteDamage);
}

void c_OrganMouth::p_SetFromJson(const c_JsonObject& json) {
    // A mouth saved without these keys eats both branches and items.
    m_eatsBranches = json.p_GetBool("carni", true);
    m_eatsItems = json.p_GetBool("herbi", true);
}

void c_OrganMouth::p_AddToJson(c_JsonObject& json) const {
    json.p_SetBool("carni", m_eatsBranches);
    json.p_SetBool("herbi", m_eatsItems);
}

// ---------------------------------------------------------------- tooth

void c_OrganTooth::p_OnAddBranch(c_Branch* part) {
    if (part) part->m_invulnerable = true;
}

void c_OrganTooth::p_OnTouch(b2Fixture* ownFixture, c_Branch* ownPart, b2Fixture*, c_Branch* otherPart) {
    if (!ownPart || !otherPart || !ownFixture || !ownPart->p_IsAlive() || ownPart->m_decomposing) return;
    // Unlike the mouth, a tooth has no use for dead or decomposing parts, and it spares its own
    // creature.
    if (otherPart->m_creature == ownPart->m_creature || !otherPart->p_IsAlive() || otherPart->m_decomposing) return;
    // Speed relative to the creature's core: a tooth swung by its own body bites.
    c_Branch* root = ownPart;
    while (root->m_parent) root = root->m_parent;
    if (!root->m_body) return;
    // Subtracting the root's velocity cancels the creature's own travel: a tooth moving at 60 in
    // step with a root moving at 60 has speed 0 and does no harm.
    const b2Vec2 rel = ownFixture->GetBody()->GetLinearVelocity() - root->m_body->GetLinearVelocity();
    const float speed = rel.Length();
    // The finite test is needed because a comparison with NaN is false, so the minimum alone would
    // let it through.
    if (!std::isfinite(speed) || speed < m_MIN_SPEED) return;
    // A speed of 60 with damage 2.5 gives 60 / 30 * 2.5 = 5 before bb_maths_Trunc is applied.
    otherPart->m_health -= bb_maths_Trunc(speed / m_SPEED_UNIT * m_damage);
}

void c_OrganTooth::p_Damage(c_Branch* part, float amount) {
    if (part) part->m_health -= bb_maths_Trunc(amount * m_damage);
}

void c_OrganTooth::p_SetFromJson(const c_JsonObject& json) { m_damage = json.p_GetFloat("damage", 0.0f); }

// Written even when it is 0, so a saved tooth does not depend on the default used for reading.
void c_OrganTooth::p_AddToJson(c_JsonObject& json) const { json.p_SetFloat("damage", m_damage); }
