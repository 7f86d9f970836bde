// The dish camera headless: tracking box, keyboard pan, zoom, application to
// a canvas without GL, attractors, auto zoom and bodies that die under it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "creature/camera.h"
#include "creature/dishengine.h"
#include "dish_util.h"
#include "geom/timer.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/log_capture.h"

using vt_test::FrameClock;
using vt_test::LogCapture;
using vt_test::MakeSwimmer;

namespace {

// ---------------------------------------------------------------- tracking box

struct BoxCase {
    // Becomes the test's name through the generator at the end of the suite, so each name has to
    // be unique and made of letters, digits or underscores.
    std::string name;
    std::vector<c_Vector2> points;
    // The expected box as its smallest corner (x, y) and its size (w, h), not as two corners.
    float x, y, w, h;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class CameraTrackingBox : public testing::TestWithParam<BoxCase> {};

// A point at the origin is a point like any other: the box never loses the
// points before it.
TEST_P(CameraTrackingBox, IsTheBoundingBoxOfThePoints) {
    const BoxCase& c = GetParam();
    std::vector<Ref<c_Vector2>> points;
    for (const c_Vector2& p : c.points) points.push_back(c_Vector2::m_new4(p));
    c_Box box;
    box.p_Set15(7, 7, 7, 7);  // whatever it held before is forgotten
    c_Camera::m_UpdateTrackingBox(box, points);
    EXPECT_FLOAT_EQ(box.m_pos->p_x(), c.x);
    EXPECT_FLOAT_EQ(box.m_pos->p_y(), c.y);
    EXPECT_FLOAT_EQ(box.m_size->p_x(), c.w);
    EXPECT_FLOAT_EQ(box.m_size->p_y(), c.h);
}

// In originBetween the extremes are (0, 0) and (30, 50), so the size is 30 by 50; a box that
// dropped the origin would start at (10, 10) and measure 20 by 40. In negative, -30 to -10 gives
// 20 and -50 to -10 gives 40, which fails if a maximum starts from 0. A single point gives a size
// of 0, and no points give a box of zeros.
INSTANTIATE_TEST_SUITE_P(Table, CameraTrackingBox,
                         testing::Values(BoxCase{"twoPoints", {{10, 10}, {30, 50}}, 10, 10, 20, 40},
                                         BoxCase{"originFirst", {{0, 0}, {10, 10}, {30, 50}}, 0, 0, 30, 50},
                                         BoxCase{"originBetween", {{10, 10}, {0, 0}, {30, 50}}, 0, 0, 30, 50},
                                         BoxCase{"onePoint", {{-5, 8}}, -5, 8, 0, 0}, BoxCase{"none", {}, 0, 0, 0, 0},
                                         BoxCase{"negative", {{-30, -50}, {-10, -10}}, -30, -50, 20, 40}),
                         [](const testing::TestParamInfo<BoxCase>& i) { return i.param.name; });

// ---------------------------------------------------------------- camera on a canvas

struct CameraOnCanvas : testing::Test {
    // Declared first, so the clock exists before the canvas and the dish are built and goes away
    // after them.
    FrameClock frames{1000, 60};  // tween 0.5
    Ref<c_ZelCanvas> canvas;
    Ref<c_DishEngine> dish;
    Ref<c_Camera> cam;

