// Elements drawn on a real GL context and read back: every shape kind, the
// image, vector and GIF elements land where their layout puts them, and the
// widget gallery (saved as a screenshot into $VT_TEST_SHOTS when set).
#include <gtest/gtest.h>

#include <ostream>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "gallery.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguishape.h"
#include "scene2d/bmpfile.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/gl_window.h"
#include "tests/support/lit_box.h"

namespace {

constexpr int32_t kW = guitest::kGalleryW, kH = guitest::kGalleryH;

// The window's pixels, rows from the top.
class Frame {
public:
    explicit Frame(c_Canvas& canvas) : m_px(size_t(kW) * kH * 4) { canvas.p_ReadPixels(0, 0, kW, kH, m_px); }
    int At(int x, int y, int channel) const {
        return m_px[(size_t(kH - 1 - y) * kW + size_t(x)) * 4 + size_t(channel)];
    }
    bool Lit(int x, int y) const { return At(x, y, 0) > 127 || At(x, y, 1) > 127 || At(x, y, 2) > 127; }
    // Bounding box of the pixels whose brightest channel is above the
    // threshold; false when there is none.
    bool LitBox(int threshold, int box[4]) const {
        return vt_test::LitBox(
            0, 0, kW, kH,
            [&](int x, int y) {
                return std::max({At(x, y, 0), At(x, y, 1), At(x, y, 2)}) > threshold;
            },
            box);
    }

private:
    std::vector<uint8_t> m_px;
};

class WindowGuiDrawing : public testing::Test {
protected:
    static void SetUpTestSuite() { window_ = vt_test::MakeGLWindow(kW, kH, "gui drawing", false); }
    static void TearDownTestSuite() { vt_test::DestroyGLWindow(window_); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context";
        bb_app__devWidth = bb_app__framebufWidth = kW;
        bb_app__devHeight = bb_app__framebufHeight = kH;
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_tween = 1;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        canvas_ = c_ZelCanvas::m_new();
        canvas_->p_SetSize(kW, kH);
    }
    void TearDown() override { c_TimeKeeper::m_main.reset(); }

    // One frame of the list on black, drawn on "hud".
    void Draw(const t_GuiList& list) {
        canvas_->p_StartDraw();
        canvas_->p_Clear2(0, 0, 0, 1);
        c_ZelGui::m_DrawGuiList(canvas_, list, "hud");
        canvas_->p_EndDraw();
    }

    Ref<c_ZelCanvas> canvas_;
    static inline GLFWwindow* window_ = nullptr;
};

struct Probe {
    int x, y;
    bool lit;
};

struct ShapeCase {
    const char* name;
    int32_t kind;
    float start, end;
    std::vector<Probe> probes;
};

// Parameter values print as their case name.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class WindowGuiShapes : public WindowGuiDrawing, public testing::WithParamInterface<ShapeCase> {};

}  // namespace

