#include "engine/host.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "core/fatal.h"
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
