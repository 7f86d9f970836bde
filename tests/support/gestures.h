// The ways a click reaches the game, for tables that give one place each of
// them and expect the same outcome: a tap (the press and its release both
// delivered before one update, as a touchpad's tap-to-click sends them), a
// slow click (the press in one update, the release in the next) and a held
// press (the button down across several updates before its release). A
// place that acts on a click acts once for each, and a tap is no drag.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "tests/support/param_names.h"

namespace vt_test {

enum class Gesture { Tap, SlowClick, HeldPress };

inline const Gesture kGestures[] = {Gesture::Tap, Gesture::SlowClick, Gesture::HeldPress};

// Updates the button stays down through in a held press.
inline constexpr int kHeldUpdates = 6;

inline std::string GestureName(Gesture g) {
    switch (g) {
    case Gesture::Tap: return "Tap";
    case Gesture::SlowClick: return "SlowClick";
    case Gesture::HeldPress: return "HeldPress";
    }
    return "Unknown";
}

inline void PrintTo(Gesture g, std::ostream* os) { *os << GestureName(g); }

// The input of one gesture: press() and release() deliver the button's
// events as the window system does, update() runs one update of the game.
template <class Press, class Release, class Update>
void Perform(Gesture g, Press press, Release release, Update update) {
    press();
    if (g == Gesture::SlowClick) update();
    if (g == Gesture::HeldPress)
        for (int i = 0; i < kHeldUpdates; ++i) update();
    release();
    update();
}

// Name generator for a table of places crossed with the gestures:
// "<place>_<gesture>".
template <class Case>
std::string PlaceAndGestureName(const testing::TestParamInfo<std::tuple<Case, Gesture>>& info) {
    return CaseName(std::get<0>(info.param).name) + "_" + GestureName(std::get<1>(info.param));
}

}  // namespace vt_test
