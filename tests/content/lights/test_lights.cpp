// Lights themselves: they pulse as their scripts say, move with their owner,
// and save and load as the light JSON array of creature files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "content/lightscripts.h"
#include "core/json.h"
#include "core/random.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "lights_util.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"
#include "tests/support/seed_guard.h"

using namespace vt_test;

namespace {

class Lights : public testing::Test {
protected:
    void SetUp() override { ResetLightCaches(); }
    void TearDown() override { ResetLightCaches(); }

    // The fixture "pulse": period 2000 ms, depth 0.4, scale 1.5.
    Ref<c_ZelLight> Pulsing() {
        UseFixture("pulse");
        Ref<c_ZelLight> light = c_ZelLight::m_Create("pulse");
        EXPECT_TRUE(light);
        return light;
    }
};

}  // namespace

// The period and the depth of the pulse are the script's: the glow is full
// at a quarter of the period, smallest at three quarters, and the timer
// loops, so the next period repeats the first.
TEST_F(Lights, TheGlowPulsesWithTheScriptsPeriodAndDepth) {
    LightClock clock;
    Ref<c_ZelLight> light = Pulsing();
    ASSERT_TRUE(light);
    ASSERT_EQ(light->m_pulseTimer->m_duration, 2000);
    light->m_pulseTimer->m_remaining = 2000;
    struct Step {
        float frameMs;
        float size;  // glow size at draw scale 2
    } steps[] = {
        {0, 3.0f * 0.6f},                                             // θ 0: sin 0, 1 − depth
        {500, 3.0f},                                                  // θ 90: full size
        {500, 3.0f * 0.6f},                                           // θ 180
        {500, 3.0f * 0.2f},                                           // θ 270: 1 − 2 × depth
        {500, 3.0f * 0.6f},                                           // the period ends and starts again
        {500, 3.0f},                                                  // θ 90 of the second period
        {250, 3.0f * (0.6f + 0.4f * std::sin(3.14159265f * 0.75f))},  // θ 135
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        clock.Frame(steps[i].frameMs);
        if (steps[i].frameMs > 0) light->p_Update();
        EXPECT_NEAR(light->p_GlowSize(2.0f), steps[i].size, 1e-4f) << "step " << i;
    }
    EXPECT_TRUE(light->m_pulseTimer->m_loop);
}

namespace {

struct PulseCase {
    const char* name;
    float pulsemag;
    float angle;     // degrees of the pulse
    float expected;  // glow size at script scale 2, draw scale 1
};
void PrintTo(const PulseCase& c, std::ostream* os) { *os << c.name; }
class LightPulse : public Lights, public testing::WithParamInterface<PulseCase> {};

}  // namespace

TEST_P(LightPulse, GlowSizeFollowsTheDepthAtEveryAngle) {
    const PulseCase& c = GetParam();
    Ref<c_ZelLight> light = c_ZelLight::m_new();
    light->p_Set("pulsemag", c.pulsemag);
    light->p_Set("pulsetimer", 3600);
    light->p_SetScale(2);
    light->p_CheckInit();
    light->m_pulseTimer->m_remaining = 3600 - int32_t(c.angle * 10);
    EXPECT_NEAR(light->p_PulseAngle(), c.angle, 1e-3f);
    EXPECT_NEAR(light->p_GlowSize(1.0f), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Depths, LightPulse,
                         testing::Values(PulseCase{"steady_at_90", 0, 90, 2}, PulseCase{"steady_at_270", 0, 270, 2},
                                         PulseCase{"half_at_90_full", 0.5f, 90, 2},
                                         PulseCase{"half_at_270_gone", 0.5f, 270, 0},
                                         PulseCase{"half_at_0", 0.5f, 0, 1}, PulseCase{"full_at_270", 1, 270, -2},
                                         PulseCase{"default_at_270", 0.1f, 270, 1.6f}),
                         NameOf(&PulseCase::name));

// A timer of no length does not pulse: its angle is 0.
TEST_F(Lights, APulseTimerOfNoLengthStandsStill) {
    LightClock clock;
    Ref<c_ZelLight> light = c_ZelLight::m_new();
    light->p_Set("pulsetimer", 0);
    light->p_CheckInit();
    clock.Frame(700);
    light->p_Update();
    EXPECT_FLOAT_EQ(light->p_PulseAngle(), 0.0f);
    EXPECT_NEAR(light->p_GlowSize(1.0f), 0.9f, 1e-6f);
}

namespace {

struct PeriodCase {
    const char* name;
    float pulsetimer;
    int32_t duration;
};
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }
class LightPeriod : public Lights, public testing::WithParamInterface<PeriodCase> {};

}  // namespace

