// The cell registry's start-up loading, cell types, and the script caches
// against scripts that files bring.
#include "content/generatormanager.h"
#include "content/hostutil.h"
#include "content/synapsescripts.h"
#include "content_helpers.h"
#include "geom/maths.h"

using namespace content_test;

namespace {

// Stores a text as if it were a data file, replacing whatever the path held. It stays in the
// shared map until it is erased, so tests that put fixtures into shipped folders remove them at
// the end.
void Fixture(const std::string& path, const std::string& text) { c_Asset::m_txtMap[path] = text; }

// The script only defines initialize; it does not call it, so tests that hand the text over raw
// append "initialize();". The body runs last, after the common properties are set. The name is
// pasted between single quotes and must not contain one.
std::string CellScript(const std::string& name, const std::string& body) {
    return "var initialize = func() { var cell = registercell(); cell.name = '" + name +
           "'; cell.type = soma; cell.capacitance = 1; cell.resistance = 20; " + body + " };";
}

}  // namespace

// Loading is spread over calls: one reads the indexes, then each script takes a call, and two more
// finish. With 4 channels, 11 cells and 2 synapses that is 17 scripts and 20 calls. The flag
// m_loaded must stay false until the very last one.
TEST(CellRegistry, LoadsTheShippedChannelsCellsAndSynapsesOneScriptPerStep) {
    ResetCaches();
    const size_t channels = bb_scripthandler_GetScriptFileList("channels", ".mc").size();
    const auto cells = bb_scripthandler_GetScriptFileList("cells", ".mc");
    const size_t synapses = bb_scripthandler_GetScriptFileList("synapses", ".mc").size();
    const size_t total = channels + cells.size() + synapses;
    auto registry = c_GeneratorManager2::m_new();
    LogCapture log;
    registry->p_UpdateLoading2("cells");  // reads the indexes
    int calls = 1;
    std::string before = "";
    for (size_t i = 0; i < total; ++i) {
        registry->p_UpdateLoading2("cells");
        ++calls;
        EXPECT_FALSE(registry->m_loaded);
    }
    // All the scripts have been read by now, but this step still leaves the registry unfinished;
    // only the call after it sets m_loaded.
    registry->p_UpdateLoading2("cells");
    EXPECT_FALSE(registry->m_loaded);
    registry->p_UpdateLoading2("cells");
    calls += 2;
    EXPECT_TRUE(registry->m_loaded);
    EXPECT_EQ(calls, static_cast<int>(total) + 3);
    // Comparing with the index sizes shows that scripts are neither left out nor loaded twice.
    EXPECT_EQ(log.Count("| loading ion channel script '"), static_cast<int>(channels));
    EXPECT_EQ(log.Count("| loading cell script '"), static_cast<int>(cells.size()));
    EXPECT_EQ(log.Count("| loading synapse script '"), static_cast<int>(synapses));
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    // The loaded names are the type names the scripts give, in index order.
    ASSERT_EQ(registry->m_builtNames.size(), cells.size());
    EXPECT_EQ(registry->m_builtNames.front(), "Neuron");
    // A type is found by its type name in any letter case as well as by its file name, and both
    // lead to the same generator.
    EXPECT_EQ(c_BiobitGenerator::m_Get("NEURON"), c_BiobitGenerator::m_Get("soma_default.mc"));
    ASSERT_TRUE(c_SynapseType::m_dummyList);
    EXPECT_EQ(c_SynapseType::m_dummyList->size(), synapses);
}

