// The application framework: the application base class the game derives its
// one application object from, the game delegate the host calls, and the
// bb_app module (device sizes, clock, date, update rate, display modes, text
// files, ending the program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "engine/displaymode.h"
#include "engine/host.h"
#include "engine/input.h"

class HostGraphics;  // engine/graphics.h
class HostAudio;     // engine/audio.h

// The application base. Exactly one exists; the host calls these on the main
// thread. p_OnSuspend, p_OnResume and p_OnBack are never triggered here.
class c_App : public c_Object {
public:
    virtual ~c_App() = default;

    // Registers this object as the application and hands a new game delegate
    // to the host. Call once, on an object already owned by a Ref:
    // `bb_New<c_MyApp>()->m_new();`. A second application is fatal.
    Ref<c_App> m_new();

    virtual void p_OnResize() {}
    virtual void p_OnCreate() {}
    virtual void p_OnSuspend() {}
    virtual void p_OnResume() {}
    virtual void p_OnUpdate() {}
    virtual void p_OnRender() {}
    // Ends the program (status 0).
    virtual void p_OnClose();
    virtual void p_OnBack();
};

// How the graphics and audio modules plug their devices into the start of the
// game without this framework knowing their classes. Each module sets its
// entries (plain function pointers, so they may be set from a static
// initialiser) before the host's Run; a null entry is skipped.
struct HostDeviceHooks {
    // Makes the legacy graphics device, stores it in bb_graphics_device and
    // loads the default font (bb_graphics_SetFont(null)).
    Ref<HostGraphics> (*createGraphics)() = nullptr;
    // Called around every render (the device refreshes its copy of the sizes).
    void (*beginRender)(HostGraphics&) = nullptr;
    void (*endRender)(HostGraphics&) = nullptr;
    // Makes the audio device and stores it in bb_audio_device.
    Ref<HostAudio> (*createAudio)() = nullptr;
    void (*suspendAudio)(HostAudio&) = nullptr;
    void (*resumeAudio)(HostAudio&) = nullptr;
};
extern HostDeviceHooks bb_app_deviceHooks;

class c_GameDelegate : public c_Object, public HostGameDelegate {
public:
    Ref<HostGraphics> m_graphics;
    Ref<HostAudio> m_audio;
    Ref<c_InputDevice> m_input;

    static Ref<c_GameDelegate> m_new() { return bb_New<c_GameDelegate>(); }

    void StartGame() override;
    void SuspendGame() override;
    void ResumeGame() override;
    void UpdateGame() override;
    void RenderGame() override;
    void KeyEvent(int32_t event, int32_t data) override;
    void MouseEvent(int32_t event, int32_t data, float x, float y, float z) override;
    void TouchEvent(int32_t event, int32_t data, float x, float y) override;
    void MotionEvent(int32_t event, int32_t data, float x, float y, float z) override;
    void DiscardGraphics() override;
    void FileDropEvent(const std::string& path) override;
};

extern Ref<c_App> bb_app__app;
extern Ref<c_GameDelegate> bb_app__delegate;
extern HostGame* bb_app__game;
// Device (window, screen units) and framebuffer (pixels) sizes as last
// validated.
extern int32_t bb_app__devWidth;
extern int32_t bb_app__devHeight;
extern int32_t bb_app__framebufWidth;
extern int32_t bb_app__framebufHeight;
extern std::vector<Ref<c_DisplayMode>> bb_app__displayModes;
extern Ref<c_DisplayMode> bb_app__desktopMode;
extern int32_t bb_app__updateRate;

// Ends the process at once with status 0; nothing else runs.
[[noreturn]] void bb_app_EndApp();
void bb_app_SetUpdateRate(int32_t rate);
int32_t bb_app_UpdateRate();
int32_t bb_app_Millisecs();
// Fills up to seven entries: year, month, day, hour, minute, second, 0.
void bb_app_GetDate(std::vector<int32_t>& values);
std::vector<int32_t> bb_app_GetDate2();
int32_t bb_app_DeviceWidth();
int32_t bb_app_DeviceHeight();
int32_t bb_app_FramebufferWidth();
int32_t bb_app_FramebufferHeight();
// Re-reads the four sizes; on a change stores them and, when notify is true,
// calls the application's p_OnResize.
void bb_app_ValidateDeviceWindow(bool notify);
// Fills the display-mode list (one entry per distinct size) and the desktop
// mode.
void bb_app_EnumDisplayModes();
std::vector<Ref<c_DisplayMode>> bb_app_DisplayModes();
Ref<c_DisplayMode> bb_app_DesktopMode();
void bb_app_SetDeviceWindow(int32_t width, int32_t height, int32_t flags);
// The whole text file at the path after bb_data_FixDataPath; "" when it
// cannot be read.
std::string bb_app_LoadString(const std::string& path);