// Whatever a script sets as its period, the light gets a timer it can
// count, and pulses or stands still without harm.
TEST_P(LightPeriod, AnyPeriodGivesATimerThatCounts) {
    const PeriodCase& c = GetParam();
    LightClock clock;
    Ref<c_ZelLight> light = c_ZelLight::m_new();
    light->p_Set("pulsetimer", c.pulsetimer);
    light->p_CheckInit();
    EXPECT_EQ(light->m_pulseTimer->m_duration, c.duration);
    clock.Frame(1500);
    for (int i = 0; i < 3; ++i) light->p_Update();
    const float size = light->p_GlowSize(1.0f);
    EXPECT_TRUE(std::isfinite(size));
    EXPECT_GE(size, 0.8f - 1e-5f);
    EXPECT_LE(size, 1.0f + 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Periods, LightPeriod,
                         testing::Values(PeriodCase{"usual", 3000, 3000}, PeriodCase{"fraction", 2.9f, 2},
                                         PeriodCase{"one", 1, 1}, PeriodCase{"below_one", 0.5f, 0},
                                         PeriodCase{"zero", 0, 0}, PeriodCase{"negative", -5, 0},
                                         PeriodCase{"not_a_number", std::numeric_limits<float>::quiet_NaN(), 0},
                                         PeriodCase{"infinite", std::numeric_limits<float>::infinity(), 1000000000},
                                         PeriodCase{"huge", 1e20f, 1000000000}),
                         NameOf(&PeriodCase::name));

TEST_F(Lights, AColourThatIsNotANumberIsDark) {
    Ref<c_ZelLight> light = c_ZelLight::m_new();
    light->p_Set("r", std::numeric_limits<float>::quiet_NaN());
    light->p_Set("g", -1);
    light->p_Set("b", 0.5f);
    light->p_CheckInit();
    EXPECT_FLOAT_EQ(light->m_color->p_r(), 0.0f);
    EXPECT_FLOAT_EQ(light->m_color->p_g(), 0.0f);
    EXPECT_FLOAT_EQ(light->m_color->p_b(), 0.5f);
}

TEST_F(Lights, ScriptColourIsClampedAndAlphaStaysApart) {
    Ref<c_ZelLight> light = Pulsing();
    ASSERT_TRUE(light);
    // The fixture sets r 0.2, g 0.9, b 3.
    EXPECT_FLOAT_EQ(light->m_color->p_r(), 0.2f);
    EXPECT_FLOAT_EQ(light->m_color->p_g(), 0.9f);
    EXPECT_FLOAT_EQ(light->m_color->p_b(), 1.0f);
    EXPECT_FLOAT_EQ(light->m_color->m_alpha, 1.0f);
    EXPECT_FLOAT_EQ(light->p_Get("b"), 3.0f) << "the property keeps what the script set";
}

TEST_F(Lights, IdsAreDrawnFromTheirRangeOnlyWhenMissing) {
    SeedGuard seed;
    for (int32_t s : {0, 1, 7, 123456, -1}) {
        bb_random_Seed = s;
        Ref<c_ZelLight> light = c_ZelLight::m_new();
        light->p_CheckInit();
        EXPECT_GE(light->m_id, 100000) << s;
        EXPECT_LE(light->m_id, 999998) << s;
    }
    Ref<c_ZelLight> named = c_ZelLight::m_new();
    named->m_id = 42;
    named->p_CheckInit();
    EXPECT_EQ(named->m_id, 42);
}

namespace {

struct OffsetCase {
    const char* name;
    float x, y, angle;  // the point given, in the owner's frame at angle
};
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }
class LightOffset : public testing::TestWithParam<OffsetCase> {};

}  // namespace

