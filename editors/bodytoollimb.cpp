/*
 * Fits limbs onto the player's creature with the mouse and cuts existing ones off to carry them
 * elsewhere. In p_Update2, p_UpdateToolLimbs makes, snaps, turns and attaches the held part and
 * its twin, then p_UpdateToolSelect handles the press that selects a limb and the drag that cuts
 * it. Both share m_heldPart, m_heldIsCut and m_dragStarted, so a limb cut by the second step is
 * first moved by the first on the next update. A carry that finds no new place ends in
 * p_DestroyNewPart.
 */
#include "editors/bodytoollimb.h"

#include <algorithm>
#include <cmath>

#include "core/angles.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/limb.h"
#include "creature/limbsvg.h"
#include "creature/limbtypes.h"
#include "creature/relay.h"
#include "editors/bodywindow.h"
#include "geom/timer.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/sprite.h"
#include "scene2d/zelcanvas.h"

namespace {

const std::string kLimbWorld = "main";

bool ctrlHeld() { return c_Key::m_main && c_Key::m_Down(c_BodyToolLimb::m_KEY_CONTROL, "") > 0; }
bool limbCursorBusy() { return c_Cursor::m_main && c_Cursor::m_IsBusy(); }

// Rounds to the nearest multiple of 3, halves upward: 4 gives 3, 4.5 gives 6 and -4.5 gives -3.
float roundToGrid(float v) { return std::floor(v / c_BodyToolLimb::m_GRID + 0.5f) * c_BodyToolLimb::m_GRID; }

float degreesOf(float y, float x) { return std::atan2(y, x) / bb_angles_D2R; }

void setOverlay(c_Branch& b, float r, float g, float bl, float alpha) {
    for (const Ref<c_ZelSprite>& sprite : b.m_bodySprites) sprite->m_tint->p_Set15(r, g, bl, alpha);
}

}  // namespace

Ref<c_BodyToolLimb> c_BodyToolLimb::m_new(c_BodyWindow* editor) {
    auto tool = bb_New<c_BodyToolLimb>();
    tool->m_editor = editor;
    return tool;
}

c_BodyToolLimb::~c_BodyToolLimb() {
    for (const Ref<c_Limb>& limb : {m_heldPart, m_twin}) {
        if (!limb) continue;
        // A branch's link is cleared only while it still names this limb, so one that has passed
        // to another limb keeps its new link.
        for (const Ref<c_Branch>& b : limb->m_heldParts)
            if (b->m_limb == limb) b->m_limb = nullptr;
        limb->m_heldParts.clear();
    }
}

void c_BodyToolLimb::p_Init() { m_name = "limb"; }

// The name goes too, or p_UpdateToolLimbs would make a fresh part of the same limb on its next
// run.
void c_BodyToolLimb::p_Clear() {
    p_DestroyNewPart();
    m_limbName.clear();
}

// Falls through to m_carriedBack when no cut limb is held, which covers the time between the end
// of a carry and the rebuild.
Ref<c_JsonArray> c_BodyToolLimb::p_FileWhileCarrying() const {
    return m_heldPart && m_heldIsCut ? m_fileBeforeCut : m_carriedBack;
}

Ref<c_JsonArray> c_BodyToolLimb::p_TakeCarriedBack() {
    Ref<c_JsonArray> file = m_carriedBack;
    m_carriedBack = nullptr;
    return file;
}

bool c_BodyToolLimb::p_Carrying() const { return (m_heldPart && m_heldIsCut) || m_carriedBack; }

void c_BodyToolLimb::p_CreatureReplaced() {
    // Destroys them directly: p_DestroyNewPart would try to latch a cut limb back and then either
    // leave a file in m_carriedBack or raise the change mark.
    for (Ref<c_Limb>* limb : {&m_heldPart, &m_twin}) {
        if (*limb) (*limb)->p_Destroy();
        *limb = nullptr;
    }
    m_heldIsCut = false;
    m_cutFrom.reset();
    m_fileBeforeCut = nullptr;
    m_carriedBack = nullptr;
    m_heldTarget.reset();
    m_twinTarget.reset();
    m_selectedBranch.reset();
    m_dragStarted = false;
    m_twinValid = false;
}

c_Branch* c_BodyToolLimb::p_SelectedBranch() const {
    c_Branch* b = p_PlayerPart(m_selectedBranch);
    return b && b->p_IsAlive() ? b : nullptr;
}

