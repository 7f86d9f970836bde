#include "engine/host.h"

#include <GLFW/glfw3.h>

#include <cerrno>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <ctime>

#include "engine/app.h"
#include "core/fatal.h"
#include "engine/data.h"
#include "engine/input.h"
#include "core/random.h"
#include "engine/screen.h"

int32_t glfwGraphicsSeq = 0;
std::vector<std::string> bb_std_args;

// ---------------------------------------------------------------------------
// Update schedule

void HostUpdateSchedule::SetUpdateRate(int32_t rate) {
    updateRate = rate;
    if (rate != 0) updatePeriod = 1.0 / rate;
    nextUpdate = 0;
}

void HostUpdateSchedule::SleepUntilDue(HostLoopClock& clock) {
    if (nextUpdate == 0) return;
    double delay = nextUpdate - clock.Now();
    if (delay > 0) clock.Sleep(delay);
}

// ---------------------------------------------------------------------------
// HostGame

HostGame::HostGame() { _game = this; }

HostGame::~HostGame() {
    if (_game == this) _game = nullptr;
}

int32_t HostGame::Millisecs() { return 0; }

void HostGame::GetDate(std::vector<int32_t>& values) {
    if (values.empty()) return;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const int32_t fields[7] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
    for (size_t i = 0; i < values.size() && i < 7; ++i) values[i] = fields[i];
}

std::string HostGame::LoadString(const std::string& path) { return bb_data_LoadString(path); }

bool HostGame::OpenUrl(const std::string& url) { return bb_data_OpenUrl(url); }

std::string HostGame::PathToFilePath(const std::string& path) {
    std::string app = bb_data_AppFolder();
    return bb_data_MapPath(path, app, app + "/internal");
}

std::FILE* HostGame::OpenFile(const std::string& path, const char* mode) {
    std::string real = PathToFilePath(path);
    if (real.empty()) return nullptr;
    return std::fopen(real.c_str(), mode);
}

bool HostGame::LoadData(const std::string& path, std::vector<uint8_t>& out) { return bb_data_LoadData(path, out); }

bool HostGame::LoadImageData(const std::string& path, std::vector<uint8_t>& pixels, int32_t& width,
                             int32_t& height, int32_t& components) {
    return ::LoadImageData(path, pixels, width, height, components);
}

void HostGame::Die(const c_ThrowableObject&) { hostDieUncaught(); }

namespace {

// Every call into the application goes through here: a game exception that
// escapes it ends the process.
template <class F>
void guarded(HostGame* host, F&& call) {
    try {
        call();
    } catch (const c_ThrowableObject& e) {
        host->Die(e);
    } catch (const std::shared_ptr<c_ThrowableObject>& e) {
        host->Die(*e);
    }
}

}  // namespace

void HostGame::StartGame() {
    if (started) return;
    started = true;
    if (delegate) guarded(this, [&] { delegate->StartGame(); });
}

void HostGame::SuspendGame() {
    if (!started || suspended) return;
    suspended = true;
    if (delegate) guarded(this, [&] { delegate->SuspendGame(); });
}

void HostGame::ResumeGame() {
    if (!started || !suspended) return;
    suspended = false;
    if (delegate) guarded(this, [&] { delegate->ResumeGame(); });
}

void HostGame::UpdateGame() {
    if (!started || suspended) return;
    if (delegate) guarded(this, [&] { delegate->UpdateGame(); });
}

void HostGame::RenderGame() {
    if (!started) return;
    if (delegate) guarded(this, [&] { delegate->RenderGame(); });
}

void HostGame::KeyEvent(int32_t event, int32_t data) {
    if (!started) return;
    if (delegate) guarded(this, [&] { delegate->KeyEvent(event, data); });
}

void HostGame::MouseEvent(int32_t event, int32_t data, float x, float y, float z) {
    if (!started) return;
    if (delegate) guarded(this, [&] { delegate->MouseEvent(event, data, x, y, z); });
}

void HostGame::TouchEvent(int32_t event, int32_t data, float x, float y) {
    if (!started) return;
    if (delegate) guarded(this, [&] { delegate->TouchEvent(event, data, x, y); });
}

