// The main menu's states under input, headless: a key before and after the
// application's start-up, Escape in every state (inside a sub-map or not),
// the logo as "play", "tutorial", "exit", the dialog that Escape leaves open
// over the menu, and the return from another mode's loading (p_Reset). The
// application is a stand-in host that records what the menu asks of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "gui/gamemode.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "levels/maplayer.h"
#include "levels/mapwindow.h"
#include "screens/mainmenuanim.h"
#include "screens/mainmenuwindow.h"
#include "screens/optionsmodal.h"
#include "tests/screens/screens_util.h"
#include "tests/support/map_standin.h"
#include "tests/support/param_names.h"

namespace {

using Menu = c_MainMenuWindow;

// A mode that another mode's loading stands for.
class LoadingMode : public c_GameMode {
public:
    // Empty bodies are enough here, because the tests use this object only as the host's current
    // mode and read its m_active flag.
    void p_Init() override {}
    void p_Update() override {}
    void p_Cleanup() override {}
    void p_Draw3() override {}
};

// What the application answers and what the menu asked of it. Starting a
// level puts the menu into its loading state behind the new mode, as the
// application does.
class StandinHost : public c_GameModeHost {
public:
    // Starts false so that the menu can be tested before start-up is done. A test sets it to true
    // itself, before the update that should notice it.
    bool initialized = false;
    Ref<c_GameMode> current;
    Ref<LoadingMode> loading = bb_New<LoadingMode>();
    // Does not own the menu. SetUp must fill it before a level is started, since p_HostNewGame
    // uses it without a null check.
    Menu* menu = nullptr;
    std::vector<std::string> newGames;
    int quits = 0;

    bool p_HostInitialized() override { return initialized; }
    Ref<c_GameMode> p_HostCurrentMode() override { return current; }
    void p_HostDrawSubtitles(const Ref<c_DrawLayer>&) override {}
    void p_HostResetLines() override {}
    void p_HostReturnedToMainMenu() override {}
    // Records the path, then swaps the current mode. After this call p_HostCurrentMode answers
    // with the loading mode, so what the menu does to the current mode no longer lands on the menu
    // itself.
    void p_HostNewGame(const std::string& levelPath) override {
        newGames.push_back(levelPath);
        menu->p_SetMode(Menu::m_LOADING_OTHER);
        menu->m_active = false;
        current = loading;
    }
    void p_HostNewMapEditor() override {}
    bool p_HostWasStarted(const std::string&) override { return false; }
    void p_HostForgetStarted() override {}
    void p_HostQuit() override { ++quits; }
    bool p_HostHasModeToReturnTo() override { return false; }
    void p_HostFadeOutLine() override {}
};

// The callback installed in SetUp captures nothing and reads this pointer on each call. It is
// therefore set before the callback goes in and cleared after the callback is taken out.
StandinHost* gHost = nullptr;

const std::string kIndex = "levels/scripts.txt";
const std::string kLogo = c_MainMenuAnim::m_FOLDER + "logo_vellamar.png";

class MainMenuStates : public vt_test::ScreenStage {
protected:
    // The order matters: the host, the level table and the index text are in place before the menu
    // is created and initialised, and the base stage comes before all of them.
    void SetUp() override {
        ScreenStage::SetUp();
        gHost = &host_;
        // The cast fixes the lambda's return type to the interface; without it the type would be
        // deduced as StandinHost*.
        c_GameMode::m_host = [] { return static_cast<c_GameModeHost*>(gHost); };
        // The index text names only open.mc. inner.mc appears in the list of open.mc, which gives
        // the map a dot with a sub-map to open.
        levels_.table = {{"open.mc", {"Open", "", 0.5f, 0.5f, "", false, false, false, false, {"inner.mc"}}},
                         {"inner.mc", vt_test::StandinLevel{"Inner", "", 0, 0, "", false, false, false, false, {}}}};
        c_Asset::m_txtMap[kIndex] = "open.mc\n";
        menu_ = Menu::m_new();
        host_.menu = menu_.get();
        host_.current = menu_;
        menu_->p_InitMain2(HeadlessCanvas());
        // Loading is spread over several calls. The limit of 100 turns a load that does not finish
        // into a failed assertion instead of an endless loop.
        for (int i = 0; i < 100 && !menu_->m_loaded; ++i) menu_->p_UpdateLoading();
        ASSERT_TRUE(menu_->m_loaded);
    }
    void TearDown() override {
        menu_.reset();
        // The text map is static and outlives the fixture, so the planted index is removed before
        // the next test can read it.
        c_Asset::m_txtMap.erase(kIndex);
        c_GameMode::m_host = nullptr;
        gHost = nullptr;
        ScreenStage::TearDown();
    }
    // Each turn is one frame. Input queued before the call is still there when the cursor and the
    // menu look at it, and the input device closes the frame last.
    void Update(int times = 1) {
        for (int i = 0; i < times; ++i) {
            c_Cursor::m_Update();
            menu_->p_UpdateMain();
            bb_input_device->p_EndUpdate();
        }
    }
    // The menu state with its buttons faded in.
    void ToMenu() {
        // Jumps over the prompt by setting the mode directly. The callers set host_.initialized
        // first, so the menu is not treated as still starting up.
        menu_->p_SetMode(Menu::m_MENU);
        Update(12);
    }
    // Takes three frames: the pointer arrives, the button goes down, the button comes up. Giving
    // the move its own frame lets the target become hovered before the press.
    void Click(const c_Vector2& at) {
        Move(at.p_x(), at.p_y());
        Update();
        Down(at.p_x(), at.p_y());
        Update();
        Up(at.p_x(), at.p_y());
        Update();
    }
    // An unknown name makes at() throw, so a mistyped button fails the test instead of clicking on
    // nothing.
    void ClickButton(const std::string& name) { Click(Middle(menu_->m_buttons.at(name))); }
    void Escape() {
        Key(kKeyEscape, kKeyEscape);
        Update();
    }
    std::string Status() const { return menu_->m_statusLabel->m_text; }
    // The names of the buttons shown, in name order.
    std::string Shown() const {
        // Gives an empty string when no button is shown, and otherwise the names joined by commas
        // with none at the end.
        std::string out;
        for (const auto& [name, button] : menu_->m_buttons)
            if (button->m_shown) out += (out.empty() ? "" : ",") + name;
        return out;
    }

