// A tap works in the brain editor wherever a slower click does. Each place
// that reads the mouse gets a tap (press and release before one update), a
// slow click and a held press through the editor's own update, and ends the
// same, once: painting a cell, painting over one and then a free tile,
// selecting, the connect and move tools (a tap grows and moves nothing),
// stimulating, deleting, the click that opens the cell palette, the ganglion
// icons, the recorder's button and its naming, and the options' slider.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "core/text.h"
#include "editors/neurondetailpanel.h"
#include "editors/neuronrecorder.h"
#include "gui/zelguislider.h"
#include "shell/options.h"
#include "tests/editors/brain_editor_fixture.h"
#include "tests/support/gestures.h"
#include "tests/support/save_sandbox.h"

namespace {

using vt_test::Gesture;

class BrainTaps;

struct BrainTapCase {
    const char* name;
    // Readies the place and leaves the mouse where the gesture lands.
    std::function<void(BrainTaps&)> prepare;
    int32_t button;  // 0 left, 1 right
    std::function<std::string(BrainTaps&)> outcome;
    const char* expected;
};
void PrintTo(const BrainTapCase& c, std::ostream* os) { *os << c.name; }

class BrainTaps : public vt_test::BrainEditorTest,
                  public testing::WithParamInterface<std::tuple<BrainTapCase, Gesture>> {
public:
    // Updates a panel or palette shown now needs to slide or fade in.
    static constexpr int kSettle = 30;

    void SetUp() override {
        BrainEditorTest::SetUp();
        savedOptions_ = c_Options::m_main;
        c_Options::m_main = nullptr;
        c_Options::m_Init();
        // The view grows to its full size first.
        frames(80);
    }
    void TearDown() override {
        BrainEditorTest::TearDown();
        c_Options::m_main = savedOptions_;
    }

    using BrainEditorTest::a1_;
    using BrainEditorTest::a_;
    using BrainEditorTest::b_;
    using BrainEditorTest::brain_;
    using BrainEditorTest::c_;
    using BrainEditorTest::clicks_;
    using BrainEditorTest::editor_;
    using BrainEditorTest::flags_;
    using BrainEditorTest::g0_;
    using BrainEditorTest::g1_;
    using BrainEditorTest::Mouse;
    using BrainEditorTest::MoveMouse;
    using BrainEditorTest::Tile;

    // One update of the whole editor and one frame of its drawing.
    void frame() {
        Update([&] { editor_->p_Update2(canvas_); });
        editor_->p_Draw5(canvas_);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void pointAtTile(const Ref<c_HexTile>& tile) {
        Ref<c_DrawLayer> layer = canvas_->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER);
        Ref<c_Vector2> at = canvas_->p_LayerToScreen(*c_Ganglion::m_TilePixelPosition(*tile->m_position), layer);
        MoveMouse(at->p_x(), at->p_y());
        frame();
    }
    // The middle of a widget on a layer of the screen, or of the brain view.
    void pointAt(const Ref<c_ZelGuiElement>& e, bool inBrainView = false) {
        const Ref<c_Vector2> at = e->p_GetDrawPos();
        c_Vector2 middle(at->p_x() + e->m_size->p_x() / 2, at->p_y() + e->m_size->p_y() / 2);
        if (inBrainView)
            middle.p_Copy(*canvas_->p_LayerToScreen(middle, canvas_->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER)));
        MoveMouse(middle.p_x(), middle.p_y());
        frame();
    }
    Ref<c_ZelGuiElement> gangliaIconOf(const Ref<c_Ganglion>& g) {
        for (const Ref<c_GanglionIcon>& icon : editor_->m_gangliaMenu->m_icons)
            if (icon->m_ganglion == g) return icon->m_button;
        return nullptr;
    }
    // The recorder shown beside the panel of the one selected piece, open.
    c_NeuronRecordingPanel& openRecorder() {
        c_Options::m_Set(c_NeuronRecordingPanel::m_SETTING, true, false);
        c_NeuronRecordingPanel& rec = *editor_->m_recordingPanel;
        rec.p_SetTargetDir(folder_.Root().string() + "/recordings");
        editor_->p_SelectBit(a_.get());
        frames(kSettle);
        rec.p_Open4();
        frames(kSettle);
        return rec;
    }
    // The first slider of the detail panel's option menus.
    Ref<c_ZelGuiSlider> optionSlider() {
        for (const Ref<c_ZelGuiElement>& e : editor_->m_detailPanel->m_guiList)
            if (auto slider = std::dynamic_pointer_cast<c_ZelGuiSlider>(e)) return slider;
        return nullptr;
    }
    // The selected pieces by their fixture names.
    std::string selection() const {
        std::string out;
        for (const Ref<c_Biobit>& b : editor_->m_selectedBits)
            out += b == a_ ? "A" : b == a1_ ? "A1" : b == b_ ? "B" : b == c_ ? "C" : "?";
        return out.empty() ? "none" : out;
    }
    // Pieces grown since the gesture began.
    long grown() const { return static_cast<long>(brain_->m_biobits.size()) - static_cast<long>(piecesBefore_); }