void c_BodyToolLimb::p_SwitchToLimb(const std::string& name) {
    m_limbName = name;
    p_MakeNewPart(name);
}

// A carried limb counts as held here: it is put back, and no new part follows while m_limbName is
// empty, as the cut left it.
void c_BodyToolLimb::p_RemakePart() {
    if (!m_heldPart) return;
    p_DestroyNewPart();
    p_MakeNewPart(m_limbName);
}

// The type is looked up before the old part goes, so an unknown name leaves whatever is held as it
// was.
void c_BodyToolLimb::p_MakeNewPart(const std::string& name) {
    if (name.empty()) return;
    Ref<c_LimbGenerator> type = c_LimbGenerator::m_Get(bb_text_ToLower(name));
    if (!type) {
        bb_printlog_PrintLog("ERROR: could not make new part '" + name + "'");
        return;
    }
    c_Creature* creature = p_creature();
    c_DishEngine* dish = p_dish();
    // The creature's own collision group, so the part never pushes the body
    // it is being fitted to.
    const int32_t group = creature ? creature->m_group : 0;
    p_DestroyNewPart();
    p_SetNewPart(type->p_MakeLimb(dish, 1.0f, group));
    // Made only once the held part has survived p_SetNewPart, so no twin is left without a part to
    // mirror. Its target is cleared, or p_Latched would answer with the previous twin's branch.
    if (m_editor && m_editor->m_symmetry && m_heldPart) {
        m_twin = type->p_MakeLimb(dish, 1.0f, group);
        m_twinTarget.reset();
        if (m_twin && m_twin->m_parts.empty()) {
            m_twin->p_Destroy();
            m_twin = nullptr;
        }
    }
    m_heldIsCut = false;
}

// Takes over the limb and starts it without a latch target. A limb with no parts is destroyed here
// and leaves m_heldPart null, so callers must test m_heldPart afterwards.
void c_BodyToolLimb::p_SetNewPart(const Ref<c_Limb>& limb) {
    if (!limb) {
        bb_printlog_PrintLog("ERROR: tried to set newpart to null!");
        return;
    }
    if (m_heldPart) p_DestroyNewPart();
    m_heldPart = limb;
    m_heldTarget.reset();
    if (limb->m_parts.empty()) {
        limb->p_Destroy();
        m_heldPart = nullptr;
    }
}

// Latches the cut limb to the branch it came from, at the stored place and angle. True means that
// the limb's m_heldParts ended up empty; on false the caller still has the limb to destroy.
bool c_BodyToolLimb::p_PutBackCut() {
    c_Creature* creature = p_creature();
    c_Branch* target = p_PlayerPart(m_cutFrom);
    if (!creature || !target || !m_heldPart || m_heldPart->m_parts.empty()) return false;
    if (!target->p_IsAlive()) return false;
    m_heldPart->p_SetPositionAndAngle2(m_cutPosition.get(), m_cutAngle);
    m_heldPart->p_LatchToCreature(creature, target, false);
    return m_heldPart->m_heldParts.empty();
}

// The order matters: p_PutBackCut reads m_cutFrom, and m_fileBeforeCut has to move to
// m_carriedBack, before the resets below clear both.
void c_BodyToolLimb::p_DestroyNewPart() {
    if (m_heldPart) {
        if (m_heldIsCut) {
            // A carried limb goes back where it came from at once (or away,
            // where it cannot), and the creature waits to be given back
            // whole as it was before the pick-up, with the muscles the cut
            // took. Without that file the loss is an edit of its own.
            if (!p_PutBackCut()) m_heldPart->p_Destroy();
            if (m_fileBeforeCut) m_carriedBack = m_fileBeforeCut;
            else p_MadeChange();
        } else {
            m_heldPart->p_Destroy();
        }
        m_heldPart = nullptr;
    }
    m_heldIsCut = false;
    m_cutFrom.reset();
    m_fileBeforeCut = nullptr;
    if (m_twin) {
        m_twin->p_Destroy();
        m_twin = nullptr;
    }
}

// Matches by identity: only the held part and the twin have a stored target, and one that has left
// the player's creature comes back as null.
c_Branch* c_BodyToolLimb::p_Latched(const c_Limb* limb) const {
    if (!limb || limb->m_parts.empty()) return nullptr;
    if (limb == m_heldPart.get()) return p_PlayerPart(m_heldTarget);
    if (limb == m_twin.get()) return p_PlayerPart(m_twinTarget);
    return nullptr;
}