void HostGame::MotionEvent(int32_t event, int32_t data, float x, float y, float z) {
    if (!started) return;
    if (delegate) guarded(this, [&] { delegate->MotionEvent(event, data, x, y, z); });
}

void HostGame::DiscardGraphics() {
    if (!started) return;
    if (delegate) guarded(this, [&] { delegate->DiscardGraphics(); });
}

void HostGame::FileDropEvent(const std::string& path) {
    if (!started) return;
    if (delegate) guarded(this, [&] { delegate->FileDropEvent(path); });
}

// ---------------------------------------------------------------------------
// Keys and joysticks

int32_t TransKey(int32_t key) {
    if (key == 32 || (key >= 48 && key <= 57) || (key >= 65 && key <= 90)) return key;
    if (key >= 290 && key <= 301) return key - 290 + 112;  // F1..F12
    if (key >= 320 && key <= 329) return key - 320 + 96;   // keypad digits
    switch (key) {
    case 39: case 34: return 222;
    case 44: return 188;
    case 45: return 189;
    case 46: return 190;
    case 47: return 191;
    case 59: return 186;
    case 61: return 187;
    case 91: return 219;
    case 92: return 220;
    case 93: return 221;
    case 96: case 126: return 192;
    case 256: return 27;
    case 257: return 13;
    case 258: return 9;
    case 259: return 8;
    case 260: return 45;
    case 261: return 46;
    case 262: return 39;
    case 263: return 37;
    case 264: return 40;
    case 265: return 38;
    case 266: return 33;
    case 267: return 34;
    case 268: return 36;
    case 269: return 35;
    case 330: return 110;
    case 331: return 111;
    case 332: return 106;
    case 333: return 109;
    case 334: return 107;
    case 340: case 344: return 16;
    case 341: case 345: return 17;
    default: return 0;
    }
}

int32_t KeyToChar(int32_t key) {
    switch (key) {
    case 8: case 9: case 13: case 27: return key;
    case 46: return 127;
    default: break;
    }
    if ((key >= 33 && key <= 40) || key == 45) return 65536 + key;
    return 0;
}

namespace {

// One joystick layout: how six axis slots and the engine buttons are read.
// An axis source is a raw axis (negated or turned from -1..1 into 0..1) or a
// raw button read as 0 or 1.
struct AxisSource {
    enum Kind { Axis, AxisNegated, AxisHalf, Button } kind;
    int index;
};

struct JoyLayout {
    AxisSource axes[6];
    std::vector<int> buttons;
};

const JoyLayout kXbox360{{{AxisSource::Axis, 0}, {AxisSource::AxisNegated, 1}, {AxisSource::AxisHalf, 4},
                          {AxisSource::Axis, 2}, {AxisSource::AxisNegated, 3}, {AxisSource::AxisHalf, 5}},
                         {11, 12, 13, 14, 8, 9, 5, 4, 2, 0, 3, 1, 6, 7, 10}};
const JoyLayout kPs3{{{AxisSource::Axis, 0}, {AxisSource::AxisNegated, 1}, {AxisSource::Button, 8},
                      {AxisSource::Axis, 2}, {AxisSource::AxisNegated, 3}, {AxisSource::Button, 9}},
                     {14, 13, 15, 12, 10, 11, 0, 3, 7, 4, 5, 6, 1, 2, 16}};
const JoyLayout kLogitech{{{AxisSource::Axis, 0}, {AxisSource::AxisNegated, 1}, {AxisSource::Button, 6},
                           {AxisSource::Axis, 2}, {AxisSource::AxisNegated, 3}, {AxisSource::Button, 7}},
                          {1, 2, 0, 3, 4, 5, 8, 9, 15, 12, 13, 14, 10, 11}};

}  // namespace

