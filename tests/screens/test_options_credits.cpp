// The options dialog and the credits, headless: a volume dot changes the
// setting at once and the file only at "Close", the sliders follow settings
// changed elsewhere, the window-size boxes never show, and the credits rows
// each kind of line makes.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/image2.h"
#include "gui/zelguibutton.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguilabel.h"
#include "gui/zelguislider.h"
#include "screens/optionsmodal.h"
#include "tests/screens/screens_util.h"

namespace {

class OptionsDialog : public vt_test::ScreenStage {
protected:
    void SetUp() override {
        ScreenStage::SetUp();
        // Moves the music away from the half that the fourth dot sets, so a click on that dot
        // makes a visible change.
        c_Options::m_Set3(c_OptionsModal::m_KEY_MUSIC, 0, false);
        ASSERT_TRUE(c_Options::m_SaveToFile());
        // Taken before the dialog exists; tests compare with it to show that nothing was written
        // in between.
        fileBefore_ = vt_test::ReadFile(*save_ / "settings.csv");
        modal_ = c_OptionsModal::m_new();
        modal_->p_Activate();
        // A few frames to let the dialog come up before a test clicks in it.
        Update(3);
    }
    void TearDown() override {
        modal_.reset();
        ScreenStage::TearDown();
    }
    // One turn is one frame, with the cursor first and the input device last, so a press made
    // before the call reaches the dialog.
    void Update(int times = 1) {
        for (int i = 0; i < times; ++i) {
            c_Cursor::m_Update();
            modal_->p_Update2(canvas_);
            bb_input_device->p_EndUpdate();
        }
    }
    // Move, press and release each get a frame of their own, so the target is hovered before it is
    // pressed.
    void Click(const c_Vector2& at) {
        Move(at.p_x(), at.p_y());
        Update();
        Down(at.p_x(), at.p_y());
        Update();
        Up(at.p_x(), at.p_y());
        Update();
    }
    // Reads the disk on each call, so it shows what is saved now and not what the settings hold in
    // memory.
    std::string File() const { return vt_test::ReadFile(*save_ / "settings.csv"); }

