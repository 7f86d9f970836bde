// The brain's elements of the creature file, with cell, channel and synapse
// scripts given as small ZuzeV fixtures through the text cache.
#include "content/brainfile.h"

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "content/biobitgenerator.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "core/text.h"
#include "neuro/cellnames.h"
#include "scene2d/asset.h"
#include "tests/neuro/neuro_helpers.h"

using namespace neuro_test;

namespace {

void Fixture(const std::string& path, const std::string& text) { c_Asset::m_txtMap[path] = text; }

void InstallFixtures() {
    c_IonChannelScriptInterface::m_scriptMap.reset();
    c_IonChannelScriptInterface::m_fileHashMap.reset();
    c_BiobitScriptInterface::m_scriptMap.reset();
    c_BiobitScriptInterface::m_fileHashMap.reset();
    c_SynapseType::m_dummyList.reset();
    Fixture("cells/test_soma.mc",
            "var initialize = func() {\n"
            "  var cell = registercell();\n"
            "  cell.name = 'tester'; // a comment\n"
            "  cell.type = soma;\n"
            "  cell.capacitance = 0.5;\n"
            "  cell.resistance = 5;\n"
            "  cell.add_channel(\"test_leak\");\n"
            "  cell.add_channel(\"test_na.mc\", \"fast\");\n"
            "};\n");
    Fixture("cells/test_axon.mc",
            "var initialize = func() { var cell = registercell(); cell.type = axon; cell.capacitance = 0.5;"
            " cell.resistance = 5; cell.add_channel(\"test_leak\"); };");
    Fixture("channels/test_leak.mc", "channel.name = \"Leak\"; channel.set_conductance(ion_k, 2);");
    Fixture("channels/test_na.mc",
            "channel.name = \"Na\"; channel.start_closed(); channel.set_conductance(ion_na, 60);"
            " channel.set_opening_speed(0.8); channel.if_voltage_above(-55); channel.open();"
            " channel.if_voltage_above(20); channel.close(); channel.lock();"
            " channel.if_voltage_below(-75); channel.unlock();"
            " channel.if_random(0.3); channel.close();");
    Fixture("channels/test_pre.mc",
            "channel.if_voltage_above(-10); channel.open(); channel.release_transmitter(glutamate);"
            " channel.if_voltage_below(-10); channel.close();");
    Fixture("channels/test_post.mc",
            "channel.set_conductance(ion_na, 100); channel.start_closed();"
            " channel.if_transmitter(glutamate); channel.open(); channel.if_random(0.2); channel.close();");
    Fixture("synapses/scripts.txt", "test_excite.mc\n");
    Fixture("synapses/test_excite.mc",
            "var initialize = func() { var s = registersynapse(); s.name = \"Excite\"; s.icon = \"syn.png\";"
            " s.set_channel_pre(\"test_pre\"); s.set_channel_post(\"test_post\"); };");
}

Ref<c_Biobit> ScriptBit(const Ref<c_Brain>& brain, const Ref<c_Cell>& cell, const std::string& script, int32_t x,
                        int32_t y) {
    Ref<c_Biobit> b = c_Biobit::m_new();
    b->m_id = brain->p_GetNewBiobitID();
    b->m_cell = cell;
    cell->p_AddBiobit(b.get());
    b->p_InitProperties4(script, nullptr);
    b->p_PlaceAtTile(brain->m_ganglia.front()->p_TileAtCoord2(x, y, -x - y), true);
    brain->p_AddBiobit(b);
    return b;
}

// Two neurons: a soma with a three-bit axon whose end synapses onto a
// second soma; the first soma is stimulated.
Ref<c_Brain> BuildBrain() {
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Cell> c1 = brain->p_GetCellByID(brain->p_GetNewCellID());
    Ref<c_Biobit> s1 = ScriptBit(brain, c1, "test_soma", -2, 0);
    c_Biobit* prev = s1.get();
    Ref<c_Biobit> last;
    for (int i = 0; i < 3; ++i) {
        last = ScriptBit(brain, c1, "test_axon", -2, 1 + i);
        c_Biobit::m_Connect(prev, last.get());
        prev = last.get();
    }
    s1->p_CalculateSomaDistances(0, nullptr);
    Ref<c_Cell> c2 = brain->p_GetCellByID(brain->p_GetNewCellID());
    Ref<c_Biobit> s2 = ScriptBit(brain, c2, "test_soma", 3, -1);
    last->p_SynapseWith(s2, "test_excite.mc");
    last->m_synapses.front()->m_strength = 1.5f;
    s1->m_stimulation = 1000000;
    brain->p_Update7();
    return brain;
}

struct Saved {
    std::string e4, e5, e6;
};

Saved Save(const Ref<c_Brain>& brain) {
    Saved s;
    s.e4 = bb_json_Print(c_BrainFile::m_StackToJsonArray(brain->m_biobits));
    s.e5 = bb_json_Print(c_BrainFile::m_BioListToScriptArray(brain->m_biobits));
    s.e6 = bb_json_Print(c_BrainFile::m_ChannelScriptArray(brain->m_biobits));
    return s;
}

Ref<c_Brain> Load(const Saved& s) {
    Ref<c_Brain> brain = c_Brain::m_new();
    c_BrainFile::m_CacheScripts(bb_json_ParseArray(s.e5), bb_json_ParseArray(s.e6));
    c_BrainFile::m_JsonToBiobitList(bb_json_ParseArray(s.e4), brain);
    return brain;
}

std::vector<float> Trace(const Ref<c_Brain>& brain, int steps) {
    std::vector<float> trace;
    for (int i = 0; i < steps; ++i) {
        brain->p_UpdateInTime3(1.0f / 60.0f);
        if (i % 4 == 3) brain->p_Update7();
        for (const auto& b : brain->m_biobits) trace.push_back(b->m_voltage);
    }
    return trace;
}

}  // namespace

