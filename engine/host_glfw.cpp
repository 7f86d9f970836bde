// The windowing library's side of the host: the window and its GL context,
// the event callbacks, joysticks, the clock and the main loop.
#include "engine/host.h"

#include <GLFW/glfw3.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "core/fatal.h"
#include "engine/data.h"
#include "engine/input.h"

static_assert(kHostRawButtonPressed == GLFW_PRESS, "joystick buttons are read as the windowing library reports them");

// ---------------------------------------------------------------------------
// HostGlfwGame

namespace {

HostGlfwGame* glfwHost() { return HostGlfwGame::_glfwGame; }

// TransKey gives 0 for a key the application has no code for, and such keys are dropped. A repeat
// counts as another key down, so a held key sends several downs before its single up. When
// KeyToChar finds a character for the key, that follows the key down as a char event; typed text
// comes through onChar.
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

// The library passes no position with a button, so the cursor is asked for it. Only buttons 0 to 2
// are passed on.
void onMouseButton(GLFWwindow* window, int button, int action, int) {
    HostGlfwGame* host = glfwHost();
    if (!host || button > 2) return;
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    float fx = static_cast<float>(x * host->highDpiFactor), fy = static_cast<float>(y * host->highDpiFactor);
    if (action == GLFW_PRESS) host->MouseEvent(kHostEventMouseDown, button, fx, fy, 0);
    else if (action == GLFW_RELEASE) host->MouseEvent(kHostEventMouseUp, button, fx, fy, 0);
}

// Button -1 marks a move that belongs to no button.
void onCursor(GLFWwindow*, double x, double y) {
    HostGlfwGame* host = glfwHost();
    if (!host) return;
    host->MouseEvent(kHostEventMouseMove, -1, static_cast<float>(x * host->highDpiFactor),
                     static_cast<float>(y * host->highDpiFactor), 0);
}

// The wheel travels as a mouse move at the current cursor position with the vertical offset in z;
// the horizontal offset is dropped.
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
    // Down and up are sent as a pair so the close key is not left held after the request.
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

// The library's path strings last only until this callback returns; each is turned into a
// std::string for its event.
void onDrop(GLFWwindow*, int count, const char** paths) {
    HostGlfwGame* host = glfwHost();
    if (!host) return;
    for (int i = 0; i < count; ++i) host->FileDropEvent(paths[i] ? paths[i] : "");
}

}  // namespace

void onGlfwError(int code, const char* message) {
    std::printf("GLFW Error: err=%i, msg=%s\n", code, message ? message : "");
    // Flushed at once because abort, as in SetDeviceWindow when no window can be made, does not
    // write out buffered output.
    std::fflush(stdout);
}

HostGlfwGame::HostGlfwGame() {
    // The callbacks carry no host of their own and find it through this pointer.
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
    // Cleared only while it still points here, so destroying an older host does not unhook a newer
    // one.
    if (_glfwGame == this) _glfwGame = nullptr;
}

// Accepts one or two digits and falls back to the default for anything else. "0" gives 0 and "16"
// gives 16; "17" is over the limit, "-1" has a non-digit and "008" has a third character, so all
// three give 4. The two-character limit also keeps n from overflowing.
int32_t HostWindowSamples(const char* setting) {
    if (!setting || !*setting) return kHostWindowSamples;
    int32_t n = 0;
    for (const char* c = setting; *c; ++c) {
        if (*c < '0' || *c > '9' || c - setting >= 2) return kHostWindowSamples;
        n = n * 10 + (*c - '0');
    }
    return n <= 16 ? n : kHostWindowSamples;
}

double HostGlfwGame::Now() { return glfwGetTime(); }

void HostGlfwGame::Sleep(double seconds) {
    // Written as a negation so that NaN returns here too, as zero and negative times do.
    if (!(seconds > 0)) return;
    timespec req{};
    req.tv_sec = static_cast<time_t>(seconds);
    // 1.25 seconds becomes tv_sec 1 and tv_nsec 250000000.
    req.tv_nsec = static_cast<long>((seconds - static_cast<double>(req.tv_sec)) * 1e9);
    // nanosleep refuses a nanosecond part of a full second, so a fraction that rounds up to it is
    // held just below.
    if (req.tv_nsec >= 1000000000L) req.tv_nsec = 999999999L;
    // An interrupted sleep leaves the remaining time in rem, and the loop sleeps that remainder
    // instead of starting over. Any other error ends the wait.
    timespec rem{};
    while (nanosleep(&req, &rem) == -1 && errno == EINTR) req = rem;
}

// 2147483648 ms comes out as -2147483648, so callers should compare differences, not the values
// themselves.
int32_t HostGlfwGame::Millisecs() {
    // After 2^31 ms (24.8 days) the count wraps around in 32 bits, as the
    // frame clock expects (it subtracts through uint32_t), instead of a float
    // conversion out of the int range, which is undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(glfwGetTime() * 1000.0)));
}

void HostGlfwGame::Run() {
    // The window comes before StartGame so that the application starts with a current GL context.
    SetDeviceWindow(1024, 768, kHostWindowFirst);
    StartGame();
    while (window && !glfwWindowShouldClose(window)) RunPass();
}

// Rendering comes first, so a frame shows the state left by the updates of the pass before. The
// window is tested again after RenderGame because application code ran in between.
void HostGlfwGame::RunPass() {
    RenderGame();
    if (window) glfwSwapBuffers(window);
    schedule.SleepUntilDue(*this);
    UpdateEvents();
    // Tested after the events, since they can suspend or resume the game; a suspended game gets no
    // updates.
    if (suspended) return;
    schedule.RunDue(*this, [this] { UpdateGame(); });
}

