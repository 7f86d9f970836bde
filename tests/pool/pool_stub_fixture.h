// The pool client against the HTTPS stub: the settings point at the stub
// (host, key, CA, suffix), a real client and name list are made with the
// game's own transfer limits (a busy machine may need seconds for a
// handshake; a test of a time-out shortens them itself), the frame clock is
// the test's, and everything logged is kept. Every test ends with no transfer left and with the key
// absent from the log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pool/creatureserver.h"
#include "pool/httpclient.h"
#include "scene2d/timekeeper.h"
#include "shell/options.h"
#include "tests/support/fake_clock.h"
#include "tests/support/pool_stub.h"

namespace vt_test {

// A total time-out for the tests of one, and how long the stub then holds
// its answer: so much longer that only the time-out can end the transfer,
// however slow the machine.
inline constexpr int32_t kShortTotalMs = 3000;
inline constexpr int kHeldAnswerMs = 120000;

class PoolStubTest : public testing::Test {
protected:
    // The test pool, made to exist in every stub.
    static inline const std::string kPool = "pooltest";
    static std::string Bucket(const std::string& pool) { return pool + kPoolTestSuffix; }

    void SetUp() override {
        if (!PoolStubMissing().empty()) GTEST_SKIP() << PoolStubMissing();
        testing::internal::CaptureStdout();
        capturing_ = true;
        c_Options::m_Init();
        c_Options::m_Set2(c_Options::m_POOL, c_Options::m_DEFAULT_POOL, false);
        c_Options::m_Set2(c_Options::m_POOL_KEY, kPoolTestKey, false);
        c_Options::m_Set2(c_Options::m_POOL_SUFFIX, kPoolTestSuffix, false);
        c_Options::m_Set2(c_Options::m_POOL_CA_FILE, PoolStubCerts::Get().ca.string(), false);
        c_HttpRequest::m_RestoreLimits();
        FakeClock::Install(1000, 0);
        c_TimeKeeper::m_Init(60);
        c_CreatureServer::m_Initialize();
        c_CreatureEntryHelper::m_Initialize();
    }
    void TearDown() override {
        bb_httpclient_AbortAll();
        EXPECT_EQ(bb_httpclient_InFlight(), 0);
        c_CreatureEntryHelper::m_main.reset();
        c_CreatureServer::m_main.reset();
        c_TimeKeeper::m_main.reset();
        FakeClock::Uninstall();
        c_HttpRequest::m_RestoreLimits();
        c_Options::m_main.reset();
        stub.reset();
        if (capturing_) {
            const std::string& log = Log();
            testing::internal::GetCapturedStdout();
            capturing_ = false;
            EXPECT_EQ(log.find(kPoolTestKey), std::string::npos) << "the key reached the log";
            if (HasFailure()) std::fprintf(stderr, "%s", log.c_str());
        }
    }

    // Starts the stub (the test pool and the public pool exist) and points
    // the host setting at it.
    void StartStub(PoolStub::Options options) {
        options.buckets.push_back(Bucket(kPool));
        options.buckets.push_back(Bucket(c_Options::m_DEFAULT_POOL));
        stub = std::make_unique<PoolStub>();
        const std::string why = stub->Start(options);
        ASSERT_EQ(why, "");
        c_Options::m_Set2(c_Options::m_POOL_HOST, stub->Host(), false);
    }

    // Everything logged since the test began.
    const std::string& Log() {
        if (capturing_) {
            log_ += testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
        }
        return log_;
    }
    // How often the log holds the text.
    int Count(const std::string& text) {
        const std::string& log = Log();
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    // Runs the completion poll until done() holds; false after seconds.
    static bool PollUntil(const std::function<bool()>& done, int seconds = kPoolStubWaitSeconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (true) {
            c_CreatureServer::m_Update();
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static bool Finish(const Ref<c_HttpRequest>& request, int seconds = kPoolStubWaitSeconds) {
        return PollUntil([&] { return request && request->m_finished; }, seconds);
    }
    // One update of the game as far as the pool goes: the frame clock moves
    // on by ms, finished requests are delivered, the name list steps.
    static void Update(int32_t ms) {
        FakeClock::now += ms;
        c_TimeKeeper::m_Update();
        bb_httpclient_UpdateAsyncEvents();
        c_CreatureEntryHelper::m_Update();
    }
    // Updates without moving the clock until the name list leaves waiting.
    static bool FetchEnds(int seconds = kPoolStubWaitSeconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (c_CreatureEntryHelper::m_IsFetchWaiting()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Update(0);
        }
        return true;
    }

    std::unique_ptr<PoolStub> stub;

private:
    bool capturing_ = false;
    std::string log_;
};

}  // namespace vt_test
