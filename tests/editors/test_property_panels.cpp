// The cell and channel property panels on the brain of the shipped scripts:
// what a committed field writes into the brain (and what it never writes),
// the two-way sync that leaves a field alone while the player types, and
// the trigger rules read as sentences.
#include <gtest/gtest.h>

#include <cmath>

#include "core/text.h"
#include "editors/propertypanels.h"
#include "engine/app.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "neuro/channel.h"
#include "neuro/ion.h"
#include "neuro/trigger.h"
#include "tests/editors/brain_editor_fixture.h"

namespace {

using vt_test::BrainEditorTest;

// Both names are matched exactly against m_name by Channel(), which yields null when a piece has
// no such channel.
const std::string kSpikeChannel = "Na+";
const std::string kLeakChannel = "Leak";

// Being a function, this reads c_DraggablePanel::m_CLOSE_ICON when a fixture is constructed, not
// while this file's own globals are being initialised.
std::vector<std::string> PanelPictures() { return {"gfx/menus/icon_edit.png", c_DraggablePanel::m_CLOSE_ICON}; }

// Base of every test here. It pins the screen height so that layout sums come out as fixed
// numbers, and it drives a panel the way the game loop would: Tick syncs the fields with the
// model, Commit enters a value.
class PropertyPanels : public BrainEditorTest {
protected:
    void SetUp() override {
        BrainEditorTest::SetUp();
        // Saved after the base set-up, so TearDown puts back the value that set-up left behind.
        savedH_ = bb_app__devHeight;
        bb_app__devHeight = 800;
    }
    void TearDown() override {
        // The height is a global that outlives the fixture; left at 800 it would leak into later
        // tests of the same process. Undone in reverse order of SetUp.
        bb_app__devHeight = savedH_;
        BrainEditorTest::TearDown();
    }
    // The player types text into the field and presses Enter, in one update
    // of the panel.
    void Commit(c_ZelGuiElement& panel, c_ZelGuiField& field, const std::string& text) {
        // Focus comes before the text: a panel update refreshes unfocused fields from the model,
        // which would wipe the typed text before Enter is handled.
        field.p_GainFocus();
        field.m_textBox->p_SetText3(text, true);
        // The key goes down in the same update in which the panel runs, so the panel sees Enter
        // while the field still has focus.
        Update([&] {
            Key(kKeyEnter, true);
            panel.p_Update2(canvas_);
        });
        // Enter is released in an update of its own, without the panel, so that a second Commit in
        // the same test starts with the key up.
        Update([&] { Key(kKeyEnter, false); });
    }
    void Tick(c_ZelGuiElement& panel) {
        Update([&] { panel.p_Update2(canvas_); });
    }
    Ref<c_IonChannel> Channel(const Ref<c_Biobit>& b, const std::string& name) {
        for (const Ref<c_IonChannel>& c : b->m_channels)
            if (c->m_name == name) return c;
        // Callers that dereference the result assert it first, so a renamed channel fails the test
        // instead of crashing it.
        return nullptr;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers the
    // whole life of each panel a test creates.
    vt_test::NoPictures panelPictures_{PanelPictures()};
    int32_t savedH_ = 0;
};

// ---------------------------------------------------------------- cell panel

struct ConcentrationCase {
    // One typed text and the number expected in the model afterwards. The two differ where the
    // field limits or cuts the input: "0" is stored as 1 and "7.9" as 7.
    const char* name;
    int32_t column;
    int32_t ion;
    const char* typed;
    float committed;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ConcentrationCase& c, std::ostream* os) { *os << c.name; }

class CellConcentrations : public PropertyPanels, public testing::WithParamInterface<ConcentrationCase> {};

TEST_P(CellConcentrations, ACommittedValueMovesTheReversalOfEveryCell) {
    const ConcentrationCase& c = GetParam();
    Ref<c_CellPropertyPanel> panel = c_CellPropertyPanel::m_Create(nullptr);
    panel->p_SelectBiobit2(b_);
    Tick(*panel);
    // Kept to prove that the commit moved something. A case that types the value the model already
    // holds would fail on this comparison.
    const float before = b_->m_cell->m_ionVoltages[c.ion];
    // Zeroed just before the commit, so that any other value afterwards could only have been set
    // by it.
    b_->m_changeCountdown = 0;
    vt_test::LogCapture log;
    Commit(*panel, *panel->p_ConcentrationField(c.column, c.ion), c.typed);
    EXPECT_NE(log.Text().find(c_CellPropertyPanel::m_LOG_IONS), std::string::npos);

    // Outside concentrations belong to the brain and are shared by its cells, while inside ones
    // belong to a single cell, so the column decides where the stored value is looked up.
    const bool outside = c.column == c_CellPropertyPanel::m_COLUMN_OUTSIDE;
    const float stored = outside ? brain_->m_outsideIons->p_Get2(c.ion) : b_->m_cell->m_insideIons->p_Get2(c.ion);
    EXPECT_FLOAT_EQ(stored, c.committed);
    EXPECT_NE(b_->m_cell->m_ionVoltages[c.ion], before);
    // Asserted so that the loop below cannot pass over an empty or nearly empty list.
    ASSERT_GE(brain_->m_cells.size(), 3u);
    for (const Ref<c_Cell>& cell : brain_->m_cells) {
        // The expectation is worked out afresh from the shared outside value and each cell's own
        // inside value, so the same check serves both columns. An outside commit that refreshed
        // only the shown cell would fail on the others.
        const float expected =
            c_Ion::m_NernstPotential(c.ion, brain_->m_outsideIons->p_Get2(c.ion), cell->m_insideIons->p_Get2(c.ion));
        EXPECT_FLOAT_EQ(cell->m_ionVoltages[c.ion], expected) << "cell " << cell->m_id;
    }
    EXPECT_EQ(b_->m_changeCountdown, 0) << "no undo step: the creature file holds no concentration";
    // The log reads the shown cell's new reversal, as its label will.
    const std::string reversal = c_Ion::m_GetName(c.ion) + " " +
                                 bb_text_FromInt(static_cast<int64_t>(std::trunc(b_->m_cell->m_ionVoltages[c.ion]))) +
                                 " mV";
    const std::string text = log.Text();
    const size_t line = text.find(c_CellPropertyPanel::m_LOG_REVERSALS);
    ASSERT_NE(line, std::string::npos) << text;
    // The search is limited to the reversal line, so the same words elsewhere in the log do not
    // count. If no newline follows, substr simply runs to the end of the text.
    EXPECT_NE(text.substr(line, text.find('\n', line) - line).find(reversal), std::string::npos) << text;
    // The label is filled by the panel's sync, so it gets one more update before it is compared.
    Tick(*panel);
    EXPECT_EQ(panel->p_ReversalLabel(c.ion)->m_text,
              bb_text_FromInt(static_cast<int64_t>(std::trunc(b_->m_cell->m_ionVoltages[c.ion]))) + " mV");
}

// The cases cover the lower limit, a plain value, the largest value and cut decimals. A
// concentration of zero would leave the logarithm in the Nernst equation without a finite value,
// hence the 1. The names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellConcentrations,
    testing::Values(
        ConcentrationCase{"ZeroOutsideNaCommitsOne", c_CellPropertyPanel::m_COLUMN_OUTSIDE, c_Ion::m_NA, "0", 1},
        ConcentrationCase{"OutsideK", c_CellPropertyPanel::m_COLUMN_OUTSIDE, c_Ion::m_K, "20", 20},
        ConcentrationCase{"InsideNaAtTheMost999", c_CellPropertyPanel::m_COLUMN_INSIDE, c_Ion::m_NA, "999", 999},
        ConcentrationCase{"DecimalsCut", c_CellPropertyPanel::m_COLUMN_INSIDE, c_Ion::m_K, "7.9", 7}),
    [](const testing::TestParamInfo<ConcentrationCase>& info) { return std::string(info.param.name); });

// The ion names of the cell panel and the channel panel's name and ion
// label show the game's sky blue, as the channel rows do.
TEST_F(PropertyPanels, IonNamesChannelNameAndIonLabelAreTheGamesSkyBlue) {
    // Colour components run from 0 to 1, so the byte values are divided by 255: 94 becomes about
    // 0.369.
    const float sky[3] = {94 / 255.0f, 191 / 255.0f, 216 / 255.0f};
    auto expectSky = [&](const c_ZelColor& c, const char* what) {
        EXPECT_FLOAT_EQ(c.p_r(), sky[0]) << what;
        EXPECT_FLOAT_EQ(c.p_g(), sky[1]) << what;
        EXPECT_FLOAT_EQ(c.p_b(), sky[2]) << what;
    };
    Ref<c_CellPropertyPanel> cells = c_CellPropertyPanel::m_Create(nullptr);
    for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion) {
        // The ion names start at index 1, so ion 0 is read from cell (0, 1).
        Ref<c_ZelGuiLabel> name = cells->m_table->p_GetCell(0, ion + 1)->m_label;
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->m_text, c_Ion::m_GetName(ion));
        expectSky(*name->m_color, "ion name");
    }
    Ref<c_ChannelPropertyPanel> channel = c_ChannelPropertyPanel::m_Create(nullptr);
    channel->p_SelectChannel(Channel(a_, kSpikeChannel));
    expectSky(*channel->m_nameLabel->m_color, "channel name");
    expectSky(*channel->m_ionLabel->m_color, "ion label");
}

