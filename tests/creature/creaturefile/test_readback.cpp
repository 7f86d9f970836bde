// Reading a creature file back (the check before a file the game writes is
// kept): the check refuses exactly what a load refuses, with the load's
// reason, builds no physics for a file it can judge without, and leaves
// the game's dice, its log and its script caches as they were.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/screens/largest_creature.h"
#include "content/lightscripts.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "creaturefile_helpers.h"
#include "geom/maths.h"
#include "neuro/options.h"
#include "scene2d/zellight.h"
#include "tests/support/seed_guard.h"

using namespace vt_test;

// Named, as the test sources are built together.
namespace readback {

// The line a dish logs when it makes its physics: a check that logs it built
// the creature whole.
const char* const kPhysicsMade = "made physics engine";
// A cell id no brain part has.
constexpr int32_t kNoCell = 424242;
// A key no script is cached under.
constexpr int32_t kNoScript = 777;

// Carried scripts, each with the key of its text.
const std::string kFailingLight =
    "var initialize = func() { var light = registerlight(); no_such_function(1); };"
    "initialize();";
const std::string kBrokenLight = "var initialize = func( { ;";
const std::string kFailingChannel = "var channel = registerchannel(); no_such_function(1);";
const std::string kStrayLineChannel = "var channel = registerchannel(); channel.open();";
const std::string kBrokenChannel = "var channel = registerchannel(); channel.name = ;";
const std::string kBrokenCell = "var initialize = func( { ;";
const std::string kFailingCell =
    "var initialize = func() { var cell = registercell(); no_such_function(1); };"
    "initialize();";

// A carried cell script of the given body, run on a cell called "Carried".
std::string CellScript(const std::string& body) {
    return "var initialize = func() { var cell = registercell(); cell.name = \"Carried\"; " + body + " };initialize();";
}

Ref<c_JsonObject> ScriptItem(int32_t key, const std::string& text) {
    Ref<c_JsonObject> o = c_JsonObject::m_new();
    o->p_SetInt("hash", key);
    o->p_SetString("script", text);
    return o;
}

// Carries the script under the key of its text and gives the key.
int32_t Carry(c_JsonArray& file, int32_t element, const std::string& text) {
    const int32_t key = bb_maths_StringHash(text);
    file.p_GetArray(element)->p_Push(ScriptItem(key, text));
    return key;
}

Ref<c_JsonObject> Part(c_JsonArray& file, int32_t i) { return file.p_GetArray(2)->p_GetObject(i); }
Ref<c_JsonObject> Neuron(c_JsonArray& file, int32_t i) { return file.p_GetArray(4)->p_GetObject(i); }

Ref<c_JsonArray> Numbers(std::initializer_list<double> values) {
    Ref<c_JsonArray> a = c_JsonArray::m_new();
    for (double v : values) a->p_Push(c_JsonNumber::m_new2(v));
    return a;
}

Ref<c_JsonArray> Keys(std::initializer_list<int32_t> keys) {
    Ref<c_JsonArray> a = c_JsonArray::m_new();
    for (int32_t k : keys) a->p_Push(c_JsonNumber::m_new(k));
    return a;
}

// A light of the part run by the script under the key.
void GiveLight(c_JsonArray& file, int32_t part, int32_t key) {
    Ref<c_JsonObject> light = c_JsonObject::m_new();
    light->p_SetInt("h", key);
    light->p_SetFloat("x", 0.0f);
    light->p_SetFloat("y", 0.0f);
    Ref<c_JsonArray> lights = c_JsonArray::m_new();
    lights->p_Push(light);
    Part(file, part)->p_Set("lights", lights);
}

// A synapse from the first brain part onto the second, its channels run by
// the scripts under the keys (the file's first channel script when none
// is given).
Ref<c_JsonObject> GiveSynapse(c_JsonArray& file, int32_t preKey = 0, int32_t postKey = 0) {
    const int32_t own = file.p_GetArray(6)->p_GetObject(0)->p_GetInt("hash", 0);
    Ref<c_JsonObject> s = c_JsonObject::m_new();
    s->p_SetString("n", "Excite");
    s->p_SetFloat("str", 1.0f);
    s->p_SetInt("pre", Neuron(file, 0)->p_GetInt("id", 0));
    s->p_SetInt("post", Neuron(file, 1)->p_GetInt("id", 0));
    s->p_Set("prechns", Keys({preKey ? preKey : own}));
    s->p_Set("postchns", Keys({postKey ? postKey : own}));
    Ref<c_JsonArray> syns = c_JsonArray::m_new();
    syns->p_Push(s);
    Neuron(file, 0)->p_Set("syns", syns);
    return s;
}

// The brain part runs the cell script, which the file carries once.
void RunCarried(c_JsonArray& file, int32_t part, const std::string& text) {
    const int32_t key = bb_maths_StringHash(text);
    Ref<c_JsonArray> scripts = file.p_GetArray(5);
    bool carried = false;
    for (int32_t i = 0; i < scripts->p_Length(); ++i)
        carried = carried || scripts->p_GetObject(i)->p_GetInt("hash", 0) == key;
    if (!carried) scripts->p_Push(ScriptItem(key, text));
    Neuron(file, part)->p_SetInt("script", key);
}

// The second brain part made a member of the first's bundle.
void Bundle(c_JsonArray& file) { Neuron(file, 0)->p_Set("bundle", Keys({Neuron(file, 1)->p_GetInt("id", 0)})); }

// The touch organ without the id of its neuron: a build makes it a neuron
// of its own.
void OrganMakesItsNeuron(c_JsonArray& file) { Part(file, 1)->p_GetObject("organ")->p_Remove("cell"); }

// The game's own cell scripts cached as the game's start caches them (with
// the channel scripts they name), so a file's cell scripts are the game's.
void CacheGameCells() {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VT_SOURCE_DIR) + "/data/cells"))
        if (entry.path().extension() == ".mc") c_BiobitGenerator::m_Get(entry.path().stem().string());
}