void c_BodyToolLimb::p_LatchTo(const c_Limb* limb, c_Branch* branch) {
    if (!limb || limb->m_parts.empty()) return;
    const WeakRef<c_Branch> target = branch ? bb_Self(branch) : nullptr;
    if (limb == m_heldPart.get()) m_heldTarget = target;
    else if (limb == m_twin.get()) m_twinTarget = target;
}

// Adds what latching would bring to the creature's present tally. The twin counts only while
// m_twinValid, since otherwise it is not attached, and its neurons join the same list so that
// brain room is checked for both limbs at once.
std::string c_BodyToolLimb::p_PastLimits() const {
    c_Creature* creature = p_creature();
    if (!creature || !m_heldPart) return "";
    c_CreatureFileTally added = c_CreatureFile::m_LatchTally(*m_heldPart);
    std::vector<std::string> neurons = m_heldPart->p_RelayNeuronTypes();
    if (m_twin && m_twinValid) {
        added += c_CreatureFile::m_LatchTally(*m_twin);
        const std::vector<std::string> twin = m_twin->p_RelayNeuronTypes();
        neurons.insert(neurons.end(), twin.begin(), twin.end());
    }
    const std::string past = c_CreatureFile::m_PastLimits(c_CreatureFile::m_Tally(*creature), added);
    if (!past.empty()) return past;
    return c_Relay::m_PastBrainRoom(creature->m_brain.get(), neurons);
}

bool c_BodyToolLimb::m_TakesLimb(const c_Branch* target) {
    return target && static_cast<int32_t>(target->m_children.size()) < m_MAX_CHILDREN && target->m_attachable;
}

// A branch of 12 by 8 gives 15, from 12 + 3; one of 4 by 6 gives the minimum of 10, as 7 and 9 are
// below it.
float c_BodyToolLimb::m_SnapRadius(float width, float height) {
    return std::max({m_MIN_RADIUS, width + m_RADIUS_MARGIN, height + m_RADIUS_MARGIN});
}

// Only the direction of fromCentre counts. For (3, 4) and radius 10 the offset is (6, 8), which
// the grid turns into (6, 9). A target exactly on the centre gives direction 0, along +x.
c_Vector2 c_BodyToolLimb::m_SnapOffset(const c_Vector2& fromCentre, float radius, bool ctrl) {
    const float a = std::atan2(fromCentre.p_y(), fromCentre.p_x());
    c_Vector2 offset(radius * std::cos(a), radius * std::sin(a));
    if (!ctrl) offset.p_Set11(roundToGrid(offset.p_x()), roundToGrid(offset.p_y()));
    return offset;
}

float c_BodyToolLimb::m_AimAngle(const c_Vector2& part, const c_Vector2& mouse, bool ctrl) {
    // The vector runs from the mouse to the part, so adding 180 turns it toward the mouse. A
    // direction of 50 degrees divides to 3.33, rounds to 3 and becomes 45.
    float angle = degreesOf(part.p_y() - mouse.p_y(), part.p_x() - mouse.p_x()) + 180;
    if (!ctrl) angle = std::floor(angle / m_ANGLE_STEP + 0.5f) * m_ANGLE_STEP;
    return angle;
}

// Puts a probe around each visible branch that accepts limbs, in the direction of target, and
// takes the outline point closest to target itself. A full branch can still win; p_UpdateToolLimbs
// then shows the part as refused. With no branch to try, the limb sits at target with angle 0.
void c_BodyToolLimb::p_PositionPart(c_Limb* limb, const c_Vector2& target, bool ctrl) {
    c_Creature* creature = p_creature();
    if (!limb || !creature) return;
    c_Vector2 best(target);
    float bestDistance = -1;
    float angle = 0;
    for (const Ref<c_Branch>& b : creature->m_branches) {
        if (b->m_invisible || !b->m_acceptsLimbs) continue;
        const Ref<c_Vector2> p = b->p_GetPosition();
        const Ref<c_Vector2> size = b->p_GetSize();
        const float r = m_SnapRadius(size->p_x(), size->p_y());
        const c_Vector2 offset = m_SnapOffset(c_Vector2(target.p_x() - p->p_x(), target.p_y() - p->p_y()), r, ctrl);
        const c_Vector2 probe(p->p_x() + offset.p_x(), p->p_y() + offset.p_y());
        const Ref<c_Vector2> e = b->p_GetClosestEdgePoint(probe, nullptr, 0);
        const float d = std::hypot(e->p_x() - target.p_x(), e->p_y() - target.p_y());
        // The first branch wins a tie. p_LatchTo runs on each improvement, so its last call leaves
        // the nearest branch as the target.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            p_LatchTo(limb, b.get());
            best.p_Copy(*e);
            // The limb points along the probe's offset, not toward the edge point, cut to whole
            // degrees: (6, 9) is 56.3 and gives 56.
            angle = std::trunc(degreesOf(offset.p_y(), offset.p_x()));
        }
    }
    limb->p_SetPositionAndAngle2(&best, angle);
}

