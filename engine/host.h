// The host: the one native object that owns the window and the clock and
// drives the application through its delegate.
//
// HostGame (no windowing) <- HostGlfwGame (the window, GL context, input
// callbacks, joysticks) <- HostMardovanGame (the class main instantiates).
// Every engine module reaches it through HostGame::_game.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/object.h"
#include "engine/data.h"
#include "engine/input.h"

struct GLFWwindow;

// Counts the OpenGL contexts made so far: one more each time a window is
// made. A renderer object made under another count belongs to a context
// that no longer exists and rebuilds itself.
extern int32_t glfwGraphicsSeq;

// Window flags of SetDeviceWindow, combined with |.
enum : int32_t {
    kHostWindowFullscreen = 1,
    kHostWindowResizable = 2,
    kHostWindowDecorated = 4,
    kHostWindowFloating = 8,
    kHostWindowDepthBuffer = 16,
    kHostWindowSingleBuffer = 32,
    kHostWindowSecondMonitor = 64,
    kHostWindowStencilBuffer = 128,
};
// The first window: a decorated, resizable window with a depth buffer.
constexpr int32_t kHostWindowFirst = kHostWindowDepthBuffer | kHostWindowDecorated | kHostWindowResizable;

// The application side of the host.
class HostGameDelegate {
public:
    virtual ~HostGameDelegate() = default;
    virtual void StartGame() = 0;
    virtual void SuspendGame() = 0;
    virtual void ResumeGame() = 0;
    virtual void UpdateGame() = 0;
    virtual void RenderGame() = 0;
    virtual void KeyEvent(int32_t event, int32_t data) = 0;
    virtual void MouseEvent(int32_t event, int32_t data, float x, float y, float z) = 0;
    virtual void TouchEvent(int32_t event, int32_t data, float x, float y) = 0;
    virtual void MotionEvent(int32_t event, int32_t data, float x, float y, float z) = 0;
    virtual void DiscardGraphics() = 0;
    virtual void FileDropEvent(const std::string& path) = 0;
};

// The clock and sleep the loop schedule runs on (seconds); the host uses the
// windowing library's clock, tests a fake one.
class HostLoopClock {
public:
    virtual ~HostLoopClock() = default;
    virtual double Now() = 0;
    virtual void Sleep(double seconds) = 0;
};

// The fixed-rate update schedule of the main loop. A pass sleeps until the
// next update is due (SleepUntilDue), polls events, then runs the updates
// that are due (RunDue): one per pass at rate 0, otherwise at most four;
// a pass still behind after the fourth drops the backlog and the next pass
// starts a fresh schedule from its own time without sleeping.
class HostUpdateSchedule {
public:
    static constexpr int32_t kMaxUpdatesPerPass = 4;

    int32_t updateRate = 0;
    double updatePeriod = 0;
    // Clock time the next update is due; 0 means not scheduled.
    double nextUpdate = 0;

    // Rate 0 means one update per pass; any rate restarts the schedule.
    void SetUpdateRate(int32_t rate);
    void SleepUntilDue(HostLoopClock& clock);
    // Runs the due updates through update(); returns how many ran. update
    // may call SetUpdateRate, which ends the run after that update.
    template <class F>
    int32_t RunDue(HostLoopClock& clock, F&& update) {
        if (updateRate == 0) {
            update();
            return 1;
        }
        if (nextUpdate == 0) nextUpdate = clock.Now();
        for (int32_t i = 0; i < kMaxUpdatesPerPass; ++i) {
            update();
            if (nextUpdate == 0) return i + 1;
            nextUpdate += updatePeriod;
            if (nextUpdate > clock.Now()) return i + 1;
        }
        nextUpdate = 0;
        return kMaxUpdatesPerPass;
    }
};

// One display mode as the windowing library reports it.
struct HostDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t hertz = 0;
    int32_t flags = 0;
};

// A monitor's video mode as the windowing library reports it.
struct HostVideoMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t redBits = 0;
    int32_t greenBits = 0;
    int32_t blueBits = 0;
    int32_t refreshRate = 0;
};

