// The layered canvas without a GL context: layers, their order, the matrices
// derived from the camera and each layer's settings, and the conversions
// between screen and layer coordinates that read them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "canvas_util.h"
#include "geom/zelcolor.h"
#include "scene2d/cursor.h"

using namespace vt_test;

namespace {

// Starts from an empty vector, so p_GetMatrix has to size it as well as fill it. The six values
// come as ix, iy, jx, jy, tx, ty: a point (x, y) lands at (ix * x + jx * y + tx, iy * x + jy * y +
// ty).
std::vector<float> MatrixOf(const c_DrawLayer& layer) {
    std::vector<float> m;
    layer.p_GetMatrix(m);
    return m;
}

}  // namespace

TEST(ZelCanvasLayers, NewCanvasHoldsMainAndScreenFixedHud) {
    // Building the canvas prints a banner, so the capture has to start before HeadlessCanvas is
    // called and end straight after it.
    testing::internal::CaptureStdout();
    auto canvas = HeadlessCanvas(800, 600);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("NEW ZELCANVAS"), std::string::npos) << out;
    ASSERT_EQ(canvas->m_layers.size(), 2u);
    auto main = canvas->p_GetLayer("main");
    auto hud = canvas->p_GetLayer("hud");
    // A fatal check, because the lines below dereference both layers.
    ASSERT_TRUE(main && hud);
    EXPECT_EQ(main->m_priority, 0);
    EXPECT_FALSE(main->m_screenFixed);
    EXPECT_FALSE(main->m_static);
    EXPECT_EQ(hud->m_priority, 50);
    EXPECT_TRUE(hud->m_screenFixed);
    EXPECT_EQ(canvas->m_layerOrder, (std::vector<std::string>{"main", "hud"}));
    // The layer's link to its canvas has to be locked before use, so it is a weak one: the canvas
    // holds its layers, and a strong link back would keep both alive for good.
    EXPECT_EQ(main->m_canvas.lock(), canvas);
}

TEST(ZelCanvasLayers, ReAddingANameKeepsTheFirstLayerUnchanged) {
    auto canvas = HeadlessCanvas(800, 600);
    auto main = canvas->p_GetLayer("main");
    testing::internal::CaptureStdout();
    // Priority, static flag and zoom all differ from what main already has, so if the second call
    // wrote any of them, one of the checks below would fail.
    auto again = canvas->p_AddDrawLayer("main", 7, true, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("tried to re-add layer main"), std::string::npos) << out;
    // The caller gets the existing layer back rather than null or a fresh one.
    EXPECT_EQ(again, main);
    EXPECT_EQ(main->m_priority, 0);
    EXPECT_FALSE(main->m_static);
    EXPECT_EQ(main->m_zoom, 1);
    EXPECT_EQ(canvas->m_layerOrder, (std::vector<std::string>{"main", "hud"}));
}

TEST(ZelCanvasLayers, OrderIsAscendingPriorityThenOrderOfAdding) {
    auto canvas = HeadlessCanvas(800, 600);
    // The layers b, a and c share priority 10 and are added out of alphabetical order, so a sort
    // by name, or one that does not keep equal priorities in order of adding, gives a different
    // list. The static flag on a must not affect its place either.
    canvas->p_AddDrawLayer("b", 10, false, 1);
    canvas->p_AddDrawLayer("a", 10, true, 1);
    canvas->p_AddDrawLayer("back", -100, false, 1);
    canvas->p_AddDrawLayer("top", 60, false, 1);
    canvas->p_AddDrawLayer("c", 10, false, 1);
    // The built-in layers take part in the same sort: main has priority 0 and follows back at
    // -100, while hud has 50 and comes between c at 10 and top at 60.
    EXPECT_EQ(canvas->m_layerOrder, (std::vector<std::string>{"back", "main", "b", "a", "c", "hud", "top"}));
    EXPECT_TRUE(canvas->p_GetLayer("a")->m_static);
    // Looking up an unknown name gives null and does not create a layer.
    EXPECT_EQ(canvas->p_GetLayer("nope"), nullptr);
}

