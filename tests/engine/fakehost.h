// A host without a window: sizes, display modes, joysticks and the clock are
// set by the test, and the application framework runs against it.
#pragma once

#include <vector>

#include "engine/app.h"
#include "engine/host.h"
#include "engine/startup.h"

class FakeHost : public HostGame {
public:
    int32_t devWidth = 0, devHeight = 0, fbWidth = 0, fbHeight = 0;
    int32_t millis = 0;
    std::vector<HostDisplayMode> modes;
    HostDisplayMode desktop;
    struct Window {
        int32_t width, height, flags;
    };
    std::vector<Window> windows;
    // Joysticks by port: axes and raw buttons, mapped like a real device.
    struct Joy {
        std::vector<float> axes;
        std::vector<unsigned char> buttons;
    };
    std::vector<Joy> joys;

    int32_t Millisecs() override { return millis; }
    int32_t GetDeviceWidth() override { return devWidth; }
    int32_t GetDeviceHeight() override { return devHeight; }
    int32_t GetFramebufferWidth() override { return fbWidth; }
    int32_t GetFramebufferHeight() override { return fbHeight; }
    std::vector<HostDisplayMode> GetDisplayModes() override { return modes; }
    HostDisplayMode GetDesktopMode() override { return desktop; }
    void SetDeviceWindow(int32_t width, int32_t height, int32_t flags) override {
        windows.push_back({width, height, flags});
        devWidth = width;
        devHeight = height;
        fbWidth = width;
        fbHeight = height;
    }
    bool PollJoystick(int32_t port, float* joyx, float* joyy, float* joyz, bool* buttons) override {
        if (port < 0 || port >= static_cast<int32_t>(joys.size())) return false;
        const Joy& j = joys[static_cast<size_t>(port)];
        HostMapJoystick(j.axes.data(), static_cast<int32_t>(j.axes.size()), j.buttons.data(),
                        static_cast<int32_t>(j.buttons.size()), joyx, joyy, joyz, buttons);
        return true;
    }
};

// Resets the framework's globals between tests (one application per test).
struct FrameworkFixtureReset {
    // The hooks the graphics and audio modules installed as the program
    // started, taken before the first reset clears them: a test of those
    // hooks puts them back, whichever tests ran before it in the process.
    static const HostDeviceHooks& moduleHooks() {
        static const HostDeviceHooks hooks = bb_app_deviceHooks;
        return hooks;
    }
    static void reset() {
        moduleHooks();
        hostInit();
        // Framework calls reach whichever host object exists at the time.
        bb_app__game = nullptr;
        bb_app_deviceHooks = HostDeviceHooks{};
    }
};
