// Writing and reading room files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/json.h"
#include "levels/roomfile.h"
#include "levels/roomvoronoi.h"
#include "room_util.h"

namespace {

// A generated room with one of everything the file stores.
Ref<c_RoomGenerator> furnishedRoom(int32_t seed, float size = 24) {
    // Cells 100 and 101 are taken by index without a check, so the size passed in must give at
    // least 102 cells.
    auto model = MakeRoom(seed, size, size);
    model->m_cells[100]->m_fore = true;
    model->m_cells[101]->m_back = true;
    model->m_cells[101]->m_fill = false;
    c_RoomGeneratorVoronoi::m_OritentateMap(*model);  // as the editor does after painting
    // The fractions tell truncation from other rounding: 300.9 must come back as 300, where
    // rounding would give 301, and -2.7 as -2, where rounding down would give -3.
    model->p_SetMarker("Start", c_Vector2(300.9f, 400.2f));
    model->p_SetMarker("exit", c_Vector2(-2.7f, 10));
    model->m_stamps = {"plants", "Rocks"};
    // Tile positions are rounded to the nearest pixel, unlike markers and current points: 12.5 is
    // written as 13 and 12.49 as 12.
    model->m_tiles.push_back(c_RoomTile::m_Create("ocean", "weed", c_Vector2(12.5f, 12.49f)));
    // This id and the two further down are nonzero on purpose, so that RecordsComeBackUnbuilt can
    // tell an id reset to 0 from one that was kept.
    model->m_tiles.back()->m_groupId = 12345;
    model->m_creatures.push_back(c_RoomCreature::m_Create("swimmer", true, c_Vector2(500, 600)));
    model->m_creatures.back()->m_id = 777;
    auto current = c_RoomWaterCurrent::m_Create();
    current->p_AddPoint(c_Vector2(100, 100));
    current->p_AddPoint(c_Vector2(200.7f, 150));
    current->m_points.back()->m_width = 40.9f;
    current->m_id = 3;
    model->m_currents.push_back(current);
    // A path with a single point is left out by the writer, so a room read back has one current
    // where this one has two.
    auto lonely = c_RoomWaterCurrent::m_Create();
    lonely->p_AddPoint(c_Vector2(5, 5));
    model->m_currents.push_back(lonely);
    return model;
}

// Reads a room with its log lines captured, and hands them over when the caller passes a string.
// The result is null when the text is refused, so callers check it before use.
Ref<c_RoomGenerator> readQuietly(const std::string& text, std::string* log = nullptr) {
    Ref<c_RoomGenerator> model;
    std::string out = CaptureLog([&] { model = c_RoomGeneratorJson::m_CreateFromString(text); });
    if (log) *log = out;
    return model;
}

}  // namespace

// Compares text with text, not model with model, because the first write already drops fractions.
// From then on nothing may change: a tile at 12.5 becomes 13 in the first text, is read as 13 and
// is written as 13 again.
TEST(RoomFile, WriteReadWriteGivesTheSameText) {
    for (int32_t seed : {3, 77, 1234}) {
        for (float size : {24.0f, 48.0f}) {
            auto model = furnishedRoom(seed, size);
            const std::string first = c_RoomGeneratorJson::m_ToString(*model);
            std::string log;
            auto back = readQuietly(first, &log);
            ASSERT_NE(back, nullptr) << log;
            // A room can load and still log an error, so a result that is not null does not settle
            // it.
            EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
            EXPECT_EQ(c_RoomGeneratorJson::m_ToString(*back), first) << seed << " " << size;
        }
    }
}

