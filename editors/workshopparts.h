// The maker of the workshop's editor parts (screens/workshopeditors.h):
// the body and brain editors, the core button and the innervation line of
// this folder. The application installs it once at start-up, before any
// game screen is made.
#pragma once

#include "screens/workshopeditors.h"

class c_EditorParts : public c_WorkshopParts {
public:
    // Installs a maker as c_WorkshopParts::m_installed, and the brain view's
    // painter as the creatures' brain painter (c_Creature::m_brainPainter).
    static void m_Install();

    Ref<c_WorkshopCoreButton> p_MakeCoreButton(t_GuiList* guiList) override;
    Ref<c_WorkshopLine> p_MakeInnervationLine() override;
    Ref<c_WorkshopBodyEditor> p_MakeBodyEditor(c_TeskWindow* workshop) override;
    Ref<c_WorkshopBrainEditor> p_MakeBrainEditor(c_TeskWindow* workshop) override;
};