TEST(BrainFile, SaveLoadSaveGivesIdenticalTextAndTheScriptsTravelWithIt) {
    InstallFixtures();
    Ref<c_Brain> brain = BuildBrain();
    Saved first = Save(brain);
    EXPECT_NE(first.e4.find("\"syns\""), std::string::npos);
    // Channel names in the cell script became hashes; nothing else changed.
    EXPECT_EQ(first.e5.find("test_leak"), std::string::npos);
    EXPECT_EQ(first.e5.find("test_na"), std::string::npos);
    EXPECT_NE(first.e5.find("tester"), std::string::npos);
    // The content folders are gone: everything comes from the file.
    c_IonChannelScriptInterface::m_scriptMap.reset();
    c_IonChannelScriptInterface::m_fileHashMap.reset();
    c_BiobitScriptInterface::m_scriptMap.reset();
    c_BiobitScriptInterface::m_fileHashMap.reset();
    c_Asset::m_txtMap.erase("cells/test_soma.mc");
    c_Asset::m_txtMap.erase("channels/test_leak.mc");
    LogCapture log;
    Ref<c_Brain> loaded = Load(first);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    ASSERT_EQ(loaded->m_biobits.size(), brain->m_biobits.size());
    EXPECT_EQ(loaded->m_biobits.front()->m_channels.size(), 2u);
    Saved second = Save(loaded);
    EXPECT_EQ(second.e4, first.e4);
    EXPECT_EQ(second.e5, first.e5);
    EXPECT_EQ(second.e6, first.e6);
}

// A part killed since the brain's last upkeep (the neuron of a group of
// lights that went with its last light in the creature's update) still has
// the synapses onto it until the next upkeep drops them: the file names only
// synapses onto living parts, so the creature reader takes it.
TEST(BrainFile, ASynapseOntoAPartKilledSinceTheLastUpkeepIsNotWritten) {
    InstallFixtures();
    Ref<c_Brain> brain = BuildBrain();
    const Ref<c_Biobit> axonEnd = brain->m_biobits[3];
    ASSERT_EQ(axonEnd->m_synapses.size(), 1u);
    brain->m_biobits.back()->p_Kill();
    const Saved file = Save(brain);
    EXPECT_EQ(file.e4.find("\"syns\""), std::string::npos) << file.e4;
    // The next upkeep drops the synapse; the file was already without it.
    brain->p_Update7();
    EXPECT_TRUE(axonEnd->m_synapses.empty());
    EXPECT_EQ(Save(brain).e4, file.e4);
}