void HostMapJoystick(const float* axes, int32_t axisCount, const unsigned char* rawButtons, int32_t buttonCount,
                     float* joyx, float* joyy, float* joyz, bool* buttons) {
    const JoyLayout* layout = &kLogitech;
    if (axisCount == 6 && buttonCount == 15) layout = &kXbox360;
    else if (axisCount == 4 && buttonCount == 19) layout = &kPs3;

    // A device with fewer axes or buttons than its layout reads: the missing
    // ones count as 0 and released, never read past what it reports.
    auto axis = [&](int i) { return (axes && i >= 0 && i < axisCount) ? axes[i] : 0.0f; };
    auto pressed = [&](int i) { return rawButtons && i >= 0 && i < buttonCount && rawButtons[i] == GLFW_PRESS; };

    float slots[6];
    for (int s = 0; s < 6; ++s) {
        const AxisSource& src = layout->axes[s];
        switch (src.kind) {
        case AxisSource::Axis: slots[s] = axis(src.index); break;
        case AxisSource::AxisNegated: slots[s] = -axis(src.index); break;
        case AxisSource::AxisHalf: slots[s] = (axis(src.index) + 1) / 2; break;
        case AxisSource::Button: slots[s] = pressed(src.index) ? 1.0f : 0.0f; break;
        }
    }
    joyx[0] = slots[0];
    joyy[0] = slots[1];
    joyz[0] = slots[2];
    joyx[1] = slots[3];
    joyy[1] = slots[4];
    joyz[1] = slots[5];
    for (int b = 0; b < 32; ++b) buttons[b] = false;
    for (size_t b = 0; b < layout->buttons.size() && b < 32; ++b) buttons[b] = pressed(layout->buttons[b]);
}

// ---------------------------------------------------------------------------
// HostGlfwGame

namespace {

HostGlfwGame* glfwHost() { return HostGlfwGame::_glfwGame; }

void onKey(GLFWwindow*, int key, int, int action, int) {
    HostGlfwGame* host = glfwHost();
    if (!host) return;
    int32_t k = TransKey(key);
    if (k == 0) return;
    if (action == GLFW_PRESS || action == GLFW_REPEAT) {
        host->KeyEvent(kHostEventKeyDown, k);
        int32_t c = KeyToChar(k);
        if (c != 0) host->KeyEvent(kHostEventKeyChar, c);
    } else if (action == GLFW_RELEASE) {
        host->KeyEvent(kHostEventKeyUp, k);
    }
}

void onChar(GLFWwindow*, unsigned int codepoint) {
    if (HostGlfwGame* host = glfwHost()) host->KeyEvent(kHostEventKeyChar, static_cast<int32_t>(codepoint));
}

void onMouseButton(GLFWwindow* window, int button, int action, int) {
    HostGlfwGame* host = glfwHost();
    if (!host || button > 2) return;
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    float fx = static_cast<float>(x * host->highDpiFactor), fy = static_cast<float>(y * host->highDpiFactor);
    if (action == GLFW_PRESS) host->MouseEvent(kHostEventMouseDown, button, fx, fy, 0);
    else if (action == GLFW_RELEASE) host->MouseEvent(kHostEventMouseUp, button, fx, fy, 0);
}

void onCursor(GLFWwindow*, double x, double y) {
    HostGlfwGame* host = glfwHost();
    if (!host) return;
    host->MouseEvent(kHostEventMouseMove, -1, static_cast<float>(x * host->highDpiFactor),
                     static_cast<float>(y * host->highDpiFactor), 0);
}

void onScroll(GLFWwindow* window, double, double yoffset) {
    HostGlfwGame* host = glfwHost();
    if (!host) return;
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    host->MouseEvent(kHostEventMouseMove, -1, static_cast<float>(x * host->highDpiFactor),
                     static_cast<float>(y * host->highDpiFactor), static_cast<float>(yoffset));
}

void onClose(GLFWwindow* window) {
    // The window stays open: the close request becomes the close key and the
    // application decides.
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    HostGlfwGame* host = glfwHost();
    if (!host) return;
    host->KeyEvent(kHostEventKeyDown, kHostKeyClose);
    host->KeyEvent(kHostEventKeyUp, kHostKeyClose);
}

void onWindowSize(GLFWwindow*, int width, int height) {
    HostGlfwGame* host = glfwHost();
    if (!host) return;
    host->windowWidth = width;
    host->windowHeight = height;
    host->SetHighDPI_Factor(1.0);
}

void onFramebufferSize(GLFWwindow*, int width, int height) {
    HostGlfwGame* host = glfwHost();
    if (!host) return;
    host->framebufferWidth = width;
    host->framebufferHeight = height;
    host->SetHighDPI_Factor(1.0);
}

void onDrop(GLFWwindow*, int count, const char** paths) {
    HostGlfwGame* host = glfwHost();
    if (!host) return;
    for (int i = 0; i < count; ++i) host->FileDropEvent(paths[i] ? paths[i] : "");
}

}  // namespace