class ReadBackTest : public ::testing::Test {
public:
    Ref<c_JsonArray> Rich() const { return bb_json_ParseArray(rich); }

protected:
    Ref<c_DishEngine> dish;
    std::string rich;  // the rich creature of the helpers, with a light on its fin

    void SetUp() override {
        ForgetScripts();
        LogCapture quiet;
        CacheGameCells();
        dish = c_DishEngine::m_new();
        RichCreature creature(dish.get());
        Ref<c_ZelLight> light = c_ZelLight::m_Create(LargestCreatureLight());
        ASSERT_TRUE(light);
        creature.fin->m_lights.push_back(light);
        rich = c_CreatureFile::m_SaveToJson(*creature.creature);
    }
    void TearDown() override { ForgetScripts(); }

    static const std::string& LargestCreatureLight() { return vt_bench::LargestCreature::kLightScript; }

    // The check of the text, and what it logged.
    static std::string Check(const std::string& text, std::string* log = nullptr) {
        Ref<c_JsonArray> array = bb_json_ParseArray(text);
        LogCapture capture;
        const std::string reason = c_CreatureFile::m_ReadBack(array);
        if (log) *log = capture.Text();
        return reason;
    }

    // What a load of the text into the game's dish says ("" when it loads).
    std::string Load(const std::string& text) {
        LogCapture quiet;
        std::string reason;
        Ref<c_Creature> c = c_CreatureFile::m_LoadFromJsonArray(bb_json_ParseArray(text), dish.get(), &reason);
        EXPECT_EQ(c != nullptr, reason.empty()) << reason;
        return reason;
    }
};

// ------------------------------------------------------------ refusals

