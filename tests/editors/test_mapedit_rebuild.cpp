// Keeping the live room in step with the model, and picking the point, cell
// and marker under the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "geom/zelcolor.h"
#include "levels/roomgenerator.h"
#include "levels/tileset.h"
#include "mapedit_fixture.h"
#include "scene2d/sprite.h"
#include "tests/levels/tiles/tiles_util.h"

using vt_test::MapEditTest;

namespace {

// The coordinates are compared exactly, with no tolerance, so a cell is found only while the
// remake carries its site over bit for bit. The result is null when no cell has that site, which
// the callers assert against before they read the flags.
Ref<c_VoronoiPolygon> cellAtSite(const c_RoomGenerator& model, float x, float y) {
    for (const auto& c : model.m_cells)
        if (c->m_site.p_x() == x && c->m_site.p_y() == y) return c;
    return nullptr;
}

// The flags are noted by site before the remake and looked up by site after it, so the test does
// not depend on the order of the cells or on the cell objects being the same ones. Border cells
// are left out of the list, since they follow another rule, tested below.
TEST_F(MapEditTest, RemakingTheCellsKeepsEachSitesFlagsAndGivesTheNewSiteFreshOnes) {
    open();
    c_RoomGenerator& model = *editor->m_roomModel;
    struct Flags {
        float x, y;
        bool fill, back;
    };
    std::vector<Flags> before;
    for (const auto& c : model.m_cells)
        if (!c->m_border) before.push_back({c->m_site.p_x(), c->m_site.p_y(), c->m_fill, c->m_back});
    // A new site beside an inner one that is filled.
    Ref<c_VoronoiPolygon> filled = innerCell();
    filled->m_fill = true;
    filled->m_back = false;
    // The list was filled before this cell was changed, so its entry is brought up to date here.
    // Otherwise the loop below would compare the cell with the flags it had before.
    for (auto& f : before)
        if (f.x == filled->m_site.p_x() && f.y == filled->m_site.p_y()) f = {f.x, f.y, true, false};
    // The offset puts the new site close to a cell known to be filled, so the unset flags expected
    // below also show that a new cell does not copy its neighbour.
    const c_Vector2 added(filled->m_site.p_x() + 13.0f, filled->m_site.p_y() + 7.0f);
    model.m_points.push_back(c_DelaunayPoint::m_new(added.p_x(), added.p_y()));
    editor->p_RemakeVoronoi(true);
    for (const Flags& f : before) {
        Ref<c_VoronoiPolygon> now = cellAtSite(model, f.x, f.y);
        ASSERT_NE(now, nullptr) << f.x << ", " << f.y;
        EXPECT_EQ(now->m_fill, f.fill) << f.x << ", " << f.y;
        EXPECT_EQ(now->m_back, f.back) << f.x << ", " << f.y;
    }
    Ref<c_VoronoiPolygon> fresh = cellAtSite(model, added.p_x(), added.p_y());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->m_fill);
    EXPECT_FALSE(fresh->m_back);
    EXPECT_TRUE(editor->m_changed);
}

TEST_F(MapEditTest, BorderCellsTakeTheirFlagsFromTheGenerationNotFromTheOldCells) {
    open();
    c_RoomGenerator& model = *editor->m_roomModel;
    // Each border cell gets the opposite of both values expected after the remake, so a flag
    // carried over from the old cell fails the test.
    for (const auto& c : model.m_cells) {
        if (!c->m_border) continue;
        c->m_fill = false;
        c->m_back = true;
    }
    editor->p_RemakeVoronoi(true);
    int borders = 0;
    for (const auto& c : model.m_cells) {
        if (!c->m_border) continue;
        ++borders;
        EXPECT_TRUE(c->m_fill);
        EXPECT_FALSE(c->m_back);
    }
    // Without this count a room with no border cells would pass, since the loop above would check
    // nothing.
    EXPECT_GT(borders, 0);
}

// A room with a placed object of a one-tile tileset.
class MapEditPlaced : public MapEditTest {
public:
    vt_test::TileFixtures tiles;
    void SetUp() override {
        MapEditTest::SetUp();
        tiles.Index({"rocks.mc"});
        // The batch draws on a static layer because the test below looks for the object's sprites
        // among the room's m_staticSprites.
        tiles.Put("tilesets/rocks.mc",
                  "var initialize = func() {\n  var t = registertileset();\n  t.newTileBatch('stone');\n"
                  "  t.drawlayer = 'static_front';\n  t.add('sq');\n};\n");
        tiles.Put("tilesets/rocks/sq.svg", vt_test::SquareSvg());
    }
    // Puts the object straight into the model, past the tool and the undo history. It is built
    // against the editor's dish first, so that it has its sprites and a group id above 0 by the
    // time a test reads them.
    Ref<c_RoomTile> place() {
        Ref<c_RoomTile> tile = c_RoomTile::m_Create("rocks", "stone", innerCell()->m_site);
        tile->p_BuildTile(editor->m_dish.get());
        editor->m_roomModel->m_tiles.push_back(tile);
        return tile;
    }
};

