// Whittle rules on small hand-made rooms: every rule, and its "not_" form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random.h"
#include "room_fixture.h"

namespace {

using vt_test::GridRoom;
using vt_test::LogCapture;

// Room pictures (rows top first; "#" filled, "b" backdrop, "." open).
//   A: a b c     B: a b c d    C: a b c
//      d e f        e f g h       d e f
//      g h i        i j k l
const std::string kRoomA = "#../.../###";
const std::string kRoomB = "##../##../....";
const std::string kRoomC = "b#b/..b";

struct WhittleCase {
    std::string room;
    std::string input;  // cell letters, "*" for every cell
    std::string rule;
    std::string expected;  // cell letters in result order
    std::string islands;   // cells put into one floor island first
};

void PrintTo(const WhittleCase& c, std::ostream* os) { *os << c.rule << " on " << c.input << " of " << c.room; }

// Any picture other than A and B is called C, so a further room needs its own branch, or its test
// names may clash with those of C.
std::string roomName(const std::string& room) { return room == kRoomA ? "A" : room == kRoomB ? "B" : "C"; }

// Each row runs twice, as written and with "not_" in front. Neighbours come in the order above,
// right, below, left: e gives bfhd, then b gives cea, f gives cie, h gives eig and d gives aeg,
// which makes the twelve letters. "bubbled" keeps cells whose side neighbours all share their
// fill: in room B, c drops out beside the filled b, while k stays although f touches its corner.
// For "position:0.5,0.5" f and g are equally near the middle.
const WhittleCase kCases[] = {
    {kRoomA, "*", "filled", "aghi", ""},
    {kRoomA, "*", "empty", "bcdef", ""},
    {kRoomA, "*", "floor", "defghi", ""},
    {kRoomA, "*", "ceiling", "ad", ""},
    {kRoomA, "*", "floor_island", "def", "def"},
    {kRoomA, "*", "floor_island", "", ""},
    {kRoomA, "e", "adjacent", "bfhd", ""},
    {kRoomA, "bfhd", "adjacent", "ceacieeigaeg", ""},  // adjacent twice: duplicates stay, e among them
    {kRoomA, "ee", "below", "hh", ""},
    {kRoomA, "e", "above", "b", ""},
    {kRoomA, "e", "right", "f", ""},
    {kRoomA, "e", "left", "d", ""},
    {kRoomA, "b", "above", "", ""},
    {kRoomA, "*", "bubbled", "c", ""},
    {kRoomB, "*", "bubbled", "adhkl", ""},
    {kRoomC, "*", "backdrop", "acf", ""},
    {kRoomA, "*", "untouched", "abcdefghi", ""},
    {kRoomA, "*", "center", "e", ""},
    {kRoomA, "g", "center", "g", ""},
    {kRoomA, "*", "position:0,0", "a", ""},
    {kRoomA, "*", "position:1,1", "i", ""},
    {kRoomA, "*", "position:1,0", "c", ""},
    {kRoomB, "*", "position:0.5,0.5", "f", ""},  // equal distances: the first cell stays
    {kRoomA, "*", "nonsense", "", ""},
    {kRoomA, "*", "", "", ""},
};

class Whittle : public testing::TestWithParam<WhittleCase> {
protected:
    static t_CellList input(const GridRoom& room, const std::string& names) {
        return names == "*" ? room.all() : room.cells(names);
    }
};

TEST_P(Whittle, KeepsOrPicksTheCells) {
    const WhittleCase& c = GetParam();
    GridRoom room(c.room);
    if (!c.islands.empty()) room.island(c.islands);
    const t_CellList in = input(room, c.input);
    const t_CellList before = in;
    // nullptr stands for no list of used cells, and "untouched" then keeps every cell.
    EXPECT_EQ(room.names(bb_stampscripts_ApplyWhittleRule(in, c.rule, nullptr)), c.expected);
    EXPECT_EQ(in, before);  // the input list is not changed
}

TEST_P(Whittle, NotFormKeepsTheOtherInputCellsAndLogsTheCounts) {
    const WhittleCase& c = GetParam();
    GridRoom room(c.room);
    if (!c.islands.empty()) room.island(c.islands);
    const t_CellList in = input(room, c.input);
    std::string expected;
    for (char n : room.names(in))
        if (c.expected.find(n) == std::string::npos) expected += n;
    LogCapture log;
    const t_CellList out = bb_stampscripts_ApplyWhittleRule(in, "not_" + c.rule, nullptr);
    EXPECT_EQ(room.names(out), expected);
    // The log names a rule without its parameters, so "position:0,0" is looked for as "position".
    const std::string name = c.rule.substr(0, c.rule.find(':'));
    EXPECT_EQ(log.Count("for rule " + name + "\n"), 1) << log.Text();
    EXPECT_EQ(log.Count("not modifier start group : " + std::to_string(in.size()) + "\n"), 1);
    // The counts are list lengths with repeats. "adjacent" on bfhd logs 4 at the start, 12 in the
    // not group and 4 in the new group, as none of the four is among the twelve.
    EXPECT_EQ(log.Count("           in not group: " + std::to_string(c.expected.size()) + "\n"), 1);
    EXPECT_EQ(log.Count("        new group : " + std::to_string(expected.size()) + "\n"), 1);
}

// GoogleTest accepts only unique names of letters, digits and underscores. The two floor_island
// rows differ only in their island, hence the "_isle" ending.
INSTANTIATE_TEST_SUITE_P(Rules, Whittle, testing::ValuesIn(kCases), [](const auto& info) {
    const WhittleCase& c = info.param;
    return vt_test::CaseName(roomName(c.room) + "_" + (c.rule.empty() ? "blank" : c.rule) + "_of_" +
                             (c.input == "*" ? "all" : c.input) + (c.islands.empty() ? "" : "_isle"));
});

TEST(WhittleRules, AnEmptyInputGivesAnEmptyListAndLogsNothing) {
    LogCapture log;
    EXPECT_TRUE(bb_stampscripts_ApplyWhittleRule({}, "not_filled", nullptr).empty());
    EXPECT_EQ(log.Text(), "");
}

TEST(WhittleRules, NotAloneKeepsTheWholeInput) {
    GridRoom room(kRoomA);
    LogCapture log;
    // No rule name is left after "not_", so nothing is picked and nothing taken away. Order and
    // the repeated e both survive.
    EXPECT_EQ(room.names(bb_stampscripts_ApplyWhittleRule(room.cells("aeie"), "not_", nullptr)), "aeie");
}

TEST(WhittleRules, ShortTextsAreNamesNotNegations) {
    GridRoom room(kRoomA);
    // "not" (three characters) is an unknown name: nothing, and no log lines.
    LogCapture log;
    EXPECT_TRUE(bb_stampscripts_ApplyWhittleRule(room.all(), "not", nullptr).empty());
    EXPECT_EQ(log.Count("for rule"), 0);
}

TEST(WhittleRules, UntouchedSkipsTheCellsARuleUsedEvenTwice) {
    GridRoom room(kRoomA);
    const t_CellList used = room.cells("eea");
    EXPECT_EQ(room.names(bb_stampscripts_ApplyWhittleRule(room.all(), "untouched", &used)), "bcdfghi");
    const t_CellList none;
    EXPECT_EQ(room.names(bb_stampscripts_ApplyWhittleRule(room.all(), "untouched", &none)), "abcdefghi");
}

TEST(WhittleRules, SingleDrawsOneCellAndItsNotFormKeepsTheRest) {
    GridRoom room(kRoomA);
    const int32_t saved = bb_random_Seed;
    bb_random_Seed = 4711;
    const t_CellList one = bb_stampscripts_ApplyWhittleRule(room.all(), "single", nullptr);
    // The same seed makes "not_single" draw the same cell as "single" did. Without it the two
    // draws could differ, and the cell in `one` could turn up in `rest`.
    bb_random_Seed = 4711;
    LogCapture log;
    const t_CellList rest = bb_stampscripts_ApplyWhittleRule(room.all(), "not_single", nullptr);
    // Restored ahead of the ASSERT, which leaves the test at once when it fails.
    bb_random_Seed = saved;
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(rest.size(), 8u);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), one[0]), 0);
}