    // The logo needs a known size because tests aim at its middle; with 300 by 300 that point lies
    // well inside the picture.
    vt_test::SizedPictures logo_{{{kLogo, {300, 300}}}};
    vt_test::NoPictures submap_{{c_MapLayer::m_PICTURE_FOLDER + vt_test::kStandinSubmapPicture}};
    vt_test::StandinLevels levels_;
    StandinHost host_;
    Ref<Menu> menu_;
};

// What Shown() gives with all five buttons visible. Keep the names sorted, because the comparison
// is on the joined text.
const std::string kAll = "credits,exit,options,play,tutorial";

}  // namespace

TEST_F(MainMenuStates, AKeyBeforeStartUpDoesNothingAndAfterItThePromptTakesOne) {
    Key(kKeySpace, ' ');
    Update();
    EXPECT_EQ(menu_->m_menuMode, Menu::m_STARTUP);
    EXPECT_EQ(Status(), Menu::m_LOADING);
    EXPECT_EQ(Shown(), "");

    host_.initialized = true;
    // One update leads to the prompt and no further. The space pressed during start-up is not
    // remembered, or the menu would already be in m_MENU here.
    Update();
    EXPECT_EQ(menu_->m_menuMode, Menu::m_PROMPT);
    EXPECT_EQ(Status(), Menu::m_PRESS_ANY_KEY);
    EXPECT_TRUE(menu_->m_titleAnim->m_title->m_shown);

    Key(kKeySpace, ' ');
    Update();
    EXPECT_EQ(menu_->m_menuMode, Menu::m_MENU);
    // The cleared status is a single space, not an empty string.
    EXPECT_EQ(Status(), " ");
    EXPECT_EQ(Shown(), kAll);
    EXPECT_FALSE(menu_->m_titleAnim->m_title->m_shown) << "the lettering makes room for the buttons";
    EXPECT_EQ(menu_->m_statusLabel->m_color->m_alpha, 1);
}

