// The value widgets in the real host loop, driven through the real input
// device by X events from xdotool: a slider of seven values dragged, wheeled
// and set by value and percent, a text column of 25 entries paged, filtered
// and clicked, a checkbox and a switch clicked, a field typed into, a table
// laid out and a graph of a known sweep trace read back pixel by pixel.
// Needs a display; saves a screenshot into $VT_TEST_SHOTS when set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/host.h"
#include "engine/startup.h"
#include "gui/graphdata.h"
#include "gui/zelguibutton.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguigraph.h"
#include "gui/zelguilabel.h"
#include "gui/zelguislider.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitextcolumn.h"
#include "gui/zelguitooltip.h"
#include "scene2d/asset.h"
#include "scene2d/bmpfile.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/soundgroup.h"
#include "tests/support/step_script.h"
#include "tests/support/windowing.h"
#include "tests/support/xdotool.h"

namespace {

void pointAtElement(const Ref<c_ZelGuiElement>& e, float fx = 0.5f, float fy = 0.5f) {
    Ref<c_Vector2> at = e->p_GetDrawPos();
    vt_test::PointAt(at->p_x() + e->m_size->p_x() * fx, at->p_y() + e->m_size->p_y() * fy);
}

// One frame's pixels, rows from the top.
struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    int At(int x, int y, int c) const { return px[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4 + size_t(c)]; }
};

// The known trace: 200 stored points over 400 pixels (2 per slot), 180 of
// them written: value 0.25 up to slot 99, 0.75 from slot 100, all 4 thick;
// a dot at slot 50, the accent colour over slots 120 to 139; slots 180 on
// are unwritten gaps.
constexpr float kGraphX = 450, kGraphY = 450, kGraphW = 400, kGraphH = 200;
Ref<c_GraphDataSweep> knownSweep() {
    auto sweep = c_GraphDataSweep::m_new(200);
    for (int32_t s = 0; s < 180; ++s) {
        const int32_t mark = s == 50 ? c_GraphData::m_MARK_DOT : (s >= 120 && s < 140 ? c_GraphData::m_MARK_ACCENT : 0);
        sweep->p_AddPoint2(s < 100 ? 0.25f : 0.75f, 4, mark);
    }
    return sweep;
}

class ValuesApp : public c_App {
public:
    using Step = std::function<bool(ValuesApp&)>;  // true when done
    std::vector<Step> steps;
    size_t step = 0;
    int stepUpdates = 0;
    bool timedOut = false;
    bool wantFrame = false;
    // Where the next grabbed frame is also saved as a screenshot ("": not).
    std::string shotPath;
    Frame frame;

    Ref<c_ZelCanvas> canvas;
    t_GuiList list;
    Ref<c_ZelGuiSlider> slider;
    Ref<c_ZelGuiTextColumn> column;
    Ref<c_ZelGuiCheckbox> checkbox;
    Ref<c_ZelGuiSwitch> toggle;
    Ref<c_ZelGuiField> field;
    Ref<c_ZelGuiTable> table;
    Ref<c_ZelGuiGraph> graph;
    // Keys of the entries clicked, and slider changes seen.
    std::vector<std::string> clickedKeys;
    bool shotSaved = false;
    int sliderChanges = 0, checkboxChanges = 0, fieldChanges = 0;

