// The room editor's painting keeps a room the game can read and build:
// terrain strokes along the room's sides save a room that loads again and
// builds its walls, and strokes over the same cells again and again, strokes
// anywhere at random, or single points added and taken at random, leave
// cells whose walls build without an error line and without a lost piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "creature/dishengine.h"
#include "geom/maths.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "gui/zelguislider.h"
#include "levels/roomfile.h"
#include "mapedit_fixture.h"
#include "scene2d/polygon.h"

using vt_test::MapEditTest;
using vt_test::ReadFile;

namespace {

// Twice the area of a vertex ring, without sign.
double areaOf(const std::vector<Ref<c_Vector2>>& ring) {
    double a = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const c_Vector2& p = *ring[i];
        const c_Vector2& q = *ring[(i + 1) % ring.size()];
        a += static_cast<double>(p.p_x()) * q.p_y() - static_cast<double>(q.p_x()) * p.p_y();
    }
    return std::fabs(a) / 2.0;
}

// The log's lines that tell of an error.
std::string errorLines(const std::string& log) {
    std::string out;
    size_t at = 0;
    while (at < log.size()) {
        const size_t end = std::min(log.find('\n', at), log.size());
        const std::string line = log.substr(at, end - at);
        if (line.find("ERROR") != std::string::npos) out += line + "\n";
        at = end + 1;
    }
    return out;
}

class MapEditBrush : public MapEditTest {
public:
    static constexpr float kRoomTiles = 12.0f;
    static constexpr float kRoomPixels = kRoomTiles * 50.0f;

    void SetUp() override {
        firstRoom = c_Vector2(kRoomTiles, kRoomTiles);
        MapEditTest::SetUp();
    }
    // The terrain tool with the brush of the slider's dot, chosen by clicks.
    void chooseBrush(size_t dot) {
        chooseTool('Q');
        steps(kFadeIn);
        clickWidget(editor->m_terrainTool->m_brushSlider->m_dotIcons.at(dot));
    }
    // A stroke: the mouse over the room point, a press and its release.
    void stroke(const c_Vector2& at, int32_t button = kHostKeyLmb) { clickRoom(at, button); }

    // Every cell's convex pieces cover the cell: no piece lost, no hull in
    // place of a shape.
    testing::AssertionResult piecesCoverEveryCell() {
        for (const auto& cell : editor->m_roomModel->m_cells) {
            if (cell->m_vertices.size() < 3) continue;
            const auto vertices = cell->p_ProduceVertices();
            const double whole = areaOf(vertices);
            double pieces = 0.0;
            for (const auto& piece : c_Polygon::m_CreateFromVertices(cell->p_ProduceVertices(), {1, 1, 1}, 1.0f))
                pieces += areaOf(piece->m_vertices);
            if (std::fabs(pieces - whole) > 1e-3 * std::max(whole, 1.0))
                return testing::AssertionFailure() << "the cell at " << cell->m_site.p_ToString2(false) << " has area "
                                                   << whole << ", its pieces " << pieces;
        }
        return testing::AssertionSuccess();
    }
};

class MapEditBrushEdges : public MapEditBrush, public testing::WithParamInterface<size_t> {};

// How far inside the room's sides the strokes along them land: at the very
// edge, and where the brush's points straddle the band sites keep out of.
constexpr float kEdgeInsets[] = {3.0f, 90.0f};

