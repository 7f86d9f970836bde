// The pool choice dialog against the HTTPS stub and the fake pool client:
// what the player types, what is asked of the pool and what the dialog
// answers; which answers mean that a pool exists; the time-out.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "geom/timer.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "pool/bucketmodal.h"
#include "tests/pool/pool_dialog_fixture.h"
#include "tests/pool/pool_fixture.h"
#include "tests/support/param_names.h"

namespace {

constexpr float kEnterX = 500 - c_EggModal::m_PAIR_X, kCancelX = 500 + c_EggModal::m_PAIR_X;
constexpr float kButtonsY = 400 + c_EggModal::m_BUTTON_Y;

class BucketDialog : public vt_test::PoolDialogTest {
protected:
    void SetUp() override {
        PoolDialogTest::SetUp();
        dialog = c_BucketModal::m_new();
    }
    void TearDown() override {
        dialog.reset();
        PoolDialogTest::TearDown();
    }
    void Open(const std::string& pool) {
        dialog->p_Open3(pool);
        dialog->p_Activate();
        UpdateModal(*dialog);
    }
    // "type:T" types T; "enter", "esc"; "ok" and "cancel" click the buttons;
    // "answer" updates until the check has ended.
    void Run(const std::string& script) {
        std::stringstream ops(script);
        for (std::string op; ops >> op;) {
            if (op.rfind("type:", 0) == 0) Type(*dialog, op.substr(5));
            else if (op == "enter") Key(*dialog, kKeyEnter);
            else if (op == "esc") Key(*dialog, kKeyEscape);
            else if (op == "ok") ClickAt(*dialog, kEnterX, kButtonsY);
            else if (op == "cancel") ClickAt(*dialog, kCancelX, kButtonsY);
            else if (op == "answer") {
                EXPECT_TRUE(UpdateUntil(*dialog, [&] { return dialog->m_status != c_BucketModal::m_STATUS_CHECKING; }));
            }
        }
    }
    std::string Prompt() const { return dialog->m_prompt->m_text; }

    Ref<c_BucketModal> dialog;
};

struct StubCase {
    const char* name;
    const char* opened;  // the pool the dialog opens with
    const char* script;
    const char* shown;    // the box's text at the end
    const char* outcome;  // the results, "" none, "open"
    int32_t status;       // while open
    const char* sent;     // the pool whose existence was asked, "" none
};

void PrintTo(const StubCase& c, std::ostream* os) { *os << c.name << ": " << c.script; }

class BucketDialogStub : public BucketDialog, public testing::WithParamInterface<StubCase> {};

TEST_P(BucketDialogStub, AsksThePoolOnlyForAnAcceptedName) {
    const StubCase& c = GetParam();
    // The seeded object makes the pool "mixed-case.1" exist.
    if (!StartStub(vt_test::PoolStub::Options().Seeds({Bucket("mixed-case.1") + "/x.json=[]"})))
        GTEST_SKIP() << vt_test::PoolStubMissing();
    Open(c.opened);
    Run(c.script);
    EXPECT_EQ(dialog->m_textBox->m_text, c.shown);
    EXPECT_EQ(Outcome(*dialog), c.outcome);
    if (dialog->m_active) {
        EXPECT_EQ(dialog->m_status, c.status);
    }
    const auto asked = stub->Entries("request");
    if (std::string(c.sent).empty()) {
        EXPECT_TRUE(asked.empty()) << "nothing is sent";
    } else {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0]->p_GetString("kind"), "bucket");
        EXPECT_EQ(asked[0]->p_GetString("bucket"), Bucket(c.sent));
        // No frame time passed: the pool's answer decided, not the time-out.
        EXPECT_EQ(dialog->m_timeout->m_remaining, c_BucketModal::m_TIMEOUT_MS);
    }
}

const StubCase kStubCases[] = {
    {"EmptyChoosesThePublicPoolUnasked", "", "enter", "", "bucket=teskinals", 0, ""},
    {"TheEnterButtonAsksToo", "pooltest", "ok answer", "POOLTEST", "bucket=pooltest", 0, "pooltest"},
    {"MixedCaseShowsCapitalsAndSendsLowerCase", "", "type:MiXed-Case.1 enter answer", "MIXED-CASE.1",
     "bucket=mixed-case.1", 0, "mixed-case.1"},
    {"ThePoolTheDialogOpensWithIsAsked", "PoolTest", "enter answer", "POOLTEST", "bucket=pooltest", 0, "pooltest"},
    {"AMissingPoolFailsOnTheAnswer", "", "type:nopool enter answer", "NOPOOL", "open", 2, "nopool"},
    {"ARefusedNameFailsUnsent", "", "type:a?b enter", "A?B", "open", 2, ""},
    {"ASlashFailsUnsent", "", "type:a/b enter", "A/B", "open", 2, ""},
    {"DotsAloneFailUnsent", "", "type:.. enter", "..", "open", 2, ""},
    {"ALeadingDotFailsUnsent", "", "type:.x ok", ".X", "open", 2, ""},
    {"EscapeReturnsNothing", "", "type:pooltest esc", "POOLTEST", "", 0, ""},
    {"CancelReturnsNothing", "", "type:pooltest cancel", "POOLTEST", "", 0, ""},
    {"AFailedCheckMayBeTriedAgain", "", "type:nopool enter answer esc", "NOPOOL", "", 0, "nopool"},
};

