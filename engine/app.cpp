/*
 * Sits between the host and the game: host callbacks arrive at c_GameDelegate, which passes them
 * to the input device, the application and the device hooks in a fixed order. Creating the
 * application also creates the delegate and hands it to the host, and the host's StartGame then
 * builds the devices before the application's p_OnCreate runs. The bb_app functions wrap the host
 * and share the cached window sizes, display modes and update rate kept in the globals. Most of
 * them tolerate a host that does not exist yet.
 */
#include "engine/app.h"

#include "core/fatal.h"
#include "engine/data.h"

Ref<c_App> bb_app__app;
Ref<c_GameDelegate> bb_app__delegate;
HostGame* bb_app__game = nullptr;
int32_t bb_app__devWidth = 0;
int32_t bb_app__devHeight = 0;
int32_t bb_app__framebufWidth = 0;
int32_t bb_app__framebufHeight = 0;
std::vector<Ref<c_DisplayMode>> bb_app__displayModes;
Ref<c_DisplayMode> bb_app__desktopMode;
int32_t bb_app__updateRate = 0;

HostDeviceHooks bb_app_deviceHooks;

namespace {

// The framework's handle on the host; falls back to the current host object
// for code that runs before the initialiser pass.
HostGame* game() { return bb_app__game ? bb_app__game : HostGame::_game; }

}  // namespace

// ---------------------------------------------------------------------------
// c_App

Ref<c_App> c_App::m_new() {
    // Checked before anything is stored, so the registered application and its delegate are not
    // replaced by a second call.
    if (bb_app__app) hostError("App has already been created");
    bb_app__app = bb_Self(this);
    bb_app__delegate = c_GameDelegate::m_new();
    if (HostGame* host = game()) host->SetDelegate(bb_app__delegate);
    return bb_app__app;
}

void c_App::p_OnClose() { bb_app_EndApp(); }

// Goes through the virtual p_OnClose, so a game that overrides closing also changes what the back
// key does.
void c_App::p_OnBack() { p_OnClose(); }

// ---------------------------------------------------------------------------
// c_GameDelegate

void c_GameDelegate::StartGame() {
    // Devices come before p_OnCreate so the application can load images and sounds there. A hook
    // left null leaves its member null, and the other methods test for that.
    if (bb_app_deviceHooks.createGraphics) m_graphics = bb_app_deviceHooks.createGraphics();
    if (bb_app_deviceHooks.createAudio) m_audio = bb_app_deviceHooks.createAudio();
    m_input = bb_New<c_InputDevice>();
    bb_input_device = m_input;
    // No notification here: p_OnResize would otherwise reach the application before p_OnCreate.
    // The sizes must be read before the display modes, whose desktop entry can fall back on them.
    bb_app_ValidateDeviceWindow(false);
    bb_app_EnumDisplayModes();
    if (bb_app__app) bb_app__app->p_OnCreate();
}

void c_GameDelegate::SuspendGame() {
    // The application hears of the suspension while audio still runs; ResumeGame mirrors this by
    // restarting audio before telling the application.
    if (bb_app__app) bb_app__app->p_OnSuspend();
    if (m_audio && bb_app_deviceHooks.suspendAudio) bb_app_deviceHooks.suspendAudio(*m_audio);
}

void c_GameDelegate::ResumeGame() {
    if (m_audio && bb_app_deviceHooks.resumeAudio) bb_app_deviceHooks.resumeAudio(*m_audio);
    if (bb_app__app) bb_app__app->p_OnResume();
}

void c_GameDelegate::UpdateGame() {
    // A size change is reported before p_OnUpdate, so the update already works with the new sizes.
    // The application's update must stay between the two input calls, which open and close the
    // input step.
    bb_app_ValidateDeviceWindow(true);
    if (m_input) m_input->p_BeginUpdate();
    if (bb_app__app) bb_app__app->p_OnUpdate();
    if (m_input) m_input->p_EndUpdate();
}

void c_GameDelegate::RenderGame() {
    // The window may have changed since the last update, so the sizes are checked again before
    // beginRender lets the graphics device refresh its copy.
    bb_app_ValidateDeviceWindow(true);
    if (m_graphics && bb_app_deviceHooks.beginRender) bb_app_deviceHooks.beginRender(*m_graphics);
    if (bb_app__app) bb_app__app->p_OnRender();
    if (m_graphics && bb_app_deviceHooks.endRender) bb_app_deviceHooks.endRender(*m_graphics);
}

void c_GameDelegate::KeyEvent(int32_t event, int32_t data) {
    // The input device gets every key event first. The application is told just about presses of
    // the back and close keys, not their releases.
    if (m_input) m_input->p_KeyEvent(event, data);
    if (event != kHostEventKeyDown || !bb_app__app) return;
    if (data == kHostKeyBack) bb_app__app->p_OnBack();
    else if (data == kHostKeyClose) bb_app__app->p_OnClose();
}

void c_GameDelegate::MouseEvent(int32_t event, int32_t data, float x, float y, float z) {
    if (m_input) m_input->p_MouseEvent(event, data, x, y, z);
}

