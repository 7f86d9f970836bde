// The gallery's dialog row: a confirm dialog, a framed dialog panel with its
// text box and buttons, a menubar showing a tooltip, and a draggable panel
// with its page. The dialogs normally sit at the screen centre; here their
// widgets are moved to cells of the gallery by their screen ratios.
#pragma once

#include <string>

#include "gui/eggmodal.h"
#include "gui/modal.h"
#include "gui/zelguibutton.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitooltip.h"

namespace guitest {

// Moves every widget of a dialog that is placed against the screen centre
// to (x, y) of a screen of size (w, h) and appends them to list.
inline void MoveDialogInto(c_Modal& dialog, float x, float y, float w, float h, t_GuiList& list) {
    for (const auto& e : dialog.m_guiList) {
        if (int(e->m_snap->p_x()) == 5) e->m_snapRatio->p_Set11(x / w, y / h);
        list.push_back(e);
    }
}

// The dialog cells fill the screen's lower part, from y 480 down.
inline void AddDialogsToGallery(t_GuiList& list, float w, float h) {
    // A confirm dialog, its darkened screen cut to its cell.
    auto confirm = c_ConfirmModal::m_new();
    confirm->p_Ask("Quit the dish?", "exit", false);
    confirm->m_darkenedScreen->m_size->p_Set11(560, 240);
    confirm->m_darkenedScreen->m_color->p_Set15(0.05f, 0.02f, 0.1f);
    MoveDialogInto(*confirm, 280, 600, w, h, list);

    // A framed dialog: panel picture, text box over its bar, enter and cancel
    // with the delete button between them, the enter button greyed out.
    auto framed = c_EggModal::m_new();
    framed->p_CreateEggPanelGraphic();
    framed->p_CreateTextbox(20);
    framed->m_textBox->p_SetText3("eggbert-2", true);
    framed->p_CreateEnterCancelButtons("SAVE", "CANCEL");
    framed->p_CreateDeleteButton();
    framed->p_InactivateEnterButton();
    MoveDialogInto(*framed, 920, 740, w, h, list);

    // A menubar of three icons, the middle one selected and showing its
    // tooltip as under the mouse.
    auto bar = c_ZelGuiMenubar::m_new(20, 930, 100, 48, &list);
    bar->m_color->p_Set15(0.2f, 0.2f, 0.26f);
    bar->m_spacing = 6;
    Ref<c_ZelGuiElement> middle;
    for (int i = 0; i < 3; ++i) {
        auto icon = c_ZelGuiShape::m_new(0, 0, 36, 36, c_ZelGuiShape::m_OVAL, nullptr);
        icon->m_color->p_Set15(0.3f + 0.25f * float(i), 0.7f, 0.9f - 0.2f * float(i));
        bar->p_AddIcon(icon, c_ZelGuiMenubar::m_ALIGN_LEFT, "Tool " + std::to_string(i + 1),
                       "A menubar icon with its tooltip: title and description.");
        if (i == 1) middle = icon;
    }
    bar->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_LEFT);
    bar->p_SelectIcon(middle);
    bar->m_hoveredIcon = middle;
    bar->p_GetToolTipForIcon(middle)->p_Show();

    // A draggable panel with its page.
    auto panel = c_DraggablePanel::m_new(300, 760, 240, 30, c_ZelGuiShape::m_RECT, &list);
    panel->p_Init18("Patterns", "icon_patterns.png", 1);
    panel->p_CreatePlainPage(150);
    panel->m_page->m_color->p_Set15(0.25f, 0.27f, 0.3f);
}

}  // namespace guitest