INSTANTIATE_TEST_SUITE_P(Script, BucketDialogStub, testing::ValuesIn(kStubCases), vt_test::NameOf(&StubCase::name));

// The file dialog makes its pool dialog as it is made itself, long before
// the player opens it: a dialog only made leaves the keyboard to its owner.
TEST_F(BucketDialog, ADialogOnlyMadeLeavesTheKeyboardAlone) {
    c_Key::m_ClearFocus();
    const Ref<c_BucketModal> made = c_BucketModal::m_new();
    EXPECT_EQ(c_Key::m_main->m_focus, "");
    EXPECT_EQ(made->m_status, c_BucketModal::m_STATUS_READY);
}

TEST_F(BucketDialog, OpensWithThePoolInCapitalsAndTheHint) {
    // The file dialog's box may hold the keyboard when this one opens.
    c_Key::m_FocusOn("the file dialog's box");
    Open("Private");
    EXPECT_EQ(c_Key::m_main->m_focus, dialog->m_textBox->m_focusOwner) << "typed letters are no hotkeys";
    EXPECT_EQ(dialog->m_textBox->m_text, "PRIVATE");
    EXPECT_EQ(dialog->m_textBox->m_caret, 7);
    EXPECT_EQ(dialog->m_textBox->m_placeholder, "server name");
    EXPECT_EQ(dialog->m_textBox->m_maxChars, 20);
    EXPECT_EQ(Prompt(), "Enter a server name to save/load from a private pool of creatures.");
    EXPECT_EQ(dialog->p_GetPoolName(), "private");
    Type(*dialog, " 123456789012345");
    EXPECT_EQ(dialog->m_textBox->m_text, "PRIVATE1234567890123") << "no blank, at most 20 characters";
    Key(*dialog, kKeyEscape);
    EXPECT_EQ(Outcome(*dialog), "");
    EXPECT_EQ(c_Key::m_main->m_focus, "") << "the keyboard is free again";
}

// The answer decides, whatever the text holds: only a 200 whose "kind" is
// the bucket kind finds the pool.
struct AnswerCase {
    const char* name;
    int32_t status;
    const char* body;
    bool found;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name << ": " << c.status << " " << c.body; }

class BucketDialogAnswers : public BucketDialog, public testing::WithParamInterface<AnswerCase> {};

TEST_P(BucketDialogAnswers, OnlyABucketFoundCloses) {
    const AnswerCase& c = GetParam();
    auto fake = bb_New<vt_test::FakePoolServer>();
    c_CreatureServer::m_main = fake;
    c_Options::m_Set2(c_Options::m_POOL_CONTACT, "help@pool.test", false);
    Open("");
    Run("type:Private enter");
    ASSERT_EQ(fake->sent.size(), 1u);
    EXPECT_EQ(fake->sent[0].kind, "exists");
    EXPECT_EQ(fake->sent[0].pool, "private");
    EXPECT_EQ(dialog->m_status, c_BucketModal::m_STATUS_CHECKING);
    fake->Finish(fake->sent[0].request, c.status, c.body);
    UpdateModal(*dialog);
    EXPECT_EQ(Outcome(*dialog), c.found ? "bucket=private" : "open");
    if (!c.found) {
        EXPECT_EQ(dialog->m_status, c_BucketModal::m_STATUS_FAILED);
        EXPECT_EQ(Prompt(), "Something went wrong. Please try again or email help@pool.test");
        EXPECT_EQ(dialog->m_existsRequest, nullptr);
    }
}