TEST(RoomFile, CellsAreRebuiltFromTheStoredSitesWithTheirFlags) {
    auto model = furnishedRoom(77);
    auto back = readQuietly(c_RoomGeneratorJson::m_ToString(*model));
    ASSERT_NE(back, nullptr);
    // This has to stop the test on a mismatch, since the loop uses one index for both lists and
    // relies on the cells coming back in the same order.
    ASSERT_EQ(back->m_cells.size(), model->m_cells.size());
    for (size_t i = 0; i < model->m_cells.size(); ++i) {
        const auto& a = *model->m_cells[i];
        const auto& b = *back->m_cells[i];
        // The file holds whole numbers, so this exact comparison also requires the generated sites
        // to lie on whole pixels.
        EXPECT_TRUE(a.m_site.p_Equals9(b.m_site)) << i;
        EXPECT_EQ(a.m_fill, b.m_fill) << i;
        EXPECT_EQ(a.m_back, b.m_back) << i;
        EXPECT_EQ(a.m_fore, b.m_fore) << i;
        EXPECT_EQ(a.m_border, b.m_border) << i;
        // The same cell comes back: the same area, closed and convex.
        EXPECT_NEAR(CellArea(a), CellArea(b), 1e-2 * std::fabs(CellArea(a))) << i;
        EXPECT_TRUE(CellIsClosedAndConvex(b));
        // Floors, ceilings and gaps follow from the terrain again.
        EXPECT_EQ(a.m_floor, b.m_floor) << i;
        EXPECT_EQ(a.m_ceiling, b.m_ceiling) << i;
        EXPECT_EQ(a.m_gap, b.m_gap) << i;
        // Each model has island objects of its own, so the pointers cannot be compared. What must
        // agree is whether the cell belongs to an island at all.
        EXPECT_EQ(a.m_island == nullptr, b.m_island == nullptr) << i;
    }
    EXPECT_EQ(back->m_floorIslands.size(), model->m_floorIslands.size());
    // Without this the equal counts above would also hold for two rooms with no islands, and the
    // test would show nothing about rebuilding them.
    EXPECT_FALSE(back->m_floorIslands.empty());
}

// Checks the records furnishedRoom put in after one trip through the text. Names, the egg flag and
// positions survive in whole pixels, while group ids, creature ids and current ids come back as 0.
TEST(RoomFile, RecordsComeBackUnbuilt) {
    auto model = furnishedRoom(3);
    auto back = readQuietly(c_RoomGeneratorJson::m_ToString(*model));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_stamps, (std::vector<std::string>{"plants", "Rocks"}));
    ASSERT_EQ(back->m_tiles.size(), 1u);
    EXPECT_EQ(back->m_tiles[0]->m_tileset, "ocean");
    EXPECT_EQ(back->m_tiles[0]->m_batch, "weed");
    EXPECT_TRUE(back->m_tiles[0]->m_position.p_Equals8(13, 12)) << "12.5 and 12.49 are written as 13 and 12";
    EXPECT_EQ(back->m_tiles[0]->m_groupId, 0);
    ASSERT_EQ(back->m_creatures.size(), 1u);
    EXPECT_EQ(back->m_creatures[0]->m_name, "swimmer");
    EXPECT_TRUE(back->m_creatures[0]->m_egg);
    EXPECT_EQ(back->m_creatures[0]->m_id, 0);
    ASSERT_EQ(back->m_currents.size(), 1u) << "a path of one point is not written";
    EXPECT_EQ(back->m_currents[0]->m_id, 0);
    ASSERT_EQ(back->m_currents[0]->m_points.size(), 2u);
    EXPECT_TRUE(back->m_currents[0]->m_points[1]->m_position.p_Equals8(200, 150)) << "truncated";
    // The width is truncated like the point's position: 40.9 was set and 40 is read.
    EXPECT_EQ(back->m_currents[0]->m_points[1]->m_width, 40.0f);
}

