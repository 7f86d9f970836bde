// A child process whose files may not grow past a small limit: a full disc,
// for tests of writes cut short.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <functional>
#include <string>

#include "tests/support/child_process.h"

namespace vt_test {

// Runs body in a child process whose files may not grow past limitBytes,
// with the signal that limit raises ignored, so writes fail instead. What
// the child logs goes to logPath. The body's result is the child's exit
// status, which this returns (-1 when the child did not end normally).
inline int RunWithFileSizeLimit(size_t limitBytes, const std::string& logPath, const std::function<int()>& body) {
    return RunInChild(
        logPath,
        [limitBytes] {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(limitBytes);
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        body);
}

// Inside such a child: files may grow as far as before again.
inline void LiftFileSizeLimit() {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace vt_test
