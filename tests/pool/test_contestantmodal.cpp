// The race set-up dialog and its creature select buttons, with the fake pool
// client and a temporary save folder: when "Go!" takes effect, what the
// level gets for each slot, downloads that end well or badly, "X", names
// the buttons refuse, and leaving. A select button's file dialog is
// answered the way the file dialog answers: through its results map.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "engine/image2.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextcolumn.h"
#include "pool/contestantmodal.h"
#include "pool/creatureselectbutton.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "scene2d/asset.h"
#include "tests/pool/pool_dialog_fixture.h"
#include "tests/pool/pool_fixture.h"
#include "tests/support/param_names.h"

namespace {

// Centres on the 1000 by 800 device.
constexpr float kGoX = 500 - c_EggModal::m_PAIR_X, kCancelX = 500 + c_EggModal::m_PAIR_X;
constexpr float kButtonsY = 400 + c_EggModal::m_BUTTON_Y;
constexpr float kYesX = 355, kYesY = 400;

float SlotX(int slot) { return 500 + (slot % 2 == 0 ? -1 : 1) * c_ContestantModal::m_SLOT_X; }
float SlotY(int slot) { return 400 + (slot < 2 ? c_ContestantModal::m_TOP_Y : c_ContestantModal::m_BOTTOM_Y); }
// The "X" sits 30 pixels inside the right edge.
float ClearX(int slot) {
    return SlotX(slot) + c_ContestantModal::m_BUTTON_W / 2 - c_CreatureSelectButton::m_CLEAR_INSET;
}

// What the pool serves for a download of 200: a creature the reader takes.
const std::string kServed = "drifter";

class RaceSetup : public vt_test::PoolDialogTest {
protected:
    void SetUp() override {
        PoolDialogTest::SetUp();
        vt_test::ForgetScripts();
        folder = std::make_unique<vt_test::TempSaveFolder>("race");
        fake = bb_New<vt_test::FakePoolServer>();
        c_CreatureServer::m_main = fake;
        c_Rotator::m_flash = true;
        modal = c_ContestantModal::m_new();
        modal->p_Activate();
        UpdateModal(*modal);
    }
    void TearDown() override {
        modal.reset();
        c_Asset::m_ClearTXT(folder->Root().string());
        folder.reset();
        vt_test::ForgetScripts();
        PoolDialogTest::TearDown();
    }

