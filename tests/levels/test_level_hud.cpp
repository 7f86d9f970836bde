// The level's own HUD pieces: the countdown's timing at any update rate,
// its pictures, and the end screen with its message, race results and
// buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "level_ops_fixture.h"
#include "scene2d/asset.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"
#include "shell/globals.h"

namespace {

using vt_test::LevelOpsTest;
using vt_test::Num;
using vt_test::Str;

// ---------------------------------------------------------------- countdown

class Countdown : public LevelOpsTest, public testing::WithParamInterface<int32_t> {
protected:
    // The picture shown now (-1: none).
    static int32_t shownIndex(const c_Countdown& c) {
        // The scan goes from the front and stops at the first picture shown, so if two were shown
        // at once the lower index would be reported.
        for (size_t i = 0; i < c.m_numbers.size(); ++i)
            if (c.m_numbers[i]->m_shown) return static_cast<int32_t>(i);
        return -1;
    }
};

// Runs the whole countdown at the given update rate and charges each frame's time to the picture
// shown during it. The totals are then held against 1300 ms for the first picture and 1000 ms for
// each of the other three.
TEST_P(Countdown, ThreeShowsFor1300MsAndTheOthersForASecondEach) {
    const int32_t ups = GetParam();
    Ref<c_Level> level = loaded();
    call(level, "run_countdown", {Num(4)});
    ASSERT_NE(level->m_countdown, nullptr);
    const c_Countdown& countdown = *level->m_countdown;
    // The first picture is up as soon as the script call returns, before a single update.
    EXPECT_EQ(shownIndex(countdown), 0);
    // Simulated milliseconds each picture was shown.
    std::vector<int32_t> shown(4, 0);
    // The cap is ten seconds' worth of updates, 600 at 60 per second, against an expected 4300 ms.
    // A countdown that failed to end would stop the loop here and fail the check below instead of
    // hanging the test.
    int32_t updates = 0;
    while (countdown.p_Running() && updates < 10 * ups) {
        frame(ups);
        // Read before the update, because the update may switch to the next picture; the frame's
        // time belongs to the one that was up when it began.
        const int32_t index = shownIndex(countdown);
        level->p_Update();
        if (index >= 0) shown[static_cast<size_t>(index)] += static_cast<int32_t>(c_TimeKeeper::m_main->m_delta);
        ++updates;
    }
    EXPECT_FALSE(countdown.p_Running()) << "it ends by itself";
    // One frame rounded up: 17 ms at 60 updates per second, 34 ms at 30. Pictures change only on
    // an update, so a total may miss its target by about a frame. At 60 the first picture may
    // total 1283 to 1334 ms.
    const int32_t frameMs = 1000 / ups + 1;
    const int32_t want[] = {1300, 1000, 1000, 1000};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GE(shown[i], want[i] - frameMs) << i;
        EXPECT_LE(shown[i], want[i] + 2 * frameMs) << i;
    }
    EXPECT_FALSE(countdown.m_band->m_shown);
}

INSTANTIATE_TEST_SUITE_P(UpdateRates, Countdown, testing::Values(60, 30),
                         [](const testing::TestParamInfo<int32_t>& i) { return std::to_string(i.param) + "ups"; });

class CountdownPictures : public LevelOpsTest {};

TEST_F(CountdownPictures, APausedDishHoldsTheCountdownAndItsPicturesLoad) {
    Ref<c_Level> level = loaded();
    // The count is given as text here and as a number in the timing test; both start the
    // countdown.
    call(level, "run_countdown", {Str("4")});
    screen->dish->p_SetTimeMod(0.0f);
    // 600 frames at 60 per second are about ten seconds, more than twice the countdown's full
    // length, so only the paused dish can keep it at the first picture.
    for (int i = 0; i < 600; ++i) {
        frame(60);
        level->p_Update();
    }
    EXPECT_EQ(level->m_countdown->m_index, 0);
    EXPECT_TRUE(level->m_countdown->m_numbers.front()->m_shown);
    // Every picture is a drawing of the game's own, gold on a darker copy.
    for (const std::string& name : c_Countdown::m_PICTURES) {
        Ref<c_SVG> svg = c_Asset::m_svg(c_Countdown::m_FOLDER + name, 0.5f, 0.5f);
        ASSERT_NE(svg, nullptr) << name;
        EXPECT_EQ(svg->m_layers.size(), 2u) << name;
        EXPECT_EQ(svg->m_layers.count("face"), 1u) << name;
        EXPECT_FLOAT_EQ(svg->m_height, 180.0f) << name;
    }
    // The loop above loads the files directly; this one checks that the countdown's own sprites
    // got their pictures and are lower than the band behind them.
    for (const Ref<c_ZelGuiSVG>& number : level->m_countdown->m_numbers) {
        EXPECT_NE(number->m_sprite, nullptr) << number->m_svgPath;
        EXPECT_LT(number->m_size->p_y(), c_Countdown::m_BAND_HEIGHT) << "within the band";
    }
}

