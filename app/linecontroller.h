// The one voice-line player: queued lines play one after another on the
// sound group "lines", each at most once until p_Reset, with the subtitle
// shown in chunks timed to the recording (each chunk for its share of the
// characters, the last one a second longer). A line queued with interrupt
// drops the waiting ones and fades the playing one out. A line whose sound
// will not play (no sound device) is shown without it: its pages run over
// its seconds all the same, and the next line waits for them.
//
// Levels reach it as their c_LevelLines (levels/levelhooks.h), which the
// application installs at start-up. A level's lines end with it, and while
// its end screen shows the subtitle stands above it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/object.h"
#include "levels/levelhooks.h"

class c_Line;
class c_Timer;
class c_ZelCanvas;
class c_DrawLayer;
class c_ZelGuiLabel;
class c_ZelGuiShape;

class c_LineController : public c_Object, public c_LevelLines {
public:
    static constexpr int32_t m_MAX_RETRIES = 20;

    float m_subtitleY = 0.78f;
    Ref<c_ZelGuiLabel> m_subtitleLabel;
    Ref<c_ZelGuiShape> m_subtitleBox;
    Ref<c_ZelGuiLabel> m_fullTextLabel;
    Ref<c_Timer> m_chunkTimer;
    std::vector<std::string> m_playedIds;
    std::string m_currentSet;
    std::deque<Ref<c_Line>> m_queue;
    bool m_interrupt = false;
    Ref<c_Timer> m_startDelay;
    float m_fadeLevel = 1.0f;
    int32_t m_lineSeconds = 0;
    int32_t m_chunkIndex = 0;
    int32_t m_retries = 0;
    // What is left of a line shown without its sound, in milliseconds.
    int32_t m_silentMs = 0;
    // The screen row the subtitle's box stays above; negative: none.
    float m_keepAbove = -1.0f;
    // Room left between the box and that row, in pixels.
    static constexpr float m_KEEP_ABOVE_GAP = 8.0f;

    static Ref<c_LineController> m_new();

    void p_QueueLine(const Ref<c_Line>& line, bool interrupt);
    // The line of that id from the named set ("" names m_currentSet).
    void p_QueueLine2(const std::string& id, const std::string& set, bool interrupt);
    // Whether the group "lines" is playing on its last channel.
    bool p_playing() const;
    // A line is on: its sound plays, or it is shown without sound.
    bool p_LineOn() const;
    // How long the subtitle of the line set up last runs: its seconds, and
    // the last page's second.
    int32_t p_SubtitleMs() const;
    void p_Update2(const Ref<c_ZelCanvas>& canvas);
    void p_StopSubtitles();
    void p_SetSubtitleChunk(int32_t k);
    void p_DrawSubtitles(const Ref<c_DrawLayer>& layer);
    void p_Reset();

    // What a level asks of it.
    void p_LinesQueue(const std::string& id, const std::string& set, bool interrupt) override;
    void p_LinesEmpty() override;
    // The start delay becomes ms, counted from now.
    void p_LinesDelay(int32_t ms) override;
    void p_LinesInterrupt() override;
    bool p_LinesPlaying() override;
    bool p_LinesWaiting() override;
    void p_LinesSetDefaultSet(const std::string& set) override;
    void p_LinesForget() override;
    void p_LinesEnd() override;
    void p_LinesKeepAbove(float y) override;
};