TEST(RoomFile, TheTextHasItsKeysInOrderAndWholeNumbers) {
    auto model = c_RoomGenerator::m_new();
    // The room is put together by hand instead of generated, so that its whole text can be written
    // out below. The size is in tiles and appears as \"wid\":3 and \"het\":2.
    model->p_SetSize3(c_Vector2(3, 2));
    model->m_enclosed = false;
    // The two cells split the four flags between them, which shows that a flag is written only
    // when it is true: the first entry has no back or fore, the second no bord or fill. Sites are
    // rounded, so 12.5 and 12.49 give 13 and 12.
    model->m_cells.push_back(c_VoronoiPolygon::m_new(12.5f, 12.49f));
    model->m_cells.back()->m_fill = true;
    model->m_cells.back()->m_border = true;
    model->m_cells.push_back(c_VoronoiPolygon::m_new(60, 70));
    model->m_cells.back()->m_back = true;
    model->m_cells.back()->m_fore = true;
    // The markers are added as b, then A, and must be written as A, then b. Their positions are
    // truncated toward zero: 1.9 gives 1 and -1.9 gives -1.
    model->p_SetMarker("b", c_Vector2(1.9f, -1.9f));
    model->p_SetMarker("A", c_Vector2(3, 4));
    // This current has one point only, so the expected text has an empty \"currents\" list.
    auto one = c_RoomWaterCurrent::m_Create();
    one->p_AddPoint(c_Vector2(1, 1));
    model->m_currents.push_back(one);
    EXPECT_EQ(c_RoomGeneratorJson::m_ToString(*model),
              "[{\"creature\":[],\"currents\":[],\"enclosed\":false,\"het\":2,\"marker\":[\"A\",3,4,\"b\",1,-1],"
              "\"polygon\":[{\"bord\":true,\"fill\":true,\"x\":13,\"y\":12},{\"back\":true,\"fore\":true,\"x\":60,"
              "\"y\":70}],\"stamp\":[],\"tiles\":[],\"wid\":3}]");
}

TEST(RoomFile, MarkersKeepTheirCaseAndAreFoundWithoutRegardToIt) {
    auto model = furnishedRoom(3);
    ASSERT_NE(model->p_GetMarker("start"), nullptr);
    // Both lookups must return the same marker object, not merely equal ones.
    EXPECT_EQ(model->p_GetMarker("START"), model->p_GetMarker("Start"));
    auto back = readQuietly(c_RoomGeneratorJson::m_ToString(*model));
    ASSERT_NE(back, nullptr);
    auto start = back->p_GetMarker("start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->m_name, "Start");
    EXPECT_TRUE(start->m_position.p_Equals8(300, 400)) << "truncated toward zero";
    EXPECT_TRUE(back->p_GetMarker("EXIT")->m_position.p_Equals8(-2, 10));
    EXPECT_EQ(back->p_GetMarker("nowhere"), nullptr);
    // Setting a name again in another case replaces the marker.
    back->p_SetMarker("START", c_Vector2(1, 2));
    // The room had Start and exit. Replacing Start leaves two, where a lookup that minded case
    // would have made it three.
    EXPECT_EQ(back->m_markers.size(), 2u);
    EXPECT_EQ(back->p_GetMarker("start")->m_name, "START");
    // In a file the later entry of a name wins, whatever its case.
    auto twice =
        readQuietly("[{\"wid\":2,\"het\":2,\"polygon\":[],\"marker\":[\"Here\",1,1,\"here\",5,6],\"stamp\":[]}]");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->m_markers.size(), 1u);
    EXPECT_TRUE(twice->p_GetMarker("HERE")->m_position.p_Equals8(5, 6));
}

// Two sites that round to the same pixel must not be written at the same position, because the
// reader keeps only the first of two such entries and a cell would be lost.
TEST(RoomFile, SitesRoundingToOnePixelStayTwoCells) {
    auto model = MakeRoom(77, 24, 24, 0, 0);
    // Both x values round to 600. The points become cells only when p_RebuildCells runs, so they
    // have to be added before it.
    model->m_points.push_back(c_DelaunayPoint::m_new(600.2f, 600.0f));
    model->m_points.push_back(c_DelaunayPoint::m_new(600.4f, 600.0f));
    CaptureLog([&] { model->p_RebuildCells(); });
    const size_t cells = model->m_cells.size();
    for (const auto& c : model->m_cells) {
        // Opposite flags label the two cells, so that each can be recognised after reading even
        // though its site may have moved. The comma joins both assignments under the one
        // condition.
        if (c->m_site.p_Equals8(600.2f, 600)) c->m_fill = true, c->m_back = false;
        if (c->m_site.p_Equals8(600.4f, 600)) c->m_fill = false, c->m_back = true;
    }
    const std::string text = c_RoomGeneratorJson::m_ToString(*model);
    auto back = readQuietly(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_cells.size(), cells);
    int solidNear = 0, backNear = 0;
    for (const auto& c : back->m_cells) {
        // The sites no longer have their fractions, so the cells are looked for within two pixels
        // of (600, 600). Adding the flags counts them: one solid and one back cell means that
        // neither was lost nor took the other's flags.
        if (std::fabs(c->m_site.p_x() - 600) <= 2 && std::fabs(c->m_site.p_y() - 600) <= 2) {
            solidNear += c->m_fill;
            backNear += c->m_back;
        }
    }
    EXPECT_EQ(solidNear, 1);
    EXPECT_EQ(backNear, 1);
    // Writing the room again must leave the separated sites where they are, or each save would
    // shift them.
    EXPECT_EQ(c_RoomGeneratorJson::m_ToString(*back), text);
}