// A light placed on a turned owner is stored unturned and comes back where
// it was placed when drawn at that angle; the scale stretches it.
TEST_P(LightOffset, PlacedAtAnAngleItIsDrawnWhereItWasPlaced) {
    const OffsetCase& c = GetParam();
    Ref<c_ZelLight> light = c_ZelLight::m_new();
    light->p_SetPos(c_Vector2(c.x, c.y), c.angle);
    Ref<c_Vector2> back = light->p_GetOffset(nullptr, c.angle, 1.0f);
    EXPECT_NEAR(back->p_x(), c.x, 1e-3f);
    EXPECT_NEAR(back->p_y(), c.y, 1e-3f);
    Ref<c_Vector2> twice = light->p_GetOffset(nullptr, c.angle, 2.0f);
    EXPECT_NEAR(twice->p_x(), 2 * c.x, 2e-3f);
    EXPECT_NEAR(twice->p_y(), 2 * c.y, 2e-3f);
    // At angle 0 the stored offset itself.
    Ref<c_Vector2> flat = light->p_GetOffset(nullptr, 0.0f, 1.0f);
    EXPECT_NEAR(flat->p_x(), light->m_offset->p_x(), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Angles, LightOffset,
                         testing::Values(OffsetCase{"unturned", 10, -4, 0}, OffsetCase{"quarter", 10, 0, 90},
                                         OffsetCase{"half", 3, 7, 180}, OffsetCase{"negative", -5, 2, -30},
                                         OffsetCase{"whole_turn", 6, 6, 360}, OffsetCase{"origin", 0, 0, 45}),
                         NameOf(&OffsetCase::name));

TEST(LightOffsetRotation, NinetyDegreesStoresTheQuarterTurnBack) {
    Ref<c_ZelLight> light = c_ZelLight::m_new();
    light->p_SetPos(c_Vector2(10, 0), 90);
    EXPECT_NEAR(light->m_offset->p_x(), 0.0f, 1e-5f);
    EXPECT_NEAR(light->m_offset->p_y(), -10.0f, 1e-5f);
}

// ---- the light JSON array ----

TEST_F(Lights, WriterWritesHexOnlyForAChangedColourAndBulbOnlyWhenOff) {
    Ref<c_ZelLight> light = Pulsing();
    ASSERT_TRUE(light);
    light->m_id = 123456;
    light->m_bulb = true;
    Ref<c_JsonObject> o = c_ZelLight::m_LightToJson(*light);
    EXPECT_FALSE(o->p_Contains("hex"));
    EXPECT_FALSE(o->p_Contains("bulb"));
    EXPECT_FALSE(o->p_Contains("rgb"));
    EXPECT_EQ(o->p_GetInt("h"), light->m_scriptHash);
    EXPECT_EQ(o->p_GetInt("id"), 123456);
    light->m_color->p_Set18(0x102030);
    light->m_bulb = false;
    o = c_ZelLight::m_LightToJson(*light);
    EXPECT_EQ(o->p_GetInt("hex", -1), 0x102030);
    ASSERT_TRUE(o->p_Contains("bulb"));
    EXPECT_FALSE(o->p_GetBool("bulb", true));
    // An id of 0 is not written.
    light->m_id = 0;
    EXPECT_FALSE(c_ZelLight::m_LightToJson(*light)->p_Contains("id"));
}

namespace {

struct RoundCase {
    const char* name;
    float value;
    float written;
};
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }
class LightOffsetRounding : public testing::TestWithParam<RoundCase> {};

}  // namespace

TEST_P(LightOffsetRounding, OffsetsAreWrittenToFourDecimals) {
    const RoundCase& c = GetParam();
    Ref<c_ZelLight> light = c_ZelLight::m_new();
    light->m_offset->p_Set11(c.value, -c.value);
    Ref<c_JsonObject> o = c_ZelLight::m_LightToJson(*light);
    EXPECT_FLOAT_EQ(o->p_GetFloat("x"), c.written);
    EXPECT_FLOAT_EQ(o->p_GetFloat("y"), -c.written);
}

INSTANTIATE_TEST_SUITE_P(Values, LightOffsetRounding,
                         testing::Values(RoundCase{"up", 1.23456f, 1.2346f},
                                         RoundCase{"half_away", -0.00005f, -0.0001f}, RoundCase{"down", 2.00004f, 2.0f},
                                         RoundCase{"zero", 0.0f, 0.0f}, RoundCase{"whole", 250.0f, 250.0f}),
                         NameOf(&RoundCase::name));

