// Runs a shell command line from a test and gives back what it printed and
// how it ended: the runners' and tools' tests read both.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vt_test {

struct CommandRun {
    // The exit status, or -1 when the command did not exit by itself (a
    // signal ended it) or could not be started.
    int status = -1;
    // All of its standard output.
    std::string out;
};

inline CommandRun RunCommand(const std::string& command) {
    CommandRun r;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

}  // namespace vt_test