// One index mixes two good scripts with five bad entries. The good ones stand first and last, so
// the second loads only if the registry goes on past each fault.
TEST(CellRegistry, AFaultyCellScriptSkipsOnlyItsTypeWithALoggedLine) {
    ResetCaches();
    Fixture("testcells/scripts.txt",
            "good.mc\nmissing.mc\nnofunc.mc\nargs.mc\nsyntax.mc\n../cells/soma_default.mc\ngood2.mc\n");
    Fixture("testcells/good.mc", CellScript("Good", "cell.add_channel('leak');"));
    Fixture("testcells/good2.mc", CellScript("Good Two", ""));
    // The next three scripts fail in different ways: a call to an undefined function, too many
    // arguments to a known verb, and text that does not parse.
    Fixture("testcells/nofunc.mc", CellScript("NoFunc", "no_such_function(1);"));
    Fixture("testcells/args.mc", CellScript("Args", "cell.add_channel('leak', 'a', 'b', 'c');"));
    Fixture("testcells/syntax.mc", CellScript("Syntax", "var = ;"));
    // The cell host reads "cells/<name>.mc".
    for (const char* n : {"good", "good2", "nofunc", "args", "syntax"})
        Fixture(std::string("cells/") + n + ".mc", c_Asset::m_txtMap["testcells/" + std::string(n) + ".mc"]);
    auto registry = c_GeneratorManager2::m_new();
    LogCapture log;
    // The bound of 100 keeps the test from hanging if loading does not finish; the assert below
    // then reports it.
    for (int i = 0; i < 100 && !registry->m_loaded; ++i) registry->p_UpdateLoading2("testcells");
    ASSERT_TRUE(registry->m_loaded);
    // The entry that leaves the folder names the default soma, whose type name is "Neuron". That
    // name would show up in this list if the entry had been accepted.
    const std::vector<std::string> expected = {"Good", "Good Two"};
    EXPECT_EQ(registry->m_builtNames, expected) << log.Text();
    EXPECT_GE(log.Count("skipped"), 3) << log.Text();
    EXPECT_GE(log.Count("missing"), 1) << log.Text();
    // The entry leaving its folder was refused by the checked join.
    EXPECT_EQ(log.Count("loading cell script '../cells/soma_default.mc'"), 1);
    // A failed type still has a generator, but its m_host is null. Code that gets a generator
    // therefore has to check m_host before using it.
    EXPECT_TRUE(c_BiobitGenerator::m_Get("nofunc.mc"));
    EXPECT_FALSE(c_BiobitGenerator::m_Get("nofunc.mc")->m_host);
    for (const char* n : {"good", "good2", "nofunc", "args", "syntax"}) {
        c_Asset::m_txtMap.erase(std::string("cells/") + n + ".mc");
        c_Asset::m_txtMap.erase(std::string("testcells/") + n + ".mc");
    }
}

// The script adds its own kind to its bundle, so growing it would recurse without end if the depth
// had no limit.
TEST(CellTypes, ABundleOfItsOwnKindStopsAtTheNestingLimit) {
    ResetCaches();
    Fixture("cells/selfish.mc", CellScript("Selfish", "cell.add_to_bundle('selfish', 1);"));
    Ref<c_Brain> brain = c_Brain::m_new();
    LogCapture log;
    std::vector<Ref<c_Biobit>> made;
    c_BiobitGenerator::m_Get("selfish.mc")->p_MakeBiobit(brain, Tile(brain, 0, 0), nullptr, &made);
    // The list holds the outermost cell as well as one cell for each nesting level, hence the
    // limit plus one.
    EXPECT_EQ(made.size(), static_cast<size_t>(c_BiobitGenerator::m_MAX_BUNDLE_DEPTH) + 1);
    EXPECT_EQ(log.Count("nests too deep"), 1);
    c_Asset::m_txtMap.erase("cells/selfish.mc");
}

TEST(CellTypes, TheOrientationAndHarpoonBasesGrowTheirBundles) {
    ResetCaches();
    Ref<c_Brain> brain = c_Brain::m_new();
    LogCapture log;
    std::vector<Ref<c_Biobit>> made;
    Ref<c_Biobit> base =
        c_BiobitGenerator::m_Get("soma_orientation_base.mc")->p_MakeBiobit(brain, Tile(brain, 0, 0), nullptr, &made);
    ASSERT_TRUE(base && base->m_bundle);
    // The count includes the base itself, so five of the six come from its bundle.
    EXPECT_EQ(made.size(), 6u);
    // Emptied so that the harpoon's count below does not include the six biobits made above.
    made.clear();
    Ref<c_Biobit> harpoon =
        c_BiobitGenerator::m_Get("soma_harpoon_base.mc")->p_MakeBiobit(brain, Tile(brain, -4, 2), nullptr, &made);
    ASSERT_TRUE(harpoon && harpoon->m_bundle);
    EXPECT_GE(made.size(), 4u);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

// ---- scripts that files bring ----

TEST(ScriptCache, AChannelScriptWhoseKeyDoesNotMatchItsTextIsRefused) {
    ResetCaches();
    // Creating the shipped channel first puts its script into the cache, so that its key is
    // already taken when the other text is offered under it.
    Ref<c_IonChannel> shipped = c_IonChannel::m_Create(nullptr, "leak", "");
    ASSERT_TRUE(shipped);
    const int32_t key = shipped->m_scriptHash;
    const std::string source = c_IonChannelScriptInterface::m_GetSource(key);
    LogCapture log;
    // Another text under the shipped key: refused, the shipped one stays.
    const std::string evil = "var channel = registerchannel();channel.set_conductance(ion_na, 5000);";
    // The refusal shows as a null result, and the next line checks that the stored source was not
    // overwritten on the way.
    EXPECT_FALSE(c_IonChannelScriptInterface::m_AddScriptFromRaw(evil, key));
    EXPECT_EQ(c_IonChannelScriptInterface::m_GetSource(key), source);
    // The same text under its own key is a hit.
    EXPECT_TRUE(c_IonChannelScriptInterface::m_AddScriptFromRaw(source, key));
    // A text under a key of its own but not its hash: refused.
    EXPECT_FALSE(c_IonChannelScriptInterface::m_AddScriptFromRaw(evil, 12345));
    // Looking up a key that holds no script gives an empty string, which shows that the refused
    // text left no entry behind.
    EXPECT_EQ(c_IonChannelScriptInterface::m_GetSource(12345), "");
    // Under its true key it is cached, untrusted.
    const int32_t evilKey = bb_maths_StringHash(evil);
    Ref<c_IonChannelScriptInterface> host = c_IonChannelScriptInterface::m_AddScriptFromRaw(evil, evilKey);
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->m_untrusted);
    // The two mismatched offers account for both lines; the repeated text and the text under its
    // true key log no refusal.
    EXPECT_EQ(log.Count("refused"), 2) << log.Text();
}

