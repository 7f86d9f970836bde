// Runs a function in a forked child with the given standard input and
// collects its exit status and output, for the paths that end the process.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

// Exactly one of status and signal is filled in for a child that ended: status keeps -1 after a
// signal, and signal keeps 0 after a normal exit.
struct ChildResult {
    bool exited = false;
    int status = -1;  // exit status when exited
    int signal = 0;   // terminating signal otherwise
    std::string out;
    std::string err;
};

inline std::string readFd(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
}

// The streams are temporary files, not pipes, so the child can write any amount while the parent
// sits in waitpid.
inline ChildResult runChild(const std::function<void()>& body, const std::string& input = "") {
    char outName[] = "/tmp/vt_child_outXXXXXX";
    char errName[] = "/tmp/vt_child_errXXXXXX";
    char inName[] = "/tmp/vt_child_inXXXXXX";
    int outFd = ::mkstemp(outName), errFd = ::mkstemp(errName), inFd = ::mkstemp(inName);
    // The input is written in full and rewound before the fork, because the child inherits the
    // file offset and would otherwise read end of file at once.
    if (::write(inFd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
    ::lseek(inFd, 0, SEEK_SET);
    // Text still buffered here would be copied into the child and appear in its captured output.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(inFd, STDIN_FILENO);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        // A body that returns gives status 111, so the caller can see that it did not end the
        // process itself.
        body();
        std::fflush(stdout);
        ::_exit(111);
    }
    ChildResult r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exited = WIFEXITED(status);
    if (r.exited) r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    ::lseek(outFd, 0, SEEK_SET);
    ::lseek(errFd, 0, SEEK_SET);
    r.out = readFd(outFd);
    r.err = readFd(errFd);
    ::close(outFd);
    ::close(errFd);
    ::close(inFd);
    ::unlink(outName);
    ::unlink(errName);
    ::unlink(inName);
    return r;
}
