#include "core/worker.h"

#include <system_error>
#include <utility>

c_Worker::~c_Worker() { p_Wait(); }

void c_Worker::p_Start(std::function<void()> work) {
    p_Wait();
    m_work = std::move(work);
    m_ended.store(false, std::memory_order_relaxed);
    try {
        m_thread = std::thread([this] {
            m_work();
            // Everything the work wrote is seen by whoever sees this.
            m_ended.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had (the process is at its limit): the work is
        // done the slow way rather than not at all.
        m_thread = std::thread();
        m_work();
        m_ended.store(true, std::memory_order_release);
    }
}

bool c_Worker::p_Done() {
    if (!m_ended.load(std::memory_order_acquire)) return false;
    if (m_thread.joinable()) m_thread.join();
    return true;
}

void c_Worker::p_Wait() {
    if (m_thread.joinable()) m_thread.join();
}