// A file of the rich creature changed in one way, and how the check's
// verdict on it begins and ends (both empty: the file is taken).
struct VerdictCase {
    std::string name;
    std::function<void(c_JsonArray&)> damage;
    std::string begins, ends;
};
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class ReadBackVerdict : public ReadBackTest, public ::testing::WithParamInterface<VerdictCase> {
protected:
    // The case's file, and the check's verdict on it as the case says,
    // found without making physics.
    std::string Checked(std::string& text) {
        const VerdictCase& c = GetParam();
        Ref<c_JsonArray> file = Rich();
        c.damage(*file);
        text = bb_json_Print(file);
        std::string log;
        const std::string verdict = Check(text, &log);
        EXPECT_EQ(verdict.rfind(c.begins, 0), 0u) << verdict;
        EXPECT_TRUE(verdict.size() >= c.ends.size() &&
                    verdict.compare(verdict.size() - c.ends.size(), c.ends.size(), c.ends) == 0)
            << verdict;
        EXPECT_EQ(c.begins.empty() && c.ends.empty(), verdict.empty()) << verdict;
        EXPECT_EQ(log.find(kPhysicsMade), std::string::npos) << log;
        return verdict;
    }
};

// Each refusal a build can give, one bad thing in each file: the check
// gives the load's reason and makes no physics to find it.
class ReadBackRefusal : public ReadBackVerdict {};

TEST_P(ReadBackRefusal, GivesTheLoadsReasonWithoutBuilding) {
    std::string text;
    const std::string reason = Checked(text);
    EXPECT_EQ(Load(text), reason);
}

INSTANTIATE_TEST_SUITE_P(
    OneBadThing, ReadBackRefusal,
    ::testing::Values(
        VerdictCase{"LightScriptUnderAnotherKey",
                    [](c_JsonArray& f) { f.p_GetArray(7)->p_Push(ScriptItem(kNoScript, kFailingLight)); },
                    "light script 777", " is refused"},
        VerdictCase{"LightScriptThatDoesNotCompile", [](c_JsonArray& f) { Carry(f, 7, kBrokenLight); }, "light script ",
                    " is refused"},
        VerdictCase{"ChannelScriptThatDoesNotCompile", [](c_JsonArray& f) { Carry(f, 6, kBrokenChannel); },
                    "ion channel script ", " is refused"},
        VerdictCase{"CellScriptThatDoesNotCompile",
                    [](c_JsonArray& f) { f.p_GetArray(5)->p_Push(ScriptItem(kNoScript, kBrokenCell)); },
                    "cell script 777", " is refused"},
        VerdictCase{"ChannelScriptThatFailsInASynapse",
                    [](c_JsonArray& f) { GiveSynapse(f, Carry(f, 6, kFailingChannel)); }, "ion channel script ",
                    " failed"},
        VerdictCase{"SynapseOntoAMissingChannelScript", [](c_JsonArray& f) { GiveSynapse(f, 0, kNoScript); },
                    "a synapse could not be built", ""},
        VerdictCase{"SynapseWithoutPostsynapticChannels", [](c_JsonArray& f) { GiveSynapse(f)->p_Remove("postchns"); },
                    "a synapse could not be built", ""},
        VerdictCase{"SynapseWithAnEmptyChannelList", [](c_JsonArray& f) { GiveSynapse(f)->p_Set("prechns", Keys({})); },
                    "a synapse could not be built", ""},
        VerdictCase{"SynapseFromAMissingPart", [](c_JsonArray& f) { GiveSynapse(f)->p_SetInt("pre", kNoCell); },
                    "a synapse could not be built", ""},
        VerdictCase{"SynapseThatIsNoObject", [](c_JsonArray& f) { Neuron(f, 0)->p_Set("syns", Keys({1})); },
                    "a synapse could not be built", ""},
        VerdictCase{"BundleMemberOnATakenTile",
                    [](c_JsonArray& f) {
                        Bundle(f);
                        for (const char* k : {"x", "y", "z"}) Neuron(f, 1)->p_SetInt(k, Neuron(f, 0)->p_GetInt(k, 0));
                    },
                    "a brain part could not be built", ""},
        VerdictCase{"BundleMemberOffTheGanglion",
                    [](c_JsonArray& f) {
                        Bundle(f);
                        Neuron(f, 1)->p_SetInt("x", 40);
                        Neuron(f, 1)->p_SetInt("y", -40);
                        Neuron(f, 1)->p_SetInt("z", 0);
                    },
                    "a brain part could not be built", ""},
        VerdictCase{"PieceWithoutArea",
                    [](c_JsonArray& f) {
                        Ref<c_JsonArray> verts = c_JsonArray::m_new();
                        verts->p_Push(Numbers({0, 0, 4, 4, 8, 8}));
                        Part(f, 3)->p_Set("verts", verts);
                    },
                    "body part 3", " has an outline that makes no body"},
        VerdictCase{"RoundPartTooSmallForItsDrawing",
                    [](c_JsonArray& f) {
                        Part(f, 3)->p_SetInt("shape", 0);
                        Part(f, 3)->p_SetFloat("radius", 0.001f);
                    },
                    "body part 3", " has an outline that makes no body"},
        VerdictCase{"HullWithoutArea",
                    [](c_JsonArray& f) {
                        Part(f, 3)->p_Set("hull", Numbers({0, 0, 4, 4, 8, 8}));
                    },
                    "body part 3", " has a hull that is no outline"},
        VerdictCase{"OrganOfAMissingCell",
                    [](c_JsonArray& f) { Part(f, 1)->p_GetObject("organ")->p_SetInt("cell", kNoCell); },
                    "body part 1 organ names cell 424242", ", which the brain lacks"},
        VerdictCase{"LightOfAMissingScript", [](c_JsonArray& f) { GiveLight(f, 3, kNoScript); }, "body part 3",
                    " has a light whose script is missing or fails"},
        VerdictCase{"LightScriptThatFails", [](c_JsonArray& f) { GiveLight(f, 3, Carry(f, 7, kFailingLight)); },
                    "body part 3", " has a light whose script is missing or fails"},
        VerdictCase{"PhotophoreOfAMissingCell",
                    [](c_JsonArray& f) {
                        Ref<c_JsonObject> p = c_JsonObject::m_new();
                        p->p_SetInt("cell", kNoCell);
                        p->p_Set("lids", Keys({}));
                        f.p_GetArray(9)->p_Push(p);
                    },
                    "a photophore names cell 424242", ", which the brain lacks"},
        VerdictCase{"MuscleOfAMissingCell",
                    [](c_JsonArray& f) { f.p_GetArray(3)->p_GetObject(0)->p_SetInt("cell", kNoCell); },
                    "muscle 0 names cell 424242", ", which the brain lacks"}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return info.param.name; });

