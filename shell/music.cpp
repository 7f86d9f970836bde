/*
 * Changes tracks in two steps: m_Play notes a request, then repeated m_Update calls shrink the
 * wait level, start the track near 0 and let the level climb back towards 1.
 */
#include "shell/music.h"

#include <cmath>

#include "core/printlog.h"
#include "engine/audio.h"

void c_MusicManager::m_Play(const std::string& path) {
    // The first request wins until its track has started.
    if (path == m_currentPlay || !m_toPlay.empty()) return;
    bb_printlog_PrintLog("playing music file : '" + path + "'");
    m_toPlay = path;
}

void c_MusicManager::m_Update() {
    if (m_toPlay.empty()) {
        if (std::fabs(m_fade - 1.0f) < 0.0001f) m_fade = 1.0f;
        else m_fade = m_fade - 0.1f * (m_fade - 1.0f);
        return;
    }
    bool start = false;
    if (std::fabs(m_fade) < 0.0001f) {
        m_fade = 0.0f;
        start = true;
    } else {
        // From 1, losing a tenth per call takes about 88 updates to fall below 0.0001.
        m_fade = m_fade - 0.1f * m_fade;
        start = m_fade <= 0.0f;
    }
    if (!start) return;
    bb_audio_PlayMusic(m_toPlay, 1);
    m_currentPlay = m_toPlay;
    m_toPlay = "";
}