    Ref<c_OptionsModal> modal_;
    std::string fileBefore_;
};

TEST_F(OptionsDialog, TheFourthMusicDotSetsHalfAtOnceAndOnlyCloseWritesTheFile) {
    ASSERT_EQ(modal_->m_musicSlider->m_values.size(), 7u);
    EXPECT_FLOAT_EQ(modal_->m_musicSlider->p_GetValue(), 0) << "the slider shows the setting";
    // Index 3 is the middle one of the seven dots, which stands for 0.5.
    Click(Middle(modal_->m_musicSlider->m_dotIcons[3]));
    EXPECT_FLOAT_EQ(c_Options::m_CheckFloat(c_OptionsModal::m_KEY_MUSIC), 0.5f);
    EXPECT_FLOAT_EQ(c_Options::m_CheckFloat(c_OptionsModal::m_KEY_SOUND), 0.5f) << "the other slider stays";
    // The slider also follows the setting. The extra frames would reveal it if it put the old 0
    // back after the click.
    Update(5);
    EXPECT_FLOAT_EQ(c_Options::m_CheckFloat(c_OptionsModal::m_KEY_MUSIC), 0.5f);
    EXPECT_EQ(File(), fileBefore_) << "nothing is written before Close";

    Click(Middle(modal_->m_closeButton));
    EXPECT_FALSE(modal_->m_active);
    // After "Close" there is a result list, but an empty one; check for null and for empty
    // separately.
    ASSERT_NE(modal_->m_results, nullptr);
    EXPECT_TRUE(modal_->m_results->empty());
    EXPECT_NE(File().find("volume_music\t0.5\n"), std::string::npos) << File();
}

TEST_F(OptionsDialog, TheSlidersShowVolumesChangedElsewhere) {
    c_Options::m_Set3(c_OptionsModal::m_KEY_SOUND, 1, false);
    Update();
    EXPECT_FLOAT_EQ(modal_->m_soundSlider->p_GetValue(), 1);
    // A value that is no dot keeps the dot there was, and is kept itself.
    c_Options::m_Set3(c_OptionsModal::m_KEY_SOUND, 0.3f, false);
    // A slider that wrote its own value back would turn 0.3 into 1 here; the second frame gives
    // that a chance to happen.
    Update(2);
    EXPECT_FLOAT_EQ(modal_->m_soundSlider->p_GetValue(), 1);
    EXPECT_FLOAT_EQ(c_Options::m_CheckFloat(c_OptionsModal::m_KEY_SOUND), 0.3f);
}

// The window-size boxes stay hidden whatever the settings, and a click where
// they would stand changes nothing; the shaders box writes its setting
// without saving.
// On the panel picture as it is drawn, no caption of a shown box runs into
// a slider or its title.
class OptionsLayout : public vt_test::ScreenStage {};

TEST_F(OptionsLayout, TheBoxCaptionsStandClearOfTheSliders) {
    // The picture is loaded first only to learn its size, which is then registered so that the
    // dialog is laid out over a panel of the same measures.
    Ref<c_Image2> panel = c_Image2::m_StandIn(c_EggModal::m_PANEL_PICTURE);
    ASSERT_TRUE(panel);
    const std::map<std::string, std::pair<int, int>> sizes{
        {c_EggModal::m_PANEL_PICTURE, {panel->m__width, panel->m__height}}};
    // Declared before the dialog, so it is in place when the dialog is built and is destroyed
    // after it.
    vt_test::SizedPictures sized(sizes);
    Ref<c_OptionsModal> modal = c_OptionsModal::m_new();
    modal->p_Activate();
    for (int i = 0; i < 3; ++i) modal->p_Update2(canvas_);
    // Gives left, top, right and bottom as drawn. An element at (10, 20) that is 30 wide and 5
    // high becomes {10, 20, 40, 25}.
    auto box = [](const Ref<c_ZelGuiElement>& e) {
        const Ref<c_Vector2> at = e->p_GetDrawPos();
        return std::array<float, 4>{at->p_x(), at->p_y(), at->p_x() + e->m_size->p_x(), at->p_y() + e->m_size->p_y()};
    };
    for (const Ref<c_ZelGuiCheckbox>& check : {modal->m_shadersBox, modal->m_recorderBox}) {
        ASSERT_TRUE(check->m_shown);
        const auto caption = box(check->m_graphic);
        for (const Ref<c_ZelGuiSlider>& slider : modal->m_sliders) {
            for (const Ref<c_ZelGuiElement>& part :
                 {Ref<c_ZelGuiElement>(slider), Ref<c_ZelGuiElement>(slider->m_label)}) {
                // A slider may come without a title.
                if (!part) continue;
                const auto other = box(part);
                // Two boxes are apart if one ends before the other begins, across or down. Edges
                // that just touch count as apart, since the comparison is <=.
                const bool apart = caption[2] <= other[0] || other[2] <= caption[0] || caption[3] <= other[1] ||
                                   other[3] <= caption[1];
                EXPECT_TRUE(apart) << "\"" << std::static_pointer_cast<c_ZelGuiLabel>(check->m_graphic)->m_text
                                   << "\" ends at " << caption[2] << ", a slider starts at " << other[0];
            }
        }
    }
}

TEST_F(OptionsDialog, TheWindowSizeBoxesNeverShow) {
    c_Options::m_Set(c_OptionsModal::m_KEY_FULLSCREEN, true, false);
    // Shows the box on purpose, with its setting on. Activating the dialog has to hide it again
    // and still take over the tick.
    modal_->m_fullscreenBox->p_Show();
    modal_->p_Activate();
    EXPECT_TRUE(modal_->m_fullscreenBox->m_ticked);
    // From the moment the dialog opens, before any update draws it.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) Update();
        for (const auto& box : {modal_->m_fullscreenBox, modal_->m_halfResBox}) {
            EXPECT_FALSE(box->m_shown);
            EXPECT_EQ(box->m_fade, 0);
        }
        EXPECT_TRUE(modal_->m_shadersBox->m_shown);
        EXPECT_TRUE(modal_->m_recorderBox->m_shown);
    }
    // The two settings hold opposite values, true and false, so a click that flipped or forced
    // either of them would be noticed.
    Click(Middle(modal_->m_fullscreenBox));
    Click(Middle(modal_->m_halfResBox));
    EXPECT_TRUE(c_Options::m_Check(c_OptionsModal::m_KEY_FULLSCREEN));
    EXPECT_FALSE(c_Options::m_Check(c_OptionsModal::m_KEY_HALF_RESOLUTION));

    // The same kind of click on a shown box does change its setting, which proves that the clicks
    // above were able to.
    Click(Middle(modal_->m_shadersBox));
    EXPECT_TRUE(c_Options::m_Check(c_OptionsModal::m_KEY_SHADERS));
    EXPECT_EQ(File(), fileBefore_);
}

// ---------------------------------------------------------------- credits

const std::string kCredits = "credits.txt";

struct CreditsCase {
    const char* name;
    const char* text;
    // Each entry: caption, key, kind ('h' heading, 'l' link, 'p' plain).
    std::vector<std::tuple<std::string, std::string, char>> rows;
};

void PrintTo(const CreditsCase& c, std::ostream* os) { *os << c.name; }