// Unlike the channel cache, this one does not demand that the key be the text's hash. The first
// text under a key owns it, and the game's scripts come before any that files bring.
TEST(ScriptCache, ACellScriptFromAFileNeverReplacesTheGamesOrAnotherCreatures) {
    ResetCaches();
    Ref<c_BiobitScriptInterface> shipped = c_BiobitScriptInterface::m_CreateFromFile("soma_default.mc");
    ASSERT_TRUE(shipped);
    const int32_t key = shipped->m_hash;
    const std::string source = shipped->m_source;
    LogCapture log;
    // A raw script has to call initialize itself, since CellScript only defines it.
    const std::string other = CellScript("Thief", "") + "initialize();";
    // Under the game's key: the game's script stays and is what runs.
    EXPECT_EQ(c_BiobitScriptInterface::m_AddScriptFromRaw(other, key), shipped);
    EXPECT_EQ(c_BiobitScriptInterface::m_GetFromHash(key)->m_source, source);
    // One creature's script under a fresh key, then another creature's
    // different text under the same key: refused; the equal text is a hit.
    const int32_t fresh = 4242;
    Ref<c_BiobitScriptInterface> first =
        c_BiobitScriptInterface::m_AddScriptFromRaw(CellScript("Mine", "") + "initialize();", fresh);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->m_untrusted);
    EXPECT_FALSE(c_BiobitScriptInterface::m_AddScriptFromRaw(other, fresh));
    // Equal text returns the very same host object, so creatures that carry the same script share
    // one entry.
    EXPECT_EQ(c_BiobitScriptInterface::m_AddScriptFromRaw(first->m_source, fresh), first);
    EXPECT_EQ(log.Count("refused"), 1) << log.Text();
}

TEST(ScriptCache, ACarriedScriptThatFailsEndsOnlyItsRunWithALoggedReason) {
    ResetCaches();
    // The loop has no exit, so the test can only get past the run if the host cuts it off.
    const std::string looping = "var channel = registerchannel();while (1) { }";
    const int32_t key = bb_maths_StringHash(looping);
    // Caching succeeds although the script cannot finish, so the failure belongs to the run below
    // and not to this step.
    ASSERT_TRUE(c_IonChannelScriptInterface::m_AddScriptFromRaw(looping, key));
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Biobit> soma = Soma(brain, "soma_default.mc", 0, 0);
    const size_t before = soma->m_channels.size();
    LogCapture log;
    Ref<c_IonChannel> ch = c_IonChannel::m_CreateFromHash(soma.get(), key, "");
    EXPECT_GE(log.Count("failed"), 1) << log.Text();
    // The aborted run must not leave a half-made channel attached to the soma.
    EXPECT_EQ(soma->m_channels.size(), before);
    // The game goes on: the shipped soma still works.
    soma->m_stimulation = 100;
    std::vector<float> trace;
    for (int i = 0; i < 60; ++i) {
        Step(brain);
        trace.push_back(soma->m_voltage);
    }
    // FirstAbove gives the index of the first step above the level, or -1 if there is none, so 0
    // or more means the soma spiked within the 60 steps.
    EXPECT_GE(FirstAbove(trace, 0.0f), 0);
}

TEST(ScriptCache, ChannelNamesFromScriptsBecomeFileNamesOnlyWhenSafe) {
    ResetCaches();
    LogCapture log;
    for (const char* name : {"../cells/soma_default", "a/b", "Leak Channel", "", "x.y.z"})
        EXPECT_FALSE(c_IonChannel::m_Create(nullptr, name, "")) << name;
    // Letter case is ignored and the extension is optional: "LEAK.mc" reaches the same shipped
    // script as "leak".
    EXPECT_TRUE(c_IonChannel::m_Create(nullptr, "LEAK.mc", ""));
}

