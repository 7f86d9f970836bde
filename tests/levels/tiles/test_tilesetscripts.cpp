// The tileset script host: what a script's properties, batches and adds
// turn into, and how a missing or faulty script is skipped.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/tilesetscripts.h"
#include "tiles_util.h"

using vt_test::LogCapture;
using vt_test::TileFixtures;

namespace {

// One tile as the host handed it over. The properties are a copy taken at the moment of the add,
// so what the script sets later doesn't change a tile already recorded.
struct Added {
    std::string batch;
    std::string file;
    std::map<std::string, std::string> properties;
};

// Stands in for a tileset. The host asks it for the name that picks the script and hands it the
// tiles, which are kept in the order of the script's add calls.
class Recorder : public c_TileCollector {
public:
    // Matches the path tilesets/probe.mc that RunScript fills. A test that wants another script
    // has to change it before m_new, because the script has already run when m_new returns.
    std::string name = "probe";
    std::vector<Added> added;
    std::string p_TilesetName() const override { return name; }
    void p_CollectTile(const std::string& batch, const std::string& file,
                       const std::map<std::string, std::string>& properties) override {
        added.push_back({batch, file, properties});
    }
};

// Runs the body of initialize() as the script "probe".
std::vector<Added> RunScript(const std::string& body, bool* ok = nullptr, std::string* log = nullptr) {
    // Declared first so that it is destroyed last: the script text stays in the cache until the
    // host is gone.
    TileFixtures fx;
    // The body sees the tileset as t and runs inside initialize(), so a case needs to hold nothing
    // but the calls it is about.
    fx.Put("tilesets/probe.mc", "var initialize = func() {\n  var t = registertileset();\n" + body + "\n};\n");
    Recorder r;
    // Has to exist before the host is made, since creating the host runs the script and writes the
    // log lines.
    LogCapture capture;
    // The host gets a plain pointer to the recorder on the stack. The recorder is declared before
    // it and so outlives it.
    Ref<c_TilesetScriptInterface> host = c_TilesetScriptInterface::m_new(&r);
    if (ok) *ok = host->m_ok;
    if (log) *log = capture.Text();
    return r.added;
}

// A script body and the tiles it must yield, in the order of the adds. The property maps are
// compared whole, so an extra property fails a case just as a missing one does.
struct Case {
    const char* name;
    const char* body;
    std::vector<Added> expected;
};

// GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TilesetScript : public testing::TestWithParam<Case> {};

TEST_P(TilesetScript, AddsTheTilesWithTheirProperties) {
    bool ok = false;
    std::string log;
    const std::vector<Added> got = RunScript(GetParam().body, &ok, &log);
    EXPECT_TRUE(ok) << log;
    // Stops the test on a wrong count, since the loop below indexes both lists with the same i.
    ASSERT_EQ(got.size(), GetParam().expected.size()) << log;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].batch, GetParam().expected[i].batch) << i;
        EXPECT_EQ(got[i].file, GetParam().expected[i].file) << i;
        EXPECT_EQ(got[i].properties, GetParam().expected[i].properties) << i;
    }
}

// A tile has a scale even when the script sets none: "1.0". A number given to add is turned into
// text, so 2 becomes "2.0", while a string set by the script stays as written, so '3' stays "3".
// In the case with both, add('x', 0.5) records "0.5" and the next add records "3" again.
INSTANTIATE_TEST_SUITE_P(
    Cases, TilesetScript,
    testing::Values(Case{"names_and_values_are_lower_cased",
                         "t.newTileBatch('a'); t.Light = 'Glow'; t.add('x');",
                         {{"a", "x", {{"light", "glow"}, {"scale", "1.0"}}}}},
                    Case{"a_read_in_other_capitals_finds_the_property",
                         "t.newTileBatch('a'); t.Light = 'Glow'; t.copy = t.LIGHT; t.add('x');",
                         {{"a", "x", {{"copy", "glow"}, {"light", "glow"}, {"scale", "1.0"}}}}},
                    Case{"an_unset_property_reads_empty",
                         "t.newTileBatch('a'); t.copy = t.nothing; t.add('x');",
                         {{"a", "x", {{"copy", ""}, {"scale", "1.0"}}}}},
                    Case{"a_number_stores_the_empty_text",
                         "t.newTileBatch('a'); t.calories = 5; t.add('x');",
                         {{"a", "x", {{"calories", ""}, {"scale", "1.0"}}}}},
                    Case{
                        "add_before_any_batch_goes_to_the_empty_batch", "t.add('x');", {{"", "x", {{"scale", "1.0"}}}}},
                    Case{"the_scale_argument_holds_for_one_tile",
                         "t.newTileBatch('a'); t.add('x', 2); t.add('y');",
                         {{"a", "x", {{"scale", "2.0"}}}, {"a", "y", {{"scale", "1.0"}}}}},
                    Case{"the_scripts_own_scale_comes_back_after_an_argument",
                         "t.newTileBatch('a'); t.scale = '3'; t.add('x', 0.5); t.add('y');",
                         {{"a", "x", {{"scale", "0.5"}}}, {"a", "y", {{"scale", "3"}}}}},
                    Case{"batch_names_are_lower_cased_and_files_keep_their_case",
                         "t.newTileBatch('Rocks'); t.add('Rock1');",
                         {{"rocks", "Rock1", {{"scale", "1.0"}}}}},
                    Case{"a_new_batch_clears_every_property",
                         "t.newTileBatch('a'); t.body = 'static'; t.add('x'); t.newTileBatch('b'); t.add('y');",
                         {{"a", "x", {{"body", "static"}, {"scale", "1.0"}}}, {"b", "y", {{"scale", "1.0"}}}}},
                    Case{"properties_hold_for_every_later_add_of_the_batch",
                         "t.newTileBatch('a'); t.body = 'dynamic'; t.add('x'); t.class = 'Egg'; t.add('y');",
                         {{"a", "x", {{"body", "dynamic"}, {"scale", "1.0"}}},
                          {"a", "y", {{"body", "dynamic"}, {"class", "egg"}, {"scale", "1.0"}}}}}),
    vt_test::NameOf(&Case::name));

