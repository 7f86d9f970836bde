// The button over the creature's core that hands the workshop's focus to
// the other editor, in its least form: it is nowhere, so nothing clicks it
// and the tutorial pointer finds no place for it. The button comes with the
// editors.
#pragma once

#include "screens/workshopeditors.h"

class c_CoreButton : public c_Object, public c_WorkshopCoreButton {
public:
    static Ref<c_CoreButton> m_Create(t_GuiList* guiList);

    void p_UpdateControls2(c_TeskWindow&, const Ref<c_ZelCanvas>&) override {}
    void p_FocusOnBody() override {}
    void p_FocusOnBrain() override {}
    c_LevelPointerPlace p_PointerPlace() override { return c_LevelPointerPlace::m_None(); }
};