TEST_F(PropertyPanels, CapacitanceCommitsWholeMicrofaradsAndRebuildsTheSolverOnce) {
    Ref<c_CellPropertyPanel> panel = c_CellPropertyPanel::m_Create(nullptr);
    panel->p_SelectBiobit2(a_);
    Tick(*panel);
    a_->m_changeCountdown = 0;
    {
        // Each commit gets a capture of its own, so a count of 1 speaks for that commit alone and
        // not for the sum of both.
        vt_test::LogCapture log;
        Commit(*panel, *panel->m_capacitanceField, "2.5");
        EXPECT_EQ(log.Count(c_CellPropertyPanel::m_LOG_SOLVER), 1);
        EXPECT_EQ(log.Count(c_CellPropertyPanel::m_LOG_IONS), 0);
    }
    // The decimals are cut, not rounded, so "2.5" is stored as 2.
    EXPECT_FLOAT_EQ(a_->m_capacitance, 2);
    EXPECT_EQ(a_->m_changeCountdown, 0) << "no undo step: the creature file holds no capacitance";
    // The flag is already down once Commit returns, so the rebuild is not left pending.
    EXPECT_FALSE(a_->m_cell->m_needsSolverSetup);
    {
        vt_test::LogCapture log;
        Commit(*panel, *panel->m_capacitanceField, "99");
        EXPECT_EQ(log.Count(c_CellPropertyPanel::m_LOG_SOLVER), 1);
    }
    // 99 is above the range and is stored as the maximum instead of being refused.
    EXPECT_FLOAT_EQ(a_->m_capacitance, c_CellPropertyPanel::m_MAX_CAPACITANCE);

    // Below the field's range: shown as 1, and committing 1 writes nothing.
    a_->m_capacitance = 0.5f;
    Tick(*panel);
    EXPECT_EQ(panel->m_capacitanceField->m_value, "1");
    vt_test::LogCapture log;
    // The typed 1 equals what the field shows, so it counts as no change. Otherwise pressing Enter
    // on an untouched field would double the real 0.5 and rebuild the solver for nothing.
    Commit(*panel, *panel->m_capacitanceField, "1");
    EXPECT_EQ(log.Count(c_CellPropertyPanel::m_LOG_SOLVER), 0);
    EXPECT_FLOAT_EQ(a_->m_capacitance, 0.5f);
}

