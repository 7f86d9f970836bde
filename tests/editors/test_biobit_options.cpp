// The option menus of a neuron piece: which menus a piece gets and where
// they stand, and what a click on a variant button or a slider dot does to
// the brain, each change marking the piece for one undo step.
#include <gtest/gtest.h>

#include "editors/biobitoptions.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguislider.h"
#include "neuro/options.h"
#include "tests/editors/brain_editor_fixture.h"

namespace {

using vt_test::BrainEditorTest;

constexpr int32_t kLeft = 0;

// The button pictures of the neurite and synapse menus.
std::vector<std::string> MenuPictures() {
    // Each name becomes a full path: "axon" gives "gfx/brain/icon_axon.png".
    std::vector<std::string> paths;
    for (const char* name : {"axon", "dendrite", "excite", "inhibit", "modulate"})
        paths.push_back("gfx/brain/icon_" + std::string(name) + ".png");
    return paths;
}

// Sets up one option section over a fixed anchor and a widget list that both the section and the
// tests use. A test first changes the piece, then calls Build, then finds a menu by its key and
// clicks it. Menus show the piece as it was when built, so a test builds again after a change
// before it looks at them anew.
class BiobitOptions : public BrainEditorTest {
protected:
    void SetUp() override {
        BrainEditorTest::SetUp();
        // The anchor spans x 0 to 1000 and starts at y 610. The layout test derives its numbers
        // from these, so moving the anchor means changing them as well.
        anchor_ = c_ZelGuiShape::m_new(0, 610, 1000, 190, c_ZelGuiShape::m_RECT, nullptr);
        section_ = c_BiobitOptionSection::m_new();
    }
    void Build(const Ref<c_Biobit>& piece, bool twoRows) {
        // The menus of an earlier Build leave the list first. Otherwise they would stay beside the
        // new ones and the counts of list entries would be wrong.
        section_->p_Clear7(&list_);
        section_->p_InitializeForBiobit2(piece, anchor_, twoRows, &list_);
    }
    void AddVariants(const Ref<c_Biobit>& piece, int32_t count) {
        // Labels run mode0, mode1 and so on, which keeps the options of one piece apart. Each has
        // two choices and starts on "calm", so a click on button 1 is a change to "eager".
        for (int32_t i = 0; i < count; ++i)
            piece->p_AddOption(c_ChoiceVariant::m_new("mode" + std::to_string(i), "calm", "eager", "", "", 0));
    }
    Ref<c_ChoiceMenu> Menu(const std::string& key) const {
        // The first match wins: the cell menus of a piece share one key, so with several options
        // this gives the menu of the first. Null means there is no such menu, which some tests
        // check for.
        for (const Ref<c_ChoiceMenu>& m : section_->m_menus)
            if (m->p_Key() == key) return m;
        return nullptr;
    }
    // A press and a release over the icon, each one update of the widgets
    // and of the section; true when the section reported a change.
    bool ClickIcon(const Ref<c_ZelGuiElement>& icon, const Ref<c_Biobit>& piece) {
        // The position is read once, before the press, and the mouse goes to the middle of the
        // icon: an icon at (100, 610) of size 40 by 20 is clicked at (120, 620).
        Ref<c_Vector2> at = icon->p_GetDrawPos();
        bool changed = false;
        for (bool down : {true, false}) {
            Update([&] {
                MoveMouse(at->p_x() + icon->m_size->p_x() / 2, at->p_y() + icon->m_size->p_y() / 2);
                Mouse(kLeft, down);
                // The widgets take in the mouse first, then the section looks at what they
                // selected. The other way round it would see the state of the update before.
                c_ZelGui::m_UpdateGuiList(canvas_, list_);
                // The section's update stands before the "or" on purpose: with "changed" first, a
                // change on the press would skip the call on the release.
                changed = section_->p_Update19(piece, nullptr) || changed;
            });
        }
        return changed;
    }
    float Left(const Ref<c_ChoiceMenu>& m) { return m->m_element->p_GetDrawPos()->p_x(); }
    float Top(const Ref<c_ChoiceMenu>& m) { return m->m_element->p_GetDrawPos()->p_y(); }