TEST_P(MapEditBrushEdges, StrokesAlongEverySideSaveARoomThatLoadsAndBuilds) {
    open();
    const std::string before = roomJson();
    chooseBrush(GetParam());
    for (const float in : kEdgeInsets) {
        const float far = kRoomPixels - in;
        for (float along = 25.0f; along < kRoomPixels; along += 50.0f) {
            for (const c_Vector2& at :
                 {c_Vector2(along, in), c_Vector2(far, along), c_Vector2(along, far), c_Vector2(in, along)})
                stroke(at);
        }
    }
    std::string outside;
    for (const auto& p : editor->m_roomModel->m_points)
        if (!(p->m_x > 0 && p->m_x < kRoomPixels && p->m_y > 0 && p->m_y < kRoomPixels))
            outside += " (" + std::to_string(p->m_x) + ", " + std::to_string(p->m_y) + ")";
    const std::string painted = roomJson();
    // Test play needs a start.
    editor->m_roomModel->p_SetMarker("start", innerCell()->m_site);
    keys({c_MapEditWindow::m_KEY_S}, {kKeyControl});
    type("edges");
    step();
    keys({kKeyEnter});
    ASSERT_TRUE(editor->m_saved);
    const std::string saved = ReadFile(*folder / "levels/edges/map.json");
    // Another room in the editor (the border opened), then the folder's.
    keys({c_MapEditWindow::m_KEY_X});
    ASSERT_NE(roomJson(), saved);
    takeLog();
    editor->p_HandleFileResults({{"load", "edges"}});
    step();
    // The room in the editor is not saved: the load asks first.
    EXPECT_EQ(editor->m_confirmModal->m_questionLabel->m_text, c_MapEditWindow::m_UnsavedLoadQuestion("edges"));
    clickWidget(editor->m_confirmModal->m_yesButton);
    step();
    const std::string loadLog = takeLog();
    const bool loaded = roomJson() == saved;
    const bool canTestPlay = editor->p_CanTestPlay();

    // Test play builds the room the reader gives, with its walls as bodies.
    Ref<c_RoomGenerator> model = c_RoomGeneratorJson::m_CreateFromString(saved);
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    if (model) model->p_GenerateRoom(dish.get(), true);
    const std::string buildLog = takeLog();

    EXPECT_NE(painted, before) << "the strokes changed the room";
    EXPECT_EQ(outside, "") << "sites outside the room";
    EXPECT_EQ(loadLog.find("is refused"), std::string::npos) << errorLines(loadLog);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(canTestPlay);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(errorLines(buildLog), "");
}

INSTANTIATE_TEST_SUITE_P(Brushes, MapEditBrushEdges, testing::Range(size_t{0}, size_t{7}),
                         [](const testing::TestParamInfo<size_t>& info) { return "Dot" + std::to_string(info.param); });

// ---------------------------------------------------------------- walls

struct PaintingCase {
    const char* name;
    // The strokes, given as clicks.
    std::function<void(MapEditBrush&)> paint;
};
void PrintTo(const PaintingCase& c, std::ostream* os) { *os << c.name; }

class MapEditBrushWalls : public MapEditBrush, public testing::WithParamInterface<PaintingCase> {};

constexpr size_t kBrushDots = 7;
// Strokes over one spot with each brush.
constexpr int kStrokesPerSpot = 12;
// Strokes of the random painting, and its seed (the tool's own random draws
// follow the fixture's seed).
constexpr int kRandomStrokes = 240;
constexpr uint32_t kPaintSeed = 20240611;

void overAndOver(MapEditBrush& t, const c_Vector2& at) {
    for (size_t dot = 0; dot < kBrushDots; ++dot) {
        t.chooseBrush(dot);
        for (int i = 0; i < kStrokesPerSpot; ++i) t.stroke(at, i % 3 == 2 ? kHostKeyRmb : kHostKeyLmb);
    }
}