TEST(RoomFile, TheFirstOfTwoEntriesAtOnePositionWins) {
    // Five entries cover four positions: (100, 150) comes twice, first with fill and then with
    // back. The room is marked as not enclosed and no entry has a border flag, which the checks
    // below rely on.
    const std::string text =
        "[{\"wid\":4,\"het\":4,\"enclosed\":false,\"marker\":[],\"stamp\":[],\"polygon\":["
        "{\"x\":50,\"y\":50},{\"x\":150,\"y\":50},{\"x\":100,\"y\":150,\"fill\":true},"
        "{\"x\":100,\"y\":150,\"back\":true},{\"x\":60,\"y\":120}]}]";
    std::string log;
    auto model = readQuietly(text, &log);
    ASSERT_NE(model, nullptr) << log;
    ASSERT_EQ(model->m_cells.size(), 4u);
    for (const auto& c : model->m_cells) {
        if (c->m_site.p_Equals8(100, 150)) {
            EXPECT_TRUE(c->m_fill);
            // The later entry is dropped whole. If its flags were merged into the first, back
            // would be true here.
            EXPECT_FALSE(c->m_back);
        } else {
            EXPECT_FALSE(c->m_fill) << "only x and y: open water";
            EXPECT_FALSE(c->m_border) << "the stored border flag wins";
        }
    }
}

TEST(RoomFile, FractionsAreDroppedAndNullCurrentsSkipped) {
    // The current [1,2,3,4,5,6] is two points of x, y and width. The null before it is passed over
    // without refusing the room, so one current is left. The text has no \"creature\" or
    // \"enclosed\" member, and it loads all the same.
    auto model = readQuietly(
        "[{\"wid\":4,\"het\":4,\"marker\":[\"m\",1.9,2.9],\"stamp\":[],\"polygon\":[{\"x\":50.9,\"y\":50},"
        "{\"x\":150,\"y\":50},{\"x\":100,\"y\":150}],\"currents\":[null,[1,2,3,4,5,6]],"
        "\"tiles\":[{\"set\":\"s\",\"tile\":\"t\",\"x\":1.5,\"y\":2}]}]");
    ASSERT_NE(model, nullptr);
    // Coordinates read from a file are truncated, so 50.9 becomes 50. The rounding to 13 seen in
    // the other tests belongs to the writer.
    EXPECT_TRUE(model->m_cells[0]->m_site.p_Equals8(50, 50));
    EXPECT_TRUE(model->p_GetMarker("m")->m_position.p_Equals8(1, 2));
    EXPECT_EQ(model->m_currents.size(), 1u);
    EXPECT_TRUE(model->m_tiles[0]->m_position.p_Equals8(1, 2));
    EXPECT_FALSE(model->m_enclosed) << "a missing enclosed flag reads as false";
}

// One text the reader must refuse. The name becomes the last part of the test's name, so it has to
// be unique in the table and made of letters, digits and underscores.
struct BadRoom {
    const char* name;
    std::string text;
    const char* reason;  // part of the logged line
};

class RoomFileRefuses : public testing::TestWithParam<BadRoom> {};

TEST_P(RoomFileRefuses, WithALoggedReason) {
    const BadRoom& bad = GetParam();
    std::string log;
    auto model = readQuietly(bad.text, &log);
    // A refused room gives null, not a half-filled model. The log is checked as well, so that a
    // text refused for some other reason than the one under test does not pass.
    EXPECT_EQ(model, nullptr);
    EXPECT_NE(log.find("| ERROR: "), std::string::npos) << log;
    EXPECT_NE(log.find(bad.reason), std::string::npos) << log;
}

