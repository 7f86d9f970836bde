// What the seeded random walks through the editors share: the dice, the
// record of the numbered actions with what each did in the player's words,
// the report of a failure (the seed, the actions, the line that replays the
// walk, the log's last lines), the note a crash prints (from a signal
// handler, or from the sanitizers' death callback in a sanitized build, whose
// handlers report first), and the tally of the kinds of action a walk took,
// so a walk can say which of the kinds it knows it never took.
#pragma once

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/chords.h"
#include "tests/support/gestures.h"
#include "tests/support/sanitized.h"

#ifdef VT_TEST_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace vt_test {

// ---------------------------------------------------------------- the dice

// The walk's own dice, apart from the game's random generator: the same
// seed gives the same throws on every machine.
class WalkDice {
public:
    void Seed(uint32_t seed) { gen_.seed(seed); }
    // 0 to n - 1; 0 for n of 1 or less.
    int32_t Below(int32_t n) { return n <= 1 ? 0 : static_cast<int32_t>(gen_() % static_cast<uint32_t>(n)); }
    float Between(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(gen_() >> 8) / 16777216.0f; }
    bool Chance(int32_t percent) { return Below(100) < percent; }
    // One element of a list that is not empty.
    template <class List>
    const typename List::value_type& Pick(const List& list) {
        return *std::next(list.begin(), Below(static_cast<int32_t>(list.size())));
    }
    // An index drawn by the weights; -1 when they are all 0.
    int32_t ByWeight(const std::vector<int32_t>& weights) {
        int32_t total = 0;
        for (int32_t w : weights) total += w;
        if (total <= 0) return -1;
        int32_t roll = Below(total);
        for (size_t i = 0; i < weights.size(); ++i) {
            if (roll < weights[i]) return static_cast<int32_t>(i);
            roll -= weights[i];
        }
        return -1;
    }
    Gesture AnyGesture() { return kGestures[Below(3)]; }
    ChordTiming AnyTiming() { return kChordTimings[Below(3)]; }

private:
    std::mt19937 gen_;
};

inline std::string GestureWord(Gesture g) {
    switch (g) {
    case Gesture::Tap: return "tap";
    case Gesture::SlowClick: return "click";
    case Gesture::HeldPress: return "held press";
    }
    return "click";
}

inline std::string ChordWord(ChordTiming t) {
    switch (t) {
    case ChordTiming::OneUpdate: return "within one update";
    case ChordTiming::TwoUpdates: return "over two updates";
    case ChordTiming::Held: return "held";
    }
    return "?";
}

// ---------------------------------------------------------------- the record

// How a walk is run again: the variables that give its seed and its number
// of actions, and the test that reads them.
struct WalkReplay {
    const char* seedVariable;
    const char* actionsVariable;
    std::string filter;
};

// The numbered actions of one walk, each with what it did, and the log's
// last lines; the text of a failure's report and of a crash's note.
class WalkRecord {
public:
    // Log lines kept to show with a failure.
    static constexpr size_t kLogTail = 40;

    WalkRecord(std::string walk, WalkReplay replay) : walk_(std::move(walk)), replay_(std::move(replay)) {}

    void Start(uint32_t seed) {
        seed_ = seed;
        actions_.clear();
        logTail_.clear();
        refresh();
    }
    uint32_t Seed() const { return seed_; }
    // Actions begun so far.
    int32_t Actions() const { return static_cast<int32_t>(actions_.size()); }

    // The next action, of the kind given.
    void Begin(const std::string& kind) {
        actions_.push_back(std::to_string(actions_.size() + 1) + ": " + kind + ":");
        refresh();
    }
    // What the action did, in the player's words, added to it.
    void Note(const std::string& part) {
        if (actions_.empty()) Begin("before the first action");
        std::string& doing = actions_.back();
        doing += (doing.back() == ':' ? " " : ", then ") + part;
        refresh();
    }
    // Whether the action being played has noted anything yet.
    bool Noted() const { return !actions_.empty() && actions_.back().back() != ':'; }