// Returns false only when the target is already full. True can also mean that there was nothing to
// attach or no target, so callers ask p_Latched first.
bool c_BodyToolLimb::p_AttachPart(const Ref<c_Limb>& limb) {
    c_Creature* creature = p_creature();
    c_Branch* target = p_Latched(limb.get());
    if (!limb || limb->m_parts.empty() || !target) return true;
    if (static_cast<int32_t>(target->m_children.size()) >= m_MAX_CHILDREN) return false;
    limb->p_LatchToCreature(creature, target, true);
    if (m_editor) m_editor->p_PlaySound(m_editor->m_placeSound, false);
    p_MadeChange();
    return true;
}

// Clears the overlays first, then marks the selection, then the latch target, so a target inside
// the selected limb gets the target's overlay. Sprites whose m_behaviors is not empty are skipped
// by the clearing.
void c_BodyToolLimb::p_UpdateHighlighting() {
    c_Creature* creature = p_creature();
    if (!creature) return;
    for (const Ref<c_Branch>& b : creature->m_branches)
        for (const Ref<c_ZelSprite>& sprite : b->m_bodySprites)
            if (sprite->m_behaviors.empty()) sprite->m_tint->m_alpha = 0;
    if (c_Branch* selected = p_SelectedBranch()) {
        const float alpha = c_Rotator::m_medium * 0.1f + 0.05f;
        if (alpha >= 0)
            for (c_Branch* b : selected->p_GetAllChildren(creature->p_BranchPointers(), true, true))
                setOverlay(*b, 1, 1, 1, alpha);
    }
    if (c_Branch* target = p_Latched(m_heldPart.get())) {
        const float alpha = c_Rotator::m_medium * 0.2f + 0.75f;
        if (alpha >= 0) setOverlay(*target, 1, 1, 1, alpha);
    }
}

// The limb step comes before the select step, so a release is settled before a new press or drag
// is taken in. The limb step runs whichever tool is active, the select step only for this tool or
// none.
void c_BodyToolLimb::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!m_editor) return;
    p_UpdateHighlighting();
    const c_WorkshopHover& hover = m_editor->m_hovered;
    if (!m_editor->m_activeTool && !limbCursorBusy() && !hover.m_branches.empty() &&
        (c_Cursor::m_left().p_WentDown() || c_Cursor::m_right().p_WentDown()) && hover.m_branches.front()->m_parent)
        m_editor->p_ClearTools();
    if (m_heldPart || !hover.m_branches.empty()) p_HoldCamera();
    p_UpdateToolLimbs(canvas);
    if (!m_editor->m_activeTool || p_IsActiveTool()) p_UpdateToolSelect();
}

