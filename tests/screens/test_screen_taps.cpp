// A tap works on the game screen wherever a slower click does: each place
// that reads the mouse gets a tap (press and release before one update), a
// slow click and a held press, and ends the same, once: the speed slider's
// dots and the right button that closes it, the options dialog's volume
// dots, and the player's egg that a click hatches.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "creature/dishengine.h"
#include "creature/egg.h"
#include "creature/item.h"
#include "gui/zelguilabel.h"
#include "screens/optionsmodal.h"
#include "screens/workshopbars.h"
#include "shell/options.h"
#include "tests/screens/workshop_fixture.h"
#include "tests/support/gestures.h"

namespace {

using vt_test::Gesture;

class ScreenTaps;

struct ScreenTapCase {
    const char* name;
    const char* setinfo;  // the level's flags
    // Readies the place and leaves the mouse where the gesture lands.
    std::function<void(ScreenTaps&)> prepare;
    int32_t button;  // 1 left, 2 right
    std::function<std::string(ScreenTaps&)> outcome;
    const char* expected;
};
void PrintTo(const ScreenTapCase& c, std::ostream* os) { *os << c.name; }

class ScreenTaps : public vt_test::WorkshopTest,
                   public testing::WithParamInterface<std::tuple<ScreenTapCase, Gesture>> {
public:
    // Updates a widget shown now needs to fade in far enough to be clicked.
    static constexpr int kFadeIn = 15;

    using WorkshopTest::click;
    using WorkshopTest::down;
    using WorkshopTest::moveTo;
    using WorkshopTest::nav;
    using WorkshopTest::step;
    using WorkshopTest::steps;
    using WorkshopTest::up;
    c_GameWindow& screen() { return *game; }
    c_ZelGuiSlider& speedSlider() { return *nav().m_timeMenu->m_speedSlider; }
    // The speed slider opened by its clock.
    void openSpeedSlider() {
        click(nav().m_timeMenu->m_clockIcon);
        steps(kFadeIn);
    }
    void pointAt(const Ref<c_ZelGuiElement>& e) {
        moveTo(e);
        step();
    }
    void pointAt(float x, float y) {
        moveTo(x, y);
        step();
    }
};

std::string volumeText(float v) {
    char text[16];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

bool anyPlayerEgg(c_DishEngine& dish) {
    for (const Ref<c_Item>& item : dish.m_items)
        if (auto* egg = dynamic_cast<c_ItemEgg*>(item.get()); egg && egg->m_playerEgg && !egg->m_dead) return true;
    return false;
}

const ScreenTapCase kScreenTapCases[] = {
    {"SpeedSliderDot", "",
     [](ScreenTaps& t) {
         t.openSpeedSlider();
         t.pointAt(t.speedSlider().m_dotIcons.back());
     },
     1, [](ScreenTaps& t) { return t.nav().m_timeMenu->m_speedLabel->m_text; }, "400%"},
    {"SpeedSliderClosedByTheRightButton", "",
     [](ScreenTaps& t) {
         t.openSpeedSlider();
         t.pointAt(700, 500);
     },
     2, [](ScreenTaps& t) { return std::string(t.speedSlider().m_shown ? "open" : "closed"); }, "closed"},
    {"SoundVolumeDot", "",
     [](ScreenTaps& t) {
         t.click(t.nav().m_hamburgerMenu->m_hamburgerIcon);
         t.steps(ScreenTaps::kFadeIn);
         t.click(t.nav().m_hamburgerMenu->m_optionsIcon);
         t.steps(ScreenTaps::kFadeIn);
         t.pointAt(t.nav().m_optionsDialog->m_soundSlider->m_dotIcons[1]);
     },
     1, [](ScreenTaps&) { return volumeText(c_Options::m_CheckFloat(c_OptionsModal::m_KEY_SOUND)); }, "0.1667"},
    {"EggHatched", "level.disable(\"creature_is_hatched\");",
     [](ScreenTaps& t) {
         t.screen().p_SetLive(true);
         t.pointAt(500, 400);
     },
     1,
     [](ScreenTaps& t) {
         const bool player = t.screen().m_playerCreature != nullptr;
         return std::string(anyPlayerEgg(*t.screen().m_dish) ? "egg" : player ? "hatched" : "nothing");
     },
     "hatched"},
};

TEST_P(ScreenTaps, ActAsASlowerClickDoes) {
    const ScreenTapCase& c = std::get<0>(GetParam());
    const Gesture gesture = std::get<1>(GetParam());
    open(c.setinfo);
    c.prepare(*this);
    vt_test::Perform(
        gesture, [&] { down(c.button); }, [&] { up(c.button); }, [&] { step(); });
    steps(2);
    EXPECT_EQ(c.outcome(*this), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Places, ScreenTaps,
                         testing::Combine(testing::ValuesIn(kScreenTapCases), testing::ValuesIn(vt_test::kGestures)),
                         vt_test::PlaceAndGestureName<ScreenTapCase>);

}  // namespace