// ------------------------------------------------------------ acceptance

// Files a load takes: the check takes them too.
struct AcceptCase {
    std::string name;
    std::function<std::string(const ReadBackTest&)> text;
};
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class ReadBackAccepts : public ReadBackTest, public ::testing::WithParamInterface<AcceptCase> {
public:
    static std::string Edited(const std::string& text, const std::function<void(c_JsonArray&)>& edit) {
        Ref<c_JsonArray> file = bb_json_ParseArray(text);
        edit(*file);
        return bb_json_Print(file);
    }
};

TEST_P(ReadBackAccepts, AsTheLoadDoes) {
    const std::string text = GetParam().text(*this);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Check(text), "");
    EXPECT_EQ(Load(text), "");
}

AcceptCase Shipped(const std::string& name) {
    return {"Shipped_" + name, [name](const ReadBackTest&) { return ShippedCreature(name); }};
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadBackAccepts,
    ::testing::Values(Shipped("drifter"), Shipped("jetter"), Shipped("racer_dart"), Shipped("racer_kelpie"),
                      Shipped("racer_minnow"), Shipped("racer_sprat"), Shipped("swimmer"),
                      AcceptCase{"ARichCreature", [](const ReadBackTest& t) { return t.Rich()->p_ToJsonText(); }},
                      AcceptCase{"ASynapse",
                                 [](const ReadBackTest& t) {
                                     return ReadBackAccepts::Edited(t.Rich()->p_ToJsonText(),
                                                                    [](c_JsonArray& f) { GiveSynapse(f); });
                                 }},
                      AcceptCase{"ABundle",
                                 [](const ReadBackTest& t) {
                                     return ReadBackAccepts::Edited(t.Rich()->p_ToJsonText(),
                                                                    [](c_JsonArray& f) { Bundle(f); });
                                 }},
                      AcceptCase{"AnOldRoundPart",
                                 [](const ReadBackTest& t) {
                                     return ReadBackAccepts::Edited(t.Rich()->p_ToJsonText(), [](c_JsonArray& f) {
                                         Part(f, 3)->p_SetInt("shape", 0);
                                         Part(f, 3)->p_SetFloat("radius", 16.0f);
                                     });
                                 }},
                      AcceptCase{"ACarriedScriptThatFailsButRunsNot",
                                 [](const ReadBackTest& t) {
                                     return ReadBackAccepts::Edited(t.Rich()->p_ToJsonText(), [](c_JsonArray& f) {
                                         Carry(f, 7, kFailingLight);
                                         Carry(f, 6, kFailingChannel);
                                     });
                                 }},
                      AcceptCase{"AnOrganThatMakesItsNeuron",
                                 [](const ReadBackTest& t) {
                                     return ReadBackAccepts::Edited(t.Rich()->p_ToJsonText(), OrganMakesItsNeuron);
                                 }},
                      AcceptCase{"TheLargestCreatureWithALightOnEveryPart",
                                 [](const ReadBackTest&) {
                                     LogCapture quiet;
                                     vt_bench::LargestCreature largest({true, 1});
                                     return c_CreatureFile::m_SaveToJson(*largest.creature);
                                 }}),
    [](const ::testing::TestParamInfo<AcceptCase>& info) { return info.param.name; });