void onGlfwError(int code, const char* message) {
    std::printf("GLFW Error: err=%i, msg=%s\n", code, message ? message : "");
    std::fflush(stdout);
}

HostGlfwGame::HostGlfwGame() {
    _glfwGame = this;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
            desktopMode.width = mode->width;
            desktopMode.height = mode->height;
            desktopMode.redBits = mode->redBits;
            desktopMode.greenBits = mode->greenBits;
            desktopMode.blueBits = mode->blueBits;
            desktopMode.refreshRate = mode->refreshRate;
        }
    }
}

HostGlfwGame::~HostGlfwGame() {
    if (window) glfwDestroyWindow(window);
    window = nullptr;
    if (_glfwGame == this) _glfwGame = nullptr;
}

double HostGlfwGame::Now() { return glfwGetTime(); }

void HostGlfwGame::Sleep(double seconds) {
    if (!(seconds > 0)) return;
    timespec req{};
    req.tv_sec = static_cast<time_t>(seconds);
    req.tv_nsec = static_cast<long>((seconds - static_cast<double>(req.tv_sec)) * 1e9);
    if (req.tv_nsec >= 1000000000L) req.tv_nsec = 999999999L;
    timespec rem{};
    while (nanosleep(&req, &rem) == -1 && errno == EINTR) req = rem;
}

int32_t HostGlfwGame::Millisecs() {
    // After 2^31 ms (24.8 days) the count wraps around in 32 bits, as the
    // frame clock expects (it subtracts through uint32_t), instead of a float
    // conversion out of the int range, which is undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(glfwGetTime() * 1000.0)));
}

void HostGlfwGame::Run() {
    SetDeviceWindow(1024, 768, 22);
    StartGame();
    while (window && !glfwWindowShouldClose(window)) RunPass();
}

void HostGlfwGame::RunPass() {
    RenderGame();
    if (window) glfwSwapBuffers(window);
    schedule.SleepUntilDue(*this);
    UpdateEvents();
    if (suspended) return;
    schedule.RunDue(*this, [this] { UpdateGame(); });
}

void HostGlfwGame::UpdateEvents() {
    if (suspended) glfwWaitEvents();
    else glfwPollEvents();
    if (window && suspended && glfwGetWindowAttrib(window, GLFW_FOCUSED)) {
        ResumeGame();
        schedule.nextUpdate = 0;
    }
}

int32_t HostGlfwGame::CountJoysticks(bool update) {
    if (update || !joysticksCounted) {
        joystickCount = 0;
        for (int id = GLFW_JOYSTICK_1; id <= GLFW_JOYSTICK_16 && joystickCount < 4; ++id) {
            if (glfwJoystickPresent(id)) joystickIds[joystickCount++] = id;
        }
        joysticksCounted = true;
    }
    return joystickCount;
}

bool HostGlfwGame::PollJoystick(int32_t port, float* joyx, float* joyy, float* joyz, bool* buttons) {
    CountJoysticks(false);
    if (port < 0 || port >= joystickCount) return false;
    int axisCount = 0, buttonCount = 0;
    const float* axes = glfwGetJoystickAxes(joystickIds[port], &axisCount);
    const unsigned char* raw = glfwGetJoystickButtons(joystickIds[port], &buttonCount);
    if (!axes || !raw) return false;
    HostMapJoystick(axes, axisCount, raw, buttonCount, joyx, joyy, joyz, buttons);
    return true;
}

