// The invisible oval button over the player creature's core: a click on the
// creature itself hands the workshop's focus to the other editor, and its
// tooltip names the editor the click opens ("Brain" while the body editor
// has the focus, "Body" while the brain editor has it).
//
// It sits in the workshop's widget list, which updates it at the start of
// the workshop's update; p_UpdateControls2 runs after the brain editor's
// update, so the hover and click read there are those of this update,
// measured with the placement of the previous one. The button covers 14 by
// 14 world units around the creature's position and follows the zoom; it is
// there only while the creature's core is alive.
#pragma once

#include <string>

#include "gui/zelguimenubar.h"
#include "screens/workshopeditors.h"

class c_CoreButton : public c_ZelGuiMenubar, public c_WorkshopCoreButton {
public:
    // The world size of the clickable oval around the creature's position.
    static constexpr float m_WORLD_SIZE = 14;
    static constexpr float m_START_SIZE = 220;
    static inline const std::string m_TITLE_BRAIN = "Brain";
    static inline const std::string m_TITLE_BODY = "Body";
    static inline const std::string m_DESCRIPTION = "( Click to edit )";

    Ref<c_ZelGuiElement> m_icon;

    static Ref<c_CoreButton> m_Create(t_GuiList* guiList);

    void p_UpdateControls2(c_TeskWindow& workshop, const Ref<c_ZelCanvas>& canvas) override;
    void p_FocusOnBody() override;
    void p_FocusOnBrain() override;
    c_LevelPointerPlace p_PointerPlace() override;

    // The tooltip's title ("" without one).
    std::string p_Title() const;

private:
    void p_SetTitle(const std::string& title);
    void p_HideNow();
};