// ---------------------------------------------------------------- end screen

class EndScreen : public LevelOpsTest {
protected:
    // Updates of the level at 60 per second for about ms of frame time.
    void run(const Ref<c_Level>& level, int32_t ms) {
        // Time is counted from the deltas really produced, not from a fixed number of frames, so
        // the run stops at the first frame that reaches ms and overshoots by less than one frame.
        for (int32_t elapsed = 0; elapsed < ms;) {
            frame(60);
            level->p_Update();
            elapsed += static_cast<int32_t>(c_TimeKeeper::m_main->m_delta);
        }
    }
    // Reads one column of the table from top to bottom: the names, or the times when names is
    // false.
    static std::vector<std::string> rows(const c_RaceEnd& end, bool names) {
        std::vector<std::string> out;
        for (const Ref<c_ContestantTimeRow>& row : end.m_timeTable->m_rows)
            out.push_back((names ? row->m_nameLabel : row->m_timeLabel)->m_text);
        return out;
    }
};

TEST_F(EndScreen, TheMessageShows2700MsOfFrameTimeAfterCompletion) {
    Ref<c_Level> level = loaded();
    c_RaceEnd& end = *level->m_endScreen;
    EXPECT_EQ(end.m_messageLabel->m_text, "- Level complete! -");
    EXPECT_EQ(end.m_backButton->m_label->m_text, "< back");
    EXPECT_EQ(end.m_replayButton->m_label->m_text, "replay?");
    // Frame time, not simulated time: a paused dish does not hold it.
    screen->dish->p_SetTimeMod(0.0f);
    call(level, "complete");
    // The first run ends less than a frame past 2650 ms, still short of 2700; the second adds at
    // least 60 and so ends at 2710 or later. The two checks close in on the moment the panel
    // appears.
    run(level, 2650);
    EXPECT_FALSE(end.m_panel->m_shown);
    run(level, 60);
    EXPECT_TRUE(end.m_panel->m_shown);
    EXPECT_EQ(end.m_messageLabel->m_text, "- Level complete! -");
    Ref<c_Level> other = loaded();
    call(other, "complete", {Str("Well done")});
    // A second completion is ignored, so the first message stays. The dashes are put around the
    // script's text by the level.
    call(other, "complete", {Str("again")});
    EXPECT_EQ(other->m_endScreen->m_messageLabel->m_text, "- Well done -");
}

TEST_F(EndScreen, FourPlacesTakeContestantsInOrderAndUncompleteFreesThem) {
    Ref<c_Level> level = loaded();
    c_RaceEnd& end = *level->m_endScreen;
    // The first place is a gold bar with black text; the others are clear.
    EXPECT_EQ(end.m_timeTable->m_rows[0]->m_placeLabel->m_text, "1st");
    EXPECT_EQ(end.m_timeTable->m_rows[3]->m_placeLabel->m_text, "4th");
    EXPECT_TRUE(end.m_timeTable->m_rows[0]->m_color->p_Matches(*bb_globals_GUI_GOLD, true));
    EXPECT_FLOAT_EQ(end.m_timeTable->m_rows[1]->m_color->m_alpha, 0.0f);
    EXPECT_EQ(rows(end, true), std::vector<std::string>(4, "---"));
    call(level, "complete");
    // Empties the log, so that the searches below see only what the contestants wrote.
    takeLog();
    // Milliseconds, cut down to whole seconds: 65432.9 gives 65 s, "01:05"; 3725000 gives 3725 s,
    // or 1 h 2 min 5 s, "1:02:05". Zero is a valid time.
    const float times[] = {65432.9f, 3725000.0f, 5000.0f, 0.0f, 1000.0f};
    const char* names[] = {"Speedy", "Slow", "Quick", "Zero", "Fifth"};
    for (size_t i = 0; i < 5; ++i) call(level, "add_contestant_to_endscreen", {Str(names[i]), Num(times[i])});
    // Times that are no times are refused.
    call(level, "add_contestant_to_endscreen", {Str("Late"), Num(-1)});
    call(level, "add_contestant_to_endscreen", {Str("Lost"), Num(std::numeric_limits<float>::infinity())});
    // Places go by order of arrival, not by time: "Slow" with over an hour stays ahead of "Quick"
    // with five seconds.
    EXPECT_EQ(rows(end, true), (std::vector<std::string>{"Speedy", "Slow", "Quick", "Zero"}));
    EXPECT_EQ(rows(end, false), (std::vector<std::string>{"01:05", "1:02:05", "0:05", "0:00"}));
    const std::string log = takeLog();
    // The fifth finisher finds no free place but is still logged, while a refused time leaves no
    // finishing line.
    EXPECT_NE(log.find("Contestant 'Fifth' finished in with time 0:01"), std::string::npos) << log;
    EXPECT_EQ(log.find("Contestant 'Late'"), std::string::npos);
    EXPECT_NE(log.find("add_contestant_to_endscreen: a time cannot be negative"), std::string::npos);

    run(level, 3000);
    ASSERT_TRUE(end.m_panel->m_shown);
    call(level, "uncomplete");
    EXPECT_FALSE(level->m_completed);
    EXPECT_FALSE(end.m_panel->m_shown);
    EXPECT_FLOAT_EQ(end.m_panel->m_fade, 0.0f) << "hidden at once";
    EXPECT_EQ(rows(end, true), std::vector<std::string>(4, "---"));
    EXPECT_EQ(rows(end, false), std::vector<std::string>(4, "---"));
}

