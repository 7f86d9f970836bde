// The real game run for window tests: the executable started in a
// temporary folder (so its save folder lies there and never in a home
// folder), driven with xdotool and judged by its log, its files, its exit
// status and its own screenshots, which Bitmap reads back.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vt_test {

namespace fs = std::filesystem;

// How long a test waits for what the game surely does after its input (a
// log line, a picture, its exit): many times what a busy two-core machine
// drawing in software needs, so only a game that went wrong reaches it.
inline constexpr int kGameWaitSeconds = 60;
// How often a wait looks again at the log or the process. Reading the log
// from where the wait began costs little, and a look every few frames lets a
// test go on soon after the game's sign rather than up to a tenth of a
// second later, hundreds of times a run.
inline constexpr int kLookMs = 20;
// How long a screenshot may take to be saved. A key the game cannot take
// (a text box has the keyboard) is never answered, and a caller that tries
// again should not wait the whole of kGameWaitSeconds for each try.
inline constexpr int kShotSeconds = 20;
// How long a screenshot's Ctrl+P may go untaken before it is pressed again.
inline constexpr int kRetapSeconds = 1;
// The pause between two pictures of a wait for a picture: a look ten times
// a second sees a change soon after it is drawn, and leaves the game, which
// saves each picture in a frame of its own, most of its frames.
inline constexpr int kShotGapMs = 100;

// Two pictures taken this far apart that show a thing in the same place
// show it standing still: a view or a bar eases over a good part of a
// second, and pictures a frame apart could catch it between two small steps.
inline constexpr int kStillMs = 500;

// How long the world map may take to answer M after PLAY before the road
// to it is taken again: a menu not yet shown lets the click pass.
inline constexpr int kMapAnswerSeconds = 3;

// What the game logs as it takes its own screenshot (Ctrl+P): the presses
// of P it read since the last picture, on the line before the one it logs
// when it begins drawing the picture ("P read 2 times for the next
// screenshot", then "HIT SCREENSHOT BUTTON"), and, with the file's path, a
// line once the picture is saved. The game reads a press of Ctrl+P with the
// other input, in the order it was sent, and draws its picture at the end
// of the update that read it: a picture shows what every input sent before
// the presses it tells did. Presses read in one update share a picture; a
// press the game took without Ctrl (a dialog that closed between the two
// forgets the keys held) gets none of its own, and the next picture tells
// it.
inline constexpr const char* kShotBegun = "HIT SCREENSHOT BUTTON";
inline constexpr const char* kShotSaved = "screenshot saved to '";
inline constexpr const char* kShotAsked = "| P read ";

// The presses a picture begun at that place of the log tells as read: the
// number the line before it gives, one when that line gives none.
inline size_t shotPressesAt(const std::string& text, size_t begun) {
    const size_t lineStart = text.rfind('\n', begun);
    if (lineStart == std::string::npos || lineStart == 0) return 1;
    const size_t previous = text.rfind('\n', lineStart - 1);
    const size_t asked = previous == std::string::npos ? 0 : previous + 1;
    if (text.compare(asked, std::char_traits<char>::length(kShotAsked), kShotAsked) != 0) return 1;
    size_t n = 0;
    for (size_t at = asked + std::char_traits<char>::length(kShotAsked);
         at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        n = n * 10 + size_t(text[at] - '0');
    return n;
}

// The presses the pictures begun in a stretch of the log tell as read.
inline size_t shotPressesReadIn(const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find(kShotBegun); at != std::string::npos; at = text.find(kShotBegun, at + 1))
        n += shotPressesAt(text, at);
    return n;
}

// The picture that answers a request for a screenshot, in the log written
// since the request began, when `earlier` presses sent before the request
// had not been told then: the pictures that tell only those, drawn maybe
// before the input the request follows, come first and are passed over,
// and so is a picture saved in the request's first lines but begun before
// them. From the first picture that tells a press of the request's own on
// (drawn once the game had read it, and with it the input before it), the
// newest saved; "" while there is none.
inline std::string shotAnswerIn(const std::string& sinceRequest, size_t earlier) {
    size_t from = std::string::npos, answered = 0;
    for (size_t at = sinceRequest.find(kShotBegun); at != std::string::npos;
         at = sinceRequest.find(kShotBegun, at + 1)) {
        answered += shotPressesAt(sinceRequest, at);
        if (answered > earlier) {
            from = at + std::char_traits<char>::length(kShotBegun);
            break;
        }
    }
    if (from == std::string::npos) return "";
    std::string path;
    for (size_t at = sinceRequest.find(kShotSaved, from); at != std::string::npos;
         at = sinceRequest.find(kShotSaved, at + 1)) {
        const size_t begin = at + std::char_traits<char>::length(kShotSaved);
        const size_t end = sinceRequest.find('\'', begin);
        if (end == std::string::npos) break;
        path = sinceRequest.substr(begin, end - begin);
    }
    return path;
}