    void SetUp() override {
        LogCapture quiet;
        canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        canvas->p_SetSize(800, 600);
        dish = c_DishEngine::m_new();
        dish->m_canvas = canvas;
        // The same object the dish holds, not a second camera. Its canvas is set on its own in the
        // next line, besides the one given to the dish.
        cam = dish->m_camera;
        cam->m_canvas = canvas;
        // With the lean off, the exact values expected below do not depend on where the cursor
        // stands. The lean_moves case further down turns it on again.
        cam->m_mouseLean = false;
        frames.Advance(16);
    }
    // The clock has to advance before the camera reads it. Only the camera is updated, not the
    // dish, so followed bodies stay where a test puts them.
    void Update(int32_t ms = 16) {
        frames.Advance(ms);
        cam->p_Update();
    }
};

// A step of 125 at tween 0.5 means a pan speed of 250. Two updates count for A, giving 125 and
// then 250; the three between them (Shift, Ctrl, blocked) have to leave the pan at 125 although A
// stays held throughout.
TEST_F(CameraOnCanvas, KeyboardPanByPanSpeedTimesTween) {
    FrameClock::Hold(65, true);  // A
    Update();
    EXPECT_FLOAT_EQ(cam->m_pan->p_x(), 125.0f);
    FrameClock::Hold(16, true);  // with Shift: nothing
    Update();
    EXPECT_FLOAT_EQ(cam->m_pan->p_x(), 125.0f);
    FrameClock::Hold(16, false);
    FrameClock::Hold(17, true);  // with Ctrl: nothing
    Update();
    EXPECT_FLOAT_EQ(cam->m_pan->p_x(), 125.0f);
    FrameClock::Hold(17, false);
    cam->m_noKeyPan = true;  // blocked for one update only
    Update();
    EXPECT_FLOAT_EQ(cam->m_pan->p_x(), 125.0f);
    // The update that obeyed the flag also clears it, so a caller that wants the keys blocked for
    // longer has to set it before each update.
    EXPECT_FALSE(cam->m_noKeyPan);
    Update();
    EXPECT_FLOAT_EQ(cam->m_pan->p_x(), 250.0f);
    FrameClock::Hold(65, false);
    FrameClock::Hold(87, true);  // W
    Update();
    EXPECT_FLOAT_EQ(cam->m_pan->p_y(), 125.0f);
    FrameClock::Hold(87, false);
    cam->p_ResetCamera();
    EXPECT_FLOAT_EQ(cam->m_pan->p_x(), 0.0f);
}

// The camera's own zoom is replaced by the canvas distance in the first update, which is why the
// tests that check zoom steps run one update before reading anything. From 3.0 the steps go 3.5,
// 4.0 and back to 3.5.
TEST_F(CameraOnCanvas, FirstUpdateTakesTheCanvasDistanceThenKeypadStepsByHalf) {
    canvas->m_cameraDist = 3.0f;
    Update();
    EXPECT_FLOAT_EQ(cam->m_zoom, 3.0f);
    FrameClock::Hold(109, true);  // keypad minus: farther
    Update();
    EXPECT_FLOAT_EQ(cam->m_zoom, 3.5f);
    Update(50);  // a slower frame steps the same
    EXPECT_FLOAT_EQ(cam->m_zoom, 4.0f);
    FrameClock::Hold(109, false);
    FrameClock::Hold(107, true);  // keypad plus: nearer
    Update();
    EXPECT_FLOAT_EQ(cam->m_zoom, 3.5f);
    FrameClock::Hold(107, false);
}

TEST_F(CameraOnCanvas, TheWheelZoomsByTweenUnlessTurnedOffForOneUpdate) {
    canvas->m_cameraDist = 3.0f;
    Update();
    c_Cursor::m_main->m_scroll = 4;  // only its sign counts
    Update();
    // One tween nearer: 3.0 - 0.5. Had the amount counted, a scroll of 4 would have taken off 2.0.
    EXPECT_FLOAT_EQ(cam->m_zoom, 2.5f);
    cam->m_wheelZoom = false;
    Update();
    EXPECT_FLOAT_EQ(cam->m_zoom, 2.5f);
    // The skipped update turns the wheel on again by itself, so the scroll of -1 below works at
    // once and takes 2.5 back to 3.0.
    EXPECT_TRUE(cam->m_wheelZoom);
    c_Cursor::m_main->m_scroll = -1;
    Update();
    EXPECT_FLOAT_EQ(cam->m_zoom, 3.0f);
}

TEST_F(CameraOnCanvas, FollowingCanBeTurnedOffForOneUpdate) {
    b2BodyDef def;
    def.position.Set(400, 0);
    cam->p_SetCameraFollow(dish->m_physics->m_world->CreateBody(&def));
    cam->m_followOn = false;
    Update();
    EXPECT_FLOAT_EQ(cam->m_anchor->p_x(), 0.0f);
    EXPECT_TRUE(cam->m_followOn);
    Update();
    // A quarter of the way from 0 to 400. The update before it left the anchor alone and only
    // switched following back on.
    EXPECT_FLOAT_EQ(cam->m_anchor->p_x(), 100.0f);
}

TEST_F(CameraOnCanvas, FirstApplicationPlacesTheCameraThenItEases) {
    cam->m_anchor->p_Set11(100, 50);
    cam->m_pan->p_Set11(10, 0);
    cam->m_focus->p_Set11(0, 5);
    cam->m_zoom = 2.0f;
    cam->p_ApplyToCanvas();
    // Centred on the anchor in "main" (zoom 1, parallax 1), plus the offsets.
    EXPECT_FLOAT_EQ(canvas->m_camera->p_x(), -100 + 10);
    EXPECT_FLOAT_EQ(canvas->m_camera->p_y(), -50 + 5);
    // The first application places the camera outright and leaves this flag clear; with it clear,
    // the next application eases instead.
    EXPECT_FALSE(cam->m_jump);
    EXPECT_FLOAT_EQ(cam->m_focus->p_y(), 0.0f);  // used once
    cam->m_anchor->p_Set11(200, 50);
    cam->p_ApplyToCanvas();
    // Eased by tween 0.5 × 0.15 of the way towards -190.
    EXPECT_NEAR(canvas->m_camera->p_x(), -90 + (-190 + 90) * 0.075f, 1e-3f);
}

TEST_F(CameraOnCanvas, ZoomIsClampedAndTheLiveDishLooksFromFarther) {
    cam->m_zoom = 0.2f;
    dish->m_live = true;
    // The canvas distance only eases towards its target, so many applications are needed before it
    // can be compared within 1e-3. The clamp acts on m_zoom itself: 0.2 becomes 0.5, while the
    // live dish is seen from 4.0.
    for (int i = 0; i < 400; ++i) cam->p_ApplyToCanvas();
    EXPECT_FLOAT_EQ(cam->m_zoom, 0.5f);
    EXPECT_NEAR(canvas->m_cameraDist, 4.0f, 1e-3f);
    dish->m_live = false;
    cam->m_zoom = 50.0f;
    for (int i = 0; i < 400; ++i) cam->p_ApplyToCanvas();
    EXPECT_FLOAT_EQ(cam->m_zoom, cam->m_maxZoom);
    EXPECT_NEAR(canvas->m_cameraDist, 20.0f, 1e-3f);
}

TEST_F(CameraOnCanvas, ScreenBoxIsTheVisiblePartOfMain) {
    cam->m_anchor->p_Set11(300, 200);
    cam->m_zoom = 1.0f;
    canvas->m_cameraDist = 1.0f;
    cam->p_ApplyToCanvas();
    const c_Box& box = *cam->m_screenBox;
    // The visible area is centred on the anchor.
    EXPECT_NEAR(box.m_pos->p_x() + box.m_size->p_x() * 0.5f, 300.0f, 1e-2f);
    EXPECT_NEAR(box.m_pos->p_y() + box.m_size->p_y() * 0.5f, 200.0f, 1e-2f);
    EXPECT_GT(box.m_size->p_x(), 0.0f);
}

TEST_F(CameraOnCanvas, FollowsACreatureEasingTheAnchorByAQuarter) {
    // Following one part tracks the whole creature: the anchor heads for (400 + 420) / 2 = 410,
    // not for the 400 of the followed part. The first update covers a quarter, 102.5; after 61
    // updates 410 × 0.75^61 is left, far below the tolerance of 0.1.
    auto s = MakeSwimmer(*dish, 400, 200, 2);  // parts at 400 and 420
    cam->p_SetCameraFollow(s.parts[0]->m_body);
    Update();
    EXPECT_NEAR(cam->m_anchor->p_x(), 410.0f * 0.25f, 1e-3f);
    for (int i = 0; i < 60; ++i) Update();
    EXPECT_NEAR(cam->m_anchor->p_x(), 410.0f, 0.1f);
    EXPECT_NEAR(cam->m_anchor->p_y(), 200.0f, 0.1f);
    EXPECT_EQ(cam->p_CameraFollowingCreature(), s.creature.get());
}

TEST_F(CameraOnCanvas, BodiesThatDieAreDroppedBeforeAnythingReadsThem) {
    auto s = MakeSwimmer(*dish, 100, 100, 2);
    b2BodyDef def;
    def.position.Set(50, 50);
    b2Body* loose = dish->m_physics->m_world->CreateBody(&def);
    // Set directly to mix a creature's part with a body that belongs to no creature. Both are
    // destroyed below while the list still holds their pointers, so the update has to drop them
    // without reading through them.
    cam->m_follow = {s.parts[1]->m_body, loose};
    s.creature->p_DestroyBranch(s.parts[1].get(), false, false);  // its body is gone
    dish->m_physics->m_world->DestroyBody(loose);
    Update();
    EXPECT_TRUE(cam->m_follow.empty());
    cam->p_SetCameraFollow(s.parts[0]->m_body);
    // Unlike the two bodies above, this one still exists in the world; the part's health alone
    // ends the following.
    s.parts[0]->m_health = 0;  // a dead part is no longer followed
    Update();
    EXPECT_TRUE(cam->m_follow.empty());
    EXPECT_EQ(cam->p_CameraFollowingCreature(), nullptr);
}

TEST_F(CameraOnCanvas, TwoFarApartBodiesZoomOutUntilTheScreenHoldsThem) {
    b2BodyDef def;
    def.position.Set(-1500, 0);
    b2Body* a = dish->m_physics->m_world->CreateBody(&def);
    def.position.Set(1500, 0);
    b2Body* b = dish->m_physics->m_world->CreateBody(&def);
    cam->m_follow = {a, b};
    Update();
    // Read after the first update, because that one takes the zoom from the canvas. The difference
    // to the next update is then the auto zoom's own step of 0.07.
    const float first = cam->m_zoom;
    Update();
    EXPECT_NEAR(cam->m_zoom - first, 0.07f, 1e-4f);
    // Stops as soon as the screen box holds the inner box. The limit of 2000 keeps a zoom that
    // never gets there from hanging the test, and the check after the loop tells the two endings
    // apart.
    for (int i = 0; i < 2000 && !cam->m_screenBox->p_Contains7(*cam->m_zoomInnerBox); ++i) Update();
    EXPECT_TRUE(cam->m_screenBox->p_Contains7(*cam->m_zoomInnerBox));
    // One followed body: no auto zoom however far it is.
    cam->p_SetCameraFollow(a);
    const float kept = cam->m_zoom;
    for (int i = 0; i < 20; ++i) Update();
    EXPECT_FLOAT_EQ(cam->m_zoom, kept);
}

TEST_F(CameraOnCanvas, AnAttractorPullsTheBoxAndStaysActiveForItsDuration) {
    b2BodyDef def;
    def.position.Set(0, 0);
    b2Body* body = dish->m_physics->m_world->CreateBody(&def);
    body->SetTransform(b2Vec2(100, 100), 0);
    cam->p_SetCameraFollow(body);
    // Takes a position and a duration in milliseconds. From the body at x = 100 this one is 1900
    // away and stays inactive; the other is 500 away and takes hold.
    auto far = c_CameraAttractor::m_new(c_Vector2(2000, 100), 2500);
    auto near = c_CameraAttractor::m_new(c_Vector2(600, 100), 2500);
    cam->p_AddAttractor(far);
    cam->p_AddAttractor(near);
    Update(100);
    EXPECT_TRUE(near->m_active);
    EXPECT_FALSE(far->m_active);
    // The box spans the body at 100 and the attractor at 600. All of them share y = 100, so only
    // the width changes.
    EXPECT_FLOAT_EQ(cam->m_trackBox->m_size->p_x(), 500.0f);
    body->SetTransform(b2Vec2(-3000, 100), 0);  // away from it
    for (int i = 0; i < 24; ++i) Update(100);   // 2400 ms
    EXPECT_TRUE(near->m_active);
    EXPECT_FLOAT_EQ(cam->m_trackBox->m_pos->p_x(), -3000.0f);
    // From -3000 to 600. The body is now 3600 away, much farther than the attractor that never
    // took hold, so an active one is kept by its timer and not by distance.
    EXPECT_FLOAT_EQ(cam->m_trackBox->m_size->p_x(), 3600.0f);
    Update(100);  // 2500 ms: it lets go
    EXPECT_FALSE(near->m_active);
    // The box is read one update after the attractor let go; by then it holds only the followed
    // body, a single point without width.
    Update(100);
    EXPECT_FLOAT_EQ(cam->m_trackBox->m_size->p_x(), 0.0f);
}

TEST(CameraAttractor, ActivationRestartsTheTimer) {
    FrameClock frames;
    auto a = c_CameraAttractor::m_new(c_Vector2(1, 2), 300);
    a->p_Update();  // inactive: the timer stands
    EXPECT_EQ(a->m_timer->m_remaining, 300);
    a->p_Activate();
    frames.Advance(200);
    a->p_Update();
    EXPECT_TRUE(a->m_active);
    a->p_Activate();
    // 200 of the 300 ms had passed, so without the restart 100 would be left here.
    EXPECT_EQ(a->m_timer->m_remaining, 300);
    frames.Advance(300);
    a->p_Update();
    EXPECT_FALSE(a->m_active);
    auto zero = c_CameraAttractor::m_new(c_Vector2(1, 2), 0);
    zero->p_Activate();
    // A duration of 0 has already run out at activation, before any update.
    EXPECT_TRUE(zero->m_timer->m_fired);
}

TEST_F(CameraOnCanvas, AGrabThatWouldJumpTooFarKeepsThePreviousOffset) {
    c_Cursor& cursor = *c_Cursor::m_main;
    cursor.m_position->p_Set11(500, 350);  // off the screen centre, which maps to (0, 0): no grab
    // The test plays the mouse by hand: m_hit stands for the update of the press only, while
    // m_down stays set for as long as the button is held.
    cursor.m_leftButton->m_hit = true;
    cursor.m_leftButton->m_down = true;
    Update();
    cursor.m_leftButton->m_hit = false;
    ASSERT_FALSE(cam->m_dragStart->p_x() == 0.0f && cam->m_dragStart->p_y() == 0.0f);
    cursor.m_position->p_Set11(510, 350);  // 10 px on screen
    Update();
    const float offset = cam->m_dragOffset->p_x();
    EXPECT_GT(offset, 0.0f);
    EXPECT_LE(offset, 10000.0f);
    // A jump far beyond 10000 at once: 7490 px at about 2.5 units a pixel.
    cursor.m_position->p_Set11(8000, 350);
    Update();
    // 7490 × 2.5 is about 18700, over the limit, so the whole move is refused and the offset is
    // neither clamped nor reset.
    EXPECT_FLOAT_EQ(cam->m_dragOffset->p_x(), offset);
    // Letting go adds the grab to the pan.
    cursor.m_leftButton->m_down = false;
    cursor.m_leftButton->m_released = true;
    Update();
    EXPECT_FLOAT_EQ(cam->m_pan->p_x(), offset);
    EXPECT_FLOAT_EQ(cam->m_dragOffset->p_x(), 0.0f);
}

TEST_F(CameraOnCanvas, ShiftCLogsTheCameraState) {
    FrameClock::Hold(16, true);
    FrameClock::Hold(67, true);
    // Starts right before the update, so the counts cover this one update only. 16 is Shift and 67
    // is C.
    LogCapture log;
    Update();
    EXPECT_EQ(log.Count("CAMERA "), 1);
    EXPECT_EQ(log.Count("    zoom "), 1);
    EXPECT_EQ(log.Count("    focus "), 1);
}

}  // namespace

// Grabbing the view: the point of the world under the cursor at the press
// stays under the cursor as the mouse moves, and the view stays there once
// the button is let go.
TEST_F(CameraOnCanvas, AGrabHoldsTheGrabbedPointUnderTheCursor) {
    b2BodyDef def;
    cam->p_SetCameraFollow(dish->m_physics->m_world->CreateBody(&def));
    c_Cursor& cursor = *c_Cursor::m_main;
    cursor.m_position->p_Set11(100, 500);
    // Lets the following and easing settle first, so that the view is at rest when the point under
    // the cursor is noted.
    for (int i = 0; i < 100; ++i) Update();
    const Ref<c_Vector2> grabbed = canvas->p_CursorPos2("main");
    cursor.m_leftButton->m_hit = true;
    cursor.m_leftButton->m_down = true;
    Update();
    cursor.m_leftButton->m_hit = false;
    cursor.m_position->p_Set11(140, 470);
    for (int i = 0; i < 200; ++i) Update();
    // The size of one screen pixel in units of "main", used as the tolerance: the grabbed point
    // may be off by a pixel at the current zoom.
    const float unitsPerPixel = canvas->p_ScreenSizeToLayer(c_Vector2(1, 1), canvas->p_GetLayer("main"))->p_x();
    Ref<c_Vector2> under = canvas->p_CursorPos2("main");
    EXPECT_NEAR(under->p_x(), grabbed->p_x(), unitsPerPixel);
    EXPECT_NEAR(under->p_y(), grabbed->p_y(), unitsPerPixel);
    cursor.m_leftButton->m_down = false;
    cursor.m_leftButton->m_released = true;
    Update();
    cursor.m_leftButton->m_released = false;
    // Runs on well after the release, so a view that slid back or added the grab a second time
    // would show here.
    for (int i = 0; i < 200; ++i) Update();
    under = canvas->p_CursorPos2("main");
    EXPECT_NEAR(under->p_x(), grabbed->p_x(), unitsPerPixel);
    EXPECT_NEAR(under->p_y(), grabbed->p_y(), unitsPerPixel);
}

// A press held with the mouse still grabs nothing however the camera moves
// on its own meanwhile (following, zooming): letting go leaves no pan. A
// click on the water of a slow game, whose camera is still easing, keeps
// the view on the creature.
struct OwnMotion {
    const char* name;
    // Called once, right after the update of the press, to set off the motion that the held
    // updates then see.
    std::function<void(c_Camera&, b2Body&)> start;
};
void PrintTo(const OwnMotion& c, std::ostream* os) { *os << c.name; }

// CameraOnCanvas is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CameraStillPress : public CameraOnCanvas, public testing::WithParamInterface<OwnMotion> {};

TEST_P(CameraStillPress, LeavesNoPanWhileTheCameraMovesOnItsOwn) {
    b2BodyDef def;
    b2Body* body = dish->m_physics->m_world->CreateBody(&def);
    cam->p_SetCameraFollow(body);
    c_Cursor& cursor = *c_Cursor::m_main;
    cursor.m_position->p_Set11(100, 500);
    for (int i = 0; i < 100; ++i) Update();
    cursor.m_leftButton->m_hit = true;
    cursor.m_leftButton->m_down = true;
    Update();
    cursor.m_leftButton->m_hit = false;
    GetParam().start(*cam, *body);
    // Few updates compared with the hundred that settled the view, so the offset is checked while
    // the camera may still be on its way.
    for (int i = 0; i < 12; ++i) {
        Update();
        EXPECT_FLOAT_EQ(cam->m_dragOffset->p_x(), 0.0f) << "held update " << i;
        EXPECT_FLOAT_EQ(cam->m_dragOffset->p_y(), 0.0f) << "held update " << i;
    }
    cursor.m_leftButton->m_down = false;
    cursor.m_leftButton->m_released = true;
    Update();
    EXPECT_FLOAT_EQ(cam->m_pan->p_x(), 0.0f);
    EXPECT_FLOAT_EQ(cam->m_pan->p_y(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraStillPress,
                         testing::Values(OwnMotion{"followed_body_moves",
                                                   [](c_Camera&, b2Body& b) { b.SetTransform(b2Vec2(50, -30), 0); }},
                                         OwnMotion{"zoom_eases", [](c_Camera& c, b2Body&) { c.m_zoom += 3.5f; }},
                                         OwnMotion{"lean_moves",
                                                   [](c_Camera& c, b2Body&) {
                                                       c.m_mouseLean = true;
                                                       // The same place as at the press, so the mouse
                                                       // itself stays still and only the lean can move the
                                                       // view.
                                                       c_Cursor::m_main->m_position->p_Set11(100, 500);
                                                   }}),
                         [](const testing::TestParamInfo<OwnMotion>& i) { return std::string(i.param.name); });