TEST(WhittleRules, SingleOfOneCellIsThatCell) {
    GridRoom room(kRoomA);
    EXPECT_EQ(room.names(bb_stampscripts_ApplyWhittleRule(room.cells("h"), "single", nullptr)), "h");
}

struct PositionCase {
    std::string rule;
};
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.rule; }

class WhittlePositionWithoutTwoNumbers : public testing::TestWithParam<PositionCase> {};

// The game would end here; a stamp's mistake only costs the rule.
TEST_P(WhittlePositionWithoutTwoNumbers, IsLoggedAndPicksNothing) {
    GridRoom room(kRoomA);
    LogCapture log;
    EXPECT_TRUE(bb_stampscripts_ApplyWhittleRule(room.all(), GetParam().rule, nullptr).empty());
    EXPECT_EQ(log.Count("ERROR: incorrect number of params for item position"), 1) << log.Text();
}

// The cases give no number, one number and three. The negated form must also come out empty,
// unlike "not_" before an unknown name, which keeps the whole input.
INSTANTIATE_TEST_SUITE_P(Rules, WhittlePositionWithoutTwoNumbers,
                         testing::Values(PositionCase{"position"}, PositionCase{"position:0.5"},
                                         PositionCase{"position:0,0,1"}, PositionCase{"not_position:1"}),
                         [](const auto& info) { return vt_test::CaseName(info.param.rule); });

}  // namespace

namespace {

TEST(WhittleRules, ChainedNeighbourRulesStopAtTheCellLimitWithALoggedLine) {
    GridRoom room(kRoomA);
    t_CellList cells = room.cells("e");
    LogCapture log;
    // The list grows 1, 4, 12, 32, 96 and so on, eightfold every two rounds from the second
    // round's 12 after the first steps, and would reach 131072 in round 11. From then on it stays
    // at the limit, because each cell of this room has at least two neighbours.
    for (int i = 0; i < 14; ++i) cells = bb_stampscripts_ApplyWhittleRule(cells, "adjacent", nullptr);
    EXPECT_EQ(cells.size(), 65536u);
    EXPECT_GE(log.Count("ERROR: whittle rule 'adjacent' gives more than 65536 cells, the rest are dropped"), 1);
}

}  // namespace