    // As a member it is in force before SetUp runs and until the fixture is destroyed, so each
    // Build of a test meets the same missing pictures.
    vt_test::NoPictures menuPictures_{MenuPictures()};
    Ref<c_ZelGuiShape> anchor_;
    Ref<c_BiobitOptionSection> section_;
    t_GuiList list_;
};

struct WidthCase {
    const char* name;
    bool editBrain;
    int32_t options;
    bool twoRows;
    // A column takes 80 pixels: three options in one row make 3 * 80 = 240. In two rows a column
    // holds two menus, so three options need two columns, 160, just as four do.
    int32_t width;
    size_t menus;
};
// GoogleTest finds this by its parameter type and prints the case's name in messages in place of
// the raw bytes of the struct.
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class OptionWidths : public BiobitOptions, public testing::WithParamInterface<WidthCase> {};

TEST_P(OptionWidths, EveryColumnTakes80Pixels) {
    const WidthCase& c = GetParam();
    // The flag has to be set before Build, which decides on the menus. With it off, a piece with
    // two options gets none and the width is 0.
    flags_->m_flags[c_LevelFlag::m_EDIT_BRAIN] = c.editBrain;
    AddVariants(b_, c.options);
    Build(b_, c.twoRows);
    EXPECT_EQ(section_->p_GetWidth(), c.width);
    EXPECT_EQ(section_->m_menus.size(), c.menus);
    // The list starts empty in each test, so its size must equal the number of menus.
    EXPECT_EQ(list_.size(), c.menus);
    for (const Ref<c_ChoiceMenu>& m : section_->m_menus) EXPECT_EQ(m->p_Key(), c_BiobitOptionSection::m_KEY_CELL);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionWidths,
                         testing::Values(WidthCase{"NoBrainEditing", false, 2, false, 0, 0},
                                         WidthCase{"NoOptions", true, 0, false, 0, 0},
                                         WidthCase{"TwoInARow", true, 2, false, 160, 2},
                                         WidthCase{"ThreeInARow", true, 3, false, 240, 3},
                                         WidthCase{"FourInTwoColumns", true, 4, true, 160, 4},
                                         WidthCase{"ThreeInTwoColumns", true, 3, true, 160, 3}),
                         [](const testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

TEST_F(BiobitOptions, MenusGrowLeftFromTheRightEdgeTenPixelsApart) {
    AddVariants(b_, 4);
    Build(b_, false);
    // A reference to the section's own vector, so after the second Build below the same name shows
    // the new menus.
    const auto& m = section_->m_menus;
    ASSERT_EQ(m.size(), 4u);
    // The first menu ends 8 pixels inside the anchor's right edge, at 992. Each later one ends 10
    // pixels left of where its neighbour begins.
    EXPECT_FLOAT_EQ(Left(m[0]) + m[0]->m_element->m_size->p_x(), 1000 - 8);
    EXPECT_FLOAT_EQ(Top(m[0]), 610);
    for (size_t i = 1; i < m.size(); ++i) {
        EXPECT_FLOAT_EQ(Left(m[i]) + m[i]->m_element->m_size->p_x(), Left(m[i - 1]) - 10) << i;
        EXPECT_FLOAT_EQ(Top(m[i]), 610) << i;
    }

    Build(b_, true);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_FLOAT_EQ(Left(m[1]), Left(m[0])) << "the second stands below the first";
    EXPECT_FLOAT_EQ(Top(m[1]), Top(m[0]) + m[0]->m_element->m_size->p_y() + 10);
    EXPECT_FLOAT_EQ(Left(m[2]) + m[2]->m_element->m_size->p_x(), Left(m[0]) - 10) << "the third starts a column";
    EXPECT_FLOAT_EQ(Top(m[2]), 610);
    EXPECT_FLOAT_EQ(Left(m[3]), Left(m[2]));
    // In two rows the order runs down a column and then on to the left: menus 0 and 1 fill the
    // right column, 2 and 3 the next.
    EXPECT_GT(Top(m[3]), Top(m[2]));
}

TEST_F(BiobitOptions, AVariantButtonWritesTheOptionAndReinitialisesTheCell) {
    AddVariants(b_, 1);
    Build(b_, false);
    Ref<c_ChoiceMenu> menu = Menu(c_BiobitOptionSection::m_KEY_CELL);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->m_element->m_icons.size(), 2u);
    // Set to zero so that the value found after the click can come only from the click, not from
    // adding the option or building the menus.
    b_->m_changeCountdown = 0;
    // Reinitialising runs the cell's script again. The count must be the same afterwards: channels
    // added a second time or lost would show here.
    const size_t channels = b_->m_channels.size();
    vt_test::LogCapture log;
    EXPECT_TRUE(ClickIcon(menu->m_element->p_GetIconByIndex(1), b_));
    EXPECT_NE(log.Text().find("Implementing change for : biobit_script"), std::string::npos);
    ASSERT_EQ(b_->m_options.size(), 1u);
    EXPECT_EQ(static_cast<c_ChoiceVariant&>(*b_->m_options[0]).p_GetSelectedName(), "eager");
    EXPECT_EQ(b_->m_channels.size(), channels) << "the script ran again";
    EXPECT_EQ(b_->m_changeCountdown, c_Biobit::m_CHANGE_FRAMES) << "one undo step";

    // A second click on the selected button is no change.
    b_->m_changeCountdown = 0;
    // Built again from the piece, which now holds "eager", so button 1 is already the selected one
    // when it is clicked.
    Build(b_, false);
    EXPECT_FALSE(ClickIcon(Menu(c_BiobitOptionSection::m_KEY_CELL)->m_element->p_GetIconByIndex(1), b_));
    EXPECT_EQ(b_->m_changeCountdown, 0);
}

TEST_F(BiobitOptions, TheDendriteButtonTurnsAnAxonPieceOfASimulatedCell) {
    Ref<c_Biobit> soma = Soma(g0_, 0, -3);
    Ref<c_Biobit> axon = Grow("neurite_axon_simulated.mc", soma, Tile(g0_, 1, -3));
    // Both conditions for the neurite menu are made sure of first: the piece is an axon, and its
    // cell simulates axons. The two pieces tried next each lack one of them.
    ASSERT_EQ(axon->m_type, c_BiobitType::m_AXON);
    ASSERT_TRUE(axon->m_cell->m_simulateAxons);

    Build(a1_, false);
    EXPECT_FALSE(Menu(c_BiobitOptionSection::m_KEY_NEURITE)) << "an axon of a cell that does not simulate it";
    Build(soma, false);
    EXPECT_FALSE(Menu(c_BiobitOptionSection::m_KEY_NEURITE)) << "a soma";

    Build(axon, false);
    Ref<c_ChoiceMenu> menu = Menu(c_BiobitOptionSection::m_KEY_NEURITE);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->m_element->p_selectedIndex(), 0) << "axon selected";
    Ref<c_ZelGuiElement> dendrite = menu->m_element->p_GetIconByIndex(1);
    ASSERT_TRUE(dendrite);
    EXPECT_EQ(dendrite->m_tag, "2");
    // The countdown is cleared just before the click, so the full count afterwards proves that
    // turning the piece marked it for undo.
    axon->m_changeCountdown = 0;
    EXPECT_TRUE(ClickIcon(dendrite, axon));
    EXPECT_EQ(axon->m_type, c_BiobitType::m_DENDRITE);
    EXPECT_EQ(axon->m_changeCountdown, c_Biobit::m_CHANGE_FRAMES);
}

TEST_F(BiobitOptions, SynapseMenusChangeEveryOutgoingSynapseOfTheTip) {
    Ref<c_Biobit> d = Soma(g0_, 0, -3);
    // Both synapses come from the same script, so each has the "effect" option and a change made
    // through one menu can be looked for on both.
    a1_->p_SynapseWith(b_, "modulate.mc");
    a1_->p_SynapseWith(d, "modulate.mc");
    ASSERT_EQ(a1_->m_synapses.size(), 2u);
    Build(a1_, false);
    for (const std::string& key : {c_BiobitOptionSection::m_KEY_SYNAPSE_TYPE,
                                   c_BiobitOptionSection::m_KEY_SYNAPSE_OPTION, c_BiobitOptionSection::m_KEY_STRENGTH})
        ASSERT_TRUE(Menu(key)) << key;
    Ref<c_ChoiceMenu> type = Menu(c_BiobitOptionSection::m_KEY_SYNAPSE_TYPE);
    // One menu stands for all the synapses of the tip, and it shows the type of the first.
    EXPECT_EQ(type->m_element->p_selectedIndex(), c_SynapseType::m_GetIndex(a1_->m_synapses[0].get()));

    // The strength slider: its last dot is 2.5, set on both synapses.
    auto& slider = static_cast<c_ZelGuiSlider&>(*Menu(c_BiobitOptionSection::m_KEY_STRENGTH)->m_element);
    // Seven dots run from 0.25 to 2.5, with the neutral 1.0 at index 3, where the slider stands at
    // first. The last dot is therefore a real change.
    ASSERT_EQ(slider.m_values.size(), 7u);
    EXPECT_FLOAT_EQ(slider.m_values.front(), 0.25f);
    EXPECT_FLOAT_EQ(slider.m_values[3], 1.0f);
    EXPECT_FLOAT_EQ(slider.m_values.back(), 2.5f);
    EXPECT_FLOAT_EQ(slider.p_GetValue(), 1.0f) << "the synapses' strength";
    a1_->m_changeCountdown = 0;
    EXPECT_TRUE(ClickIcon(slider.m_dotIcons.back(), a1_));
    for (const Ref<c_Synapse>& s : a1_->m_synapses) EXPECT_FLOAT_EQ(s->m_strength, 2.5f);
    EXPECT_EQ(a1_->m_changeCountdown, c_Biobit::m_CHANGE_FRAMES);

    // The option of the first synapse's script goes to both, each re-created.
    Build(a1_, false);
    Ref<c_ChoiceMenu> effect = Menu(c_BiobitOptionSection::m_KEY_SYNAPSE_OPTION);
    ASSERT_EQ(effect->m_element->m_icons.size(), 2u);
    EXPECT_TRUE(ClickIcon(effect->m_element->p_GetIconByIndex(1), a1_));
    for (const Ref<c_Synapse>& s : a1_->m_synapses) {
        // Looked up again on each synapse, because the click re-created them and an option held
        // from before would belong to an old one.
        Ref<c_Choice> option = c_Choice::m_GetByLabelFromList("effect", s->m_options);
        ASSERT_TRUE(option);
        EXPECT_EQ(static_cast<c_ChoiceVariant&>(*option).p_GetSelectedName(), "lower");
    }

    // The type menu replaces both by the type of the button.
    Build(a1_, false);
    // Fetched anew, since the last Build replaced the menus and the pointer from the start of the
    // test is to one no longer in the list.
    type = Menu(c_BiobitOptionSection::m_KEY_SYNAPSE_TYPE);
    EXPECT_TRUE(ClickIcon(type->m_element->p_GetIconByIndex(0), a1_));
    for (const Ref<c_Synapse>& s : a1_->m_synapses) EXPECT_EQ(s->m_name, c_SynapseType::m_GetName(0));
    // Nothing is compared here: the step only has the menus drawn once, with their delayed parts
    // after them, in the state the clicks left.
    c_ZelGui::m_DrawGuiList(canvas_, list_, "hud");
    c_ZelGui::m_DrawDelayedMediaList(canvas_, "hud");
}

TEST_F(BiobitOptions, ASynapseOfAFifthTypeTakesTheLastPlaceOfTheTypeMenu) {
    a1_->p_SynapseWith(b_, "excite.mc");
    c_SynapseType::m_Initialize(false);
    // The list of types is static and outlives the test, so a copy is kept to put back at the end.
    // It is taken after Initialize has filled the list and before the two extra types go in.
    const std::vector<Ref<c_Synapse>> saved = *c_SynapseType::m_dummyList;
    for (const char* name : {"Damp", "Boost"}) {
        auto dummy = bb_New<c_Synapse>();
        dummy->m_name = name;
        dummy->m_scriptName = "excite.mc";
        c_SynapseType::m_dummyList->push_back(dummy);
    }
    // Three types were there already, so "Damp" gets index 3 and "Boost" index 4.
    ASSERT_EQ(c_SynapseType::m_Count(), 5);
    for (const char* name : {"Damp", "Boost"}) {
        // Only the name is changed, on the existing synapse. That is enough for the menu to treat
        // it as the other type.
        a1_->m_synapses.front()->m_name = name;
        Build(a1_, false);
        Ref<c_ChoiceMenu> menu = Menu(c_BiobitOptionSection::m_KEY_SYNAPSE_TYPE);
        // The menu has four places for five types. "Damp" stands in the last one by its own index
        // 3, while "Boost" with index 4 takes that place over when the synapse is of that type.
        ASSERT_EQ(menu->m_element->m_icons.size(), 4u) << name;
        EXPECT_EQ(menu->m_element->p_GetIconByIndex(3)->m_tag, name);
        EXPECT_EQ(menu->m_element->p_selectedIndex(), 3) << name;
        EXPECT_EQ(menu->m_element->p_GetIconByIndex(0)->m_tag, c_SynapseType::m_GetName(0));
    }
    *c_SynapseType::m_dummyList = saved;
}

TEST_F(BiobitOptions, AnOptionOfTheSameLabelButAnotherKindIsLeftAlone) {
    a1_->p_SynapseWith(b_, "modulate.mc");
    a1_->p_SynapseWith(Soma(g0_, 0, -3), "modulate.mc");
    Ref<c_Synapse> other = a1_->m_synapses[1];
    // The second synapse gets a slider under the label "effect", where the first has a variant. A
    // match by label alone would treat the slider as a variant.
    other->m_options = {c_ChoiceSlider::m_new("effect", 0, 1, 2, 1)};
    Build(a1_, false);
    Ref<c_ChoiceMenu> effect = Menu(c_BiobitOptionSection::m_KEY_SYNAPSE_OPTION);
    ASSERT_TRUE(effect);
    // The click still counts as a change, because the first synapse takes it. The slider must keep
    // its value of 1.
    EXPECT_TRUE(ClickIcon(effect->m_element->p_GetIconByIndex(1), a1_));
    Ref<c_Choice> first = c_Choice::m_GetByLabelFromList("effect", a1_->m_synapses[0]->m_options);
    EXPECT_EQ(static_cast<c_ChoiceVariant&>(*first).p_GetSelectedName(), "lower");
    ASSERT_EQ(other->m_options.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<c_ChoiceSlider&>(*other->m_options[0]).m_value, 1);
}

TEST_F(BiobitOptions, AStrengthOutsideTheSliderSelectsTheNearestEnd) {
    a1_->p_SynapseWith(b_, "excite.mc");
    // One strength below the lowest dot, 0.25, and one above the highest, 2.5.
    for (float strength : {0.0f, 9.0f}) {
        a1_->m_synapses.front()->m_strength = strength;
        Build(a1_, false);
        auto& slider = static_cast<c_ZelGuiSlider&>(*Menu(c_BiobitOptionSection::m_KEY_STRENGTH)->m_element);
        EXPECT_FLOAT_EQ(slider.p_GetValue(), strength > 1 ? 2.5f : 0.25f) << strength;
        // The slider now shows a value the synapse does not have. If that difference counted as a
        // change, merely opening the menus would overwrite the strength.
        EXPECT_FALSE(section_->p_Update19(a1_, nullptr)) << "building is no change";
    }
}

TEST_F(BiobitOptions, ClearingTakesEveryMenuOutOfTheList) {
    AddVariants(b_, 2);
    // An entry that is not the section's own, put in before the menus: one plus two menus makes
    // three, and clearing must leave exactly this one.
    list_.push_back(anchor_);
    Build(b_, false);
    EXPECT_EQ(list_.size(), 3u);
    section_->p_Clear7(&list_);
    EXPECT_EQ(list_.size(), 1u) << "only what was there before";
    EXPECT_TRUE(section_->m_menus.empty());
    EXPECT_EQ(section_->p_GetWidth(), 0);
}

}  // namespace

