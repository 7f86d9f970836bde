// The end screen of a completed level: 2.7 seconds of frame time after the
// level is completed, a panel slides up along the bottom of the screen with
// a message ("- Level complete! -" unless the script gives another), a
// "< back" and a "replay?" button and, at its right, the race results: four
// places filled in the order the script reports its contestants. The table
// shows from the first contestant placed; until then the panel spans the
// whole width.
//
// The buttons answer only while the panel is shown. The level reads them
// after each update (p_Update gives what was clicked) and raises the level
// events "level_complete_back" and "level_complete_next".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "gui/zelguishape.h"

class c_Timer;
class c_ZelGuiLabel;

class c_ContestantTimeRow : public c_ZelGuiShape {
public:
    static inline const std::array<std::string, 4> m_TEXT_PLACES = {"1st", "2nd", "3rd", "4th"};
    static inline const std::string m_FREE = "---";

    bool m_placed = false;
    Ref<c_ZelGuiLabel> m_nameLabel;
    Ref<c_ZelGuiLabel> m_timeLabel;
    Ref<c_ZelGuiLabel> m_placeLabel;

    // The row with its three labels, all in the list.
    static Ref<c_ContestantTimeRow> m_new(float x, float y, float width, float height, int32_t kind, t_GuiList* list);
    // The place text; the first place is a gold bar with black text.
    void p_InitPlace(int32_t index);
    void p_PlaceContestant2(const std::string& name, const std::string& time);
    // "---" in name and time, free again.
    void p_Reset();
};

class c_ContestantTimeTable : public c_ZelGuiShape {
public:
    static constexpr int32_t m_ROWS = 4;

    std::vector<Ref<c_ContestantTimeRow>> m_rows;

    static Ref<c_ContestantTimeTable> m_new(float x, float y, float width, float height, int32_t kind, t_GuiList* list);
    void p_AddRow(int32_t index, t_GuiList* list);
    // The first free row gets them; false when every row is placed.
    bool p_PlaceContestant2(const std::string& name, const std::string& time);
    void p_Reset();
};

class c_RaceEnd : public c_Object {
public:
    static inline const std::string m_DEFAULT_MESSAGE = "Level complete!";
    static inline const std::string m_BACK_TEXT = "< back";
    static inline const std::string m_REPLAY_TEXT = "replay?";
    static constexpr int32_t m_SHOW_MS = 2700;
    static constexpr float m_HEIGHT = 190.0f;
    static constexpr float m_TABLE_WIDTH = 430.0f;

    // What p_Update reports.
    static constexpr int32_t m_CLICKED_NONE = 0;
    static constexpr int32_t m_CLICKED_BACK = 1;
    static constexpr int32_t m_CLICKED_REPLAY = 2;

    Ref<c_ZelGuiLabel> m_messageLabel;
    Ref<c_ContestantTimeTable> m_timeTable;
    // Paused until the end screen is activated; the panel shows once it fires.
    Ref<c_Timer> m_showTimer;
    Ref<c_ZelGuiShape> m_panel;
    Ref<c_ZelGuiShape> m_backButton;
    Ref<c_ZelGuiShape> m_replayButton;

    // Builds the end screen with every element in the list, hidden.
    static Ref<c_RaceEnd> m_new(t_GuiList* list);
    // Starts the 2.7 s wait and sets the message ("" keeps the one shown).
    void p_Activate2(const std::string& message);
    // Hidden at once, the results cleared.
    void p_Deactivate2();
    // "" keeps the message shown; other text shows "- " + message + " -".
    void p_SetMessage(const std::string& message);
    // The next free place gets the name and the time (milliseconds, shown
    // as a clock); logged either way.
    void p_PlaceContestant(const std::string& name, float timeMs);
    // The results table at the panel's right end, or none: a level that
    // places no contestant (a tutorial) shows no empty table.
    void p_ShowTable(bool shown);
    // Once per update while the level is completed: which button was
    // clicked (only while the panel is shown); the wait runs on.
    int32_t p_Update();
    // Activated and waiting, or shown.
    bool p_Active() const;
};