    // Lines of the game's log, of which the last few are kept.
    void KeepLog(const std::string& text) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            logTail_.push_back(line);
            if (logTail_.size() > kLogTail) logTail_.pop_front();
        }
        refresh();
    }

    std::string Replay() const {
        return std::string(replay_.seedVariable) + "=" + std::to_string(seed_) + " " + replay_.actionsVariable + "=" +
               std::to_string(actions_.size()) + " build/bin/test_editors --gtest_filter='" + replay_.filter + "'";
    }
    std::string Listing() const {
        std::string out;
        for (const std::string& a : actions_) out += "  " + a + "\n";
        return out;
    }
    // A failure's report: the problem found after the last action, the
    // actions that led to it, how to replay them and the log's last lines.
    std::string Report(const std::string& problem) const {
        std::string out = walk_ + ", seed " + std::to_string(seed_) + ", after action " +
                          std::to_string(actions_.size()) + ": " + problem + "\nThe actions:\n" + Listing() +
                          "Replay: " + Replay() + "\nThe log's last lines:\n";
        for (const std::string& l : logTail_) out += "  " + l + "\n";
        return out;
    }
    // What a crash prints: the report so far.
    const std::string& CrashNote() const { return crash_; }

private:
    void refresh() { crash_ = "\n" + Report("the program crashed"); }

    std::string walk_;
    WalkReplay replay_;
    uint32_t seed_ = 0;
    std::vector<std::string> actions_;
    std::deque<std::string> logTail_;
    std::string crash_;
};

// While it lives, a crash of the program prints the record's note: from a
// handler of the crash's signal, which then lets the signal end the program
// as it would have, or, in a sanitized build, from the sanitizers' death
// callback, after their own report.
class WalkCrashNote {
public:
    explicit WalkCrashNote(const WalkRecord& record) {
        active() = &record;
#ifdef VT_TEST_SANITIZED
        __sanitizer_set_death_callback(write);
#else
        for (int sig : kSignals) saved_.push_back(std::signal(sig, onSignal));
#endif
    }
    ~WalkCrashNote() {
#ifdef VT_TEST_SANITIZED
        __sanitizer_set_death_callback(nullptr);
#else
        for (size_t i = 0; i < saved_.size(); ++i) std::signal(kSignals[i], saved_[i]);
#endif
        active() = nullptr;
    }
    WalkCrashNote(const WalkCrashNote&) = delete;
    WalkCrashNote& operator=(const WalkCrashNote&) = delete;

private:
    static const WalkRecord*& active() {
        static const WalkRecord* record = nullptr;
        return record;
    }
    static void write() {
        const WalkRecord* record = active();
        if (!record) return;
        const std::string& note = record->CrashNote();
        const ssize_t written = ::write(STDERR_FILENO, note.data(), note.size());
        (void)written;
    }
#ifndef VT_TEST_SANITIZED
    static constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
    static void onSignal(int sig) {
        write();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    std::vector<void (*)(int)> saved_;
#endif
};

// ---------------------------------------------------------------- the tally

// The kinds of action a walk took: a kind counts once its action did what
// it is for (a room loaded, a limb carried and let go), not when it only
// began.
class WalkTally {
public:
    void Took(const std::string& kind) { ++counts_[kind]; }
    int32_t Count(const std::string& kind) const {
        const auto it = counts_.find(kind);
        return it == counts_.end() ? 0 : it->second;
    }
    void Add(const WalkTally& other) {
        for (const auto& [kind, n] : other.counts_) counts_[kind] += n;
    }
    // The kinds of the list never taken, as "a, b"; "" when each was.
    std::string Missing(const std::vector<std::string>& kinds) const {
        std::string out;
        for (const std::string& k : kinds)
            if (Count(k) == 0) out += (out.empty() ? "" : ", ") + k;
        return out;
    }
    // Each kind of the list with the times it was taken.
    std::string Line(const std::vector<std::string>& kinds) const {
        std::string out;
        for (const std::string& k : kinds) out += (out.empty() ? "" : ", ") + k + " " + std::to_string(Count(k));
        return out;
    }

private:
    std::map<std::string, int32_t> counts_;
};

}  // namespace vt_test