void c_BodyToolLimb::p_UpdateToolLimbs(const Ref<c_ZelCanvas>& canvas) {
    Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer(kLimbWorld) : nullptr;
    if (!main || !c_Cursor::m_main) return;
    const c_Vector2 m(*canvas->p_CursorPos(main));
    const bool ctrl = ctrlHeld();
    // The name outlives an attached part, so the next update makes another of the same limb.
    if (!m_limbName.empty() && !m_heldPart) p_MakeNewPart(m_limbName);
    const c_InputButton& left = c_Cursor::m_left();
    // Attached, the part (with its twin) would take the creature past what
    // its file may hold: it stays held and red like a part over a full
    // target, and letting go says why.
    const std::string past = p_PastLimits();
    bool placeable = past.empty();
    // A target that takes no limb refuses it wherever the button comes up:
    // a carried limb let go over a bar would otherwise go onto it.
    if (c_Branch* target = m_heldPart ? p_Latched(m_heldPart.get()) : nullptr; target && placeable)
        placeable = m_TakesLimb(target);
    if (m_heldPart && !limbCursorBusy()) {
        for (c_Branch* b : m_heldPart->m_parts)
            for (const Ref<c_ZelSprite>& sprite : b->m_bodySprites) {
                if (placeable) {
                    sprite->m_color->m_alpha = 0.5f;
                    sprite->m_tint->m_alpha = 0;
                } else {
                    sprite->m_color->m_alpha = 0.25f;
                    sprite->m_tint->p_Set15(1.0f, 0.2f, 0.2f, c_Rotator::m_flash ? 0.3f : 0.8f);
                }
            }
        // Both stay false on the release, and while the button is down before a drag has started:
        // the part then attaches exactly where and how it last stood.
        bool position = false, rotate = false;
        if (!left.p_WentUp()) {
            if (!left.m_down) {
                position = true;
            } else if (m_dragStarted) {
                if (m_heldIsCut) {
                    if (c_DishEngine* dish = p_dish(); dish && dish->m_camera) dish->m_camera->m_followOn = false;
                    // A carried limb turns only with Ctrl. As m_AimAngle gets the same ctrl, it
                    // turns freely and not in 15 degree steps.
                    if (ctrl) rotate = true;
                    else position = true;
                } else {
                    rotate = true;
                }
            }
        }
        if (rotate) {
            const Ref<c_Vector2> pos = m_heldPart->p_GetPosition();
            const float angle = m_AimAngle(*pos, m, ctrl);
            m_heldPart->p_SetPositionAndAngle2(pos.get(), angle);
            if (m_editor->m_symmetry && m_twin && m_twinValid) {
                const Ref<c_Vector2> twinAt = m_twin->p_GetPosition();
                // The twin turns in place to the opposite angle: 45 for the part gives -45 here.
                m_twin->p_SetPositionAndAngle2(twinAt.get(), -angle);
            }
        } else if (position) {
            p_PositionPart(m_heldPart.get(), m, ctrl);
            if (m_editor->m_symmetry && m_twin) {
                const c_Vector2 s = m_editor->p_GetSymmetryPos(canvas, kLimbWorld);
                p_PositionPart(m_twin.get(), s, ctrl);
                c_Branch* twinTarget = p_Latched(m_twin.get());
                // A mouse 3 units from the mirror line is 6 from its image, below the gap of 8. An
                // invalid twin is not drawn, counted by p_PastLimits or attached.
                m_twinValid =
                    std::hypot(m.p_x() - s.p_x(), m.p_y() - s.p_y()) >= m_TWIN_MIN_GAP && m_TakesLimb(twinTarget);
            }
        }
    }
    // The press of a tap comes before its release: on a limb of the
    // creature it picks that limb and lets the held part go (the select
    // step below), as a slower click's press does, so the release has
    // nothing to attach.
    const bool released = left.p_WentUp() && !(left.p_Tapped() && p_LimbUnderMouse());
    if (released && m_heldPart && (!limbCursorBusy() || m_heldIsCut) && !past.empty()) m_editor->p_ShowMessage(past);
    // Without a latch target placeable depends on the limits alone, so the release goes through
    // and the part is destroyed or the cut limb given back. A refused part stays held. A busy
    // cursor holds back a new part but not a carried limb.
    if (released && m_heldPart && (!limbCursorBusy() || m_heldIsCut) && placeable) {
        auto settle = [this](Ref<c_Limb>& limb) {
            // A part with nowhere to go is not left lying in the dish.
            if (!p_Latched(limb.get()) || !p_AttachPart(limb)) limb->p_Destroy();
            limb = nullptr;
        };
        if (m_heldIsCut) {
            // Put down where it takes, or, with nowhere to go, the creature
            // is given back as before the pick-up.
            if (p_Latched(m_heldPart.get()) && p_AttachPart(m_heldPart)) m_heldPart = nullptr;
            else p_DestroyNewPart();
        } else {
            settle(m_heldPart);
            if (m_twin && m_twinValid) settle(m_twin);
        }
        // After a failed carry p_DestroyNewPart has already moved the file to m_carriedBack, so
        // this drops only the file of a limb that found a place.
        m_heldIsCut = false;
        m_cutFrom.reset();
        m_fileBeforeCut = nullptr;
    }
}

