// The race set-up dialog, in its least form: the darkened screen alone,
// which Escape or a click closes with no contestants chosen (an empty
// results map, kept on the dialog for the level to read). The four creature
// buttons and "Go!" come with the dialog itself.
#pragma once

#include "gui/eggmodal.h"

class c_ContestantModal : public c_EggModal {
public:
    static Ref<c_ContestantModal> m_new();

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};