namespace {

// Wraps members in an otherwise valid room of 4 by 4 tiles, so that the member under test is the
// only cause for refusal. The text passed in brings its own commas between members, but none at
// either end.
std::string room(const std::string& members) {
    return "[{\"wid\":4,\"het\":4,\"marker\":[],\"stamp\":[]," + members + "}]";
}
// Three sites are the fewest that can be triangulated. Cases about other members add this so that
// the required \"polygon\" is present and valid.
const std::string kCells = "\"polygon\":[{\"x\":50,\"y\":50},{\"x\":150,\"y\":50},{\"x\":100,\"y\":150}]";

// A room of W by H tiles whose one site lies at (x, y).
std::string oblong(int w, int h, int x, int y) {
    // The limits follow from 50 pixels to a tile: a room 10 tiles wide takes x up to 500. One site
    // is enough here, because a room with too few sites for cells still loads.
    return "[{\"wid\":" + std::to_string(w) + ",\"het\":" + std::to_string(h) +
           ",\"marker\":[],\"stamp\":[],\"polygon\":[{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           "}]}]";
}

// Makes 8193 sites, one more than the limit. The room is 200 tiles, or 10000 pixels, wide, so the
// largest x of 8192 is still inside it and the count alone can cause the refusal.
std::string manySites() {
    std::string s = "[{\"wid\":200,\"het\":200,\"marker\":[],\"stamp\":[],\"polygon\":[";
    // A comma goes before every entry but the first, since JSON allows none after the last.
    for (int i = 0; i < 8193; ++i) s += std::string(i ? "," : "") + "{\"x\":" + std::to_string(i) + ",\"y\":5}";
    return s + "]}]";
}

}  // namespace

