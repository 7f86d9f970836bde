// Playing a GIF frame by frame into one pixel buffer, on the frame clock.
// These players have no image (no GL); the buffer is what would be uploaded.
#include <gtest/gtest.h>

#include "scene2d/gifplayer.h"
#include "scene2d/timekeeper.h"
#include "tests/scene2d/gif/gif_test_util.h"

using namespace vt_test;

namespace {

class GifPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = c_TimeKeeper::m_main;
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        SetTime(0);
    }
    void TearDown() override { c_TimeKeeper::m_main = saved_; }

    static void SetTime(int32_t ms) { c_TimeKeeper::m_main->m_time = ms; }

    static Ref<c_GIFPlayer> Player(const Ref<c_GIF>& gif) {
        auto p = c_GIFPlayer::m_new2(gif, false);
        EXPECT_TRUE(p);
        return p;
    }

    static std::vector<Px> Screen(const Ref<c_GIFPlayer>& p) {
        std::vector<Px> out;
        for (int y = 0; y < p->m_gif->m_height; ++y)
            for (int x = 0; x < p->m_gif->m_width; ++x) out.push_back(At(p->m_pixels, p->m_gif->m_width, x, y));
        return out;
    }

    static Ref<c_GIF> Frames(int w, int h, const std::vector<gifwriter::Frame>& frames, int background = 0) {
        gifwriter::Gif g;
        g.width = w;
        g.height = h;
        g.globalTable = kFour;
        g.background = background;
        g.frames = frames;
        return ReadBytes(gifwriter::Write(g));
    }

    static gifwriter::Frame Full(int w, int h, std::vector<uint8_t> px, int delay, int disposal = 1,
                                 int transparent = -1) {
        gifwriter::Frame f;
        f.width = w;
        f.height = h;
        f.pixels = std::move(px);
        f.delay = delay;
        f.disposal = disposal;
        f.transparent = transparent;
        return f;
    }

private:
    Ref<c_TimeKeeper> saved_;
};

}  // namespace

TEST_F(GifPlayer, ThreeFramesEachShowForTheirDelayAndLoop) {
    auto gif = ReadFixture("bounce.gif");
    ASSERT_TRUE(gif);
    auto p = Player(gif);
    ASSERT_EQ(p->m_frameIndex, 0);
    EXPECT_EQ(At(p->m_pixels, 4, 3, 3), kRed) << "frame 0 is decoded when made";

    SetTime(1000);
    p->p_Play();
    // Draw every 10 ms for 700 ms and note when each frame appeared.
    std::vector<std::pair<int, int>> shown;  // (time, frame)
    for (int t = 1000; t <= 1700; t += 10) {
        SetTime(t);
        if (p->p_Step(1.0f)) shown.push_back({t, p->m_frameIndex});
    }
    std::vector<std::pair<int, int>> expect = {{1100, 1}, {1200, 2}, {1300, 0}, {1400, 1},
                                               {1500, 2}, {1600, 0}, {1700, 1}};
    EXPECT_EQ(shown, expect);
    // What is shown is the frame: frame 1 is green with black at (1, 1).
    EXPECT_EQ(At(p->m_pixels, 4, 0, 0), kGreen);
    EXPECT_EQ(At(p->m_pixels, 4, 1, 1), kBlack);
}

TEST_F(GifPlayer, SpeedScalesTheDelays) {
    struct Case {
        float speed;
        int firstStepAfter;  // ms after p_Play, -1: never within 1 s
    } cases[] = {{1.0f, 100}, {2.0f, 50}, {0.5f, 200}, {0.0f, -1}};
    for (auto& c : cases) {
        auto p = Player(ReadFixture("bounce.gif"));
        SetTime(5000);
        p->p_Play();
        int stepped = -1;
        for (int t = 5000; t <= 6000 && stepped < 0; t += 5) {
            SetTime(t);
            if (p->p_Step(c.speed)) stepped = t - 5000;
        }
        EXPECT_EQ(stepped, c.firstStepAfter) << "speed " << c.speed;
    }
}

TEST_F(GifPlayer, FirstDrawBeforePlayStepsAtOnce) {
    auto p = Player(ReadFixture("bounce.gif"));
    SetTime(5000);
    EXPECT_TRUE(p->p_Step(1.0f));
    EXPECT_EQ(p->m_frameIndex, 1);
    EXPECT_EQ(p->m_startTime, 5000);
    // At most one frame per draw, however late it comes.
    SetTime(100000);
    EXPECT_TRUE(p->p_Step(1.0f));
    EXPECT_EQ(p->m_frameIndex, 2);
}

TEST_F(GifPlayer, OneFrameRedrawsFromAClearedBackgroundWhenItsDelayHasPassed) {
    // Background colour 2 (green); the frame is blue with a transparent
    // (index 0) pixel at its start.
    auto gif = Frames(2, 1, {Full(2, 1, {0, 3}, 5, 1, 0)}, 2);
    auto p = Player(gif);
    // Before the first frame the buffer is transparent black.
    EXPECT_EQ(Screen(p), (std::vector<Px>{{0, 0, 0, 0}, kBlue}));
    p->m_pixels->p_PokeByte(7, 9);  // scribble on the blue pixel
    SetTime(100);
    p->p_Play();
    SetTime(149);
    EXPECT_FALSE(p->p_Step(1.0f));
    SetTime(150);
    EXPECT_TRUE(p->p_Step(1.0f));
    EXPECT_EQ(p->m_frameIndex, 0);
    EXPECT_EQ(Screen(p), (std::vector<Px>{kGreen, kBlue}));
}