void HostGlfwGame::SetMouseVisible(bool visible) {
    if (window) glfwSetInputMode(window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

void HostGlfwGame::SetMousePos(double x, double y) {
    if (window) glfwSetCursorPos(window, x, y);
}

void HostGlfwGame::SetClipboard(const std::string& text) {
    if (window) glfwSetClipboardString(window, text.c_str());
}

std::string HostGlfwGame::GetClipboard() {
    if (!window) return "";
    const char* text = glfwGetClipboardString(window);
    return text ? text : "";
}

int32_t HostGlfwGame::GetDeviceWidth() { return static_cast<int32_t>(windowWidth * highDpiFactor); }
int32_t HostGlfwGame::GetDeviceHeight() { return static_cast<int32_t>(windowHeight * highDpiFactor); }

void HostGlfwGame::SetHighDPI_Factor(double) {
    // Device sizes and cursor positions stay in window screen units; only the
    // framebuffer size is in pixels.
    highDpiFactor = 1.0;
}

void HostGlfwGame::SetDeviceWindow(int32_t width, int32_t height, int32_t flags) {
    if (window) {
        // Release every held key first, so nothing stays down for the
        // application when the old window goes.
        for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) {
            int32_t k = TransKey(key);
            if (k != 0 && glfwGetKey(window, key) == GLFW_PRESS) KeyEvent(kHostEventKeyUp, k);
        }
        glfwDestroyWindow(window);
        window = nullptr;
    }

    bool fullscreen = (flags & 1) != 0;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, (flags & 16) ? 32 : 0);
    glfwWindowHint(GLFW_STENCIL_BITS, (flags & 128) ? 8 : 0);
    glfwWindowHint(GLFW_RESIZABLE, (flags & 2) ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, (flags & 4) ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_FLOATING, (flags & 8) ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_VISIBLE, fullscreen ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, (flags & 32) ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_REFRESH_RATE, 60);

    GLFWmonitor* monitor = nullptr;
    if (fullscreen) {
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        if (monitors && count > 0) {
            int index = (flags & 64) ? 1 : 0;
            if (index > count - 1) index = count - 1;
            monitor = monitors[index];
        }
        // Without any monitor the window opens windowed instead.
        if (!monitor) fullscreen = false;
    }

    window = glfwCreateWindow(width, height, "Vellamar Tesk", monitor, nullptr);
    if (!window) {
        // Some drivers refuse multisampled framebuffers: try again without.
        glfwWindowHint(GLFW_SAMPLES, 0);
        window = glfwCreateWindow(width, height, "Vellamar Tesk", monitor, nullptr);
    }
    if (!window) {
        hostPrint("glfwCreateWindow FAILED!");
        std::abort();
    }

    windowWidth = width;
    windowHeight = height;
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window, &fbw, &fbh);
    framebufferWidth = fbw;
    framebufferHeight = fbh;
    SetHighDPI_Factor(width != 0 ? static_cast<double>(fbw) / width : 1.0);

    ++glfwGraphicsSeq;

    if (!fullscreen) {
        glfwSetWindowPos(window, (desktopMode.width - width) / 2, (desktopMode.height - height) / 2);
        glfwShowWindow(window);
    }

    glfwMakeContextCurrent(window);
    if (swapInterval >= 0) glfwSwapInterval(swapInterval);

    glfwSetKeyCallback(window, onKey);
    glfwSetCharCallback(window, onChar);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetScrollCallback(window, onScroll);
    glfwSetCursorPosCallback(window, onCursor);
    glfwSetWindowCloseCallback(window, onClose);
    glfwSetWindowSizeCallback(window, onWindowSize);
    glfwSetFramebufferSizeCallback(window, onFramebufferSize);
    glfwSetDropCallback(window, onDrop);
}

void HostGlfwGame::SetDeviceWindowIcon(const std::string& path) {
    if (!window) return;
    std::vector<uint8_t> rgba;
    int32_t info[2] = {0, 0};
    if (!HostLoadImageData(rgba, path, info)) return;
    GLFWimage image{info[0], info[1], rgba.data()};
    glfwSetWindowIcon(window, 1, &image);
}