// ------------------------------------------------------------ carried cell scripts

// A brain that runs cell scripts the file carries: the check gives the
// load's verdict (refused with its reason, or taken) without building the
// creature, whatever the scripts do on the parts they run on.
class ReadBackCarriedCellScript : public ReadBackVerdict {};

TEST_P(ReadBackCarriedCellScript, GivesTheLoadsVerdictWithoutBuilding) {
    std::string text;
    const std::string verdict = Checked(text);
    // A build runs each carried script again; the check keeps its runs.
    const int64_t runs = c_BiobitScriptInterface::m_carriedRuns;
    EXPECT_EQ(Check(text), verdict);
    EXPECT_EQ(c_BiobitScriptInterface::m_carriedRuns, runs);
    EXPECT_EQ(Load(text), verdict);
}

// Sets its cell's "simulate_axons", and fails on a cell that has it set.
const std::string kSetsItsCell = CellScript("cell.simulate_axons = 1;");
const std::string kFailsOnASetCell = CellScript("if (cell.simulate_axons == 1) { no_such_function(1); }");

// The first part's cell becomes the second's.
void ShareACell(c_JsonArray& f) { Neuron(f, 1)->p_SetInt("cid", Neuron(f, 0)->p_GetInt("cid", 0)); }

// Every brain part runs the script of the body.
void AllRun(c_JsonArray& f, const std::string& body) {
    for (int32_t i = 0; i < f.p_GetArray(4)->p_Length(); ++i) RunCarried(f, i, CellScript(body));
}

