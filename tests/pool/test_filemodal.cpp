// The save and load dialog driven by keys and clicks without a window: Enter
// in SAVE and LOAD, Tab, Escape and cancel, the toggle held on LOAD in a
// forced load whose Escape asks to leave, and the overwrite question.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "engine/data.h"
#include "gui/eggmodal.h"
#include "gui/zelguibutton.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitextcolumn.h"
#include "pool/bucketmodal.h"
#include "pool/creatureserver.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "pool/playersaveload.h"
#include "pool/profanityfilter.h"
#include "scene2d/asset.h"
#include "shell/options.h"
#include "tests/gui/gui_util.h"
#include "tests/pool/filemodal_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"
#include "tests/support/save_sandbox.h"

namespace {

using vt_test::FileDialog;

// One scripted run of the dialog. The script is split at white space, so a file name or typed text
// in it cannot hold a space. The question is compared along with the outcome because "open" alone
// would not tell a waiting dialog from one that has stopped to ask.
struct DialogCase {
    const char* name;
    bool forced;
    // "file:NAME" puts NAME.json into the save folder's creatures before the
    // dialog opens, "type:T"
    // types T; "tab", "enter", "esc"; "yes" and "no" click the question's
    // buttons, "cancel" the cancel button.
    const char* script;
    const char* outcome;   // the results, "" closed without any, "open"
    const char* question;  // the question shown at the end, "" none
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of DialogCase. Without it a failing case would be reported as the raw bytes of the struct.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name << ": " << c.script; }

class FileDialogKeys : public FileDialog, public testing::WithParamInterface<DialogCase> {};

// The script is walked twice. The first pass only writes the files, the second plays the input,
// where a "file:" word matches no branch and passes by. Each input step is followed by an update
// before the next one, so this test covers unhurried input; FileDialogQuickEnter covers keys that
// arrive together.
TEST_P(FileDialogKeys, AnswerThroughTheResults) {
    const DialogCase& c = GetParam();
    // Has to exist before the dialog opens, since the line counted at the end is logged by the
    // opening.
    vt_test::LogCapture log;
    // The folder is listed once per opening, so its files come first.
    std::stringstream files(c.script);
    // The substr(5) cuts off "file:", so "file:bob" writes creatures/bob.json. The content does
    // not matter here, because the dialog answers with a name and the test reads nothing back from
    // the file.
    for (std::string op; files >> op;)
        if (op.rfind("file:", 0) == 0) vt_test::WriteFile(*folder_ / ("creatures/" + op.substr(5) + ".json"), "[]");
    // The arguments are the folder, the name to start with, whether the load is forced, the
    // extension, and the source: 0 lists the data folder and the save folder, 1 only the data
    // folder, 2 only the save folder.
    dialog_->p_Open2("creatures/", "", c.forced, ".json", 0);
    updateDialog();
    std::stringstream script(c.script);
    for (std::string op; script >> op;) {
        if (op.rfind("type:", 0) == 0) {
            for (char ch : op.substr(5)) {
                bb_input_device->p_KeyEvent(kHostEventKeyChar, ch);
                updateDialog();
            }
        } else if (op == "tab") {
            key(kKeyTab);
        } else if (op == "enter") {
            key(kKeyEnter);
        } else if (op == "esc") {
            key(kKeyEscape);
        } else if (op == "yes") {
            clickAt(355, 400);  // the question's YES button on the 1000 by 800 device
        } else if (op == "no") {
            // NO mirrors YES about the middle of the 1000 pixel wide device: 500 - 145 = 355 and
            // 500 + 145 = 645.
            clickAt(645, 400);
        } else if (op == "cancel") {
            // The offsets count from the device centre at 500, 400. A forced load does not show
            // this button, so the same click must then hit nothing and leave the dialog open.
            clickAt(500 + c_EggModal::m_PAIR_X, 400 + c_EggModal::m_BUTTON_Y);
        }
    }
    EXPECT_EQ(outcome(), c.outcome);
    // The label is read only while the question is up. A question already answered or dismissed
    // counts as "", which is what the "esc esc" and "enter no" rows expect.
    EXPECT_EQ(dialog_->m_confirm->m_active ? dialog_->m_confirm->m_questionLabel->m_text : "", c.question);
    EXPECT_EQ(log.Count("opening file window for folder 'creatures/' and extension '.json'"), 1);
    if (!dialog_->m_active) {
        EXPECT_EQ(dialog_->m_textBox->m_text, "") << "the name box is emptied on closing";
    }
}

// "jetter" loads without a "file:" step because source 0 lists the data folder too, while "bob"
// has no row until "file:bob" writes one. That is why "tab type:bob enter" stays open in one row
// and gives "load=bob" in another. The "bobby" row shows that the overwrite question compares
// whole names: an existing "bob" does not make "bobby" ask.
const DialogCase kDialogCases[] = {
    {"EnterSaves", false, "type:bob enter", "save=bob", ""},
    {"TabThenEnterLoads", false, "tab type:jetter enter", "load=jetter", ""},
    {"LoadingANameNoRowCarriesIsNotOffered", false, "tab type:bob enter", "open", ""},
    {"TabTwiceSavesAgain", false, "tab tab type:bob enter", "save=bob", ""},
    {"EnterWithoutANameDoesNothing", false, "enter", "open", ""},
    {"EscapeClosesWithoutAName", false, "type:bob esc", "", ""},
    {"CancelClosesWithoutAName", false, "type:bob cancel", "", ""},
    {"ForcedLoadTabStaysOnLoad", true, "tab type:jetter enter", "load=jetter", ""},
    {"ForcedLoadEscapeAsksToLeave", true, "type:jetter esc", "open", "Return to the main menu?"},
    {"ForcedLoadLeavingAnsweredYes", true, "esc yes", "exit=yes", ""},
    {"ForcedLoadEscapeTwiceStays", true, "esc esc", "open", ""},
    {"ForcedLoadCancelClickIsNothing", true, "type:jetter cancel", "open", ""},
    {"SavingOverAFileAsks", false, "file:bob type:bob enter", "open", "Overwrite 'bob' on disc?"},
    {"OverwriteAnsweredYesSaves", false, "file:bob type:bob enter yes", "save=bob", ""},
    {"OverwriteAnsweredNoStaysOpen", false, "file:bob type:bob enter no", "open", ""},
    {"OverwriteEscapeIsNo", false, "file:bob type:bob enter esc", "open", ""},
    {"LoadingAnExistingFileDoesNotAsk", false, "file:bob tab type:bob enter", "load=bob", ""},
    {"ANewNameIsNotAsked", false, "file:bob type:bobby enter", "save=bobby", ""},
};

// The name field becomes the last part of the test's name, so within a table the names must differ
// and may hold only letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Script, FileDialogKeys, testing::ValuesIn(kDialogCases), vt_test::NameOf(&DialogCase::name));

// Opens the same dialog object twice, forced and then normal, to show that the hidden cancel
// button and the held toggle do not carry over into the next opening.
TEST_F(FileDialog, OpensWithTheDefaultNameAndAForcedLoadHasNoCancelButton) {
    // Source 2 lists only the save folder, so the file must be there: a load is offered only for a
    // name that has a row, and Enter would otherwise do nothing.
    vt_test::WriteFile(*folder_ / "creatures/jetter.json", "[]");
    vt_test::LogCapture log;
    dialog_->p_Open2("creatures/", "jetter", true, ".json", 2);
    updateDialog();
    EXPECT_EQ(dialog_->m_textBox->m_text, "jetter");
    EXPECT_EQ(dialog_->m_state, c_FileModal::m_STATE_LOAD);
    EXPECT_FALSE(dialog_->m_selector->m_closeButton->m_shown);
    EXPECT_EQ(dialog_->m_source, 2);
    key(kKeyEnter);
    EXPECT_EQ(outcome(), "load=jetter");
    // Opened again normally: the cancel button is back and the toggle free.
    dialog_->p_Open2("creatures/", "", false, ".json", 0);
    updateDialog();
    EXPECT_TRUE(dialog_->m_selector->m_closeButton->m_shown);
    // The mode does carry over from the forced opening, so the dialog comes up on LOAD and a
    // single Tab turns it to SAVE. Were the toggle still held, the state would stay LOAD.
    key(kKeyTab);
    EXPECT_EQ(dialog_->m_state, c_FileModal::m_STATE_SAVE);
}

// Maps the data folder to a folder of the test while it exists.
class DataFolderHost : public HostFiles {
public:
    // Keeps the host installed before and puts itself in its place as a raw pointer, so the object
    // must live as long as the dialog reads folders through it. Hosts that overlap must end in the
    // reverse order of their making, or the pointer restored would be the wrong one.
    explicit DataFolderHost(std::filesystem::path root) : root_(std::move(root)), saved_(bb_data_hostFiles) {
        bb_data_hostFiles = this;
    }
    ~DataFolderHost() override { bb_data_hostFiles = saved_; }
    // Cuts the data prefix off and hangs the rest under root_, so "creatures/a.json" behind the
    // prefix becomes root_/creatures/a.json. A path without the prefix comes back unchanged, which
    // keeps the save folder reachable while the host is installed.
    std::string PathToFilePath(const std::string& path) override {
        const std::string prefix = "mardovan://data/";
        return path.rfind(prefix, 0) == 0 ? (root_ / path.substr(prefix.size())).string() : path;
    }
    // Resolves the name through PathToFilePath, so that opening a file and asking for its path
    // agree. The result is null when fopen fails, and closing the handle is left to the caller.
    std::FILE* OpenFile(const std::string& path, const char* mode) override {
        return std::fopen(PathToFilePath(path).c_str(), mode);
    }

private:
    std::filesystem::path root_;
    // Not owned, only put back by the destructor.
    HostFiles* saved_;
};

// Used by two suites, the plain listing and the refused copies. The listed field holds the
// expected rows in list order, joined by ",", so it checks the order and repeated names as well as
// the selection.
struct ListingCase {
    const char* name;
    const char* extension;
    int32_t source;
    const char* listed;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class FileDialogListing : public FileDialog, public testing::WithParamInterface<ListingCase> {};

// Builds a data folder and a save folder with overlapping content, opens the dialog over them and
// compares the rows. Then it adds entries while the dialog is open: an update alone must not show
// them, and the next opening must.
TEST_P(FileDialogListing, ListsTheFoldersOncePerOpening) {
    const ListingCase& c = GetParam();
    // The data folder lies inside the temporary save folder but beside its "creatures", so a
    // listing of the save folder's creatures does not run into it, and it goes into the same
    // temporary place.
    const std::filesystem::path data = *folder_ / "gamedata";
    // Besides the plain a.json, these entries stand for the listing's rules: a name that the save
    // folder has too, a file in a subfolder, a hidden file, another ending, and a file inside a
    // hidden folder.
    for (const char* f : {"a.json", "both.json", "sub/deep.json", ".hidden.json", "notes.txt", ".git/x.json"})
        vt_test::WriteFile(data / "creatures" / f, "[]");
    for (const char* f : {"both.json", "mine.json", "z.txt", ".secret.json"})
        vt_test::WriteFile(*folder_ / "creatures" / f, "[]");
    // An empty folder shows whether folders themselves are listed: it must appear for the
    // extensions "/" and "" and stay away for ".json".
    std::filesystem::create_directories(*folder_ / "creatures/folder");
    DataFolderHost host(data);
    vt_test::LogCapture log;
    dialog_->p_Open2("creatures/", "", false, c.extension, c.source);
    updateDialog();
    EXPECT_EQ(listed(), c.listed);
    // Listed once per opening: entries added meanwhile show at the next.
    for (const std::filesystem::path& root : {data, folder_->Root()}) {
        // Both a file and a folder named "late" are added under both roots, so whatever extension
        // and source the case uses, the next opening has something new to find. The ".json" cases
        // find the file, the "/" case the folder.
        vt_test::WriteFile(root / "creatures/late.json", "[]");
        std::filesystem::create_directories(root / "creatures/late");
    }
    updateDialog();
    EXPECT_EQ(listed(), c.listed);
    dialog_->p_Open2("creatures/", "", false, c.extension, c.source);
    updateDialog();
    // Only looks for the word, because the place and number of the new rows differ from case to
    // case.
    EXPECT_NE(listed().find("late"), std::string::npos);
}

// With ".json" and source 0 the data folder gives a, both and sub/deep, then the save folder gives
// both and mine: a name in both folders is listed twice, not merged. With "/" only sub and folder
// remain, since .git and every file there carry a dot. With "" the ending is dropped, so z.txt is
// listed as z, while .secret.json stays hidden.
const ListingCase kListingCases[] = {
    {"CreatureFilesOfBothFoldersDataFirst", ".json", 0, "a,both,sub/deep,both,mine"},
    {"OnlyTheDataFolder", ".json", 1, "a,both,sub/deep"},
    {"OnlyTheSaveFolder", ".json", 2, "both,mine"},
    {"FoldersAreNamesWithoutADot", "/", 0, "sub,folder"},
    {"EverythingWithoutItsEnding", "", 2, "both,folder,mine,z"},
};

INSTANTIATE_TEST_SUITE_P(Folders, FileDialogListing, testing::ValuesIn(kListingCases),
                         vt_test::NameOf(&ListingCase::name));

// The copies of refused texts kept beside the player's files hold what the
// game's reader refused: the dialog lists none of them, whatever it lists.
class FileDialogRefusedCopies : public FileDialog, public testing::WithParamInterface<ListingCase> {};

TEST_P(FileDialogRefusedCopies, AreNotListed) {
    const ListingCase& c = GetParam();
    const std::filesystem::path data = *folder_ / "gamedata";
    for (const char* f : {"a.json", "a.refused.1.json"}) vt_test::WriteFile(data / "creatures" / f, "[]");
    // The copies lie beside a creature, in a subfolder, and under a name without ".json". The last
    // one matters for the empty extension, where an exclusion that relied on the ".json" ending
    // would let "notes.refused.1" through.
    for (const char* f : {"mine.json", "mine.refused.1.json", "mine.refused.2.json", "sub/deep.json",
                          "sub/deep.refused.1.json", "notes.refused.1"})
        vt_test::WriteFile(*folder_ / "creatures" / f, "[]");
    DataFolderHost host(data);
    vt_test::LogCapture log;
    dialog_->p_Open2("creatures/", "", false, c.extension, c.source);
    updateDialog();
    EXPECT_EQ(listed(), c.listed);
}

// The empty extension lists the folder sub as well as the file in it, so it gives one row more
// than ".json" does on the same save folder. The rows stay free of refused copies in each case.
const ListingCase kRefusedListingCases[] = {
    {"CreaturesOfTheSaveFolder", ".json", 2, "mine,sub/deep"},
    {"CreaturesOfBothFolders", ".json", 0, "a,mine,sub/deep"},
    {"EverythingWithoutItsEnding", "", 2, "mine,sub,sub/deep"},
};

INSTANTIATE_TEST_SUITE_P(Folders, FileDialogRefusedCopies, testing::ValuesIn(kRefusedListingCases),
                         vt_test::NameOf(&ListingCase::name));

// The limit is 19 characters. A name of 19 is shown whole; one of 20 loses its first letter and
// gains three dots, which makes the caption longer than the name. The name of 25 loses its first
// six and starts at "g".
TEST(FileDialogCaption, ShowsTheEndOfLongNames) {
    EXPECT_EQ(c_FileModalSelector::m_Caption("abcdefghijklmnopqrs"), "abcdefghijklmnopqrs");
    EXPECT_EQ(c_FileModalSelector::m_Caption("abcdefghijklmnopqrst"), "...bcdefghijklmnopqrst");
    EXPECT_EQ(c_FileModalSelector::m_Caption("abcdefghijklmnopqrstuvwxy"), "...ghijklmnopqrstuvwxy");
}

// Characters, not bytes: a long name of multi-byte characters is cut at a
// character boundary and keeps 19 whole characters after the dots.
TEST(FileDialogCaption, CountsAndCutsWholeCharacters) {
    // Builds a name of n copies of one character, where c may be several bytes long.
    auto times = [](const std::string& c, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += c;
        return out;
    };
    const std::string e = "\xc3\xa9";             // two bytes
    const std::string sun = "\xe6\x97\xa5";       // three bytes
    const std::string fish = "\xf0\x9f\x90\x9f";  // four bytes
    struct Case {
        std::string name, caption;
    };
    // Nineteen two-byte characters are 38 bytes and still shown whole, so a count of bytes would
    // fail the first row. "ab" and 20 suns are 22 characters, so the cut drops "ab" and one sun.
    // The last two rows mix widths: 18 four-byte characters and "x", or "c" and 18 two-byte ones,
    // make up the 19 that are kept.
    const Case cases[] = {
        {times(e, 19), times(e, 19)},
        {times(e, 20), "..." + times(e, 19)},
        {"ab" + times(sun, 20), "..." + times(sun, 19)},
        {times(fish, 21) + "x", "..." + times(fish, 18) + "x"},
        {"abc" + times(e, 18), "...c" + times(e, 18)},
    };
    for (const Case& c : cases) EXPECT_EQ(c_FileModalSelector::m_Caption(c.name), c.caption) << c.name;
}

// A row shows a shortened caption but carries the whole name, and the whole name is what a click
// must put into the name box. The dialog is still on SAVE here, so accepting the row by a second
// click leads to the overwrite question, since that file exists.
TEST_F(FileDialog, AClickedRowGivesItsFullNameAndASecondPressAccepts) {
    const std::string longName = "abcdefghijklmnopqrstuvwxy";
    vt_test::WriteFile(*folder_ / ("creatures/" + longName + ".json"), "[]");
    vt_test::LogCapture log;
    dialog_->p_Open2("creatures/", "", false, ".json", 2);
    updateDialog();
    ASSERT_EQ(listed(), longName);
    EXPECT_EQ(dialog_->m_selector->m_list->m_entries[0]->m_text, "...ghijklmnopqrstuvwxy");
    clickRow(longName);
    EXPECT_EQ(dialog_->m_textBox->m_text, longName);
    clickRow(longName);
    ASSERT_TRUE(dialog_->m_confirm->m_active);
    EXPECT_EQ(dialog_->m_confirm->m_questionLabel->m_text, "Overwrite '" + longName + "' on disc?");
}

// Names no creature may have, from a caller, typed or from a listed file:
// each shows the failure view and nothing is returned to be read or written.
struct HostileCase {
    const char* name;
    // A std::string rather than a const char*, because the names one character over the limit are
    // built at run time.
    std::string text;
    bool onDisc;  // a file of the save folder, clicked twice in LOAD
    // The reason the name rule gives: each case shows one check.
    const char* why;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name << ": " << c.text; }

class FileDialogHostileNames : public FileDialog, public testing::WithParamInterface<HostileCase> {};

// The name comes in by one of two ways. A name from the folder is listed, then its row is clicked
// twice in LOAD, the first click naming it and the second accepting it. A name from the caller is
// already in the box when the dialog opens on SAVE, and Enter accepts it.
TEST_P(FileDialogHostileNames, ShowTheFailureViewAndReturnNothing) {
    const HostileCase& c = GetParam();
    vt_test::LogCapture log;
    if (c.onDisc) {
        vt_test::WriteFile(*folder_ / ("creatures/" + c.text + ".json"), "[]");
        dialog_->p_Open2("creatures/", "", false, ".json", 2);
        updateDialog();
        key(kKeyTab);
        clickRow(c.text);
        clickRow(c.text);
    } else {
        dialog_->p_Open2("creatures/", c.text, false, ".json", 2);
        updateDialog();
        key(kKeyEnter);
    }
    updateDialog();
    EXPECT_EQ(outcome(), "open");
    EXPECT_EQ(dialog_->m_state, c_FileModal::m_STATE_FAILED);
    EXPECT_EQ(dialog_->m_resultsPanel->m_lines[0]->m_text, "Failed to save as '" + c.text + "'.");
    // At least one, not exactly one: the test does not fix how often the dialog checks the name
    // before it shows the failure view. The reason is looked for with its brackets, so that only
    // the complete text counts.
    EXPECT_GE(log.Count("refused creature name"), 1);
    EXPECT_GE(log.Count("(" + std::string(c.why) + ")"), 1) << log.Text();
    // Any key leads back to the selector, which does not take the name again.
    typeText("q");
    updateDialog();
    // The bool works as 0 or 1: a row accepted in LOAD must return to LOAD, and a caller's name to
    // state 0. This relies on m_STATE_SAVE being 0, so renumbering the states would break this
    // line.
    EXPECT_EQ(dialog_->m_state, c_FileModal::m_STATE_LOAD * c.onDisc);
    EXPECT_EQ(outcome(), "open");
}

const char* const kBadCharacter = "only a-z, 0-9, '.', '_' and '-' may be used";

// The rows from the disc use only names that the listing lets through: a hidden name gets no row,
// and a "/" would make a subfolder instead of a name. The long names have 65 characters, one over
// the limit of 64.
const HostileCase kHostileCases[] = {
    {"CallerSlash", "a/b", false, "names a folder"},
    {"CallerTwoDots", "..", false, "leaves its folder"},
    {"CallerHiddenName", ".x", false, "a hidden name"},
    {"CallerQuestionMark", "x?y", false, kBadCharacter},
    {"CallerQuote", "it's", false, kBadCharacter},
    {"Caller65Characters", std::string(65, 'k'), false, "longer than 64 characters"},
    {"RowQuestionMark", "x?y", true, kBadCharacter},
    {"RowQuote", "it's", true, kBadCharacter},
    {"RowCapitals", "Bob", true, kBadCharacter},
    {"Row65Characters", std::string(65, 'k'), true, "longer than 64 characters"},
};

INSTANTIATE_TEST_SUITE_P(Names, FileDialogHostileNames, testing::ValuesIn(kHostileCases),
                         vt_test::NameOf(&HostileCase::name));

// A dialog with a name list that the test fills in and a save and load
// service without a screen (enough to delete from the disc).
class FileDialogSelector : public FileDialog {
protected:
    // The global options and name fetcher are saved before they are replaced, so that TearDown can
    // hand the next test what it would have found without this one.
    void SetUp() override {
        FileDialog::SetUp();
        savedOptions_ = c_Options::m_main;
        savedFetcher_ = c_CreatureEntryHelper::m_main;
        c_Options::m_Init();
        c_CreatureEntryHelper::m_main = bb_New<c_CreatureEntryHelper>();
        service_ = c_PlayerSaveLoadHelper::m_new(nullptr);
    }
    // Puts the globals back first and only then lets the base class take down the dialog, the
    // reverse of the order in SetUp.
    void TearDown() override {
        c_CreatureEntryHelper::m_main = savedFetcher_;
        c_Options::m_main = savedOptions_;
        FileDialog::TearDown();
    }
    // Opens over the save folder's creatures with the pool listing names.
    void open(const std::vector<std::string>& poolNames, int32_t fetchState) {
        dialog_->m_saveLoad = service_;
        dialog_->p_Open2("creatures/", "", false, ".json", 2);
        // Names and state are set after p_Open2 and before the update, so the update reads what
        // the test chose, whatever opening did to them. The test plays the part of the fetcher
        // here; no pool is asked.
        c_CreatureEntryHelper::m_main->m_names = poolNames;
        c_CreatureEntryHelper::m_main->m_state = fetchState;
        updateDialog();
    }
    void clickOnline() { clickCentre(c_FileModalSelector::m_TOGGLE_X, c_FileModalSelector::m_TOGGLE_Y); }
    std::string enterCaption() const { return dialog_->m_selector->m_enterButton->m_label->m_text; }
    bool enterEnabled() const { return dialog_->m_selector->m_enterButton->m_button->m_enabled; }