void HostGlfwGame::SetDeviceWindowPosition(int32_t x, int32_t y) {
    if (window) glfwSetWindowPos(window, x, y);
}

void HostGlfwGame::SetDeviceWindowSize(int32_t width, int32_t height) {
    if (window) glfwSetWindowSize(window, width, height);
}

void HostGlfwGame::SetDeviceWindowSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                                             int32_t maxHeight) {
    if (window) glfwSetWindowSizeLimits(window, minWidth, minHeight, maxWidth, maxHeight);
}

void HostGlfwGame::SetDeviceWindowTitle(const std::string& title) {
    if (window) glfwSetWindowTitle(window, title.c_str());
}

std::vector<HostDisplayMode> HostGlfwGame::GetDisplayModes() {
    std::vector<HostDisplayMode> out;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return out;
    int count = 0;
    const GLFWvidmode* modes = glfwGetVideoModes(monitor, &count);
    for (int i = 0; modes && i < count; ++i) {
        if (modes[i].refreshRate != 60 && modes[i].refreshRate != 0) continue;
        HostDisplayMode m;
        m.width = modes[i].width;
        m.height = modes[i].height;
        out.push_back(m);
    }
    return out;
}

HostDisplayMode HostGlfwGame::GetDesktopMode() {
    HostDisplayMode m;
    m.width = desktopMode.width;
    m.height = desktopMode.height;
    return m;
}

void HostGlfwGame::SetSwapInterval(int32_t interval) {
    swapInterval = interval;
    if (interval >= 0 && window) glfwSwapInterval(interval);
}

std::string HostGlfwGame::PathToFilePath(const std::string& path) {
    if (path.rfind("mardovan:", 0) != 0) return path;
    if (appFolder.empty()) appFolder = bb_data_AppFolder();
    if (internalFolder.empty() && path.rfind("mardovan://internal/", 0) == 0) internalFolder = appFolder + "/internal";
    return bb_data_MapPath(path, appFolder, internalFolder);
}

// ---------------------------------------------------------------------------
// Start-up

void hostInit() {
    // The application framework.
    bb_app__app = nullptr;
    bb_app__delegate = nullptr;
    bb_app__game = HostGame::_game;
    // The input module.
    bb_input_device = nullptr;
    // The framework's sizes and display modes.
    bb_app__devWidth = bb_app__devHeight = 0;
    bb_app__framebufWidth = bb_app__framebufHeight = 0;
    bb_app__displayModes.clear();
    bb_app__desktopMode = nullptr;
    // The random generator.
    bb_random_Seed = 1234;
    // The framework's update rate.
    bb_app__updateRate = 0;
    // The generic vectors.
    c_AbstractVector<c_IntObject>::m_Default_AutoGrow = false;
    c_AbstractVector<c_IntObject>::m_Default_GrowthMultiplier = 1.5f;
    c_AbstractVector<c_IntObject>::m_NIL = nullptr;
    // The screen module.
    bb_screen_WindowCreated = true;
    bb_screen_CurrentWindowMode = nullptr;
}

int bb_std_main(int argc, char** argv, int (*hostMain)()) {
    bb_std_args.clear();
    for (int i = 0; i < argc; ++i) bb_std_args.emplace_back(argv[i] ? argv[i] : "");
    hostInstallSignalHandlers();
    if (!std::setlocale(LC_CTYPE, "en_US.UTF-8")) std::setlocale(LC_CTYPE, "");
    hostInit();
    if (hostMain) hostMain();
    return 0;
}

int hostStartup(int argc, char** argv, int (*hostMain)()) {
    glfwSetErrorCallback(onGlfwError);
    if (!glfwInit()) {
        hostPrint("glfwInit failed");
        std::exit(-1);
    }
    auto host = std::make_unique<HostMardovanGame>();
    bb_std_main(argc, argv, hostMain);
    if (host->Delegate()) host->Run();
    host.reset();
    glfwTerminate();
    return 0;
}
