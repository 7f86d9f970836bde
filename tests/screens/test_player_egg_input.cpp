// The player's egg hatches on the player's own press, read in an update
// after the egg began to wait live. Input reaches the game between updates
// in whatever bunches a slow machine gives it: a tap's press and release
// before one update, a click's press in one update and its release in the
// next, a press held over several, Space, a press that came with the
// screen's first update. Whatever takes the game live (the Play icon,
// Space, a level going live on a press or at its first update, a level
// counting a click as its button comes up), the input of that road leaves
// the egg waiting, and a later tap in open water hatches it in the update
// that reads it. An egg of the level's own hatches by its timer meanwhile
// and the player's egg still waits: its hatching line names no player.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "core/json.h"
#include "creature/dishengine.h"
#include "creature/egg.h"
#include "creature/item.h"
#include "screens/workshopbars.h"
#include "tests/creature/creaturefile/creaturefile_helpers.h"
#include "tests/screens/workshop_fixture.h"
#include "tests/support/gestures.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::Gesture;
using vt_test::ReadFile;
using vt_test::WriteFile;

// Level update scripts: how the level itself takes the game live.
// Counts a click when its button comes up, as the game screen's window test
// level does, and goes live at the first.
const char* const kLiveOnRelease =
    "if (level.cursor_down == 1) { if (level.pressed == \"\") { level.pressed = \"1\"; } } "
    "else if (level.pressed == \"1\") { level.pressed = \"\"; if (level.live == 0) { level.live = 1; } }";
// Goes live as the button goes down.
const char* const kLiveOnPress = "if (level.cursor_down == 1 && level.live == 0) { level.live = 1; }";
// Goes live in its first update.
const char* const kLiveAtOnce = "if (level.started == \"\") { level.started = \"1\"; level.live = 1; }";
// Leaves live play to the player.
const char* const kPlayersChoice = "";

// Open water of the level, where a tap hits no widget.
constexpr float kWaterX = 500, kWaterY = 400;
// Updates of live play longer than any egg's hatch timer at 30 updates a
// second (its longest is 12 seconds).
constexpr int kPastEveryHatchTimer = 30 * 13;

class PlayerEggInput : public vt_test::WorkshopTest {
public:
    using WorkshopTest::down;
    using WorkshopTest::moveTo;
    using WorkshopTest::nav;
    using WorkshopTest::step;
    using WorkshopTest::steps;
    using WorkshopTest::up;

    // A level without "creature_is_hatched" whose update is the script
    // given, loaded up to (not including) the stage given, with the jetter
    // (the Play icon takes a creature of two parts or more) as the player's.
    void openWith(const std::string& update, int32_t untilStage = 1000) {
        writeLevel("eggs", "level.disable(\"creature_is_hatched\");", "level.pressed = \"\"; level.started = \"\";");
        const auto path = *folder / "levels/eggs/level.mc";
        std::string text = ReadFile(path);
        const std::string plain = "var update = func() { };";
        ASSERT_NE(text.find(plain), std::string::npos);
        text.replace(text.find(plain), plain.size(),
                     "var update = func() { var level = registerlevel(); " + update + " };");
        WriteFile(path, text);
        start("eggs", untilStage);
        if (untilStage < 1000) return;
        ASSERT_TRUE(game->m_loaded);
        giveTheJetter();
    }
    void giveTheJetter() {
        std::string why;
        ASSERT_NE(
            game->p_CreateNewPlayerCreatureFromJsonArray(bb_json_ParseArray(vt_test::ShippedCreature("jetter")), &why),
            nullptr)
            << why;
        takeLog();
    }
    void finishLoading() {
        for (int i = 0; i < 100 && !game->m_loaded; ++i) game->p_UpdateLoading();
        ASSERT_TRUE(game->m_loaded);
        giveTheJetter();
    }
    c_ItemEgg* waitingEgg() const {
        for (const Ref<c_Item>& item : game->m_dish->m_items)
            if (auto* egg = dynamic_cast<c_ItemEgg*>(item.get()); egg && egg->m_playerEgg && !egg->m_dead) return egg;
        return nullptr;
    }
    // A gesture of the left button where the mouse is.
    void gesture(Gesture g) {
        vt_test::Perform(
            g, [&] { down(); }, [&] { up(); }, [&] { step(); });
    }
    void playIcon(Gesture g) {
        moveTo(nav().m_playPauseMenu->m_playIcon);
        gesture(g);
    }
    void inTheWater(Gesture g) {
        moveTo(kWaterX, kWaterY);
        gesture(g);
    }
    // The egg waits after the road; a later tap in open water hatches it in
    // the update that reads it, and the hatchling is the player's.
    void expectItWaitsForTheLaterTap() {
        ASSERT_TRUE(game->m_live) << "the road did not go live";
        EXPECT_NE(waitingEgg(), nullptr) << "the egg hatched on the input that went live";
        EXPECT_EQ(game->m_playerCreature, nullptr);
        if (!waitingEgg()) return;
        moveTo(kWaterX, kWaterY);
        down();
        up();
        step();
        EXPECT_EQ(waitingEgg(), nullptr) << "the player's own tap did not hatch it";
        EXPECT_NE(game->m_playerCreature, nullptr);
        EXPECT_TRUE(game->m_live);
    }
};