// Escape, from each state. A zoomed sub-map closes first; in state 6 the
// loading mode is dropped; in state 4 the dialog stays open over the menu.
struct EscapeCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    int32_t from;
    // Makes sense only together with m_MAP, the state in which the map is on the screen.
    bool subMap;
    int32_t to;
    bool backShown;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeFromEveryState : public MainMenuStates, public testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeFromEveryState, ReturnsToTheMenuUnlessASubMapIsOpen) {
    const EscapeCase& c = GetParam();
    // The start-up case keeps the host uninitialised and the mode untouched, so it shows that
    // Escape works even before the application is ready.
    if (c.from != Menu::m_STARTUP) {
        host_.initialized = true;
        menu_->p_SetMode(c.from);
    }
    Ref<c_MapWindow> map = menu_->m_mapWindow;
    if (c.subMap) {
        // Opening the first dot's sub-map adds a second layer. The assertion makes sure there is
        // something to close; otherwise Escape would take the plain map path.
        map->p_ActivateSubmap(*map->m_layers[0]->m_dots.at(0));
        ASSERT_EQ(map->m_layers.size(), 2u);
    }
    // Setting the mode alone leaves the menu as the host's current mode. A real load has another
    // mode in front, and that is the one whose flag Escape has to clear.
    if (c.from == Menu::m_LOADING_OTHER) host_.current = host_.loading;
    Escape();
    // Escape() has already run one frame; twelve more let the fades and the closing sub-map finish
    // before anything is checked.
    Update(12);
    EXPECT_EQ(menu_->m_menuMode, c.to);
    // Escape always clears the current mode's flag; closing a sub-map leaves
    // it to the application to make the menu current (and active) again.
    EXPECT_EQ(menu_->m_active, !c.subMap);
    EXPECT_EQ(menu_->m_backButton->m_shown, c.backShown);
    if (c.to == Menu::m_MENU) {
        EXPECT_EQ(Status(), " ");
        EXPECT_EQ(Shown(), kAll);
        EXPECT_FALSE(menu_->m_creditsPanel->m_shown);
    } else {
        EXPECT_EQ(Shown(), "");
        EXPECT_EQ(map->m_activeLayer, 0) << "the sub-map closes";
    }
    if (c.from == Menu::m_LOADING_OTHER) {
        EXPECT_FALSE(host_.loading->m_active) << "the loading mode is dropped";
    }
    if (c.from == Menu::m_OPTIONS_OPEN) {
        EXPECT_EQ(menu_->m_currentModal, menu_->m_optionsModal) << "the dialog stays open";
        EXPECT_TRUE(menu_->m_optionsModal->m_active);
    }
}