// Every shape is a 60 by 40 box placed right of a parent at (40, 80) of
// size 60 by 40: its draw position is (100, 80), its centre (130, 100).
TEST_P(WindowGuiShapes, DrawTheirBodyWhereTheLayoutPutsThem) {
    const ShapeCase& c = GetParam();
    t_GuiList list;
    auto parent = c_ZelGuiShape::m_new(40, 80, 60, 40, c_ZelGuiShape::m_RECT, &list);
    parent->m_color->m_alpha = 0;
    auto shape = c_ZelGuiShape::m_new(0, 0, 60, 40, c.kind, &list);
    shape->p_SetParent(parent, 3, -1, 0);
    shape->m_startAngle = c.start;
    shape->m_endAngle = c.end;
    shape->m_sides = c.kind == c_ZelGuiShape::m_ARC ? 32 : 6;
    shape->m_lineWidth = 4;
    ASSERT_FLOAT_EQ(shape->p_GetDrawPos()->p_x(), 100);
    Draw(list);
    Frame f(*canvas_);
    for (const Probe& p : c.probes) EXPECT_EQ(f.Lit(p.x, p.y), p.lit) << "(" << p.x << ", " << p.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    WindowEveryKind, WindowGuiShapes,
    testing::Values(
        ShapeCase{"Rectangle",
                  0,
                  0,
                  0,
                  {{101, 81, true}, {158, 118, true}, {98, 90, false}, {161, 100, false}, {130, 121, false}}},
        ShapeCase{"Oval", 1, 0, 0, {{130, 100, true}, {102, 100, true}, {102, 82, false}, {158, 118, false}}},
        ShapeCase{"Diamond",
                  2,
                  0,
                  0,
                  {{130, 45, true}, {185, 100, true}, {130, 100, true}, {100, 55, false}, {165, 140, false}}},
        ShapeCase{"TriangleUp", 3, 0, 0, {{130, 84, true}, {102, 118, true}, {102, 84, false}, {158, 84, false}}},
        ShapeCase{"TriangleRight", 4, 0, 0, {{155, 100, true}, {102, 83, true}, {155, 83, false}, {155, 117, false}}},
        ShapeCase{"TriangleDown", 5, 0, 0, {{130, 116, true}, {102, 82, true}, {102, 116, false}, {158, 116, false}}},
        ShapeCase{"TriangleLeft", 6, 0, 0, {{104, 100, true}, {158, 83, true}, {104, 83, false}, {104, 117, false}}},
        // Radius w = 60 about the centre, 0 degrees up, clockwise.
        ShapeCase{
            "PieQuarterUpRight", 7, 0, 90, {{150, 80, true}, {180, 98, true}, {110, 80, false}, {150, 120, false}}},
        // Radius w / 2 = 30 about the centre.
        ShapeCase{"Hexagon", 8, 0, 0, {{130, 100, true}, {130, 75, true}, {100, 72, false}, {162, 128, false}}},
        // Radius w = 60 about the centre, 0 degrees down, counter-clockwise.
        ShapeCase{"ArcQuarterDownRight",
                  9,
                  0,
                  90,
                  {{172, 142, true},
                   {130, 159, true},
                   {189, 100, true},
                   {88, 142, false},
                   {172, 58, false},
                   {130, 100, false}}}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(WindowGuiDrawing, MediaElementsDrawCentredInTheBoxTheirLayoutGives) {
    // A parent at the screen centre; the media snap after it on x and to
    // its top on y, with a margin of 10.
    t_GuiList list;
    auto parent = c_ZelGuiShape::m_new(-100, -20, 40, 40, c_ZelGuiShape::m_RECT, &list);
    parent->p_SetSnap(6, 6, 0);
    parent->m_color->m_alpha = 0;

    struct Media {
        const char* name;
        Ref<c_ZelGuiElement> element;
    };
    auto image = c_ZelGuiGraphic::m_new("gfx/effects/spark.png", 0, 0, 1, nullptr);
    auto vector = c_ZelGuiSVG::m_new("gfx/menus/slider_end.svg", "", 0, 0, 1, nullptr);
    auto gif = guitest::FixtureGif("bounce.gif", 0, 0, nullptr);
    ASSERT_TRUE(image->m_sprite && image->m_sprite->m_image) << "the image loads";
    ASSERT_TRUE(vector->m_sprite) << "the drawing loads";
    ASSERT_TRUE(gif->m_player) << "the GIF fixture loads";
    EXPECT_FLOAT_EQ(image->m_size->p_x(), 64);
    EXPECT_FLOAT_EQ(vector->m_size->p_x(), 24);
    EXPECT_FLOAT_EQ(gif->m_size->p_x(), 4);
    for (const Media& m : {Media{"image", image}, Media{"vector", vector}, Media{"gif", gif}}) {
        m.element->p_SetParent(parent, 3, -1, 10);
        t_GuiList one{parent, m.element};
        Draw(one);
        Frame f(*canvas_);
        int box[4];
        ASSERT_TRUE(f.LitBox(40, box)) << m.name;
        Ref<c_Vector2> at = m.element->p_GetDrawPos();
        const float w = m.element->m_size->p_x(), h = m.element->m_size->p_y();
        EXPECT_FLOAT_EQ(at->p_x(), kW / 2 - 100 + 40 + 10) << m.name;
        EXPECT_FLOAT_EQ(at->p_y(), kH / 2 - 20) << m.name;
        // Inside the box, and centred in it to a pixel.
        EXPECT_GE(box[0], int(at->p_x()) - 1) << m.name;
        EXPECT_GE(box[1], int(at->p_y()) - 1) << m.name;
        EXPECT_LE(box[2], int(at->p_x() + w)) << m.name;
        EXPECT_LE(box[3], int(at->p_y() + h)) << m.name;
        EXPECT_NEAR((box[0] + box[2] + 1) / 2.0f, at->p_x() + w / 2, 1.0f) << m.name;
        EXPECT_NEAR((box[1] + box[3] + 1) / 2.0f, at->p_y() + h / 2, 1.0f) << m.name;
    }
    // The GIF's first frame: red with a black pixel at its top left.
    t_GuiList gifOnly{parent, gif};
    Draw(gifOnly);
    Frame f(*canvas_);
    const int gx = int(gif->p_GetDrawPos()->p_x()), gy = int(gif->p_GetDrawPos()->p_y());
    EXPECT_GT(f.At(gx + 1, gy, 0), 200);
    EXPECT_LT(f.At(gx, gy, 0), 40);
    EXPECT_TRUE(gif->m_started);
}

// Images load through the renderer, so their paths are tested here.
TEST_F(WindowGuiDrawing, ImagePathsEndInPngAndTheSamePathLoadsOnce) {
    testing::internal::CaptureStdout();
    auto image = c_ZelGuiGraphic::m_new("gfx/effects/no_such_picture.jpg", 5, 6, 2, nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(image->m_imagePath, "gfx/effects/no_such_picture.png");
    ASSERT_TRUE(image->m_sprite);
    EXPECT_NE(log.find("FAILED to LOAD SPRITE GRAPHIC 'gfx/effects/no_such_picture.png'"), std::string::npos) << log;
    EXPECT_TRUE(image->m_size->p_IsZero()) << "a failed image has no size";
    Ref<c_GraphicSprite> first = image->m_sprite;
    image->p_SetImage2("gfx/effects/no_such_picture");
    EXPECT_EQ(image->m_sprite, first) << "the same path without extension changes nothing";
    image->p_SetImage2("");
    EXPECT_EQ(image->m_sprite, first);
    image->p_SetImage2("gfx/effects/spark.jpg");
    EXPECT_EQ(image->m_imagePath, "gfx/effects/spark.png");
    EXPECT_FLOAT_EQ(image->m_size->p_x(), 128) << "64 pixels at scale 2";
}

TEST_F(WindowGuiDrawing, TheGalleryShowsEveryElementKind) {
    t_GuiList gallery = guitest::BuildGallery();
    c_ZelGui::m_UpdateGuiList(canvas_, gallery);
    Draw(gallery);  // fonts asked for the first time load during this frame
    Draw(gallery);
    Frame f(*canvas_);
    // Something of every element shows in its box (over the panel colour).
    int checked = 0;
    for (const auto& e : gallery) {
        if (e == gallery.front()) continue;
        Ref<c_Vector2> at = e->p_GetDrawPos();
        const int x0 = std::max(0, int(at->p_x())), y0 = std::max(0, int(at->p_y()));
        const int x1 = std::min(kW, int(at->p_x() + std::max(1.0f, e->m_size->p_x())));
        const int y1 = std::min(kH, int(at->p_y() + std::max(1.0f, e->m_size->p_y())));
        bool differs = false;
        for (int y = y0; y < y1 && !differs; ++y)
            for (int x = x0; x < x1 && !differs; ++x)
                differs = std::abs(f.At(x, y, 0) - 31) > 20 || std::abs(f.At(x, y, 2) - 51) > 20;
        EXPECT_TRUE(differs) << "element " << checked << " at " << at->p_ToString2(true);
        ++checked;
    }
    EXPECT_GT(checked, 30);

    if (const char* folder = std::getenv("VT_TEST_SHOTS"); folder && *folder) {
        auto bmp = c_BmpFile::m_new();
        bmp->p_Create2(*canvas_);
        std::filesystem::create_directories(folder);
        const std::filesystem::path path = std::filesystem::path(folder) / "gui_gallery.bmp";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bmp->m_fileBuffer.data()), std::streamsize(bmp->m_fileBuffer.size()));
        EXPECT_TRUE(out.good()) << path;
    }
}
