/*
 * Writes a stimulation value into a piece under or beside the cursor while the left button is
 * down, and shows sparks at the cursor. An update reads the keys and the button, looks for a
 * target, and then either drives the zap emitter or idles it. The emitter is created on the first
 * stimulation and kept, so it can still be null before that.
 */
#include "editors/braintoolstimulate.h"

#include "editors/circuitwindow.h"
#include "engine/image2.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/asset.h"
#include "scene2d/particleemitter.h"
#include "scene2d/spritekinds.h"
#include "scene2d/zelcanvas.h"

using bb_braintool::drawCursor;
using bb_braintool::keyHit;
using bb_braintool::kHud;
using bb_braintool::leftDown;
using bb_braintool::leftHeldOrTapped;
using bb_braintool::shiftDown;
using bb_braintool::toolUsable;

namespace {

const std::string kBrainFx = "brainfx";
const std::string kSparkImage = "gfx/effects/spark.png";

}  // namespace

void c_BrainToolStimulate::p_Init() {
    m_toolName = "stimulate";
    m_tab = c_BrainTab::m_new("icon_stimulate.png", 70);
    m_tab->p_AddTooltip("Stimulator", "Click & hold to activate neurons. Shift to inhibit.", "[ Z ]");
    m_sparkSprite = c_GraphicSprite::m_new(kSparkImage, nullptr);
    m_cursorImage = c_Asset::m_gfx("gfx/brain/icon_stimulate.png");
}

void c_BrainToolStimulate::p_InitializeZapEmitter(const Ref<c_ZelCanvas>& canvas) {
    if (m_zapEmitter) return;
    Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(kBrainFx) : nullptr;
    m_zapEmitter = c_EmitterZaps::m_new(m_sparkSprite, layer, -1, m_BURST_MS);
    // Starts idle so that p_Update2 sees the change to active and sets the countdown.
    m_zapEmitter->m_active = false;
    if (Ref<c_ZelParticleManager> manager = c_ZelParticleEmitter::m_mainManager.lock())
        m_zapEmitter->p_SetManager(manager);
}

c_Biobit* c_BrainToolStimulate::p_Target() const {
    if (c_Biobit* b = p_mouseOverBit()) return b;
    c_HexTile* tile = p_mouseOverTile();
    Ref<c_Ganglion> g = m_editor->p_ganglion();
    if (!tile || !g) return nullptr;
    // With no piece under the cursor, the first usable, visible piece on a neighbouring tile is
    // taken, so a near miss still counts.
    for (const Ref<c_HexTile>& n : g->p_TileNeighbors(*tile))
        for (c_Biobit* b : n->m_biobits)
            if (toolUsable(b) && !b->m_hidden) return b;
    return nullptr;
}

void c_BrainToolStimulate::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (keyHit(m_KEY_Z)) p_SetActiveTool2(p_IsActiveTool() ? nullptr : this);
    if (p_TabPressed()) p_SetActiveTool2(this);
    p_UpdateTab(canvas);
    const int32_t value = !leftHeldOrTapped() ? 0 : shiftDown() ? -m_STRENGTH : m_STRENGTH;
    c_Biobit* target = value != 0 && p_IsActiveTool() ? p_Target() : nullptr;
    if (target) {
        // A piece that shares a compartment passes the stimulation on to its compartment's piece,
        // or keeps it when none is set.
        c_Biobit* piece = target->m_sharesCompartment && target->m_compartmentBit ? target->m_compartmentBit : target;
        // Assigned, not added: holding the button writes the same 2 or -2 on each update instead
        // of building up.
        piece->m_stimulation = value;
        p_InitializeZapEmitter(canvas);
        if (canvas)
            if (Ref<c_DrawLayer> layer = canvas->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER))
                m_zapEmitter->m_position->p_Copy(*canvas->p_CursorPos(layer));
        // Set only on the change from idle to active; doing it on every update would keep
        // resetting the countdown while the button is held.
        if (!m_zapEmitter->m_active) m_zapEmitter->m_countdown = 1;
        m_zapEmitter->m_active = true;
        m_emitting = true;
    } else {
        if (m_zapEmitter) m_zapEmitter->m_active = false;
        m_emitting = false;
    }
}

void c_BrainToolStimulate::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    c_BrainTool::p_Draw5(canvas);
    if (!p_IsActiveTool() || !m_cursorImage || !canvas) return;
    if (!p_mouseOverTile() && !(m_tab && m_tab->p_Hovered())) return;
    const float s = leftDown() ? 0.85f : 1.0f;
    Ref<c_DrawLayer> hud = canvas->p_GetLayer(kHud);
    if (!hud) return;
    const float c = shiftDown() ? 0.0f : 1.0f;
    hud->p_SetColor2(c, c, c, 1);
    drawCursor(canvas, m_cursorImage, m_cursorImage->p_Width() * 0.95f * s, m_cursorImage->p_Height() * 0.95f * s, 180,
               s);
    // Back to white, so the black tint used with Shift does not carry over to later drawing on
    // this layer.
    hud->p_SetColor2(1, 1, 1, 1);
}