// MapWithSubMap is the one row that does not end in m_MENU and the one that expects the back
// button. A row's name ends up in the test's name, as in
// States/EscapeFromEveryState.ReturnsToTheMenuUnlessASubMapIsOpen/StartUp.
INSTANTIATE_TEST_SUITE_P(States, EscapeFromEveryState,
                         testing::Values(EscapeCase{"StartUp", Menu::m_STARTUP, false, Menu::m_MENU, false},
                                         EscapeCase{"Prompt", Menu::m_PROMPT, false, Menu::m_MENU, false},
                                         EscapeCase{"Menu", Menu::m_MENU, false, Menu::m_MENU, false},
                                         EscapeCase{"Map", Menu::m_MAP, false, Menu::m_MENU, false},
                                         EscapeCase{"MapWithSubMap", Menu::m_MAP, true, Menu::m_MAP, true},
                                         EscapeCase{"Options", Menu::m_OPTIONS_OPEN, false, Menu::m_MENU, false},
                                         EscapeCase{"Credits", Menu::m_CREDITS_OPEN, false, Menu::m_MENU, false},
                                         EscapeCase{"Loading", Menu::m_LOADING_OTHER, false, Menu::m_MENU, false}),
                         [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST_F(MainMenuStates, TheLogoActsAsPlayAndOpensTheMap) {
    host_.initialized = true;
    ToMenu();
    const c_Vector2 logo = Middle(menu_->m_titleAnim->m_logo);
    Move(logo.p_x(), logo.p_y());
    Update();
    // The press alone opens the map: the mode is checked before the button comes up.
    Down(logo.p_x(), logo.p_y());
    Update();
    EXPECT_EQ(menu_->m_menuMode, Menu::m_MAP);
    EXPECT_EQ(Status(), " ");
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(menu_->m_backButton->m_shown);
    // Checked in the frame that opens the map, before later frames can enlarge it.
    EXPECT_FLOAT_EQ(menu_->m_mapWindow->m_layers[0]->p_Scale(), 0.1f) << "the map opens from a tenth of its size";
    Up(logo.p_x(), logo.p_y());
    Update();
    EXPECT_FALSE(menu_->m_titleAnim->m_logo->m_shown) << "the map hides the logo";
}

TEST_F(MainMenuStates, TheTutorialOpensTheMapBehindItsLevelUntilTheLevelIsLoaded) {
    host_.initialized = true;
    ToMenu();
    ClickButton(Menu::m_TUTORIAL);
    // The click lasts three frames, yet exactly one level may be asked for. Comparing whole
    // vectors catches a second request as well as a wrong path.
    ASSERT_EQ(host_.newGames, std::vector<std::string>{Menu::m_TUTORIAL_LEVEL});
    EXPECT_EQ(menu_->m_menuMode, Menu::m_LOADING_OTHER);
    EXPECT_EQ(Status(), Menu::m_LOADING);
    EXPECT_FLOAT_EQ(menu_->m_mapWindow->m_layers[0]->p_Scale(), 0.1f) << "the map's opening began";

    // A second request for the same state changes nothing.
    menu_->m_statusLabel->p_SetText2("kept", -1);
    menu_->p_SetMode(Menu::m_LOADING_OTHER);
    EXPECT_EQ(Status(), "kept");

    // Marks the fade as already fired, so that p_Reset has something to undo: afterwards the flag
    // is down and the remaining time is the full duration again.
    menu_->m_fadeFromBlack->m_fired = true;
    menu_->p_Reset();
    EXPECT_EQ(menu_->m_menuMode, Menu::m_MAP) << "the map waits behind the loaded level";
    EXPECT_EQ(Status(), " ");
    EXPECT_FALSE(menu_->m_fadeFromBlack->m_fired);
    EXPECT_EQ(menu_->m_fadeFromBlack->m_remaining, menu_->m_fadeFromBlack->m_duration);
}

TEST_F(MainMenuStates, OptionsCreditsAndExitDoWhatTheySay) {
    host_.initialized = true;
    ToMenu();
    ClickButton(Menu::m_OPTIONS);
    EXPECT_EQ(menu_->m_menuMode, Menu::m_OPTIONS_OPEN);
    EXPECT_EQ(menu_->m_currentModal, menu_->m_optionsModal);
    EXPECT_EQ(Shown(), "");

    // "Close" saves and the menu comes back.
    Update(3);
    // The three frames before this give the dialog time to come up and take the click.
    Click(Middle(menu_->m_optionsModal->m_closeButton));
    EXPECT_EQ(menu_->m_currentModal, nullptr);
    EXPECT_EQ(menu_->m_menuMode, Menu::m_MENU);
    EXPECT_TRUE(std::filesystem::exists(*save_ / "settings.csv"));

    // The buttons were hidden behind the dialog and fade in again, which needs the same twelve
    // frames as in ToMenu.
    Update(12);
    ClickButton(Menu::m_CREDITS);
    EXPECT_EQ(menu_->m_menuMode, Menu::m_CREDITS_OPEN);
    EXPECT_TRUE(menu_->m_creditsPanel->m_shown);
    EXPECT_TRUE(menu_->m_backButton->m_shown);
    Update(12);
    Click(Middle(menu_->m_backButton));
    EXPECT_EQ(menu_->m_menuMode, Menu::m_MENU);
    EXPECT_FALSE(menu_->m_creditsPanel->m_shown);

    Update(12);
    // Shows that none of the earlier clicks quit, so the count of 1 below belongs to the exit
    // button.
    EXPECT_EQ(host_.quits, 0);
    ClickButton(Menu::m_EXIT);
    EXPECT_EQ(host_.quits, 1);
}

// Escape leaves the dialog open over the menu's buttons: until "Close" none
// of them, nor the logo, takes a click, so a click meant for the dialog can
// never reach "exit".
TEST_F(MainMenuStates, WhileADialogIsOpenTheMenuIgnoresTheMouse) {
    host_.initialized = true;
    ToMenu();
    ClickButton(Menu::m_OPTIONS);
    Escape();
    Update(12);
    ASSERT_EQ(menu_->m_menuMode, Menu::m_MENU);
    // The buttons have to be visible here, or the ignored clicks below would prove nothing.
    ASSERT_EQ(Shown(), kAll);
    ASSERT_TRUE(menu_->m_optionsModal->m_active);

    ClickButton(Menu::m_EXIT);
    ClickButton(Menu::m_PLAY);
    Click(Middle(menu_->m_titleAnim->m_logo));
    EXPECT_EQ(host_.quits, 0);
    EXPECT_EQ(menu_->m_menuMode, Menu::m_MENU);
    EXPECT_EQ(menu_->m_buttons.at(Menu::m_EXIT)->m_label->m_tint->m_alpha, 0) << "no hover either";

    Click(Middle(menu_->m_optionsModal->m_closeButton));
    ASSERT_EQ(menu_->m_currentModal, nullptr);
    EXPECT_EQ(menu_->m_menuMode, Menu::m_MENU) << "closing leaves the menu as it is";
    // The same click that did nothing before now quits, so it was the open dialog that held it
    // back and not a badly aimed pointer.
    ClickButton(Menu::m_EXIT);
    EXPECT_EQ(host_.quits, 1);
}

TEST_F(MainMenuStates, AHoveredButtonsLabelTurnsGrey) {
    host_.initialized = true;
    ToMenu();
    const Ref<c_ZelGuiShape>& options = menu_->m_buttons.at(Menu::m_OPTIONS);
    const c_Vector2 at = Middle(options);
    Move(at.p_x(), at.p_y());
    Update();
    EXPECT_FLOAT_EQ(options->m_label->m_tint->m_alpha, 1);
    EXPECT_FLOAT_EQ(options->m_label->m_tint->p_r(), 0.65f);
    EXPECT_FLOAT_EQ(menu_->m_buttons.at(Menu::m_EXIT)->m_label->m_tint->m_alpha, 0);
    // This corner is clear of the buttons. A single frame takes the tint's alpha from 1 back to 0,
    // so the grey goes without a fade.
    Move(5, 5);
    Update();
    EXPECT_FLOAT_EQ(options->m_label->m_tint->m_alpha, 0);
}
