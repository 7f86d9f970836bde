// Framed dialogs. c_EggModal builds, on request, the pieces the game's dialog
// panels share, at fixed places around the screen centre: the panel picture,
// a text box over a bar picture, a gold close button or a gold enter and
// cancel pair, and a crimson delete button; it can grey out its enter
// button. c_DraggablePanel is a floating window that is not modal: a dark
// title bar with a title, an icon and a close button, dragged by the bar and
// always keeping part of itself on the canvas, with its own element list for
// the contents and an optional plain page under the bar.
#pragma once

#include <string>

#include "gui/modal.h"
#include "gui/zelguishape.h"

class c_ZelGuiGraphic;
class c_ZelGuiTextBox;

class c_EggModal : public c_Modal {
public:
    static inline const std::string m_PANEL_PICTURE = "gfx/unsheeted/menupanels/save_panel.png";
    // The panel picture's gold rim: what stands on the panel keeps this far
    // inside the picture's edges.
    static constexpr float m_PANEL_RIM = 7;
    static inline const std::string m_BAR_PICTURE = "gfx/unsheeted/menupanels/save_panel_bar.png";
    static inline const std::string m_TRASH_ICON = "gfx/menus/icon_trash";
    // Distances below the screen centre of the text box and the button row.
    static constexpr float m_TEXTBOX_Y = 94;
    static constexpr float m_BUTTON_Y = 153;
    static constexpr float m_BUTTON_W = 290, m_BUTTON_H = 46;
    // Centres of the enter and cancel buttons left and right of the centre.
    static constexpr float m_PAIR_X = 187;

    Ref<c_ZelGuiGraphic> m_panelGraphic;
    Ref<c_ZelGuiShape> m_closeButton;
    Ref<c_ZelGuiTextBox> m_textBox;
    Ref<c_ZelGuiShape> m_enterButton;
    Ref<c_ZelGuiGraphic> m_textBar;
    Ref<c_ZelGuiShape> m_deleteButton;

    static Ref<c_EggModal> m_new();

    void p_CreateEggPanelGraphic();
    // Needs the darkened screen (p_AddDarkenedScreen first): the button is
    // placed against it; without one it is not made and an error is logged.
    void p_CreateCloseButton(const std::string& caption);
    void p_CreateTextbox(int32_t maxChars);
    void p_CreateEnterCancelButtons(const std::string& enterCaption, const std::string& cancelCaption);
    void p_CreateDeleteButton();
    void p_ActivateEnterButton();
    void p_InactivateEnterButton();
};

class c_DraggablePanel : public c_ZelGuiShape {
public:
    // Pixels of the bar that always stay on the canvas.
    static constexpr float m_KEEP_VISIBLE = 60;
    static constexpr float m_STRIP_HEIGHT = 8;
    static inline const std::string m_CLOSE_ICON = "gfx/menus/icon_close.png";

    t_GuiList m_guiList;
    Ref<c_ZelGuiShape> m_closeButton;
    Ref<c_ZelGuiShape> m_strip;
    std::string m_name = "Patterns";
    Ref<c_ZelGuiShape> m_page;

    // The size is the title bar's.
    static Ref<c_DraggablePanel> m_new(float x, float y, float width, float height, int32_t kind, t_GuiList* list);

    // Title, icon "gfx/menus/" + iconName, close button and strip.
    void p_Init18(const std::string& title, const std::string& iconName, float iconScale);
    void p_CreatePlainPage(float height);

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;
};
