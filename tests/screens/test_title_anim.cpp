// The title scene, headless with pictures of the shipped sizes: the swing of
// the logo and the roll of the egg at four points of the cycle, the colours
// of the "trans_pride" look (the sunset's tint never outside 0..1), the logo
// scale for low and high screens and after a change of the screen width,
// and an island picture without width.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "core/angles.h"
#include "geom/timer.h"
#include "gui/zelguigraphic.h"
#include "scene2d/spritekinds.h"
#include "screens/mainmenuanim.h"
#include "tests/screens/screens_util.h"

namespace {

using Anim = c_MainMenuAnim;

std::string Pic(const std::string& name) { return Anim::m_FOLDER + name + ".png"; }

// The shipped pictures' sizes.
std::map<std::string, std::pair<int, int>> ShippedSizes(bool withIsland) {
    // The expected values in the tests are worked from these sizes: the logo's 300, the egg's
    // height of 124, the island's width of 1200 and its shadow's height of 240. Change one here
    // and the sums there must follow.
    std::map<std::string, std::pair<int, int>> sizes = {
        {Pic("logo_vellamar"), {300, 300}}, {Pic("logo_egg"), {96, 124}},      {Pic("logo_creature"), {64, 64}},
        {Pic("title"), {691, 125}},         {Pic("sunset"), {700, 300}},       {Pic("island_shadow"), {1200, 240}},
        {Pic("shade_top"), {2560, 160}},    {Pic("shade_bottom"), {2560, 260}}};
    for (int i = 0; i < Anim::m_CLOUD_COUNT; ++i) sizes[Pic("clouds_0" + std::to_string(i))] = {1300, 200};
    // Left out of the map, the island stands for a picture that did not load.
    if (withIsland) sizes[Pic("island")] = {1200, 360};
    return sizes;
}

// The third entry of the sprite's transform is its turn, compared below in degrees.
float Rotation(const Ref<c_ZelGuiGraphic>& g) { return g->m_sprite->m_transform[2]; }

class TitleAnim : public vt_test::ScreenStage {
protected:
    void SetUp() override {
        ScreenStage::SetUp();
        sized_ = std::make_unique<vt_test::SizedPictures>(ShippedSizes(true));
    }
    void TearDown() override {
        // The reverse of SetUp: the pictures go while the stage they were set up on still stands.
        sized_.reset();
        ScreenStage::TearDown();
    }
    Ref<Anim> Build(int32_t width, int32_t height) {
        // The size has to stand before the scene is made, since the tests read scales straight
        // after Build, with no update between.
        bb_app__devWidth = width;
        bb_app__devHeight = height;
        canvas_->p_SetSize(width, height);
        Ref<Anim> anim = Anim::m_new();
        anim->p_Init();
        return anim;
    }
    // The cycle at the angle (degrees); the frame clock stands still, so an
    // update keeps it there.
    static void SetPhase(Anim& anim, float degrees) {
        // The timer counts down, so the phase is the part of the cycle already spent: 0 degrees
        // leaves the whole of m_CYCLE_MS, 90 leaves three quarters, 270 one quarter. The result is
        // rounded to whole milliseconds, which is why the phase is compared with a tolerance.
        anim.m_cycleTimer->m_remaining =
            static_cast<int32_t>(std::lround(Anim::m_CYCLE_MS * (1 - static_cast<double>(degrees) / 360)));
    }

