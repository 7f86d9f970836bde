#include "engine/host.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/fatal.h"
#include "core/printlog.h"
#include "engine/data.h"

int32_t glfwGraphicsSeq = 0;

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
// Polite end signals

namespace {

struct EndSignal {
    int sig;
    const char* name;
};
constexpr EndSignal kEndSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// Written by the handler, which may run on any thread and between any two
// instructions of the main thread: a lock-free atomic is all it touches. The
// low bits hold the first end signal, kQuitting is set once the game began
// quitting.
std::atomic<int> gEndState{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
constexpr int kSignalBits = 0xff;
constexpr int kQuitting = 0x100;
static_assert(SIGTERM <= kSignalBits && SIGINT <= kSignalBits && SIGHUP <= kSignalBits);
// The default action, made before any handler can run: the handler only
// hands it to sigaction.
struct sigaction gDefaultAction;

extern "C" void endSignalHandler(int sig) {
    int state = gEndState.load();
    while (!(state & kQuitting)) {
        // A log-out sends SIGTERM and SIGHUP back to back, a closing terminal
        // may send SIGHUP twice: whatever comes before the game answered the
        // first asks for the same quit, which runs once.
        if (state & kSignalBits) return;
        if (gEndState.compare_exchange_weak(state, state | sig)) return;
    }
    // Asked while the game quits: the process ends at once, as this signal
    // ends a program that does not handle it. The signal stays blocked while
    // its handler runs, so the one raised here is taken, by its default
    // action, as the handler returns.
    sigaction(sig, &gDefaultAction, nullptr);
    raise(sig);
}

}  // namespace

void hostInstallEndSignalHandlers() {
    std::memset(&gDefaultAction, 0, sizeof gDefaultAction);
    gDefaultAction.sa_handler = SIG_DFL;
    sigemptyset(&gDefaultAction.sa_mask);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = endSignalHandler;
    sigemptyset(&sa.sa_mask);
    // One handler at a time, whichever of the three comes; a file read or
    // write the signal interrupts goes on.
    for (const EndSignal& e : kEndSignals) sigaddset(&sa.sa_mask, e.sig);
    sa.sa_flags = SA_RESTART;
    for (const EndSignal& e : kEndSignals) {
        struct sigaction before;
        if (sigaction(e.sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(e.sig, &sa, nullptr);
    }
    // Ctrl+C in a terminal that pipes the output into another program ends
    // that program too, and the log's next line would meet a pipe nobody
    // reads: that write fails (EPIPE) instead of ending the game before the
    // clean quit the signal asked for.
    std::signal(SIGPIPE, SIG_IGN);
}

int hostEndSignal() { return gEndState.load() & kSignalBits; }

HostQuitting::HostQuitting() : alreadyQuitting((gEndState.fetch_or(kQuitting) & kQuitting) != 0) {}

HostQuitting::~HostQuitting() {
    if (!alreadyQuitting) gEndState.fetch_and(~kQuitting);
}

const char* hostEndSignalName(int sig) {
    for (const EndSignal& e : kEndSignals)
        if (e.sig == sig) return e.name;
    return "";
}

// ---------------------------------------------------------------------------
// HostGame

HostGame::HostGame() {
    _game = this;
    bb_data_hostFiles = this;
    bb_input_joysticks = this;
}

HostGame::~HostGame() {
    if (_game == this) _game = nullptr;
    if (bb_data_hostFiles == this) bb_data_hostFiles = nullptr;
    if (bb_input_joysticks == this) bb_input_joysticks = nullptr;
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

bool HostGame::LoadImageData(const std::string& path, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height,
                             int32_t& components) {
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
    const int ending = hostEndSignal();
    if (ending != 0 && !endAnswered) {
        // Whatever the game is doing (loading a mode, a dialog open), the
        // close key quits it; this update is not run.
        endAnswered = true;
        // From here on the game quits: a signal now ends it at once.
        gEndState.fetch_or(kQuitting);
        bb_printlog_PrintLog(std::string(hostEndSignalName(ending)) + " asked the game to end");
        KeyEvent(kHostEventKeyDown, kHostKeyClose);
        KeyEvent(kHostEventKeyUp, kHostKeyClose);
        return;
    }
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