// The neurite and synapse type buttons name their pictures, which may not be
// there (the synapse icons are drawings, the neurite icons are not shipped):
// a button without its picture keeps its name shown rather than going blank.
TEST_F(BiobitOptions, AButtonWhosePictureIsMissingKeepsItsName) {
    // A piece that gets both menus with named buttons: an axon of a cell that simulates axons,
    // given an outgoing synapse.
    Ref<c_Biobit> soma = Soma(g0_, 0, -3);
    Ref<c_Biobit> axon = Grow("neurite_axon_simulated.mc", soma, Tile(g0_, 1, -3));
    axon->p_SynapseWith(b_, "excite.mc");
    Build(axon, false);
    struct Case {
        std::string key;
        std::vector<std::string> names;
    };
    for (const Case& c : {Case{c_BiobitOptionSection::m_KEY_NEURITE, {"Axon", "Dendrite"}},
                          Case{c_BiobitOptionSection::m_KEY_SYNAPSE_TYPE,
                               {c_SynapseType::m_GetName(0), c_SynapseType::m_GetName(1)}}}) {
        Ref<c_ChoiceMenu> menu = Menu(c.key);
        ASSERT_TRUE(menu) << c.key;
        // Only the buttons named in the case are looked at, so a type menu with more than two
        // buttons passes as well.
        for (size_t i = 0; i < c.names.size(); ++i) {
            // The cast is not checked at run time and relies on these buttons being shapes. The
            // line after it catches a missing button or label before either is used.
            auto button = std::static_pointer_cast<c_ZelGuiShape>(menu->m_element->p_GetIconByIndex(int32_t(i)));
            ASSERT_TRUE(button && button->m_label) << c.key << " " << i;
            EXPECT_TRUE(button->m_label->m_shown) << c.key << " " << i;
            EXPECT_EQ(button->m_label->m_text, c.names[i]) << c.key << " " << i;
            EXPECT_FALSE(button->m_icon) << "no picture: " << c.key << " " << i;
        }
    }
}