// The polite ends a process is asked for from outside: SIGTERM (a log-out,
// a shutdown), SIGINT (Ctrl+C in the terminal that started the game) and
// SIGHUP (that terminal closed). Their handler only notes the first one;
// the host answers it at its next update as it answers the window's close,
// so the game quits as Ctrl+Q quits it (what the player has open kept, the
// autosave written, the settings saved, the log closed as a clean quit).
// Every one that arrives before that update (a log-out sends SIGTERM and
// SIGHUP back to back) asks for the same quit, which runs once. One that
// arrives once the game began quitting (the host answered, or the game's
// own quit runs: HostQuitting), while it quits or hangs on its way out,
// ends the process at once by that signal's own default action. A signal
// the process was started ignoring (nohup, a background job) stays
// ignored. The fatal signals keep their own handler (core/fatal.h). SIGPIPE
// is ignored: a log line into a pipe nobody reads any more fails as a
// write.
void hostInstallEndSignalHandlers();
// The first polite end signal received since the handlers were installed;
// 0 while there is none.
int hostEndSignal();
// While one lives the game is quitting: a polite end signal ends the
// process at once. A quit that turns back (it ends the scope without ending
// the process) leaves the next signal to be answered as a request again,
// unless the host had already answered one.
class HostQuitting {
public:
    HostQuitting();
    ~HostQuitting();
    HostQuitting(const HostQuitting&) = delete;
    HostQuitting& operator=(const HostQuitting&) = delete;

private:
    bool alreadyQuitting;
};
// "SIGTERM", "SIGINT" or "SIGHUP"; "" for any other number.
const char* hostEndSignalName(int sig);

class HostGame : public HostFiles, public HostJoysticks {
public:
    // The one host object, set by the constructor.
    static inline HostGame* _game = nullptr;

    std::shared_ptr<HostGameDelegate> delegate;
    bool keyboardEnabled = false;
    bool started = false;
    bool suspended = false;
    // The polite end signal this host has answered (it answers one).
    bool endAnswered = false;
    HostUpdateSchedule schedule;

    HostGame();
    virtual ~HostGame();
    HostGame(const HostGame&) = delete;
    HostGame& operator=(const HostGame&) = delete;

    virtual void SetDelegate(std::shared_ptr<HostGameDelegate> d) { delegate = std::move(d); }
    virtual std::shared_ptr<HostGameDelegate> Delegate() { return delegate; }
    virtual void SetKeyboardEnabled(bool flag) { keyboardEnabled = flag; }
    virtual bool KeyboardEnabled() { return keyboardEnabled; }
    virtual void SetUpdateRate(int32_t rate) { schedule.SetUpdateRate(rate); }
    virtual int32_t UpdateRate() { return schedule.updateRate; }
    virtual bool Started() { return started; }
    virtual bool Suspended() { return suspended; }
    virtual int32_t Millisecs();
    // Up to seven entries: year, month, day, hour, minute, second, 0.
    virtual void GetDate(std::vector<int32_t>& values);
    virtual std::string LoadString(const std::string& path);
    virtual int32_t CountJoysticks(bool update) { return 0; }
    bool PollJoystick(int32_t port, float* joyx, float* joyy, float* joyz, bool* buttons) override { return false; }
    virtual bool OpenUrl(const std::string& url);
    virtual void SetMouseVisible(bool visible) {}
    virtual void SetMousePos(double x, double y) {}
    virtual void SetClipboard(const std::string& text) {}
    virtual std::string GetClipboard() { return ""; }
    virtual int32_t GetDeviceWidth() { return 0; }
    virtual int32_t GetDeviceHeight() { return 0; }
    virtual int32_t GetFramebufferWidth() { return 0; }
    virtual int32_t GetFramebufferHeight() { return 0; }
    virtual void SetDeviceWindow(int32_t width, int32_t height, int32_t flags) {}
    virtual void SetDeviceWindowIcon(const std::string& path) {}
    virtual void SetDeviceWindowPosition(int32_t x, int32_t y) {}
    virtual void SetDeviceWindowSize(int32_t width, int32_t height) {}
    virtual void SetDeviceWindowSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {}
    virtual void SetDeviceWindowTitle(const std::string& title) {}
    virtual std::vector<HostDisplayMode> GetDisplayModes() { return {}; }
    // Width and height 0 when the host knows no desktop mode.
    virtual HostDisplayMode GetDesktopMode() { return {}; }
    virtual void SetSwapInterval(int32_t interval) {}
    std::string PathToFilePath(const std::string& path) override;
    std::FILE* OpenFile(const std::string& path, const char* mode) override;
    virtual bool LoadData(const std::string& path, std::vector<uint8_t>& out);
    virtual bool LoadImageData(const std::string& path, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height,
                               int32_t& components);
    [[noreturn]] virtual void Die(const c_ThrowableObject& exception);