    // The slot's button is clicked and its file dialog answers with the map
    // ("key=value,..."; "" an empty map).
    void Answer(int slot, const std::string& map) {
        ClickAt(*modal, SlotX(slot), SlotY(slot));
        ASSERT_TRUE(modal->m_fileDialog->m_active) << "slot " << slot << " opens the file dialog";
        auto results = bb_New<t_ResultMap>();
        std::stringstream pairs(map);
        for (std::string pair; std::getline(pairs, pair, ',');) {
            const size_t eq = pair.find('=');
            (*results)[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        modal->m_fileDialog->p_Deactivate(results);
        UpdateModal(*modal);
    }
    // The "X" fades in once the slot holds a creature; the player points at
    // it and clicks.
    void ClickClear(int slot) {
        move(ClearX(slot), SlotY(slot));
        for (int i = 0; i < 30; ++i) UpdateModal(*modal);
        ClickAt(*modal, ClearX(slot), SlotY(slot));
    }
    // Finishes the newest download of the name.
    void Finish(const std::string& name, int32_t status) {
        for (auto it = fake->sent.rbegin(); it != fake->sent.rend(); ++it) {
            if (it->kind != "load" || it->name != name) continue;
            const std::string body = status != 200    ? "<html>404 Not Found</html>"
                                     : name == "junk" ? "[1,2,3]"
                                                      : Shipped(kServed);
            fake->Finish(it->request, status, body);
            UpdateModal(*modal);
            return;
        }
        ADD_FAILURE() << "no download of " << name;
    }
    // "disc:S:NAME", "pool:S:NAME" choose; "keep:S" and "keeppool:S" answer
    // without "load" (the second with "remote"); "done:NAME:STATUS" ends a
    // download; "x:S" clicks the slot's "X"; "enter", "go", "esc", "cancel",
    // "yes".
    void Run(const std::string& script) {
        std::stringstream ops(script);
        for (std::string op; ops >> op;) {
            std::stringstream parts(op);
            std::string verb, a, b;
            std::getline(parts, verb, ':');
            std::getline(parts, a, ':');
            std::getline(parts, b, ':');
            if (verb == "disc") Answer(std::stoi(a), "load=" + b);
            else if (verb == "pool") Answer(std::stoi(a), "load=" + b + ",remote=yes");
            else if (verb == "keep") Answer(std::stoi(a), "");
            else if (verb == "keeppool") Answer(std::stoi(a), "remote=yes");
            else if (verb == "done") Finish(a, std::stoi(b));
            else if (verb == "x") ClickClear(std::stoi(a));
            else if (verb == "enter") Key(*modal, kKeyEnter);
            else if (verb == "go") ClickAt(*modal, kGoX, kButtonsY);
            else if (verb == "esc") Key(*modal, kKeyEscape);
            else if (verb == "cancel") ClickAt(*modal, kCancelX, kButtonsY);
            else if (verb == "yes") ClickAt(*modal, kYesX, kYesY);
            else ADD_FAILURE() << "unknown step " << op;
        }
    }
    static std::string Shipped(const std::string& name) { return vt_test::ShippedCreature(name); }
    std::string Captions() const {
        std::string out;
        for (const auto& button : modal->m_buttons) out += (out.empty() ? "" : "|") + button->m_caption->m_text;
        return out;
    }
    int Downloads() const {
        int n = 0;
        for (const auto& s : fake->sent) n += s.kind == "load";
        return n;
    }

    std::unique_ptr<vt_test::TempSaveFolder> folder;
    Ref<vt_test::FakePoolServer> fake;
    Ref<c_ContestantModal> modal;
};

struct RaceCase {
    const char* name;
    const char* script;
    // "open" while the dialog is up, else the four names "a|b|c|d".
    const char* outcome;
    bool goEnabled;        // at the end, while open
    std::string captions;  // the four captions
    int downloads;         // pool downloads sent
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name << ": " << c.script; }

class RaceSetupScript : public RaceSetup, public testing::WithParamInterface<RaceCase> {};

// An empty slot's caption.
const std::string kEmpty = "< load creature >";

TEST_P(RaceSetupScript, GoTakesOnlyReadyCreatures) {
    const RaceCase& c = GetParam();
    Run(c.script);
    if (!modal->m_active) {
        ASSERT_NE(modal->m_results, nullptr);
        std::string names;
        for (int i = 0; i < c_ContestantModal::m_SLOTS; ++i) {
            const std::string slot = std::to_string(i);
            const std::string name = modal->m_results->at("contestant" + slot);
            const std::string json = modal->m_results->at("contestantjson" + slot);
            names += (i ? "|" : "") + name;
            // Disc creatures are the shipped ones; the pool serves kServed.
            const std::string want = name.empty() ? "" : name == "bob" ? Shipped(kServed) : Shipped(name);
            EXPECT_EQ(json, want) << "slot " << i;
        }
        EXPECT_EQ(names, std::string(c.outcome));
        EXPECT_TRUE(modal->p_TakeChosen()) << "the owner raises the level event";
        EXPECT_FALSE(modal->p_TakeChosen()) << "once";
    } else {
        EXPECT_EQ(std::string("open"), c.outcome);
        EXPECT_EQ(modal->m_enterButton->m_button->m_enabled, c.goEnabled);
        EXPECT_FALSE(modal->p_TakeChosen());
    }
    EXPECT_EQ(Captions(), c.captions);
    EXPECT_EQ(Downloads(), c.downloads);
    EXPECT_FALSE(modal->m_fileDialog->m_active) << "no click, \"X\" included, is left opening it";
    EXPECT_FALSE(modal->p_TakeLeave());
}

const RaceCase kRaceCases[] = {
    {"OneReadyKeepsGoOff", "disc:0:jetter enter go", "open", false, "jetter|" + kEmpty + "|" + kEmpty + "|" + kEmpty,
     0},
    {"TwoReadyGo", "disc:0:jetter disc:1:drifter go", "jetter|drifter||", false,
     "jetter|drifter|" + kEmpty + "|" + kEmpty, 0},
    {"EnterGoesToo", "disc:0:jetter disc:1:drifter enter", "jetter|drifter||", false,
     "jetter|drifter|" + kEmpty + "|" + kEmpty, 0},
    {"SlotsZeroAndThree", "disc:0:jetter disc:3:drifter go", "jetter|||drifter", false,
     "jetter|" + kEmpty + "|" + kEmpty + "|drifter", 0},
    {"ADownloadKeepsGoOff", "disc:0:jetter pool:1:bob enter go", "open", false,
     "jetter|" + std::string(">_-|") + kEmpty + "|" + kEmpty, 1},
    {"TheEndedDownloadLetsGo", "disc:0:jetter pool:1:bob done:bob:200 go", "jetter|bob||", false,
     "jetter|bob|" + kEmpty + "|" + kEmpty, 1},
    {"AFailedDownloadIsNotReady", "disc:0:jetter disc:2:drifter pool:1:bob done:bob:404 go", "open", false,
     "jetter|could not load bob|drifter|" + kEmpty, 1},
    {"ARefusedDownloadIsNotReady", "disc:0:jetter disc:2:drifter pool:1:junk done:junk:200 go", "open", false,
     "jetter|could not load junk|drifter|" + kEmpty, 1},
    {"XEmptiesTheFailedSlot", "disc:0:jetter disc:2:drifter pool:1:bob done:bob:404 x:1 go", "jetter||drifter|", false,
     "jetter|" + kEmpty + "|drifter|" + kEmpty, 1},
    {"XEmptiesASlot", "disc:0:jetter disc:1:drifter x:1", "open", false,
     "jetter|" + kEmpty + "|" + kEmpty + "|" + kEmpty, 0},
    {"AMissingDiscFileIsNotReady", "disc:0:jetter disc:1:nosuch", "open", false,
     "jetter|could not load nosuch|" + kEmpty + "|" + kEmpty, 0},
    {"AnAnswerWithoutLoadKeepsTheSlot", "pool:0:bob done:bob:200 keeppool:0 keep:0 disc:1:jetter go", "bob|jetter||",
     false, "bob|jetter|" + kEmpty + "|" + kEmpty, 1},
    {"CancellingOnOnlineRequestsNothing", "keeppool:0 keeppool:1", "open", false,
     kEmpty + "|" + kEmpty + "|" + kEmpty + "|" + kEmpty, 0},
    {"AnotherCreatureReplacesTheSlot", "disc:0:jetter pool:0:bob disc:0:drifter disc:1:jetter go", "drifter|jetter||",
     false, "drifter|jetter|" + kEmpty + "|" + kEmpty, 1},
    {"APoolNameWithAFolderIsRefusedUnsent", "pool:0:sub/bob disc:1:jetter", "open", false,
     "could not load sub/bob|jetter|" + kEmpty + "|" + kEmpty, 0},
    {"AParentFolderIsRefused", "disc:0:../jetter pool:1:../bob", "open", false,
     "could not load ../jetter|could not load ../bob|" + kEmpty + "|" + kEmpty, 0},
};

INSTANTIATE_TEST_SUITE_P(Script, RaceSetupScript, testing::ValuesIn(kRaceCases), vt_test::NameOf(&RaceCase::name));

TEST_F(RaceSetup, IsLaidOutInTwoRowsOfTwo) {
    EXPECT_EQ(modal->m_title->m_text, "Choose creatures to race");
    EXPECT_EQ(modal->m_enterButton->m_label->m_text, "Go!");
    EXPECT_EQ(modal->m_closeButton->m_label->m_text, "Cancel");
    for (int i = 0; i < c_ContestantModal::m_SLOTS; ++i) {
        const auto& button = modal->m_buttons[static_cast<size_t>(i)];
        const Ref<c_Vector2> at = button->p_GetDrawPos();
        EXPECT_FLOAT_EQ(at->p_x() + button->m_size->p_x() / 2, SlotX(i)) << i;
        EXPECT_FLOAT_EQ(at->p_y() + button->m_size->p_y() / 2, SlotY(i)) << i;
        EXPECT_FLOAT_EQ(button->m_size->p_x(), c_ContestantModal::m_BUTTON_W);
        EXPECT_EQ(button->m_fileDialog, modal->m_fileDialog) << "one file dialog for all";
    }
    // On the panel picture as it is drawn, every slot with its border stands
    // inside the gold rim.
    const std::string& path = c_EggModal::m_PANEL_PICTURE;
    const bool had = c_Asset::m_gfxMap.count(path) > 0;
    const Ref<c_Image2> before = had ? c_Asset::m_gfxMap[path] : nullptr;
    c_Asset::m_gfxMap[path] = c_Image2::m_StandIn(path);
    ASSERT_TRUE(c_Asset::m_gfxMap[path]);
    Ref<c_ContestantModal> drawn = c_ContestantModal::m_new();
    drawn->p_Activate();
    UpdateModal(*drawn);
    const Ref<c_Vector2> panel = drawn->m_panelGraphic->p_GetDrawPos();
    const float rim = c_EggModal::m_PANEL_RIM, border = c_CreatureSelectButton::m_BORDER;
    ASSERT_GT(drawn->m_panelGraphic->m_size->p_x(), 0);
    for (const auto& button : drawn->m_buttons) {
        const Ref<c_Vector2> at = button->p_GetDrawPos();
        EXPECT_GE(at->p_x() - border, panel->p_x() + rim);
        EXPECT_LE(at->p_x() + button->m_size->p_x() + border,
                  panel->p_x() + drawn->m_panelGraphic->m_size->p_x() - rim);
    }
    drawn.reset();
    if (had) c_Asset::m_gfxMap[path] = before;
    else c_Asset::m_gfxMap.erase(path);
}

// The file dialog opens as a forced load over the creature files, and only
// the button that opened it takes its answer.
TEST_F(RaceSetup, TheOpeningButtonTakesTheAnswer) {
    ClickAt(*modal, SlotX(2), SlotY(2));
    const c_FileModal& dialog = *modal->m_fileDialog;
    ASSERT_TRUE(dialog.m_active);
    EXPECT_TRUE(dialog.m_forcedLoad);
    EXPECT_EQ(dialog.m_folder, "creatures/");
    EXPECT_EQ(dialog.m_extension, ".json");
    EXPECT_EQ(dialog.m_source, 0);
    modal->m_fileDialog->p_Deactivate(bb_New<t_ResultMap>());
    UpdateModal(*modal);
    Answer(1, "load=jetter");
    EXPECT_EQ(modal->m_buttons[1]->m_creatureName, "jetter");
    EXPECT_EQ(modal->m_buttons[2]->m_creatureName, "");
}

// The race set-up offers as racers the creatures its file dialog lists: a
// refused copy kept beside a creature is none.
TEST_F(RaceSetup, OffersNoRefusedCopyAsARacer) {
    vt_test::WriteFile(folder->Root() / "creatures/mine.json", Shipped(kServed));
    vt_test::WriteFile(folder->Root() / "creatures/mine.refused.1.json", "[1,2,3]");
    ClickAt(*modal, SlotX(0), SlotY(0));
    ASSERT_TRUE(modal->m_fileDialog->m_active);
    UpdateModal(*modal);
    std::set<std::string> offered;
    for (const auto& row : modal->m_fileDialog->m_selector->m_list->m_entries) offered.insert(row->m_tag);
    EXPECT_EQ(offered.count("mine"), 1u);
    EXPECT_EQ(offered.count("jetter"), 1u) << "the shipped creatures too";
    EXPECT_EQ(offered.count("mine.refused.1"), 0u);
}

// Escape and "Cancel" ask whether to leave; no stays, yes closes with the
// map of the ready slots and asks the owner to leave, raising no event.
struct LeaveCase {
    const char* name;
    const char* script;
    bool open;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name << ": " << c.script; }

class RaceSetupLeave : public RaceSetup, public testing::WithParamInterface<LeaveCase> {};

TEST_P(RaceSetupLeave, AsksFirst) {
    const LeaveCase& c = GetParam();
    Run("disc:0:jetter pool:1:bob");
    Run(c.script);
    EXPECT_EQ(modal->m_active, c.open);
    EXPECT_FALSE(modal->p_TakeChosen());
    EXPECT_EQ(modal->p_TakeLeave(), !c.open);
    if (!c.open) {
        ASSERT_NE(modal->m_results, nullptr);
        EXPECT_EQ(modal->m_results->at("contestant0"), "jetter");
        EXPECT_EQ(modal->m_results->at("contestantjson0"), Shipped("jetter"));
        EXPECT_EQ(modal->m_results->at("contestant1"), "") << "a slot still downloading gives nothing";
        EXPECT_EQ(modal->m_results->at("contestantjson1"), "");
    }
}

const LeaveCase kLeaveCases[] = {
    {"EscapeThenYes", "esc yes", false},
    {"CancelThenYes", "cancel yes", false},
    {"EscapeTwiceStays", "esc esc", true},
    {"AnswerOnlyAsked", "esc", true},
};

INSTANTIATE_TEST_SUITE_P(Leave, RaceSetupLeave, testing::ValuesIn(kLeaveCases), vt_test::NameOf(&LeaveCase::name));

TEST_F(RaceSetup, EscapeAsksTheLeaveQuestion) {
    Key(*modal, kKeyEscape);
    ASSERT_TRUE(modal->m_confirm->m_active);
    EXPECT_EQ(modal->m_confirm->m_questionLabel->m_text, c_ContestantModal::m_LeaveQuestion());
    EXPECT_EQ(c_ContestantModal::m_LeaveQuestion(), "Return to the main menu?");
}

// A yes to the file dialog's own leave question (a forced load) leaves the
// race set-up too.
TEST_F(RaceSetup, LeavingFromTheFileDialogLeaves) {
    Run("disc:0:jetter");
    Answer(1, "exit=yes");
    EXPECT_FALSE(modal->m_active);
    EXPECT_TRUE(modal->p_TakeLeave());
    EXPECT_EQ(modal->m_results->at("contestant0"), "jetter");
    EXPECT_EQ(modal->m_buttons[1]->m_creatureName, "");
}

// A select button of its own (as the room editor's creature tool has):
// the flashing caption while downloading, and a text only once accepted.
TEST_F(RaceSetup, ADownloadFlashesAndItsTextComesOnlyWhenAccepted) {
    auto button = modal->m_buttons[0];
    button->p_Choose("bob", true);
    ASSERT_EQ(fake->sent.size(), 1u);
    EXPECT_EQ(fake->sent[0].name, "bob") << "the bare name: never an earlier download";
    EXPECT_EQ(fake->sent[0].pool, "teskinals");
    for (bool flash : {true, false}) {
        c_Rotator::m_flash = flash;
        UpdateModal(*modal);
        EXPECT_EQ(button->m_caption->m_text, flash ? ">_-" : "-_<");
        EXPECT_TRUE(button->p_IsLoading());
        EXPECT_FALSE(button->p_IsReady());
        EXPECT_EQ(button->p_GetCreatureJson(), "");
    }
    c_CreatureServer::m_main = nullptr;
    button->p_Choose("bob", true);
    EXPECT_TRUE(button->m_failed) << "no pool client: nothing would ever answer";
    EXPECT_FALSE(button->p_IsLoading());
}

}  // namespace
