/*
 * Edits the piece under the cursor in place, whichever tool is active: Tab changes what kind of
 * thing it is and the scroll wheel changes how strong its synapses are. p_Update2 reads the input
 * and hands it to p_Tab or p_Wheel, which pick the piece and call the flip and strength methods.
 * Each successful edit raises m_changed on the editor. p_Init must have filled m_strengthSteps
 * before the wheel has any effect.
 */
#include "editors/braintoolmodify.h"

#include <algorithm>
#include <cmath>

#include "editors/circuitwindow.h"
#include "geom/maths.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/options.h"
#include "neuro/synapse.h"
#include "scene2d/cursor.h"

using bb_braintool::ctrlDown;
using bb_braintool::keyHit;
using bb_braintool::shiftDown;

void c_BrainToolModify::p_Init() {
    m_toolName = "modify";
    // Cleared first so that a second call does not append another seven entries.
    m_strengthSteps.clear();
    for (int32_t i = 0; i <= 6; ++i)
        m_strengthSteps.push_back(bb_maths_ThreePartInterpolate(static_cast<float>(i), 0, 3, 6, 0.25f, 1, 2.5f));
}

void c_BrainToolModify::p_FlipSynapse(const Ref<c_Synapse>& synapse, bool reverse) {
    if (!synapse) return;
    Ref<c_Synapse> next = c_SynapseType::m_GetNext(synapse.get(), reverse ? -1 : 1);
    // Without a next type the synapse stays as it is and no change is reported.
    if (!next) return;
    synapse->p_Replace(next->m_scriptName, nullptr);
    if (synapse->m_preBiobit && synapse->m_preBiobit->m_cell) synapse->m_preBiobit->m_cell->m_needsSolverSetup = true;
    m_editor->m_changed = true;
}

void c_BrainToolModify::p_FlipCellOption(c_Biobit* piece, bool reverse) {
    if (!piece) return;
    if (!piece->m_options.empty()) {
        piece->m_options.front()->p_Flip3(reverse);
        // The list is copied because the piece is set up anew from it while its own m_options may
        // be rewritten.
        const t_ChoiceList options = piece->m_options;
        piece->p_InitProperties3(piece->m_scriptHash, &options);
    }
    m_editor->m_changed = true;
}

void c_BrainToolModify::p_FlipNeuriteType(c_Biobit* piece, int32_t type) {
    if (!piece || piece->p_soma()) return;
    // p_Tab passes -1, which is not valid and so asks for the next type: the present one plus 1,
    // wrapped into 1 to 2.
    if (!c_BiobitType::m_Valid(type) || type == c_BiobitType::m_SOMA) type = bb_maths_Wrap(piece->m_type + 1, 1, 2);
    piece->p_SetNeuriteTypeFromFile(type);
    m_editor->m_changed = true;
}

bool c_BrainToolModify::p_ChangeSynapseStrength(const Ref<c_Synapse>& synapse, int32_t steps) {
    if (steps == 0 || !synapse || m_strengthSteps.empty()) return false;
    int32_t c = 0;
    float best = 1e30f;
    for (int32_t i = 0; i < static_cast<int32_t>(m_strengthSteps.size()); ++i) {
        const float d = std::fabs(m_strengthSteps[i] - synapse->m_strength);
        // Finds the entry nearest to the present strength; on a tie the later, higher index wins.
        if (d <= best) {
            best = d;
            c = i;
        }
    }
    // Clamped to the table's ends: from entry 5, three steps up would be 8 and become 6.
    const int32_t n = std::clamp(c + steps, 0, static_cast<int32_t>(m_strengthSteps.size()) - 1);
    const float strength = m_strengthSteps[n];
    // At an end of the table nothing moves, so no change is reported.
    if (std::fabs(strength - synapse->m_strength) <= 0.001f) return false;
    if (c_Biobit* pre = synapse->m_preBiobit) pre->p_SetSynapseStrength(strength);
    else synapse->m_strength = strength;
    m_editor->m_changed = true;
    return true;
}

void c_BrainToolModify::p_Tab(bool reverse) {
    c_Biobit* piece = p_mouseOverBit();
    if (!piece) return;
    if (!piece->m_synapses.empty()) {
        // Iterates over a copy, since replacing a synapse may alter the piece's own list.
        const std::vector<Ref<c_Synapse>> synapses = piece->m_synapses;
        for (const Ref<c_Synapse>& s : synapses) p_FlipSynapse(s, reverse);
    } else if (piece->p_soma()) {
        p_FlipCellOption(piece, reverse);
    } else if (piece->m_cell && piece->m_cell->m_simulateAxons) {
        p_FlipNeuriteType(piece, -1);
    }
    if (m_editor->m_selectedBits.size() == 1 && m_editor->m_selectedBits.front().get() == piece)
        m_editor->p_SelectBit(piece);
}

void c_BrainToolModify::p_Wheel(int32_t steps) {
    c_Biobit* piece = p_mouseOverBit();
    if (!piece || piece->m_synapses.empty() || steps == 0) return;
    // The piece's synapses share one strength: one wheel step moves it by one entry.
    p_ChangeSynapseStrength(piece->m_synapses.front(), steps);
}

void c_BrainToolModify::p_Update2(const Ref<c_ZelCanvas>&) {
    if (!c_CircuitWindow::m_CanEditBrain() || !p_mouseOverBit()) return;
    if (keyHit(m_KEY_TAB)) p_Tab(ctrlDown() || shiftDown());
    const int32_t t = c_Cursor::m_main ? c_Cursor::m_GetScroll() : 0;
    if (t != 0) p_Wheel(t);
}
