// A pipe standing where the game reads one of its files, and a watch over
// it. A plain open of a pipe waits for a writer, so a reader that does not
// guard against one would hold its test for ever: the watch lets such a
// reader go (a writer's open and close give it an empty read) once a
// generous bound has passed, and says so, and the test fails with a
// message instead of hanging. A reader that never waits is never touched.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace vt_test {

// Makes a pipe at path; whether it was made.
inline bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

class FifoWatch {
public:
    // Far more than any reader that does not wait takes.
    static constexpr std::chrono::seconds kBound{30};

    explicit FifoWatch(std::filesystem::path path) : path_(std::move(path)), watcher_([this] { Watch(); }) {}
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;
    ~FifoWatch() { Stop(); }

    // Ends the watch; whether it had to let a reader waiting on the pipe go.
    bool Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        woken_.notify_all();
        if (watcher_.joinable()) watcher_.join();
        return released_;
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!woken_.wait_for(lock, kBound, [this] { return done_; })) {
            // A writer's open succeeds only while a reader has the pipe open
            // or waits in its open.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            released_ = true;
            ::close(fd);
        }
    }

    std::filesystem::path path_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool done_ = false;
    bool released_ = false;
    // Last, so it starts once the rest is set.
    std::thread watcher_;
};

}  // namespace vt_test
