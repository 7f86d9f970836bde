// The race set-up dialog: four creature select buttons in a 2 by 2 grid
// sharing one file dialog, "Go!" and "Cancel". "Go!" (or Enter) takes
// effect only while at least two buttons hold a creature and every button
// that holds one is ready; it closes the dialog with, for each slot i from 0
// to 3, "contestant" + i = the creature's name and "contestantjson" + i = its
// text (both "" for an empty slot). The map stays on the dialog for the
// level to read. Escape or "Cancel" asks whether to leave the level; a yes
// (here, or in a select button's file dialog) writes the same map and
// closes.
//
// The dialog sits below the game screen, so it raises nothing itself: the
// owner reads p_TakeChosen once per update and raises the level event
// "contestants_chosen", and p_TakeLeave to leave the game screen. The
// buttons keep their creatures between openings until "X" empties them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "gui/eggmodal.h"

class c_CreatureSelectButton;
class c_FileModal;
class c_ZelGuiLabel;

class c_ContestantModal : public c_EggModal {
public:
    static constexpr int32_t m_SLOTS = 4;
    // Two columns of slots with a 12-pixel gap between them, inside the
    // panel's gold rim with their borders.
    static constexpr float m_BUTTON_W = 320, m_BUTTON_H = 40;
    static constexpr float m_SLOT_X = 166, m_TOP_Y = -10, m_BOTTOM_Y = 50;
    static constexpr float m_TITLE_Y = -80;
    static inline const std::string m_TITLE = "Choose creatures to race";
    static inline const std::string m_NAME_KEY = "contestant";
    static inline const std::string m_JSON_KEY = "contestantjson";
    static inline const std::string m_EXIT_KEY = "exit";

    Ref<c_ZelGuiLabel> m_title;
    Ref<c_FileModal> m_fileDialog;
    std::array<Ref<c_CreatureSelectButton>, m_SLOTS> m_buttons;
    Ref<c_ConfirmModal> m_confirm;
    // Set when "Go!" closed the dialog / when the player chose to leave;
    // taken by the owner.
    bool m_chosen = false;
    bool m_leaveRequested = false;
    std::function<std::string()> m_leaveQuestion;

    static Ref<c_ContestantModal> m_new();

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
    // Writes the map of all four slots (each logged) and deactivates.
    void p_Close();
    // The number of slots holding a creature; 0 while any of them is not
    // ready.
    int32_t p_ContestantCount() const;
    bool p_TakeChosen();
    bool p_TakeLeave();
    // The question Escape asks without an owner's.
    static std::string m_LeaveQuestion();
    // The question an owner that knows what leaving costs asks instead,
    // here and in the select buttons' file dialog.
    void p_SetLeaveQuestion(const std::function<std::string()>& question);
};
