// The file dialog against the pool's HTTPS stub: uploads, the refusal of a
// name the pool lists, a failed upload, loads, deletes and names the pool
// lists that no creature may have.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "tests/pool/filemodal_fixture.h"
#include "tests/pool/pool_fixture.h"
#include "tests/pool/pool_stub_fixture.h"
#include "tests/support/param_names.h"

namespace {

// The headless dialog as a part of a stub test.
class DialogHarness : public vt_test::FileDialog {
public:
    void TestBody() override {}
    using FileDialog::clickAt;
    using FileDialog::clickElement;
    using FileDialog::clickRow;
    using FileDialog::dialog_;
    using FileDialog::folder_;
    using FileDialog::key;
    using FileDialog::listed;
    using FileDialog::outcome;
    using FileDialog::SetUp;
    using FileDialog::tapAt;
    using FileDialog::TearDown;
    using FileDialog::typeText;
    using FileDialog::updateDialog;
};

struct PoolCase {
    const char* name;
    // Objects of the test pool ("NAME=TEXT").
    std::vector<std::string> seeds;
    // "online", "tab", "type:T", "enter", "esc", "key" (any key), "tap" (a
    // press and release in one update off every button), "row:N"
    // (a click on the row of N), "done" (updates until no request is
    // awaited), "fail" (the stub answers 500 from now on).
    const char* script;
    const char* outcome;  // the results, "" closed without any, "open"
    const char* line;     // the results panel's first line when open
    int uploads;
    int refusedLines;  // how often "Cannot directly overwrite server creatures!" was logged
};

void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name << ": " << c.script; }

// The dialog over the test pool, with the shipped jetter as the player
// creature to upload.
class FileDialogPoolTest : public vt_test::PoolStubTest {
protected:
    void SetUp() override {
        ui.SetUp();
        PoolStubTest::SetUp();
        if (IsSkipped()) return;
        c_Options::m_Set2(c_Options::m_POOL, kPool, false);
        screen = std::make_unique<vt_test::StandInScreen>();
        screen->SetPlayer("jetter");
        service = c_PlayerSaveLoadHelper::m_new(screen.get());
        ui.dialog_->m_saveLoad = service;
    }
    void TearDown() override {
        PoolStubTest::TearDown();
        service.reset();
        screen.reset();
        ui.TearDown();
    }
    // One update of the game: the frame clock, the pool's requests, the dialog.
    void step(int32_t ms = 16) {
        Update(ms);
        c_CreatureServer::m_Update();
        if (service) service->p_CheckSaveLoad();
        ui.updateDialog();
    }
    // Updates until done() holds; false when it never does.
    bool until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(vt_test::kPoolStubWaitSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            step();
        }
        return true;
    }
    void open() {
        ui.dialog_->p_Open2("creatures/", "", false, ".json", 2);
        ASSERT_TRUE(until([] { return c_CreatureEntryHelper::m_IsFetchSuccessful(); }));
    }
    // Requests the stub got for one object (not name lists) by method.
    int objectRequests(const std::string& method) const {
        int n = 0;
        for (const auto& e : stub->Entries("request"))
            n += e->p_GetString("method") == method && !e->p_GetString("object").empty();
        return n;
    }
    void run(const std::string& text) {
        std::stringstream script(text);
        for (std::string op; script >> op;) {
            if (op == "online") {
                ui.clickAt(500 + c_FileModalSelector::m_TOGGLE_X, 400 + c_FileModalSelector::m_TOGGLE_Y);
                step();
            } else if (op == "tab") {
                ui.key(kKeyTab);
            } else if (op.rfind("type:", 0) == 0) {
                ui.typeText(op.substr(5));
            } else if (op == "enter") {
                ui.key(kKeyEnter);
            } else if (op == "esc") {
                ui.key(kKeyEscape);
            } else if (op == "key") {
                ui.typeText("q");
            } else if (op == "tap") {
                ui.tapAt(20, 20);
            } else if (op.rfind("row:", 0) == 0) {
                ui.clickRow(op.substr(4));
            } else if (op == "done") {
                ASSERT_TRUE(until([&] { return ui.dialog_->m_state != c_FileModal::m_STATE_WAITING; }));
                step();
            } else if (op == "fail") {
                stub.reset();
                StartStub(vt_test::PoolStub::Options().Mode("status").Status(500));
            }
        }
    }

    DialogHarness ui;
    std::unique_ptr<vt_test::StandInScreen> screen;
    Ref<c_PlayerSaveLoadHelper> service;
};