void HostGlfwGame::UpdateEvents() {
    // Waiting blocks until an event arrives, so a suspended game does not spin the processor.
    if (suspended) glfwWaitEvents();
    else glfwPollEvents();
    if (window && suspended && glfwGetWindowAttrib(window, GLFW_FOCUSED)) {
        ResumeGame();
        // Drops the old due time, so the time spent suspended is not made up by a burst of
        // updates; RunDue starts again from the present.
        schedule.nextUpdate = 0;
    }
}

// The ids are scanned once and kept until a caller passes update as true. Ports are packed: with
// library ids 0 and 2 present, joystickIds starts 0, 2 and port 1 reads id 2. At most four are
// taken.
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
    // The library returns null for a joystick that has gone since the count. The caller's outputs
    // are then left untouched.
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
    // The library returns null when the clipboard holds no text it can give; its string stays its
    // own, so a copy is returned.
    return text ? text : "";
}

int32_t HostGlfwGame::GetDeviceWidth() { return static_cast<int32_t>(windowWidth * highDpiFactor); }
int32_t HostGlfwGame::GetDeviceHeight() { return static_cast<int32_t>(windowHeight * highDpiFactor); }

void HostGlfwGame::SetHighDPI_Factor(double) {
    // Device sizes and cursor positions stay in window screen units; only the
    // framebuffer size is in pixels.
    highDpiFactor = 1.0;
}

// Replaces the window instead of altering it. The GL context goes with the old window, so
// everything made in it is lost, and the new count in glfwGraphicsSeq tells renderer objects to
// rebuild.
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

    bool fullscreen = (flags & kHostWindowFullscreen) != 0;
    // Hints persist from one window to the next, so they are reset before this window's are set.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, (flags & kHostWindowDepthBuffer) ? 32 : 0);
    glfwWindowHint(GLFW_STENCIL_BITS, (flags & kHostWindowStencilBuffer) ? 8 : 0);
    glfwWindowHint(GLFW_RESIZABLE, (flags & kHostWindowResizable) ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, (flags & kHostWindowDecorated) ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_FLOATING, (flags & kHostWindowFloating) ? GLFW_TRUE : GLFW_FALSE);
    // A windowed window is created hidden and shown only after it has been centred, so it does not
    // appear in one place and jump to another.
    glfwWindowHint(GLFW_VISIBLE, fullscreen ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, (flags & kHostWindowSingleBuffer) ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, HostWindowSamples(std::getenv("VT_GL_SAMPLES")));
    glfwWindowHint(GLFW_REFRESH_RATE, 60);

    GLFWmonitor* monitor = nullptr;
    if (fullscreen) {
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        if (monitors && count > 0) {
            int index = (flags & kHostWindowSecondMonitor) ? 1 : 0;
            // With one monitor, a request for the second gives index 1, which is brought back to
            // 0.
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
        // The other hints still stand from the first attempt.
        window = glfwCreateWindow(width, height, "Vellamar Tesk", monitor, nullptr);
    }
    if (!window) {
        hostPrint("glfwCreateWindow FAILED!");
        std::abort();
    }

    // The size callbacks are not installed yet, so the first sizes are stored by hand. Until
    // SetHighDPI_Factor runs for the first time the factor is 0, and so would be the device sizes.
    windowWidth = width;
    windowHeight = height;
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window, &fbw, &fbh);
    framebufferWidth = fbw;
    framebufferHeight = fbh;
    SetHighDPI_Factor(width != 0 ? static_cast<double>(fbw) / width : 1.0);

    ++glfwGraphicsSeq;

    if (!fullscreen) {
        // Centred on the desktop: 1024 by 768 on a 1920 by 1080 desktop goes to 448, 156.
        glfwSetWindowPos(window, (desktopMode.width - width) / 2, (desktopMode.height - height) / 2);
        glfwShowWindow(window);
    }

    glfwMakeContextCurrent(window);
    // The interval belongs to the current context, so it is set after glfwMakeContextCurrent,
    // again for each new window. A negative one leaves the context's own setting.
    if (swapInterval >= 0) glfwSwapInterval(swapInterval);

    // Callbacks belong to one window and must be registered on each new one. Coming last, they
    // keep the events of creating and placing the window from the application.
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
    // The library copies the pixels before it returns, so the local buffer may go afterwards.
    glfwSetWindowIcon(window, 1, &image);
}

void HostGlfwGame::SetDeviceWindowPosition(int32_t x, int32_t y) {
    if (window) glfwSetWindowPos(window, x, y);
}

void HostGlfwGame::SetDeviceWindowSize(int32_t width, int32_t height) {
    if (window) glfwSetWindowSize(window, width, height);
}

void HostGlfwGame::SetDeviceWindowSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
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
        // Keeps the modes at 60 Hz, the rate SetDeviceWindow asks for, and those that report 0.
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
    // Remembered even without a window, so the next SetDeviceWindow applies it.
    swapInterval = interval;
    if (interval >= 0 && window) glfwSwapInterval(interval);
}

// Paths without the "mardovan:" prefix pass unchanged. The folders are worked out on first need
// and kept; with the application folder "/opt/game" the internal one is "/opt/game/internal".
std::string HostGlfwGame::PathToFilePath(const std::string& path) {
    if (path.rfind("mardovan:", 0) != 0) return path;
    if (appFolder.empty()) appFolder = bb_data_AppFolder();
    if (internalFolder.empty() && path.rfind("mardovan://internal/", 0) == 0) internalFolder = appFolder + "/internal";
    return bb_data_MapPath(path, appFolder, internalFolder);
}
