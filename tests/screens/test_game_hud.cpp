// The game screen's heads-up display: the calorie bar over a scripted
// series of calories at 30 updates a second (it shows at once, its label
// counts, the trailing mark waits 1.5 s and then follows, the bar hides
// 1.2 s after the mark caught up, and never while editing), the arc's
// angles, and the blur that follows the setting "enable_shaders".
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "creature/creature.h"
#include "creature/dishengine.h"
#include "gui/zelguishape.h"
#include "scene2d/drawlayer.h"
#include "scene2d/shadereffect.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamestatus.h"
#include "screens/modeshadermanager.h"
#include "shell/options.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"

namespace {

constexpr float kUpdateMs = 1000.0f / 30.0f;

class CalorieBarTest : public testing::Test {
protected:
    void SetUp() override {
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_delta = kUpdateMs;
        c_TimeKeeper::m_main->m_tween = 1.0f;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        vt_test::LogCapture quiet;
        bar = c_CalorieBar::m_new();
        creature = c_Creature::m_new();
        creature->m_calories = 70.0f;
        bar->p_Reset4(creature.get());
    }
    void TearDown() override { c_TimeKeeper::m_main.reset(); }

    // Updates for the given time (or count), the creature playing.
    void run(int updates, bool live = true) {
        for (int i = 0; i < updates; ++i) bar->p_Update12(creature.get(), live, nullptr);
    }
    static int updatesIn(float seconds) { return static_cast<int>(std::lround(seconds * 30.0f)); }

    Ref<c_CalorieBar> bar;
    Ref<c_Creature> creature;
};

TEST_F(CalorieBarTest, CaloriesThatNeverChangeShowNoBar) {
    run(updatesIn(5.0f));
    EXPECT_FALSE(bar->p_Shown());
    EXPECT_FLOAT_EQ(bar->m_fadeShape->m_fade, 0.0f);
    EXPECT_FLOAT_EQ(bar->m_trailing, 70.0f);
}

// A loss of 30 calories: the bar shows from the next update, the label counts
// up from 0 by a tenth of the gap, the mark stays for 1.5 s, then follows
// at 2.5 calories an update, and the bar hides 1.2 s after it caught up.
TEST_F(CalorieBarTest, ALossShowsAtOnceTheMarkWaitsThenFollowsAndTheBarHidesAfter) {
    run(3);
    creature->m_calories = 40.0f;
    run(1);
    EXPECT_FALSE(bar->p_Shown()) << "the change is seen in this update";
    run(1);
    ASSERT_TRUE(bar->p_Shown());
    EXPECT_EQ(bar->m_label->m_text, "4 calories");
    run(1);
    EXPECT_EQ(bar->m_label->m_text, "8 calories");

    // The catch-up timer started with the first shown update.
    run(updatesIn(1.5f) - 4);
    EXPECT_FLOAT_EQ(bar->m_trailing, 70.0f) << "still waiting after 1.4 s";
    EXPECT_EQ(bar->m_label->m_text, "40 calories");
    run(4);
    ASSERT_LT(bar->m_trailing, 70.0f) << "following after 1.53 s";
    const float first = bar->m_trailing;
    run(1);
    EXPECT_FLOAT_EQ(first - bar->m_trailing, c_CalorieBar::m_CATCH_UP_RATE);

    int toCatchUp = 0;
    while (bar->m_trailing > 40.0f && toCatchUp < 100) {
        run(1);
        ++toCatchUp;
    }
    ASSERT_FLOAT_EQ(bar->m_trailing, 40.0f);
    EXPECT_EQ(toCatchUp, 8) << "20 calories more at 2.5 an update";
    run(updatesIn(1.2f) - 3);
    EXPECT_TRUE(bar->p_Shown()) << "1.1 s after catching up";
    run(6);
    EXPECT_FALSE(bar->p_Shown()) << "1.3 s after catching up";
}

TEST_F(CalorieBarTest, EveryNewChangeKeepsTheMarkWaiting) {
    for (int i = 0; i < 6; ++i) {
        creature->m_calories -= 5.0f;
        run(updatesIn(1.0f));
    }
    EXPECT_TRUE(bar->p_Shown());
    EXPECT_FLOAT_EQ(bar->m_trailing, 70.0f);
}

TEST_F(CalorieBarTest, AGainIsFollowedUpwards) {
    creature->m_calories = 100.0f;
    run(updatesIn(1.5f) + 3);
    EXPECT_GT(bar->m_trailing, 70.0f);
    EXPECT_LT(bar->m_trailing, 100.0f);
}

TEST_F(CalorieBarTest, WhileEditingOrWithoutACreatureTheBarIsHiddenAtOnce) {
    creature->m_calories = 40.0f;
    run(5);
    ASSERT_TRUE(bar->p_Shown());
    run(1, false);
    EXPECT_FALSE(bar->p_Shown());
    EXPECT_FLOAT_EQ(bar->m_fadeShape->m_fade, 0.0f);
    run(3);
    bar->p_Update12(nullptr, true, nullptr);
    EXPECT_FALSE(bar->p_Shown());
    EXPECT_FLOAT_EQ(bar->m_fadeShape->m_fade, 0.0f);
}

TEST_F(CalorieBarTest, NothingIsDrawnWhileHiddenOrWithoutALivingCore) {
    auto canvas = bb_New<c_ZelCanvas>();
    canvas->p_InitZelCanvas();
    Ref<c_DrawLayer> layer = canvas->p_GetLayer("main");
    vt_test::LogCapture quiet;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> alive = c_Creature::m_new(dish.get());
    alive->p_AddCore();
    ASSERT_TRUE(alive->p_IsCoreAlive());
    bar->p_Draw8(alive.get(), layer);
    EXPECT_EQ(layer->p_VertexCount(), 0) << "hidden";

    // Shown and faded in, but the core is dead.
    bar->m_fadeShape->p_Show();
    alive->p_Die();
    bar->p_Draw8(alive.get(), layer);
    bar->p_Draw8(creature.get(), layer);
    EXPECT_EQ(layer->p_VertexCount(), 0);
}

struct AngleCase {
    float calories;
    float degrees;
};

void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.calories << " calories"; }