// The tap test in p_UpdateToolLimbs and the press in p_UpdateToolSelect both ask here, so they
// agree on whether a press picks a limb.
c_Branch* c_BodyToolLimb::p_LimbUnderMouse() const {
    c_Creature* creature = p_creature();
    if (!creature || !m_editor || limbCursorBusy()) return nullptr;
    if (m_editor->m_activeTool && !p_IsActiveTool()) return nullptr;
    const c_WorkshopHover& hover = m_editor->m_hovered;
    if (hover.m_branches.empty()) return nullptr;
    c_Branch* root = bb_bodytool_LimbRootOf(hover.m_branches.front().get());
    return root && root != creature->m_core && root->m_parent ? root : nullptr;
}

void c_BodyToolLimb::p_UpdateToolSelect() {
    c_Creature* creature = p_creature();
    if (!creature || !c_Cursor::m_main) return;
    const c_InputButton& left = c_Cursor::m_left();
    if (!left.m_down && !left.m_released) m_dragStarted = false;
    c_Branch* selected = p_SelectedBranch();
    if (!selected) m_selectedBranch.reset();
    bool justStarted = false;
    // A move of (9, 6) makes 15 and is not yet a drag; (10, 6) makes 16 and is. justStarted is
    // true only in the update that sets the flag, so the cut is not repeated while the drag goes
    // on.
    if ((selected || m_heldPart) &&
        c_Vector2::m_NewYorkDist(&c_Cursor::m_Position(), &c_Cursor::m_PressPosition()) > m_DRAG_START) {
        justStarted = !m_dragStarted;
        m_dragStarted = true;
    }
    const c_WorkshopHover& hover = m_editor->m_hovered;
    const bool busy = limbCursorBusy();
    if (!busy && left.p_WentDown() && hover.m_branches.empty()) {
        m_selectedBranch.reset();
        return;
    }
    if (busy) return;
    c_Branch* candidate = nullptr;
    // While the button stays down the selected limb remains the candidate, even if the mouse runs
    // off it before the drag distance is reached.
    if (left.m_down && selected && !left.p_WentDown()) candidate = selected;
    else candidate = p_LimbUnderMouse();
    if (!candidate || candidate == creature->m_core || !candidate->m_parent) return;
    if (left.p_WentDown()) {
        m_editor->p_BrainLosesTool();
        p_Clear();
        m_selectedBranch = bb_Self(candidate);
    }
    // The parent, place, angle and file are read before the cut, which takes the branch out of the
    // creature. The fields of the carry are set only after p_SetNewPart has kept the limb, so a
    // cut that yields no parts starts no carry.
    if (justStarted && !m_editor->p_live()) {
        p_Clear();
        c_Branch* from = candidate->m_parent;
        const Ref<c_Vector2> at = candidate->p_GetPosition();
        const b2Vec2 limbOffset = candidate->p_GetLimbOffset2();
        const float angle = candidate->p_GetAngle();
        Ref<c_JsonArray> before = c_CreatureFile::m_SaveToJsonObject(*creature);
        Ref<c_Limb> cut = c_LimbEmbodyment::m_MakeLimbFromCreatureBranch(creature, candidate);
        if (!cut) return;
        p_SetNewPart(cut);
        if (!m_heldPart) return;
        m_heldIsCut = true;
        m_cutFrom = from ? bb_Self(from) : nullptr;
        m_fileBeforeCut = before;
        // The stored place is the branch's position less its limb offset: (30, 12) with offset (4,
        // 2) stores (26, 10), which p_PutBackCut uses again.
        m_cutPosition->p_Set11(at->p_x() - limbOffset.x, at->p_y() - limbOffset.y);
        m_cutAngle = angle;
        m_selectedBranch.reset();
        if (c_DishEngine* dish = p_dish(); dish && dish->m_camera) dish->m_camera->m_followOn = false;
    }
}

void c_BodyToolLimb::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer(kLimbWorld) : nullptr;
    if (!main || !m_heldPart || !m_editor) return;
    if (!m_editor->m_hovered.m_branches.empty() && !m_heldIsCut) return;
    // Drawn from last to first, which puts the first part on top.
    for (auto it = m_heldPart->m_parts.rbegin(); it != m_heldPart->m_parts.rend(); ++it) (*it)->p_Draw4(main);
    if (m_twin && m_twinValid)
        for (auto it = m_twin->m_parts.rbegin(); it != m_twin->m_parts.rend(); ++it) (*it)->p_Draw4(main);
}