// The script offers "Mode" A or B, and fails on a part set to B; the last
// brain part has it set to the given one.
void ModeOfTheLastPart(c_JsonArray& f, const std::string& mode) {
    AllRun(f,
           "cell.add_variants(\"Mode\", \"A\", \"B\"); "
           "if (cell.get_selected_option(\"Mode\") == \"B\") { no_such_function(1); }");
    Ref<c_JsonArray> ops = c_JsonArray::m_new();
    ops->p_Push(c_ChoiceVariant::m_new("Mode", "A", "B", "", "", mode == "B" ? 1 : 0)->p_ToJson());
    Neuron(f, f.p_GetArray(4)->p_Length() - 1)->p_Set("ops", ops);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ReadBackCarriedCellScript,
    ::testing::Values(
        VerdictCase{"ThatFails", [](c_JsonArray& f) { AllRun(f, "no_such_function(1);"); }, "cell script ", " failed"},
        VerdictCase{"ThatRunsPastItsSteps", [](c_JsonArray& f) { AllRun(f, "while (1) { var x = 1; }"); },
                    "cell script ", " failed"},
        VerdictCase{"ThatCallsTooDeep",
                    [](c_JsonArray& f) { AllRun(f, "var deeper = func(n) { return deeper(n + 1); }; deeper(0);"); },
                    "cell script ", " failed"},
        VerdictCase{"ThatAddsAChannelWhoseScriptFails",
                    [](c_JsonArray& f) {
                        AllRun(f, "cell.add_channel(" + bb_text_FromInt(Carry(f, 6, kFailingChannel)) + ");");
                    },
                    "ion channel script ", " failed"},
        VerdictCase{"ThatAsksForAChannelWithoutEnd",
                    [](c_JsonArray& f) {
                        const std::string key = bb_text_FromInt(f.p_GetArray(6)->p_GetObject(0)->p_GetInt("hash", 0));
                        AllRun(f, "for (var i = 0; i < 100000; i++) { cell.add_channel(" + key + "); }");
                    },
                    "", ""},
        VerdictCase{"ThatAddsTheFilesOwnChannel",
                    [](c_JsonArray& f) {
                        AllRun(f, "cell.add_channel(" + bb_text_FromInt(Carry(f, 6, kStrayLineChannel)) + ");");
                    },
                    "", ""},
        VerdictCase{"ThatFailsOnAnOptionTheLastPartHas", [](c_JsonArray& f) { ModeOfTheLastPart(f, "B"); },
                    "cell script ", " failed"},
        VerdictCase{"ThatFailsOnAnOptionNoPartHas", [](c_JsonArray& f) { ModeOfTheLastPart(f, "A"); }, "", ""},
        VerdictCase{"ThatFailsOnACellAnEarlierPartSet",
                    [](c_JsonArray& f) {
                        RunCarried(f, 0, kSetsItsCell);
                        RunCarried(f, 1, kFailsOnASetCell);
                        ShareACell(f);
                    },
                    "cell script " + bb_text_FromInt(bb_maths_StringHash(kFailsOnASetCell)), " failed"},
        VerdictCase{"ThatFailsOnACellTheGamesOwnScriptSet",
                    [](c_JsonArray& f) {
                        Neuron(f, 0)->p_SetInt("script",
                                               c_BiobitScriptInterface::m_fileHashMap->at("neurite_dendrite"));
                        RunCarried(f, 1, kFailsOnASetCell);
                        ShareACell(f);
                    },
                    "cell script ", " failed"},
        VerdictCase{"ThatWouldFailOnACellAnotherPartSet",
                    [](c_JsonArray& f) {
                        RunCarried(f, 0, kSetsItsCell);
                        RunCarried(f, 1, kFailsOnASetCell);
                    },
                    "", ""},
        VerdictCase{"ThatIsAnotherTextOfTheGamesOwn",
                    [](c_JsonArray& f) {
                        for (int32_t i = 0; i < f.p_GetArray(4)->p_Length(); ++i) {
                            const int32_t own = Neuron(f, i)->p_GetInt("script", 0);
                            RunCarried(f, i,
                                       "var carried = 1;" + c_BiobitScriptInterface::m_GetFromHash(own)->m_source);
                        }
                    },
                    "", ""}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return info.param.name; });

// A carried cell script's runs are judged once for the parts alike: the
// check of a file whose body alone changed runs it no more, and gives the
// same verdict; a new text of the script is run again.
struct RunsCase {
    std::string name;
    std::string body;
    bool taken;
};
void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }

