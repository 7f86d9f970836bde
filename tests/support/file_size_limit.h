// A child process whose files may not grow past a small limit: a full disc,
// for tests of writes cut short.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace vt_test {

// Runs body in a child process whose files may not grow past limitBytes,
// with the signal that limit raises ignored, so writes fail instead. What
// the child logs goes to logPath. The body's result is the child's exit
// status, which this returns (-1 when the child did not end normally).
inline int RunWithFileSizeLimit(size_t limitBytes, const std::string& logPath, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) ::dup2(log, STDOUT_FILENO);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(limitBytes);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
        const int status = body();
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Inside such a child: files may grow as far as before again.
inline void LiftFileSizeLimit() {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace vt_test