// Each case: camera and layer settings, then the layer matrix p_ResetCanvas
// gives on an 800 x 600 canvas (ix, iy, jx, jy, tx, ty).
TEST(ZelCanvasLayers, LayerMatrixFromCameraParallaxDistanceZoomAndDivisor) {
    // For an ordinary layer, sum = camera distance + distance offset + layer distance. The scale
    // is zoom / (sum * divisor), but the camera shift is divided by the sum alone. In the zoom row
    // the sum is 1.5, so the scale is 3 / (1.5 * 2) = 1, while the camera (30, 60) moves the
    // origin by (20, 40) from the centre (400, 300) to (420, 340).
    struct Case {
        const char* what;
        float camDist, distOffset, camX, camY, camRot;
        bool screenFixed;
        float dist, zoom, divisor, parX, parY, posX, posY, rot;
        // With a negative sum the two parts separate: -3 + 1 = -2 is replaced by 0.01 for the
        // scale, giving 100, yet the camera shift is 10 / -2 = -5, so tx is 395. A sum of exactly
        // zero becomes 0.01 in both places, so a camera at (1, 2) shifts the origin by (100, 200).
        std::vector<float> want;
    } cases[] = {
        {"defaults: distance sum 2 halves the scale",
         1,
         0,
         0,
         0,
         0,
         false,
         1,
         1,
         1,
         1,
         1,
         0,
         0,
         0,
         {0.5f, 0, 0, 0.5f, 400, 300}},
        {"camera translation halved too",
         1,
         0,
         100,
         -40,
         0,
         false,
         1,
         1,
         1,
         1,
         1,
         0,
         0,
         0,
         {0.5f, 0, 0, 0.5f, 450, 280}},
        {"parallax scales the camera per axis",
         1,
         0,
         100,
         -40,
         0,
         false,
         1,
         1,
         1,
         0.5f,
         0,
         0,
         0,
         0,
         {0.5f, 0, 0, 0.5f, 425, 300}},
        {"zoom over distance times divisor", 1, 0, 30, 60, 0, false, 0.5f, 3, 2, 1, 1, 0, 0, 0, {1, 0, 0, 1, 420, 340}},
        {"layer position joins the camera",
         1,
         0,
         0,
         0,
         0,
         false,
         1,
         1,
         1,
         1,
         1,
         10,
         20,
         0,
         {0.5f, 0, 0, 0.5f, 405, 310}},
        {"distance offset adds to the sum",
         1,
         1,
         30,
         0,
         0,
         false,
         1,
         1.5f,
         1,
         1,
         1,
         0,
         0,
         0,
         {0.5f, 0, 0, 0.5f, 410, 300}},
        {"a zero sum becomes 0.01", 0, 0, 1, 2, 0, false, 0, 1, 1, 1, 1, 0, 0, 0, {100, 0, 0, 100, 500, 500}},
        {"a negative sum keeps its sign for the camera only",
         -3,
         0,
         10,
         0,
         0,
         false,
         1,
         1,
         1,
         1,
         1,
         0,
         0,
         0,
         {100, 0, 0, 100, 395, 300}},
        {"screen-fixed ignores camera and canvas centre",
         1,
         0,
         100,
         100,
         45,
         true,
         1,
         2,
         5,
         3,
         3,
         10,
         20,
         0,
         {2, 0, 0, 2, 10, 20}},
        {"screen-fixed distance divides the zoom",
         5,
         0,
         0,
         0,
         0,
         true,
         4,
         2,
         1,
         1,
         1,
         0,
         0,
         0,
         {0.5f, 0, 0, 0.5f, 0, 0}},
        {"screen-fixed zero distance becomes 0.01",
         1,
         0,
         0,
         0,
         0,
         true,
         0,
         1,
         1,
         1,
         1,
         0,
         0,
         0,
         {100, 0, 0, 100, 0, 0}},
        {"camera and layer rotation add",
         1,
         0,
         0,
         0,
         30,
         false,
         1,
         1,
         1,
         1,
         1,
         0,
         0,
         60,
         {0, -0.5f, 0.5f, 0, 400, 300}},
        {"screen-fixed takes only its own rotation",
         1,
         0,
         0,
         0,
         30,
         true,
         1,
         1,
         1,
         1,
         1,
         0,
         0,
         90,
         {0, -1, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // A new canvas for each case keeps the camera, rotation and distance settings of one row
        // out of the next.
        auto canvas = HeadlessCanvas(800, 600);
        auto layer = canvas->p_AddDrawLayer("layer", 5, false, c.zoom);
        canvas->m_cameraDist = c.camDist;
        canvas->m_distOffset = c.distOffset;
        canvas->m_camera->p_Set11(c.camX, c.camY);
        canvas->m_cameraRotation = c.camRot;
        // A screen-fixed layer leaves out the camera, the canvas centre, the parallax and the
        // divisor. Its scale is zoom / own distance, as in 2 / 4 = 0.5 with the camera distance at
        // 5, and its origin is its own position.
        layer->m_screenFixed = c.screenFixed;
        // The distance is written straight to the field because p_SetDist would raise it to at
        // least 0.1, and the zero-distance rows could then not be set up.
        layer->m_dist = c.dist;
        layer->m_scaleDivisor = c.divisor;
        layer->p_SetParallax(c.parX, c.parY);
        layer->m_position->p_Set11(c.posX, c.posY);
        layer->m_rotation = c.rot;
        // The matrix is derived from the settings here, so this call has to follow the assignments
        // above.
        canvas->p_ResetCanvas();
        auto m = MatrixOf(*layer);
        // The tolerance is needed for the rotated rows, where the cosine of 90 degrees comes out
        // close to zero but not exactly zero.
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(m[i], c.want[i], 1e-4f) << c.what << ", element " << i;
    }
}

TEST(ZelCanvasLayers, CanvasPositionMovesOnlyTheCanvasOwnMatrix) {
    auto canvas = HeadlessCanvas(800, 600);
    // The canvas position goes into the canvas's own matrix and not into those of its layers,
    // which is why the conversions between screen and layer have to add or subtract it separately.
    canvas->p_SetPosition(15, 25);
    std::vector<float> own;
    canvas->p_GetMatrix(own);
    EXPECT_EQ(own, (std::vector<float>{1, 0, 0, 1, 15, 25}));
    EXPECT_EQ(MatrixOf(*canvas->p_GetLayer("main")), (std::vector<float>{0.5f, 0, 0, 0.5f, 400, 300}));
}

TEST(ZelCanvasLayers, PaintersCanPopBackToTheLayerBaseMatrix) {
    auto canvas = HeadlessCanvas(800, 600);
    // The reset leaves the base matrix saved on the layer's stack, so a painter can return to it
    // without having pushed anything itself.
    canvas->p_ResetCanvas();
    auto main = canvas->p_GetLayer("main");
    const auto base = MatrixOf(*main);
    main->p_Translate(50, 50);
    main->p_Scale(3, 3);
    // Without this check the test would also pass if the translate and scale did nothing.
    ASSERT_NE(MatrixOf(*main), base);
    // One pop undoes both the translation and the scaling, since neither of them pushes a matrix
    // of its own.
    main->p_PopMatrix();
    EXPECT_EQ(MatrixOf(*main), base);
}

TEST(ZelCanvasLayers, TotalScaleAndDistanceSum) {
    auto canvas = HeadlessCanvas(800, 600);
    auto layer = canvas->p_AddDrawLayer("far", -10, false, 3);
    canvas->m_cameraDist = 2;
    canvas->m_distOffset = 0.5f;
    layer->m_dist = 1.5f;
    layer->m_scaleDivisor = 2;
    // The sum is 2 + 0.5 + 1.5 = 4; the divisor has no part in it.
    EXPECT_FLOAT_EQ(canvas->p_GetLayerDist(*layer), 4);
    // A positive d replaces the whole distance sum, not just the layer's share of it: 3 / (1.5 *
    // 2) = 1 and 3 / (0.25 * 2) = 6. Zero or a negative d means "use the sum", which gives 3 / (4
    // * 2) = 3/8.
    struct Case {
        float d, want;
    } cases[] = {{0, 3.0f / 8}, {-1, 3.0f / 8}, {1.5f, 1}, {0.25f, 6}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(canvas->p_GetLayerTotalScale(*layer, c.d), c.want) << "d = " << c.d;
    // The sum is now -2 + 0 + 0 = -2. The scale uses 0.01 in its place, so it is 3 / 0.02 = 150
    // and never turns negative through distance; only a negative zoom can mirror a layer.
    canvas->m_cameraDist = -2;
    layer->m_dist = 0;
    canvas->m_distOffset = 0;
    EXPECT_FLOAT_EQ(canvas->p_GetLayerTotalScale(*layer, 0), 3 / (0.01f * 2)) << "a negative sum scales as 0.01";
}

// Conversions read the layer's matrix; "to screen" uses the absolute scale,
// "to layer" the signed one, and the canvas position is added or taken off.
TEST(ZelCanvasLayers, ScreenAndLayerConversions) {
    // The first row has scale 0.5 and origin (450, 280), so screen (500, 305) becomes ((500 - 450)
    // / 0.5, (305 - 280) / 0.5) = (100, 50). Sizes ignore the origin and are only divided: 10 /
    // 0.5 = 20. In the mirrored row the scale is -2 / 2 = -1, so (390 - 400) / -1 = 10 and a width
    // of 4 becomes -4.
    struct Case {
        const char* what;
        float zoom, camX, camY, posX, posY;
        c_Vector2 screen, layer, screenSize, layerSize;
    } cases[] = {
        {"half scale, camera moved", 1, 100, -40, 0, 0, {500, 305}, {100, 50}, {10, 10}, {20, 20}},
        {"canvas position added", 1, 100, -40, 10, 20, {510, 325}, {100, 50}, {10, 10}, {20, 20}},
        {"negative scale: signed to layer", -2, 0, 0, 0, 0, {390, 290}, {10, 10}, {4, -4}, {-4, 4}},
    };
    for (const auto& c : cases) {
        auto canvas = HeadlessCanvas(800, 600);
        auto main = canvas->p_GetLayer("main");
        main->m_zoom = c.zoom;
        canvas->m_camera->p_Set11(c.camX, c.camY);
        // There is no explicit p_ResetCanvas here, so the new zoom and camera must have reached
        // the matrix by the time the conversion returns.
        canvas->p_SetPosition(static_cast<int32_t>(c.posX), static_cast<int32_t>(c.posY));
        auto toLayer = canvas->p_ScreenToLayer(c.screen, main);
        EXPECT_NEAR(toLayer->p_x(), c.layer.p_x(), 1e-3f) << c.what;
        EXPECT_NEAR(toLayer->p_y(), c.layer.p_y(), 1e-3f) << c.what;
        auto sizeToLayer = canvas->p_ScreenSizeToLayer(c.screenSize, main);
        EXPECT_NEAR(sizeToLayer->p_x(), c.layerSize.p_x(), 1e-3f) << c.what;
        EXPECT_NEAR(sizeToLayer->p_y(), c.layerSize.p_y(), 1e-3f) << c.what;
    }
    // Back to the screen: the absolute scale, so a mirrored layer does not
    // mirror positions.
    auto canvas = HeadlessCanvas(800, 600);
    auto main = canvas->p_GetLayer("main");
    // Zoom -2 over the distance sum 2 gives a scale of -1. With its absolute value the point (10,
    // 10) goes to (410, 310); the signed scale would give (390, 290).
    main->m_zoom = -2;
    canvas->p_ResetCanvas();
    c_Vector2 p(10, 10);
    auto s = canvas->p_LayerToScreen(p, main);
    EXPECT_FLOAT_EQ(s->p_x(), 410);
    EXPECT_FLOAT_EQ(s->p_y(), 310);
    auto size = canvas->p_LayerSizeToScreen(c_Vector2(-4, 4), main);
    EXPECT_FLOAT_EQ(size->p_x(), -4);
    EXPECT_FLOAT_EQ(size->p_y(), 4);
    EXPECT_TRUE(p.p_Equals8(10, 10)) << "the argument is never changed";
    // The conversions leave a copy of the layer's matrix in the canvas's scratch matrix, so its
    // contents do not survive a conversion call.
    EXPECT_EQ(canvas->m_scratchMatrix, MatrixOf(*main));

    canvas->m_camera->p_Set11(100, -40);
    canvas->p_ResetCanvas();
    // The round trip needs a positive zoom: one direction uses the signed scale and the other the
    // absolute one, so they undo each other only when the two are equal. Here (123, 456) becomes
    // (-654, 352) in the layer and comes back.
    main->m_zoom = 1;
    canvas->p_ResetCanvas();
    auto round = canvas->p_LayerToScreen(*canvas->p_ScreenToLayer(c_Vector2(123, 456), main), main);
    EXPECT_NEAR(round->p_x(), 123, 1e-3f);
    EXPECT_NEAR(round->p_y(), 456, 1e-3f);
}

TEST(ZelCanvasLayers, NullOrUnknownLayerConvertsToOriginWithAnError) {
    auto canvas = HeadlessCanvas(800, 600);
    testing::internal::CaptureStdout();
    auto a = canvas->p_ScreenToLayer(c_Vector2(5, 5), nullptr);
    // The unknown name resolves to a null layer and then takes the same route as the call above,
    // so the same message is printed a second time.
    auto b = canvas->p_CursorPos2("no such layer");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(a->p_Equals8(0, 0));
    EXPECT_TRUE(b->p_Equals8(0, 0));
    size_t first = out.find("ERROR: null layer given to screenToLayer");
    ASSERT_NE(first, std::string::npos) << out;
    // Searching from just past the first match shows that the message appears twice, once for each
    // call.
    EXPECT_NE(out.find("ERROR: null layer given to screenToLayer", first + 1), std::string::npos) << out;
}

TEST(ZelCanvasLayers, OnscreenTestIsStrictAndWidensByTheMarginInLayerUnits) {
    // The point is taken to the screen, and the margin is scaled with it. On main, x = -809 lands
    // at -809 * 0.5 + 400 = -4.5, inside the widened edge at -5, while -811 lands at -5.5 and is
    // outside. A point exactly on an edge counts as offscreen.
    struct Case {
        const char* layer;
        float x, y, margin;
        bool want;
    } cases[] = {
        {"hud", 0, 300, 0, false},
        {"hud", 800, 300, 0, false},
        {"hud", 0.5f, 300, 0, true},
        {"hud", 799.5f, 300, 0, true},
        {"hud", 400, 0, 0, false},
        {"hud", 400, 600, 0, false},
        {"hud", -9.5f, 300, 10, true},
        {"hud", -10, 300, 10, false},
        {"hud", 809, 599, 10, true},
        {"hud", 400, 610, 10, false},
        // main: scale 0.5 around the centre, so the edges are layer x = -800
        // and 800 and a margin of 10 widens by 5 screen pixels.
        {"main", -800, 0, 0, false},
        {"main", -799, 0, 0, true},
        {"main", -809, 0, 10, true},
        {"main", -811, 0, 10, false},
    };
    auto canvas = HeadlessCanvas(800, 600);
    canvas->p_ResetCanvas();
    for (const auto& c : cases) {
        EXPECT_EQ(canvas->p_IsOnscreen3(c.layer, c_Vector2(c.x, c.y), c.margin), c.want)
            << c.layer << " (" << c.x << ", " << c.y << ") margin " << c.margin;
    }
    EXPECT_TRUE(canvas->p_IsOnscreen2(c_Vector2(1, 1), 0));
    // Without a layer the point is read as screen coordinates. Through main's matrix (-1, 1) would
    // land near the middle of the canvas and count as onscreen.
    EXPECT_FALSE(canvas->p_IsOnscreen2(c_Vector2(-1, 1), 0));
}

TEST(ZelCanvasLayers, CenterOnPutsTheLayerPointAtTheCanvasCentre) {
    // The rows vary the distances, the zoom and the parallax per axis, since each changes how far
    // the view must move to bring the point to the centre.
    struct Case {
        float camDist, layerDist, zoom, parX, parY;
    } cases[] = {{0, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {0.5f, 3, 1, 1, 1}, {2, 0.25f, 2, 1, 1}, {1, 1, 1.5f, 0.5f, 2}};
    const c_Vector2 p(123, -45);
    for (const auto& c : cases) {
        auto canvas = HeadlessCanvas(640, 480);
        auto main = canvas->p_GetLayer("main");
        canvas->m_cameraDist = c.camDist;
        main->m_dist = c.layerDist;
        main->m_zoom = c.zoom;
        main->p_SetParallax(c.parX, c.parY);
        canvas->p_CenterOn2(p, "main");
        // The matrix is read below, so it has to be rebuilt after centring.
        canvas->p_ResetCanvas();
        std::vector<float> m = MatrixOf(*main);
        // Applies the matrix by hand instead of calling p_LayerToScreen, so the check does not
        // depend on the conversions. In the last row the scale is 1.5 / 2 = 0.75, so 123
        // contributes 92.25 and tx has to be 227.75 to reach 320.
        const float x = m[0] * p.p_x() + m[2] * p.p_y() + m[4];
        const float y = m[1] * p.p_x() + m[3] * p.p_y() + m[5];
        EXPECT_NEAR(x, 320, 1e-3f) << "camera distance " << c.camDist << ", layer distance " << c.layerDist;
        EXPECT_NEAR(y, 240, 1e-3f) << "camera distance " << c.camDist << ", layer distance " << c.layerDist;
    }
}

TEST(ZelCanvasLayers, StartDrawClearsAllButStaticLayersAndWhitensTheColour) {
    auto canvas = HeadlessCanvas(800, 600);
    auto kept = canvas->p_AddDrawLayer("static", 40, true, 1);
    auto main = canvas->p_GetLayer("main");
    // The first call opens a frame to draw in; the second one, below, is the call under test.
    canvas->p_StartDraw();
    for (auto& layer : {main, kept}) {
        layer->p_SetColor2(0.2f, 0.3f, 0.4f, 0.5f);
        layer->p_DrawRect(0, 0, 10, 10);
    }
    canvas->p_StartDraw();
    EXPECT_TRUE(main->p_IsEmpty());
    // Four vertices are the one rectangle drawn above, so the static layer keeps its contents
    // across the new frame. Its colour is still reset to white, like main's.
    EXPECT_EQ(kept->p_VertexCount(), 4);
    for (auto& layer : {main, kept}) {
        std::vector<float> colour(4);
        layer->p_GetColor(colour);
        EXPECT_EQ(colour, (std::vector<float>{1, 1, 1, 1})) << layer->m_name;
    }
}

TEST(DrawLayerSettings, SetDistKeepsAMinimumAndMayScaleTheZoom) {
    // The distance is held at 0.1 or more, but the zoom is multiplied by the value passed in,
    // before that limit: 0.05 gives distance 0.1 and zoom 2 * 0.05 = 0.1, not 0.2. A negative
    // value therefore turns the zoom negative, as -1 gives -2.
    struct Case {
        float d;
        bool scaleZoom;
        float wantDist, wantZoom;
    } cases[] = {{0.05f, true, 0.1f, 0.1f},
                 {0.05f, false, 0.1f, 2},
                 {3, true, 3, 6},
                 {-1, true, 0.1f, -2},
                 {0.1f, false, 0.1f, 2}};
    for (const auto& c : cases) {
        auto layer = BareLayer();
        layer->m_zoom = 2;
        layer->p_SetDist(c.d, c.scaleZoom);
        EXPECT_FLOAT_EQ(layer->m_dist, c.wantDist) << c.d << (c.scaleZoom ? " scaled" : "");
        EXPECT_FLOAT_EQ(layer->m_zoom, c.wantZoom) << c.d << (c.scaleZoom ? " scaled" : "");
    }
    auto layer = BareLayer();
    layer->p_SetZoom(4);
    // p_Zoom multiplies the current zoom, where p_SetZoom replaces it: 4 * 0.5 = 2.
    layer->p_Zoom(0.5f);
    EXPECT_FLOAT_EQ(layer->m_zoom, 2);
}

TEST(DrawLayerSettings, CopyLayerKeepsNamePriorityAndHiddenFlag) {
    auto canvas = HeadlessCanvas(800, 600);
    auto from = canvas->p_AddDrawLayer("brainhud", 45, true, 3);
    auto to = canvas->p_AddDrawLayer("brainfx", 46, false, 1);
    from->m_screenFixed = true;
    from->m_hidden = true;
    from->m_position->p_Set11(4, 5);
    from->p_SetParallax(0.5f, 0.25f);
    from->m_scaleDivisor = 6;
    // Written directly to get below the minimum. The copy ends up at 0.1, so copying applies the
    // limit of p_SetDist, and the zoom stays 3, so it does not apply the zoom scaling.
    from->m_dist = 0.01f;
    from->m_rotation = 12;
    from->p_SetMatrix(1, 2, 3, 4, 5, 6);
    to->p_CopyLayer(*from, false);
    EXPECT_EQ(to->m_name, "brainfx");
    EXPECT_EQ(to->m_priority, 46);
    EXPECT_FALSE(to->m_hidden);
    EXPECT_TRUE(to->m_static);
    EXPECT_TRUE(to->m_screenFixed);
    EXPECT_TRUE(to->m_position->p_Equals8(4, 5));
    EXPECT_TRUE(to->m_parallax->p_Equals8(0.5f, 0.25f));
    // Compares the references, not the values: if both layers shared one position object, moving
    // one would move the other.
    EXPECT_NE(to->m_position, from->m_position) << "values are copied, not shared";
    EXPECT_FLOAT_EQ(to->m_scaleDivisor, 6);
    EXPECT_FLOAT_EQ(to->m_zoom, 3);
    EXPECT_FLOAT_EQ(to->m_dist, 0.1f);
    EXPECT_FLOAT_EQ(to->m_rotation, 12);
    EXPECT_EQ(MatrixOf(*to), (std::vector<float>{1, 0, 0, 1, 0, 0})) << "matrix only on request";
    to->p_CopyLayer(*from, true);
    EXPECT_EQ(MatrixOf(*to), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // With priorities 45 and 46 both layers sort before hud at 50, and copying settings does not
    // disturb that order.
    EXPECT_EQ(canvas->m_layerOrder.back(), "hud");
}

TEST(DrawLayerSettings, ColourFromVectorKeepsAlphaColourObjectSetsAll) {
    auto layer = BareLayer();
    layer->p_SetColor2(1, 1, 1, 0.25f);
    // A three-part vector has no alpha, so the 0.25 set before must survive; the colour object
    // below carries its own alpha and replaces it.
    layer->p_SetColorVector(c_Vector3(0.5f, 0.25f, 0));
    std::vector<float> colour(4);
    layer->p_GetColor(colour);
    EXPECT_EQ(colour, (std::vector<float>{0.5f, 0.25f, 0, 0.25f}));
    layer->p_ApplyColor(*c_ZelColor::m_new(0, 1, 0.5f, 0.75f));
    layer->p_GetColor(colour);
    EXPECT_EQ(colour, (std::vector<float>{0, 1, 0.5f, 0.75f}));
}

TEST(ZelCanvasLayers, CursorPositionInLayerCoordinates) {
    auto canvas = HeadlessCanvas(800, 600);
    canvas->m_camera->p_Set11(100, -40);
    canvas->p_ResetCanvas();
    // The main cursor is shared by the whole program, so it is kept here and put back before the
    // checks; otherwise later tests would see this one's cursor.
    const Ref<c_Cursor> saved = c_Cursor::m_main;
    c_Cursor::m_main = bb_New<c_Cursor>();
    c_Cursor::m_main->m_position->p_Set11(500, 305);
    // With the camera at (100, -40), main has scale 0.5 and origin (450, 280), so the cursor at
    // (500, 305) reads as (100, 50). The hud ignores the camera and has scale 1, so it gives the
    // cursor's position unchanged.
    auto p = canvas->p_CursorPos2("main");
    auto hud = canvas->p_CursorPos(canvas->p_GetLayer("hud"));
    c_Cursor::m_main = saved;
    EXPECT_TRUE(p->p_Equals8(100, 50)) << p->p_ToString2(false);
    EXPECT_TRUE(hud->p_Equals8(500, 305)) << hud->p_ToString2(false);
}