    void p_OnCreate() override {
        bb_app_SetUpdateRate(60);
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_tween = 1;
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_Key::m_Make();
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        c_ZelGuiSlider::m_svgConnectorEmpty = c_Asset::m_svg("gfx/menus/slider_empty.svg", 0.5f, 0.5f);
        c_ZelGuiSlider::m_svgConnectorFilled = c_Asset::m_svg("gfx/menus/slider_fill.svg", 0.5f, 0.5f);
        c_ZelGuiSlider::m_svgEnd = c_Asset::m_svg("gfx/menus/slider_end.svg", 0.5f, 0.5f);
        c_ZelGuiMenubar::m_LAYER_TOOLTIP = "hud";
        canvas = c_ZelCanvas::m_new();

        slider = c_ZelGuiSlider::m_new(40, 40, 300, 30, &list);
        slider->p_InitSlider2(7, 0, 0.5f, 1, "Speed", true, true);
        column = c_ZelGuiTextColumn::m_new(400, 40, 300, 0, 1, nullptr);
        // Ten rows exactly.
        column = c_ZelGuiTextColumn::m_new(400, 40, 300, float(10 * column->m_lineHeight + 32), 1, &list);
        for (int i = 1; i <= 25; ++i) column->p_AddEntry("Entry " + std::to_string(i), "key" + std::to_string(i));
        column->p_RecalculatePagePosition();
        checkbox = c_ZelGuiCheckbox::m_new(40, 330, &list);
        toggle = c_ZelGuiSwitch::m_new(100, 325, 160, 30, "OFF", "ON", "devarorav_small", &list);
        field = c_ZelGuiField::m_new(300, 325, 120, 30, "devarorav_small", 6, true, &list);
        field->m_range = c_Vector2::m_new2(0, 100);
        field->p_SetValue3("40", false);
        table = c_ZelGuiTable::m_new(40, 450, 300, 100, 3, 2, &list);
        table->m_color->p_Set15(0, 0, 0);
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t r = 0; r < 2; ++r)
                table->p_GetCell(c, r)->m_color->p_Set15(c == 0, c == 1, c == 2 || r == 1, 1);
        graph = c_ZelGuiGraph::m_new(kGraphX, kGraphY, kGraphW, kGraphH, 0, 1, knownSweep(), &list);
        // The degenerate forms draw too: a slider with no values, a column
        // with no entries, graphs with one point and with an empty range.
        testing::internal::CaptureStdout();
        c_ZelGuiSlider::m_new(40, 700, 200, 30, &list)->p_InitSlider({}, "Empty", true);
        testing::internal::GetCapturedStdout();
        c_ZelGuiTextColumn::m_new(300, 650, 100, 100, 1, &list);
        auto one = c_GraphDataSweep::m_new(1);
        one->p_AddPoint2(0.5f, 3, 1);
        c_ZelGuiGraph::m_new(450, 680, 50, 50, 0, 1, one, &list);
        c_ZelGuiGraph::m_new(520, 680, 50, 50, 2, 2, knownSweep(), &list);
    }

    void p_OnUpdate() override {
        c_Cursor::m_Update();
        c_ZelGui::m_UpdateGuiList(canvas, list);
        sliderChanges += slider->m_selectionChanged;
        checkboxChanges += checkbox->m_changed;
        fieldChanges += field->m_changed;
        for (const auto& e : column->m_shownEntries)
            if (e->m_button && e->m_button->m_clicked) clickedKeys.push_back(e->m_tag);
        vt_test::RunStep(*this);
    }

    void p_OnRender() override {
        canvas->p_StartDraw();
        canvas->p_Clear2(0, 0, 0, 1);
        c_ZelGui::m_DrawGuiList(canvas, list, "hud");
        canvas->p_EndDraw();
        if (wantFrame) {
            wantFrame = false;
            frame.w = bb_app_FramebufferWidth();
            frame.h = bb_app_FramebufferHeight();
            frame.px.assign(size_t(frame.w) * size_t(frame.h) * 4, 0);
            canvas->p_ReadPixels(0, 0, frame.w, frame.h, frame.px);
            if (!shotPath.empty()) {
                auto bmp = c_BmpFile::m_new();
                bmp->p_Create2(*canvas);
                std::ofstream out(shotPath, std::ios::binary);
                out.write(reinterpret_cast<const char*>(bmp->m_fileBuffer.data()),
                          std::streamsize(bmp->m_fileBuffer.size()));
                shotSaved = out.good();
                shotPath.clear();
            }
        }
    }
};

ValuesApp::Step waitUpdates(int n) {
    return [n](ValuesApp& app) { return app.stepUpdates >= n; };
}
ValuesApp::Step act(std::function<void(ValuesApp&)> f) {
    return [f](ValuesApp& app) {
        f(app);
        return true;
    };
}
ValuesApp::Step until(std::function<bool(ValuesApp&)> pred) { return pred; }
// Asks for the next rendered frame and waits until it was read.
std::vector<ValuesApp::Step> grab() {
    return {act([](ValuesApp& a) { a.wantFrame = true; }), until([](ValuesApp& a) { return !a.wantFrame; })};
}
std::vector<ValuesApp::Step> clickAt(std::function<Ref<c_ZelGuiElement>(ValuesApp&)> target, float fx = 0.5f) {
    return {act([target, fx](ValuesApp& a) { pointAtElement(target(a), fx); }), waitUpdates(3),
            act([](ValuesApp&) {
                vt_test::Xdotool({"mousedown", "1"}); }),      waitUpdates(3),
            act([](ValuesApp&) {
                vt_test::Xdotool({"mouseup", "1"}); }),        waitUpdates(3)};
}

