/*
 * Supplies the workshop with the concrete editor classes of this folder through the
 * c_WorkshopParts interface, so that code holding the installed maker needs no knowledge of those
 * classes.
 */
#include "editors/workshopparts.h"

#include "creature/creature.h"
#include "editors/bodywindow.h"
#include "editors/brainrenderer.h"
#include "editors/circuitwindow.h"
#include "editors/corebutton.h"
#include "editors/innervationline.h"

void c_EditorParts::m_Install() {
    // The maker goes into a static of the base class, and a second call would replace it with a
    // fresh one.
    c_WorkshopParts::m_installed = std::make_shared<c_EditorParts>();
    // The lambda captures nothing, so the painter does not depend on the maker's lifetime.
    c_Creature::m_brainPainter = [](const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>& ganglion,
                                    const c_Vector2& position, float scale, float angle) {
        c_BrainRenderer::m_DrawBrain(layer, ganglion, position, scale, angle, true);
    };
}

Ref<c_WorkshopCoreButton> c_EditorParts::p_MakeCoreButton(t_GuiList* guiList) {
    return c_CoreButton::m_Create(guiList);
}

Ref<c_WorkshopLine> c_EditorParts::p_MakeInnervationLine() { return c_InnervationLine::m_Create(); }

Ref<c_WorkshopBodyEditor> c_EditorParts::p_MakeBodyEditor(c_TeskWindow* workshop) {
    return c_BodyWindow::m_new(workshop);
}

Ref<c_WorkshopBrainEditor> c_EditorParts::p_MakeBrainEditor(c_TeskWindow* workshop) {
    return c_CircuitWindow::m_new(workshop);
}