class CreditsRows : public vt_test::ScreenStage, public testing::WithParamInterface<CreditsCase> {
protected:
    // The credits text sits in a static map, so it is removed before another test can read it.
    void TearDown() override {
        c_Asset::m_txtMap.erase(kCredits);
        ScreenStage::TearDown();
    }
};

TEST_P(CreditsRows, EachLineKindHasItsTextColourAndKey) {
    const CreditsCase& c = GetParam();
    // The text must be there before the panel is created, because the rows are made in that call.
    c_Asset::m_txtMap[kCredits] = c.text;
    Ref<c_CreditsPanel> panel = c_CreditsPanel::m_new(0, 0, 720, 400, 3, nullptr);
    // Stops the test on a wrong row count, since the loop below uses the same index for both
    // lists.
    ASSERT_EQ(panel->m_entries.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
        const auto& [caption, key, kind] = c.rows[i];
        const Ref<c_ZelGuiLabel>& e = panel->m_entries[i];
        EXPECT_EQ(e->m_text, caption) << i;
        EXPECT_EQ(e->m_tag, key) << i;
        // Red and blue are enough to tell the three kinds apart: 0 and 0 for a heading, about 0.26
        // and 0.98 for a link, 0.1 and 0.1 for plain text.
        const float r = e->m_color->p_r(), b = e->m_color->p_b();
        switch (kind) {
        case 'h':
            EXPECT_FLOAT_EQ(r, 0) << i;
            EXPECT_FLOAT_EQ(b, 0) << i;
            break;
        case 'l':
            EXPECT_FLOAT_EQ(r, 66.0f / 255) << i;
            EXPECT_FLOAT_EQ(b, 251.0f / 255) << i;
            break;
        default:
            EXPECT_FLOAT_EQ(r, 0.1f) << i;
            EXPECT_FLOAT_EQ(b, 0.1f) << i;
            break;
        }
        // Only a link answers the pointer; a click opens nothing.
        EXPECT_EQ(e->m_button->m_highlight, kind == 'l') << i;
        if (kind == 'l') {
            EXPECT_TRUE(e->m_button->m_sounds) << i;
        } else {
            // Headings and plain rows are buttons too, so their hover sound has to be absent or
            // they would seem clickable.
            EXPECT_EQ(e->m_button->m_sfxHover, nullptr) << i;
        }
        EXPECT_EQ(e->m_button->m_sfxPress, nullptr) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CreditsRows,
    testing::Values(CreditsCase{"Heading", "<Tools>", {{"== Tools ==", "", 'h'}}},
                    CreditsCase{"Link", "link:x", {{"x", "http://x", 'l'}}},
                    CreditsCase{"OpeningBracketAlone", "<", {{"<", "", 'p'}}},
                    CreditsCase{"ClosingBracketAlone", ">", {{">", "", 'p'}}},
                    CreditsCase{"EmptyHeading", "<>", {{"==  ==", "", 'h'}}},
                    CreditsCase{"EmptyLine", "a\n\nb", {{"a", "", 'p'}, {"", "", 'p'}, {"b", "", 'p'}}},
                    CreditsCase{"LinkWordInsideALine", "see link:x", {{"see link:x", "", 'p'}}},
                    CreditsCase{"CarriageReturnLineFeed",
                                "<A>\r\nlink:y\r\nz\r\n",
                                {{"== A ==", "", 'h'}, {"y", "http://y", 'l'}, {"z", "", 'p'}, {"", "", 'p'}}}),
    [](const testing::TestParamInfo<CreditsCase>& info) { return std::string(info.param.name); });

// Uses the parameterised fixture for its clean-up only. It does not call GetParam, which has no
// value in a TEST_F.
TEST_F(CreditsRows, AHeadingStandsSixPixelsAboveItsRow) {
    c_Asset::m_txtMap[kCredits] = "plain\n<Heading>\nplain";
    Ref<c_CreditsPanel> panel = c_CreditsPanel::m_new(0, 0, 720, 400, 3, nullptr);
    panel->p_Show();
    for (int i = 0; i < 3; ++i) panel->p_Update2(canvas_);
    const float first = panel->m_entries[0]->m_position->p_y();
    const float heading = panel->m_entries[1]->m_position->p_y();
    const float third = panel->m_entries[2]->m_position->p_y();
    // The heading is lifted without pulling up what follows: with a line height of 30 the rows
    // would stand at 0, 24 and 60.
    EXPECT_FLOAT_EQ(third - first, 2.0f * static_cast<float>(panel->m_lineHeight));
    EXPECT_FLOAT_EQ(heading - first, static_cast<float>(panel->m_lineHeight) - 6);
    EXPECT_FLOAT_EQ(panel->m_pageLabel->m_color->p_r(), 1) << "the page label is white";
}

}  // namespace