TEST_F(PropertyPanels, AFieldBeingTypedIntoIsNotOverwrittenByTheModel) {
    Ref<c_CellPropertyPanel> panel = c_CellPropertyPanel::m_Create(nullptr);
    panel->p_SelectBiobit2(a_);
    Tick(*panel);
    c_ZelGuiField& na = *panel->p_ConcentrationField(c_CellPropertyPanel::m_COLUMN_OUTSIDE, c_Ion::m_NA);
    c_ZelGuiField& k = *panel->p_ConcentrationField(c_CellPropertyPanel::m_COLUMN_OUTSIDE, c_Ion::m_K);
    // Only the sodium field has focus. The potassium field is the control, which shows that the
    // sync itself still runs.
    na.p_GainFocus();
    na.m_textBox->p_SetText3("12", true);
    // Both values change behind the panel's back, without going through a field.
    brain_->m_outsideIons->p_Set38(c_Ion::m_NA, 140);
    brain_->m_outsideIons->p_Set38(c_Ion::m_K, 6);
    Tick(*panel);
    // The text box is compared, as the 12 has not been committed; 140 must not replace it halfway
    // through typing.
    EXPECT_EQ(na.m_textBox->m_text, "12");
    EXPECT_EQ(k.m_value, "6") << "the other fields follow the model";
}

