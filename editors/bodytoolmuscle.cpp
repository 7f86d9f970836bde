/*
 * Strings muscles between marks on the creature's branches as the mouse goes from one to the next.
 * Each update, p_Update2 lists the marks in reach, finds the one under the mouse, decides whether
 * the stroke ends, and then anchors a mark or joins it to the anchor. The stroke's state is the
 * anchor, the open muscle and the used marks, which p_Forget drops together. The drawing methods
 * only read what p_Update2 left.
 */
#include "editors/bodytoolmuscle.h"

#include <algorithm>
#include <cmath>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/muscle.h"
#include "creature/relay.h"
#include "editors/bodywindow.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/noodleshape.h"
#include "scene2d/zelcanvas.h"

namespace {

const std::string kMuscleWorld = "main";
const std::string kMuscleHud = "hud";
constexpr float kMarkRed[3] = {0.9f, 0.2f, 0.2f};
constexpr float kLineRed[3] = {0.6f, 0.0f, 0.1f};
constexpr int32_t kDiamond = 4;

bool muscleCursorBusy() { return c_Cursor::m_main && c_Cursor::m_IsBusy(); }

float distanceOf(const c_Vector2& a, const c_Vector2& b) { return std::hypot(a.p_x() - b.p_x(), a.p_y() - b.p_y()); }

template <typename T>
bool holds(const std::vector<Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const Ref<T>& r) { return r.get() == item; });
}

void fillDiamond(c_DrawLayer& layer, float x, float y, float r) {
    c_NoodleShape::m_DrawPie(layer, x, y, r, r, 0, 360, kDiamond);
}
void outlineDiamond(c_DrawLayer& layer, float x, float y, float r, float thickness = 1) {
    c_NoodleShape::m_DrawArcOutline(layer, x - 0.5f, y - 0.5f, r, r, 0, 360, kDiamond, thickness);
}

}  // namespace

Ref<c_BodyToolMuscle> c_BodyToolMuscle::m_new(c_BodyWindow* editor) {
    auto tool = bb_New<c_BodyToolMuscle>();
    tool->m_editor = editor;
    return tool;
}

void c_BodyToolMuscle::p_Clear() {
    // A muscle of a stroke the clearing cuts short stays on the creature:
    // the player's edit as much as a finished stroke's, so it raises the
    // mark too, or no history step, autosave or live switch would hold it.
    if (p_MuscleKept()) p_MadeChange();
    p_Forget();
}

// Unlike p_Clear this raises no change mark but tells the caller whether a muscle stayed. The
// question has to come before p_Forget, which drops m_muscle.
bool c_BodyToolMuscle::p_EndOpenMuscle() {
    const bool kept = p_MuscleKept();
    p_Forget();
    return kept;
}

// Holding m_muscle is not enough, as the creature may have lost it since; its own list decides.
bool c_BodyToolMuscle::p_MuscleKept() const {
    c_Creature* creature = p_creature();
    return m_muscle && creature &&
           std::find(creature->m_muscles.begin(), creature->m_muscles.end(), m_muscle) != creature->m_muscles.end();
}

// Leaves m_clickMode and m_reachableMarks alone; p_CreatureReplaced clears those itself.
void c_BodyToolMuscle::p_Forget() {
    m_anchorMark = nullptr;
    m_hoverMark = nullptr;
    m_muscle = nullptr;
    m_anchorBranch.reset();
    m_usedMarks.clear();
    m_refusedMark = nullptr;
}

void c_BodyToolMuscle::p_CreatureReplaced() {
    p_Clear();
    m_reachableMarks.clear();
    m_clickMode = false;
    m_droppedAnchor = false;
}

// Marks one change for the whole stroke, however many segments it has, and none for a stroke that
// only anchored.
void c_BodyToolMuscle::p_EndStroke() {
    if (m_muscle) p_MadeChange();
    p_Forget();
}