    // Guarded calls into the delegate: each checks its precondition, calls
    // the delegate, and ends the process through Die when a game exception
    // escapes.
    virtual void StartGame();
    virtual void SuspendGame();
    virtual void ResumeGame();
    // An update, or in its place the answer to a polite end signal received
    // since the last one: a line that names the signal, then the close key
    // down and up, as the window's close delivers it.
    virtual void UpdateGame();
    virtual void RenderGame();
    virtual void KeyEvent(int32_t event, int32_t data);
    virtual void MouseEvent(int32_t event, int32_t data, float x, float y, float z);
    virtual void TouchEvent(int32_t event, int32_t data, float x, float y);
    virtual void MotionEvent(int32_t event, int32_t data, float x, float y, float z);
    virtual void DiscardGraphics();
    virtual void FileDropEvent(const std::string& path);
};

class HostGlfwGame : public HostGame, public HostLoopClock {
public:
    static inline HostGlfwGame* _glfwGame = nullptr;

    // The primary monitor's video mode when the host was made.
    HostVideoMode desktopMode;
    GLFWwindow* window = nullptr;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t framebufferWidth = 0;
    int32_t framebufferHeight = 0;
    double highDpiFactor = 0;
    int32_t swapInterval = 1;
    std::string appFolder;
    std::string internalFolder;
    int32_t joystickIds[4] = {0, 0, 0, 0};
    int32_t joystickCount = 0;
    bool joysticksCounted = false;

    // Reads the primary monitor's current video mode (all 0 without one).
    // The windowing library must be initialised.
    HostGlfwGame();
    ~HostGlfwGame() override;

    // Opens the first window (1024 by 768, kHostWindowFirst), starts the game and
    // runs the main loop until the window's close flag is set.
    void Run();
    // One pass of the loop: render, swap, sleep until due, poll events, run
    // the due updates.
    void RunPass();
    void UpdateEvents();
    // Sleeps whole seconds plus the fraction, resuming after signals.
    void Sleep(double seconds) override;
    double Now() override;

    int32_t Millisecs() override;
    int32_t CountJoysticks(bool update) override;
    bool PollJoystick(int32_t port, float* joyx, float* joyy, float* joyz, bool* buttons) override;
    void SetMouseVisible(bool visible) override;
    void SetMousePos(double x, double y) override;
    void SetClipboard(const std::string& text) override;
    std::string GetClipboard() override;
    int32_t GetDeviceWidth() override;
    int32_t GetDeviceHeight() override;
    int32_t GetFramebufferWidth() override { return framebufferWidth; }
    int32_t GetFramebufferHeight() override { return framebufferHeight; }
    int32_t GetDeviceWindowWidth() { return windowWidth; }
    int32_t GetDeviceWindowHeight() { return windowHeight; }
    void SetHighDPI_Factor(double factor);
    void SetDeviceWindow(int32_t width, int32_t height, int32_t flags) override;
    void SetDeviceWindowIcon(const std::string& path) override;
    void SetDeviceWindowPosition(int32_t x, int32_t y) override;
    void SetDeviceWindowSize(int32_t width, int32_t height) override;
    void SetDeviceWindowSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) override;
    void SetDeviceWindowTitle(const std::string& title) override;
    std::vector<HostDisplayMode> GetDisplayModes() override;
    HostDisplayMode GetDesktopMode() override;
    void SetSwapInterval(int32_t interval) override;
    std::string PathToFilePath(const std::string& path) override;
};

class HostMardovanGame : public HostGlfwGame {
public:
    // The game's start-up: hostStartup with the game's hostMain (main.cpp).
    static int Main(int argc, char** argv);
};

// Windowing-library error callback: "GLFW Error: err=%i, msg=%s".
void onGlfwError(int code, const char* message);

// The multisampling a new window asks for: four samples, or the whole number
// from 0 to 16 that the environment's VT_GL_SAMPLES holds (the given text;
// null when it is not set). Software GL spends most of a frame on the
// samples, so the window tests, which draw every frame of their games on
// the processor, ask for none.
constexpr int32_t kHostWindowSamples = 4;
int32_t HostWindowSamples(const char* setting);
