#pragma once

#include <string>

// Background music: a new looping track starts after a short wait.
class c_MusicManager {
public:
    static inline std::string m_toPlay;       // track waiting to start
    static inline std::string m_currentPlay;  // track started last
    static inline float m_fade = 0;           // wait level between 0 and 1

    static void m_Play(const std::string& path);
    static void m_Update();
};
