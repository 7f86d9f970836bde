// A test body run in a forked child process, for what must not touch the
// test process itself: a lowered limit, another user, a signal's default.
#pragma once

#include <fcntl.h>
#include <grp.h>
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

// The user and group a root test process becomes in a child: one that owns
// nothing of the test's.
inline constexpr uid_t kNobody = 65534;

// Runs body in a child process under another user when this one is root
// (whose rights pass every permission), with what it logs going to
// logPath; the body's result is the child's exit status, which this
// returns (-1 when the child did not end normally or could not drop root).
inline int RunUnprivileged(const std::string& logPath, const std::function<int()>& body) {
    return RunInChild(
        logPath,
        [] {
            return ::geteuid() != 0 ||
                   (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
        },
        body);
}

}  // namespace vt_test
