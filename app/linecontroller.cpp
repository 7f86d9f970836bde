#include "app/linecontroller.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "geom/timer.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "scene2d/timekeeper.h"
#include "shell/lineset.h"
#include "shell/options.h"
#include "shell/soundgroup.h"

Ref<c_LineController> c_LineController::m_new() {
    auto lc = bb_New<c_LineController>();
    lc->m_subtitleLabel = c_ZelGuiLabel::m_new("", "devarorav_bold", 0, 0, nullptr);
    lc->m_subtitleLabel->m_snap->p_Set11(5, 5);
    lc->m_subtitleLabel->m_snapRatio->p_Set11(0.5f, lc->m_subtitleY);
    lc->m_subtitleLabel->m_centered = true;
    lc->m_fullTextLabel = c_ZelGuiLabel::m_new("", "devarorav_bold", 0, 0, nullptr);
    lc->m_subtitleBox = c_ZelGuiShape::m_new(0, 0, 100, 100, 0, nullptr);
    lc->m_subtitleBox->m_color->p_Set15(0, 0, 0, 0.75f);
    lc->m_subtitleBox->m_fadeSpeed = 1;
    lc->m_subtitleBox->m_centered = true;
    lc->m_subtitleBox->p_SetParent(lc->m_subtitleLabel, 2, 2, 0);
    lc->m_chunkTimer = c_Timer::m_Create2(0, true);
    lc->m_startDelay = c_Timer::m_Create2(10, false);
    return lc;
}

void c_LineController::p_QueueLine(const Ref<c_Line>& line, bool interrupt) {
    if (!line || !line->m_sound) return;
    std::string key = bb_text_ToLower(line->m_id);
    if (std::find(m_playedIds.begin(), m_playedIds.end(), key) != m_playedIds.end()) return;
    if (interrupt) {
        m_queue.clear();
        m_interrupt = true;
    }
    bb_printlog_PrintLog("QUEUEING line " + line->m_id);
    m_queue.push_back(line);
    m_playedIds.push_back(key);
}

void c_LineController::p_QueueLine2(const std::string& id, const std::string& set, bool interrupt) {
    p_QueueLine(c_LineSet::m_GetLine(id, set.empty() ? m_currentSet : set), interrupt);
}

bool c_LineController::p_playing() const {
    std::vector<int32_t> channels = c_SoundGroup::m_GetChannels("lines");
    if (channels.empty()) return false;
    return bb_audio_ChannelState(channels.back()) == 1;
}

bool c_LineController::p_LineOn() const { return p_playing() || m_silentMs > 0; }

void c_LineController::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    const float tween = c_TimeKeeper::m_main ? c_TimeKeeper::m_Tween() : 1.0f;
    // A line shown without its sound runs out by the frame's time.
    if (m_silentMs > 0 && c_TimeKeeper::m_main)
        m_silentMs = std::max(0, m_silentMs - static_cast<int32_t>(c_TimeKeeper::m_main->m_delta));
    // 1. An interrupted line runs on while the fade level falls; one
    // without sound has nothing to fade and ends at once, and so does the
    // subtitle of a line whose start is still being tried (the interrupt
    // dropped it from the queue, or it starts again with its own).
    if (m_interrupt && !p_playing()) {
        p_StopSubtitles();
        m_silentMs = 0;
    }
    if (m_interrupt && p_playing()) {
        if (m_fadeLevel > 0) m_fadeLevel -= 0.1f * tween;
        if (m_fadeLevel <= 0) {
            c_SoundGroup::m_Stop("lines");
            p_StopSubtitles();
            m_fadeLevel = 1;
            m_interrupt = false;
        }
    } else {
        m_interrupt = false;
        m_fadeLevel = 1;
    }
    // 2. Volume of lines started from now on.
    c_SoundGroup::m_SetVolume(c_Options::m_CheckFloat("volume_sound") * 0.5f * m_fadeLevel, "lines");
    // 3.
    m_startDelay->p_Tick(-1);
    // 4. The next line.
    if (m_startDelay->m_fired && !p_LineOn() && !m_queue.empty()) {
        Ref<c_Line> line = m_queue.front();
        m_queue.pop_front();
        c_SoundGroup::m_Play(line->m_sound, "lines", 1.0f, false, false);
        const int32_t wrap = static_cast<int32_t>(std::min(0.75f * static_cast<float>(bb_app_DeviceWidth()), 600.0f));
        m_fullTextLabel->p_SetText2(line->m_subtitle, wrap);
        m_lineSeconds = line->m_seconds;
        p_SetSubtitleChunk(0);
        if (p_playing()) {
            bb_printlog_PrintLog("                          %% playing line '" + line->m_id + "' %%");
            bb_printlog_PrintLog(" %% " + line->m_subtitle);
            m_retries = 0;
        } else if (m_retries < m_MAX_RETRIES) {
            ++m_retries;
            m_queue.push_front(line);
        } else {
            Ref<c_LineSet> set = line->m_set.lock();
            bb_printlog_PrintLog("ERROR: '" + line->m_id + "' in set '" + (set ? set->m_name : std::string()) +
                                 "' failed to play. Check name/did you buffer it?");
            bb_printlog_PrintLog("     ( retried " + bb_text_FromInt(m_retries) + " times)");
            // The count belongs to the dropped line: the next one gets its
            // own retries.
            m_retries = 0;
            // Its subtitle still runs its pages over the line's seconds (a
            // game without a sound device), and the next line waits for it.
            p_SetSubtitleChunk(0);
            m_silentMs = p_SubtitleMs();
        }
    }
    // 5.
    if (!canvas) return;
    // 6.
    if (m_chunkTimer->p_Tick(-1)) p_SetSubtitleChunk(m_chunkIndex + 1);
    // 7.
    if (m_subtitleLabel->m_text.empty()) {
        m_subtitleBox->m_shown = false;
    } else {
        m_subtitleBox->m_shown = true;
        m_subtitleBox->m_size->p_Set11(m_subtitleLabel->m_size->p_x() + 16, m_subtitleLabel->m_size->p_y() + 12);
    }
    // The subtitle rises, box and all, above a row it must keep clear of.
    float lift = 0.0f;
    if (m_keepAbove >= 0.0f && !m_subtitleLabel->m_text.empty()) {
        const float bottom =
            static_cast<float>(bb_app_DeviceHeight()) * m_subtitleY + m_subtitleBox->m_size->p_y() * 0.5f;
        lift = std::min(0.0f, m_keepAbove - m_KEEP_ABOVE_GAP - bottom);
    }
    m_subtitleLabel->m_offset->p_y2(lift);
    // 8.
    m_subtitleBox->p_Update2(canvas);
    m_subtitleLabel->p_Update2(canvas);
}