// Property names ignore capitals but method names do not. A call under an unknown name is logged
// and the script carries on, so the run still counts as good.
TEST(TilesetScriptHost, ACallInOtherCapitalsIsLoggedAndDoesNothing) {
    bool ok = false;
    std::string log;
    const auto got = RunScript("t.newtilebatch('a'); t.Add('x'); t.add('y');", &ok, &log);
    EXPECT_TRUE(ok);
    ASSERT_EQ(got.size(), 1u);
    // The misspelt newtilebatch opened no batch, so the one correct add lands in the empty batch.
    EXPECT_EQ(got[0].batch, "");
    EXPECT_NE(log.find("===== ERROR: No context for calling 'newtilebatch' found in internal object"),
              std::string::npos);
    EXPECT_NE(log.find("===== ERROR: No context for calling 'Add' found in internal object"), std::string::npos);
}

// A body that must fail, with a piece of the log line that names the reason.
struct FaultCase {
    const char* name;
    const char* body;
    const char* logged;
    size_t tilesBefore;  // tiles added before the fault
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class TilesetScriptFault : public testing::TestWithParam<FaultCase> {};

// A faulty script of the data folder skips its tileset with a line instead
// of ending the game.
TEST_P(TilesetScriptFault, IsLoggedAndSkipped) {
    // Starts as true, so the check below passes only if the host really reported a failure.
    bool ok = true;
    std::string log;
    const auto got = RunScript(GetParam().body, &ok, &log);
    EXPECT_FALSE(ok);
    // Tiles added before the fault stay with the collector. In "t.add('x'); t.newTileBatch();" the
    // second call fails, yet x has been recorded.
    EXPECT_EQ(got.size(), GetParam().tilesBefore);
    EXPECT_NE(log.find("ERROR: tileset script 'probe' skipped"), std::string::npos) << log;
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
}

// The limits tested from both sides: newTileBatch takes exactly one argument, add takes one or
// two.
INSTANTIATE_TEST_SUITE_P(Cases, TilesetScriptFault,
                         testing::Values(FaultCase{"new_batch_without_a_name", "t.add('x'); t.newTileBatch();",
                                                   "tileset.newTileBatch has too few parameters. Minimum is 1", 1},
                                         FaultCase{"new_batch_with_two_names", "t.newTileBatch('a', 'b');",
                                                   "tileset.newTileBatch has too many parameters. Maximum is 1", 0},
                                         FaultCase{"add_without_a_file", "t.add();",
                                                   "tileset.add has too few parameters. Minimum is 1", 0},
                                         FaultCase{"add_with_three_arguments", "t.add('x'); t.add('a', 1, 2);",
                                                   "tileset.add has too many parameters. Maximum is 2", 1}),
                         vt_test::NameOf(&FaultCase::name));

TEST(TilesetScriptHost, AMissingScriptIsLoggedAndNotRun) {
    TileFixtures fx;
    fx.Put("tilesets/absent.mc", "");
    Recorder r;
    // Set before m_new, which reads the name to find the script.
    r.name = "absent";
    LogCapture log;
    Ref<c_TilesetScriptInterface> host = c_TilesetScriptInterface::m_new(&r);
    EXPECT_FALSE(host->m_ok);
    EXPECT_TRUE(r.added.empty());
    EXPECT_EQ(log.Count("ERROR: tileset 'absent' not found!"), 1) << log.Text();
}

// The delegate is shared by all hosts through m_Instance, so a host left in it would stay
// reachable after its recorder is gone.
TEST(TilesetScriptHost, TheHostLetsGoOfTheTilesetAfterTheRun) {
    TileFixtures fx;
    fx.Put("tilesets/probe.mc", "var initialize = func() { var t = registertileset(); t.add('x'); };");
    Recorder r;
    LogCapture log;
    Ref<c_TilesetScriptInterface> host = c_TilesetScriptInterface::m_new(&r);
    EXPECT_TRUE(host->m_ok);
    EXPECT_EQ(host->m_tileset, nullptr);
    EXPECT_EQ(c_TilesetDelegate::m_Instance()->m_host, nullptr);
    // The test's own Ref is the last owner. A higher count would mean that something still keeps
    // the host alive after the run.
    EXPECT_EQ(host.use_count(), 1);
}

}  // namespace