// A part killed since the brain's last upkeep leaves its synapses and their
// channels in place until the next upkeep: the file written before that
// upkeep names no channel script that only such a synapse still used, so it
// is the file written after it, the one a creature built from it writes.
struct KilledSynapseCase {
    const char* name;
    // The index in the brain of the part killed: the synapse's post-synaptic
    // soma or its pre-synaptic axon end.
    size_t killed;
};

class BrainFileKilledSynapse : public testing::TestWithParam<KilledSynapseCase> {};

TEST_P(BrainFileKilledSynapse, NamesNoChannelScriptOnlyItUsed) {
    InstallFixtures();
    Ref<c_Brain> brain = BuildBrain();
    brain->m_biobits[GetParam().killed]->p_Kill();
    const Saved before = Save(brain);
    brain->p_Update7();
    const Saved after = Save(brain);
    EXPECT_EQ(before.e4, after.e4);
    EXPECT_EQ(before.e5, after.e5);
    EXPECT_EQ(before.e6, after.e6);
}

INSTANTIATE_TEST_SUITE_P(Parts, BrainFileKilledSynapse,
                         testing::Values(KilledSynapseCase{"PostSynapticSoma", 4},
                                         KilledSynapseCase{"PreSynapticAxonEnd", 3}),
                         [](const testing::TestParamInfo<KilledSynapseCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BrainFile, AReloadedBrainWithTheSameSeedReproducesTheTraces) {
    InstallFixtures();
    Saved file = Save(BuildBrain());
    bb_random_Seed = 99;
    Ref<c_Brain> a = Load(file);
    // Manual stimulation is not saved: the first soma is driven again.
    a->m_biobits.front()->m_stimulation = 1000000;
    std::vector<float> ta = Trace(a, 60);
    bb_random_Seed = 99;
    Ref<c_Brain> b = Load(file);
    b->m_biobits.front()->m_stimulation = 1000000;
    std::vector<float> tb = Trace(b, 60);
    EXPECT_EQ(ta, tb);
    // Something happens: the first soma fires and the second one follows.
    const auto& bits = a->m_biobits;
    float maxSecond = -100.0f;
    for (size_t i = 0; i < ta.size(); i += bits.size()) maxSecond = std::max(maxSecond, ta[i + bits.size() - 1]);
    EXPECT_GT(maxSecond, -10.0f);
}

TEST(BrainFile, BrokenReferencesAreDroppedWithALineAndTheRestLoads) {
    InstallFixtures();
    Saved file = Save(BuildBrain());
    Ref<c_JsonArray> e4 = bb_json_ParseArray(file.e4);
    ASSERT_EQ(e4->p_Length(), 5);
    // Part 1 (first axon bit) connects to a missing part too; part 4 (the
    // second soma) needs a cell script the file does not carry; a part in a
    // ganglion far beyond any brain; a synapse channel with an unknown hash.
    auto cx = e4->p_GetObject(1)->p_GetArray("cxns");
    cx->p_Push(c_JsonNumber::m_new(77777));
    auto far = c_JsonObject::m_new();
    far->p_SetInt("gang", 100000000);
    far->p_SetInt("id", 12345);
    e4->p_Push(far);
    auto syn = e4->p_GetObject(3)->p_GetArray("syns")->p_GetObject(0);
    auto badHash = c_JsonArray::m_new();
    badHash->p_Push(c_JsonNumber::m_new(31337));
    syn->p_Set("postchns", badHash);
    auto orphan = c_JsonObject::m_new();
    orphan->p_SetInt("id", 23456);
    orphan->p_SetInt("script", 4242);
    e4->p_Push(orphan);
    file.e4 = bb_json_Print(e4);
    LogCapture log;
    Ref<c_Brain> loaded = Load(file);
    EXPECT_EQ(loaded->m_biobits.size(), 5u);
    EXPECT_EQ(loaded->m_ganglia.size(), 1u);
    EXPECT_EQ(log.Count("connects to missing part 77777"), 1);
    EXPECT_EQ(log.Count("names ganglion 100000000"), 1);
    EXPECT_EQ(log.Count("needs cell script 4242"), 1);
    EXPECT_EQ(log.Count("could not find with hash '31337'"), 1);
    EXPECT_TRUE(loaded->m_biobits[3]->m_synapses.empty());
    // The rest still runs.
    Trace(loaded, 10);
}

TEST(BrainFile, ACellScriptThatFailsUntrustedIsDroppedNotFatal) {
    InstallFixtures();
    Saved file = Save(BuildBrain());
    Ref<c_JsonArray> e5 = bb_json_ParseArray(file.e5);
    Ref<c_JsonArray> e4 = bb_json_ParseArray(file.e4);
    const int32_t somaHash = e4->p_GetObject(0)->p_GetInt("script");
    for (int i = 0; i < e5->p_Length(); ++i)
        if (e5->p_GetObject(i)->p_GetInt("hash") == somaHash)
            e5->p_GetObject(i)->p_SetString("script", "var initialize = func() { while (1) { } }; initialize();");
    file.e5 = bb_json_Print(e5);
    c_BiobitScriptInterface::m_scriptMap.reset();
    LogCapture log;
    Ref<c_Brain> loaded = Load(file);
    // Both somas used that script: only the three axon bits remain.
    EXPECT_EQ(loaded->m_biobits.size(), 3u);
    EXPECT_GE(log.Count("its cell script failed"), 1);
}

TEST(BrainFile, TheChannelNameRewriteTouchesOnlyTheAddChannelArgument) {
    InstallFixtures();
    c_IonChannelScriptInterface::m_InitGlobals();
    (*c_IonChannelScriptInterface::m_fileHashMap)["leak"] = 111;
    (*c_IonChannelScriptInterface::m_fileHashMap)["na_fast"] = 222;
    const std::string in =
        "cell.name = \"leak\"; cell.add_channel(\"leak\"); cell.add_channel(\"Na_Fast.mc\", \"x\");"
        " cell.add_channel(\"leak\", \"y\"); cell.add_channel(\"../etc/x\"); cell.add_channel(\"gone\");"
        " cell.add_channel(\"open";
    const std::string out = c_BrainFile::m_RewriteChannelNames(in);
    EXPECT_EQ(out,
              "cell.name = \"leak\"; cell.add_channel(111); cell.add_channel(222, \"x\");"
              " cell.add_channel(111, \"y\"); cell.add_channel(\"../etc/x\"); cell.add_channel(0);"
              " cell.add_channel(\"open");
}

// A cell type whose script queues the members it grows ("add_to_bundle"),
// as the statocyst's and the harpoon's relay cells and the palette's
// Orientation cell do: the script makes the base a bundle of its own
// whenever it runs, also when the reader runs it again on a loaded base.
// The file's members join that bundle, so the brain reads back without an
// error line and writes the same text again. A member killed by an upkeep
// (one grown where the ganglion has no tile) stays in its bundle until the
// next upkeep, and a file may be written in between: the file neither
// writes it nor names it in the bundle.
// The shipped fixtures and two test cell types: "test_base.mc", whose
// script queues two "test_member.mc" cells in its bundle (directions 1 and
// 3); the base's type.
Ref<c_BiobitGenerator> InstallBundleOfTwoMembers() {
    InstallFixtures();
    c_BiobitGenerator::m_Clear();
    auto type = [](const std::string& name, const std::string& body) {
        auto t = bb_New<c_BiobitGenerator>();
        t->m_name = name;
        t->m_host = c_BiobitScriptInterface::m_AddScriptFromRaw(
            "var initialize = func() { var cell = registercell(); " + body + " }; initialize();", 0);
        c_BiobitGenerator::m_types[name] = t;
        return t;
    };
    type("test_member.mc", "cell.type = soma; cell.name = 'member';");
    return type("test_base.mc",
                "cell.type = soma; cell.name = 'base';"
                " cell.add_to_bundle(\"test_member.mc\", 1);"
                " cell.add_to_bundle(\"test_member.mc\", 3);");
}

struct BundleCase {
    std::string name;
    int killedMember;  // -1: none
};
void PrintTo(const BundleCase& c, std::ostream* os) { *os << c.name; }

class BrainFileBundles : public ::testing::TestWithParam<BundleCase> {};

TEST_P(BrainFileBundles, ABundleWhoseBaseQueuesItsMembersReadsBackAsItWasWritten) {
    Ref<c_BiobitGenerator> base = InstallBundleOfTwoMembers();
    Ref<c_Brain> brain = c_Brain::m_new();
    std::vector<Ref<c_Biobit>> held;
    Ref<c_Biobit> made = base->p_MakeBiobit(brain, brain->m_ganglia.front()->p_TileAtCoord2(0, 0, 0), nullptr, &held);
    ASSERT_TRUE(made && made->m_bundle);
    ASSERT_EQ(made->m_bundle->m_members.size(), 3u);
    if (GetParam().killedMember >= 0) {
        made->m_bundle->m_members[static_cast<size_t>(GetParam().killedMember)]->p_Kill();
    }
    std::vector<c_Biobit*> live;
    std::vector<Ref<c_Vector3>> offsets;
    for (size_t i = 0; i < made->m_bundle->m_members.size(); ++i) {
        if (made->m_bundle->m_members[i]->m_dead) continue;
        live.push_back(made->m_bundle->m_members[i]);
        offsets.push_back(made->m_bundle->m_offsets[i]);
    }
    const Saved first = Save(brain);

    LogCapture log;
    Ref<c_Brain> loaded = Load(first);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    EXPECT_EQ(Save(loaded).e4, first.e4);
    Ref<c_Biobit> read = loaded->p_GetBiobitByID(made->m_id);
    ASSERT_TRUE(read && read->p_IsBundleBase());
    const c_Bundle& bundle = *read->m_bundle;
    ASSERT_EQ(bundle.m_members.size(), live.size());
    EXPECT_TRUE(bundle.m_pendingTypes.empty());
    EXPECT_TRUE(read->m_canMove);
    for (size_t i = 1; i < bundle.m_members.size(); ++i) {
        EXPECT_EQ(bundle.m_members[i]->m_id, live[i]->m_id);
        EXPECT_TRUE(bundle.m_offsets[i]->p_Equals10(*offsets[i])) << i;
        EXPECT_EQ(bundle.m_members[i]->m_bundle.get(), &bundle);
        EXPECT_FALSE(bundle.m_members[i]->m_canMove);
        EXPECT_FALSE(bundle.m_members[i]->m_canDelete);
    }
    c_BiobitGenerator::m_Clear();
}

INSTANTIATE_TEST_SUITE_P(Bundles, BrainFileBundles,
                         ::testing::Values(BundleCase{"AsGrown", -1}, BundleCase{"AMemberKilled", 1}),
                         [](const ::testing::TestParamInfo<BundleCase>& info) { return info.param.name; });

TEST(BrainFile, TwoBiobitsWithOneCellScriptWriteOneItem) {
    InstallFixtures();
    Ref<c_Brain> brain = BuildBrain();
    Ref<c_JsonArray> e5 = c_BrainFile::m_BioListToScriptArray(brain->m_biobits);
    EXPECT_EQ(e5->p_Length(), 2);  // soma and axon scripts
    Ref<c_JsonArray> e6 = c_BrainFile::m_ChannelScriptArray(brain->m_biobits);
    EXPECT_EQ(e6->p_Length(), 4);  // leak, na, pre, post
}

TEST(BrainFile, ChannelScriptsBuildRulesFromTheirCommands) {
    InstallFixtures();
    Fixture("channels/test_rules.mc",
            "channel.if_voltage_above(-50); channel.if_transmitter(0); channel.open();"
            " channel.not(); channel.if_keyboard(\"w\"); channel.close();"
            " channel.reset_timer(\"t\"); channel.if_timer(\"t\", 9); channel.lock();"
            " channel.sensory = 1; channel.longname = \"Rules\";");
    LogCapture log;
    Ref<c_IonChannel> ch = c_IonChannel::m_Create(nullptr, "TEST_RULES.mc", "opt");
    ASSERT_TRUE(ch);
    ASSERT_EQ(ch->m_triggers.size(), 3u);
    EXPECT_EQ(ch->m_triggers[0]->m_andTriggers.size(), 1u);
    EXPECT_EQ(ch->m_triggers[1]->p_ToString(), "KEY 'w' NOT DOWN");
    EXPECT_EQ(ch->m_timers.size(), 1u);
    EXPECT_EQ(ch->m_timers[0]->m_duration, 9);
    EXPECT_TRUE(ch->m_sensory);
    EXPECT_EQ(ch->p_GetLongName(), "Rules");
    EXPECT_EQ(ch->m_option, "opt");
    EXPECT_EQ(log.Count("Must make a trigger"), 0);
    // A missing script makes no channel.
    EXPECT_FALSE(c_IonChannel::m_Create(nullptr, "no_such_channel", ""));
    EXPECT_FALSE(c_IonChannel::m_Create(nullptr, "../escape", ""));
}

TEST(BrainFile, SynapseTypesFindTheirOldNames) {
    InstallFixtures();
    EXPECT_EQ(c_SynapseType::m_GetScript("glutamate"), "test_excite.mc");
    EXPECT_EQ(c_SynapseType::m_Count(), 1);
    Ref<c_Synapse> dummy = c_SynapseType::m_GetByIndex(0);
    EXPECT_EQ(dummy->m_icon, "gfx/brain/syn.png");
    c_Synapse none;
    none.m_name = "nothing";
    EXPECT_EQ(c_SynapseType::m_GetNext(&none, 1), dummy);
}

TEST(BrainFile, AChannelScriptThatFailsUntrustedLeavesOnlyThatChannelOut) {
    InstallFixtures();
    Saved file = Save(BuildBrain());
    Ref<c_JsonArray> e6 = bb_json_ParseArray(file.e6);
    int replaced = 0;
    for (int i = 0; i < e6->p_Length(); ++i) {
        if (e6->p_GetObject(i)->p_GetString("script").find("\"Leak\"") == std::string::npos) continue;
        e6->p_GetObject(i)->p_SetString("script", "var channel = registerchannel(); while (1) { }");
        ++replaced;
    }
    ASSERT_EQ(replaced, 1);
    file.e6 = bb_json_Print(e6);
    c_IonChannelScriptInterface::m_scriptMap.reset();
    c_IonChannelScriptInterface::m_fileHashMap.reset();
    c_BiobitScriptInterface::m_scriptMap.reset();
    LogCapture log;
    Ref<c_Brain> loaded = Load(file);
    ASSERT_EQ(loaded->m_biobits.size(), 5u);
    EXPECT_EQ(loaded->m_biobits.front()->m_channels.size(), 1u);  // the sodium channel only
    EXPECT_GE(log.Count("invalid ion channel!"), 1);
    // Refused at once (its key no longer matches its text) or dropped after
    // its first failure: either way only once.
    EXPECT_EQ(log.Count("failed") + log.Count("refused"), 1);
    Trace(loaded, 5);
}

TEST(BrainFile, ThreeLetterNamesComeFromTheSomaId) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron n = MakeNeuron(brain, c_CellNameData::m_COUNT, 0, 0);
    EXPECT_EQ(n.cell->p_GetThreeLetterName(false), c_CellNameData::m_Get(0));
    EXPECT_EQ(n.cell->p_GetThreeLetterName(true), "'" + c_CellNameData::m_Get(0) + "'");
}

