// One piece of work on a thread of its own, for work the main thread must
// not wait for (a file's check, a large text's digest). The work touches
// only what it was given: it never logs and never calls into game objects,
// and whoever started it reads its results only once p_Done answers true
// (or p_Wait returned), when the work has published them whole.
//
// A worker is joined, never detached: p_Wait, p_Done once the work ended,
// and the destructor join the thread. Main thread only (the work itself
// aside).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class c_Worker {
public:
    c_Worker() = default;
    c_Worker(const c_Worker&) = delete;
    c_Worker& operator=(const c_Worker&) = delete;
    // Waits for work still running.
    ~c_Worker();

    // Runs work on a new thread; when no thread can be made, here and now.
    // Work still running is waited for first.
    void p_Start(std::function<void()> work);
    // Whether no work runs: none was started, or it has ended (then the
    // thread is joined and the work's results may be read).
    bool p_Done();
    // Waits for the work to end (joins its thread).
    void p_Wait();

private:
    std::function<void()> m_work;  // the thread's alone while it runs
    std::thread m_thread;
    std::atomic<bool> m_ended{true};
};
