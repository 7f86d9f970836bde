// The screen-mode record with which the game asks for a
// new window size or full screen.
#pragma once

#include <cstdint>
#include <vector>

#include "core/abstractvector.h"
#include "core/object.h"
#include "engine/displaymode.h"

// A requested screen mode. A negative width or height stands for the desktop
// size (and full screen). antialias, refresh rate, option, position and
// extra are kept with the mode and copied, but do not shape the window.
class c_DesktopScreenMode : public c_Object, public c_SerializableElement, public c_OutputChildElement {
public:
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_fullscreen = false;
    int32_t m_antialias = 0;
    int32_t m_refreshRate = 0;
    bool m_option = false;
    Ref<c_Vector2D<c_IntObject>> m_position;
    std::vector<int32_t> m_extra;
    // Window flags to use instead of the derived ones; 0 derives them.
    int32_t m_windowFlags = 0;

    // (0, 0, windowed, 0, 60, false, no position, no extra).
    static Ref<c_DesktopScreenMode> m_new();
    static Ref<c_DesktopScreenMode> m_new2(int32_t width, int32_t height, bool fullscreen, int32_t antialias,
                                           int32_t refreshRate, bool option, Ref<c_Vector2D<c_IntObject>> position,
                                           std::vector<int32_t> extra);
    static Ref<c_DesktopScreenMode> m_new3(int32_t width, int32_t height, bool fullscreen, int32_t antialias,
                                           int32_t refreshRate, bool option, Ref<c_IntObject> positionX,
                                           Ref<c_IntObject> positionY, std::vector<int32_t> extra);

    // Sets the fields in order; a null position becomes a new empty
    // two-element vector.
    void p_ConstructDSM(int32_t width, int32_t height, bool fullscreen, int32_t antialias, int32_t refreshRate,
                        bool option, Ref<c_Vector2D<c_IntObject>> position, std::vector<int32_t> extra);
    // A new mode with the same values and a copy of the position vector;
    // windowFlags is not copied (the clone has 0).
    Ref<c_DesktopScreenMode> p_Clone();
    void p_CloneByRef(c_DesktopScreenMode& target);
};

// True from start-up on, so only forced calls of bb_screen_InitWindow make
// windows.
extern bool bb_screen_WindowCreated;
// A copy of the mode of the last window made through bb_screen_InitWindow.
extern Ref<c_DesktopScreenMode> bb_screen_CurrentWindowMode;

// Makes a new window from the mode (flags 6 windowed, 7 full screen, or the
// mode's own windowFlags unless keepFlags); returns whether one was made.
// Does not call the application's p_OnResize: the caller sizes its canvas.
bool bb_screen_InitWindow(const Ref<c_DesktopScreenMode>& mode, bool force, bool keepFlags);