class ReadBackCarriedRuns : public ReadBackTest, public ::testing::WithParamInterface<RunsCase> {};

TEST_P(ReadBackCarriedRuns, OncePerTextWhateverTheBodyBecomes) {
    const RunsCase& c = GetParam();
    Ref<c_JsonArray> file = Rich();
    AllRun(*file, c.body);
    const int64_t before = c_BiobitScriptInterface::m_carriedRuns;
    const std::string verdict = Check(bb_json_Print(file));
    const int64_t first = c_BiobitScriptInterface::m_carriedRuns - before;
    EXPECT_EQ(verdict.empty(), c.taken) << verdict;
    EXPECT_GE(first, 1);

    Part(*file, 3)->p_SetFloat("dens", 0.2f);
    Part(*file, 2)->p_SetFloat("px", Part(*file, 2)->p_GetFloat("px", 0.0f) + 3.0f);
    const std::string edited = bb_json_Print(file);
    const int64_t again = c_BiobitScriptInterface::m_carriedRuns;
    EXPECT_EQ(Check(edited), verdict);
    EXPECT_EQ(c_BiobitScriptInterface::m_carriedRuns, again);
    EXPECT_EQ(Load(edited), verdict);

    AllRun(*file, c.body + " var edited = 1;");
    const int64_t other = c_BiobitScriptInterface::m_carriedRuns;
    EXPECT_EQ(Check(bb_json_Print(file)).empty(), c.taken);
    EXPECT_GT(c_BiobitScriptInterface::m_carriedRuns, other);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReadBackCarriedRuns,
                         ::testing::Values(RunsCase{"ThatIsTaken", "cell.capacitance = 2;", true},
                                           RunsCase{"ThatFails", "no_such_function(1);", false}),
                         [](const ::testing::TestParamInfo<RunsCase>& info) { return info.param.name; });

// ------------------------------------------------------------ dice, log, caches

// Files whose check draws from the game's dice, or sets them: after the
// check, accepted or refused, the dice stand where they stood.
struct QuietCase {
    std::string name;
    std::function<void(c_JsonArray&)> edit;
    bool reads;
};
void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class ReadBackDice : public ReadBackTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(ReadBackDice, StandWhereTheyStood) {
    const QuietCase& c = GetParam();
    Ref<c_JsonArray> file = Rich();
    c.edit(*file);
    SeedGuard keep;
    constexpr int32_t kSeed = 987654321;
    bb_random_Seed = kSeed;
    std::string log;
    EXPECT_EQ(Check(bb_json_Print(file), &log).empty(), c.reads) << log;
    EXPECT_EQ(bb_random_Seed, kSeed);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadBackDice,
    ::testing::Values(QuietCase{"AcceptedWithALight", [](c_JsonArray&) {}, true},
                      QuietCase{"RefusedAfterItsLights",
                                [](c_JsonArray& f) { f.p_GetArray(3)->p_GetObject(0)->p_SetInt("cell", kNoCell); },
                                false},
                      QuietCase{"AcceptedWithAnOrganMakingItsNeuron", OrganMakesItsNeuron, true},
                      QuietCase{"RefusedByACarriedCellScript",
                                [](c_JsonArray& f) { Neuron(f, 0)->p_SetInt("script", Carry(f, 5, kFailingCell)); },
                                false}),
    [](const ::testing::TestParamInfo<QuietCase>& info) { return info.param.name; });

// Files whose check's work logs lines: a check that accepts logs none of
// them.
class ReadBackLog : public ReadBackTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(ReadBackLog, AnAcceptedCheckLogsNothing) {
    const QuietCase& c = GetParam();
    Ref<c_JsonArray> file = Rich();
    c.edit(*file);
    const std::string text = bb_json_Print(file);
    std::string log;
    EXPECT_EQ(Check(text, &log), "");
    EXPECT_EQ(log, "");
    EXPECT_EQ(Load(text), "");
}