TEST_F(PropertyPanels, WithoutAPieceTheCellFieldsShowADash) {
    Ref<c_CellPropertyPanel> panel = c_CellPropertyPanel::m_Create(nullptr);
    Tick(*panel);
    // No piece has been selected yet, so the panel knows no brain either and even the outside
    // column has nothing to show.
    for (int32_t column : {c_CellPropertyPanel::m_COLUMN_OUTSIDE, c_CellPropertyPanel::m_COLUMN_INSIDE})
        for (int32_t ion : {c_Ion::m_NA, c_Ion::m_K})
            EXPECT_EQ(panel->p_ConcentrationField(column, ion)->m_value, "-") << column << ion;
    EXPECT_EQ(panel->m_capacitanceField->m_value, "-");
    EXPECT_EQ(panel->p_ReversalLabel(c_Ion::m_K)->m_text, "- mV");

    // Dropping the piece keeps the brain: the outside values stay.
    panel->p_SelectBiobit2(a_);
    panel->p_SelectBiobit2(nullptr);
    Tick(*panel);
    EXPECT_EQ(panel->p_ConcentrationField(c_CellPropertyPanel::m_COLUMN_OUTSIDE, c_Ion::m_K)->m_value,
              bb_text_FromInt(static_cast<int64_t>(brain_->m_outsideIons->p_Get2(c_Ion::m_K))));
    // The inside values went with the cell of the dropped piece, so this column returns to the
    // dash.
    EXPECT_EQ(panel->p_ConcentrationField(c_CellPropertyPanel::m_COLUMN_INSIDE, c_Ion::m_K)->m_value, "-");
}

TEST_F(PropertyPanels, ThePagesEndOnTheDetailPanelsTop) {
    Ref<c_CellPropertyPanel> cell = c_CellPropertyPanel::m_Create(nullptr);
    Ref<c_ChannelPropertyPanel> channel = c_ChannelPropertyPanel::m_Create(nullptr);
    // Top edge, panel height and page height add up to the bottom edge, which has to be 800 - 190
    // = 610 on the screen height set in SetUp. The casts give both pointers one type, as the
    // braced list needs.
    for (c_DraggablePanel* p :
         {static_cast<c_DraggablePanel*>(cell.get()), static_cast<c_DraggablePanel*>(channel.get())})
        EXPECT_FLOAT_EQ(p->m_position->p_y() + p->m_size->p_y() + p->m_page->m_size->p_y(), 800 - 190) << p->m_name;
    EXPECT_FLOAT_EQ(cell->m_size->p_x(), 450);
    EXPECT_FLOAT_EQ(channel->m_size->p_x(), 400);
}

// ---------------------------------------------------------------- rules

