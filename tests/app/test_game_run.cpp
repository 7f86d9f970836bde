// The window tests' own screenshot: a picture a test looks at answers a
// press of Ctrl+P sent after the input before it, never a late picture of
// an earlier press (one pressed again because the game was slow to answer).
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::kShotBegun;
using vt_test::ShotPresses;

// A picture begun for that many presses, and one saved, as the game logs
// them.
std::string begun(int presses = 1) {
    return std::string("| P read ") + std::to_string(presses) + (presses == 1 ? " time" : " times") +
           " for the next screenshot\n| " + kShotBegun + "\n| saving the screenshot...\n";
}
std::string saved(const std::string& path) { return std::string("| ") + vt_test::kShotSaved + path + "'\n"; }
// A picture's line that tells no presses.
const std::string kPlainBegun = std::string("| ") + kShotBegun + "\n";

struct AnswerCase {
    const char* name;
    std::string log;  // written since the request began
    size_t earlier;   // presses sent before the request and not told then
    const char* answer;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

const AnswerCase kAnswerCases[] = {
    {"TheAnswer", begun() + saved("/a.bmp"), 0, "/a.bmp"},
    {"NotYetBegun", "| a line\n", 0, ""},
    {"BegunNotYetSaved", begun(), 0, ""},
    {"PathStillBeingWritten", begun() + "| screenshot saved to '/a.b", 0, ""},
    // Drawn in a frame that began before the request.
    {"SavedButBegunBeforeTheRequest", saved("/old.bmp") + begun() + saved("/new.bmp"), 0, "/new.bmp"},
    {"OnlyAPictureBegunBeforeTheRequest", saved("/old.bmp"), 0, ""},
    // The late picture of a press sent before the request comes first.
    {"OnlyTheLatePicture", begun() + saved("/late.bmp"), 1, ""},
    {"TheLatePictureThenTheAnswer", begun() + saved("/late.bmp") + begun() + saved("/mine.bmp"), 1, "/mine.bmp"},
    {"TwoLatePicturesThenTheAnswer",
     begun() + saved("/late1.bmp") + begun() + saved("/late2.bmp") + begun() + saved("/mine.bmp"), 2, "/mine.bmp"},
    // A request pressed twice, both answered: the newer picture.
    {"TheNewestOfTwoAnswers", begun() + saved("/first.bmp") + begun() + saved("/second.bmp"), 0, "/second.bmp"},
    // Read in one update, a late press and the request's own share a
    // picture drawn after both.
    {"APictureOfTheLatePressAndTheRequestsOwn", begun(2) + saved("/shared.bmp"), 1, "/shared.bmp"},
    {"OnePictureOfTwoLatePressesThenTheAnswer", begun(2) + saved("/late.bmp") + begun() + saved("/mine.bmp"), 2,
     "/mine.bmp"},
    {"OnlyAPictureOfTwoLatePresses", begun(2) + saved("/late.bmp"), 2, ""},
    {"ALineThatTellsNoPressesAnswersOne", kPlainBegun + saved("/late.bmp") + begun() + saved("/mine.bmp"), 1,
     "/mine.bmp"},
};

class ShotAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(ShotAnswer, IsAPictureOfTheRequestsOwnPress) {
    const AnswerCase& c = GetParam();
    EXPECT_EQ(vt_test::shotAnswerIn(c.log, c.earlier), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Logs, ShotAnswer, testing::ValuesIn(kAnswerCases), vt_test::NameOf(&AnswerCase::name));

struct ReadCase {
    const char* name;
    std::string log;
    size_t presses;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const ReadCase kReadCases[] = {
    {"NoPicture", "| a line\n" + saved("/a.bmp"), 0},
    {"OnePress", begun(1), 1},
    {"ThreePressesInOneUpdate", begun(3), 3},
    {"ALineThatTellsNone", kPlainBegun, 1},
    {"TwelvePresses", begun(12), 12},
    {"SeveralPictures", begun(2) + saved("/a.bmp") + kPlainBegun + begun(1), 4},
};

class ShotPressesRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ShotPressesRead, AreThePressesThePicturesLinesTell) {
    EXPECT_EQ(vt_test::shotPressesReadIn(GetParam().log), GetParam().presses);
}

INSTANTIATE_TEST_SUITE_P(Logs, ShotPressesRead, testing::ValuesIn(kReadCases), vt_test::NameOf(&ReadCase::name));

// The pictures tell the oldest presses waiting as read, as many as their
// lines say; a press untold for the screenshot's whole bound is taken for
// lost.
struct PressStep {
    bool press;      // a press sent, else a look at the log
    int ms;          // from the start
    size_t read;     // a look: the presses the pictures of the whole log tell
    size_t waiting;  // a look: the presses it finds waiting
};

struct PressCase {
    const char* name;
    std::vector<PressStep> steps;
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

constexpr int kBoundMs = vt_test::kShotSeconds * 1000;

PressStep press(int ms) { return {true, ms, 0, 0}; }
PressStep look(int ms, size_t read, size_t waiting) { return {false, ms, read, waiting}; }

const PressCase kPressCases[] = {
    {"NoPress", {look(0, 0, 0)}},
    {"OnePressNotAnswered", {press(0), look(10, 0, 1)}},
    {"OnePressAnswered", {press(0), look(10, 1, 0)}},
    {"PressedAgainOneAnswered", {press(0), press(1000), look(1100, 1, 1)}},
    {"PressedAgainBothAnswered", {press(0), press(1000), look(1100, 2, 0)}},
    {"APictureBeforeThePressAnswersNone", {look(0, 1, 0), press(10), look(20, 1, 1), look(30, 2, 0)}},
    {"ThreePressesOnePicture", {press(0), press(1000), press(2000), look(2100, 3, 0)}},
    {"APictureOfTwoOfThree", {press(0), press(1000), press(2000), look(2100, 2, 1)}},
    {"UnansweredUpToTheBound", {press(0), look(kBoundMs, 0, 1)}},
    {"UnansweredPastTheBoundIsLost", {press(0), look(kBoundMs + 1, 0, 0)}},
    {"OnlyTheOlderPastTheBound", {press(0), press(kBoundMs), look(kBoundMs + 1, 0, 1)}},
};

class ShotPressesWaiting : public testing::TestWithParam<PressCase> {};

TEST_P(ShotPressesWaiting, AreThePressesNoPictureAnsweredYet) {
    const auto start = ShotPresses::Clock::now();
    ShotPresses presses;
    int n = 0;
    for (const PressStep& step : GetParam().steps) {
        const auto at = start + std::chrono::milliseconds(step.ms);
        if (step.press) {
            presses.pressed(at);
        } else {
            EXPECT_EQ(presses.waiting(step.read, at), step.waiting) << "look " << n;
        }
        ++n;
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, ShotPressesWaiting, testing::ValuesIn(kPressCases),
                         vt_test::NameOf(&PressCase::name));

}  // namespace