TEST(SynapseTypes, UnsafeNamesAndFaultyScriptsAreSkippedWithALoggedLine) {
    ResetCaches();
    // This one parses but calls a verb without its arguments, while the next has a missing
    // parenthesis and does not parse. Both ways of failing must give false and a logged line.
    Fixture("synapses/broken.mc", "var initialize = func() { var s = registersynapse(); s.set_channel_pre(); };");
    Fixture("synapses/badsyntax.mc", "var initialize = func( { };");
    LogCapture log;
    for (const char* name : {"../cells/soma_default.mc", "Ex cite", "a/b.mc", "broken.mc", "badsyntax.mc"}) {
        // Each run gets a new synapse, so what a failed script has already set cannot carry over
        // to the next name.
        auto dummy = bb_New<c_Synapse>();
        EXPECT_FALSE(c_SynapseScriptInterface::m_Run(dummy.get(), name, true)) << name;
    }
    // The five names split into two groups: three are turned away as names before a script runs,
    // and the two broken fixtures get as far as being skipped.
    EXPECT_EQ(log.Count("is not a synapse file name"), 3) << log.Text();
    EXPECT_EQ(log.Count("skipped"), 2) << log.Text();
    auto dummy = bb_New<c_Synapse>();
    EXPECT_TRUE(c_SynapseScriptInterface::m_Run(dummy.get(), "EXCITE.mc", true));
    // The name has its own capitals, not those of the "EXCITE.mc" that was asked for.
    EXPECT_EQ(dummy->m_name, "Excite");
    c_Asset::m_txtMap.erase("synapses/broken.mc");
    c_Asset::m_txtMap.erase("synapses/badsyntax.mc");
}

TEST(ScriptIndex, ListsTheLinesEndingInTheExtensionInFileOrder) {
    ResetCaches();
    // Four of the eight lines qualify. A carriage return at the end is removed, but a trailing
    // space is not, so "trailing.mc " fails the test for the ending. The comparison is
    // case-sensitive, which drops UPPER.MC, and the last line counts without a newline.
    Fixture("idx/scripts.txt", "b.mc\r\na.mc\ntrailing.mc \nUPPER.MC\n\nnotes.txt\nsub/c.mc\r\nlast.mc");
    const std::vector<std::string> expected = {"b.mc", "a.mc", "sub/c.mc", "last.mc"};
    LogCapture log;
    EXPECT_EQ(bb_scripthandler_GetScriptFileList("idx", ".mc"), expected);
    EXPECT_EQ(bb_scripthandler_GetScriptFileList("idx/", ".mc"), expected);
    // Both spellings of the folder log the same path, because a missing slash is added before the
    // index is read.
    EXPECT_EQ(log.Count(" -- script files for: 'idx/'"), 2);
    // An empty extension keeps every line, empty ones included.
    EXPECT_EQ(bb_scripthandler_GetScriptFileList("idx", "").size(), 8u);
    // A folder without an index gives an empty list, so callers can loop over the result without a
    // separate check.
    EXPECT_TRUE(bb_scripthandler_GetScriptFileList("absent_folder", ".mc").empty());
    c_Asset::m_txtMap.erase("idx/scripts.txt");
}

TEST(CellTypes, ABundleTakesABoundedNumberOfMembersWithOneLoggedLine) {
    ResetCaches();
    // The loop asks for 1000 members, which has to stay above the limit for the test to mean
    // anything. The script runs on after the limit is reached, so a line for each refused call
    // would flood the log.
    Fixture("cells/crowd.mc",
            CellScript("Crowd", "var i = 0; while (i < 1000) { cell.add_to_bundle('good_member', i); i = i + 1; }"));
    Fixture("cells/good_member.mc", CellScript("Member", ""));
    Ref<c_Brain> brain = c_Brain::m_new();
    LogCapture log;
    std::vector<Ref<c_Biobit>> made;
    c_BiobitGenerator::m_Get("crowd.mc")->p_MakeBiobit(brain, Tile(brain, 0, 0), nullptr, &made);
    // The crowd cell itself is in the list too, hence one more than the member limit.
    EXPECT_EQ(made.size(), static_cast<size_t>(c_BiobitGenerator::m_MAX_BUNDLE_MEMBERS) + 1);
    // The prototype run and the real one: one line each.
    EXPECT_EQ(log.Count("members; the rest are left out"), 2) << log.Text();
    c_Asset::m_txtMap.erase("cells/crowd.mc");
    c_Asset::m_txtMap.erase("cells/good_member.mc");
}
