// Which X display a test program's windows go to, and that no other window
// test uses it at the same time. Linked into every test program; it acts
// before main, so the game a test starts, xdotool and the test's own windows
// all see the same DISPLAY.
//
// tools/test.sh starts one Xvfb per job and hands ctest a resource file that
// lists them; ctest gives each window test one ("display" resources, whose
// ids are the display numbers) in CTEST_RESOURCE_GROUP_0_DISPLAY, e.g.
// "id:91,slots:1", and two window tests never share a display. Without the
// resource file (ctest run by hand) the window tests share the DISPLAY they
// were given, and an exclusive lock on a file named after it lets only one of
// them drive it at a time: a second game would take the first one's focus,
// pointer and keys.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The display number ctest gave this test, "" when it gave none.
std::string allocatedDisplay() {
    const char* groups = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAY");
    if (!groups || !given) return "";
    const std::string text = given;
    const std::string key = "id:";
    const size_t at = text.find(key);
    if (at == std::string::npos) return "";
    const size_t end = text.find(',', at);
    return text.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

// Whether this run takes a display: ctest runs one test per process with a
// filter naming it, and window suites' names start with "Window"; a program
// run by hand with no filter may reach its window tests too. Listing the
// tests (at build time) opens no window.
bool runsWindowTests() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (line.find("--gtest_list_tests") != std::string::npos) return false;
    const std::string filter = "--gtest_filter=";
    const size_t at = line.find(filter);
    if (at == std::string::npos) return true;
    return line.compare(at + filter.size(), 6, "Window") == 0 || line.compare(at + filter.size(), 7, "*Window") == 0;
}

// The windows of a window test and of the games it starts ask for no
// multisampling, unless the run says otherwise: software GL spends most of a
// frame on the samples, and on two cores the games' drawing is most of the
// test command's work. The tests read colours inside shapes, not their
// smoothed edges. Two keep the player's four samples: the start-up test's
// game and the live bubbles, whose kept picture was drawn with them.
void askForNoSamples() { setenv("VT_GL_SAMPLES", "0", 0); }

const bool kDisplayTaken = [] {
    const std::string given = allocatedDisplay();
    if (!given.empty()) {
        setenv("DISPLAY", (":" + given).c_str(), 1);
        askForNoSamples();
        return true;
    }
    const char* display = std::getenv("DISPLAY");
    if (!runsWindowTests()) {
        // A game a window test drives keeps its times only with the cores it
        // needs; the other tests take what it leaves.
        if (std::getenv("VT_TESTS_YIELD_TO_WINDOWS")) (void)!::nice(10);
        return false;
    }
    if (!display) return false;
    askForNoSamples();
    std::string name = "/tmp/.vt-window-tests-";
    for (const char* c = display; *c; ++c) name += (*c == '/' || *c == ':') ? '_' : *c;
    // Held until the process ends; the kernel lets go of it then, also after
    // a crash.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
}();

}  // namespace
