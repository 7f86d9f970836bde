// Image, vector and GIF elements without a display: their paths, sizes and
// scales, refused names, missing and empty media, and when a GIF starts its
// clock.
#include <gtest/gtest.h>

#include "gui/zelguigraphic.h"
#include "gui_util.h"
#include "scene2d/gif.h"
#include "scene2d/gifplayer.h"
#include "scene2d/spritekinds.h"

namespace {

// The elements are driven through their setters, updates and draws, and checked by their fields
// and by what they print. Printed output is captured around each step that may load or refuse
// something, because a refusal or failed load is reported there and leaves the element without
// media. The GIF tests also depend on the order of draws: a draw can trigger the load, and a later
// one starts the clock, which is set by hand through the shared time keeper.
class GuiMedia : public guitest::GuiTest {
protected:
    // Only the size is filled in, which is all that the scaling checks read.
    static Ref<c_GraphicSprite> sprite(float w, float h) {
        auto s = bb_New<c_GraphicSprite>();
        s->m_size->p_Set11(w, h);
        return s;
    }
};

}  // namespace

TEST_F(GuiMedia, NamesLeavingTheDataFolderAreRefused) {
    auto image = c_ZelGuiGraphic::m_new2();
    auto svg = c_ZelGuiSVG::m_new3();
    auto gif = c_ZelGuiGif::m_new2();
    // The names cover a leading "..", an absolute path, a scheme prefix, and a path that enters
    // one folder and then climbs two.
    for (const char* name : {"../secret", "/etc/passwd", "mardovan://internal/shot", "gfx/../../x"}) {
        testing::internal::CaptureStdout();
        image->p_SetImage2(name);
        svg->p_SetImage3(name, "", 1);
        // The path is stored first and the setter gets an empty name, so the refusal has to catch
        // a path already held in the field, and clear it.
        gif->m_gifPath = name;
        gif->p_SetGif("");
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(image->m_sprite) << name;
        EXPECT_EQ(image->m_imagePath, "") << name;
        EXPECT_FALSE(svg->m_sprite) << name;
        EXPECT_FALSE(gif->m_gif) << name;
        EXPECT_EQ(gif->m_gifPath, "") << name;
        EXPECT_NE(log.find("ERROR: refused file name"), std::string::npos) << log;
    }
}

TEST_F(GuiMedia, ScaleChangesApplyAtTheNextUpdateAndResizeAtOnce) {
    auto image = c_ZelGuiGraphic::m_new2();
    image->m_scale = 2;
    image->p_SetImage(sprite(30, 10));
    EXPECT_FLOAT_EQ(image->m_size->p_x(), 60);
    // Writing the field leaves the size at 30 * 2 = 60 until the update makes it 30 * 3 = 90.
    image->m_scale = 3;
    EXPECT_FLOAT_EQ(image->m_size->p_x(), 60);
    t_GuiList list{image};
    update(list);
    EXPECT_FLOAT_EQ(image->m_size->p_x(), 90);
    EXPECT_FLOAT_EQ(image->m_size->p_y(), 30);
    // The factor applies to the sprite's own width, 30 * 0.5 = 15, not to the current 90.
    image->p_Resize3(0.5f);
    EXPECT_FLOAT_EQ(image->m_size->p_x(), 15);

    // An element never given an image draws nothing and keeps its size.
    auto empty = c_ZelGuiGraphic::m_new2();
    empty->m_size->p_Set11(7, 7);
    Ref<c_DrawLayer> hud = canvas_->p_GetLayer("hud");
    empty->p_Draw4(hud);
    EXPECT_EQ(hud->p_VertexCount(), 0);
    EXPECT_FLOAT_EQ(empty->m_size->p_x(), 7);
}

