/*
 * Prints console lines and ends the process in its different ways. A runtime error prints a report
 * and then waits for commands on standard input, a fatal signal writes a similar report with raw
 * writes, and an uncaught exception prints a fixed one. The exits skip destructors and exit
 * handlers, so buffered output is flushed by hand before them.
 */
#include "engine/core/fatal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void hostPrint(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

namespace {

// The debugger stop after a fatal error. The game never sets a debug context,
// so the marker shows the formatter's text for an absent string.
[[noreturn]] void debuggerStop(const std::string& message) {
    for (;;) {
        std::printf("Mardovan Runtime Error : %s\n\n", message.c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "{{~~%s~~}}\n\n", "(null)");
        std::fflush(stderr);
        bool resume = false;
        // '?' reads another line, and e, l, r or s leaves this loop so that the report is printed
        // again. 'q' exits with 0, anything else with 255.
        while (!resume) {
            char line[256];
            // End of input ends the process too, so a run without a console cannot wait here
            // forever.
            if (!std::fgets(line, sizeof line, stdin)) std::_Exit(-1 & 0xff);
            size_t n = std::strlen(line);
            // No line end means the line was too long for the buffer or was cut off by the end of
            // input.
            if (n == 0 || line[n - 1] != '\n') std::_Exit(-1 & 0xff);
            switch (line[0]) {
            case 'q': std::_Exit(0);
            case '?': break;
            case 'e': case 'l': case 'r': case 's': resume = true; break;
            default:
                line[n - 1] = 0;
                std::printf("????? %s ?????", line);
                std::fflush(stdout);
                std::_Exit(-1 & 0xff);
            }
        }
    }
}

void writeAll(int fd, const char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        // write may take fewer bytes than asked, so the rest is sent in further rounds; an error
        // gives up quietly.
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

extern "C" void sighandler(int sig) {
    // Only async-signal-safe calls here: write(2) and _exit(2). The debugger
    // stop is not attempted from inside a signal handler.
    const char* name = "Unknown signal";
    switch (sig) {
    case SIGILL: name = "Illegal instruction"; break;
    case SIGFPE: name = "Floating point exception"; break;
    case SIGBUS: name = "Bus error"; break;
    case SIGSEGV: name = "Memory access violation"; break;
    default: break;
    }
    writeAll(STDOUT_FILENO, "Mardovan Runtime Error : ");
    writeAll(STDOUT_FILENO, name);
    writeAll(STDOUT_FILENO, "\n\n");
    writeAll(STDERR_FILENO, "{{~~(null)~~}}\n\n");
    ::_exit(255);
}

}  // namespace

[[noreturn]] void hostError(const std::string& message) {
    if (message.empty()) {
        std::fflush(stdout);
        std::_Exit(0);
    }
    debuggerStop(message);
}

[[noreturn]] void hostDieUncaught() {
    std::printf("Mardovan Runtime Error : Uncaught Mardovan Exception\n\n");
    std::fflush(stdout);
    std::_Exit(-1 & 0xff);
}

void hostInstallSignalHandlers() {
    std::signal(SIGILL, sighandler);
    std::signal(SIGFPE, sighandler);
    std::signal(SIGBUS, sighandler);
    std::signal(SIGSEGV, sighandler);
}