int32_t c_LineController::p_SubtitleMs() const {
    // Every page's share of the seconds, the last page's second more.
    const double ms = static_cast<double>(m_lineSeconds) * 1000.0 + (m_subtitleLabel->m_text.empty() ? 0.0 : 1000.0);
    return static_cast<int32_t>(std::clamp(ms, 0.0, 2147483647.0));
}

void c_LineController::p_StopSubtitles() {
    m_subtitleLabel->p_SetText2("", -1);
    m_chunkTimer->m_paused = true;
}

void c_LineController::p_SetSubtitleChunk(int32_t k) {
    m_chunkIndex = std::clamp(k, 0, c_ZelGuiLabel::m_SLOTS - 1);
    const std::string& full = m_fullTextLabel->m_text;
    std::string chunk =
        m_chunkIndex < m_fullTextLabel->m_lineCount ? m_fullTextLabel->m_lines[static_cast<size_t>(m_chunkIndex)] : "";
    if (chunk.empty() || full.empty()) {
        p_StopSubtitles();
        return;
    }
    m_subtitleLabel->p_SetText2(chunk, -1);
    const double share =
        static_cast<double>(bb_text_Length(chunk)) / static_cast<double>(std::max(1, bb_text_Length(full)));
    double ms = std::trunc(static_cast<double>(m_lineSeconds) * 1000.0 * share);
    if (m_chunkIndex == m_fullTextLabel->m_lineCount - 1) ms += 1000;
    // The seconds come from a line-set file: a length past what a timer can
    // count is held at the longest one instead of overflowing.
    const int32_t d = static_cast<int32_t>(std::clamp(ms, -2147483648.0, 2147483647.0));
    m_chunkTimer->m_duration = d;
    m_chunkTimer->m_remaining = d;
    m_chunkTimer->m_paused = false;
    m_chunkTimer->m_fired = d <= 0;
}

void c_LineController::p_DrawSubtitles(const Ref<c_DrawLayer>& layer) {
    if (!layer) return;
    m_subtitleBox->p_Draw4(layer);
    m_subtitleLabel->p_Draw4(layer);
}

void c_LineController::p_Reset() { m_playedIds.clear(); }

void c_LineController::p_LinesQueue(const std::string& id, const std::string& set, bool interrupt) {
    p_QueueLine2(id, set, interrupt);
}

void c_LineController::p_LinesEmpty() { m_queue.clear(); }

void c_LineController::p_LinesDelay(int32_t ms) {
    m_startDelay->m_duration = ms;
    m_startDelay->m_remaining = ms;
    m_startDelay->m_fired = ms <= 0;
}

void c_LineController::p_LinesInterrupt() { m_interrupt = true; }

bool c_LineController::p_LinesPlaying() { return p_LineOn(); }

bool c_LineController::p_LinesWaiting() { return !m_queue.empty(); }

void c_LineController::p_LinesSetDefaultSet(const std::string& set) { m_currentSet = set; }

void c_LineController::p_LinesForget() { p_Reset(); }

void c_LineController::p_LinesEnd() {
    m_queue.clear();
    c_SoundGroup::m_Stop("lines");
    p_StopSubtitles();
    m_silentMs = 0;
    m_interrupt = false;
    m_fadeLevel = 1.0f;
    m_keepAbove = -1.0f;
}

void c_LineController::p_LinesKeepAbove(float y) { m_keepAbove = y; }
