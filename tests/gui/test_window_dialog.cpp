// Menubar, text box, confirm dialog and draggable panel in the real host
// loop, driven through the real input device by X events from xdotool: the
// hovered icon's tooltip shows its title and description after the hover
// delay, the wheel moves the selection, typing edits a focused text box
// while keys tested under "" (hotkeys, game keys) hear nothing, a click on
// YES or NO answers the confirm dialog, and the panel follows the mouse by
// its bar and stays on the canvas. Needs a display.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/startup.h"
#include "gui/eggmodal.h"
#include "gui/modal.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitooltip.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/soundgroup.h"
#include "tests/support/step_script.h"
#include "tests/support/windowing.h"
#include "tests/support/xdotool.h"

namespace {

// Runs the test's script inside the host loop. Each update feeds either the open dialog or the
// three lists, notes which keys were heard, and then gives the current step its turn; each render
// draws the same things and counts the tooltip's bright pixels. The steps read those fields to
// decide when to go on, and the test reads them after the run.
class DialogApp : public c_App {
public:
    using Step = std::function<bool(DialogApp&)>;  // true when done
    std::vector<Step> steps;
    size_t step = 0;
    int stepUpdates = 0;
    bool timedOut = false;

    Ref<c_ZelCanvas> canvas;
    t_GuiList barList, boxList, panelList;
    Ref<c_ZelGuiMenubar> bar;
    std::vector<Ref<c_ZelGuiElement>> icons;
    Ref<c_ZelGuiTextBox> box;
    Ref<c_ConfirmModal> confirm;
    Ref<c_DraggablePanel> panel;
    // Set by the step that asks the question and dropped by p_OnUpdate once the dialog is no
    // longer active.
    Ref<c_Modal> current;  // the active dialog, as a game mode keeps it

    // What the updates saw.
    bool focusPhase = false;
    // Sums keys over all updates of the focus phase, so a single leaked key makes it nonzero for
    // good.
    int heardUnderNobodyWhileFocused = 0;
    int heardUnderBoxWhileFocused = 0;
    // Counted in each update outside the focus phase. The script sends F1 outside that phase only
    // after it has cleared the focus.
    int heardF1AfterFocus = 0;
    // Set afresh by each render, not summed.
    int tooltipLitPixels = 0;

    void p_OnCreate() override {
        bb_app_SetUpdateRate(60);
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_tween = 1;
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_Key::m_Make();
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        c_SoundGroup::m_AddGroup("buttons", 0, 3);
        c_ZelGuiButton::m_SFXGROUP = "buttons";
        // Has to be the name of a draw layer on the canvas; the loop below adds it.
        c_ZelGuiMenubar::m_LAYER_TOOLTIP = "tooltips";

        canvas = c_ZelCanvas::m_new();
        for (const char* name : {"tooltips", "hudmodal"}) {
            // The first letter tells the two names apart: "tooltips" gets 55 and "hudmodal" 60.
            Ref<c_DrawLayer> layer = canvas->p_AddDrawLayer(name, name[0] == 't' ? 55 : 60, false, 1);
            layer->m_screenFixed = true;
        }

        // A bar of three 40-pixel icons at (100, 300).
        bar = c_ZelGuiMenubar::m_new(100, 300, 300, 48, &barList);
        bar->m_color->p_Set15(0.15f, 0.15f, 0.2f);
        // The script turns the wheel with the mouse at (20, 20), off the bar, and the selection
        // must move all the same.
        bar->m_wheelScroll = true;
        bar->m_spacing = 8;
        for (int i = 0; i < 3; ++i) {
            auto icon = c_ZelGuiShape::m_new(0, 0, 40, 40, c_ZelGuiShape::m_OVAL, nullptr);
            icon->m_color->p_Set15(0.3f + 0.2f * float(i), 0.6f, 0.9f);
            // The number in title and description lets the test see that the tooltip belongs to
            // the hovered icon.
            bar->p_AddIcon(icon, c_ZelGuiMenubar::m_ALIGN_LEFT, "Tool " + std::to_string(i),
                           "Describes what tool " + std::to_string(i) + " does.");
            icons.push_back(icon);
        }
        bar->p_SelectByIndex(0);

        box = c_ZelGuiTextBox::m_new("devarorav", 600, 100, 16, &boxList);
        // Lower-case letters only.
        box->m_allowUpper = false;
        // A refused kind of character is dropped, while a capital is lowered: "AbC!" ends as
        // "abc".
        box->m_allowSymbols = false;
        box->m_allowDigits = false;
        box->m_allowMinusPeriod = false;

        // The 30 pixel high bar is what the script grabs, and its width of 240 sets how far left
        // the panel can go.
        panel = c_DraggablePanel::m_new(500, 400, 240, 30, c_ZelGuiShape::m_RECT, &panelList);
        panel->p_Init18("Patterns", "icon_patterns.png", 1);
        panel->p_CreatePlainPage(120);

        confirm = c_ConfirmModal::m_new();
    }

