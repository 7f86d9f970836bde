// The line from a hovered body part to its neuron in the brain view, in its
// least form: never found, never drawn. The line comes with the editors.
#pragma once

#include "screens/workshopeditors.h"

class c_InnervationLine : public c_Object, public c_WorkshopLine {
public:
    static Ref<c_InnervationLine> m_Create();

    void p_UpdateLine(c_Creature*, const c_WorkshopHover&, bool, const Ref<c_ZelCanvas>&) override {}
    void p_DrawLine3(const Ref<c_DrawLayer>&) override {}
};