INSTANTIATE_TEST_SUITE_P(Files, ReadBackLog,
                         ::testing::Values(QuietCase{"AChannelScriptWithAStrayLine",
                                                     [](c_JsonArray& f) {
                                                         const int32_t key = Carry(f, 6, kStrayLineChannel);
                                                         GiveSynapse(f, key, key);
                                                     },
                                                     true},
                                           QuietCase{"AnOrganMakingItsNeuron", OrganMakesItsNeuron, true}),
                         [](const ::testing::TestParamInfo<QuietCase>& info) { return info.param.name; });

// A refusal lets out what its work logged about it, beside the reason.
struct LinesCase {
    std::string name;
    std::function<void(c_JsonArray&)> damage;
    std::string line;
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class ReadBackRefusalLines : public ReadBackTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(ReadBackRefusalLines, ComeOutWithTheRefusal) {
    Ref<c_JsonArray> file = Rich();
    GetParam().damage(*file);
    std::string log;
    EXPECT_NE(Check(bb_json_Print(file), &log), "");
    EXPECT_NE(log.find(GetParam().line), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadBackRefusalLines,
    ::testing::Values(LinesCase{"ALightScriptThatFails",
                                [](c_JsonArray& f) { GiveLight(f, 3, Carry(f, 7, kFailingLight)); },
                                "| ERROR: light script "},
                      LinesCase{"ACellScriptThatFails",
                                [](c_JsonArray& f) { Neuron(f, 0)->p_SetInt("script", Carry(f, 5, kFailingCell)); },
                                "| ERROR: cell script "},
                      LinesCase{"ACellScriptThatFailedInTheCheckOfAnotherBody",
                                [](c_JsonArray& f) {
                                    Neuron(f, 0)->p_SetInt("script", Carry(f, 5, kFailingCell));
                                    {
                                        LogCapture quiet;
                                        c_CreatureFile::m_ReadBack(bb_json_ParseArray(bb_json_Print(&f)));
                                    }
                                    Part(f, 3)->p_SetFloat("dens", 0.2f);
                                },
                                "| ERROR: cell script "}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

// A script the caches held before the check, which fails when the check
// runs it: the caches hold it still, as they held it.
struct CachedCase {
    std::string name;
    const std::string* text;
    bool channel;  // a channel script a synapse runs; else a light script
};
void PrintTo(const CachedCase& c, std::ostream* os) { *os << c.name; }

class ReadBackCaches : public ReadBackTest, public ::testing::WithParamInterface<CachedCase> {};

TEST_P(ReadBackCaches, HoldWhatTheyHeld) {
    const CachedCase& c = GetParam();
    const int32_t key = bb_maths_StringHash(*c.text);
    LogCapture quiet;
    const bool cached = c.channel ? c_IonChannelScriptInterface::m_AddScriptFromRaw(*c.text, key) != nullptr
                                  : c_LightScriptInterface::m_AddScriptFromRaw(*c.text, key) != nullptr;
    ASSERT_TRUE(cached);
    const auto cells = *c_BiobitScriptInterface::m_scriptMap;
    const auto channels = *c_IonChannelScriptInterface::m_scriptMap;
    const auto lights = *c_LightScriptInterface::m_scriptMap;
    Ref<c_JsonArray> file = Rich();
    if (c.channel) GiveSynapse(*file, key);
    else GiveLight(*file, 3, key);
    EXPECT_NE(c_CreatureFile::m_ReadBack(file), "");
    EXPECT_TRUE(*c_BiobitScriptInterface::m_scriptMap == cells);
    EXPECT_TRUE(*c_IonChannelScriptInterface::m_scriptMap == channels);
    EXPECT_TRUE(*c_LightScriptInterface::m_scriptMap == lights);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReadBackCaches,
                         ::testing::Values(CachedCase{"ALightScript", &kFailingLight, false},
                                           CachedCase{"AChannelScript", &kFailingChannel, true}),
                         [](const ::testing::TestParamInfo<CachedCase>& info) { return info.param.name; });

}  // namespace readback