// The centre of slider dot i.
Ref<c_ZelGuiElement> dot(ValuesApp& a, size_t i) { return a.slider->m_dotIcons[i]; }

}  // namespace

TEST(WindowGuiValueWidgets, RespondToTheMouseAndKeyboardAndDrawWhereTheyShould) {
    [[maybe_unused]] volatile const void* linked[] = {&bb_graphics_device, &bb_audio_device};
    glfwSetErrorCallback(onGlfwError);
    ASSERT_TRUE(vt_test::StartWindowing()) << "this test needs a display";
    hostInit();
    bb_app__game = nullptr;
    auto host = std::make_unique<HostMardovanGame>();
    hostInit();
    auto app = bb_New<ValuesApp>();
    app->m_new();

    int startDot = -1, draggedDot = -1, wheelUp = -1, wheelDown = -1, byValue = -1, byPercent = -1;
    std::string tooltipText;
    std::string shownTooltip;
    std::vector<std::string> pageLabels;
    int filteredPages = -1;
    bool ticked = false;
    int switchState = -1;
    std::string typedBox, committedValue, shownAfterCommit;
    Frame sliderFrame, finalFrame;

    std::vector<ValuesApp::Step> s = {
        act([](ValuesApp&) { vt_test::PointAt(5, 700); }),
        waitUpdates(10),  // fonts asked for in the first frame load in it
        act([&](ValuesApp& a) { startDot = a.slider->p_SelectedDot(); }),
        // Drag from dot 1 to dot 5 with the button held.
        act([](ValuesApp& a) { pointAtElement(dot(a, 1)); }),
        waitUpdates(3),
        act([](ValuesApp&) {
            vt_test::Xdotool({"mousedown", "1"});
        }),
        until([](ValuesApp& a) { return a.slider->p_SelectedDot() == 1; }),
        act([](ValuesApp& a) { pointAtElement(dot(a, 3)); }),
        waitUpdates(2),
        act([](ValuesApp& a) { pointAtElement(dot(a, 5)); }),
        until([](ValuesApp& a) { return a.slider->p_SelectedDot() == 5; }),
        act([&](ValuesApp& a) {
            draggedDot = a.slider->p_SelectedDot();
            vt_test::Xdotool({"mouseup", "1"});
        }),
        waitUpdates(3),
        // The wheel, one notch each way, over the slider.
        act([](ValuesApp&) {
            vt_test::Xdotool({"click", "4"});
        }),
        until([](ValuesApp& a) { return a.slider->p_SelectedDot() != 5; }),
        act([&](ValuesApp& a) { wheelUp = a.slider->p_SelectedDot(); }),
        waitUpdates(3),
        act([&](ValuesApp& a) {
            if (auto tip = a.slider->p_GetToolTipForIcon(a.slider->m_selected)) tooltipText = tip->p_GetTitleString();
            for (const auto& e : a.slider->m_tooltips)
                if (e->m_shown) shownTooltip = std::static_pointer_cast<c_ZelGuiTooltip>(e)->p_GetTitleString();
            vt_test::Xdotool({"click", "5"});
        }),
        until([&](ValuesApp& a) { return a.slider->p_SelectedDot() != wheelUp; }),
        act([&](ValuesApp& a) {
            wheelDown = a.slider->p_SelectedDot();
            vt_test::PointAt(5, 700);
            a.slider->p_SetSelectionByValue(a.slider->m_values[2]);
            byValue = a.slider->p_SelectedDot();
            a.slider->p_SetSelectionByPercent(0.99f);
            byPercent = a.slider->p_SelectedDot();
        }),
        waitUpdates(3),
    };
    auto append = [&](const std::vector<ValuesApp::Step>& more) { s.insert(s.end(), more.begin(), more.end()); };
    append(grab());
    // Every enabled column takes the wheel: the notch down over the slider
    // turned it one page on.
    append({act([&](ValuesApp& a) {
                sliderFrame = a.frame;
                pageLabels.push_back(a.column->m_pageLabel->m_text);
                a.column->p_ChangePageTo(0);
            }),
            waitUpdates(2), act([&](ValuesApp& a) { pageLabels.push_back(a.column->m_pageLabel->m_text); })});
    // The text column: the next-page button twice, then a filter and a click
    // on the first entry shown.
    append(clickAt([](ValuesApp& a) { return a.column->m_pageButtons[1]; }));
    append({act([&](ValuesApp& a) { pageLabels.push_back(a.column->m_pageLabel->m_text); })});
    append(clickAt([](ValuesApp& a) { return a.column->m_pageButtons[1]; }));
    append({act([&](ValuesApp& a) {
                pageLabels.push_back(a.column->m_pageLabel->m_text);
                a.column->p_SetFilter("Entry 1");
                a.column->p_ChangePageTo(0);
            }),
            waitUpdates(2), act([&](ValuesApp& a) { filteredPages = a.column->m_pageCount; })});
    append(clickAt([](ValuesApp& a) { return a.column->m_shownEntries[2]; }, 0.2f));
    // Checkbox and switch.
    append(clickAt([](ValuesApp& a) { return a.checkbox; }));
    append({act([&](ValuesApp& a) { ticked = a.checkbox->m_ticked; })});
    // A click on the "ON" half turns the switch on.
    append(clickAt([](ValuesApp& a) { return a.toggle; }, 0.75f));
    append({act([&](ValuesApp& a) { switchState = a.toggle->m_state; })});
    // The field: click in, type 250, Enter.
    append(clickAt([](ValuesApp& a) { return a.field; }));
    append({act([](ValuesApp&) {
                vt_test::Xdotool({"type", "--delay", "60", "250"});
            }),
            until([](ValuesApp& a) { return a.field->m_textBox->m_text.size() >= 3; }), act([&](ValuesApp& a) {
                typedBox = a.field->m_textBox->m_text;
                vt_test::Xdotool({"key", "Return"});
            }),
            until([](ValuesApp& a) { return !a.field->m_textBox->m_focused; }), waitUpdates(3), act([&](ValuesApp& a) {
                committedValue = a.field->m_value;
                shownAfterCommit = a.field->m_textBox->m_text;
                vt_test::PointAt(5, 700);
            }),
            waitUpdates(3)});
    append({act([](ValuesApp& a) {
        if (const char* folder = std::getenv("VT_TEST_SHOTS"); folder && *folder) {
            std::filesystem::create_directories(folder);
            a.shotPath = (std::filesystem::path(folder) / "gui_value_widgets.bmp").string();
        }
    })});
    append(grab());
    append({act([&](ValuesApp& a) { finalFrame = a.frame; })});
    app->steps = s;
    host->Run();
    EXPECT_FALSE(app->timedOut) << "stuck at step " << app->step;

    // The slider.
    EXPECT_EQ(startDot, 3) << "a new slider of seven values starts at its middle dot";
    EXPECT_EQ(draggedDot, 5);
    EXPECT_EQ(wheelUp, 6) << "wheel up: the next dot";
    EXPECT_EQ(tooltipText, "1.0") << "the value text of the dot it moved to";
    EXPECT_EQ(shownTooltip, "0.83") << "the tooltip of the dot under the cursor shows its value";
    EXPECT_EQ(wheelDown, 5);
    EXPECT_EQ(byValue, 2);
    EXPECT_EQ(byPercent, 6);
    EXPECT_GE(app->sliderChanges, 4) << "dot 1, dot 5, a notch up and a notch down";
    ASSERT_FALSE(sliderFrame.px.empty());
    {
        // The selected (last) dot is white, a filled dot red, and the title
        // label green-ish somewhere in the first 82 pixels.
        Ref<c_Vector2> last = app->slider->m_dotIcons[6]->p_GetDrawPos();
        const int lx = int(last->p_x()) + 15, ly = int(last->p_y()) + 15;
        EXPECT_GT(sliderFrame.At(lx, ly, 0), 200);
        EXPECT_GT(sliderFrame.At(lx, ly, 1), 200);
        EXPECT_GT(sliderFrame.At(lx, ly, 2), 200);
        Ref<c_Vector2> third = app->slider->m_dotIcons[3]->p_GetDrawPos();
        const int tx = int(third->p_x()) + 15, ty = int(third->p_y()) + 15;
        EXPECT_GT(sliderFrame.At(tx, ty, 0), 180) << "filled dots are red";
        EXPECT_LT(sliderFrame.At(tx, ty, 1), 80);
        int greenest = 0;
        for (int y = 40; y < 70; ++y)
            for (int x = 40; x < 122; ++x)
                greenest = std::max(greenest, sliderFrame.At(x, y, 1) - sliderFrame.At(x, y, 2));
        EXPECT_GT(greenest, 60) << "the title label";
    }

    // The text column.
    EXPECT_EQ(pageLabels, (std::vector<std::string>{"2/3", "1/3", "2/3", "3/3"}));
    EXPECT_EQ(filteredPages, 2) << "Entry 1 and Entry 10 to 19";
    EXPECT_EQ(app->clickedKeys, (std::vector<std::string>{"key11"}));

    // Checkbox, switch and field.
    EXPECT_TRUE(ticked);
    EXPECT_EQ(app->checkboxChanges, 1);
    EXPECT_EQ(switchState, 1);
    EXPECT_EQ(typedBox, "250");
    EXPECT_EQ(committedValue, "100");
    EXPECT_EQ(shownAfterCommit, "100");
    EXPECT_EQ(app->fieldChanges, 1);

    ASSERT_FALSE(finalFrame.px.empty());
    const Frame& f = finalFrame;
    // The table: 100 by 50 cells, red, green, blue columns, the second row
    // with blue added.
    struct Cell {
        int col, row, r, g, b;
    };
    for (const Cell& c : {Cell{0, 0, 255, 0, 0}, Cell{1, 0, 0, 255, 0}, Cell{2, 0, 0, 0, 255}, Cell{0, 1, 255, 0, 255},
                          Cell{1, 1, 0, 255, 255}, Cell{2, 1, 0, 0, 255}}) {
        const int x = 40 + c.col * 100 + 50, y = 450 + c.row * 50 + 25;
        EXPECT_NEAR(f.At(x, y, 0), c.r, 3) << "cell " << c.col << "," << c.row;
        EXPECT_NEAR(f.At(x, y, 1), c.g, 3) << "cell " << c.col << "," << c.row;
        EXPECT_NEAR(f.At(x, y, 2), c.b, 3) << "cell " << c.col << "," << c.row;
    }
    // The graph: 0.25 lies 150 below the top, 0.75 50 below; slot s at x
    // 450 + 2 s.
    auto green = [&](int x, int y) { return f.At(x, y, 1) > 120 && f.At(x, y, 1) > f.At(x, y, 0) + 40; };
    auto dark = [&](int x, int y) { return f.At(x, y, 0) < 30 && f.At(x, y, 1) < 30 && f.At(x, y, 2) < 30; };
    EXPECT_TRUE(green(450 + 2 * 30, 450 + 150)) << "the low run";
    EXPECT_TRUE(dark(450 + 2 * 30, 450 + 140)) << "nothing above it";
    EXPECT_TRUE(dark(450 + 2 * 30, 450 + 50));
    EXPECT_TRUE(green(450 + 2 * 160, 450 + 50)) << "the high run";
    EXPECT_TRUE(dark(450 + 2 * 160, 450 + 150));
    EXPECT_GT(f.At(450 + 2 * 130, 450 + 50, 2), f.At(450 + 2 * 130, 450 + 50, 1) + 40) << "the accented run is blue";
    EXPECT_TRUE(dark(450 + 2 * 190, 450 + 50)) << "no line after the write head";
    // The dot at slot 50: light grey ring, dark centre.
    EXPECT_LT(f.At(550, 600, 1), 60);
    EXPECT_GT(f.At(550, 597, 0), 180);
    EXPECT_GT(f.At(550, 597, 2), 180);

    if (const char* folder = std::getenv("VT_TEST_SHOTS"); folder && *folder) {
        EXPECT_TRUE(app->shotSaved) << "the screenshot";
    }

    c_ZelGuiSlider::m_svgConnectorEmpty = c_ZelGuiSlider::m_svgConnectorFilled = c_ZelGuiSlider::m_svgEnd = nullptr;
    c_ZelGuiMenubar::m_LAYER_TOOLTIP = "";
    app.reset();
    host.reset();
    glfwTerminate();
    hostInit();
    bb_app__game = nullptr;
}