struct RuleCase {
    // More than a label: Make() picks its branch by this name, so renaming a case here without
    // renaming the branch leaves the trigger without the intended effects.
    const char* name;
    const char* ifText;
    const char* thenText;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class RuleSentences : public PropertyPanels, public testing::WithParamInterface<RuleCase> {
protected:
    // The trigger of each case on a bare channel with one timer "refractory".
    Ref<c_IonTrigger> Make(const std::string& name) {
        // The channel is kept in the fixture because the triggers are handed only a raw pointer to
        // it and have to stay usable after Make() returns.
        channel_ = c_IonChannel::m_new(nullptr);
        c_IonChannel* ch = channel_.get();
        // Asking for the index on a new channel registers the name, so "refractory" becomes timer
        // 0, the only one.
        ch->p_TimerIndex("refractory");
        // Codes and arguments are parallel lists: the argument at position i belongs to the effect
        // at position i, so both need the same length.
        auto effects = [](c_IonTrigger& t, std::vector<int32_t> codes, std::vector<int32_t> args) {
            t.m_effects = std::move(codes);
            t.m_effectArgs = std::move(args);
        };
        // Every case starts from this trigger, which reads as "VOLTAGE ABOVE -50mV"; only the
        // effects and the chain differ.
        Ref<c_IonTrigger> t = c_TriggerVoltage::m_Create(ch, -50, true);
        if (name == "VoltageOpens") {
            effects(*t, {c_IonTrigger::m_OPEN}, {0});
        } else if (name == "ChainShowsTheChainedEffects") {
            Ref<c_IonTrigger> chained = c_TriggerChannelOpen::m_Create(ch, false);
            effects(*t, {c_IonTrigger::m_LOCK}, {0});
            effects(*chained, {c_IonTrigger::m_CLOSE}, {0});
            // The chained condition is joined to the first with "and", and the second line shows
            // only the chained trigger's effects: CLOSE appears, the outer LOCK does not.
            t->p_AddAndTrigger(chained);
        } else if (name == "ResetNamesTheTimer") {
            effects(*t, {c_IonTrigger::m_OPEN, c_IonTrigger::m_RESET_TIMER}, {0, 0});
        } else if (name == "ResetOfAMissingTimer") {
            // Index 3 lies past the single timer 0, so the sentence shows '?' in place of a name.
            effects(*t, {c_IonTrigger::m_RESET_TIMER}, {3});
        } else if (name == "ArgumentsOtherThanZeroShow") {
            // An argument is printed only when it is not zero, so the 2 appears in quotes after
            // the first effect and UNLOCK stands alone.
            effects(*t, {c_IonTrigger::m_RELEASE_TRANSMITTER, c_IonTrigger::m_UNLOCK}, {2, 0});
        } else if (name == "UnknownEffectHasNoName") {
            // No effect has the code 9, so it adds no words and the line is just the full stop,
            // the same as with no effects at all.
            effects(*t, {9}, {0});
        } else if (name == "NoEffects") {
            effects(*t, {}, {});
        }
        return t;
    }
    Ref<c_IonChannel> channel_;
};

TEST_P(RuleSentences, ReadAsConditionAndEffectLines) {
    const RuleCase& c = GetParam();
    Ref<c_IonTrigger> trigger = Make(c.name);
    Ref<c_ZelGuiLabel> above = c_ZelGuiLabel::m_new("above", "devarorav_small", 30, 40, nullptr);
    Ref<c_Rule> rule = c_Rule::m_Create(*trigger, above, 300);
    EXPECT_EQ(rule->m_ifLabel->m_text, c.ifText);
    EXPECT_EQ(rule->m_thenLabel->m_text, c.thenText);
    EXPECT_FLOAT_EQ(rule->m_ifLabel->m_size->p_x(), 300);
    // The rule hangs 16 px below the label above it, with 4 px between its own two lines. With
    // labels 20 px high, the first line would start at 40 + 20 + 16 = 76 and the second at 76 + 20
    // + 4 = 100.
    EXPECT_FLOAT_EQ(rule->m_ifLabel->p_GetDrawPos()->p_y(), 40 + above->m_size->p_y() + 16);
    EXPECT_FLOAT_EQ(rule->m_thenLabel->p_GetDrawPos()->p_y(),
                    rule->m_ifLabel->p_GetDrawPos()->p_y() + rule->m_ifLabel->m_size->p_y() + 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuleSentences,
    testing::Values(RuleCase{"VoltageOpens", "If VOLTAGE ABOVE -50mV,", "OPEN."},
                    RuleCase{"ChainShowsTheChainedEffects", "If VOLTAGE ABOVE -50mV and CLOSED,", "CLOSE."},
                    RuleCase{"ResetNamesTheTimer", "If VOLTAGE ABOVE -50mV,", "OPEN and RESET TIMER 'refractory'."},
                    RuleCase{"ResetOfAMissingTimer", "If VOLTAGE ABOVE -50mV,", "RESET TIMER '?'."},
                    RuleCase{"ArgumentsOtherThanZeroShow", "If VOLTAGE ABOVE -50mV,",
                             "RELEASE TRANSMITTER '2' and UNLOCK."},
                    RuleCase{"UnknownEffectHasNoName", "If VOLTAGE ABOVE -50mV,", "."},
                    RuleCase{"NoEffects", "If VOLTAGE ABOVE -50mV,", "."}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- channel panel

TEST_F(PropertyPanels, TheChannelPanelShowsAShippedChannelWithItsRules) {
    Ref<c_ChannelPropertyPanel> panel = c_ChannelPropertyPanel::m_Create(nullptr);
    Ref<c_IonChannel> spike = Channel(a_, kSpikeChannel);
    ASSERT_TRUE(spike);
    panel->p_SelectChannel(spike);
    Tick(*panel);
    EXPECT_EQ(panel->m_nameLabel->m_text, spike->p_GetLongName());
    EXPECT_EQ(panel->m_ionLabel->m_text, "Sodium (Na)");
    // There is one rule per trigger. Both size checks are assertions because the lines below index
    // into the list.
    ASSERT_EQ(panel->m_rules.size(), spike->m_triggers.size());
    ASSERT_EQ(panel->m_rules.size(), 3u);
    EXPECT_EQ(panel->m_rules[0]->m_ifLabel->m_text, "If VOLTAGE ABOVE -55mV,");
    EXPECT_EQ(panel->m_rules[0]->m_thenLabel->m_text, "OPEN.");
    EXPECT_EQ(panel->m_rules[1]->m_thenLabel->m_text, "CLOSE and LOCK and RESET TIMER 'refractory'.");
    // The field counts in thousandths of the stored conductance and rounds, as dividing by 0.001f
    // can land just below the whole number.
    EXPECT_EQ(panel->m_conductanceField->m_value,
              bb_text_FromInt(static_cast<int64_t>(std::lround(spike->m_maxConductances[c_Ion::m_NA] / 0.001f))));
    // Speeds are stored as a fraction and shown in percent, so 0.5 reads "50".
    EXPECT_EQ(panel->m_openSpeedField->m_value, bb_text_FromInt(static_cast<int64_t>(spike->m_openingSpeed * 100)));

    // The first rule stands clear of the open speed field; the page holds every line.
    const Ref<c_ZelGuiLabel>& ion = panel->m_ionLabel;
    EXPECT_FLOAT_EQ(panel->m_rules[0]->m_ifLabel->p_GetDrawPos()->p_y(),
                    ion->p_GetDrawPos()->p_y() + ion->m_size->p_y() + 56);
    // Apart from the two label heights, the fixed gaps and rows add up to 128 px.
    float height =
        panel->m_nameLabel->m_size->p_y() + 18 + panel->m_descriptionLabel->m_size->p_y() + 16 + 22 + 16 + 22 + 16 + 18;
    // Taken before the rules are added, to serve as the expected height of the channel without
    // rules further down.
    const float bare = height;
    // Each rule adds its two labels and 20 px of gaps, the same 16 and 4 that RuleSentences
    // checks; three rules make 60 px besides their text.
    for (const Ref<c_Rule>& r : panel->m_rules)
        height += r->m_ifLabel->m_size->p_y() + 16 + r->m_thenLabel->m_size->p_y() + 4;
    EXPECT_FLOAT_EQ(panel->m_page->m_size->p_y(), height);
    // No expectation follows: drawing the panel and then the delayed list only has to run through
    // with the rules in place.
    panel->p_Draw4(canvas_->p_GetLayer("hud"));
    c_ZelGui::m_DrawDelayedMediaList(canvas_, "hud");

    // A channel without rules: the page ends 18 px below the speed row.
    Ref<c_IonChannel> leak = Channel(a_, kLeakChannel);
    ASSERT_TRUE(leak);
    // The texts are borrowed from the spike channel so that the name and description labels get
    // the same heights; otherwise the bare height would not apply to this channel.
    leak->m_triggers.clear();
    leak->m_description = spike->m_description;
    leak->m_longName = spike->m_longName;
    panel->p_SelectChannel(leak);
    // Selecting another channel must drop the rules of the previous one, not add to them.
    EXPECT_TRUE(panel->m_rules.empty());
    EXPECT_FLOAT_EQ(panel->m_page->m_size->p_y(), bare);
}

TEST_F(PropertyPanels, ChannelFieldsWriteWithinTheirRangesOnly) {
    Ref<c_ChannelPropertyPanel> panel = c_ChannelPropertyPanel::m_Create(nullptr);
    Ref<c_IonChannel> spike = Channel(a_, kSpikeChannel);
    ASSERT_TRUE(spike);
    // 0.0004 is 0.4 of a unit, below the smallest value the field can show, so it appears as 1.
    spike->m_maxConductances[c_Ion::m_NA] = 0.0004f;
    spike->m_openingSpeed = 1;
    panel->p_SelectChannel(spike);
    Tick(*panel);
    EXPECT_EQ(panel->m_conductanceField->m_value, "1");
    EXPECT_EQ(panel->m_openSpeedField->m_value, "100");

    a_->m_changeCountdown = 0;
    // Committing the shown 1 must not lift the real 0.0004 to 0.001.
    Commit(*panel, *panel->m_conductanceField, "1");
    EXPECT_FLOAT_EQ(spike->m_maxConductances[c_Ion::m_NA], 0.0004f) << "the unchanged value writes nothing";
    EXPECT_EQ(a_->m_changeCountdown, 0);

    Commit(*panel, *panel->m_openSpeedField, "50");
    EXPECT_FLOAT_EQ(spike->m_openingSpeed, 0.5f);
    EXPECT_EQ(a_->m_changeCountdown, 0) << "no undo step: the creature file holds no channel speed";
    // Zero is below the range and is raised to 1, stored as 0.01, so a channel cannot be given a
    // closing speed of zero here.
    Commit(*panel, *panel->m_closeSpeedField, "0");
    EXPECT_FLOAT_EQ(spike->m_closingSpeed, 0.01f) << "at least 1 %";
    // 63 units are 0.063 siemens, which divided back is a hair below 63.
    Commit(*panel, *panel->m_conductanceField, "63");
    EXPECT_FLOAT_EQ(spike->m_maxConductances[c_Ion::m_NA], 0.063f);
    // Synced again to test the way back from the model: cutting the quotient would show 62 here,
    // where rounding gives 63.
    Tick(*panel);
    EXPECT_EQ(panel->m_conductanceField->m_value, "63") << "read back whole";
}

TEST_F(PropertyPanels, AChannelOutlivingItsPieceStillTakesEdits) {
    Ref<c_ChannelPropertyPanel> panel = c_ChannelPropertyPanel::m_Create(nullptr);
    Ref<c_Biobit> piece = c_Biobit::m_new();
    // The channel is given the piece as a raw pointer, while the test holds the channel by a
    // reference of its own.
    Ref<c_IonChannel> channel = c_IonChannel::m_new(piece.get());
    panel->p_SelectChannel(channel);
    // The test lets go of the piece while the panel still shows the channel, so the commit has to
    // write 40 % as 0.4 without relying on the piece.
    piece.reset();
    Commit(*panel, *panel->m_openSpeedField, "40");
    EXPECT_FLOAT_EQ(channel->m_openingSpeed, 0.4f);
}

TEST_F(PropertyPanels, AChannelOfBothIonsIsShownForPotassium) {
    Ref<c_ChannelPropertyPanel> panel = c_ChannelPropertyPanel::m_Create(nullptr);
    Ref<c_IonChannel> leak = Channel(a_, kLeakChannel);
    ASSERT_TRUE(leak);
    // Both conductances are non-zero, so the panel has to choose one ion to show. They differ, so
    // the "3" in the field proves that it reads potassium and not sodium.
    leak->m_maxConductances[c_Ion::m_NA] = 0.002f;
    leak->m_maxConductances[c_Ion::m_K] = 0.003f;
    panel->p_SelectChannel(leak);
    EXPECT_EQ(panel->m_ionIndex, c_Ion::m_K);
    EXPECT_EQ(panel->m_ionLabel->m_text, "Potassium (K)");
    Tick(*panel);
    EXPECT_EQ(panel->m_conductanceField->m_value, "3");
    Commit(*panel, *panel->m_conductanceField, "7");
    EXPECT_FLOAT_EQ(leak->m_maxConductances[c_Ion::m_K], 0.007f);
    // The edit goes only to the ion on show; sodium keeps its 0.002.
    EXPECT_FLOAT_EQ(leak->m_maxConductances[c_Ion::m_NA], 0.002f);
}

TEST_F(PropertyPanels, AnOpenChannelPanelFollowsTheSameKindOrCloses) {
    Ref<c_ChannelPropertyPanel> panel = c_ChannelPropertyPanel::m_Create(nullptr);
    panel->p_SelectChannel(Channel(a_, kSpikeChannel));
    // The panel looks for a channel of the same name on the new piece and takes that piece's own
    // channel, not the one it showed before.
    panel->p_InitializeForBiobit(b_);
    EXPECT_EQ(panel->m_channel, Channel(b_, kSpikeChannel));
    EXPECT_TRUE(panel->m_shown);

    // A newly made piece has no channel of that name, so the panel hides and lets go of its
    // channel, and the next sync shows the dash.
    Ref<c_Biobit> bare = c_Biobit::m_new();
    panel->p_InitializeForBiobit(bare);
    EXPECT_FALSE(panel->m_shown);
    EXPECT_FALSE(panel->m_channel);
    Tick(*panel);
    EXPECT_EQ(panel->m_conductanceField->m_value, "-");

    // Hidden, it keeps what it has.
    panel->p_SelectChannel(Channel(a_, kSpikeChannel));
    panel->p_InitializeForBiobit(bare);
    EXPECT_EQ(panel->m_channel, Channel(a_, kSpikeChannel));
}

}  // namespace