struct EggRoad {
    const char* name;
    const char* update;  // the level's update script
    std::function<void(PlayerEggInput&)> goLive;
};
void PrintTo(const EggRoad& c, std::ostream* os) { *os << c.name; }

// Roads whose own input reaches the egg in the update it begins to wait.
const EggRoad kGoLiveRoads[] = {
    {"PlayIconTapped", kPlayersChoice, [](PlayerEggInput& t) { t.playIcon(Gesture::Tap); }},
    {"PlayIconClickedSlowly", kPlayersChoice, [](PlayerEggInput& t) { t.playIcon(Gesture::SlowClick); }},
    {"PlayIconHeld", kPlayersChoice, [](PlayerEggInput& t) { t.playIcon(Gesture::HeldPress); }},
    {"SpaceHit", kPlayersChoice, [](PlayerEggInput& t) { t.step({kKeySpace}); }},
    {"LevelGoesLiveOnATap", kLiveOnPress, [](PlayerEggInput& t) { t.inTheWater(Gesture::Tap); }},
    {"LevelGoesLiveOnASlowPress", kLiveOnPress, [](PlayerEggInput& t) { t.inTheWater(Gesture::SlowClick); }},
    // The click that started the level, delivered by a slow machine after
    // the screen's loading: it comes with the first update, in which the
    // level goes live.
    {"LevelGoesLiveAtOnceWithATapWaiting", kLiveAtOnce,
     [](PlayerEggInput& t) {
         t.moveTo(kWaterX, kWaterY);
         t.down();
         t.up();
         t.step();
     }},
};

class GoLiveRoads : public PlayerEggInput, public testing::WithParamInterface<EggRoad> {};

TEST_P(GoLiveRoads, LeaveTheEggForThePlayersLaterPress) {
    ASSERT_NO_FATAL_FAILURE(openWith(GetParam().update));
    GetParam().goLive(*this);
    expectItWaitsForTheLaterTap();
}

INSTANTIATE_TEST_SUITE_P(Roads, GoLiveRoads, testing::ValuesIn(kGoLiveRoads),
                         [](const testing::TestParamInfo<EggRoad>& i) { return vt_test::CaseName(i.param.name); });

// The window test's road: the level counts a click as its button comes up
// and goes live on it, however the click's press and release fall between
// updates; the egg begins to wait in an update without a press.
class ClickCountedLive : public PlayerEggInput, public testing::WithParamInterface<Gesture> {};

TEST_P(ClickCountedLive, LeavesTheEggForThePlayersLaterPress) {
    ASSERT_NO_FATAL_FAILURE(openWith(kLiveOnRelease));
    inTheWater(GetParam());
    // The level reads the button come up in the update after the last of
    // the gesture's.
    step();
    expectItWaitsForTheLaterTap();
}

INSTANTIATE_TEST_SUITE_P(Gestures, ClickCountedLive, testing::ValuesIn(vt_test::kGestures),
                         [](const testing::TestParamInfo<Gesture>& i) { return vt_test::GestureName(i.param); });

// A press held across the end of the screen's loading (the click of the
// screen before, on a slow machine) is forgotten with the loading: its
// release in the first update, in which the level goes live, is no press.
TEST_F(PlayerEggInput, APressHeldAcrossTheLoadingLeavesTheEggWaiting) {
    ASSERT_NO_FATAL_FAILURE(openWith(kLiveAtOnce, 10));
    moveTo(kWaterX, kWaterY);
    down();
    ASSERT_NO_FATAL_FAILURE(finishLoading());
    up();
    step();
    expectItWaitsForTheLaterTap();
}

// The level's own eggs hatch by their timers and log the same line as the
// player's; the player's egg waits through all of it.
TEST_F(PlayerEggInput, TheLevelsOwnEggHatchesByItsTimerAndThePlayersWaits) {
    ASSERT_NO_FATAL_FAILURE(openWith(kLiveAtOnce));
    c_DishEngine& dish = *game->m_dish;
    const Ref<c_ItemEgg> levels = c_ItemEgg::m_Genesis(
        c_Vector2(kWaterX, kWaterY), bb_json_ParseArray(vt_test::ShippedCreature("jetter")), &dish, false);
    ASSERT_NE(levels, nullptr);
    step();
    ASSERT_TRUE(game->m_live);
    takeLog();
    steps(kPastEveryHatchTimer);
    EXPECT_TRUE(levels->m_dead) << "the level's egg did not hatch";
    EXPECT_NE(takeLog().find("egg is hatching"), std::string::npos);
    expectItWaitsForTheLaterTap();
}

}  // namespace
