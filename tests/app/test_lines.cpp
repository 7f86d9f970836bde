/*
 * Follows voice lines from the text of a line set, through the controller's queue, to timed
 * subtitles and playback in the "lines" sound group. Most tests have no audio device and use
 * handmade lines or cached texts; the last two open a device on a silent backend and play shipped
 * recordings. The controller's timers move by the frame clock's 16 ms in each p_Update2, so waits
 * are counted in updates. Loaded sets, caches, sound groups and options are static, which is why
 * the fixture clears them on both sides of a test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/linecontroller.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "geom/timer.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "scene2d/asset.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"
#include "shell/lineset.h"
#include "shell/options.h"
#include "shell/soundgroup.h"

namespace {

// Line sets read from texts put straight into the text cache, the six sound
// groups without a mixer, a frame clock at 60 updates per second and the
// game's fonts. The log is swallowed.
class VoiceLines : public testing::Test {
protected:
    void SetUp() override {
        // Capturing starts first, so that whatever the rest of the setup logs is swallowed as
        // well.
        testing::internal::CaptureStdout();
        // A set still loaded from an earlier test would be returned in place of the text this test
        // puts into the cache.
        c_LineSet::m_loadedSetMap.reset();
        c_Asset::m_txtMap.clear();
        c_Asset::m_sfxMap.clear();
        c_SoundGroup::m_groupList.clear();
        bb_globals_InitSoundGroups();
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        // A frame at 60 per second in whole milliseconds. The counts of updates expected below
        // rest on this value.
        c_TimeKeeper::m_main->m_delta = 16;
        c_TimeKeeper::m_main->m_tween = 0.5f;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        c_Options::m_Init();
        // With this setting the playback test expects the lines group at a volume of 0.25.
        c_Options::m_Set3("volume_sound", 0.5f, false);
    }
    void TearDown() override {
        // The capture has to end here: googletest allows one stdout capture at a time, and the
        // next SetUp starts its own.
        log = testing::internal::GetCapturedStdout();
        c_LineSet::m_loadedSetMap.reset();
        c_Asset::m_txtMap.clear();
        c_Asset::m_sfxMap.clear();
        c_SoundGroup::m_groupList.clear();
        c_TimeKeeper::m_main.reset();
        c_Options::m_main.reset();
        // Dropping the device keeps the tests that count on having no sound from inheriting one.
        bb_audio_device.reset();
    }
    // What the log received since the last call.
    std::string takeLog() {
        // Reading the text ends the capture, so a new one is started at once; TearDown needs a
        // running capture too.
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }
    // Makes a line that can be queued without loading a file. The queue ignores lines whose
    // m_sound is null, so the line gets a sound object built from nullptr. It belongs to no set,
    // which is why messages about it name the set ''.
    static Ref<c_Line> lineWithSound(const std::string& id, int32_t seconds, const std::string& subtitle) {
        auto line = c_Line::m_new();
        line->m_id = id;
        line->m_seconds = seconds;
        line->m_subtitle = subtitle;
        line->m_sound = c_Sound::m_new(nullptr);
        return line;
    }
    std::string log;
};

}  // namespace

TEST_F(VoiceLines, RowsOfASetFile) {
    // Six rows try a CRLF end, a blank row, an empty name, a missing id, a short row and a column
    // too many. The blank row and the one without an id are left out, so four lines remain.
    c_Asset::m_txtMap["lines/fixture.csv"] =
        "one\tFirst\t5\tA subtitle.\r\n\nTwo\t\t0\n\tno id\t3\tskipped\nthree\tThird\n"
        "four\tFourth\t7\tText\textra column\n";
    Ref<c_LineSet> set = c_LineSet::m_Load("fixture");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->m_name, "fixture");
    // Columns a row lacks come out as empty text or 0 seconds, and the carriage return does not
    // stay on the subtitle.
    struct Want {
        const char* id;
        const char* name;
        int32_t seconds;
        const char* subtitle;
    } want[] = {
        {"one", "First", 5, "A subtitle."},
        {"Two", "", 0, ""},
        {"three", "Third", 0, ""},
        {"four", "Fourth", 7, "Text"},
    };
    ASSERT_EQ(set->m_lines.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const c_Line& line = *set->m_lines[i];
        EXPECT_EQ(line.m_id, want[i].id);
        EXPECT_EQ(line.m_name, want[i].name);
        EXPECT_EQ(line.m_seconds, want[i].seconds);
        EXPECT_EQ(line.m_subtitle, want[i].subtitle);
        // A line refers back to its set through a weak pointer, so the two do not keep each other
        // alive.
        EXPECT_EQ(line.m_set.lock(), set);
    }
}

TEST_F(VoiceLines, ASetIsReadOnceUnderAnyFormOfItsName) {
    c_Asset::m_txtMap["lines/Fixture.csv"] = "a\t\t1\tx\n";
    Ref<c_LineSet> first = c_LineSet::m_Load("Fixture");
    ASSERT_TRUE(first);
    // The cached text changes after the first load, so a second reading would show up as a new set
    // with two lines instead of one.
    c_Asset::m_txtMap["lines/Fixture.csv"] = "b\t\t1\ty\nc\t\t1\tz\n";
    for (const char* name : {"Fixture", "lines/Fixture", "Fixture.csv", "lines/Fixture.csv"}) {
        EXPECT_EQ(c_LineSet::m_Load(name), first) << name;
    }
    EXPECT_EQ(first->m_lines.size(), 1u);
    EXPECT_FALSE(c_LineSet::m_Load("nothing_here"));
}

TEST_F(VoiceLines, FindingLinesIgnoresCaseAndReportsWhatIsMissing) {
    c_Asset::m_txtMap["lines/Fixture.csv"] = "Hello_There\t\t1\tx\n";
    c_LineSet::m_Load("Fixture");
    // Drops what loading the set logged, so the searches below see the messages of the lookups.
    takeLog();
    EXPECT_TRUE(c_LineSet::m_GetLine("hello_THERE", "FIXTURE"));
    // The message gives the wanted id in lower case but the set's name as it was loaded: 'gone'
    // and 'Fixture'.
    EXPECT_FALSE(c_LineSet::m_GetLine("Gone", "fixture"));
    EXPECT_NE(takeLog().find("Could not find line 'gone' in lineset 'Fixture'"), std::string::npos);
    EXPECT_FALSE(c_LineSet::m_GetLine("x", "Other"));
    EXPECT_NE(takeLog().find("ERROR: could not find lineset 'other'"), std::string::npos);
}

TEST_F(VoiceLines, RecordingsLieInTheSetsFolderAndNeverOutside) {
    // One id carries a foreign extension, one climbs out of the folder and one line has no length.
    c_Asset::m_txtMap["lines/fixture.csv"] = "hello.wav\t\t2\tx\n../../settings\t\t2\tx\nsilent\t\t0\tx\n";
    Ref<c_LineSet> set = c_LineSet::m_Load("fixture");
    ASSERT_EQ(set->m_lines.size(), 3u);
    // The id's own extension is replaced, so hello.wav leads to hello.ogg.
    EXPECT_EQ(set->m_lines[0]->p_RecordingPath(), "lines/fixture/hello.ogg");
    // An id that climbs out gets an empty path, and p_Buffer then leaves its sound null.
    EXPECT_EQ(set->m_lines[1]->p_RecordingPath(), "");
    set->p_Buffer();
    EXPECT_FALSE(set->m_lines[1]->m_sound);
    // A line of no length has no recording and is never loaded.
    EXPECT_FALSE(set->m_lines[2]->m_sound);
    EXPECT_EQ(c_Asset::m_sfxMap.count("lines/fixture/silent.ogg"), 0u);
}

TEST_F(VoiceLines, TheQuoteSetShipsARecordingForEveryLine) {
    // The text cache starts out empty, so this reads the shipped set rather than a fixture text.
    Ref<c_LineSet> set = c_LineSet::m_Load("passage");
    ASSERT_TRUE(set);
    // The ids are listed by hand; a new quote has to be added here to be checked.
    for (const char* id : {"bible_allgotothesame", "bible_youtakeaway", "frankenstein_iwillpioneer",
                           "frankenstein_whenceioftenask", "frankenstein_ifeelmyheart"}) {
        Ref<c_Line> line = c_LineSet::m_GetLine(id, "passage");
        ASSERT_TRUE(line) << id;
        EXPECT_GT(line->m_seconds, 0) << id;
        EXPECT_FALSE(line->m_subtitle.empty()) << id;
        EXPECT_EQ(line->p_RecordingPath(), std::string("lines/passage/") + id + ".ogg");
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(VT_SOURCE_DIR) + "/data/" + line->p_RecordingPath()))
            << id;
    }
}

TEST_F(VoiceLines, EachLineIsQueuedOnceUntilReset) {
    auto lc = c_LineController::m_new();
    Ref<c_Line> a = lineWithSound("Hello", 1, "x");
    lc->p_QueueLine(a, false);
    // Ids are compared without regard to case, so "HELLO" counts as the "Hello" already queued.
    lc->p_QueueLine(lineWithSound("HELLO", 1, "x"), false);
    EXPECT_EQ(lc->m_queue.size(), 1u);
    // The reset forgets which ids were played but leaves the queue alone, so the same line goes in
    // a second time and the size becomes 2.
    lc->p_Reset();
    lc->p_QueueLine(a, false);
    EXPECT_EQ(lc->m_queue.size(), 2u);
    // Without a recording a line is ignored and not remembered as played.
    auto unbuffered = lineWithSound("quiet", 1, "x");
    unbuffered->m_sound = nullptr;
    lc->p_QueueLine(unbuffered, false);
    lc->p_QueueLine(nullptr, false);
    EXPECT_EQ(lc->m_queue.size(), 2u);
    EXPECT_EQ(lc->m_playedIds, (std::vector<std::string>{"hello"}));
}

TEST_F(VoiceLines, AnInterruptingLineDropsTheWaitingOnes) {
    auto lc = c_LineController::m_new();
    lc->p_QueueLine(lineWithSound("a", 1, "x"), false);
    lc->p_QueueLine(lineWithSound("b", 1, "x"), false);
    // The third argument makes the line interrupt: a and b are thrown out before c goes in, and
    // m_interrupt stays set for the coming updates to act on.
    lc->p_QueueLine(lineWithSound("c", 1, "x"), true);
    ASSERT_EQ(lc->m_queue.size(), 1u);
    EXPECT_EQ(lc->m_queue.front()->m_id, "c");
    EXPECT_TRUE(lc->m_interrupt);
}

TEST_F(VoiceLines, SubtitleChunksTakeTheirShareOfTheRecording) {
    auto lc = c_LineController::m_new();
    // Wrapping measures the text with the font, so without one the chunk counts below would mean
    // nothing.
    ASSERT_TRUE(lc->m_fullTextLabel->m_font) << "the game's fonts load without a display";
    const std::string text = "Three short lines of text wrap here into several chunks for the viewer";
    lc->m_fullTextLabel->p_SetText2(text, 200);
    const int32_t n = lc->m_fullTextLabel->m_lineCount;
    ASSERT_GE(n, 3);
    lc->m_lineSeconds = 6;
    for (int32_t k = 0; k < n; ++k) {
        lc->p_SetSubtitleChunk(k);
        const std::string& chunk = lc->m_fullTextLabel->m_lines[size_t(k)];
        // A chunk gets the recording's time by its share of the characters, cut to whole
        // milliseconds, and the last one a second more. The text has 70 characters, so a chunk of
        // 14 would get 6000 * 14 / 70 = 1200 ms, or 2200 ms as the last.
        int32_t want = int32_t(6000.0 * double(chunk.size()) / double(text.size())) + (k == n - 1 ? 1000 : 0);
        EXPECT_EQ(lc->m_subtitleLabel->m_text, chunk) << k;
        EXPECT_EQ(lc->m_chunkTimer->m_remaining, want) << k;
        EXPECT_FALSE(lc->m_chunkTimer->m_paused);
    }
    // The index just past the last chunk ends the subtitle: the label is emptied and the timer
    // paused.
    lc->p_SetSubtitleChunk(n);
    EXPECT_EQ(lc->m_subtitleLabel->m_text, "");
    EXPECT_TRUE(lc->m_chunkTimer->m_paused);
    // A far too large index is held at 31, the highest the controller keeps.
    lc->p_SetSubtitleChunk(99);
    EXPECT_EQ(lc->m_chunkIndex, 31);
}

// The seconds column of a set file can hold any number; the chunk timer gets
// the longest time it can count rather than a wrapped or undefined one.
TEST_F(VoiceLines, ChunkTimesOfOverlongRecordingsAreHeldAtTheLongestTimer) {
    auto lc = c_LineController::m_new();
    // A width of -1 leaves the text unwrapped, so chunk 0 is also the last one and gets the extra
    // second.
    lc->m_fullTextLabel->p_SetText2("One chunk", -1);
    ASSERT_EQ(lc->m_fullTextLabel->m_lineCount, 1);
    // 5 s give 5000 + 1000 = 6000 ms. 2147483 s still fit as milliseconds, but the extra second
    // takes them past 2147483647, so the sum is held there. The lowest number of seconds is held
    // at the lowest int32_t, spelled as a subtraction because 2147483648 does not fit an int.
    struct Case {
        int32_t seconds;
        int32_t remaining;
    } cases[] = {
        {5, 6000},
        {2147483, 2147483647},  // 2147483000 ms plus the last chunk's second
        {3000000, 2147483647},
        {2147483647, 2147483647},
        {-2147483647 - 1, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        lc->m_lineSeconds = c.seconds;
        lc->p_SetSubtitleChunk(0);
        EXPECT_EQ(lc->m_subtitleLabel->m_text, "One chunk") << c.seconds;
        EXPECT_EQ(lc->m_chunkTimer->m_remaining, c.remaining) << c.seconds;
        // A timer set to zero or less counts as fired at once, which among these cases happens for
        // the negative one.
        EXPECT_EQ(lc->m_chunkTimer->m_fired, c.remaining <= 0) << c.seconds;
    }
}

TEST_F(VoiceLines, TheBoxFollowsTheSubtitleAndHidesWithoutOne) {
    auto lc = c_LineController::m_new();
    auto canvas = bb_New<c_ZelCanvas>();
    lc->m_subtitleLabel->p_SetText2("Hello there", -1);
    // The box is brought in line with the label during an update, so each change of the subtitle
    // here is followed by one.
    lc->p_Update2(canvas);
    EXPECT_TRUE(lc->m_subtitleBox->m_shown);
    EXPECT_FLOAT_EQ(lc->m_subtitleBox->m_size->p_x(), lc->m_subtitleLabel->m_size->p_x() + 16);
    EXPECT_FLOAT_EQ(lc->m_subtitleBox->m_size->p_y(), lc->m_subtitleLabel->m_size->p_y() + 12);
    lc->p_StopSubtitles();
    lc->p_Update2(canvas);
    EXPECT_FALSE(lc->m_subtitleBox->m_shown);
    // The fade level drops to 0 within the same update; the box does not linger after its text.
    EXPECT_EQ(lc->m_subtitleBox->m_fade, 0);
}

// No mixer: no line ever starts playing, so the retry rule shows.
TEST_F(VoiceLines, ALineThatWillNotPlayIsDroppedAndTheNextGetsItsOwnRetries) {
    auto lc = c_LineController::m_new();
    lc->p_QueueLine(lineWithSound("stuck", 1, "x"), false);
    // Runs one update more than m_MAX_RETRIES, by which time the line must have been given up.
    for (int i = 0; i <= c_LineController::m_MAX_RETRIES; ++i) lc->p_Update2(nullptr);
    EXPECT_TRUE(lc->m_queue.empty());
    std::string out = takeLog();
    EXPECT_NE(out.find("ERROR: 'stuck' in set '' failed to play. Check name/did you buffer it?"), std::string::npos);
    EXPECT_NE(out.find("     ( retried 20 times)"), std::string::npos);
    // A later interrupting line is tried again on the next updates instead of
    // being dropped at its first failure.
    lc->p_QueueLine(lineWithSound("urgent", 1, "x"), true);
    lc->p_Update2(nullptr);
    ASSERT_EQ(lc->m_queue.size(), 1u);
    // A count of 1 shows that the retries began anew and did not go on from those of the dropped
    // line.
    EXPECT_EQ(lc->m_retries, 1);
}

// Without a sound device a line is shown without its sound: every page of
// its subtitle comes in turn for its share of the line's seconds (the last
// a second longer), and the next line waits until they are through.
TEST_F(VoiceLines, WithoutSoundThePagesFollowTheLinesSecondsAndTheNextLineWaits) {
    // The screen width decides where the controller wraps a subtitle. It is a global, so the old
    // value is kept for later tests.
    const int32_t savedWidth = bb_app__devWidth;
    bb_app__devWidth = 400;
    auto lc = c_LineController::m_new();
    auto canvas = bb_New<c_ZelCanvas>();
    const std::string text = "Add a fin to your creature: pick it in the palette and place it on the body";
    lc->p_QueueLine(lineWithSound("first", 6, text), false);
    lc->p_QueueLine(lineWithSound("second", 2, "Then the next line."), false);
    std::vector<std::string> shown;
    int32_t secondAtMs = -1;
    // 12000 ms are 750 updates of 16 ms, enough for the first line's 7 s with its retries and for
    // the second line to appear.
    for (int32_t ms = 0; ms < 12000; ms += 16) {
        lc->p_Update2(canvas);
        const std::string& now = lc->m_subtitleLabel->m_text;
        // A text is noted when it differs from the last one noted, and empty gaps are skipped, so
        // the list holds the pages in the order they came.
        if (!now.empty() && (shown.empty() || shown.back() != now)) shown.push_back(now);
        if (secondAtMs < 0 && now == "Then the next line.") secondAtMs = ms;
    }
    // Restored before the first ASSERT, since a failing ASSERT leaves the test at once.
    bb_app__devWidth = savedWidth;
    ASSERT_GE(lc->m_fullTextLabel->m_lineCount, 1);
    std::vector<std::string> pages;
    // Works out the expected pages with the controller's own label, wrapped at 300, after the run
    // is over so that it cannot disturb it. The text is set before the line count is read, because
    // the label last held the second line.
    for (int32_t k = 0; k < 32; ++k) {
        lc->m_fullTextLabel->p_SetText2(text, 300);
        if (k >= lc->m_fullTextLabel->m_lineCount) break;
        pages.push_back(lc->m_fullTextLabel->m_lines[static_cast<size_t>(k)]);
    }
    ASSERT_GE(pages.size(), 3u) << "the subtitle wraps into pages";
    pages.push_back("Then the next line.");
    EXPECT_EQ(shown, pages) << "every page of the first line, then the second";
    // The first line's 6 s and its last page's second, after its tries.
    EXPECT_GE(secondAtMs, 7000);
    // The allowance covers the updates spent on retries and a few for rounding: with the 20
    // retries the log reports, 7000 + 16 * 23 = 7368 ms.
    EXPECT_LE(secondAtMs, 7000 + 16 * (c_LineController::m_MAX_RETRIES + 3));
}

// OpenAL Soft's null backend: lines really play on channel 5.
TEST_F(VoiceLines, QueuedLinesPlayOnTheLinesGroupAndAnInterruptCutsThePlayingOne) {
    // OpenAL Soft picks its backend when it starts up, so the variable has to be set before the
    // device is made.
    setenv("ALSOFT_DRIVERS", "null", 1);
    bb_audio_device = bb_New<HostAudio>();
    c_LineSet::m_Load("passage");
    Ref<c_LineSet> set = c_LineSet::m_loadedSetMap->at("passage");
    // Loads the recordings; a line without its sound would be ignored when queued.
    set->p_Buffer();
    auto lc = c_LineController::m_new();
    auto canvas = bb_New<c_ZelCanvas>();
    lc->p_QueueLine2("bible_allgotothesame", "passage", false);
    lc->p_Update2(canvas);
    ASSERT_TRUE(lc->p_playing());
    EXPECT_NE(takeLog().find("%% playing line 'bible_allgotothesame' %%"), std::string::npos);
    EXPECT_FALSE(lc->m_subtitleLabel->m_text.empty());
    EXPECT_FLOAT_EQ(c_SoundGroup::m_groupList.at("lines")->m_volume, 0.25f);

    lc->p_QueueLine2("bible_youtakeaway", "passage", true);
    // At 60 updates per second the fade level runs out in the 20th update.
    int updates = 0;
    // The group update moves the fade on and the controller then reacts to it, so both run in each
    // round. The limit of 100 keeps a fade that never ends from hanging the test.
    while (lc->m_interrupt && updates < 100) {
        c_SoundGroup::m_Update();
        lc->p_Update2(canvas);
        ++updates;
    }
    EXPECT_EQ(updates, 20);
    EXPECT_FALSE(lc->p_playing());
    EXPECT_EQ(lc->m_queue.size(), 1u) << "the cut channel still counts as taken in that update";
    // One more round is enough for the waiting line to find the channel free and start.
    c_SoundGroup::m_Update();
    lc->p_Update2(canvas);
    EXPECT_TRUE(lc->p_playing());
    EXPECT_TRUE(lc->m_queue.empty());
    EXPECT_NE(takeLog().find("%% playing line 'bible_youtakeaway' %%"), std::string::npos);
}

// What a level sees of the controller: a line that waits for the start delay
// already counts, and the last line counts while it plays, so a script that
// waits for silence does not move on between or during lines.
TEST_F(VoiceLines, ALevelSeesLinesWaitingThroughTheDelayAndPlayingToTheEndOfTheLast) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    bb_audio_device = bb_New<HostAudio>();
    c_LineSet::m_Load("passage");
    c_LineSet::m_loadedSetMap->at("passage")->p_Buffer();
    auto lc = c_LineController::m_new();
    // The same controller seen through the interface levels use; the updates still go to lc.
    c_LevelLines& lines = *lc;
    auto canvas = bb_New<c_ZelCanvas>();
    lines.p_LinesSetDefaultSet("passage");
    lines.p_LinesDelay(1000);
    // An empty set name stands for the default set given above.
    lines.p_LinesQueue("bible_allgotothesame", "", false);
    EXPECT_TRUE(lines.p_LinesWaiting());
    EXPECT_FALSE(lines.p_LinesPlaying());
    // At 16 ms per update the second of delay runs out in the 63rd update.
    int updates = 0;
    while (!lines.p_LinesPlaying() && updates < 200) {
        lc->p_Update2(canvas);
        ++updates;
        if (!lines.p_LinesPlaying()) {
            // Checked after each update before the start, so a gap in which a script would see
            // silence cannot slip by.
            EXPECT_TRUE(lines.p_LinesWaiting()) << updates;
        }
    }
    EXPECT_EQ(updates, 63);
    EXPECT_FALSE(lines.p_LinesWaiting()) << "the only line plays: nothing waits";
    // The same id again is not queued; forgotten, it is.
    lines.p_LinesQueue("BIBLE_ALLGOTOTHESAME", "", false);
    EXPECT_FALSE(lines.p_LinesWaiting());
    // Forgetting clears the remembered ids but does not touch the playing line, so the same id can
    // be queued while it still sounds.
    lines.p_LinesForget();
    lines.p_LinesQueue("bible_allgotothesame", "passage", false);
    EXPECT_TRUE(lines.p_LinesWaiting());
    lines.p_LinesEmpty();
    EXPECT_FALSE(lines.p_LinesWaiting());
    EXPECT_TRUE(lines.p_LinesPlaying()) << "emptying the queue lets the playing line finish";
    lines.p_LinesInterrupt();
    // 40 rounds are twice the 20 updates the fade takes in the test before, so a line still
    // playing after them was not cut.
    for (int i = 0; i < 40 && lines.p_LinesPlaying(); ++i) {
        c_SoundGroup::m_Update();
        lc->p_Update2(canvas);
    }
    EXPECT_FALSE(lines.p_LinesPlaying()) << "an interrupt fades the line out";
}