TEST_F(GuiMedia, VectorElementsFromFilesAndFromSprites) {
    // The stored path keeps the .png name it was given, although the drawing comes from the .svg
    // beside it.
    auto svg = c_ZelGuiSVG::m_new("gfx/menus/slider_end.png", "", 10, 20, 2, nullptr);
    EXPECT_EQ(svg->m_svgPath, "gfx/menus/slider_end.png");
    ASSERT_TRUE(svg->m_sprite) << "the extension is replaced by .svg";
    EXPECT_FLOAT_EQ(svg->m_size->p_x(), 24) << "the document size, whatever the scale";
    EXPECT_EQ(svg->m_sprite->m_children.size(), 1u) << "two shapes: a root and one child";
    // Scale 2 is built into the points, so they span 44, while the element's size stays at the
    // unscaled 24.
    EXPECT_NEAR(svg->m_sprite->m_maxX - svg->m_sprite->m_minX, 44, 0.01f) << "points at scale 2";

    auto poly = c_PolySprite::m_new();
    poly->m_size->p_Set11(12, 34);
    auto manual = c_ZelGuiSVG::m_new2(poly, 0, 0, nullptr);
    // A drawing handed over directly has no file, so the path field holds this fixed text instead.
    EXPECT_EQ(manual->m_svgPath, "manually-set");
    EXPECT_FLOAT_EQ(manual->m_size->p_y(), 34);

    testing::internal::CaptureStdout();
    manual->p_SetImage4(nullptr);
    manual->p_SetImage3("", "", 1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ERROR: tried to set gui element to a null svg"), std::string::npos);
    EXPECT_NE(log.find("ERROR: tried to set gui element to an empty svg path"), std::string::npos);
    EXPECT_EQ(manual->m_sprite, poly) << "the previous drawing stays";
    EXPECT_EQ(manual->m_svgPath, "manually-set");
}

TEST_F(GuiMedia, AGifThatCannotBeShownIsTriedOnce) {
    testing::internal::CaptureStdout();
    auto missing = c_ZelGuiGif::m_new("manuals/no_such.gif", 0, 0, true, nullptr);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("| loading gif : 'manuals/no_such.gif\n"), std::string::npos) << log;
    // The emptied path is what stops a retry: the draw below finds nothing to load and prints
    // nothing.
    EXPECT_EQ(missing->m_gifPath, "");
    EXPECT_FALSE(missing->m_player);
    EXPECT_TRUE(missing->m_size->p_IsZero());
    testing::internal::CaptureStdout();
    missing->p_Draw4(canvas_->p_GetLayer("hud"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "not tried again";

    // A record without frames (nothing to show, nothing to divide by)
    // counts as a failed load as well.
    auto lazy = c_ZelGuiGif::m_new("sfx/ui/click_hover.ogg", 0, 0, false, nullptr);
    EXPECT_EQ(lazy->m_gifPath, "sfx/ui/click_hover.ogg") << "loaded by the first draw";
    testing::internal::CaptureStdout();
    lazy->p_Draw4(canvas_->p_GetLayer("hud"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(lazy->m_gifPath, "");
    EXPECT_FALSE(lazy->m_player);
}

TEST_F(GuiMedia, AGifStartsItsClockOnItsFirstEnabledDraw) {
    auto parent = guitest::BoxElement::m_new(0, 0, 10, 10);
    auto gif = c_ZelGuiGif::m_new2();
    gif->p_SetParent(parent, -1, -1, 0);
    testing::internal::CaptureStdout();
    // The fixture lies outside the data folder, and the element's own setter refuses names with
    // "..", so the reader is called directly and the player is attached by hand.
    gif->m_gif = c_GifReader::m_new()->p_LoadGif("../tests/scene2d/gif/fixtures/bounce.gif");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(gif->m_gif->p_GetNumberOfFrames(), 3);
    gif->m_player = c_GIFPlayer::m_new2(gif->m_gif, false);
    c_TimeKeeper::m_main->m_time = 5000;
    // The GIF itself stays shown; hiding its parent is enough to disable it, so this draw must not
    // start the clock.
    parent->m_shown = false;
    Ref<c_DrawLayer> hud = canvas_->p_GetLayer("hud");
    gif->p_Draw4(hud);
    EXPECT_FALSE(gif->m_started);
    EXPECT_EQ(gif->m_player->m_startTime, 0);
    parent->m_shown = true;
    gif->p_Draw4(hud);
    EXPECT_TRUE(gif->m_started);
    EXPECT_EQ(gif->m_player->m_startTime, 5000);
    // The start was taken at 5000, so 100 ms have passed. Exactly at the end of the first frame,
    // the second one, index 1, is already due.
    c_TimeKeeper::m_main->m_time = 5100;  // the first frame's 10 hundredths
    gif->p_Draw4(hud);
    EXPECT_EQ(gif->m_player->m_frameIndex, 1);
}