TEST_F(Lights, ReaderTakesHexOverRgbDefaultsBulbAndSkipsWhatItCannotMake) {
    Ref<c_ZelLight> made = Pulsing();
    ASSERT_TRUE(made);
    const std::string h = std::to_string(made->m_scriptHash);
    Ref<c_JsonArray> a = bb_json_ParseArray(
        "[{\"h\":" + h + ",\"id\":555555,\"x\":1.5,\"y\":-2,\"rgb\":16711680,\"hex\":255}," +  // both colours
        "{\"h\":" + h + ",\"bulb\":false,\"rgb\":65280.9}," +                                  // rgb only, no id
        "{\"h\":12345}," +                                                                     // no such script
        "7," +                                                                                 // not an object
        "{\"h\":" + h + "}]");
    ASSERT_TRUE(a);
    LogCapture log;
    t_LightList lights = c_ZelLight::m_JsonToLightStack(a);
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(log.Count("ERROR: could not find cached light script with hash 12345"), 1) << log.Text();
    EXPECT_EQ(log.Count("not an object"), 1) << log.Text();

    EXPECT_EQ(lights[0]->m_id, 555555);
    EXPECT_FLOAT_EQ(lights[0]->m_offset->p_x(), 1.5f);
    EXPECT_FLOAT_EQ(lights[0]->m_offset->p_y(), -2.0f);
    EXPECT_TRUE(lights[0]->m_bulb) << "a missing bulb flag reads as set";
    EXPECT_EQ(lights[0]->m_color->p_GetHex(), 255) << "hex wins over rgb";

    EXPECT_FALSE(lights[1]->m_bulb);
    EXPECT_EQ(lights[1]->m_color->p_GetHex(), 0x00ff00);
    // No id given: a fresh one comes at the first update.
    EXPECT_EQ(lights[1]->m_id, 0);
    LightClock clock;
    lights[1]->p_Update();
    EXPECT_GE(lights[1]->m_id, 100000);

    // The script colour stays when no colour is given, and the properties
    // are the script's.
    EXPECT_TRUE(lights[2]->m_color->p_Matches(*made->m_color, true));
    EXPECT_EQ(lights[2]->m_properties, made->m_properties);
    EXPECT_TRUE(c_ZelLight::m_JsonToLightStack(nullptr).empty());
}

TEST_F(Lights, SavedLightsLoadBackAlike) {
    Ref<c_ZelLight> a = Pulsing();
    UseFixture("plain");
    Ref<c_ZelLight> b = c_ZelLight::m_Create("plain");
    ASSERT_TRUE(a && b);
    a->m_offset->p_Set11(3.25f, -7.5f);
    b->m_bulb = false;
    b->m_color->p_Set18(0xabcdef);
    t_LightList saved{a, b};
    const std::string text = c_ZelLight::m_StackToJsonArray(saved)->p_ToJsonText();
    t_LightList loaded = c_ZelLight::m_JsonToLightStack(bb_json_ParseArray(text));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(c_ZelLight::m_StackToJsonArray(loaded)->p_ToJsonText(), text);
    EXPECT_EQ(loaded[0]->m_id, a->m_id);
    EXPECT_EQ(loaded[1]->m_color->p_GetHex(), 0xabcdef);
}

