#include "core/fatal.h"

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void hostPrint(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

namespace {

// Everything below runs from the signal handler as well as from hostError,
// so it uses only async-signal-safe calls: write(2), read(2) and _exit(2).

void writeAll(int fd, const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (w == 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void writeText(int fd, const char* s) { writeAll(fd, s, std::strlen(s)); }

// Reads one command line of at most 255 characters from standard input.
// Returns its length including the line end, or 0 at end of input or when
// no line end came within the limit.
size_t readCommand(char* line, size_t size) {
    size_t n = 0;
    while (n + 1 < size) {
        char c;
        ssize_t r = ::read(STDIN_FILENO, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return 0;
        line[n++] = c;
        if (c == '\n') {
            line[n] = 0;
            return n;
        }
    }
    return 0;
}

// The fatal error report and the debugger stop: the message, an empty
// call-stack line, the debug marker (the game never sets a debug context, so
// it holds the formatter's text for an absent string), then commands from
// standard input.
[[noreturn]] void debuggerStop(const char* message, size_t length) {
    for (;;) {
        writeText(STDOUT_FILENO, "Mardovan Runtime Error : ");
        writeAll(STDOUT_FILENO, message, length);
        writeText(STDOUT_FILENO, "\n\n");
        writeText(STDERR_FILENO, "{{~~(null)~~}}\n\n");
        bool resume = false;
        while (!resume) {
            char line[256];
            size_t n = readCommand(line, sizeof line);
            if (n == 0) ::_exit(255);
            switch (line[0]) {
            case 'q': ::_exit(0);
            case '?': break;
            case 'e':
            case 'l':
            case 'r':
            case 's': resume = true; break;
            default:
                writeText(STDOUT_FILENO, "????? ");
                writeAll(STDOUT_FILENO, line, n - 1);
                writeText(STDOUT_FILENO, " ?????");
                ::_exit(255);
            }
        }
    }
}

// Linux numbers (SIGBUS is 7 here), so the handler names by constant.
extern "C" void sighandler(int sig) {
    const char* name = "Unknown signal";
    switch (sig) {
    case SIGILL: name = "Illegal instruction"; break;
    case SIGFPE: name = "Floating point exception"; break;
    case SIGBUS: name = "Bus error"; break;
    case SIGSEGV: name = "Memory access violation"; break;
    default: break;
    }
    debuggerStop(name, std::strlen(name));
}

}  // namespace

[[noreturn]] void hostError(const std::string& message) {
    std::fflush(stdout);
    if (message.empty()) std::_Exit(0);
    std::fflush(stderr);
    debuggerStop(message.data(), message.size());
}

[[noreturn]] void hostDieUncaught() {
    std::fflush(stdout);
    writeText(STDOUT_FILENO, "Mardovan Runtime Error : Uncaught Mardovan Exception\n\n");
    ::_exit(255);
}

void hostInstallSignalHandlers() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = sighandler;
    sigemptyset(&sa.sa_mask);
    // A second fault inside the handler takes the default action instead of
    // looping.
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : {SIGILL, SIGFPE, SIGBUS, SIGSEGV}) sigaction(sig, &sa, nullptr);
}
