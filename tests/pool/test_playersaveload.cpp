// Saving, loading and deleting the player creature on the disc: the saved
// file read anew at every load, the data folder's shipped creatures, names
// checked before they become paths, writes cut short, texts refused before
// they are queued, files refused before the player creature is touched and
// told on the level's display, white space around a creature text, and the
// queue waiting for the dish.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/playernotice.h"
#include "engine/savefolder.h"
#include "pool_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::SaveLoadTest;

TEST_F(SaveLoadTest, SavingWritesTheFileAndTheNextLoadReadsTheNewTextThoughTheOldWasCached) {
    c_Creature* player = screen->SetPlayer("jetter");
    ASSERT_TRUE(player);
    vt_test::LogCapture log;
    EXPECT_EQ(helper->p_RequestSave("bob", false), nullptr);
    EXPECT_EQ(screen->LastShown(), "Saved bob.");
    const std::string first = vt_test::ReadFile(Saved("bob"));
    EXPECT_EQ(first.substr(0, 1), "[");
    EXPECT_EQ(first, c_CreatureFile::m_SaveToJson(*player));
    helper->p_RequestLoad("bob", false);
    EXPECT_EQ(Queued(), first);

    player->m_name = "renamed";
    helper->p_RequestSave("bob", false);
    EXPECT_EQ(screen->LastShown(), "Saved bob.");
    const std::string second = vt_test::ReadFile(Saved("bob"));
    ASSERT_NE(second, first);
    helper->p_RequestLoad("bob", false);
    EXPECT_EQ(Queued(), second);
    EXPECT_EQ(helper->p_GetLastLoadedCreatureName(), "bob");
    EXPECT_EQ(log.Count("requesting a load of bob     (from server? : 0)"), 2);
    EXPECT_EQ(log.Count("ERROR"), 0);
}

// A saved creature whose text holds what looks like the text form's quote
// escapes (here its name, as an outside file may bring it) loads back from
// the disc and from the pool as it was saved.
struct EscapeLookAlikeCase {
    const char* label;
    bool pool;
};
void PrintTo(const EscapeLookAlikeCase& c, std::ostream* os) { *os << c.label; }

class SavedEscapeLookAlikes : public SaveLoadTest, public testing::WithParamInterface<EscapeLookAlikeCase> {};

TEST_P(SavedEscapeLookAlikes, LoadBackAsSaved) {
    const std::string kName = "costs $q5, $Q3 or $$";
    c_Creature* player = screen->SetPlayer("jetter");
    ASSERT_TRUE(player);
    player->m_name = kName;
    const bool pool = GetParam().pool;
    helper->p_RequestSave("bob", pool);
    helper->p_RequestLoad("bob", pool);
    if (pool) {
        ASSERT_EQ(server->sent.size(), 2u);
        server->Finish(server->sent[1].request, 200, server->sent[0].body);
    }
    vt_test::LogCapture log;
    helper->p_CheckSaveLoad();
    ASSERT_NE(screen->player.get(), player) << log.Text();
    EXPECT_EQ(screen->player->m_savedJson->p_GetArray(8)->p_GetObject(1)->p_GetString("name"), kName);
    EXPECT_EQ(screen->player->m_name, "bob");
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

constexpr EscapeLookAlikeCase kEscapeLookAlikeCases[] = {{"disc", false}, {"pool", true}};
INSTANTIATE_TEST_SUITE_P(Places, SavedEscapeLookAlikes, testing::ValuesIn(kEscapeLookAlikeCases),
                         vt_test::NameOf(&EscapeLookAlikeCase::label));

TEST_F(SaveLoadTest, AShippedNameLoadsASavedOneHidesItAndADeleteLeavesTheShippedFile) {
    const std::string shipped = Compact(vt_test::ShippedCreature("drifter"));
    const std::filesystem::path dataFile = std::filesystem::path(VT_SOURCE_DIR) / "data/creatures/drifter.json";
    screen->SetPlayer("jetter");
    vt_test::LogCapture log;
    helper->p_RequestLoad("drifter", false);
    EXPECT_EQ(Queued(), shipped);

    helper->p_RequestSave("drifter", false);
    EXPECT_EQ(screen->LastShown(), "Saved drifter.");
    helper->p_RequestLoad("drifter", false);
    EXPECT_EQ(Queued(), vt_test::ReadFile(Saved("drifter"))) << "the save folder wins";
    EXPECT_NE(Queued(), shipped);

    EXPECT_EQ(helper->p_RequestDelete("drifter", false), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Saved("drifter")));
    EXPECT_TRUE(std::filesystem::is_regular_file(dataFile)) << "the data folder is never touched";
    helper->p_RequestLoad("drifter", false);
    EXPECT_EQ(Queued(), shipped);
    helper->p_RequestDelete("drifter", false);  // nothing left to delete: no error
    helper->p_RequestDelete("jetter", false);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(VT_SOURCE_DIR) / "data/creatures/jetter.json"));
    EXPECT_EQ(log.Count("ERROR"), 0);
}