// Needs both m_anchorMark and m_hoverMark set. Each segment adds a joint and the first one also
// the muscle, so a stroke over four marks adds 3 joints and 1 muscle. The first limit passed gives
// the message.
std::string c_BodyToolMuscle::p_PastLimits(c_Creature& creature) const {
    c_CreatureFileTally added;
    added.m_joints = 1;
    if (!m_muscle) added.m_muscles = 1;
    std::string past = c_CreatureFile::m_PastLimits(c_CreatureFile::m_Tally(creature), added);
    if (past.empty())
        past = c_CreatureFile::m_PastMuscleLength(
            distanceOf(*m_anchorMark->m_worldPosition, *m_hoverMark->m_worldPosition));
    // A new muscle's motor neuron needs a tile of the brain.
    if (past.empty() && !m_muscle) past = c_Relay::m_PastBrainRoom(creature.m_brain.get(), {c_Muscle::m_NEURON_SCRIPT});
    return past;
}

c_Branch* c_BodyToolMuscle::p_BranchOf(const c_MuscleMark* mark) const {
    c_Creature* creature = p_creature();
    if (!creature || !mark) return nullptr;
    for (const Ref<c_Branch>& b : creature->m_branches)
        if (holds(b->m_muscleMarks, mark)) return b.get();
    return nullptr;
}

void c_BodyToolMuscle::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_Creature* creature = p_creature();
    Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer(kMuscleWorld) : nullptr;
    // Cleared before the early return, so it is true only after an update in which a right press
    // or the delete key dropped an anchor.
    m_droppedAnchor = false;
    if (!p_IsActiveTool() || !creature || !main || !c_Cursor::m_main) return;
    if (m_anchorMark && !p_PlayerPart(m_anchorBranch)) {
        m_anchorMark = nullptr;
        m_anchorBranch.reset();
    }
    if (m_anchorMark) p_HoldCamera();
    const bool busy = muscleCursorBusy();
    const c_InputButton& left = c_Cursor::m_left();
    const c_InputButton& right = c_Cursor::m_right();
    const bool deleteHit = c_Key::m_main && c_Key::m_Hit(m_KEY_DELETE, "") > 0;
    // Drops the anchor but not m_muscle or m_usedMarks: until the stroke ends, a later segment
    // still goes to the same muscle.
    if ((!busy && right.p_WentDown()) || deleteHit) {
        m_droppedAnchor = m_anchorMark != nullptr;
        m_anchorMark = nullptr;
        m_anchorBranch.reset();
    }
    const bool released = left.p_WentUp();
    // A tap is a press and its release in one update: it acts as held, and
    // its release, on the mark it reached, comes last (below).
    const bool down = left.p_HeldOrTapped() && !busy;
    const bool freshPress = left.p_WentDown() && !busy;
    const bool tapped = left.p_Tapped() && !busy;
    if (!m_anchorMark && freshPress) m_clickMode = false;

    // With an anchor set, its own branch is left out, so a segment cannot end on the branch it
    // started from, and a mark listed by several branches goes in once.
    m_reachableMarks.clear();
    const Ref<c_Branch> anchorBranch = m_anchorBranch.lock();
    for (const Ref<c_Branch>& b : creature->m_branches) {
        if (m_anchorMark && b == anchorBranch) continue;
        for (const Ref<c_MuscleMark>& mark : b->m_muscleMarks) {
            if (m_anchorMark && (mark == m_anchorMark || holds(m_reachableMarks, mark.get()))) continue;
            m_reachableMarks.push_back(mark);
        }
    }
    const c_Vector2 m(*canvas->p_CursorPos(main));
    m_hoverMark = nullptr;
    float nearest = m_REACH;
    for (const Ref<c_MuscleMark>& mark : m_reachableMarks) {
        const float d = distanceOf(*mark->m_worldPosition, m);
        // A mark exactly at m_REACH still counts, and of two at equal distance the first stays.
        if (d <= nearest && (!m_hoverMark || d < nearest)) {
            nearest = d;
            m_hoverMark = mark;
        }
    }
    // The anchor is missing from m_reachableMarks, so it is tested separately. A release on it
    // switches to clicks, which must happen before the test below, or the raised button would end
    // the stroke.
    const bool nearAnchor = m_anchorMark && distanceOf(*m_anchorMark->m_worldPosition, m) <= m_REACH;
    if (released && !busy && nearAnchor) m_clickMode = true;

    // By clicks, a stroke ends with a press away from marks and anchor; by dragging, once the
    // button is up.
    if (m_clickMode) {
        if ((left.p_WentDown() || right.p_WentDown()) && !m_hoverMark && !nearAnchor) p_EndStroke();
    } else if (m_anchorMark && !left.m_down) {
        p_EndStroke();
    }

    // While the mouse stays on a refused mark the message is shown once; leaving the mark arms it
    // again.
    if (m_hoverMark != m_refusedMark) m_refusedMark = nullptr;
    if (!(freshPress || (down && m_anchorMark)) || !m_hoverMark || holds(m_usedMarks, m_hoverMark.get())) return;
    // Comes before m_usedMarks grows, so a refused mark can be tried again in the same stroke.
    if (m_anchorMark && m_anchorBranch.lock()) {
        const std::string past = p_PastLimits(*creature);
        if (!past.empty()) {
            if (m_editor && !m_refusedMark) m_editor->p_ShowMessage(past);
            m_refusedMark = m_hoverMark;
            return;
        }
    }
    c_Branch* reached = p_BranchOf(m_hoverMark.get());
    m_usedMarks.push_back(m_hoverMark);
    if (!m_anchorBranch.lock()) {
        m_anchorBranch = reached ? bb_Self(reached) : nullptr;
        m_anchorMark = m_hoverMark;
        // Released on the mark it anchored: the stroke goes on by clicks.
        if (tapped) m_clickMode = true;
        return;
    }
    if (m_anchorMark) {
        const c_Vector2& a = *m_anchorMark->m_localPoint;
        const c_Vector2& b = *m_hoverMark->m_localPoint;
        // Marks A, B, C in one stroke give p_AddMuscle for A-B and p_AddMotorUnit for B-C, so the
        // stroke stays one muscle. The points passed are the local ones, not the world positions
        // used for distances.
        if (!m_muscle) {
            m_muscle = creature->p_AddMuscle(m_anchorMark->m_body, m_hoverMark->m_body, b2Vec2(a.p_x(), a.p_y()),
                                             b2Vec2(b.p_x(), b.p_y()));
        } else {
            m_muscle->p_AddMotorUnit(m_anchorMark->m_body, m_hoverMark->m_body, b2Vec2(a.p_x(), a.p_y()),
                                     b2Vec2(b.p_x(), b.p_y()));
        }
        if (m_editor) m_editor->p_PlaySound(m_editor->m_placeSound, false);
    }
    // The old anchor is spent. With the button held or tapped, the mark just reached takes its
    // place, which chains the segments.
    m_anchorMark = nullptr;
    m_anchorBranch.reset();
    if (down) {
        m_anchorBranch = reached ? bb_Self(reached) : nullptr;
        m_anchorMark = m_hoverMark;
        if (tapped) m_clickMode = true;
    }
}