namespace {

// The saved brain with one more part: a copy of the second soma, without
// its links, changed by the case.
struct ExtraPart {
    std::string name;
    std::function<void(c_JsonObject&, const c_JsonArray&)> change;
    bool kept;
    std::string line;  // logged once when the part is left out
};
void PrintTo(const ExtraPart& e, std::ostream* os) { *os << e.name; }

Saved WithExtraParts(const Saved& file, const ExtraPart& e, int copies) {
    Ref<c_JsonArray> e4 = bb_json_ParseArray(file.e4);
    for (int i = 0; i < copies; ++i) {
        Ref<c_JsonObject> extra = bb_json_ParseObject(bb_json_Print(e4->p_GetObject(4)));
        extra->p_SetInt("id", 900 + i);
        extra->p_SetInt("x", 1);
        extra->p_SetInt("y", i);
        extra->p_SetInt("z", -1 - i);
        for (const char* key : {"cxns", "syns", "bundle"}) extra->p_Remove(key);
        e.change(*extra, *e4);
        e4->p_Push(extra);
    }
    Saved out = file;
    out.e4 = bb_json_Print(e4);
    return out;
}

class BrainFileIds : public ::testing::TestWithParam<ExtraPart> {};

// Connections, bundles and synapses name parts by id: a part without an id
// of its own is left out with its line, and what loads saves as text that
// loads and saves the same (two parts without an id used to load as id 0
// and save differently the second time).
TEST_P(BrainFileIds, APartNeedsAnIdOfItsOwn) {
    InstallFixtures();
    const ExtraPart& e = GetParam();
    const Saved file = WithExtraParts(Save(BuildBrain()), e, 2);
    LogCapture log;
    Ref<c_Brain> loaded = Load(file);
    EXPECT_EQ(loaded->m_biobits.size(), e.kept ? 7u : 5u);
    if (!e.kept) {
        EXPECT_EQ(log.Count(e.line), 2) << log.Text();
        EXPECT_EQ(log.Count("ERROR"), 2) << log.Text();
    }
    std::set<int32_t> ids;
    for (const Ref<c_Biobit>& b : loaded->m_biobits) {
        EXPECT_GT(b->m_id, 0);
        EXPECT_TRUE(ids.insert(b->m_id).second) << b->m_id;
    }
    const Saved first = Save(loaded);
    const Saved second = Save(Load(first));
    EXPECT_EQ(second.e4, first.e4);
    EXPECT_EQ(second.e5, first.e5);
    EXPECT_EQ(second.e6, first.e6);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, BrainFileIds,
    ::testing::Values(
        ExtraPart{"OwnIds", [](c_JsonObject&, const c_JsonArray&) {}, true, ""},
        ExtraPart{"NoId", [](c_JsonObject& o, const c_JsonArray&) { o.p_Remove("id"); }, false, "has no id; left out"},
        ExtraPart{"IdZero", [](c_JsonObject& o, const c_JsonArray&) { o.p_SetInt("id", 0); }, false, "has the id 0,"},
        ExtraPart{"IdNegative", [](c_JsonObject& o, const c_JsonArray&) { o.p_SetInt("id", -7); }, false,
                  "has the id -7,"},
        ExtraPart{"IdNotWhole", [](c_JsonObject& o, const c_JsonArray&) { o.p_SetFloat("id", 2.5f); }, false,
                  "has the id 2.5,"},
        ExtraPart{"IdAText", [](c_JsonObject& o, const c_JsonArray&) { o.p_SetString("id", "7"); }, false,
                  "has the id \"7\","},
        ExtraPart{"IdOfAnEarlierPart",
                  [](c_JsonObject& o, const c_JsonArray& e4) { o.p_SetInt("id", e4.p_GetObject(2)->p_GetInt("id")); },
                  false, "repeats the id"}),
    [](const ::testing::TestParamInfo<ExtraPart>& info) { return info.param.name; });

// Ganglia 0 to 63 may be named; 64, one past the last, is left out with its
// line and makes no 65th ganglion.
struct GanglionCase {
    std::string name;
    int32_t gang;
    size_t ganglia, parts;
};
void PrintTo(const GanglionCase& g, std::ostream* os) { *os << g.name; }

class BrainFileGanglia : public ::testing::TestWithParam<GanglionCase> {};

TEST_P(BrainFileGanglia, APartMayNameTheLastGanglionButNoneBeyond) {
    InstallFixtures();
    const GanglionCase& g = GetParam();
    const ExtraPart moved{"", [&g](c_JsonObject& o, const c_JsonArray&) { o.p_SetInt("gang", g.gang); }, true, ""};
    LogCapture log;
    Ref<c_Brain> loaded = Load(WithExtraParts(Save(BuildBrain()), moved, 1));
    EXPECT_EQ(loaded->m_ganglia.size(), g.ganglia);
    EXPECT_EQ(loaded->m_biobits.size(), g.parts);
    EXPECT_EQ(log.Count("brain part 5 names ganglion " + std::to_string(g.gang) + "; left out"), g.parts == 6u ? 0 : 1)
        << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Edges, BrainFileGanglia,
                         ::testing::Values(GanglionCase{"TheLast", c_BrainFile::m_MAX_GANGLIA - 1, 64u, 6u},
                                           GanglionCase{"OnePastTheLast", c_BrainFile::m_MAX_GANGLIA, 1u, 5u}),
                         [](const ::testing::TestParamInfo<GanglionCase>& info) { return info.param.name; });

}  // namespace