    void p_OnUpdate() override {
        c_Cursor::m_Update();
        // While a dialog is open the lists get no update, so bar, box and panel do not react to
        // the mouse or keys.
        if (current) {
            current->p_Update2(canvas);
            // Let go in the same update in which it closes; the lists run again from the next one.
            if (!current->m_active) current = nullptr;
        } else {
            c_ZelGui::m_UpdateGuiList(canvas, barList);
            c_ZelGui::m_UpdateGuiList(canvas, boxList);
            c_ZelGui::m_UpdateGuiList(canvas, panelList);
        }
        if (focusPhase) {
            // Asked after the box has had its update, under both names for the same keys: ""
            // stands for the hotkeys and must hear nothing, the box's own name must hear the
            // typing.
            for (int32_t k = 1; k < 512; ++k) {
                heardUnderNobodyWhileFocused += c_Key::m_Hit(k, "") > 0;
                heardUnderBoxWhileFocused += c_Key::m_Hit(k, box->m_focusOwner) > 0;
            }
        } else {
            heardF1AfterFocus += c_Key::m_Hit(kKeyF1, "") > 0;
        }
        auto& group = *c_SoundGroup::m_groupList["buttons"];
        // Throws away the sounds asked for in this update; nothing here looks at them.
        group.m_channelSounds.clear();

        // Comes last, so a step judges the state this update has left, and input it sends is seen
        // by a later update at the earliest.
        vt_test::RunStep(*this, 900);
    }

    void p_OnRender() override {
        canvas->p_StartDraw();
        canvas->p_Clear2(0, 0, 0, 1);
        c_ZelGui::m_DrawGuiList(canvas, barList, "hud");
        c_ZelGui::m_DrawGuiList(canvas, boxList, "hud");
        c_ZelGui::m_DrawGuiList(canvas, panelList, "hud");
        if (current) current->p_Draw5(canvas);
        canvas->p_EndDraw();
        // Bright pixels inside the shown tooltip (its labels' text).
        Ref<c_ZelGuiTooltip> tip = bar->p_GetToolTipForIcon(icons[1]);
        // Back to 0 first, so that a count above 0 means a fully faded in tooltip was drawn in
        // this very picture.
        tooltipLitPixels = 0;
        if (tip && tip->m_fade >= 1) {
            Ref<c_Vector2> at = tip->p_GetDrawPos();
            // Leaves out 4 pixels on each side, so the box's edge is not counted, and does not
            // start left of or above the canvas.
            const int x = std::max(0, int(at->p_x()) + 4), y = std::max(0, int(at->p_y()) + 4);
            const int w = int(tip->m_size->p_x()) - 8, h = int(tip->m_size->p_y()) - 8;
            if (w > 0 && h > 0) {
                std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
                // Rows are read from the bottom up while the layout counts from the top: in a 768
                // high window a box at y 304, 40 high, starts at 768 - 304 - 40 = 424.
                canvas->p_ReadPixels(x, bb_app_FramebufferHeight() - y - h, w, h, px);
                // Red and green must both be bright, and each such pixel, four bytes long, adds
                // one.
                for (size_t i = 0; i < px.size(); i += 4) tooltipLitPixels += px[i] > 150 && px[i + 1] > 150;
            }
        }
    }
};

DialogApp::Step waitUpdates(int n) {
    // Relies on stepUpdates starting over with each step, so n counts from the end of the step
    // before.
    return [n](DialogApp& app) { return app.stepUpdates >= n; };
}
// Done at its first call, so the action runs once and the next step follows.
DialogApp::Step act(std::function<void(DialogApp&)> f) {
    return [f](DialogApp& app) {
        f(app);
        return true;
    };
}
// The predicate already has the shape of a step; it is asked again until it is true, so it can
// also count its calls.
DialogApp::Step until(std::function<bool(DialogApp&)> pred) { return pred; }

// The centre of an element on the window.
void pointAtCentre(const Ref<c_ZelGuiElement>& e) {
    // The draw position is the upper left corner, hence the half size added below.
    Ref<c_Vector2> at = e->p_GetDrawPos();
    vt_test::PointAt(at->p_x() + e->m_size->p_x() / 2, at->p_y() + e->m_size->p_y() / 2);
}

}  // namespace