    // The case's gesture once more, with the left button where the mouse is.
    void gestureAgain() {
        vt_test::Perform(
            gesture_, [&] { Mouse(0, true); }, [&] { Mouse(0, false); }, [&] { frame(); });
        frames(2);
    }

    size_t piecesBefore_ = 0;
    Gesture gesture_ = Gesture::Tap;
    vt_test::TempSaveFolder folder_{"braintaps"};

private:
    Ref<c_Options> savedOptions_;
};

std::string CellTypeOf(const std::string& script) {
    return bb_text_ToLower(c_BiobitGenerator::m_Get(script)->m_typeName);
}

std::string strengthText(float v) {
    char text[16];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

const BrainTapCase kBrainTapCases[] = {
    // The newcomer's first cell: a tap on a free tile with a type chosen.
    {"PaintTool",
     [](BrainTaps& t) {
         t.editor_->m_paintTool->m_paletteOpen = true;
         t.editor_->m_paintTool->p_SetCellPaint(CellTypeOf("soma_motor.mc"));
         t.frames(BrainTaps::kSettle);
         t.pointAtTile(t.Tile(t.g0_, 1, 1));
     },
     0,
     [](BrainTaps& t) {
         return std::to_string(t.Tile(t.g0_, 1, 1)->m_biobits.size()) + " built, " + std::to_string(t.clicks_) +
                " click";
     },
     "1 built, 1 click"},
    // The chosen type painted over another neuron, then onto a free tile:
    // the repaint leaves the paint tool in hand for the next.
    {"PaintToolRepaintsThenPaints",
     [](BrainTaps& t) {
         t.editor_->m_paintTool->m_paletteOpen = true;
         t.editor_->m_paintTool->p_SetCellPaint(CellTypeOf("soma_motor.mc"));
         t.frames(BrainTaps::kSettle);
         t.pointAtTile(t.b_->m_tile);
     },
     0,
     [](BrainTaps& t) {
         const bool repainted = bb_text_ToLower(t.b_->m_name) == CellTypeOf("soma_motor.mc");
         t.pointAtTile(t.Tile(t.g0_, 1, 1));
         t.gestureAgain();
         return std::string(repainted ? "repainted, " : "kept, ") +
                std::to_string(t.Tile(t.g0_, 1, 1)->m_biobits.size()) + " built, " + std::to_string(t.clicks_) +
                " clicks";
     },
     "repainted, 1 built, 2 clicks"},
    {"SelectTool",
     [](BrainTaps& t) {
         t.flags_->m_flags[c_LevelFlag::m_EDIT_BRAIN] = false;
         t.frames(2);
         t.pointAtTile(t.b_->m_tile);
     },
     0, [](BrainTaps& t) { return t.selection(); }, "B"},
    {"ConnectToolSelectsAndGrowsNothing", [](BrainTaps& t) { t.pointAtTile(t.b_->m_tile); }, 0,
     [](BrainTaps& t) { return t.selection() + ", grown " + std::to_string(t.grown()); }, "B, grown 0"},
    {"MoveToolSelectsAndMovesNothing",
     [](BrainTaps& t) {
         t.editor_->m_activeTool = t.editor_->m_moveTool.get();
         t.pointAtTile(t.b_->m_tile);
     },
     0,
     [](BrainTaps& t) {
         return t.selection() + (t.b_->m_tile == t.Tile(t.g0_, 2, 0) ? ", in place" : ", moved") +
                (t.editor_->m_moveTool->m_draggedBit ? ", held" : ", let go");
     },
     "B, in place, let go"},
    {"StimulateTool",
     [](BrainTaps& t) {
         t.editor_->m_activeTool = t.editor_->m_stimulateTool.get();
         t.pointAtTile(t.b_->m_tile);
     },
     0, [](BrainTaps& t) { return std::to_string(t.b_->m_stimulation); }, "2"},
    {"DeleteTool", [](BrainTaps& t) { t.pointAtTile(t.b_->m_tile); }, 1,
     [](BrainTaps& t) {
         return std::string(t.b_->m_dead ? "deleted, " : "kept, ") + std::to_string(t.clicks_) + " click";
     },
     "deleted, 1 click"},
    {"CellPaletteOpensOnATile", [](BrainTaps& t) { t.pointAtTile(t.Tile(t.g0_, 1, 1)); }, 0,
     [](BrainTaps& t) { return std::string(t.editor_->m_paintTool->m_paletteOpen ? "open" : "closed"); }, "open"},
    {"GanglionIconChosen", [](BrainTaps& t) { t.pointAt(t.gangliaIconOf(t.g1_), true); }, 0,
     [](BrainTaps& t) { return std::string(t.brain_->m_currentGanglion == t.g1_ ? "second" : "first"); }, "second"},
    {"GanglionIconDeleted", [](BrainTaps& t) { t.pointAt(t.gangliaIconOf(t.g1_), true); }, 1,
     [](BrainTaps& t) { return std::to_string(t.brain_->m_ganglia.size()) + " left"; }, "1 left"},
    {"RecorderRecords", [](BrainTaps& t) { t.pointAt(t.openRecorder().m_recordButton); }, 0,
     [](BrainTaps& t) { return std::to_string(t.editor_->m_recordingPanel->m_recorderState); }, "2"},
    {"RecorderClosedByTheRightButton", [](BrainTaps& t) { t.pointAt(t.openRecorder().m_recordButton); }, 1,
     [](BrainTaps& t) { return std::to_string(t.editor_->m_recordingPanel->m_recorderState); }, "0"},
    // The open recorder names its file anew on a press anywhere.
    {"RecorderNamesAfterAPress",
     [](BrainTaps& t) {
         t.openRecorder();
         t.a_->m_name = "zed";
         t.MoveMouse(20, 20);
         t.frame();
     },
     0, [](BrainTaps& t) { return t.editor_->m_recordingPanel->m_fileName.substr(0, 4); }, "zed-"},
    {"OptionSliderDot",
     [](BrainTaps& t) {
         t.a1_->p_SynapseWith(t.b_, "excite.mc");
         t.editor_->p_SelectBit(t.a1_.get());
         t.frames(BrainTaps::kSettle);
         Ref<c_ZelGuiSlider> slider = t.optionSlider();
         ASSERT_NE(slider, nullptr);
         t.pointAt(slider->m_dotIcons.back());
     },
     0, [](BrainTaps& t) { return strengthText(t.a1_->m_synapses.front()->m_strength); }, "2.5000"},
};

TEST_P(BrainTaps, ActAsASlowerClickDoes) {
    const BrainTapCase& c = std::get<0>(GetParam());
    const Gesture gesture = std::get<1>(GetParam());
    gesture_ = gesture;
    c.prepare(*this);
    if (HasFatalFailure()) return;
    clicks_ = 0;
    piecesBefore_ = brain_->m_biobits.size();
    vt_test::Perform(
        gesture, [&] { Mouse(c.button, true); }, [&] { Mouse(c.button, false); }, [&] { frame(); });
    frames(2);
    EXPECT_EQ(c.outcome(*this), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Places, BrainTaps,
                         testing::Combine(testing::ValuesIn(kBrainTapCases), testing::ValuesIn(vt_test::kGestures)),
                         vt_test::PlaceAndGestureName<BrainTapCase>);

}  // namespace