class CalorieAngle : public testing::TestWithParam<AngleCase> {};

// 150 calories lie at 70 degrees and 0 at 290; nothing clamps the angle.
TEST_P(CalorieAngle, FollowsTheCalories) {
    EXPECT_NEAR(c_CalorieBar::m_Angle(GetParam().calories), GetParam().degrees, 0.001f);
}

INSTANTIATE_TEST_SUITE_P(Calories, CalorieAngle,
                         testing::Values(AngleCase{0.0f, 290.0f}, AngleCase{75.0f, 180.0f}, AngleCase{150.0f, 70.0f},
                                         AngleCase{200.0f, 70.0f - 220.0f / 3.0f}, AngleCase{-15.0f, 312.0f}),
                         [](const testing::TestParamInfo<AngleCase>& i) {
                             return vt_test::IndexedCaseName(std::to_string(static_cast<int>(i.param.calories)),
                                                             i.index);
                         });

// ---------------------------------------------------------------- the blur

class BlurTest : public testing::Test {
protected:
    void SetUp() override {
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
        c_ModeShaderManager::m_effectMaker = [] { return c_BlurShaderEffect::m_new2(); };
        canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
    }
    void TearDown() override {
        c_ModeShaderManager::m_effectMaker = nullptr;
        c_Options::m_main.reset();
    }
    Ref<c_ZelCanvas> canvas;
};

TEST_F(BlurTest, TheCanvasIsBlurredExactlyWhileTheSettingIsOn) {
    Ref<c_ModeShaderManager> shaders = c_ModeShaderManager::m_new(canvas);
    shaders->p_Update();
    EXPECT_EQ(canvas->m_effect, nullptr);
    EXPECT_EQ(shaders->m_blur, nullptr) << "no shader is built while the setting is off";

    // A threshold set before the blur was made is the one it starts with.
    shaders->p_SetThreshold(c_ModeShaderManager::m_LIVE_THRESHOLD);
    c_Options::m_Set("enable_shaders", true, false);
    shaders->p_Update();
    ASSERT_NE(canvas->m_effect, nullptr);
    ASSERT_EQ(canvas->m_effect, shaders->m_blur);
    EXPECT_FLOAT_EQ(shaders->m_blur->m_downscale, 4.0f);
    EXPECT_EQ(shaders->m_blur->m_passes, 3);
    EXPECT_EQ(shaders->m_blur->m_priority, c_ModeShaderManager::m_LIVE_THRESHOLD);

    c_Options::m_Set("enable_shaders", false, false);
    shaders->p_Update();
    EXPECT_EQ(canvas->m_effect, nullptr);
    shaders->p_SetThreshold(c_ModeShaderManager::m_EDIT_THRESHOLD);
    c_Options::m_Set("enable_shaders", true, false);
    shaders->p_Update();
    ASSERT_NE(canvas->m_effect, nullptr);
    EXPECT_EQ(canvas->m_effect->m_priority, c_ModeShaderManager::m_EDIT_THRESHOLD);
}

}  // namespace
