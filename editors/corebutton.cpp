#include "editors/corebutton.h"

Ref<c_CoreButton> c_CoreButton::m_Create(t_GuiList*) { return bb_New<c_CoreButton>(); }