// The presses of Ctrl+P sent to a game that no picture has told yet,
// oldest first. The pictures tell the oldest presses waiting, as many as
// their lines say, and a press untold for kShotSeconds, the bound of a
// screenshot, is taken for lost (a key sent to a window gone).
class ShotPresses {
public:
    using Clock = std::chrono::steady_clock;
    void pressed(Clock::time_point at) { waiting_.push_back(at); }
    // The presses waiting at a time, the pictures of the log having told
    // that many presses in all.
    size_t waiting(size_t readInLog, Clock::time_point now) {
        for (; read_ < readInLog; ++read_)
            if (!waiting_.empty()) waiting_.erase(waiting_.begin());
        while (!waiting_.empty() && now - waiting_.front() > std::chrono::seconds(kShotSeconds))
            waiting_.erase(waiting_.begin());
        return waiting_.size();
    }

private:
    std::vector<Clock::time_point> waiting_;
    size_t read_ = 0;
};

// The PLAY button on a 1024 by 768 window hangs 20 pixels under the title's
// logo (150 pixels high, centred at 0.35 of the height, bobbing down 22 as
// it swings): its middle lies between 364 and 386.
constexpr int kPlayX = 512, kPlayY = 375;

// A file's bytes from an offset on ("" when it is not that long), read in
// one go: the tests read the log many times a second and each screenshot
// once, and reading them a character at a time in unoptimised test code
// would take the cores the game draws with.
inline std::string readFrom(const fs::path& p, size_t offset) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in) return "";
    const std::streamoff size = in.tellg();
    if (size <= std::streamoff(offset)) return "";
    std::string text(size_t(size) - offset, '\0');
    in.seekg(std::streamoff(offset));
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    return text;
}

inline std::string readAll(const fs::path& p) { return readFrom(p, 0); }

inline void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// The output of a shell command (xdotool), trailing line breaks removed.
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// One run of the game in its own temporary folder.
class Game {
public:
    fs::path root;
    // HOME of the game's process, and the save folder below it.
    fs::path home;
    fs::path save;
    fs::path out;
    pid_t pid = -1;
    int status = -1;
    // Whether the game's window has the multisampling a player's has; the
    // window tests' games otherwise ask for none (tests/support/display_slot.cpp).
    bool playerSamples = false;