// A file the game did not write may place a bundle's member where it cannot
// stand: on a tile another part holds, or off the ganglion. The reader
// leaves that member out with a line naming it, the rest of the bundle
// loads, no part shares a tile or lacks one, and the brain writes what it
// reads.
struct MisplacedMemberCase {
    std::string name;
    int32_t x, y;  // where the file puts the bundle's first member
};
void PrintTo(const MisplacedMemberCase& c, std::ostream* os) { *os << c.name; }

class BrainFileMisplacedMembers : public ::testing::TestWithParam<MisplacedMemberCase> {};

TEST_P(BrainFileMisplacedMembers, TheMemberIsLeftOutAndEveryOtherPartStandsAlone) {
    Ref<c_BiobitGenerator> base = InstallBundleOfTwoMembers();
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion> g = brain->m_ganglia.front();
    Ref<c_Biobit> made = base->p_MakeBiobit(brain, g->p_TileAtCoord2(0, 0, 0), nullptr, nullptr);
    ASSERT_TRUE(made && made->m_bundle && made->m_bundle->m_members.size() == 3u);
    ASSERT_TRUE(ScriptBit(brain, brain->p_GetCellByID(brain->p_GetNewCellID()), "test_soma", 3, 0));
    const int32_t moved = made->m_bundle->m_members[1]->m_id;
    const int32_t kept = made->m_bundle->m_members[2]->m_id;

    Saved file = Save(brain);
    Ref<c_JsonArray> parts = bb_json_ParseArray(file.e4);
    for (int32_t i = 0; i < parts->p_Length(); ++i) {
        Ref<c_JsonObject> o = parts->p_GetObject(i);
        if (o->p_GetInt("id", 0) != moved) continue;
        o->p_SetInt("x", GetParam().x);
        o->p_SetInt("y", GetParam().y);
        o->p_SetInt("z", -GetParam().x - GetParam().y);
    }
    file.e4 = bb_json_Print(parts);

    LogCapture log;
    Ref<c_Brain> loaded = Load(file);
    loaded->p_Update7();
    loaded->p_Update7();
    EXPECT_EQ(log.Count("ERROR: brain part " + bb_text_FromInt(moved)), 1) << log.Text();
    EXPECT_EQ(log.Count("ERROR"), 1) << log.Text();
    EXPECT_EQ(loaded->p_GetBiobitByID(moved), nullptr);
    for (const Ref<c_Biobit>& b : loaded->m_biobits) {
        ASSERT_NE(b->m_tile, nullptr) << b->m_id;
        EXPECT_EQ(b->m_tile->m_biobits.size(), 1u) << b->m_id;
    }
    Ref<c_Biobit> read = loaded->p_GetBiobitByID(made->m_id);
    ASSERT_TRUE(read && read->p_IsBundleBase());
    ASSERT_EQ(read->m_bundle->m_members.size(), 2u);
    EXPECT_EQ(read->m_bundle->m_members[1]->m_id, kept);
    const Saved again = Save(loaded);
    EXPECT_EQ(Save(Load(again)).e4, again.e4);
    c_BiobitGenerator::m_Clear();
}

INSTANTIATE_TEST_SUITE_P(Places, BrainFileMisplacedMembers,
                         ::testing::Values(MisplacedMemberCase{"OnAnotherCellsSoma", 3, 0},
                                           MisplacedMemberCase{"OnItsBase", 0, 0},
                                           MisplacedMemberCase{"OffTheGanglion", 9, 0}),
                         [](const ::testing::TestParamInfo<MisplacedMemberCase>& info) { return info.param.name; });