// A level that places no contestant (a tutorial) shows no empty table: the
// panel spans the screen alone until the first place is taken.
TEST_F(EndScreen, TheTableShowsFromTheFirstContestantPlaced) {
    Ref<c_Level> level = loaded();
    c_RaceEnd& end = *level->m_endScreen;
    call(level, "complete");
    run(level, 3000);
    ASSERT_TRUE(end.m_panel->m_shown);
    EXPECT_FALSE(end.m_timeTable->p_IsEnabled());
    EXPECT_FLOAT_EQ(end.m_panel->m_sizeOffset->p_x(), 0.0f) << "the panel spans the width";
    // The panel is already up, so the table has to appear and the panel give up its width within
    // this call, with no update in between.
    call(level, "add_contestant_to_endscreen", {Str("Speedy"), Num(5000)});
    EXPECT_TRUE(end.m_timeTable->p_IsEnabled());
    EXPECT_FLOAT_EQ(end.m_panel->m_sizeOffset->p_x(), -c_RaceEnd::m_TABLE_WIDTH);
    call(level, "uncomplete");
    EXPECT_FALSE(end.m_timeTable->m_shown);
    EXPECT_FLOAT_EQ(end.m_panel->m_sizeOffset->p_x(), 0.0f);
}

// What a click on each button leads to, by what the level's event entry
// does. "< back" always ends in the prompt unless the level was
// uncompleted; "replay?" always leaves the level playing.
struct Click {
    // The name becomes the test's suffix, so it may hold only letters, digits and underscores. The
    // event is the script body run on a click; prompts and completed are the state expected
    // afterwards.
    const char* name;
    bool back;
    const char* event;
    int prompts;
    bool completed;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Click; without it a failing case would be printed as raw bytes.
void PrintTo(const Click& c, std::ostream* os) { *os << c.name; }

class EndScreenButtons : public EndScreen, public testing::WithParamInterface<Click> {};

TEST_P(EndScreenButtons, AClickLeadsOn) {
    const Click& c = GetParam();
    Ref<c_Level> level = loaded("", "", c.event);
    c_RaceEnd& end = *level->m_endScreen;
    call(level, "complete");
    const Ref<c_ZelGuiShape>& button = c.back ? end.m_backButton : end.m_replayButton;
    // Before the panel shows, a click does nothing.
    run(level, 1000);
    takeLog();
    // The click is set by hand and the end screen's step is called directly. At about 1000 ms the
    // panel is still hidden, so neither the event nor the prompt may follow.
    button->m_button->m_clicked = true;
    level->p_UpdateEndScreen();
    EXPECT_EQ(takeLog().find("Level script event"), std::string::npos);
    EXPECT_EQ(screen->homePrompts, 0);
    // Brings the total to about 3000 ms, past the 2700 ms at which the panel shows.
    run(level, 2000);
    ASSERT_TRUE(end.m_panel->m_shown);
    button->m_button->m_clicked = true;
    level->p_UpdateEndScreen();
    // The event is logged even when the level's script for it is empty.
    EXPECT_NE(takeLog().find(std::string("Level script event: '") +
                             (c.back ? "level_complete_back" : "level_complete_next") + "'"),
              std::string::npos);
    EXPECT_EQ(screen->homePrompts, c.prompts);
    EXPECT_EQ(level->m_completed, c.completed);
}

// A script that leaves the level itself still gives one prompt, not two. Uncompleting from "<
// back" cancels the prompt, and "replay?" gives one only if the script asks to leave.
INSTANTIATE_TEST_SUITE_P(Cases, EndScreenButtons,
                         testing::Values(Click{"back_script_silent", true, "", 1, true},
                                         Click{"back_script_leaves", true, "level.leave_level();", 1, true},
                                         Click{"back_script_uncompletes", true, "level.uncomplete();", 0, false},
                                         Click{"replay_script_silent", false, "", 0, false},
                                         Click{"replay_script_leaves", false, "level.leave_level();", 1, false}),
                         [](const testing::TestParamInfo<Click>& i) { return std::string(i.param.name); });

}  // namespace
