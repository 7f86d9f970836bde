// End-to-end runs of the real game under the test display: the executable is
// started in a temporary folder (so its save folder lies there and never in a
// home folder), driven with xdotool, and judged by its log, its files, its
// exit status and its own screenshot.
#include <gtest/gtest.h>

#include "tests/support/screenshot.h"

// X11 defines macros such as None: it comes after gtest.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// The output of a shell command (xdotool), trailing line breaks removed.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Asks the window to close the way a desktop does: the WM_DELETE_WINDOW
// message. Xlib is opened at run time so the tests need no extra link.
bool askToClose(unsigned long window) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!x11) return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    bool sent = false;
    if (open && atom && send && flush && close) {
        if (Display* d = open(nullptr)) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = window;
            e.xclient.message_type = atom(d, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", False));
            e.xclient.data.l[1] = CurrentTime;
            sent = send(d, window, False, NoEventMask, &e) != 0;
            flush(d);
            close(d);
        }
    }
    dlclose(x11);
    return sent;
}

// One run of the game in its own temporary folder.
class Game {
public:
    fs::path root;
    fs::path save;
    fs::path out;
    pid_t pid = -1;
    int status = -1;

    Game() {
        root = fs::temp_directory_path() / ("vt_game_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // Started with HOME at root/home, the game keeps its data in
        // root/home/Documents/VellamarTesk; it runs three folders deep.
        fs::create_directories(root / "a" / "b" / "c");
        fs::create_directories(root / "home");
        save = root / "home" / "Documents" / "VellamarTesk";
        out = root / "stdout.txt";
    }
    ~Game() {
        if (pid > 0 && status < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        fs::remove_all(root);
    }
    static std::string executable() { return std::string(VT_BINARY_DIR) + "/bin/vellamartesk"; }

    void start() {
        pid = fork();
        if (pid == 0) {
            if (chdir((root / "a" / "b" / "c").c_str()) != 0) _exit(98);
            setenv("HOME", (root / "home").c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            FILE* f = std::fopen(out.c_str(), "w");
            if (!f) _exit(97);
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
            // No debugger input: a fatal error ends the run instead of waiting.
            FILE* none = std::fopen("/dev/null", "r");
            if (none) dup2(fileno(none), 0);
            execl(executable().c_str(), "vellamartesk", static_cast<char*>(nullptr));
            _exit(99);
        }
    }
    std::string log() const { return readAll(out); }
    // Waits until the console shows text; false after the timeout or when
    // the game has ended without showing it.
    bool waitFor(const std::string& text, int seconds = 60) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (log().find(text) != std::string::npos) return true;
            if (status < 0 && waitpid(pid, &status, WNOHANG) == pid) return log().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Waits for the process to end; its exit status, or -1 after the timeout.
    int exitCode(int seconds = 30) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (status < 0 && std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (status < 0 || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    // The game's current window (made anew at start-up from the settings).
    std::string window() {
        return run("xdotool search --pid " + std::to_string(pid) + " --name 'Vellamar Tesk' | tail -1");
    }
    // Types keys into the game's window, one update apart.
    void keys(const std::string& keyNames) {
        std::string w = window();
        run("xdotool windowfocus --sync " + w + " 2>/dev/null; xdotool key --delay 150 " + keyNames);
    }
    // A press and release of the left button at a point of the window, held
    // across a few updates so the game sees the button down.
    void click(int x, int y) {
        std::string w = window();
        run("xdotool mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y) +
            "; sleep 0.3; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1");
    }
    // Holds a key down for a while.
    void hold(const std::string& keyName, double seconds) {
        std::string w = window();
        run("xdotool windowfocus --sync " + w + " 2>/dev/null; xdotool keydown " + keyName + "; sleep " +
            std::to_string(seconds) + "; xdotool keyup " + keyName);
    }
    // Takes the game's own screenshot (Ctrl+P); its path, "" when none came.
    std::string screenshot() {
        const size_t before = log().size();
        keys("ctrl+p");
        const std::string marker = "screenshot saved to '";
        if (!waitFor(marker, 20)) return "";
        for (int i = 0; i < 50; ++i) {
            const std::string text = log();
            const size_t at = text.find(marker, before);
            if (at != std::string::npos)
                return text.substr(at + marker.size(), text.find('\'', at + marker.size()) - at - marker.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }
    std::vector<std::string> logFiles(const std::string& prefix) const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(save / "logs")) {
            std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0) names.push_back(n);
        }
        return names;
    }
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

class WindowGame : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        if (!fs::exists(Game::executable())) GTEST_SKIP() << "the game is not built here";
        if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    }
    static std::string settings(const std::string& version, const std::string& extra) {
        return "version\t" + version + "\nframerate\t60.0\n" + extra;
    }
};

}  // namespace

TEST_F(WindowGame, StartsIntoThePromptAndQuitsWithCtrlQ) {
    Game game;
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t900.0\nresolution_y\t700.0\ncreature\tMyFish\n"));
    game.start();
    ASSERT_TRUE(game.waitFor("____________________________ game is initialized _________________________________"))
        << game.log();
    std::string log = game.log();
    for (const char* line :
         {"| VELLAMAR TESK v0.7.16\n", "| rand seed : ", "Loading settings (created with version '0.7.16')",
          "| playing music file : 'sfx/Uluru_underwater.ogg'", "| LOADING LINESET passage\n", "| QUEUEING line ",
          "| loading backer data...\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    // Every image, drawing, sound and list it loads is there.
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("Can't load"), std::string::npos) << log;
    // The loading stages come in their order, one per update.
    EXPECT_LT(log.find("LOADING LINESET passage"), log.find("gfx/menus/slider_empty.svg"));
    EXPECT_LT(log.find("gfx/menus/slider_end.svg"), log.find("mungedText.txt"));
    EXPECT_LT(log.find("loading backer data"), log.find("limbs/scripts.txt"));
    EXPECT_LT(log.find("limbs/scripts.txt"), log.find("cells/scripts.txt"));

    // The game's own screenshot shows the prompt at the bottom centre of a
    // window made at the stored size.
    game.keys("ctrl+p");
    ASSERT_TRUE(game.waitFor("screenshot saved to '", 20)) << game.log();
    log = game.log();
    size_t at = log.find("screenshot saved to '") + 21;
    std::string shot = log.substr(at, log.find('\'', at) - at);
    Bitmap bmp;
    ASSERT_TRUE(bmp.load(shot)) << shot;
    EXPECT_EQ(bmp.width, 900);
    EXPECT_EQ(bmp.height, 700);
    EXPECT_GT(bmp.bright(450 - 120, 700 - 38 - 20, 450 + 120, 700 - 38 + 20), 40) << "the prompt";
    EXPECT_EQ(bmp.bright(0, 200, 900, 400), 0) << "nothing else in the middle of the screen";
    fs::remove(shot);

    game.keys("ctrl+q");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    log = game.log();
    EXPECT_NE(log.find("| - saving options to file -\n| ~~~~~ ending with grace ~~~~~\n"), std::string::npos);
    std::string saved = readAll(game.save / "settings.csv");
    EXPECT_NE(saved.find("framerate\t60.0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("creature\tMyFish\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("resolution_x\t900.0\n"), std::string::npos) << saved;
    EXPECT_TRUE(game.logFiles("crashlog").empty());
    ASSERT_EQ(game.logFiles("log_").size(), 1u);
    std::string kept = readAll(game.save / "logs" / game.logFiles("log_")[0]);
    EXPECT_EQ(kept.rfind("VELLAMAR TESK v0.7.16\n", 0), 0u) << "the banner opens the log file";
    EXPECT_NE(kept.find("~~~~~ ending with grace ~~~~~"), std::string::npos);
}

TEST_F(WindowGame, ClosingTheWindowQuitsTheSameWayAndAnOldSettingsFileIsReplaced) {
    Game game;
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv", "version\t0.6.3\nframerate\t30.0\n");
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    EXPECT_NE(game.log().find("| GAME UPDATE DETECTED: from '0.6.3' >>> to >>> '0.7.16'\n"), std::string::npos);
    std::string w = game.window();
    ASSERT_FALSE(w.empty());
    ASSERT_TRUE(askToClose(std::stoul(w)));
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    EXPECT_NE(game.log().find("| #### hit close ####\n| - saving options to file -\n"), std::string::npos);
    std::string saved = readAll(game.save / "settings.csv");
    EXPECT_NE(saved.find("version\t0.7.16\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("framerate\t60.0\n"), std::string::npos) << saved;
    EXPECT_EQ(game.logFiles("log_").size(), 1u);
}

TEST_F(WindowGame, DeveloperHotkeysActAndTheirChangesReachTheFileAtQuit) {
    Game game;
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    game.keys("F3");
    ASSERT_TRUE(game.waitFor("--DISABLING ASSET CACHING--", 20)) << game.log();
    game.keys("F3");
    ASSERT_TRUE(game.waitFor("--ENABLING ASSET CACHING--", 20)) << game.log();
    game.keys("F4");
    ASSERT_TRUE(game.waitFor("--CLEARING CACHES--", 20)) << game.log();
    game.keys("F1 F6 F12");
    // F6 and F12 make the window anew; the game goes on in the new one.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(fs::exists(game.save / "settings.csv")) << "no hotkey saves";
    game.keys("ctrl+q");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    std::string saved = readAll(game.save / "settings.csv");
    EXPECT_NE(saved.find("volume_music\t0.0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("volume_sound\t0.0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("framerate\t30.0\n"), std::string::npos) << saved;
}

// The shipped channel, cell and synapse scripts load at start-up, each on
// its own line in index order (one per update: the cell registry's loading
// stage takes one script per step), before the game is initialized, and
// none logs an error.
TEST_F(WindowGame, EveryShippedChannelCellAndSynapseScriptLoadsBeforeTheGameIsInitialized) {
    Game game;
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    const std::string log = game.log();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    size_t last = log.find("cells/scripts.txt");
    ASSERT_NE(last, std::string::npos);
    const fs::path data = fs::path(VT_SOURCE_DIR) / "data";
    int loaded = 0;
    for (const auto& [folder, what] : std::vector<std::pair<std::string, std::string>>{
             {"channels", "ion channel"}, {"cells", "cell"}, {"synapses", "synapse"}}) {
        std::istringstream index(readAll(data / folder / "scripts.txt"));
        std::string name;
        while (std::getline(index, name)) {
            if (name.empty()) continue;
            const std::string line = "| loading " + what + " script '" + name + "'\n";
            const size_t at = log.find(line);
            ASSERT_NE(at, std::string::npos) << line;
            EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "twice: " << line;
            EXPECT_GT(at, last) << line;
            last = at;
            ++loaded;
        }
    }
    EXPECT_GE(loaded, 20);
    EXPECT_LT(last, log.find("game is initialized"));
    game.keys("ctrl+q");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

// The player's road to the map: a key, PLAY, the world map. Holding M there
// logs the cursor's map coordinates, which only the map does.
TEST_F(WindowGame, PlayOpensTheWorldMapAndItsDotStartsTheLevel) {
    Game game;
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv", settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\n"));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    game.keys("space");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The PLAY button stands at the middle of the screen, a little below.
    game.click(512, 422);
    game.hold("m", 0.5);
    ASSERT_TRUE(game.waitFor("| cursor map coords : ", 20)) << game.log();
    // The picture has opened to its full size by now.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string shot = game.screenshot();
    ASSERT_FALSE(shot.empty()) << game.log();
    Bitmap bmp;
    ASSERT_TRUE(bmp.load(shot)) << shot;
    ASSERT_EQ(bmp.width, 1024);
    vt_test::SaveShotFile(shot, "world_map.bmp");
    // The 768 by 448 picture is centred on the screen: its water fills the
    // middle, and the backdrop beside it stays dark.
    const int inner = bmp.sea(512 - 300, 384 - 180, 512 + 300, 384 + 180);
    EXPECT_GT(inner, 600 * 360 * 6 / 10) << "the world map's sea";
    EXPECT_EQ(bmp.sea(0, 300, 100, 468), 0) << "nothing left of the picture";
    EXPECT_GT(bmp.bright(512 - 150, 160 - 40, 512 + 150, 160), 40) << "the caption above the picture";
    fs::remove(shot);

    // The Shallows dot stands at (-0.35, 0.2) of the picture's half size from
    // its centre: (512 - 0.35 * 384, 384 + 0.2 * 224).
    game.click(378, 429);
    ASSERT_TRUE(game.waitFor("making new game 'shallows/level.mc'", 20)) << game.log();
    ASSERT_TRUE(game.waitFor("&&&&&&&&&& level load &&&&&&&&&&", 20)) << game.log();
    ASSERT_TRUE(game.waitFor("ENCLOSING LEVEL 24 , 24", 20)) << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as", 20)) << game.log();
    // The player stands on the room file's "start" marker.
    std::smatch marker, placed;
    const std::string room = readAll(fs::path(VT_SOURCE_DIR) / "data/levels/shallows/room.json");
    ASSERT_TRUE(std::regex_search(room, marker, std::regex(R"re("marker":\[[^\]]*"start",(-?[0-9.]+),(-?[0-9.]+))re")));
    const std::string log = game.log();
    ASSERT_TRUE(std::regex_search(log, placed, std::regex(R"re(setting player creature as .* at (-?[0-9.]+), (-?[0-9.]+))re")))
        << log;
    EXPECT_NEAR(std::stof(placed[1]), std::stof(marker[1]), 1.0f);
    EXPECT_NEAR(std::stof(placed[2]), std::stof(marker[2]), 1.0f);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string levelShot = game.screenshot();
    ASSERT_FALSE(levelShot.empty()) << game.log();
    vt_test::SaveShotFile(levelShot, "level_start.bmp");
    fs::remove(levelShot);

    // Escape asks to return to the main menu; YES (left of the centre) ends
    // the level and the map shows again.
    game.keys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    game.click(512 - 270 + 125, 384);
    ASSERT_TRUE(game.waitFor("ending game mode", 20)) << game.log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string back = game.screenshot();
    Bitmap again;
    ASSERT_TRUE(again.load(back)) << back;
    EXPECT_GT(again.sea(512 - 300, 384 - 180, 512 + 300, 384 + 180), 600 * 360 * 6 / 10) << "the map again";
    fs::remove(back);

    game.keys("ctrl+q");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    EXPECT_EQ(game.log().find("ERROR"), std::string::npos) << game.log();
}