void c_BodyToolMuscle::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer(kMuscleWorld) : nullptr;
    if (!p_IsActiveTool() || !main) return;
    main->p_SetAlpha(1);
    if (m_anchorMark) {
        const c_Vector2 m(*canvas->p_CursorPos(main));
        const c_Vector2& a = *m_anchorMark->m_worldPosition;
        // The white line of 5 goes under the red one of 3 and leaves a light edge; the marks come
        // last and cover both.
        main->p_SetColor(1, 1, 1);
        main->p_DrawTaperedLine(a.p_x(), a.p_y(), m.p_x(), m.p_y(), 5);
        main->p_SetColor(kLineRed[0], kLineRed[1], kLineRed[2]);
        main->p_DrawTaperedLine(a.p_x(), a.p_y(), m.p_x(), m.p_y(), 3);
    }
    p_DrawMuscleMarks(canvas);
}

void c_BodyToolMuscle::p_DrawMuscleMarks(const Ref<c_ZelCanvas>& canvas) {
    c_Creature* creature = p_creature();
    Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer(kMuscleWorld) : nullptr;
    if (!creature || !main) return;
    c_DrawLayer& layer = *main;
    const float p = c_Rotator::m_mediumPlus;
    const float c = 0.8f + 0.2f * p;
    const c_Vector2 mouse(*canvas->p_CursorPos(main));
    for (const Ref<c_Branch>& b : creature->m_branches) {
        for (const Ref<c_MuscleMark>& mark : b->m_muscleMarks) {
            const float x = mark->m_worldPosition->p_x(), y = mark->m_worldPosition->p_y();
            const float d = bb_maths_DistanceApproximate3(mouse, *mark->m_worldPosition);
            bool large = true;
            float size = 0, shade = 1, ring = 0;
            // Used is tested first, so the anchor, which p_Update2 also puts in m_usedMarks, gets
            // this light look without a ring.
            if (holds(m_usedMarks, mark.get())) {
                size = 3 + (1 - p) * 0.5f;
            } else if (holds(m_reachableMarks, mark.get()) || mark == m_anchorMark) {
                shade = 0.1f;
                float s = 2.5f + p + (m_usedMarks.empty() ? 0 : 1);
                if (mark == m_hoverMark || mark == m_anchorMark) {
                    s += 0.5f * p;
                    ring = 6;
                }
                // Marks grow as the mouse comes near: at distance 5, k is 0.75 and adds 1.5 to the
                // size and 2.25 to a ring. From 20 outward nothing is added.
                const float k = 1 - d / 20;
                size = s;
                if (k > 0) {
                    size = s + 2 * k;
                    if (ring > 0) ring += 3 * k;
                }
            } else {
                // Neither used nor reachable, such as other marks on the anchor's branch: only the
                // small dot is drawn.
                large = false;
            }
            if (ring > 0) {
                layer.p_SetColor2(1, 1, 1, 1);
                outlineDiamond(layer, x, y, ring);
                layer.p_SetColor2(1, 1, 1, 0.4f);
                fillDiamond(layer, x, y, ring);
            }
            if (large) {
                layer.p_SetColor2(kMarkRed[0], kMarkRed[1], kMarkRed[2], 1);
                outlineDiamond(layer, x, y, size + 1);
                layer.p_SetColor2(shade, shade, shade, 1);
                outlineDiamond(layer, x, y, size);
                layer.p_SetColor2(shade, shade, shade, 0.5f);
                fillDiamond(layer, x, y, size);
                layer.p_SetColor2(1, 1, 1, 1);
            } else {
                layer.p_SetColor2(0, 0, 0, 1);
            }
            // The rim takes the colour set just above, white on a large mark and black on a small
            // one, and the red dot then covers its middle.
            fillDiamond(layer, x, y, c + 0.25f);
            layer.p_SetColor2(kMarkRed[0], kMarkRed[1], kMarkRed[2], 1);
            fillDiamond(layer, x, y, c);
        }
    }
}

