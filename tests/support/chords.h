// The ways a chord (Ctrl+Q, Ctrl+Shift+Z) reaches the game, for tables that
// give one shortcut each of them and expect it to act once: all its keys
// down and up before one update (as a macro tool or xdotool's "key ctrl+q"
// sends them), down in one update and up in the next, and held across
// several updates before they are let go. The keys go down in the order
// given and come up in the reverse order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace vt_test {

enum class ChordTiming { OneUpdate, TwoUpdates, Held };

inline const ChordTiming kChordTimings[] = {ChordTiming::OneUpdate, ChordTiming::TwoUpdates, ChordTiming::Held};

// Updates the keys stay down through in a held chord.
inline constexpr int kChordHeldUpdates = 6;

inline std::string ChordTimingName(ChordTiming t) {
    switch (t) {
    case ChordTiming::OneUpdate: return "OneUpdate";
    case ChordTiming::TwoUpdates: return "TwoUpdates";
    case ChordTiming::Held: return "Held";
    }
    return "Unknown";
}

inline void PrintTo(ChordTiming t, std::ostream* os) { *os << ChordTimingName(t); }

inline std::string ChordTimingParamName(const testing::TestParamInfo<ChordTiming>& info) {
    return ChordTimingName(info.param);
}

// The input of one chord: key(code, down) delivers a key's event as the
// window system does, update() runs one update of the game.
template <class Key, class Update>
void PerformChord(ChordTiming t, std::initializer_list<int32_t> codes, Key key, Update update) {
    const std::vector<int32_t> keys(codes);
    for (int32_t code : keys) key(code, true);
    if (t == ChordTiming::TwoUpdates) update();
    if (t == ChordTiming::Held)
        for (int i = 0; i < kChordHeldUpdates; ++i) update();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) key(*it, false);
    update();
}

}  // namespace vt_test
