/*
 * Deletes the hovered piece, or the stretch of nerve it belongs to, and then resets the editor's
 * tools and selection. The update decides whether the press counts, and p_DeleteHovered picks what
 * dies by the kind of piece.
 */
#include "editors/braintooldelete.h"

#include "editors/braintoolstimulate.h"
#include "editors/circuitwindow.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/cursor.h"

using bb_braintool::keyHit;
using bb_braintool::killWithRebuild;
using bb_braintool::rightHit;
using bb_braintool::shiftDown;

void c_BrainToolDelete::p_DeleteHovered(bool shift) {
    c_Biobit* piece = p_mouseOverBit();
    if (!piece) return;
    if (!piece->m_canDelete) {
        // An undeletable piece loses its neighbours instead. The list is copied so that the kills
        // cannot change it under the loop, and entries already dead are skipped.
        const t_BiobitPtrList connected = piece->m_connections;
        for (c_Biobit* c : connected) {
            if (c->m_dead) continue;
            killWithRebuild(c);
            m_editor->m_changed = true;
        }
        return;
    }
    if (piece->p_soma()) {
        killWithRebuild(piece);
        m_editor->m_changed = true;
        return;
    }
    if (!piece->m_synapses.empty()) {
        piece->p_KillAllSynapses();
        m_editor->m_changed = true;
        // Synapses go first. The nerve itself follows only if it is no dendrite, does not branch
        // here and has no synapses left downstream.
        if (!piece->p_DoesNeuriteBranch() && piece->p_CountDownstreamSynapses(0) == 0 &&
            piece->m_type != c_BiobitType::m_DENDRITE)
            killWithRebuild(piece->p_GetBranchingParent());
        return;
    }
    if (!shift && piece->m_type != c_BiobitType::m_DENDRITE) killWithRebuild(piece->p_GetBranchingParent());
    else killWithRebuild(piece);
    m_editor->m_changed = true;
}

void c_BrainToolDelete::p_Update2(const Ref<c_ZelCanvas>&) {
    // A right press a widget took (the recorder's button, a panel, a bar)
    // is no press on the brain: it neither deletes nor empties the selection.
    const bool rightOnBrain = rightHit() && !c_Cursor::m_IsBusy();
    if (!rightOnBrain && !keyHit(m_KEY_DELETE)) return;
    // Under the stimulate tool, or when editing is barred, nothing is deleted, yet the selection
    // and tools below are still cleared.
    if (p_mouseOverBit() && m_editor->m_activeTool != m_editor->m_stimulateTool.get() &&
        c_CircuitWindow::m_CanEditBrain())
        p_DeleteHovered(shiftDown());
    if (m_editor->m_changed) m_editor->p_PlayClick(true);
    m_editor->p_ClearSelectedBits();
    m_editor->p_ClearTools();
    p_SetActiveTool2(nullptr);
}