TEST_F(GifPlayer, DisposalDecidesWhatShowsThroughTransparentPixels) {
    struct Case {
        const char* file;
        std::vector<Px> after;  // the screen once frame 1 is shown
    } cases[] = {
        // Frame 0 (all red) gives its area back to the background (green).
        {"disposal_background.gif", {kGreen, kBlack, kGreen, kGreen, kRed, kGreen}},
        // Frame 0 stays under frame 1.
        {"disposal_keep.gif", {kRed, kBlack, kRed, kRed, kRed, kRed}},
    };
    for (auto& c : cases) {
        auto gif = ReadFixture(c.file);
        ASSERT_TRUE(gif) << c.file;
        auto p = Player(gif);
        EXPECT_EQ(Screen(p), std::vector<Px>(6, kRed)) << c.file;
        SetTime(100000);
        ASSERT_TRUE(p->p_Step(1.0f));
        EXPECT_EQ(p->m_frameIndex, 1);
        EXPECT_EQ(Screen(p), c.after) << c.file;
    }
}

TEST_F(GifPlayer, DisposalToBackgroundClearsOnlyTheFramesArea) {
    // 3 x 1, background red (1). Frame 0 fills the screen blue; frame 1 is a
    // black pixel at x = 1 that gives its area back; frame 2 draws nothing
    // (all transparent).
    gifwriter::Frame a = Full(3, 1, {3, 3, 3}, 1);
    gifwriter::Frame b = Full(1, 1, {0}, 1, 2);
    b.left = 1;
    gifwriter::Frame c = Full(3, 1, {2, 2, 2}, 1, 1, 2);
    auto p = Player(Frames(3, 1, {a, b, c}, 1));
    SetTime(100000);
    ASSERT_TRUE(p->p_Step(1.0f));
    EXPECT_EQ(Screen(p), (std::vector<Px>{kBlue, kBlack, kBlue}));
    SetTime(200000);
    ASSERT_TRUE(p->p_Step(1.0f));
    EXPECT_EQ(p->m_frameIndex, 2);
    EXPECT_EQ(Screen(p), (std::vector<Px>{kBlue, kRed, kBlue}));
}

TEST_F(GifPlayer, LoopingStartsOverFromTheBackground) {
    // Background green. Frame 0 is blue at x = 0 and transparent at x = 1;
    // frame 1 fills red. After the loop, x = 1 shows green, not red.
    auto gif = Frames(2, 1, {Full(2, 1, {3, 0}, 1, 1, 0), Full(2, 1, {1, 1}, 1)}, 2);
    auto p = Player(gif);
    SetTime(100000);
    p->p_Step(1.0f);
    EXPECT_EQ(Screen(p), (std::vector<Px>{kRed, kRed}));
    SetTime(200000);
    p->p_Step(1.0f);
    EXPECT_EQ(p->m_frameIndex, 0);
    EXPECT_EQ(Screen(p), (std::vector<Px>{kBlue, kGreen}));
}

TEST_F(GifPlayer, FollowingAnotherPlayersFrame) {
    auto three = ReadFixture("bounce.gif");
    auto two = Frames(1, 1, {Full(1, 1, {1}, 10), Full(1, 1, {2}, 10)});
    struct Case {
        const char* what;
        int sourceIndex;
        int startIndex;
        int expectIndex;
        bool changed;
    } cases[] = {
        {"same index", 1, 1, 1, false},
        {"inside the list", 1, 0, 1, true},
        {"back to the start", 0, 1, 0, true},
        {"outside the list goes to the last frame", 2, 0, 1, true},
        {"outside the list holds the last frame", 2, 1, 1, false},
    };
    for (auto& c : cases) {
        auto source = Player(three);
        auto follower = Player(two);
        source->m_frameIndex = c.sourceIndex;
        if (c.startIndex != 0) {
            SetTime(100000);
            ASSERT_TRUE(follower->p_Step(1.0f));
            ASSERT_EQ(follower->m_frameIndex, c.startIndex);
        }
        follower->m_syncSource = source;
        EXPECT_EQ(follower->p_Step(1.0f), c.changed) << c.what;
        EXPECT_EQ(follower->m_frameIndex, c.expectIndex) << c.what;
        EXPECT_EQ(At(follower->m_pixels, 1, 0, 0), FromRgb(kFour[size_t(c.expectIndex + 1)])) << c.what;
    }
}

TEST_F(GifPlayer, PlayerOfAGifWithoutFramesShowsNothing) {
    auto empty = c_GifReader::m_new()->p_ReadGif(c_DataBuffer::m_new2({}));
    auto p = Player(empty);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->m_frame);
    SetTime(100000);
    EXPECT_FALSE(p->p_Step(1.0f));
    p->p_ResetImage();
    p->p_Draw9(nullptr, 0, 0, 1.0f, -1);
    EXPECT_FALSE(c_GIFPlayer::m_new2(nullptr, false));
}