    Game() {
        // A folder of each run's own: a test may run two games at once.
        static int made = 0;
        root = fs::temp_directory_path() / ("vt_game_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
        fs::remove_all(root);
        // Started with HOME at root/home, the game keeps its data in
        // root/home/Documents/VellamarTesk; it runs three folders deep.
        fs::create_directories(root / "a" / "b" / "c");
        home = root / "home";
        fs::create_directories(home);
        save = home / "Documents" / "VellamarTesk";
        out = root / "stdout.txt";
        placeApp();
    }
    ~Game() {
        if (pid > 0 && status < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        fs::remove_all(root);
    }
    static std::string executable() { return std::string(VT_BINARY_DIR) + "/bin/vellamartesk"; }
    // The run's own application folder: the game keeps its screenshots in
    // the "internal" folder beside its executable, and runs side by side
    // under ctest must not share one file. The executable is linked (or
    // copied) there, the data folder is the build's.
    fs::path app() const { return root / "app"; }
    void placeApp() {
        const fs::path built = executable();
        fs::create_directories(app() / "internal");
        std::error_code linked;
        fs::create_hard_link(built, app() / "vellamartesk", linked);
        if (linked) fs::copy_file(built, app() / "vellamartesk", fs::copy_options::overwrite_existing, linked);
        fs::create_directory_symlink(built.parent_path() / "data", app() / "data", linked);
    }

    void start() {
        // A new log: no picture of the last run answers a request of this one.
        shotPresses_ = ShotPresses();
        shotLogCounted_ = 0;
        shotPressesRead_ = 0;
        pid = fork();
        if (pid == 0) {
            if (chdir((root / "a" / "b" / "c").c_str()) != 0) _exit(98);
            setenv("HOME", home.c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            if (playerSamples) unsetenv("VT_GL_SAMPLES");
            FILE* f = std::fopen(out.c_str(), "w");
            if (!f) _exit(97);
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
            // The polite end signals reach the game as from a terminal: a
            // test run in the background would hand it Ctrl+C's ignored,
            // which the game then keeps ignoring.
            for (int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, SIG_DFL);
            // No debugger input: a fatal error ends the run instead of waiting.
            FILE* none = std::fopen("/dev/null", "r");
            if (none) dup2(fileno(none), 0);
            execl((app() / "vellamartesk").c_str(), "vellamartesk", static_cast<char*>(nullptr));
            _exit(99);
        }
    }
    // Makes this run's game use another run's HOME, and so its save folder
    // (before start).
    void shareHomeOf(const Game& other) {
        home = other.home;
        save = other.save;
    }
    // Starts the game once more in the same folders, after the last run ended.
    void startAgain() {
        status = -1;
        window_.clear();
        // The last run's log must not answer for this one.
        fs::remove(out);
        start();
    }
    std::string log() const { return readAll(out); }
    // How long the log is now: the mark a later wait starts from.
    size_t logSize() const {
        std::error_code ec;
        const auto n = fs::file_size(out, ec);
        return ec ? 0 : size_t(n);
    }
    // The log from an offset on ("" when it is not that long yet).
    std::string logFrom(size_t offset) const { return readFrom(out, offset); }
    // Whether the game's process has ended (its status is then kept).
    bool ended() { return status >= 0 || (pid > 0 && waitpid(pid, &status, WNOHANG) == pid); }
    // Waits until the console shows text (from the offset on, such as a
    // length of the log taken earlier); false after the timeout or when the
    // game has ended without showing it. Each look reads only what the last
    // one had not searched.
    bool waitFor(const std::string& text, int seconds = kGameWaitSeconds, size_t from = 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        size_t start = from;
        for (;;) {
            // Whether it had ended is asked before the log is read, so a line
            // written just before the end is still seen.
            const bool gone = ended();
            const std::string part = logFrom(start);
            if (part.find(text) != std::string::npos) return true;
            if (gone || std::chrono::steady_clock::now() >= until) return false;
            if (part.size() >= text.size()) start += part.size() - text.size() + 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        }
    }
    // Waits until the file at path holds what `holds` looks for (a file the
    // game writes whole: a rename puts it in place); false after the timeout
    // or when the game has ended without writing it.
    bool waitForFile(const fs::path& path, const std::function<bool(const std::string&)>& holds,
                     int seconds = kGameWaitSeconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            const bool gone = ended();
            std::error_code ec;
            if (fs::is_regular_file(path, ec) && holds(readAll(path))) return true;
            if (gone || std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        }
    }
    // Does `act` (a click, keys) and waits up to `seconds` for the answer
    // logged after the first act; again, up to `tries` times, while it does
    // not come, as a busy game may let a click or key pass. Whether it came.
    bool actUntil(const std::function<void()>& act, const std::string& answer, int tries, int seconds) {
        const size_t from = logSize();
        for (int i = 0; i < tries; ++i) {
            act();
            if (waitFor(answer, seconds, from)) return true;
        }
        return false;
    }
    // Whether the game is still running.
    bool running() { return pid > 0 && !ended(); }
    // Waits for the process to end; its exit status, or -1 after the timeout.
    int exitCode(int seconds = 30) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!ended() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        if (status < 0 || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    // The game's current window (made anew at start-up from the settings),
    // looked up now.
    std::string window() {
        window_ = run("xdotool search --pid " + std::to_string(pid) + " --name 'Vellamar Tesk' | tail -1");
        return window_;
    }
    // Types keys into the game's window, one update apart. A chord's
    // modifiers ("ctrl+q") are held down around its key for longer than a
    // slow frame lasts: the game reads the modifier's state when it reads
    // the key's hit, and a chord typed at once may be over by then. Where the
    // game answers a chord in its log, keysUntil holds the modifiers just
    // until the answer instead.
    void keys(const std::string& keyNames) {
        std::string typed;
        std::istringstream names(keyNames);
        for (std::string chord; names >> chord;) {
            const size_t plus = chord.rfind('+');
            if (plus == std::string::npos) {
                typed += " key " + chord + " sleep 0.15";
                continue;
            }
            std::string modifiers = chord.substr(0, plus);
            std::replace(modifiers.begin(), modifiers.end(), '+', ' ');
            typed += " keydown " + modifiers + " sleep 0.3 key " + chord.substr(plus + 1) + " sleep 0.6 keyup " +
                     modifiers + " sleep 0.15";
        }
        onWindow([&](const std::string& w) { return "windowfocus --sync " + w + typed; });
    }
    // Types a chord ("ctrl+q") as a macro or accessibility tool sends it:
    // its keys down and up with no pause between, so all of them reach the
    // game before one update.
    void quickChord(const std::string& chord) {
        onWindow([&](const std::string& w) { return "windowfocus --sync " + w + " key --delay 0 " + chord; });
    }
    // Types keys as keys() does, but the last chord's modifiers ("ctrl+z")
    // stay down until the log shows the answer after the keys, which the
    // game writes in the update that read the chord; true when it came
    // within the seconds.
    bool keysUntil(const std::string& keyNames, const std::string& answer, int seconds = kGameWaitSeconds) {
        const size_t from = logSize();
        std::istringstream names(keyNames);
        std::vector<std::string> chords;
        for (std::string chord; names >> chord;) chords.push_back(chord);
        if (chords.empty()) return waitFor(answer, seconds, from);
        std::string typed;
        for (size_t i = 0; i + 1 < chords.size(); ++i) typed += chords[i] + " ";
        if (!typed.empty()) keys(typed);
        const std::string& last = chords.back();
        const size_t plus = last.rfind('+');
        std::string modifiers = plus == std::string::npos ? "" : last.substr(0, plus);
        std::replace(modifiers.begin(), modifiers.end(), '+', ' ');
        return pressUntil(
            modifiers, last.substr(plus == std::string::npos ? 0 : plus + 1),
            [&] { return logFrom(from).find(answer) != std::string::npos; }, seconds);
    }
    // Holds a key down until the log shows the answer after the press (the
    // world map logs its cursor each update while M is held); true when it
    // came within the seconds.
    bool holdUntil(const std::string& keyName, const std::string& answer, int seconds = kGameWaitSeconds) {
        const size_t from = logSize();
        return pressUntil(
            keyName, "", [&] { return logFrom(from).find(answer) != std::string::npos; }, seconds);
    }
    // A press and release of a button (1 left, 3 right) at a point of the
    // window, held across a few updates so the game sees the button down.
    void click(int x, int y, int button = 1) {
        const std::string b = std::to_string(button);
        onWindow([&](const std::string& w) {
            return "mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y) +
                   " sleep 0.3 mousedown " + b + " sleep 0.2 mouseup " + b;
        });
    }
    // A tap at a point of the window, as a touchpad's tap-to-click sends it:
    // the press and its release with no pause between, so both reach the
    // game before one update.
    void tap(int x, int y, int button = 1) {
        const std::string b = std::to_string(button);
        run("xdotool mousemove --window " + window() + " " + std::to_string(x) + " " + std::to_string(y) +
            "; sleep 0.3; xdotool mousedown " + b + " mouseup " + b);
    }
    // The left button pressed at one point, the pointer moved to another
    // while it is held, and released there.
    void drag(int x0, int y0, int x1, int y1) {
        onWindow([&](const std::string& w) {
            return "mousemove --window " + w + " " + std::to_string(x0) + " " + std::to_string(y0) +
                   " sleep 0.3 mousedown 1 sleep 0.2 mousemove --window " + w + " " + std::to_string(x1) + " " +
                   std::to_string(y1) + " sleep 0.3 mouseup 1";
        });
    }
    // Moves the pointer to a point of the window without a click.
    void pointAt(int x, int y) {
        onWindow([&](const std::string& w) {
            return "mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y);
        });
    }
    // Holds a key down for a while.
    void hold(const std::string& keyName, double seconds) {
        onWindow([&](const std::string& w) {
            return "windowfocus --sync " + w + " keydown " + keyName + " sleep " + std::to_string(seconds) + " keyup " +
                   keyName;
        });
    }
    // Takes the game's own screenshot (Ctrl+P); its path, "" when none came.
    // The picture answers this request's own press, so it shows what every
    // input sent before the call did (shotAnswerIn). A busy machine may take
    // seconds to draw and save the frame. Ctrl is held until the picture is
    // saved, so the update that reads the P finds it down. A request that
    // comes while the game makes a level anew (it has no picture to draw
    // into then) is dropped without a word, and the new screen forgets the
    // keys held across it, Ctrl too: the whole chord is pressed again when
    // kRetapSeconds pass without the game beginning a picture. When the
    // first press was only slow, its picture comes too, maybe after this
    // call returned; the presses are counted, and such a late picture never
    // answers a later request.
    std::string screenshot() {
        std::string path;
        const ShotRequest request = beginShotRequest();
        // The last press, or the last picture begun since the request: the
        // chord is pressed again only when the game has been silent that long.
        auto lastSign = std::chrono::steady_clock::now();
        size_t answered = 0;
        shotPresses_.pressed(lastSign);
        pressUntil(
            "ctrl", "p",
            [&] {
                const std::string text = logFrom(request.from);
                path = shotAnswerIn(text, request.earlier);
                if (!path.empty()) return true;
                const auto now = std::chrono::steady_clock::now();
                if (const size_t n = shotPressesReadIn(text); n != answered) {
                    answered = n;
                    lastSign = now;
                }
                if (answered <= request.earlier && now - lastSign > std::chrono::seconds(kRetapSeconds)) {
                    std::system("xdotool keyup ctrl keydown ctrl key p >/dev/null 2>&1");
                    lastSign = std::chrono::steady_clock::now();
                    shotPresses_.pressed(lastSign);
                }
                return false;
            },
            kShotSeconds);
        return path;
    }
    // A screenshot whose one press of P the caller sends itself, with Ctrl
    // held across other input (a click, a held button): `press` sends it.
    // Its path, or "" when none came within the seconds; as screenshot(),
    // never the late picture of an earlier press. Its press is not given
    // again, so the presses of earlier requests still unanswered are waited
    // out first: until their pictures begin, or until they count as lost.
    std::string screenshotPressed(const std::function<void()>& press, int seconds = kShotSeconds) {
        ShotRequest request = beginShotRequest();
        while (request.earlier > 0 && !ended()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
            request = beginShotRequest();
        }
        shotPresses_.pressed(std::chrono::steady_clock::now());
        press();
        std::string path;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            const bool gone = ended();
            path = shotAnswerIn(logFrom(request.from), request.earlier);
            if (!path.empty() || gone || std::chrono::steady_clock::now() >= until) return path;
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        }
    }
    std::vector<std::string> logFiles(const std::string& prefix) const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(save / "logs")) {
            std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0) names.push_back(n);
        }
        return names;
    }

private:
    // Where a screenshot's request begins in the log, and how many presses
    // sent before it were still unanswered there.
    struct ShotRequest {
        size_t from = 0;
        size_t earlier = 0;
    };
    // The log's whole lines so far are counted for the presses their
    // pictures answer; the request begins after them.
    ShotRequest beginShotRequest() {
        const std::string text = logFrom(shotLogCounted_);
        const size_t lines = text.rfind('\n');
        if (lines != std::string::npos) {
            shotPressesRead_ += shotPressesReadIn(text.substr(0, lines + 1));
            shotLogCounted_ += lines + 1;
        }
        return {shotLogCounted_, shotPresses_.waiting(shotPressesRead_, std::chrono::steady_clock::now())};
    }
    // Holds keys down (xdotool names, space-separated; none for a plain
    // key), taps a key among them if one is given, and lets go once `shown`
    // holds, the game has ended or the seconds have passed; whether it held.
    bool pressUntil(const std::string& down, const std::string& tap, const std::function<bool()>& shown, int seconds) {
        onWindow([&](const std::string& w) {
            return "windowfocus --sync " + w + (down.empty() ? "" : " keydown " + down) +
                   (tap.empty() ? "" : " key " + tap);
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        bool held = false;
        for (;;) {
            const bool gone = ended();
            held = shown();
            if (held || gone || std::chrono::steady_clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        }
        if (!down.empty()) std::system(("xdotool keyup " + down + " >/dev/null 2>&1").c_str());
        return held;
    }
    // Runs one xdotool command line made for the game's window, whose first
    // command names it: one process for a whole click or chord, since each
    // start of xdotool costs a busy machine a tenth of a second. The window
    // found last is used; when the line fails on it (the game made its
    // window anew), it is looked up again and the line given once more.
    void onWindow(const std::function<std::string(const std::string&)>& line) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string w = window_.empty() ? window() : window_;
            if (!w.empty() && std::system(("xdotool " + line(w) + " >/dev/null 2>&1").c_str()) == 0) return;
            window_.clear();
        }
    }
    std::string window_;
    // The screenshots asked of this run of the game and its log's answers.
    ShotPresses shotPresses_;
    size_t shotLogCounted_ = 0;
    size_t shotPressesRead_ = 0;
};

// A 24-bit BMP read back: width, height and rows top-down.
struct Bitmap {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool load(const std::string& path) {
        std::string d = readAll(path);
        if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
        auto u32 = [&](size_t at) {
            return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
                   uint32_t(uint8_t(d[at + 3])) << 24;
        };
        const uint32_t offset = u32(10);
        width = int32_t(u32(18));
        height = int32_t(u32(22));
        const size_t stride = size_t(width * 3 + 3) / 4 * 4;
        if (width <= 0 || height <= 0 || d.size() < offset + stride * size_t(height)) return false;
        rgb.resize(size_t(width) * size_t(height) * 3);
        for (int32_t y = 0; y < height; ++y) {
            const char* row = d.data() + offset + stride * size_t(height - 1 - y);
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* px = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                px[0] = uint8_t(row[x * 3 + 2]);
                px[1] = uint8_t(row[x * 3 + 1]);
                px[2] = uint8_t(row[x * 3]);
            }
        }
        return true;
    }
    // Pixels of the box that differ from the same pixel of another picture
    // of the same size by more than the sum of channel differences given.
    int differs(const Bitmap& other, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int jump = 60) const {
        int n = 0;
        if (other.width != width || other.height != height) return -1;
        for (int32_t y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
                n += std::abs(rgb[at] - other.rgb[at]) + std::abs(rgb[at + 1] - other.rgb[at + 1]) +
                         std::abs(rgb[at + 2] - other.rgb[at + 2]) >
                     jump;
            }
        return n;
    }
    // Pixels of the box in the blues of the world map's water, which the
    // menu's backdrop (21, 33, 28) never shows.
    int sea(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int n = 0;
        for (int32_t y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const uint8_t* px = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                n += (px[2] >= 45 && px[2] > px[0] + 20 && px[2] > px[1]);
            }
        return n;
    }
    // Pixels of the box within tolerance of the colour in every channel.
    int near(int r, int g, int b, int tolerance, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int n = 0;
        for (int32_t y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const uint8_t* px = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                n += std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
                     std::abs(px[2] - b) <= tolerance;
            }
        return n;
    }
    // Pixels of the box that differ from their right neighbour by more than
    // a blurred edge can (the sum of the three channels' differences).
    int sharp(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int jump = 90) const {
        int n = 0;
        for (int32_t y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int32_t x = std::max(0, x0); x + 1 < std::min(width, x1); ++x) {
                const uint8_t* a = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                const uint8_t* b = a + 3;
                n += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > jump;
            }
        return n;
    }
    // As sharp, counting only edges between areas: the jump must hold also
    // between the pixels one further out on either side, and both pixels
    // must match those above and below them, so lines a pixel or two thin
    // in any direction (the workshop's web, drawn sharp over the blurred
    // world) are left out but for a few of their crossings.
    int sharpEdges(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int jump = 90) const {
        auto at = [this](int32_t x, int32_t y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; };
        auto differ = [](const uint8_t* a, const uint8_t* b, int by) {
            return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > by;
        };
        auto solid = [&](int32_t x, int32_t y) {
            return !differ(at(x, y), at(x, y - 1), jump / 2) && !differ(at(x, y), at(x, y + 1), jump / 2);
        };
        int n = 0;
        for (int32_t y = std::max(1, y0); y + 1 < std::min(height, y1); ++y)
            for (int32_t x = std::max(1, x0); x + 2 < std::min(width, x1); ++x)
                n += differ(at(x, y), at(x + 1, y), jump) && differ(at(x - 1, y), at(x + 2, y), jump) && solid(x, y) &&
                     solid(x + 1, y);
        return n;
    }
    // Pixels of the box other than the dish's water (22, 58, 62).
    int notWater(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        return (std::min(width, x1) - std::max(0, x0)) * (std::min(height, y1) - std::max(0, y0)) -
               near(22, 58, 62, 6, x0, y0, x1, y1);
    }
    // Pixels of the box clearly brighter than the menu's dark backdrop
    // (21, 33, 28), also where the prompt's pulse is at its faintest.
    int bright(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int n = 0;
        for (int32_t y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const uint8_t* px = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                n += (px[0] > 55 && px[1] > 55 && px[2] > 55);
            }
        return n;
    }
};

}  // namespace vt_test