TEST_F(MapEditPlaced, WallsRemadeWithoutStampsLeaveThePlacedThingsAlone) {
    open();
    Ref<c_RoomTile> tile = place();
    // Kept as a number because the tile's own field is rewritten when the object is made anew, and
    // both halves of the test compare with the first id.
    const int32_t id = tile->m_groupId;
    ASSERT_GT(id, 0);
    editor->p_RemakeWalls();
    EXPECT_EQ(tile->m_groupId, id);
    // Its sprites on a static layer outlive the wall sprites' remake.
    int kept = 0;
    // Adds 1 for a sprite that carries the object's group and is not marked removed. The id alone
    // would not do, as a sprite marked removed may still be in the list.
    for (const auto& s : editor->p_room()->m_staticSprites) kept += s->m_groupId == id && !s->m_removed;
    EXPECT_GT(kept, 0);
    // With a stamp the stamped contents and the placed objects are made anew.
    editor->m_roomModel->m_stamps = {"start"};
    // A changed id shows that the object was built again, and an id above 0 that it did not merely
    // lose its group.
    editor->p_RemakeWalls();
    EXPECT_GT(tile->m_groupId, 0);
    EXPECT_NE(tile->m_groupId, id);
}

TEST_F(MapEditTest, APointIsFoundByTheIntegerPartsOfItsPlaceAtRadius0) {
    open();
    c_RoomGenerator& model = *editor->m_roomModel;
    model.m_points.insert(model.m_points.begin(), c_DelaunayPoint::m_new(10.7f, 20.2f));
    // 10.7 and 10.1 both have the integer part 10, and 20.2 and 20.9 both have 20, so the point is
    // found although it lies 0.6 and 0.7 away. In the next lookup x is 11.0, whose integer part is
    // 11, and nothing is found.
    Ref<c_DelaunayPoint> found = editor->p_GetPointAt(c_Vector2(10.1f, 20.9f), 0);
    ASSERT_NE(found, nullptr);
    EXPECT_FLOAT_EQ(found->m_x, 10.7f);
    EXPECT_EQ(editor->p_GetPointAt(c_Vector2(11.0f, 20.9f), 0), nullptr);
    // With a radius the octagonal distance counts: 0.98339844 x 4 < 4 < 0.98339844 x 4.1.
    EXPECT_EQ(editor->p_GetPointAt(c_Vector2(14.7f, 20.2f), 4.0f), found);
    EXPECT_EQ(editor->p_GetPointAt(c_Vector2(14.8f, 20.2f), 4.0f), nullptr);
}

// The offset (dx, dy) is counted from the cell's site. The name becomes part of the test's name,
// so it may hold only letters and digits.
struct MarkerCase {
    const char* name;
    float dx, dy;
    bool found;
};

// GoogleTest finds this by its name and prints the case with it. Without it a failure would show
// the bytes of the struct.
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class MapEditMarkerReach : public MapEditTest, public testing::WithParamInterface<MarkerCase> {};

// The cases lie close to the limit on both sides. Along one axis 5.08 gives 4.996 and is found,
// while 5.09 gives 5.006 and is not. On the diagonal the factors add up to 1.4140625, so 3.5 gives
// 4.95 and 3.6 gives 5.09.
TEST_P(MapEditMarkerReach, AMarkerBelongsToACellCloserThan5) {
    open();
    Ref<c_VoronoiPolygon> cell = innerCell();
    const MarkerCase& c = GetParam();
    editor->m_roomModel->p_SetMarker("m", c_Vector2(cell->m_site.p_x() + c.dx, cell->m_site.p_y() + c.dy));
    EXPECT_EQ(editor->p_GetMarkerForTile(cell.get()) != nullptr, c.found);
}

