/*
 * Builds and copies screen-mode records and turns one into a request for a host window. The
 * factories and the clone methods all fill a record through p_ConstructDSM, so its default for a
 * missing position holds for each of them. bb_screen_InitWindow works out size and flags, hands
 * them to the host, and then keeps a clone of the mode as the current one.
 */
#include "engine/screen.h"

#include "engine/app.h"
#include "engine/host.h"

bool bb_screen_WindowCreated = true;
Ref<c_DesktopScreenMode> bb_screen_CurrentWindowMode;

Ref<c_DesktopScreenMode> c_DesktopScreenMode::m_new() { return m_new2(0, 0, false, 0, 60, false, nullptr, {}); }

Ref<c_DesktopScreenMode> c_DesktopScreenMode::m_new2(int32_t width, int32_t height, bool fullscreen, int32_t antialias,
                                                     int32_t refreshRate, bool option,
                                                     Ref<c_Vector2D<c_IntObject>> position,
                                                     std::vector<int32_t> extra) {
    auto m = bb_New<c_DesktopScreenMode>();
    m->p_ConstructDSM(width, height, fullscreen, antialias, refreshRate, option, std::move(position), std::move(extra));
    return m;
}

// Packs the two coordinates into a two-element vector for m_new2; either may be null.
Ref<c_DesktopScreenMode> c_DesktopScreenMode::m_new3(int32_t width, int32_t height, bool fullscreen, int32_t antialias,
                                                     int32_t refreshRate, bool option, Ref<c_IntObject> positionX,
                                                     Ref<c_IntObject> positionY, std::vector<int32_t> extra) {
    return m_new2(width, height, fullscreen, antialias, refreshRate, option,
                  c_Vector2D<c_IntObject>::m_new6(std::move(positionX), std::move(positionY), 2), std::move(extra));
}

// Does not touch m_windowFlags, so reusing a record keeps the flags it had.
void c_DesktopScreenMode::p_ConstructDSM(int32_t width, int32_t height, bool fullscreen, int32_t antialias,
                                         int32_t refreshRate, bool option, Ref<c_Vector2D<c_IntObject>> position,
                                         std::vector<int32_t> extra) {
    m_width = width;
    m_height = height;
    m_fullscreen = fullscreen;
    m_antialias = antialias;
    m_refreshRate = refreshRate;
    m_option = option;
    m_position = position ? std::move(position) : c_Vector2D<c_IntObject>::m_new6(nullptr, nullptr, 2);
    m_extra = std::move(extra);
}

Ref<c_DesktopScreenMode> c_DesktopScreenMode::p_Clone() {
    auto m = bb_New<c_DesktopScreenMode>();
    p_CloneByRef(*m);
    return m;
}

// Overwrites target but leaves its m_windowFlags alone. The position is cloned, so the two records
// do not share a vector.
void c_DesktopScreenMode::p_CloneByRef(c_DesktopScreenMode& target) {
    target.p_ConstructDSM(m_width, m_height, m_fullscreen, m_antialias, m_refreshRate, m_option,
                          m_position ? m_position->p_Clone() : nullptr, m_extra);
}

// Refuses a null mode, and refuses an unforced call once a window counts as created. Without a
// running HostGame no window is requested, yet the mode is still recorded and true returned.
bool bb_screen_InitWindow(const Ref<c_DesktopScreenMode>& mode, bool force, bool keepFlags) {
    if (!mode) return false;
    if (bb_screen_WindowCreated && !force) return false;
    int32_t width = mode->m_width;
    int32_t height = mode->m_height;
    bool fullscreen = mode->m_fullscreen;
    // One negative side is enough to replace both: -1 x 600 becomes the whole desktop, full
    // screen. A zero size is not replaced.
    if (width < 0 || height < 0) {
        HostGame* host = HostGame::_game;
        HostDisplayMode desk = host ? host->GetDesktopMode() : HostDisplayMode{};
        width = desk.width;
        height = desk.height;
        // No monitor reported a mode (a headless server, a monitor unplugged):
        // the framework's desktop mode, the size of the window at start,
        // stands in, so the window is never asked for with no size at all.
        if ((width <= 0 || height <= 0) && bb_app__desktopMode) {
            width = bb_app__desktopMode->p_Width();
            height = bb_app__desktopMode->p_Height();
        }
        fullscreen = true;
    }
    // A mode's own non-zero flags win. Flags are derived only when it has none and keepFlags is
    // false; with keepFlags the 0 goes to the host as it is.
    int32_t flags = mode->m_windowFlags;
    if (flags == 0 && !keepFlags)
        flags = (fullscreen ? kHostWindowFullscreen : 0) | kHostWindowResizable | kHostWindowDecorated;
    if (HostGame* host = HostGame::_game) host->SetDeviceWindow(width, height, flags);
    bb_app_ValidateDeviceWindow(false);
    bb_screen_WindowCreated = true;
    // A clone, so later changes to the caller's mode do not show here. It holds the size as
    // requested, so a negative width stays negative, and its window flags are 0.
    bb_screen_CurrentWindowMode = mode->p_Clone();
    return true;
}