const AnswerCase kAnswerCases[] = {
    {"Bucket", 200, R"({"kind":"storage#bucket","name":"private.stub.test"})", true},
    {"NotFoundHoldingTheKind", 404, R"({"kind":"storage#bucket","error":{"code":404}})", false},
    {"ServerErrorHoldingTheKind", 500, R"({"kind":"storage#bucket"})", false},
    {"KindElsewhere", 200, R"({"kind":"storage#objects","note":"storage#bucket"})", false},
    {"KindNotText", 200, R"({"kind":["storage#bucket"]})", false},
    {"NotJson", 200, "storage#bucket", false},
    {"NoAnswer", 0, "", false},
};

INSTANTIATE_TEST_SUITE_P(Answer, BucketDialogAnswers, testing::ValuesIn(kAnswerCases),
                         vt_test::NameOf(&AnswerCase::name));

TEST_F(BucketDialog, WhileCheckingThePromptFlashesAndEnterIsOff) {
    auto fake = bb_New<vt_test::FakePoolServer>();
    c_CreatureServer::m_main = fake;
    Open("pooltest");
    Key(*dialog, kKeyEnter);
    ASSERT_EQ(dialog->m_status, c_BucketModal::m_STATUS_CHECKING);
    EXPECT_FALSE(dialog->m_textBox->m_focused);
    for (bool flash : {true, false}) {
        c_Rotator::m_flash = flash;
        UpdateModal(*dialog);
        EXPECT_EQ(Prompt(), flash ? ">_-" : "-_<");
    }
    Key(*dialog, kKeyEnter);
    ClickAt(*dialog, kEnterX, kButtonsY);
    EXPECT_EQ(fake->sent.size(), 1u) << "Enter waits for the answer";
    Type(*dialog, "x");
    EXPECT_EQ(dialog->m_textBox->m_text, "POOLTEST") << "the box takes no typing meanwhile";
}

// No answer within 16 s of frame time fails; 1 ms less still waits.
TEST_F(BucketDialog, NoAnswerWithinSixteenSecondsFails) {
    auto fake = bb_New<vt_test::FakePoolServer>();
    c_CreatureServer::m_main = fake;
    Open("pooltest");
    Key(*dialog, kKeyEnter);
    c_TimeKeeper::m_main->m_delta = c_BucketModal::m_TIMEOUT_MS - 1;
    UpdateModal(*dialog);
    EXPECT_EQ(dialog->m_status, c_BucketModal::m_STATUS_CHECKING);
    c_TimeKeeper::m_main->m_delta = 1;
    UpdateModal(*dialog);
    c_TimeKeeper::m_main->m_delta = 0;
    EXPECT_EQ(dialog->m_status, c_BucketModal::m_STATUS_FAILED);
    EXPECT_TRUE(dialog->m_textBox->m_focused);
    // A late answer changes nothing; a new check starts the full time again.
    fake->Finish(fake->sent[0].request, 200, R"({"kind":"storage#bucket"})");
    UpdateModal(*dialog);
    EXPECT_EQ(Outcome(*dialog), "open");
    Key(*dialog, kKeyEnter);
    ASSERT_EQ(fake->sent.size(), 2u);
    EXPECT_EQ(dialog->m_timeout->m_remaining, c_BucketModal::m_TIMEOUT_MS);
}

TEST_F(BucketDialog, WithoutAPoolClientTheCheckFailsAtOnce) {
    c_CreatureServer::m_main = nullptr;
    Open("pooltest");
    Key(*dialog, kKeyEnter);
    EXPECT_EQ(dialog->m_status, c_BucketModal::m_STATUS_FAILED);
    Key(*dialog, kKeyEscape);
    EXPECT_EQ(Outcome(*dialog), "");
}

// A slow pool: Escape while asking closes with no result, and the answer
// arriving later does not reopen or answer anything.
TEST_F(BucketDialog, EscapeWhileCheckingKeepsThePool) {
    if (!StartStub(vt_test::PoolStub::Options().Mode("delay").DelayMs(400))) GTEST_SKIP() << vt_test::PoolStubMissing();
    Open("pooltest");
    Key(*dialog, kKeyEnter);
    ASSERT_EQ(dialog->m_status, c_BucketModal::m_STATUS_CHECKING);
    ASSERT_TRUE(stub->WaitForEntries("request", 1));
    Key(*dialog, kKeyEscape);
    EXPECT_EQ(Outcome(*dialog), "");
    ASSERT_TRUE(stub->WaitForEntries("answered", 1));
    UpdateModal(*dialog);
    EXPECT_EQ(Outcome(*dialog), "");
    EXPECT_EQ(dialog->m_existsRequest, nullptr);
    // Opened again it starts afresh.
    Open("");
    EXPECT_EQ(dialog->m_status, c_BucketModal::m_STATUS_READY);
    EXPECT_EQ(dialog->m_textBox->m_text, "");
}

}  // namespace