// Each case breaks one rule and names the part of the log line that identifies it. In a room of 4
// tiles the side is 200 pixels, so x = 201 is just outside. In the last two cases the site would
// fit if width and height were swapped: y = 900 is beyond a height of 500 but within a width of
// 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomFileRefuses,
    testing::Values(
        BadRoom{"blank", "", "tried to load room from blank json"},
        BadRoom{"notJson", "[{\"wid\":", "tried to load room from null json"},
        BadRoom{"anObject", "{\"wid\":4}", "tried to load room from null json"},
        BadRoom{"emptyArray", "[]", "the array is empty"},
        BadRoom{"elementNotObject", "[3]", "element 0 is not an object"},
        BadRoom{"noWidth", "[{\"het\":4,\"marker\":[],\"stamp\":[],\"polygon\":[]}]", "\"wid\" is missing"},
        BadRoom{"widthText", "[{\"wid\":\"4\",\"het\":4,\"marker\":[],\"stamp\":[],\"polygon\":[]}]",
                "\"wid\" is not a number"},
        BadRoom{"widthZero", "[{\"wid\":0,\"het\":4,\"marker\":[],\"stamp\":[],\"polygon\":[]}]",
                "\"wid\" is out of range"},
        BadRoom{"heightHuge", "[{\"wid\":4,\"het\":1e12,\"marker\":[],\"stamp\":[],\"polygon\":[]}]",
                "\"het\" is out of range"},
        BadRoom{"enclosedNumber", room("\"enclosed\":1," + kCells), "\"enclosed\" is not a boolean"},
        BadRoom{"noPolygon", room("\"tiles\":[]"), "\"polygon\" is missing"},
        BadRoom{"polygonObject", room("\"polygon\":{}"), "\"polygon\" is not an array"},
        BadRoom{"noMarker", "[{\"wid\":4,\"het\":4,\"stamp\":[]," + kCells + "}]", "\"marker\" is missing"},
        BadRoom{"noStamp", "[{\"wid\":4,\"het\":4,\"marker\":[]," + kCells + "}]", "\"stamp\" is missing"},
        BadRoom{"cellNotObject", room("\"polygon\":[[50,50]]"), "cell entry 0 is not an object"},
        BadRoom{"cellWithoutY", room("\"polygon\":[{\"x\":50}]"), "\"y\" is missing"},
        BadRoom{"cellOutsideRoom", room("\"polygon\":[{\"x\":201,\"y\":50}]"), "\"x\" is out of range"},
        BadRoom{"cellNegative", room("\"polygon\":[{\"x\":5,\"y\":-1}]"), "\"y\" is out of range"},
        BadRoom{"fillText", room("\"polygon\":[{\"x\":5,\"y\":5,\"fill\":\"yes\"}]"), "\"fill\" is not a boolean"},
        BadRoom{"markerShort", "[{\"wid\":4,\"het\":4,\"stamp\":[],\"marker\":[\"a\",1]," + kCells + "}]",
                "\"marker\" length is not a multiple of three"},
        BadRoom{"markerNameNumber", "[{\"wid\":4,\"het\":4,\"stamp\":[],\"marker\":[1,1,1]," + kCells + "}]",
                "marker name 0 is not a string"},
        BadRoom{"markerXText", "[{\"wid\":4,\"het\":4,\"stamp\":[],\"marker\":[\"a\",\"1\",1]," + kCells + "}]",
                "marker x is not a number"},
        BadRoom{"stampNumber", "[{\"wid\":4,\"het\":4,\"marker\":[],\"stamp\":[7]," + kCells + "}]",
                "stamp 0 is not a string"},
        BadRoom{"tilesObject", room(kCells + ",\"tiles\":{}"), "\"tiles\" is not an array"},
        BadRoom{"tileWithoutSet", room(kCells + ",\"tiles\":[{\"tile\":\"t\",\"x\":1,\"y\":1}]"), "\"set\" is missing"},
        BadRoom{"tileNotObject", room(kCells + ",\"tiles\":[\"rock\"]"), "tile entry is not an object"},
        BadRoom{"creatureXText", room(kCells + ",\"creature\":[{\"name\":\"c\",\"x\":\"1\",\"y\":1}]"),
                "\"x\" is not a number"},
        BadRoom{"creatureEggNumber", room(kCells + ",\"creature\":[{\"name\":\"c\",\"x\":1,\"y\":1,\"egg\":1}]"),
                "\"egg\" is not a boolean"},
        BadRoom{"currentShort", room(kCells + ",\"currents\":[[1,2,3,4]]"),
                "current entry length 4 is not a multiple of three"},
        BadRoom{"currentWidthNegative", room(kCells + ",\"currents\":[[1,2,-3]]"), "current width is out of range"},
        BadRoom{"tooManySites", manySites(), "more than 8192 cells"},
        BadRoom{"siteBelowAWideRoom", oblong(20, 10, 100, 900), "\"y\" is out of range"},
        BadRoom{"siteRightOfATallRoom", oblong(10, 20, 900, 100), "\"x\" is out of range"}),
    [](const testing::TestParamInfo<BadRoom>& info) { return std::string(info.param.name); });

// Sites are bounded by the room's own sides: y by its height, x by its
// width, so an oblong room takes sites the other way round would refuse.
TEST(RoomFile, SitesAreBoundedByTheRoomsWidthAcrossAndHeightDown) {
    // The first two sites fit only if each coordinate is held against its own side: 900 is within
    // 1000 but beyond 500. The last two lie exactly on the far corner, so the limits themselves
    // are allowed.
    for (const auto& [w, h, x, y] : {std::array<int, 4>{10, 20, 100, 900}, std::array<int, 4>{20, 10, 900, 100},
                                     std::array<int, 4>{10, 20, 500, 1000}, std::array<int, 4>{20, 10, 1000, 500}}) {
        std::string log;
        EXPECT_NE(readQuietly(oblong(w, h, x, y), &log), nullptr) << w << " by " << h << " at " << x << "," << y << log;
    }
}

// Too few sites for a triangulation is not a reason to refuse: the room loads with an empty cell
// list, so code that uses a loaded room cannot count on a first cell.
TEST(RoomFile, ARoomWithFewSitesLoadsWithoutCells) {
    std::string log;
    auto model = readQuietly(room("\"polygon\":[{\"x\":50,\"y\":50}]"), &log);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->m_cells.empty());
    // The message is matched letter for letter, so a change to the logged wording has to be made
    // here too.
    EXPECT_NE(log.find("Can not t:riangulate less than three vertices!"), std::string::npos);
}
