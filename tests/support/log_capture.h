// Captures what the game logs, for tests that check its messages.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vt_test {

// Captures the log lines written while it lives.
struct LogCapture {
    LogCapture() { testing::internal::CaptureStdout(); }
    std::string Text() {
        if (!done) {
            text = testing::internal::GetCapturedStdout();
            done = true;
        }
        return text;
    }
    int Count(const std::string& needle) {
        const std::string t = Text();
        int n = 0;
        for (size_t at = t.find(needle); at != std::string::npos; at = t.find(needle, at + 1)) ++n;
        return n;
    }
    ~LogCapture() { Text(); }
    std::string text;
    bool done = false;
};

}  // namespace vt_test
