// The line that tells the player something they made or won was not kept
// (core/playernotice.h): each waiting line shows for a few seconds near the
// top of the screen, one after another, above whatever mode runs and its
// dialogs, drawn with the voice lines' subtitles.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/object.h"

class c_Timer;
class c_ZelCanvas;
class c_DrawLayer;
class c_ZelGuiLabel;
class c_ZelGuiShape;

class c_NoticeLine : public c_Object {
public:
    // How long one line stays, in milliseconds.
    static constexpr int32_t m_SHOW_MS = 7000;
    // Where the line stands, as a share of the screen's height.
    static constexpr float m_Y = 0.12f;
    // The share of the screen's width a line wraps within.
    static constexpr float m_WRAP_SHARE = 0.8f;

    Ref<c_ZelGuiLabel> m_label;
    Ref<c_ZelGuiShape> m_box;
    Ref<c_Timer> m_timer;
    std::deque<std::string> m_waiting;

    static Ref<c_NoticeLine> m_new();

    // Takes the lines told since the last update and moves the one shown on.
    void p_Update2(const Ref<c_ZelCanvas>& canvas);
    void p_Draw(const Ref<c_DrawLayer>& layer);
    // The text on screen now, "" when none.
    const std::string& p_Shown() const;
};