    Ref<c_PlayerSaveLoadHelper> service_;

private:
    Ref<c_Options> savedOptions_;
    Ref<c_CreatureEntryHelper> savedFetcher_;
};

struct EnterCase {
    const char* name;
    bool load;
    bool online;
    const char* typed;
    const char* caption;
    bool enabled;
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class FileDialogEnter : public FileDialogSelector, public testing::WithParamInterface<EnterCase> {};

// The disc holds only "bob" and the pool "bob" and "pal", so "pal" tells the two lists apart: it
// can be loaded from the server and not from the disc. The place is asserted before the typing,
// since a toggle that did not turn would otherwise show up as a puzzling wrong caption.
TEST_P(FileDialogEnter, CaptionAndEnabledFollowTheTypedName) {
    const EnterCase& c = GetParam();
    vt_test::WriteFile(*folder_ / "creatures/bob.json", "[]");
    vt_test::LogCapture log;
    open({"bob", "pal"}, c_CreatureEntryHelper::m_STATE_SUCCEEDED);
    if (c.load) key(kKeyTab);
    if (c.online) clickOnline();
    ASSERT_EQ(dialog_->m_selector->p_FileOnline(), c.online);
    typeText(c.typed);
    updateDialog();
    EXPECT_EQ(enterCaption(), c.caption);
    EXPECT_EQ(enterEnabled(), c.enabled);
}

// A listed name means different things by mode and place. On disc SAVE offers to overwrite it,
// online SAVE turns the button off because the name is taken, and LOAD needs a listed name in
// either place. A new name is the other way round: it can be saved and not loaded.
const EnterCase kEnterCases[] = {
    {"SaveNewOnDisc", false, false, "ann", "SAVE to DISC", true},
    {"SaveListedOnDiscOverwrites", false, false, "bob", "OVERWRITE", true},
    {"SaveEmptyName", false, false, "", "SAVE to DISC", false},
    {"SaveNewOnline", false, true, "ann", "SAVE to SERVER", true},
    {"SaveListedOnlineIsNotAvailable", false, true, "pal", "Name not available", false},
    {"LoadListedFromDisc", true, false, "bob", "LOAD from DISC", true},
    {"LoadUnlistedFromDisc", true, false, "pal", "LOAD from DISC", false},
    {"LoadListedFromServer", true, true, "pal", "LOAD from SERVER", true},
    {"LoadUnlistedFromServer", true, true, "ann", "LOAD from SERVER", false},
};

INSTANTIATE_TEST_SUITE_P(Names, FileDialogEnter, testing::ValuesIn(kEnterCases), vt_test::NameOf(&EnterCase::name));

struct DeleteCase {
    const char* name;
    const char* pool;
    bool online;
    const char* folder;
    bool shown;
    const char* serverCaption;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class FileDialogDeleteButton : public FileDialogSelector, public testing::WithParamInterface<DeleteCase> {};

// Repeats the steps of open() because the folder comes from the case. The pool setting is put in
// before the dialog opens, and a name is typed before the delete button is read.
TEST_P(FileDialogDeleteButton, ShowsWhereSomethingMayBeDeleted) {
    const DeleteCase& c = GetParam();
    c_Options::m_Set2(c_Options::m_POOL, c.pool, false);
    vt_test::LogCapture log;
    dialog_->m_saveLoad = service_;
    dialog_->p_Open2(c.folder, "", false, ".json", 2);
    c_CreatureEntryHelper::m_main->m_names = {"bob"};
    c_CreatureEntryHelper::m_main->m_state = c_CreatureEntryHelper::m_STATE_SUCCEEDED;
    updateDialog();
    if (c.online) clickOnline();
    typeText("bob");
    updateDialog();
    EXPECT_EQ(dialog_->m_selector->m_deleteButton->m_shown, c.shown);
    EXPECT_EQ(dialog_->m_selector->m_serverButton->m_label->m_text, c.serverCaption);
}

// An empty pool setting counts as the public pool, where the online delete stays hidden. On DISC
// the button shows whichever pool is set, even though no bob.json was written here, so it does not
// wait for a listed row. The server caption follows the pool setting alone and is the same on
// DISC.
const DeleteCase kDeleteCases[] = {
    {"PublicPoolByName", "teskinals", true, "creatures/", false, "Public server"},
    {"PublicPoolLeftEmpty", "", true, "creatures/", false, "Public server"},
    {"PrivatePool", "private", true, "creatures/", true, "Server: PRIVATE"},
    {"DiscOnThePublicPool", "teskinals", false, "creatures/", true, "Public server"},
    {"RoomEditorFolders", "teskinals", false, "levels/", false, "Public server"},
};

INSTANTIATE_TEST_SUITE_P(Pools, FileDialogDeleteButton, testing::ValuesIn(kDeleteCases),
                         vt_test::NameOf(&DeleteCase::name));

// Deletes through the button and its question, then looks at the disc as well as at the list. The
// second file proves that only the named creature goes.
TEST_F(FileDialogSelector, ADiscDeleteRemovesTheFileAndListsTheFolderAnew) {
    vt_test::WriteFile(*folder_ / "creatures/bob.json", "[]");
    vt_test::WriteFile(*folder_ / "creatures/pal.json", "[]");
    vt_test::LogCapture log;
    open({}, c_CreatureEntryHelper::m_STATE_SUCCEEDED);
    ASSERT_EQ(listed(), "bob,pal");
    typeText("bob");
    updateDialog();
    clickElement(dialog_->m_selector->m_deleteButton);
    ASSERT_TRUE(dialog_->m_confirm->m_active);
    EXPECT_EQ(dialog_->m_confirm->m_questionLabel->m_text, "Delete creature bob from the disc?");
    clickAt(355, 400);
    updateDialog();
    EXPECT_FALSE(std::filesystem::exists(*folder_ / "creatures/bob.json"));
    EXPECT_TRUE(std::filesystem::exists(*folder_ / "creatures/pal.json"));
    EXPECT_EQ(dialog_->m_state, c_FileModal::m_STATE_SAVE);
    // The folder is read again without a new p_Open2. Files added from outside do not show until
    // the next opening, so the delete has to ask for the new listing itself.
    EXPECT_EQ(listed(), "pal");
    EXPECT_EQ(outcome(), "open");
}

// While the fetch has failed the place toggle is locked on DISC, so the click on ONLINE must
// change nothing. The refresh button is then the way back.
TEST_F(FileDialogSelector, AFailedNameFetchShowsRefreshAndHoldsDisc) {
    vt_test::LogCapture log;
    open({}, c_CreatureEntryHelper::m_STATE_FAILED);
    clickOnline();
    EXPECT_TRUE(dialog_->m_selector->p_FileLocally());
    EXPECT_TRUE(dialog_->m_selector->m_onlineToggle->m_locked);
    EXPECT_TRUE(dialog_->m_selector->m_refreshButton->m_shown);
    // Refresh asks again and selects ONLINE once the names are there.
    clickElement(dialog_->m_selector->m_refreshButton);
    EXPECT_EQ(c_CreatureEntryHelper::m_main->m_state, c_CreatureEntryHelper::m_STATE_SEND);
    // The click on refresh only asks for a fetch by setting the state. The test answers it by
    // hand, and ONLINE must then come on without another click on the toggle.
    c_CreatureEntryHelper::m_main->m_names = {"pal"};
    c_CreatureEntryHelper::m_main->m_state = c_CreatureEntryHelper::m_STATE_SUCCEEDED;
    updateDialog();
    EXPECT_TRUE(dialog_->m_selector->p_FileOnline());
    EXPECT_EQ(listed(), "pal");
}

TEST_F(FileDialogSelector, FilteredNamesFailFromTheThirdTheyAskToCoolItAndTheGameGoesOn) {
    const int32_t savedCatches = c_ProfanityFilter::m_catches;
    // The count is static and shared by the whole program, so it starts from 0 here to make "the
    // third refusal" mean the third in this test.
    c_ProfanityFilter::m_catches = 0;
    vt_test::LogCapture log;
    open({}, c_CreatureEntryHelper::m_STATE_SUCCEEDED);
    clickOnline();
    typeText("twat");
    for (int32_t refusal = 1; refusal <= 6; ++refusal) {
        key(kKeyEnter);
        EXPECT_EQ(dialog_->m_state, c_FileModal::m_STATE_FAILED) << refusal;
        EXPECT_EQ(c_ProfanityFilter::m_catches, refusal);
        const bool asked = dialog_->m_confirm->m_active;
        // Refusals 1 and 2 only show the failure view; refusals 3 to 6 ask as well, so the
        // question keeps coming and is not raised just once.
        EXPECT_EQ(asked, refusal >= 3) << refusal;
        if (asked) {
            EXPECT_EQ(dialog_->m_confirm->m_questionLabel->m_text, c_FileModal::m_COOL_IT);
            key(kKeyEscape);
            EXPECT_FALSE(dialog_->m_confirm->m_active);
        }
        // Types keys until the failure view is left, three at most so that a stuck view ends in a
        // failed check and not in an endless loop. It stops as soon as the state changes, because
        // another "q" would land in the name box.
        for (int i = 0; i < 3 && dialog_->m_state == c_FileModal::m_STATE_FAILED; ++i) typeText("q");
        ASSERT_EQ(dialog_->m_state, c_FileModal::m_STATE_SAVE);
        // The refused name has to be back unchanged, since the next round presses Enter on it
        // without typing.
        ASSERT_EQ(dialog_->m_textBox->m_text, "twat");
    }
    EXPECT_EQ(outcome(), "open");
    c_ProfanityFilter::m_catches = savedCatches;
}

// On DISC the filter is not asked: names there never leave the machine.
TEST_F(FileDialogSelector, DiscNamesPassTheFilterUncounted) {
    const int32_t before = c_ProfanityFilter::m_catches;
    vt_test::LogCapture log;
    open({}, c_CreatureEntryHelper::m_STATE_SUCCEEDED);
    typeText("twat");
    key(kKeyEnter);
    EXPECT_EQ(outcome(), "save=twat");
    EXPECT_EQ(c_ProfanityFilter::m_catches, before);
}

// The pool dialog's answer: a usable pool name becomes the setting (not
// written to the file), ONLINE is selected and the names are asked for; a
// name no pool may have changes nothing.
struct BucketCase {
    const char* name;
    const char* answer;
    const char* pool;
    bool online;
    const char* serverCaption;
};

void PrintTo(const BucketCase& c, std::ostream* os) { *os << c.name << ": " << c.answer; }

class FileDialogBucketAnswer : public FileDialogSelector, public testing::WithParamInterface<BucketCase> {};

// Starts on DISC with a finished fetch, so both effects of a good answer can be seen: the place
// turns to ONLINE and the state goes from SUCCEEDED to SEND. A refused name must leave both as
// they were.
TEST_P(FileDialogBucketAnswer, ChoosesThePoolOrChangesNothing) {
    const BucketCase& c = GetParam();
    c_Options::m_Set2(c_Options::m_POOL, c_Options::m_DEFAULT_POOL, false);
    vt_test::LogCapture log;
    open({"bob"}, c_CreatureEntryHelper::m_STATE_SUCCEEDED);
    // The answer is planted in the pool dialog without opening it. The next update of the file
    // dialog finds the results and takes them, so a later update cannot apply the same answer
    // twice.
    dialog_->m_poolDialog->m_results = bb_New<t_ResultMap>(t_ResultMap{{"bucket", c.answer}});
    updateDialog();
    EXPECT_EQ(c_Options::m_CheckString(c_Options::m_POOL), c.pool);
    EXPECT_EQ(dialog_->m_selector->p_FileOnline(), c.online);
    EXPECT_EQ(c_CreatureEntryHelper::m_main->m_state,
              c.online ? c_CreatureEntryHelper::m_STATE_SEND : c_CreatureEntryHelper::m_STATE_SUCCEEDED);
    EXPECT_EQ(dialog_->m_selector->m_serverButton->m_label->m_text, c.serverCaption);
    EXPECT_FALSE(dialog_->m_poolDialog->p_HasResults()) << "the answer is taken";
}

// The second row names the pool that is already set and still expects ONLINE and a new fetch, so
// the dialog may not skip an answer because it equals the setting.
const BucketCase kBucketCases[] = {
    {"APrivatePool", "private", "private", true, "Server: PRIVATE"},
    {"ThePublicPool", "teskinals", "teskinals", true, "Public server"},
    {"LeavesItsFolder", "../x", "teskinals", false, "Public server"},
    {"HiddenName", ".x", "teskinals", false, "Public server"},
};

INSTANTIATE_TEST_SUITE_P(Answers, FileDialogBucketAnswer, testing::ValuesIn(kBucketCases),
                         vt_test::NameOf(&BucketCase::name));

// Another pool may list as many names as the one before it; the list still
// shows the new pool's names, not the old rows.
TEST_F(FileDialogSelector, AnotherPoolOfAsManyNamesListsItsOwn) {
    vt_test::LogCapture log;
    open({"alfa", "bravo"}, c_CreatureEntryHelper::m_STATE_SUCCEEDED);
    clickOnline();
    ASSERT_EQ(listed(), "alfa,bravo");
    dialog_->m_poolDialog->m_results = bb_New<t_ResultMap>(t_ResultMap{{"bucket", "private"}});
    updateDialog();
    c_CreatureEntryHelper::m_main->m_names = {"carrot", "delta"};
    c_CreatureEntryHelper::m_main->m_state = c_CreatureEntryHelper::m_STATE_SUCCEEDED;
    updateDialog();
    EXPECT_EQ(listed(), "carrot,delta");
}

TEST_F(FileDialogSelector, ANewListOpensOnARandomPageOfItsOwn) {
    vt_test::LogCapture log;
    open({}, c_CreatureEntryHelper::m_STATE_SUCCEEDED);
    c_ZelGuiTextColumn& list = *dialog_->m_selector->m_list;
    std::vector<std::string> names;
    // Ten exactly full pages, taken from the list's own page size so that the test still holds
    // when the layout changes.
    for (int32_t i = 0; i < 10 * list.m_entriesPerPage; ++i) names.push_back("n" + std::to_string(i));
    std::set<int32_t> pages;
    for (int i = 0; i < 60; ++i) {
        dialog_->m_selector->p_SetNewEntryList(names);
        ASSERT_EQ(list.m_pageCount, 10);
        ASSERT_GE(list.m_page, 0);
        ASSERT_LT(list.m_page, 10);
        pages.insert(list.m_page);
    }
    // Sixty even draws from ten pages miss any given page with a chance of about 0.002, so nearly
    // all ten are expected. Asking for five leaves ample room for chance and still catches a fixed
    // page.
    EXPECT_GE(pages.size(), 5u) << "pages chosen at random";
    // One page more than a page holds: still a page that exists.
    names.resize(static_cast<size_t>(list.m_entriesPerPage) + 1);
    // One name over a full page makes two pages, so only 0 and 1 are allowed. This catches a page
    // drawn from a wrongly rounded count or kept from the ten pages before.
    for (int i = 0; i < 20; ++i) {
        dialog_->m_selector->p_SetNewEntryList(names);
        ASSERT_LT(list.m_page, 2);
    }
}

TEST_F(FileDialogSelector, RefreshTurnsWhileTheNamesAreFetchedAndSettlesAfter) {
    vt_test::LogCapture log;
    open({"bob"}, c_CreatureEntryHelper::m_STATE_SUCCEEDED);
    clickOnline();
    const c_FileModalSelector& selector = *dialog_->m_selector;
    c_CreatureEntryHelper::m_main->m_state = c_CreatureEntryHelper::m_STATE_WAITING;
    for (int i = 0; i < 3; ++i) updateDialog();
    // Each update during the fetch adds one fixed step to the angle, so three updates give three
    // steps. The button is shown but disabled meanwhile, so a click cannot start a second fetch
    // over the first.
    EXPECT_FLOAT_EQ(selector.m_refreshAngle, 3 * c_FileModalSelector::m_REFRESH_TURN);
    EXPECT_TRUE(selector.m_refreshButton->m_shown);
    EXPECT_FALSE(selector.m_refreshButton->m_button->m_enabled);
    c_CreatureEntryHelper::m_main->m_state = c_CreatureEntryHelper::m_STATE_SUCCEEDED;
    updateDialog();
    // Once the fetch is over, each update keeps 0.8 of the angle, so the icon glides back and does
    // not jump.
    EXPECT_FLOAT_EQ(selector.m_refreshAngle, 0.8f * 3 * c_FileModalSelector::m_REFRESH_TURN);
    EXPECT_TRUE(selector.m_refreshButton->m_button->m_enabled);
    for (int i = 0; i < 100; ++i) updateDialog();
    // Exactly zero, not nearly zero: multiplying by 0.8 a hundred times leaves a tiny remainder
    // that a float can still hold, so the dialog must set the angle to 0 once it is small enough.
    EXPECT_EQ(selector.m_refreshAngle, 0.0f);
}

// A press and its release delivered before one update (a touchpad tap, a
// slow frame) work the dialog as slower clicks do: the SAVE|LOAD switch
// turns to the half tapped, a tapped row gives its name without accepting
// it, and a second tap on it accepts.
class FileDialogTaps : public FileDialog {
protected:
    // Taps the middle of a half of the switch (0 the left, 1 the right).
    void tapHalf(const Ref<c_ZelGuiSwitch>& toggle, int32_t half) {
        // Lets the switch fade in before it is tapped, and gives up waiting after 60 updates so
        // that a switch that never appears fails the test and does not hang it.
        for (int i = 0; i < 60 && toggle->m_fade < 1 - toggle->m_fadeMargin; ++i) updateDialog();
        Ref<c_Vector2> at = toggle->p_GetDrawPos();
        // Here w is the width of one half, so the taps land at w * 0.5 and w * 1.5. On a switch
        // 100 wide that is 25 and 75 from its left edge, the middles of the two halves.
        const float w = toggle->m_size->p_x() / 2;
        tapAt(at->p_x() + w * (static_cast<float>(half) + 0.5f), at->p_y() + toggle->m_size->p_y() / 2);
    }
};

TEST_F(FileDialogTaps, TheModeSwitchTurnsToTheHalfTapped) {
    {
        vt_test::LogCapture quiet;
        dialog_->p_Open2("creatures/", "", false, ".json", 2);
        updateDialog();
    }
    ASSERT_EQ(dialog_->m_state, c_FileModal::m_STATE_SAVE);
    const Ref<c_ZelGuiSwitch>& toggle = dialog_->m_selector->m_modeToggle;
    tapHalf(toggle, 1);
    EXPECT_EQ(dialog_->m_state, c_FileModal::m_STATE_LOAD);
    tapHalf(toggle, 0);
    EXPECT_EQ(dialog_->m_state, c_FileModal::m_STATE_SAVE);
}

TEST_F(FileDialogTaps, ATappedRowGivesItsNameAndASecondTapAccepts) {
    vt_test::WriteFile(*folder_ / "creatures/bob.json", "[]");
    {
        vt_test::LogCapture quiet;
        dialog_->p_Open2("creatures/", "", false, ".json", 2);
        updateDialog();
    }
    // LOAD has to be chosen first. In SAVE the second tap on an existing file would raise the
    // overwrite question and return no result.
    tapHalf(dialog_->m_selector->m_modeToggle, 1);
    ASSERT_EQ(dialog_->m_state, c_FileModal::m_STATE_LOAD);
    Ref<c_ZelGuiLabel> row = dialog_->m_selector->p_ShownRow("bob");
    ASSERT_TRUE(row);
    // Eight pixels in from the row's left edge and half way down, a point that even a short name
    // covers. Both taps use it, so naming the file must not move the row away.
    const float x = row->m_position->p_x() + 8, y = row->m_position->p_y() + row->m_size->p_y() / 2;
    tapAt(x, y);
    EXPECT_EQ(dialog_->m_textBox->m_text, "bob");
    EXPECT_EQ(outcome(), "open") << "one tap names the file, as one click does";
    tapAt(x, y);
    EXPECT_EQ(outcome(), "load=bob");
}

}  // namespace

namespace {

// A dialog closed by a click (its enter button, a second click on a row)
// opens the next time waiting for an answer: the click that closed it is not
// read again as an answer to the new opening.
struct ReopenCase {
    const char* name;
    // Names the file and accepts it in the dialog, which closes.
    void (*accept)(vt_test::FileDialog& t);
    // Serves twice: as the expected first result, and as the source of the name for the second
    // opening, which is the part behind "=".
    const char* results;
};

void PrintTo(const ReopenCase& c, std::ostream* os) { *os << c.name; }

// The using-declarations make the base fixture's protected helpers public, because the lambdas of
// the table are not members and could not call them otherwise.
class FileDialogReopened : public vt_test::FileDialog, public testing::WithParamInterface<ReopenCase> {
public:
    using FileDialog::clickElement;
    using FileDialog::clickRow;
    using FileDialog::key;
    using FileDialog::typeText;
    using FileDialog::updateDialog;
    Ref<c_FileModal>& dialog() { return dialog_; }
};

const ReopenCase kReopenCases[] = {
    {"EnterButtonSaves",
     [](vt_test::FileDialog& t) {
         // The cast is valid because the test passes itself as t, and it runs as a
         // FileDialogReopened. The table takes the base type since ReopenCase has to be complete
         // before that class can be parametrised with it.
         auto& d = static_cast<FileDialogReopened&>(t);
         d.typeText("ann");
         d.clickElement(d.dialog()->m_selector->m_enterButton);
     },
     "save=ann"},
    {"EnterButtonLoads",
     [](vt_test::FileDialog& t) {
         auto& d = static_cast<FileDialogReopened&>(t);
         d.key(kKeyTab);
         d.typeText("bob");
         // In LOAD the enter button is enabled only when a listed name is in the box, so an update
         // goes between the typing and the click to let the dialog match "bob" to its row.
         d.updateDialog();
         d.clickElement(d.dialog()->m_selector->m_enterButton);
     },
     "load=bob"},
    {"RowClickedTwiceLoads",
     [](vt_test::FileDialog& t) {
         auto& d = static_cast<FileDialogReopened&>(t);
         d.key(kKeyTab);
         d.clickRow("bob");
         d.clickRow("bob");
     },
     "load=bob"},
};

TEST_P(FileDialogReopened, WaitsForTheNextAnswer) {
    vt_test::WriteFile(*folder_ / "creatures/bob.json", "[]");
    std::string first;
    {
        vt_test::LogCapture quiet;
        dialog_->p_Open2("creatures/", "", false, ".json", 2);
        updateDialog();
        GetParam().accept(*this);
        // Read before the dialog opens again, because the outcome belongs to the latest opening
        // and would be "open" afterwards.
        first = outcome();
        // Opened again on the name just used, as the room editor proposes
        // its level folder.
        const std::string name = GetParam().results + std::string(GetParam().results).find('=') + 1;
        // For "save=ann" the name passed is "ann", the pointer having been moved past the "=".
        // With a usable name already in the box, a leftover click would be enough to accept it,
        // which is the case this test has to provoke.
        dialog_->p_Open2("creatures/", name, false, ".json", 2);
        // Several updates without any new input, so that a click still remembered from the first
        // opening has time to act.
        for (int i = 0; i < 4; ++i) updateDialog();
    }
    ASSERT_EQ(first, GetParam().results);
    EXPECT_EQ(outcome(), "open");
    EXPECT_FALSE(dialog_->m_confirm->m_active) << dialog_->m_confirm->m_questionLabel->m_text;
}

INSTANTIATE_TEST_SUITE_P(Ways, FileDialogReopened, testing::ValuesIn(kReopenCases), vt_test::NameOf(&ReopenCase::name));

}  // namespace

namespace {

// A name typed and Enter pressed right after it, in the next update or in
// the same one (a quick typist, a macro tool), is taken as when Enter comes
// later: the name the dialog reads is the name typed.
struct QuickEnterCase {
    const char* name;
    bool load;
    bool sameUpdate;
    const char* results;
    // The dialog was open before, in the same mode, with another name typed
    // and left; the name is typed as it opens again.
    bool reopened = false;
};

void PrintTo(const QuickEnterCase& c, std::ostream* os) { *os << c.name; }

class FileDialogQuickEnter : public vt_test::FileDialog, public testing::WithParamInterface<QuickEnterCase> {};

// Queues the letters of the name together and sends Enter either after one update or with no
// update between. LOAD is the harder case, since the typed name must also be matched to its row
// before Enter is judged.
TEST_P(FileDialogQuickEnter, TakesTheNameJustTyped) {
    const QuickEnterCase& c = GetParam();
    vt_test::WriteFile(*folder_ / "creatures/bob.json", "[]");
    {
        vt_test::LogCapture quiet;
        dialog_->p_Open2("creatures/", "", false, ".json", 2);
        updateDialog();
        if (c.load) key(kKeyTab);
        if (c.reopened) {
            typeText("zed");
            key(kKeyEscape);
            // No update follows this opening, so the new name is typed before the dialog has run
            // once. Neither the old "zed" nor the list narrowed by it may decide what Enter
            // accepts.
            dialog_->p_Open2("creatures/", "", false, ".json", 2);
        }
        const std::string name = std::string(c.results).substr(std::string(c.results).find('=') + 1);
        for (char ch : name) bb_input_device->p_KeyEvent(kHostEventKeyChar, ch);
        if (!c.sameUpdate) updateDialog();
        // Enter arrives as a key press and as a character, like a real keyboard sends it. The
        // release comes only after the update, so the dialog sees the key held down, and it is
        // still sent so that the key does not stay down.
        bb_input_device->p_KeyEvent(kHostEventKeyDown, kKeyEnter);
        bb_input_device->p_KeyEvent(kHostEventKeyChar, kKeyEnter);
        updateDialog();
        bb_input_device->p_KeyEvent(kHostEventKeyUp, kKeyEnter);
    }
    EXPECT_EQ(outcome(), c.results);
}

INSTANTIATE_TEST_SUITE_P(Timings, FileDialogQuickEnter,
                         testing::Values(QuickEnterCase{"SaveInTheNextUpdate", false, false, "save=ann"},
                                         QuickEnterCase{"SaveInTheSameUpdate", false, true, "save=ann"},
                                         QuickEnterCase{"LoadInTheNextUpdate", true, false, "load=bob"},
                                         QuickEnterCase{"LoadInTheSameUpdate", true, true, "load=bob"},
                                         QuickEnterCase{"LoadAsItOpensAgainAfterAnotherName", true, false, "load=bob",
                                                        true}),
                         vt_test::NameOf(&QuickEnterCase::name));

}  // namespace

namespace {

// Long names are listed by their ends ("..." and the last 19 characters);
// what the player types is the start of a name, and the list narrows to the
// rows whose whole names begin with it.
const std::string kTwentyChars = "tidepool-wanderer-20";
// Its caption keeps the last 19 of the 32 characters, "...r-of-the-deep-reef1", so the typed
// "longfin-g" does not occur in what the row shows.
const std::string kThirtyTwoChars = "longfin-glider-of-the-deep-reef1";

struct NarrowCase {
    const char* name;
    const char* typed;
    // The names the list shows afterwards, joined by ",".
    std::string shown;
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.name << ": " << c.typed; }

class FileDialogNarrowsByWholeNames : public vt_test::FileDialog, public testing::WithParamInterface<NarrowCase> {};

// "reef" and "tidal" are near misses: one is a short name that also occurs near the end of the
// long one, the other shares "tid" with the name wanted. The shown rows are compared by their
// tags, which hold whole names, and the captions are checked on the complete list.
TEST_P(FileDialogNarrowsByWholeNames, TheTypedStartFindsTheRow) {
    const NarrowCase& c = GetParam();
    for (const std::string& n : {kTwentyChars, kThirtyTwoChars, std::string("reef"), std::string("tidal")})
        vt_test::WriteFile(*folder_ / ("creatures/" + n + ".json"), "[]");
    {
        vt_test::LogCapture quiet;
        dialog_->p_Open2("creatures/", "", false, ".json", 2);
        updateDialog();
        typeText(c.typed);
        updateDialog();
    }
    std::string shown;
    for (const auto& row : dialog_->m_selector->m_list->m_shownEntries)
        shown += (shown.empty() ? "" : ",") + row->m_tag;
    EXPECT_EQ(shown, c.shown);
    // The rows keep showing long names by their ends.
    for (const auto& row : dialog_->m_selector->m_list->m_entries)
        EXPECT_EQ(row->m_text, c_FileModalSelector::m_Caption(row->m_tag));
}

// "tidep" must find a row whose caption begins "...idepool". In the last case both long captions
// begin with the typed dots, yet the list must be empty, because no whole name does.
const NarrowCase kNarrowCases[] = {
    {"StartOfTwentyCharacters", "tidep", kTwentyChars},
    {"StartOfThirtyTwoCharacters", "longfin-g", kThirtyTwoChars},
    {"TheDotsOfACaptionAreNoName", "...", ""},
};

INSTANTIATE_TEST_SUITE_P(Typed, FileDialogNarrowsByWholeNames, testing::ValuesIn(kNarrowCases),
                         vt_test::NameOf(&NarrowCase::name));

}  // namespace