// The octagonal distance of (dx, dy): 0.43066406 min + 0.98339844 max.
INSTANTIATE_TEST_SUITE_P(Distances, MapEditMarkerReach,
                         testing::Values(MarkerCase{"OnTheSite", 0, 0, true}, MarkerCase{"Below5", 5.08f, 0, true},
                                         MarkerCase{"Just5OrMore", 5.09f, 0, false},
                                         MarkerCase{"Diagonal4", 3.5f, 3.5f, true},
                                         MarkerCase{"Diagonal", 3.6f, 3.6f, false}),
                         [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

// Markers "a" and "b" lie 2 to either side of the site and "c" only 1 away, so "c" wins while it
// is there. Once it is erased the other two tie, and "a" is expected although "b" was set first:
// the order of setting does not decide a tie.
TEST_F(MapEditTest, TheNearestOfTwoMarkersWinsAndTheFirstOfEqualOnes) {
    open();
    Ref<c_VoronoiPolygon> cell = innerCell();
    const c_Vector2& s = cell->m_site;
    editor->m_roomModel->p_SetMarker("b", c_Vector2(s.p_x() + 2, s.p_y()));
    editor->m_roomModel->p_SetMarker("a", c_Vector2(s.p_x() - 2, s.p_y()));
    editor->m_roomModel->p_SetMarker("c", c_Vector2(s.p_x() + 1, s.p_y()));
    EXPECT_EQ(editor->p_GetMarkerForTile(cell.get())->m_name, "c");
    editor->m_roomModel->m_markers.erase("c");
    EXPECT_EQ(editor->p_GetMarkerForTile(cell.get())->m_name, "a");
}

TEST_F(MapEditTest, ThePointerPicksTheCellUnderItAndTheRoomsInsideHasAMargin) {
    open();
    Ref<c_VoronoiPolygon> cell = innerCell(0.3f, 0.6f);
    mouseAt(cell->m_site);
    // The editor reads the mouse in its update, so the cell under the pointer is known only after
    // a step.
    step();
    EXPECT_EQ(editor->m_mouseoverCell, cell);
    // The margin itself counts as outside, at the near and the far edge alike. With a margin of
    // 1.1 in a room 1200 wide, 1.1 and 1198.9 are refused while 1.2 and 1198.8 are accepted.
    EXPECT_TRUE(editor->p_PointIsWithinRoom(c_Vector2(1.2f, 1.2f), 1.1f));
    EXPECT_FALSE(editor->p_PointIsWithinRoom(c_Vector2(1.1f, 600), 1.1f));
    EXPECT_FALSE(editor->p_PointIsWithinRoom(c_Vector2(600, 1200 - 1.1f), 1.1f));
    EXPECT_TRUE(editor->p_PointIsWithinRoom(c_Vector2(1198.8f, 1198.8f), 1.1f));
}

TEST_F(MapEditTest, EveryWallSpriteShowsAtLeastFaintlyAndCarriesItsCell) {
    open();
    const size_t cells = editor->m_roomModel->m_cells.size();
    int walls = 0;
    for (const auto& s : editor->p_room()->m_staticSprites) {
        // Wall sprites carry group ids from 1 up to the number of cells. Static sprites with
        // another id do not belong to a cell and are passed over.
        if (s->m_groupId < 1 || static_cast<size_t>(s->m_groupId) > cells) continue;
        ++walls;
        EXPECT_GE(s->m_color->m_alpha, 0.15f);
        EXPECT_NE(editor->p_GetPolygonForGroup(s->m_groupId), nullptr);
    }
    // There must be at least one wall sprite per cell on average, which also keeps the loop from
    // passing without having checked a sprite.
    EXPECT_GE(walls, static_cast<int>(cells));
}

// Each wall sprite's hue is moved by its own cell: by (h mod 100) / 2000 -
// 0.025 of the hue circle, h the hashable integer of the cell's site. Walls
// made afresh are read before and after the shift.
TEST_F(MapEditTest, EachWallSpriteTakesItsHueShiftFromItsOwnCell) {
    open();
    c_Room& room = *editor->p_room();
    const auto& cells = editor->m_roomModel->m_cells;
    // Sprites from this index on are the ones added by the next line. The older ones may have had
    // their hue moved already, so their colours before the shift are not known here.
    const size_t first = room.m_staticSprites.size();
    editor->m_roomModel->p_AddWallSprites(room, editor->m_canvas);
    std::vector<Ref<c_Vector3>> before;
    for (size_t i = first; i < room.m_staticSprites.size(); ++i)
        before.push_back(room.m_staticSprites[i]->m_color->p_GetHSL());
    // The shift must leave the number and order of the sprites alone, because the loop below pairs
    // sprite i with before[i - first].
    editor->p_ShiftWallColors();
    std::set<int32_t> shifts;
    int checked = 0;
    for (size_t i = first; i < room.m_staticSprites.size(); ++i) {
        const Ref<c_ZelSprite>& sprite = room.m_staticSprites[i];
        const int32_t group = sprite->m_groupId;
        if (group < 1 || static_cast<size_t>(group) > cells.size()) continue;
        const c_Vector3& hsl = *before[i - first];
        // A grey has no hue to move.
        if (hsl.p_y() < 0.05f || hsl.p_z() < 0.05f || hsl.p_z() > 0.95f) continue;
        // Group ids start at 1 and the cell list at 0, so group 1 is cells[0].
        const int32_t h = cells[static_cast<size_t>(group - 1)]->m_site.p_HashableInt();
        // A remainder of 0 gives -0.025, 50 gives 0 and 99 gives +0.0245.
        const float shift = static_cast<float>(h % 100) / 2000.0f - 0.025f;
        float expected = hsl.p_x() + shift;
        // Brings the hue back into 0 to 1: 0.01 moved by -0.025 is -0.015, and taking off its
        // floor of -1 gives 0.985.
        expected -= std::floor(expected);
        float got = sprite->m_color->p_GetHSL()->p_x();
        float diff = std::fabs(got - expected);
        // Hue is a circle, so the shorter way round counts. 0.9995 and 0.0005 differ by 0.999 as
        // numbers but only by 0.001 as hues.
        diff = std::min(diff, 1 - diff);
        EXPECT_LT(diff, 2e-3f) << "wall of cell " << group;
        shifts.insert(h % 100);
        ++checked;
    }
    // Greys and very dark or light walls were skipped above, so this makes sure that enough
    // sprites were left to compare.
    EXPECT_GE(checked, static_cast<int>(cells.size()) / 2);
    EXPECT_GT(shifts.size(), 1u) << "neighbouring cells differ";
}

}  // namespace