struct NameCase {
    const char* label;
    std::string name;
    bool flat;       // saves and pool requests take it
    bool subFolder;  // disc loads and deletes take it
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class CreatureNames : public SaveLoadTest, public testing::WithParamInterface<NameCase> {};

TEST_P(CreatureNames, AreCheckedBeforeTheyBecomePathsOrPoolNames) {
    const NameCase& c = GetParam();
    screen->SetPlayer("jetter");
    const std::string text = vt_test::ShippedCreature("drifter");
    if (c.subFolder) vt_test::WriteFile(Saved(c.name), text);
    vt_test::LogCapture log;

    helper->p_RequestLoad(c.name, false);
    EXPECT_EQ(Queued(), c.subFolder ? Compact(text) : "");
    helper->p_RequestSave(c.name, false);
    EXPECT_EQ(screen->LastShown(), c.flat ? "Saved " + c.name + "." : "Failed to save.");
    helper->p_RequestLoad(c.name, true);
    helper->p_RequestSave(c.name, true);
    helper->p_RequestDelete(c.name, true);
    EXPECT_EQ(server->sent.size(), c.flat ? 3u : 0u);
    for (const auto& s : server->sent) EXPECT_EQ(s.name, c.name + ".json");
    helper->p_RequestDelete(c.name, false);
    if (c.subFolder) {
        EXPECT_FALSE(std::filesystem::exists(Saved(c.name)));
    }

    const std::string logged = log.Text();
    EXPECT_EQ(vt_test::CountLinesWith(logged, "refused creature name") > 0, !c.flat) << logged.substr(0, 400);
    EXPECT_EQ(folder->FilesIn("creatures"), 0) << "nothing stays outside the save folder's checks";
    EXPECT_EQ(folder->FilesIn(""), 0) << "nothing was written beside the creature folder";
}

const NameCase kNames[] = {
    {"Plain", "bob", true, true},
    {"DotsDashUnderscore", "a.b-c_d", true, true},
    {"SixtyFourCharacters", std::string(64, 'a'), true, true},
    {"SubFolder", "sub/bob", false, true},
    {"ParentFolder", "../x", false, false},
    {"Absolute", "/x", false, false},
    {"Empty", "", false, false},
    {"EmptySegment", "a//b", false, false},
    {"DotSegment", "sub/./bob", false, false},
    {"LeadingDot", ".x", false, false},
    {"LeadingDotInFolder", "sub/.x", false, false},
    {"Capital", "Bob", false, false},
    {"LineBreak", "bo\nb", false, false},
    {"SixtyFiveCharacters", std::string(65, 'a'), false, false},
};

INSTANTIATE_TEST_SUITE_P(Names, CreatureNames, testing::ValuesIn(kNames), vt_test::NameOf(&NameCase::label));

TEST_F(SaveLoadTest, ASaveCutShortShowsFailedAndKeepsTheOldFile) {
    screen->SetPlayer("jetter");
    vt_test::WriteFile(Saved("bob"), "old file");
    const std::string childLog = (folder->Root() / "child.log").string();
    const int status = vt_test::RunWithFileSizeLimit(1024, childLog, [&] {
        helper->p_RequestSave("bob", false);
        return screen->LastShown() == "Failed to save bob." ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << vt_test::ReadFile(childLog);
    EXPECT_EQ(vt_test::ReadFile(Saved("bob")), "old file");
    EXPECT_EQ(folder->FilesIn("creatures"), 1) << "no temporary file is left behind";
}

TEST_F(SaveLoadTest, WithoutASaveFolderNothingIsWrittenAndNoCachedTextIsDropped) {
    screen->SetPlayer("jetter");
    const std::string kept = bb_globals_PATH_SAVE;
    bb_globals_PATH_SAVE = "";
    vt_test::LogCapture log;
    const std::string shipped = c_Asset::m_txt("creatures/jetter.json");
    helper->p_RequestSave("bob", false);
    helper->p_RequestDelete("bob", false);
    helper->p_RequestLoad("jetter", false);
    bb_globals_PATH_SAVE = kept;
    EXPECT_EQ(screen->LastShown(), "Failed to save bob.");
    EXPECT_EQ(c_Asset::m_txtMap.count("creatures/jetter.json"), 1u) << "the text cache was not emptied";
    EXPECT_EQ(Queued(), Compact(shipped)) << "the shipped creature still loads";
    EXPECT_FALSE(std::filesystem::exists("creatures/bob.json")) << "nothing beside the working folder";
}

// A save the next load would refuse never replaces the file saved before:
// the level's line says it failed, the player is told once what was not
// kept, and the log says why at each try.
TEST_F(SaveLoadTest, ACreatureTheLoadWouldRefuseKeepsTheSavedFileAndIsToldOnce) {
    c_Creature* player = screen->SetPlayer("jetter");
    ASSERT_TRUE(player);
    bb_playernotice_Reset();
    vt_test::LogCapture log;
    helper->p_RequestSave("bob", false);
    const std::string saved = vt_test::ReadFile(Saved("bob"));
    ASSERT_EQ(screen->LastShown(), "Saved bob.");
    // Lighter than any part the reader builds.
    player->m_branches.back()->m_density = 0.0001f;
    helper->p_RequestSave("bob", false);
    EXPECT_EQ(screen->LastShown(), "Failed to save bob.");
    helper->p_RequestSave("bob", false);
    EXPECT_EQ(screen->LastShown(), "Failed to save bob.");
    EXPECT_TRUE(vt_test::ReadFile(Saved("bob")) == saved) << "the file saved before was replaced";
    // The refused creature waits beside the saved one, once for the two
    // refusals of the same text; no temporary file is left behind.
    EXPECT_EQ(folder->FilesIn("creatures"), 2) << log.Text();
    const std::string refused = vt_test::ReadFile(Saved("bob.refused.1"));
    EXPECT_FALSE(refused.empty()) << log.Text();
    EXPECT_NE(refused, saved) << "the copy is the refused creature";
    const std::vector<std::string> told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u) << log.Text();
    EXPECT_NE(told[0].find("Your creature 'bob' was not kept"), std::string::npos) << told[0];
    EXPECT_EQ(log.Count("is out of range (0.001 to"), 2) << log.Text();
    helper->p_RequestLoad("bob", false);
    EXPECT_TRUE(Queued() == saved) << "the next load does not find the creature saved before";
    bb_playernotice_Reset();
}

// The creature text reader takes "$q" for a double quote and "$Q" for a
// single one, so a creature whose text holds them (in its name, in a
// script) is written with them escaped as JSON does and reads back as it
// was, from the disc and from the pool.
struct NoCreatureCase {
    const char* name;
    bool withCreature;  // a creature without body parts, else none at all
};

void PrintTo(const NoCreatureCase& c, std::ostream* os) { *os << c.name; }

class NothingToSave : public SaveLoadTest, public testing::WithParamInterface<NoCreatureCase> {};

TEST_P(NothingToSave, WritesNothingAndSaysSo) {
    if (GetParam().withCreature) screen->player = c_Creature::m_new(screen->dish.get());
    vt_test::LogCapture log;
    helper->p_RequestSave("bob", false);
    EXPECT_EQ(screen->LastShown(), "Failed to save bob.");
    EXPECT_EQ(helper->p_RequestSave("bob", true), nullptr);
    EXPECT_TRUE(server->sent.empty());
    EXPECT_EQ(folder->FilesIn("creatures"), 0);
    EXPECT_GT(log.Count("ERROR"), 0);
}

INSTANTIATE_TEST_SUITE_P(Creatures, NothingToSave,
                         testing::Values(NoCreatureCase{"NoPlayerCreature", false},
                                         NoCreatureCase{"NoBodyParts", true}),
                         vt_test::NameOf(&NoCreatureCase::name));

// A case's text is made only when its test runs: every test process
// registers every case, and the case over the limit is 64 MB.
struct TextCase {
    const char* name;
    std::function<std::string()> text;
    const char* logged;  // "" when nothing is logged
};
std::function<std::string()> Text(const char* text) {
    return [text] { return std::string(text); };
}

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class QueuedTexts : public SaveLoadTest, public testing::WithParamInterface<TextCase> {};

TEST_P(QueuedTexts, QueueNothingAndKeepWhatWasQueued) {
    const TextCase& c = GetParam();
    Ref<c_JsonArray> before = bb_json_ParseArray(vt_test::ShippedCreature("jetter"));
    helper->p_QueueCreatureJsonLoad2(before);
    vt_test::LogCapture log;
    helper->p_QueueCreatureJsonLoad(c.text());
    EXPECT_EQ(helper->m_queuedCreature, before);
    if (*c.logged) {
        EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    } else {
        EXPECT_EQ(log.Text(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QueuedTexts,
    testing::Values(TextCase{"Empty", Text(""), ""}, TextCase{"Object", Text("{}"), "must begin with \"[\""},
                    TextCase{"Broken", Text("[broken"), "not well-formed JSON"},
                    TextCase{"OverTheRunnerLimit",
                             [] { return "[" + std::string(c_PlayerSaveLoadHelper::m_MAX_TEXT_BYTES, ' ') + "]"; },
                             "larger than"}),
    vt_test::NameOf(&TextCase::name));

class RefusedFiles : public SaveLoadTest, public testing::WithParamInterface<const char*> {};

TEST_P(RefusedFiles, KeepThePlayerCreature) {
    c_Creature* player = screen->SetPlayer("jetter");
    ASSERT_TRUE(player);
    const std::string text =
        vt_test::ReadText(std::string(VT_SOURCE_DIR) + "/fuzz/corpus/creaturefile/" + GetParam() + ".json");
    ASSERT_FALSE(text.empty());
    vt_test::LogCapture log;
    helper->p_QueueCreatureJsonLoad(text);
    helper->p_CheckSaveLoad();
    EXPECT_EQ(screen->player.get(), player);
    EXPECT_FALSE(player->m_dead);
    EXPECT_EQ(screen->dish->m_creatures.size(), 1u);
    EXPECT_FALSE(helper->m_queuedCreature) << "a refused file is not tried again";
    EXPECT_EQ(log.Count("the creature was not loaded: ") + log.Count("not well-formed JSON"), 1) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Corpus, RefusedFiles,
                         testing::Values("damaged_cut_short", "damaged_eight_elements", "damaged_failing_cell_script",
                                         "damaged_huge_vertex", "damaged_joint_body", "damaged_parent_after_child",
                                         "damaged_tiny_density", "damaged_unit_on_hinge"),
                         vt_test::IndexedTextName);

// A file of the save folder replaced outside the game between two loads (a
// text editor, a download): the second load reads what the file holds now.
TEST_F(SaveLoadTest, ASavedFileReplacedOutsideTheGameLoadsAsItIsNow) {
    ASSERT_TRUE(screen->SetPlayer("jetter"));
    vt_test::LogCapture log;
    helper->p_RequestSave("mine", false);
    helper->p_RequestLoad("mine", false);
    ASSERT_EQ(Queued(), vt_test::ReadFile(Saved("mine")));
    const std::string drifter = vt_test::ShippedCreature("drifter");
    vt_test::WriteFile(Saved("mine"), drifter);
    helper->p_RequestLoad("mine", false);
    EXPECT_EQ(Queued(), Compact(drifter));
}

// A load the reader refuses changes nothing and says so on the level's
// display; the log says why.
struct RefusedLoadCase {
    const char* name;
    bool pool;
    // The text the file or the pool's answer holds.
    std::function<std::string()> text;
};
void PrintTo(const RefusedLoadCase& c, std::ostream* os) { *os << c.name; }

std::function<std::string()> CorpusText(const char* file) {
    return [file] { return vt_test::ReadText(std::string(VT_SOURCE_DIR) + "/fuzz/corpus/creaturefile/" + file); };
}

class RefusedLoads : public SaveLoadTest, public testing::WithParamInterface<RefusedLoadCase> {};

TEST_P(RefusedLoads, AreToldOnTheLevelsDisplay) {
    const RefusedLoadCase& c = GetParam();
    c_Creature* player = screen->SetPlayer("jetter");
    ASSERT_TRUE(player);
    const std::string text = c.text();
    ASSERT_FALSE(text.empty());
    if (!c.pool) vt_test::WriteFile(Saved("broken"), text);
    vt_test::LogCapture log;
    helper->p_RequestLoad("broken", c.pool);
    if (c.pool) {
        ASSERT_EQ(server->sent.size(), 1u);
        server->Finish(server->sent[0].request, c_CreatureServer::m_STATUS_OK, text);
    }
    helper->p_CheckSaveLoad();
    EXPECT_EQ(screen->player.get(), player);
    EXPECT_EQ(screen->LastShown(), c_PlayerSaveLoadHelper::m_NotLoadedText("broken")) << log.Text();
    EXPECT_GT(log.Count("ERROR"), 0) << "the log says why\n" << log.Text();
}

const RefusedLoadCase kRefusedLoads[] = {
    {"NotACreatureTextOnTheDisc", false, [] { return std::string("{\"name\":\"broken\"}"); }},
    {"CutShortOnTheDisc", false, CorpusText("damaged_cut_short.json")},
    {"RefusedByTheReaderOnTheDisc", false, CorpusText("damaged_huge_vertex.json")},
    {"CutShortFromThePool", true, CorpusText("damaged_cut_short.json")},
    {"RefusedByTheReaderFromThePool", true, CorpusText("damaged_joint_body.json")},
};

INSTANTIATE_TEST_SUITE_P(Files, RefusedLoads, testing::ValuesIn(kRefusedLoads),
                         vt_test::NameOf(&RefusedLoadCase::name));

// White space an editor leaves around the array (and a byte-order mark)
// does not keep a creature from loading: not from the save folder, not
// through the reader the race's set-up and the levels use.
struct AroundCase {
    const char* name;
    const char* before;
    const char* after;
};
void PrintTo(const AroundCase& c, std::ostream* os) { *os << c.name; }

class TextsWithWhiteSpace : public SaveLoadTest, public testing::WithParamInterface<AroundCase> {};

TEST_P(TextsWithWhiteSpace, LoadAsTheBareText) {
    const AroundCase& c = GetParam();
    const std::string text = c.before + vt_test::ShippedCreature("drifter") + c.after;
    ASSERT_TRUE(screen->SetPlayer("jetter"));
    vt_test::WriteFile(Saved("spaced"), text);
    vt_test::LogCapture log;
    helper->p_RequestLoad("spaced", false);
    helper->p_CheckSaveLoad();
    ASSERT_NE(screen->player, nullptr);
    EXPECT_EQ(screen->player->m_name, "spaced") << log.Text();
    std::string why;
    Ref<c_Creature> built = c_CreatureFile::m_LoadFromJson(text, screen->dish.get(), &why);
    EXPECT_NE(built, nullptr) << why;
    if (built) built->p_Die();
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

const AroundCase kAround[] = {
    {"ASpaceBefore", " ", ""},
    {"ABlankLineBefore", "\r\n\r\n", ""},
    {"TabsAndLineFeedsAround", "\t\n", "\n\t \n"},
    {"AByteOrderMarkAndALineBefore", "\xEF\xBB\xBF\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Around, TextsWithWhiteSpace, testing::ValuesIn(kAround), vt_test::NameOf(&AroundCase::name));

TEST_F(SaveLoadTest, ALoadBeforeTheDishExistsIsBuiltOnTheFirstUpdateAfter) {
    screen->dishReady = false;
    vt_test::LogCapture log;
    helper->p_RequestLoad("jetter", false);
    helper->p_CheckSaveLoad();
    EXPECT_FALSE(screen->player);
    EXPECT_TRUE(helper->m_queuedCreature);
    screen->dishReady = true;
    helper->p_CheckSaveLoad();
    ASSERT_TRUE(screen->player);
    EXPECT_EQ(screen->player->m_name, "jetter");
    EXPECT_FALSE(helper->m_queuedCreature);
    helper->p_CheckSaveLoad();
    EXPECT_EQ(screen->dish->m_creatures.size(), 1u) << "built once";
}

TEST_F(SaveLoadTest, AnUndoOnAScreenWithNoLoadGivesAnEmptyNameAndAfterALoadThatName) {
    screen->SetPlayer("jetter");
    c_Creature* first = screen->player.get();
    vt_test::LogCapture log;
    helper->p_QueueCreatureJsonLoad2(bb_json_ParseArray(vt_test::ShippedCreature("drifter")));
    helper->p_CheckSaveLoad();
    ASSERT_NE(screen->player.get(), first);
    EXPECT_TRUE(first->m_dead) << "the old player creature died once the new one was built";
    EXPECT_EQ(screen->player->m_name, "");
    EXPECT_EQ(helper->p_GetLastLoadedCreatureName(), "");
    helper->p_RequestLoad("drifter", false);
    helper->p_QueueCreatureJsonLoad2(bb_json_ParseArray(vt_test::ShippedCreature("jetter")));
    helper->p_CheckSaveLoad();
    EXPECT_EQ(screen->player->m_name, "drifter");
}

}  // namespace