    std::unique_ptr<vt_test::SizedPictures> sized_;
};

struct PhaseCase {
    float phase;
    float swing;       // the logo's turn, degrees
    float o;           // 0 upright, 1 upside down
    // Follows the swing's sign: 1 at phase 90, but 0 at 270, where the swing is negative and an
    // unclamped tint would drop below 0.
    float sunsetTint;  // the strength of the pink over the sunset
};

void PrintTo(const PhaseCase& c, std::ostream* os) { *os << "phase " << c.phase; }

class TitleAtPhase : public TitleAnim, public testing::WithParamInterface<PhaseCase> {};

TEST_P(TitleAtPhase, TheLogoSwingsTheEggRollsAndThePrideColoursFollowTheCycle) {
    const PhaseCase& c = GetParam();
    c_Options::m_Set("trans_pride", true, false);
    Ref<Anim> anim = Build(1024, 768);
    SetPhase(*anim, c.phase);
    // Twice: the egg is placed by its height of the update before.
    anim->p_Update2(canvas_);
    anim->p_Update2(canvas_);
    EXPECT_NEAR(anim->m_phase, c.phase, 0.01f);
    EXPECT_NEAR(Rotation(anim->m_logo), c.swing, 0.01f);

    // 0.41 upright and 0.5 upside down, so the egg is 50.84 high at phase 0 and 62 at phase 90.
    const float eggScale = 0.5f - 0.09f + 0.09f * c.o;
    EXPECT_NEAR(anim->m_logoEgg->m_scale, eggScale, 1e-4f);
    EXPECT_NEAR(anim->m_logoEgg->m_size->p_y(), 124 * eggScale, 1e-3f);
    // Upright this gives 50.84 * -0.42, about -21.4; upside down 62 * 0.34, about 21.1.
    EXPECT_NEAR(anim->m_logoEgg->m_position->p_y(), 124 * eggScale * (0.76f * c.o - 0.42f), 1e-3f)
        << "upright the egg floats 0.42 of its height above the emblem's middle, upside down 0.34 below";
    // 150 is the logo's 300 at the scale of 0.5 that a screen 768 high gets; upside down it sits
    // 22.5 lower.
    EXPECT_NEAR(anim->m_logo->m_position->p_y(), 150 * 0.15f * c.o, 1e-3f);

    EXPECT_FLOAT_EQ(anim->m_sunset->m_tint->m_alpha, c.sunsetTint);
    EXPECT_FLOAT_EQ(anim->m_sunset->m_tint->p_b(), 0.8f);
    const Ref<c_Vector3> pink = c_ZelColor::m_new(1, 0.5f, 0.5f)->p_GetHSL();
    for (int i = 0; i < Anim::m_CLOUD_COUNT; ++i) {
        const Ref<c_ZelGuiGraphic>& cloud = anim->m_clouds[static_cast<size_t>(i)];
        EXPECT_EQ(cloud->m_sprite->m_blend, 2) << "cloud " << i << " glows";
        // Cloud 0 has no shift and stays pink; the higher the index, the faster a cloud's hue runs
        // through the cycle. Cloud 2 at phase 90 is shifted by sin(45 degrees), about 0.71.
        const float shift = std::sin(static_cast<float>(i) * 0.25f * c.phase * bb_angles_D2R);
        float hue = std::fmod(pink->p_x() + shift, 1.0f);
        // fmod keeps the sign of its argument: cloud 3 at phase 270 is shifted by about -0.38,
        // which has to become hue 0.62.
        if (hue < 0) hue += 1;
        const Ref<c_Vector3> hsl = cloud->m_color->p_GetHSL();
        const float dh = std::fabs(hsl->p_x() - hue);
        // Hue is a circle, so 0.9995 and 0.0005 are 0.001 apart, not 0.999.
        EXPECT_LT(std::min(dh, 1 - dh), 0.002f) << "cloud " << i;
        EXPECT_NEAR(hsl->p_y(), pink->p_y(), 0.002f) << "cloud " << i;
        EXPECT_NEAR(hsl->p_z(), pink->p_z(), 0.002f) << "cloud " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cycle, TitleAtPhase,
                         testing::Values(PhaseCase{0, 0, 0, 0}, PhaseCase{90, 180, 1, 1}, PhaseCase{180, 0, 0, 0},
                                         PhaseCase{270, -180, 1, 0}),
                         [](const testing::TestParamInfo<PhaseCase>& info) {
                             return "Phase" + std::to_string(static_cast<int>(info.param.phase));
                         });

TEST_F(TitleAnim, WithoutThePrideLookCloudsIslandAndSunsetDrawPlain) {
    c_Options::m_Set("trans_pride", true, false);
    Ref<Anim> anim = Build(1024, 768);
    // At 90 the sunset's tint is at its full strength, so the update with the look off has
    // something to take back from the same scene.
    SetPhase(*anim, 90);
    anim->p_Update2(canvas_);
    c_Options::m_Set("trans_pride", false, false);
    anim->p_Update2(canvas_);
    for (const auto& g : {anim->m_clouds[0], anim->m_clouds[3], anim->m_island, anim->m_sunset}) {
        EXPECT_FLOAT_EQ(g->m_color->p_r(), 1);
        EXPECT_FLOAT_EQ(g->m_color->p_g(), 1);
        EXPECT_FLOAT_EQ(g->m_color->p_b(), 1);
        EXPECT_EQ(g->m_sprite->m_blend, 1);
        EXPECT_EQ(g->m_tint->m_alpha, 0);
    }
}

struct ScaleCase {
    int32_t height;
    // Also the title's scale, before any change of width.
    float logoScale;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.height << " pixels high"; }

class TitleLogoScale : public TitleAnim, public testing::WithParamInterface<ScaleCase> {};

TEST_P(TitleLogoScale, FollowsTheHeightAtFirstAndHalvesAtAWidthChange) {
    const ScaleCase& c = GetParam();
    Ref<Anim> anim = Build(1280, c.height);
    EXPECT_FLOAT_EQ(anim->m_logoScale, c.logoScale);
    EXPECT_FLOAT_EQ(anim->m_logo->m_size->p_x(), 300 * c.logoScale);
    EXPECT_FLOAT_EQ(anim->m_title->m_scale, c.logoScale);
    // The island takes 92% of the screen's width, whatever the height: here a scale of about
    // 0.981.
    EXPECT_FLOAT_EQ(anim->m_islandScale, 1280 * 0.92f / 1200);
    anim->p_Update2(canvas_);
    EXPECT_FLOAT_EQ(anim->m_logoScale, c.logoScale) << "the same width changes nothing";

    // Only the device width changes, not the canvas; the scene has to notice it in its next
    // update.
    bb_app__devWidth = 1600;
    anim->p_Update2(canvas_);
    const float island = 1600 * 0.92f / 1200;
    EXPECT_FLOAT_EQ(anim->m_islandScale, island);
    EXPECT_FLOAT_EQ(anim->m_island->m_size->p_x(), 1200 * island);
    EXPECT_FLOAT_EQ(anim->m_sunset->m_scale, island);
    EXPECT_FLOAT_EQ(anim->m_clouds[4]->m_scale, island);
    EXPECT_NEAR(anim->m_islandShadow->m_position->p_y(), 240 * island * 0.45f, 1e-3f);
    // The scale is set to 0.5, not multiplied by it: the screens that began at 0.5 stay there.
    EXPECT_FLOAT_EQ(anim->m_logoScale, 0.5f) << "any width change halves the logo, whatever the height";
    EXPECT_FLOAT_EQ(anim->m_logo->m_scale, 0.5f);
    EXPECT_FLOAT_EQ(anim->m_title->m_scale, 0.5f);
}

// 999 and 1000 stand on either side of the step from 0.5 to 1; 2400 shows that the scale grows no
// further.
INSTANTIATE_TEST_SUITE_P(Screens, TitleLogoScale,
                         testing::Values(ScaleCase{900, 0.5f}, ScaleCase{999, 0.5f}, ScaleCase{1000, 1},
                                         ScaleCase{1200, 1}, ScaleCase{2400, 1}),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             return "Height" + std::to_string(info.param.height);
                         });

// An island picture that did not load has no width to scale by: the scene
// keeps scale 1 and never sees a change of width.
TEST_F(TitleAnim, AnIslandOfNoWidthKeepsScaleOne) {
    // Assigning alone would build the new pictures first and destroy the old ones after them.
    sized_.reset();
    sized_ = std::make_unique<vt_test::SizedPictures>(ShippedSizes(false));
    // At this height the logo starts at 1, so a change of width that was noticed would show as 0.5
    // below.
    Ref<Anim> anim = Build(1280, 1200);
    EXPECT_EQ(anim->m_islandWidth, 0);
    EXPECT_FLOAT_EQ(anim->m_islandScale, 1);
    EXPECT_FLOAT_EQ(anim->m_sunset->m_scale, 1);
    bb_app__devWidth = 1600;
    anim->p_Update2(canvas_);
    EXPECT_FLOAT_EQ(anim->m_islandScale, 1);
    // Dividing by the island's width of 0 would give an infinite scale or none at all.
    EXPECT_TRUE(std::isfinite(anim->m_islandShadow->m_scale));
    EXPECT_FLOAT_EQ(anim->m_logoScale, 1);
}

}  // namespace