const PaintingCase kPaintingCases[] = {
    {"SameCellsInTheMiddle", [](MapEditBrush& t) { overAndOver(t, c_Vector2(300, 300)); }},
    {"SameCellsAtASide", [](MapEditBrush& t) { overAndOver(t, c_Vector2(300, 20)); }},
    {"SameCellsInACorner", [](MapEditBrush& t) { overAndOver(t, c_Vector2(12, 588)); }},
    {"RandomStrokes",
     [](MapEditBrush& t) {
         std::mt19937 random(kPaintSeed);
         std::uniform_real_distribution<float> along(2.0f, MapEditBrush::kRoomPixels - 2.0f);
         std::uniform_int_distribution<size_t> dot(0, kBrushDots - 1);
         for (int i = 0; i < kRandomStrokes; ++i) {
             if (i % 20 == 0) t.chooseBrush(dot(random));
             const c_Vector2 at(along(random), along(random));
             t.stroke(at, random() % 3 == 0 ? kHostKeyRmb : kHostKeyLmb);
         }
     }},
    {"RandomPointsAddedAndTaken",
     [](MapEditBrush& t) {
         t.chooseTool('E');
         t.keys({c_MapToolTile::m_KEY_3});
         std::mt19937 random(kPaintSeed);
         std::uniform_real_distribution<float> along(2.0f, MapEditBrush::kRoomPixels - 2.0f);
         for (int i = 0; i < kRandomStrokes; ++i)
             t.stroke(c_Vector2(along(random), along(random)), random() % 4 == 0 ? kHostKeyRmb : kHostKeyLmb);
     }},
};

TEST_P(MapEditBrushWalls, BuildWithoutAnErrorLineAndWithoutALostPiece) {
    open();
    takeLog();
    GetParam().paint(*this);
    EXPECT_EQ(errorLines(takeLog()), "");
    EXPECT_TRUE(piecesCoverEveryCell());
}

INSTANTIATE_TEST_SUITE_P(Painting, MapEditBrushWalls, testing::ValuesIn(kPaintingCases),
                         [](const testing::TestParamInfo<PaintingCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the reader's limit

// A room holds at most as many sites as the room reader takes: painting and
// points added by hand stop there, so the room still saves and loads.
TEST_F(MapEditBrush, SitesStopAtTheRoomReadersLimit) {
    open();
    c_RoomGenerator& model = *editor->m_roomModel;
    // Fill the room's inside up to one site below the limit, in a grid that
    // leaves the middle free for the clicks below.
    const float margin = c_MapTool::m_SITE_MARGIN_TILES * c_MapEditWindow::m_TILE + 1.0f;
    const float span = kRoomPixels - 2.0f * margin;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(c_RoomGeneratorJson::m_maxSites)))) + 1;
    for (int i = 0; i < side * side && std::ssize(model.m_points) < c_RoomGeneratorJson::m_maxSites - 1; ++i) {
        const c_Vector2 at(margin + span * static_cast<float>(i % side) / static_cast<float>(side - 1),
                           margin + span * static_cast<float>(i / side) / static_cast<float>(side - 1));
        if (bb_maths_Distance2(at, c_Vector2(kRoomPixels / 2, kRoomPixels / 2)) < 40.0f) continue;
        model.m_points.push_back(c_DelaunayPoint::m_new(at.p_x(), at.p_y()));
    }
    ASSERT_EQ(std::ssize(model.m_points), c_RoomGeneratorJson::m_maxSites - 1);
    editor->p_RemakeVoronoi(true);
    // Two points by hand in the free middle: the first fills the room up.
    chooseTool('E');
    keys({c_MapToolTile::m_KEY_3});
    stroke(c_Vector2(kRoomPixels / 2 - 10, kRoomPixels / 2));
    stroke(c_Vector2(kRoomPixels / 2 + 10, kRoomPixels / 2));
    EXPECT_EQ(std::ssize(model.m_points), c_RoomGeneratorJson::m_maxSites);
    // A stroke of the widest brush there adds none either.
    chooseBrush(kBrushDots - 1);
    stroke(c_Vector2(kRoomPixels / 2, kRoomPixels / 2 + 12));
    EXPECT_LE(std::ssize(model.m_points), c_RoomGeneratorJson::m_maxSites);
    EXPECT_NE(c_RoomGeneratorJson::m_CreateFromString(roomJson()), nullptr) << "the reader refuses the room";
}

}  // namespace