TEST(WindowGuiDialogs, TooltipsWheelTypingConfirmAndDraggingUnderTheMouseAndKeyboard) {
    // Naming the two devices makes the linker bring in the code that defines them, and volatile
    // keeps the array from being dropped as unused.
    [[maybe_unused]] volatile const void* linked[] = {&bb_graphics_device, &bb_audio_device};
    glfwSetErrorCallback(onGlfwError);
    // Leaves the test here when there is no display, before a host or an application exists.
    ASSERT_TRUE(vt_test::StartWindowing()) << "this test needs a display";
    hostInit();
    bb_app__game = nullptr;
    auto host = std::make_unique<HostMardovanGame>();
    hostInit();
    auto app = bb_New<DialogApp>();
    app->m_new();

    // The steps write to these by reference, so they have to outlive the run.
    std::string tipTitle, tipDesc, typed, edited;
    int tooltipPixels = 0, hoverUpdates = 0;
    // No icon has the index -9, so a step that never ran shows up in the checks.
    int selectedAfterUp = -9, selectedAfterDown = -9;
    // Both answers start as the opposite of what is expected, so a missing answer cannot pass.
    bool yesAnswer = false, noAnswer = true, yesHad = false, noHad = false;
    float panelX0 = 0, panelY0 = 0, panelX1 = 0, panelY1 = 0, panelXFar = 0;

    // Builds the steps that ask the question, click x pixels right of the window's centre and wait
    // until the dialog has closed. With -145 the click lands at 367, on YES; with 145 at 657, on
    // NO.
    auto answerBy = [](float x) {
        return std::vector<DialogApp::Step>{
            act([](DialogApp& a) {
                // The answer is filed under "exit", and the steps after the click ask for it by
                // that name.
                a.current = a.confirm->p_Ask("Quit?", "exit", false);
                a.current->p_Activate();
            }),
            waitUpdates(3),
            act([x](DialogApp&) { vt_test::PointAt(512 + x, 384); }),
            waitUpdates(5),
            act([](DialogApp&) {
                vt_test::Xdotool({"mousedown", "1"});
            }),
            waitUpdates(3),
            act([](DialogApp&) {
                vt_test::Xdotool({"mouseup", "1"});
            }),
            until([](DialogApp& a) { return !a.confirm->m_active; }),
        };
    };

    app->steps = {
        act([](DialogApp&) { vt_test::PointAt(20, 20); }),
        waitUpdates(30),  // the selection's first tooltip time has run out
        // Hover the middle icon: its tooltip fades in after the hover delay.
        act([](DialogApp& a) { pointAtCentre(a.icons[1]); }), until([&](DialogApp& a) {
            // Counts the updates spent waiting, which shows later that the tooltip did not appear
            // at once.
            ++hoverUpdates;
            return a.tooltipLitPixels > 0 && a.bar->p_GetToolTipForIcon(a.icons[1])->m_fade >= 1;
        }),
        waitUpdates(2), act([&](DialogApp& a) {
            Ref<c_ZelGuiTooltip> tip = a.bar->p_GetToolTipForIcon(a.icons[1]);
            tipTitle = tip->p_GetTitleString();
            tipDesc = tip->p_GetFinalLabel() ? tip->p_GetFinalLabel()->m_text : "";
            tooltipPixels = a.tooltipLitPixels;
        }),
        // The wheel: one step up selects the next icon, one down the previous.
        act([](DialogApp& a) {
            // Back to a known start, with the mouse off the icons so that only the wheel can
            // change the selection.
            a.bar->p_SelectByIndex(0);
            vt_test::PointAt(20, 20);
        }),
        waitUpdates(3), act([](DialogApp&) {
            // X reports the wheel as mouse buttons: 4 is one step up, 5 one step down.
            vt_test::Xdotool({"click", "4"});
        }),
        until([](DialogApp& a) { return a.bar->p_selectedIndex() != 0; }),
        act([&](DialogApp& a) { selectedAfterUp = a.bar->p_selectedIndex(); }), act([](DialogApp&) {
            vt_test::Xdotool({"click", "5"});
        }),
        until([](DialogApp& a) { return a.bar->p_selectedIndex() != 1; }),
        act([&](DialogApp& a) { selectedAfterDown = a.bar->p_selectedIndex(); }),
        // Typing under the box's focus.
        act([](DialogApp& a) {
            pointAtCentre(a.box);
            c_Key::m_FocusOn(a.box->m_focusOwner);
            // Steps run after the counting, so the first keys counted are those of the next
            // update.
            a.focusPhase = true;
        }),
        waitUpdates(3), act([](DialogApp&) {
            // 60 milliseconds are more than three updates at 60 a second, so the keys arrive in
            // separate updates. The ten updates waited after the third letter give the "!" time to
            // show if it were accepted.
            vt_test::Xdotool({"type", "--delay", "60", "AbC!"});
        }),
        until([](DialogApp& a) { return a.box->m_text.size() >= 3; }), waitUpdates(10),
        act([&](DialogApp& a) { typed = a.box->m_text; }), act([](DialogApp&) {
            vt_test::Xdotool({"key", "--delay", "60", "BackSpace", "Home", "Delete", "End", "Left", "x", "F1", "a"});
        }),
        waitUpdates(30), act([&](DialogApp& a) {
            edited = a.box->m_text;
            // From here on F1 has to be heard under "" again, which the next step tries.
            c_Key::m_ClearFocus();
            a.focusPhase = false;
        }),
        act([](DialogApp&) {
            vt_test::Xdotool({"key", "F1"});
        }),
        waitUpdates(10),
        // The confirm dialog: YES, then NO.
    };
    for (auto& s : answerBy(-145)) app->steps.push_back(s);
    app->steps.push_back(act([&](DialogApp& a) {
        // Read before the second round asks under the same name.
        yesHad = a.confirm->p_HasResult("exit");
        yesAnswer = a.confirm->p_GetAnswer("exit");
    }));
    for (auto& s : answerBy(145)) app->steps.push_back(s);
    app->steps.push_back(act([&](DialogApp& a) {
        noHad = a.confirm->p_HasResult("exit");
        noAnswer = a.confirm->p_GetAnswer("exit");
    }));
    // The draggable panel: by its bar 150 right and 80 down, then far left.
    const std::vector<DialogApp::Step> dragging = {
        act([&](DialogApp& a) {
            panelX0 = a.panel->m_position->p_x();
            panelY0 = a.panel->m_position->p_y();
            // 15 pixels down is the middle of the 30 pixel bar.
            vt_test::PointAt(panelX0 + 60, panelY0 + 15);
        }),
        waitUpdates(3),
        act([](DialogApp&) {
            vt_test::Xdotool({"mousedown", "1"});
        }),
        waitUpdates(3),
        act([&](DialogApp&) { vt_test::PointAt(panelX0 + 60 + 75, panelY0 + 15 + 40); }),
        waitUpdates(3),
        act([&](DialogApp&) { vt_test::PointAt(panelX0 + 60 + 150, panelY0 + 15 + 80); }),
        waitUpdates(3),
        act([](DialogApp&) {
            vt_test::Xdotool({"mouseup", "1"});
        }),
        waitUpdates(3),
        act([&](DialogApp& a) {
            panelX1 = a.panel->m_position->p_x();
            panelY1 = a.panel->m_position->p_y();
            // Grabbed 200 from its left edge and pulled to x = 1, the panel would land at -199;
            // the limit stops it at 60 - 240 = -180.
            vt_test::PointAt(panelX1 + 200, panelY1 + 15);
        }),
        waitUpdates(3),
        act([](DialogApp&) {
            vt_test::Xdotool({"mousedown", "1"});
        }),
        waitUpdates(3),
        act([&](DialogApp&) { vt_test::PointAt(1, panelY1 + 15); }),
        waitUpdates(5),
        act([](DialogApp&) {
            vt_test::Xdotool({"mouseup", "1"});
        }),
        waitUpdates(3),
        act([&](DialogApp& a) { panelXFar = a.panel->m_position->p_x(); }),
    };
    for (auto& s : dragging) app->steps.push_back(s);

    host->Run();
    EXPECT_FALSE(app->timedOut) << "stuck at step " << app->step;

    EXPECT_EQ(tipTitle, "Tool 1");
    EXPECT_EQ(tipDesc, "Describes what tool 1 does.");
    EXPECT_GT(tooltipPixels, 40) << "the title and description show in the box";
    EXPECT_GE(hoverUpdates, 3) << "the tooltip needs the hover delay and its fade";

    EXPECT_EQ(selectedAfterUp, 1);
    EXPECT_EQ(selectedAfterDown, 0);

    EXPECT_EQ(typed, "abc") << "capitals lowered, the symbol refused";
    // "abc" Backspace "ab", Home, Delete "b", End, Left (caret 0), "x" "xb",
    // F1 nothing, "a" "xab".
    EXPECT_EQ(edited, "xab");
    EXPECT_EQ(app->heardUnderNobodyWhileFocused, 0) << "hotkeys and game keys hear nothing while the box has the focus";
    EXPECT_GT(app->heardUnderBoxWhileFocused, 5) << "the box's own name hears the keys";
    EXPECT_GE(app->heardF1AfterFocus, 1) << "after the focus is cleared F1 reaches the hotkeys again";

    EXPECT_TRUE(yesHad);
    EXPECT_TRUE(yesAnswer);
    EXPECT_TRUE(noHad);
    EXPECT_FALSE(noAnswer);

    EXPECT_FLOAT_EQ(panelX1 - panelX0, 150) << "the panel follows the mouse";
    EXPECT_FLOAT_EQ(panelY1 - panelY0, 80);
    EXPECT_FLOAT_EQ(panelXFar, 60 - 240) << "60 pixels of the bar stay on the canvas";

    // These statics outlive the application, so they are emptied for the tests that follow.
    c_ZelGuiMenubar::m_LAYER_TOOLTIP = "";
    c_ZelGuiButton::m_SFXGROUP = "";
    c_SoundGroup::m_groupList.erase("buttons");
    c_Key::m_ClearFocus();
    // The application holds the canvas and goes first, then the host; glfwTerminate destroys any
    // window and context still left, so it must come after both.
    app.reset();
    host.reset();
    glfwTerminate();
    hostInit();
    bb_app__game = nullptr;
}