class FileDialogPool : public FileDialogPoolTest, public testing::WithParamInterface<PoolCase> {};

TEST_P(FileDialogPool, UploadsLoadsAndRefuses) {
    const PoolCase& c = GetParam();
    vt_test::PoolStub::Options options;
    for (const std::string& s : c.seeds) options.seeds.push_back(Bucket(kPool) + "/" + s);
    StartStub(options);
    open();
    run(c.script);
    EXPECT_EQ(ui.outcome(), c.outcome);
    if (ui.dialog_->m_active) {
        EXPECT_EQ(ui.dialog_->m_state == c_FileModal::m_STATE_SAVE || ui.dialog_->m_state == c_FileModal::m_STATE_LOAD
                      ? ""
                      : ui.dialog_->m_resultsPanel->m_lines[0]->m_text,
                  c.line);
    }
    EXPECT_EQ(objectRequests("POST"), c.uploads);
    EXPECT_EQ(objectRequests("GET"), 0) << "the dialog itself downloads nothing";
    EXPECT_EQ(objectRequests("DELETE"), 0);
    EXPECT_EQ(Count(c_FileModal::m_NO_POOL_OVERWRITE), c.refusedLines);
}

const PoolCase kPoolCases[] = {
    {"ANewNameUploadsOnce", {}, "online type:bob enter done", "open", "Saved ONLINE as 'bob'!", 1, 0},
    {"AnyKeyAfterTheUploadCloses", {}, "online type:bob enter done key", "remote=yes", "", 1, 0},
    {"ATapAfterTheUploadCloses", {}, "online type:bob enter done tap", "remote=yes", "", 1, 0},
    {"AListedNameIsNotOffered", {"bob.json=[]"}, "online type:bob enter", "open", "", 0, 0},
    {"AListedNamePickedTwiceIsRefused",
     {"bob.json=[]"},
     "online row:bob row:bob",
     "open",
     "Failed to save as 'bob'.",
     0,
     1},
    {"AFailedUploadShowsFailure", {}, "online fail type:bob enter done", "open", "Failed to save as 'bob'.", 1, 0},
    {"TheSelectorComesBackAfterAFailure", {}, "online fail type:bob enter done key", "open", "", 1, 0},
    {"EscapeOnOnlineReturnsOnlyRemote", {}, "online type:bob esc", "remote=yes", "", 0, 0},
    {"LoadingAListedNameReturnsIt", {"pal.json=[]"}, "online tab row:pal row:pal", "load=pal;remote=yes", "", 0, 0},
    {"AListedQuestionMarkIsRefused",
     {"x?y.json=[]"},
     "online tab row:x?y row:x?y",
     "open",
     "Failed to save as 'x?y'.",
     0,
     0},
    {"AListedQuoteIsRefused",
     {"it's.json=[]"},
     "online tab row:it's row:it's",
     "open",
     "Failed to save as 'it's'.",
     0,
     0},
    {"AListedHiddenNameIsRefused", {".x.json=[]"}, "online tab row:.x row:.x", "open", "Failed to save as '.x'.", 0, 0},
    {"AListedCapitalIsRefused", {"Bob.json=[]"}, "online row:Bob row:Bob", "open", "Failed to save as 'Bob'.", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Script, FileDialogPool, testing::ValuesIn(kPoolCases), vt_test::NameOf(&PoolCase::name));

// The pool's list changed under the open dialog (another player saved
// "bob" and took "amy" away) and the rows still show the old name: saving
// under "bob" is refused by the pool's list although no row shows it, and no
// upload reaches the pool.
TEST_F(FileDialogPoolTest, SavingUnderANameThePoolListsButNoRowShowsIsRefused) {
    StartStub(vt_test::PoolStub::Options().Seeds(std::vector<std::string>{Bucket(kPool) + "/amy.json=[]"}));
    open();
    run("online");
    ASSERT_TRUE(Finish(c_CreatureServer::m_SendSaveCreatureRequest("bob", "[]", kPool)));
    ASSERT_TRUE(Finish(c_CreatureServer::m_SendDeleteCreatureRequest("amy", kPool)));
    c_CreatureEntryHelper::m_Refetch();
    ASSERT_TRUE(until([] {
        return c_CreatureEntryHelper::m_IsFetchSuccessful() &&
               c_CreatureEntryHelper::m_main->m_names == std::vector<std::string>{"bob"};
    }));
    EXPECT_FALSE(ui.dialog_->m_selector->p_ShownRow("bob")) << "no row shows the name";
    const int uploads = objectRequests("POST");
    run("type:bob enter");
    step();
    EXPECT_EQ(ui.dialog_->m_state, c_FileModal::m_STATE_FAILED);
    EXPECT_EQ(ui.dialog_->m_resultsPanel->m_lines[0]->m_text, "Failed to save as 'bob'.");
    EXPECT_EQ(Count(c_FileModal::m_NO_POOL_OVERWRITE), 1);
    EXPECT_FALSE(ui.dialog_->m_uploadRequest);
    EXPECT_EQ(bb_httpclient_InFlight(), 0) << "nothing is on its way to the pool";
    EXPECT_EQ(objectRequests("POST"), uploads);
}

TEST_F(FileDialogPoolTest, ADeleteAsksDeletesOnceAndListsThePoolAnew) {
    StartStub(vt_test::PoolStub::Options().Seeds({Bucket(kPool) + "/pal.json=[]", Bucket(kPool) + "/bob.json=[]"}));
    open();
    run("online type:pal");
    ASSERT_EQ(ui.listed(), "bob,pal");
    ui.clickElement(ui.dialog_->m_selector->m_deleteButton);
    ASSERT_TRUE(ui.dialog_->m_confirm->m_active);
    EXPECT_EQ(ui.dialog_->m_confirm->m_questionLabel->m_text, "Delete creature pal from the server?");
    ui.clickAt(355, 400);
    EXPECT_EQ(ui.dialog_->m_state, c_FileModal::m_STATE_WAITING);
    ASSERT_TRUE(until([&] { return !ui.dialog_->m_deleteRequest; }));
    EXPECT_EQ(objectRequests("DELETE"), 1);
    // The names are asked for again a moment after the delete finished.
    step(c_FileModal::m_REFETCH_DELAY_MS);
    ASSERT_TRUE(until([&] {
        return ui.dialog_->m_state == c_FileModal::m_STATE_SAVE && c_CreatureEntryHelper::m_IsFetchSuccessful();
    }));
    step();
    EXPECT_EQ(ui.listed(), "bob");
    EXPECT_EQ(objectRequests("DELETE"), 1);
    EXPECT_EQ(ui.outcome(), "open");
}

// An upload left waiting by Escape finishes while a later opening waits for
// a slow delete: its outcome is not shown there.
TEST_F(FileDialogPoolTest, AnUploadLeftByEscapeIsNotReportedLater) {
    StartStub(vt_test::PoolStub::Options().Seeds({Bucket(kPool) + "/wait-1500.json=[]"}));
    open();
    run("online type:wait-300 enter");
    ASSERT_EQ(ui.dialog_->m_state, c_FileModal::m_STATE_WAITING);
    run("esc");
    ASSERT_EQ(ui.outcome(), "remote=yes");
    open();
    run("type:wait-1500");
    ui.clickElement(ui.dialog_->m_selector->m_deleteButton);
    ui.clickAt(355, 400);
    ASSERT_EQ(ui.dialog_->m_state, c_FileModal::m_STATE_WAITING);
    bool shown = false;
    ASSERT_TRUE(until([&] {
        shown = shown || ui.dialog_->m_state == c_FileModal::m_STATE_SAVED ||
                ui.dialog_->m_state == c_FileModal::m_STATE_FAILED;
        return shown || ui.dialog_->m_state == c_FileModal::m_STATE_SAVE;
    }));
    EXPECT_FALSE(shown);
    EXPECT_EQ(objectRequests("POST"), 1);
    EXPECT_EQ(objectRequests("DELETE"), 1);
}

}  // namespace