// Three lights of two scripts carry two scripts, ordered by key, and the
// scripts load in a run that never saw the files.
TEST_F(Lights, ScriptArrayCarriesEachScriptOnceInKeyOrder) {
    UseFixture("plain");
    Ref<c_ZelLight> p1 = c_ZelLight::m_Create("plain");
    Ref<c_ZelLight> q = Pulsing();
    Ref<c_ZelLight> p2 = c_ZelLight::m_Create("plain");
    ASSERT_TRUE(p1 && q && p2);
    Ref<c_ZelLight> orphan = c_ZelLight::m_new();
    orphan->m_scriptHash = 4242;  // no script is cached under it
    Ref<c_JsonArray> scripts = c_ZelLight::m_StackToScriptArray({q, p1, orphan, p2});
    ASSERT_EQ(scripts->p_Length(), 2);
    const int32_t k0 = scripts->p_GetObject(0)->p_GetInt("hash");
    const int32_t k1 = scripts->p_GetObject(1)->p_GetInt("hash");
    EXPECT_LT(k0, k1);
    EXPECT_EQ(std::min(p1->m_scriptHash, q->m_scriptHash), k0);
    EXPECT_EQ(std::max(p1->m_scriptHash, q->m_scriptHash), k1);
    const std::string lights = c_ZelLight::m_StackToJsonArray({q, p1}).get()->p_ToJsonText();

    ResetLightCaches();
    for (int32_t i = 0; i < scripts->p_Length(); ++i) {
        Ref<c_JsonObject> o = scripts->p_GetObject(i);
        ASSERT_TRUE(c_LightScriptInterface::m_AddScriptFromRaw(o->p_GetString("script"), o->p_GetInt("hash")));
    }
    LogCapture log;
    t_LightList loaded = c_ZelLight::m_JsonToLightStack(bb_json_ParseArray(lights));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->m_properties, q->m_properties);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

TEST_F(Lights, DeadLightsAreMarkedAndMarksLastOneDraw) {
    Ref<c_ZelLight> light = c_ZelLight::m_new();
    light->m_highlight = true;
    light->m_selected = true;
    light->p_Draw(nullptr, c_Vector2(0, 0), 0, 1);
    EXPECT_TRUE(light->m_highlight) << "a null layer draws nothing";
    EXPECT_TRUE(light->m_pulseTimer) << "but the light completes itself";
    light->p_Die();
    EXPECT_TRUE(light->m_dead);
}

namespace {

// Primitives recorded into a layer of a canvas without GL.
int32_t Recorded(const c_DrawLayer& layer) {
    int32_t n = 0;
    for (const Ref<c_DrawOp>& op : layer.m__ops) n += op->m_count;
    return n;
}

struct MarkCase {
    const char* name;
    bool selected, highlight;
    float x;  // layer position of the owner; far ones are off screen
    bool drawn;
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
class LightMarks : public Lights, public testing::WithParamInterface<MarkCase> {};

}  // namespace

// The marks under a light are drawn once, only while it is on screen (with
// its margin of 50 units per unit of scale), and then cleared; a light off
// screen records nothing and keeps its marks for a later draw.
TEST_P(LightMarks, MarksAreDrawnOnceWhileOnScreen) {
    const MarkCase& c = GetParam();
    auto canvas = bb_New<c_ZelCanvas>();
    {
        LogCapture quiet;
        canvas->p_InitZelCanvas();
    }
    canvas->p_SetSize(800, 600);
    Ref<c_DrawLayer> layer = canvas->p_AddDrawLayer("glow", 10, false, 1);
    canvas->p_ResetCanvas();
    Ref<c_ZelLight> light = c_ZelLight::m_new();
    light->m_selected = c.selected;
    light->m_highlight = c.highlight;
    // Only the marks are recorded here: the glow's image is put aside.
    std::vector<Ref<c_Image2>> image;
    image.swap(c_ZelLight::m_lightgfx);
    light->p_Draw(layer, c_Vector2(c.x, 0), 0, 1);
    image.swap(c_ZelLight::m_lightgfx);
    const bool marked = c.selected || c.highlight;
    EXPECT_EQ(Recorded(*layer) > 0, c.drawn && marked) << Recorded(*layer);
    EXPECT_EQ(light->m_selected, c.selected && !c.drawn);
    EXPECT_EQ(light->m_highlight, c.highlight && !c.drawn);
    EXPECT_EQ(layer->m__blend, c_ZelLight::m_BLEND_ALPHA) << "the blend mode is put back";
}

INSTANTIATE_TEST_SUITE_P(Places, LightMarks,
                         testing::Values(MarkCase{"ring_on_screen", true, false, 0, true},
                                         MarkCase{"disc_on_screen", false, true, 0, true},
                                         MarkCase{"ring_wins_over_disc", true, true, 0, true},
                                         MarkCase{"no_mark", false, false, 0, true},
                                         MarkCase{"within_margin", true, false, 830, true},
                                         MarkCase{"beyond_margin", true, false, 1000, false},
                                         MarkCase{"far_left", false, true, -100000, false}),
                         NameOf(&MarkCase::name));
