// A test body run in a forked child process, for what must not touch the
// test process itself: a lowered limit, another user, a signal's default.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace vt_test {

// Runs body in a child process whose standard output goes to logPath,
// after prepare (which the child leaves with status 100 when it answers
// false). The body's result is the child's exit status, which this
// returns (-1 when the child did not end normally).
inline int RunInChild(const std::string& logPath, const std::function<bool()>& prepare,
                      const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) ::dup2(log, STDOUT_FILENO);
        if (!prepare()) ::_exit(100);
        const int status = body();
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace vt_test
