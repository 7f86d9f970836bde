// Tilesets: finding them through the index, batches and picks, and the
// group ids of placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/random.h"
#include "levels/tileset.h"
#include "tiles_util.h"

using vt_test::LogCapture;
using vt_test::SeedGuard;
using vt_test::TileFixtures;

namespace {

// Wraps the statements in the initialize function a tileset script needs. The statements reach the
// new tileset as t, so a body such as "t.add('sq');" works as it stands.
std::string Script(const std::string& body) {
    return "var initialize = func() {\n  var t = registertileset();\n" + body + "\n};\n";
}

TEST(Tileset, IsFoundByItsLowerCaseNameWithoutExtension) {
    TileFixtures fx;
    fx.Index({"rocks.mc"});
    fx.Put("tilesets/rocks.mc", Script("t.newTileBatch('a'); t.add('sq');"));
    // The drawing's folder is named after the script: 'sq' in rocks.mc is looked for as
    // tilesets/rocks/sq.svg.
    fx.Put("tilesets/rocks/sq.svg", vt_test::SquareSvg());
    LogCapture log;
    // The request is lowered and loses its extension, so "Rocks.MC" becomes "rocks" before it is
    // compared with the index.
    Ref<c_Tileset> set = c_Tileset::m_Get("Rocks.MC");
    ASSERT_TRUE(set) << log.Text();
    EXPECT_EQ(set->m_name, "rocks");
    EXPECT_EQ(c_Tileset::m_Get("rocks"), set);  // built once
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

TEST(Tileset, AnIndexLineInOtherCapitalsDoesNotMatchAndEveryRequestLogs) {
    TileFixtures fx;
    fx.Index({"Rocks.mc"});
    // The script itself is there, so the failure can come from nothing but the line in the index:
    // the request is lowered, the line is not.
    fx.Put("tilesets/rocks.mc", Script("t.add('sq');"));
    LogCapture log;
    EXPECT_FALSE(c_Tileset::m_Get("rocks"));
    // A failed search is not remembered. The second request looks again and logs again, which
    // makes the count 2.
    EXPECT_FALSE(c_Tileset::m_Get("rocks"));
    EXPECT_EQ(log.Count("TILESET NOT FOUND IN SCRIPTS.txt : rocks"), 2);
}

TEST(Tileset, AListedScriptThatIsMissingIsSkippedWithALine) {
    TileFixtures fx;
    fx.Index({"gone.mc"});
    fx.Put("tilesets/gone.mc", "");
    LogCapture log;
    EXPECT_FALSE(c_Tileset::m_Get("gone"));
    EXPECT_EQ(log.Count("ERROR: tileset 'gone' not found!"), 1) << log.Text();
}

TEST(Tileset, TheSameFileTwiceIsListedTwiceButThePickIsTheFirstTile) {
    TileFixtures fx;
    fx.Index({"t.mc"});
    fx.Put(
        "tilesets/t.mc",
        Script("t.newTileBatch('a'); t.tint = 'one'; t.add('sq'); t.newTileBatch('b'); t.tint = 'two'; t.add('sq');"));
    fx.Put("tilesets/t/sq.svg", vt_test::SquareSvg());
    Ref<c_Tileset> set = c_Tileset::m_Get("t");
    ASSERT_TRUE(set);
    // m_batches is read with [], which would add an empty batch for an unknown name. Comparing the
    // size with 1 still catches a batch that is missing.
    ASSERT_EQ(set->m_batches["a"].size(), 1u);
    ASSERT_EQ(set->m_batches["b"].size(), 1u);
    // Tiles are kept once per path. The second add lists the path in batch "b" but makes no new
    // tile, so the tint 'two' reaches nothing and the tile stays with batch "a".
    EXPECT_EQ(set->m_tiles.size(), 1u);
    Ref<c_Tile> fromB = set->p_PickFromBatch("b", 0);
    ASSERT_TRUE(fromB);
    EXPECT_EQ(fromB, set->p_PickFromBatch("a", 0));
    EXPECT_EQ(fromB->p_Get("tint"), "one");
    EXPECT_EQ(fromB->m_batchName, "a");
    EXPECT_EQ(set->p_GetBatchNames(), (std::vector<std::string>{"a", "b"}));
}

// One row of the file name table: what the script passes to add, and the path that must appear in
// the log.
struct FileCase {
    const char* name;
    const char* file;
    const char* path;  // the path the tile is looked for at
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class TileFile : public testing::TestWithParam<FileCase> {};

// Only a name ending exactly in ".png" is a picture; everything else is the
// drawing of that name with ".svg".
TEST_P(TileFile, IsLookedForAtItsPath) {
    TileFixtures fx;
    // No drawing is stored for the tile. The search has to fail, because the log line of the
    // failure is what shows the path that was tried.
    fx.Index({"t.mc"});
    fx.Put("tilesets/t.mc", Script(std::string("t.add('") + GetParam().file + "');"));
    LogCapture log;
    Ref<c_Tileset> set = c_Tileset::m_Get("t");
    // A tile that cannot be found is left out, and the tileset is still built.
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->m_tiles.empty());
    EXPECT_EQ(log.Count(std::string("ERROR: tile '") + GetParam().path + "' of tileset 't' not found, skipped"), 1)
        << log.Text();
}

// "rock.PNG" does not end in ".png", so its extension is cut and ".svg" put on. "a.b.png" does and
// stays whole, with its inner dot, and "leaf.svg" does not end up with the extension twice.
INSTANTIATE_TEST_SUITE_P(Cases, TileFile,
                         testing::Values(FileCase{"bare_name", "rock", "tilesets/t/rock.svg"},
                                         FileCase{"capital_png_is_a_drawing", "rock.PNG", "tilesets/t/rock.svg"},
                                         FileCase{"dotted_png_is_a_picture", "a.b.png", "tilesets/t/a.b.png"},
                                         FileCase{"svg_keeps_its_name", "leaf.svg", "tilesets/t/leaf.svg"}),
                         vt_test::NameOf(&FileCase::name));

TEST(Tileset, AFileNameThatLeavesTheFolderIsRefused) {
    TileFixtures fx;
    fx.Index({"t.mc"});
    // From tilesets/t/ the two steps up would lead out of the tilesets folder and into cells/.
    // Such a name is skipped and listed in no batch.
    fx.Put("tilesets/t.mc", Script("t.add('../../cells/soma_default');"));
    LogCapture log;
    Ref<c_Tileset> set = c_Tileset::m_Get("t");
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->m_tiles.empty());
    EXPECT_TRUE(set->m_batches.empty());
    EXPECT_GE(log.Count("skipped"), 1) << log.Text();
}

struct PickCase {
    const char* name;
    const char* batch;
    int32_t index;
    int32_t expected;  // index into the batch, -1 for no tile
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class TilePick : public testing::TestWithParam<PickCase> {};

TEST_P(TilePick, PicksThePathAtTheIndex) {
    TileFixtures fx;
    fx.Index({"t.mc"});
    fx.Put("tilesets/t.mc", Script("t.newTileBatch('three'); t.add('a'); t.add('b'); t.add('c');"));
    // The drawings must be in place before m_Get, because the tileset is built on that first
    // request.
    for (const char* n : {"a", "b", "c"}) fx.Put(std::string("tilesets/t/") + n + ".svg", vt_test::SquareSvg());
    Ref<c_Tileset> set = c_Tileset::m_Get("t");
    ASSERT_TRUE(set);
    Ref<c_Tile> tile = set->p_PickFromBatch(GetParam().batch, GetParam().index);
    if (GetParam().expected < 0) {
        EXPECT_FALSE(tile);
        return;
    }
    ASSERT_TRUE(tile);
    // The batch holds paths in the order of the add calls, so the row's expected number indexes it
    // directly. Rows with -1 have returned above, so the cast never sees a negative number.
    EXPECT_EQ(tile->m_filePath, set->m_batches["three"][static_cast<size_t>(GetParam().expected)]);
}

// An index past the end wraps by the remainder: 3 of 3 gives 0 and 5 of 3 gives 2. An unknown
// batch gives no tile, whatever the index.
INSTANTIATE_TEST_SUITE_P(Cases, TilePick,
                         testing::Values(PickCase{"first", "three", 0, 0}, PickCase{"last", "three", 2, 2},
                                         PickCase{"index_equal_to_the_count_wraps", "three", 3, 0},
                                         PickCase{"index_5_of_3_is_2", "three", 5, 2},
                                         PickCase{"missing_batch", "four", 0, -1},
                                         PickCase{"batch_names_are_exact", "Three", 0, -1}),
                         vt_test::NameOf(&PickCase::name));

// The program-wide generator's seed that makes its next draw give the
// generator state `next` (the generator's multiplier is odd, so it has an
// inverse modulo 2^32).
int32_t SeedBefore(uint32_t next) {
    const uint32_t a = 1664525u, c = 1013904223u;
    uint32_t inv = 1;
    for (int i = 0; i < 5; ++i) inv *= 2u - a * inv;  // Newton's step doubles the good bits
    // The seed is stored as a signed number; the cast is there for the type and keeps all 32 bits.
    // States from 0x80000000 up simply become negative seeds.
    return static_cast<int32_t>((next - c) * inv);
}

TEST(TilePick, ANegativeIndexDrawsOneNumberAndTakesItsShare) {
    TileFixtures fx;
    SeedGuard seed;
    fx.Index({"t.mc"});
    fx.Put("tilesets/t.mc", Script("t.newTileBatch('three'); t.add('a'); t.add('b'); t.add('c');"));
    for (const char* n : {"a", "b", "c"}) fx.Put(std::string("tilesets/t/") + n + ".svg", vt_test::SquareSvg());
    Ref<c_Tileset> set = c_Tileset::m_Get("t");
    ASSERT_TRUE(set);
    // The largest draw, just below 1, takes the last path; 0 takes the first.
    bb_random_Seed = SeedBefore(0xFFFFFFFFu);
    // The draw is a share of the count: just below 1 times 3 is just below 3, cut to index 2, the
    // last path. The seed is set anew before each pick, since a pick moves the generator on.
    EXPECT_EQ(set->p_PickFromBatch("three", -1)->m_filePath, "tilesets/t/c.svg");
    bb_random_Seed = SeedBefore(0u);
    EXPECT_EQ(set->p_PickFromBatch("three", -1)->m_filePath, "tilesets/t/a.svg");
}

// One row of the id table: the generator state the draw lands on and the id that must come of it.
struct GroupCase {
    const char* name;
    uint32_t state;
    int32_t expected;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class GroupId : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupId, LiesInItsRangeAtBothEndsOfTheGenerator) {
    SeedGuard seed;
    bb_random_Seed = SeedBefore(GetParam().state);
    // With no dish there are no ids in use to compare with, so the first draw stands and each
    // state gives exactly one id.
    EXPECT_EQ(bb_tile_NewGroupId(nullptr), GetParam().expected);
}

// The ids fit 10000 plus a share of 89999 cut to a whole number. The middle draw is one half:
// 44999.5 becomes 44999, which gives 54999. The largest draw stays just short of the full share
// and gives 99998.
INSTANTIATE_TEST_SUITE_P(Cases, GroupId,
                         testing::Values(GroupCase{"smallest_draw", 0u, 10000},
                                         GroupCase{"largest_draw", 0xFFFFFFFFu, 99998},
                                         GroupCase{"middle_draw", 0x80000000u, 54999}),
                         vt_test::NameOf(&GroupCase::name));

}  // namespace