void c_GameDelegate::TouchEvent(int32_t event, int32_t data, float x, float y) {
    if (m_input) m_input->p_TouchEvent(event, data, x, y);
}

void c_GameDelegate::MotionEvent(int32_t event, int32_t data, float x, float y, float z) {
    if (m_input) m_input->p_MotionEvent(event, data, x, y, z);
}

void c_GameDelegate::DiscardGraphics() {}

void c_GameDelegate::FileDropEvent(const std::string&) {}

// ---------------------------------------------------------------------------
// bb_app

void bb_app_EndApp() { hostError(""); }

void bb_app_SetUpdateRate(int32_t rate) {
    // Remembered even without a host, so bb_app_UpdateRate reports the requested rate either way.
    bb_app__updateRate = rate;
    if (HostGame* host = game()) host->SetUpdateRate(rate);
}

int32_t bb_app_UpdateRate() { return bb_app__updateRate; }

int32_t bb_app_Millisecs() {
    HostGame* host = game();
    return host ? host->Millisecs() : 0;
}

void bb_app_GetDate(std::vector<int32_t>& values) {
    if (HostGame* host = game()) host->GetDate(values);
}

std::vector<int32_t> bb_app_GetDate2() {
    // Seven zeros are what the caller gets when there is no host to fill them in.
    std::vector<int32_t> values(7, 0);
    bb_app_GetDate(values);
    return values;
}

int32_t bb_app_DeviceWidth() { return bb_app__devWidth; }
int32_t bb_app_DeviceHeight() { return bb_app__devHeight; }
int32_t bb_app_FramebufferWidth() { return bb_app__framebufWidth; }
int32_t bb_app_FramebufferHeight() { return bb_app__framebufHeight; }

void bb_app_ValidateDeviceWindow(bool notify) {
    HostGame* host = game();
    if (!host) return;
    int32_t fbw = host->GetFramebufferWidth();
    int32_t fbh = host->GetFramebufferHeight();
    int32_t w = host->GetDeviceWidth();
    int32_t h = host->GetDeviceHeight();
    // All four sizes count, because the framebuffer can change while the window size stays the
    // same. When nothing differs, the call ends here, which lets it run on every update and
    // render.
    if (fbw == bb_app__framebufWidth && fbh == bb_app__framebufHeight && w == bb_app__devWidth &&
        h == bb_app__devHeight)
        return;
    // Stored before p_OnResize, so the handler reads the new sizes. A change taken with notify
    // false is absorbed: the next notifying call sees no difference and stays quiet.
    bb_app__framebufWidth = fbw;
    bb_app__framebufHeight = fbh;
    bb_app__devWidth = w;
    bb_app__devHeight = h;
    if (notify && bb_app__app) bb_app__app->p_OnResize();
}

void bb_app_EnumDisplayModes() {
    // Cleared first, so repeated calls do not pile up entries. Without a host the list stays empty
    // and the desktop mode keeps its old value.
    bb_app__displayModes.clear();
    HostGame* host = game();
    if (!host) return;
    std::vector<int64_t> seen;
    for (const HostDisplayMode& m : host->GetDisplayModes()) {
        // Packs a size into one number, width above the low 16 bits and height in them: 1920 by
        // 1080 gives 1920 * 65536 + 1080 = 125830200. Modes that differ in other respects but
        // share a size collapse into the first one listed.
        int64_t key = (static_cast<int64_t>(m.width) << 16) | static_cast<int64_t>(static_cast<uint32_t>(m.height));
        bool dup = false;
        for (int64_t k : seen) dup = dup || k == key;
        if (dup) continue;
        seen.push_back(key);
        bb_app__displayModes.push_back(c_DisplayMode::m_new(m.width, m.height));
    }
    HostDisplayMode desk = host->GetDesktopMode();
    // A host that reports no usable desktop size gets the current device size instead, so a Ref is
    // set in both cases.
    if (desk.width > 0 && desk.height > 0) bb_app__desktopMode = c_DisplayMode::m_new(desk.width, desk.height);
    else bb_app__desktopMode = c_DisplayMode::m_new(bb_app_DeviceWidth(), bb_app_DeviceHeight());
}

std::vector<Ref<c_DisplayMode>> bb_app_DisplayModes() { return bb_app__displayModes; }

Ref<c_DisplayMode> bb_app_DesktopMode() { return bb_app__desktopMode; }

void bb_app_SetDeviceWindow(int32_t width, int32_t height, int32_t flags) {
    if (HostGame* host = game()) host->SetDeviceWindow(width, height, flags);
    // Picks up the new sizes at once but without p_OnResize, so a caller that changes the window
    // must adapt its own layout.
    bb_app_ValidateDeviceWindow(false);
}

std::string bb_app_LoadString(const std::string& path) {
    // The path is fixed once here, and both the host and the fallback loader receive the fixed
    // form.
    std::string fixed = bb_data_FixDataPath(path);
    if (HostGame* host = game()) return host->LoadString(fixed);
    return bb_data_LoadString(fixed);
}