void c_BodyToolMuscle::p_DrawCursor(const Ref<c_ZelCanvas>& canvas, int32_t x, int32_t y, bool mirrored) {
    Ref<c_DrawLayer> hud = canvas ? canvas->p_GetLayer(kMuscleHud) : nullptr;
    if (mirrored || !hud || muscleCursorBusy()) return;
    const float p = c_Rotator::m_mediumPlus;
    // Over a mark the pulse is wider: with p at 0 the radius is 20 + 1 + 5 = 26, with p at 1 it is
    // 20. A held button halves it, to 13 or 10.
    float r = 20 + (1 - p) + (m_hoverMark ? 5 * (1 - p) : 0);
    float e = 2 + 2 * p;
    if (c_Cursor::m_main && c_Cursor::m_left().m_down) {
        r /= 2;
        e = 3;
    }
    const float edge = m_hoverMark ? 1.0f : 0.0f;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    hud->p_SetColor2(edge, edge, edge, 1);
    outlineDiamond(*hud, fx, fy, r + 3, 2);
    hud->p_SetColor2(kMarkRed[0], kMarkRed[1], kMarkRed[2], 1);
    outlineDiamond(*hud, fx, fy, r, 2);
    hud->p_SetColor2(edge, edge, edge, 1);
    fillDiamond(*hud, fx, fy, 2 + e);
    hud->p_SetColor2(kMarkRed[0], kMarkRed[1], kMarkRed[2], 1);
    fillDiamond(*hud, fx, fy, e);
}
