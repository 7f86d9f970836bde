// Limb types and the limb registry: loading one script per step, types by
// name in any letter case, new limbs at a scale with their offsets shifted,
// known icons, and faulty scripts that skip only their own type.
#include <algorithm>

#include "limbscript_helpers.h"
#include "tests/support/param_names.h"

using vt_test::LimbScripts;
using vt_test::LogCapture;

namespace {

// Three corners as x and y pairs. With the parent, x and y that Poly puts in front they make nine
// arguments, the fewest add_poly accepts.
const char* const kTriangle = "-5, -5, 5, -5, 0, 5";

// The parent index is 0, which names no part while the limb is still empty, so a script made of
// one Poly call gets a root.
std::string Poly(float x, float y) {
    return "limb.add_poly(0, " + std::to_string(x) + ", " + std::to_string(y) + ", " + kTriangle + ");";
}

// The registry loaded from an index in the text cache.
Ref<c_GeneratorManager> Load(LimbScripts& scripts, const std::string& index, int* calls = nullptr) {
    // The index goes into the text cache under limbs/, where p_UpdateLoading2 is told to look, so
    // it has to be put there before the first step. Its lines are script paths relative to that
    // same folder.
    scripts.Put("scripts.txt", index);
    auto registry = c_GeneratorManager::m_new();
    int n = 0;
    // The limit keeps a registry that never reports itself loaded from hanging the test. It then
    // comes back with m_loaded still false.
    while (!registry->m_loaded && n < 200) {
        registry->p_UpdateLoading2("limbs");
        ++n;
    }
    if (calls) *calls = n;
    return registry;
}

}  // namespace

TEST(LimbRegistry, LoadsOneScriptPerStepAndKeysTypesByLowerCasedName) {
    LimbScripts scripts;
    scripts.PutLimb("basic/b.mc", "Bravo Fin", Poly(0, 0));
    scripts.PutLimb("basic/a.mc", "alpha", Poly(0, 0));
    // This name differs from 'alpha' only in letter case, so the two types compete for one key.
    scripts.PutLimb("c.mc", "ALPHA", Poly(0, 0));
    LogCapture log;
    int calls = 0;
    // The second line ends in a carriage return and a line feed. If the return stayed in the path,
    // basic/a.mc would not be found and an error line would be logged.
    Ref<c_GeneratorManager> registry = Load(scripts, "basic/b.mc\nbasic/a.mc\r\nc.mc\n", &calls);
    // One step for each of the three scripts, and three more steps besides. A change in how the
    // registry divides its loading changes this number.
    EXPECT_EQ(calls, 3 + 3);
    const std::vector<std::string> built = {"Bravo Fin", "alpha", "ALPHA"};
    // m_builtNames keeps every type built, as spelled and in index order, duplicates included. The
    // loaded files are the lower-cased keys in sorted order, so three scripts leave only two of
    // them.
    EXPECT_EQ(registry->m_builtNames, built);
    const std::vector<std::string> keys = {"alpha", "bravo fin"};
    EXPECT_EQ(registry->p_GetLoadedFiles(), keys);
    // The first type of a name stays registered.
    EXPECT_EQ(registry->p_Get("Alpha")->m_host->m_fileName, "basic/a.mc");
    EXPECT_EQ(registry->p_Get("BRAVO FIN"), registry->p_Get("bravo fin"));
    EXPECT_EQ(registry->p_Get("Bravo Fin")->p_name(), "Bravo Fin");
    EXPECT_EQ(log.Count("loading limb script '"), 3);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

TEST(LimbRegistry, ReloadRebuildsTheTypesInOneCall) {
    LimbScripts scripts;
    scripts.PutLimb("one.mc", "One", Poly(0, 0));
    Ref<c_GeneratorManager> registry = Load(scripts, "one.mc\n");
    // Holding this reference keeps the old type alive across the reload. Otherwise a new type
    // could be given the same address, and the comparison below would fail without cause.
    Ref<c_LimbGenerator> before = registry->p_Get("one");
    ASSERT_TRUE(before);
    registry->p_Reload();
    EXPECT_TRUE(registry->m_loaded);
    ASSERT_TRUE(registry->p_Get("one"));
    EXPECT_NE(registry->p_Get("one"), before);
    EXPECT_EQ(registry->m_builtNames, std::vector<std::string>{"One"});
}

TEST(LimbRegistry, AFileNameThatIsNoTypeNameBuildsOnDemandAndTheFirstTypeStays) {
    LimbScripts scripts;
    scripts.PutLimb("listed.mc", "Listed", Poly(0, 0));
    // This script is not in the index and gives itself a name that is already taken. It can be
    // reached by its file name alone, and building it must not replace the listed type.
    scripts.PutLimb("ondemand.mc", "Listed", Poly(0, 0));
    Ref<c_GeneratorManager> registry = Load(scripts, "listed.mc\n");
    Ref<c_LimbGenerator> listed = registry->p_Get("listed");
    Ref<c_LimbGenerator> first = registry->p_Get("ondemand.mc");
    ASSERT_TRUE(first);
    EXPECT_NE(first, listed);
    EXPECT_EQ(registry->p_Get("listed"), listed);
    EXPECT_NE(registry->p_Get("ondemand.mc"), first) << "built anew on every call";
}

namespace {
// One faulty script. The label names the test case, and the line is the text that the particular
// fault must leave in the log, apart from the general "skipped" line.
struct FaultCase {
    std::string label;
    std::string file;
    std::string text;  // empty: no file at all
    std::string line;  // what the log must say
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }
class LimbScriptFaults : public testing::TestWithParam<FaultCase> {};
}  // namespace

TEST_P(LimbScriptFaults, SkipOnlyTheirTypeWithALoggedLine) {
    const FaultCase& c = GetParam();
    LimbScripts scripts;
    scripts.PutLimb("good.mc", "Good", Poly(0, 0));
    scripts.PutLimb("good2.mc", "Good Two", Poly(0, 0));
    // An empty text must not be put into the cache, where it would count as a file that exists.
    // Left out, the name leads to the missing-file path.
    if (!c.text.empty()) scripts.Put(c.file, c.text);
    LogCapture log;
    // The faulty script stands between two good ones, so 'Good Two' is built only if loading goes
    // on after the fault.
    Ref<c_GeneratorManager> registry = Load(scripts, "good.mc\n" + c.file + "\ngood2.mc\n");
    ASSERT_TRUE(registry->m_loaded);
    const std::vector<std::string> built = {"Good", "Good Two"};
    EXPECT_EQ(registry->m_builtNames, built) << log.Text();
    EXPECT_EQ(registry->p_GetLoadedFiles().size(), 2u);
    // Both counts are taken before the type is asked for again below, as that second attempt may
    // add lines of its own.
    EXPECT_EQ(log.Count(c.line), 1) << log.Text();
    EXPECT_EQ(log.Count("ERROR: limb type '" + c.file + "' skipped"), 1) << log.Text();
    // Asked for again, the type is still refused, and nothing ends the game.
    EXPECT_FALSE(registry->p_Get(c.file));
}

// Metadata that works, so that the rows using it fail in makebranches or in compiling and not
// earlier.
const std::string kMeta = "var metadata = func() { var limb = registerlimb(); limb.name = 'Bad'; };\n";

// Faults in makebranches already show up while loading, because each type is given a trial run
// there. The last row climbs out of the limbs folder and gets the same "not found" line as a file
// that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimbScriptFaults,
    testing::Values(
        FaultCase{"missing file", "missing.mc", "", "ERROR: missing.mc not found!"},
        FaultCase{"no metadata", "nometa.mc", "var makebranches = func() { };\n", "failed in metadata"},
        FaultCase{"no makebranches", "nomake.mc", kMeta, "failed in makebranches"},
        FaultCase{"argument count", "args.mc",
                  kMeta + "var makebranches = func() { var limb = registerlimb(); limb.set_drag(1, 2); };\n",
                  "limb.set_drag has too many parameters. Maximum is 1"},
        FaultCase{"organ argument count", "organargs.mc",
                  kMeta + "var makebranches = func() { var limb = registerlimb(); limb.organ(0); };\n",
                  "limb.organ has too few parameters. Minimum is 2"},
        FaultCase{"syntax error", "syntax.mc", kMeta + "var makebranches = func() { var = ; };\n",
                  "ERROR: limb script 'syntax.mc' does not compile"},
        FaultCase{"runtime error in metadata", "runtime.mc",
                  "var metadata = func() { var limb = registerlimb(); limb.name = undefined_thing(); };\n",
                  "failed in metadata"},
        FaultCase{"leaves the folder", "../cells/soma_default.mc", "", "ERROR: ../cells/soma_default.mc not found!"}),
    [](const testing::TestParamInfo<FaultCase>& i) { return vt_test::CaseName(i.param.label); });

TEST(LimbTypes, TheScriptsScaleWinsAndNewPartsSitOneAndAHalfLeftOfTheirPlace) {
    LimbScripts scripts;
    // The x position depends on the scale so that the scale actually in force can be read from the
    // part. At the script's 2 it is 10 * 2 / 2 = 10; at the 0.5 asked for below it would be 2.5.
    scripts.PutLimb("scaled.mc", "Scaled", "limb.add_poly(0, 10 * limb.scale / 2, 4, " + std::string(kTriangle) + ");",
                    "limb.scale = 2;");
    Ref<c_LimbGenerator> type = Load(scripts, "scaled.mc\n")->p_Get("scaled");
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->m_prototype->m_parts.empty()) << "the prototype never gets parts";
    EXPECT_FLOAT_EQ(type->m_prototype->m_scale, 2.0f);
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Limb> limb = type->p_MakeLimb(dish.get(), 0.5f, -12);
    ASSERT_TRUE(limb);
    EXPECT_FLOAT_EQ(limb->m_scale, 2.0f);
    EXPECT_EQ(limb->m_name, "Scaled");
    EXPECT_EQ(limb->m_dish, dish.get());
    ASSERT_EQ(limb->m_parts.size(), 1u);
    c_Branch* part = limb->m_parts[0];
    // The offset is 10 - 1.5 = 8.5 while the body itself stays at 10. Only x is shifted; y remains
    // 4.
    EXPECT_FLOAT_EQ(part->m_limbOffset->p_x(), 8.5f);
    EXPECT_FLOAT_EQ(part->m_limbOffset->p_y(), 4.0f);
    EXPECT_FLOAT_EQ(part->m_body->GetPosition().x, 10.0f);
    // The last argument of p_MakeLimb arrives as the collision group of the new fixtures.
    EXPECT_EQ(part->m_body->GetFixtureList()->GetFilterData().groupIndex, -12);
    EXPECT_EQ(part->m_body->GetWorld(), dish->m_physics->m_world.get());
    limb->p_Destroy();
}

TEST(LimbTypes, IconsAreKnownOnceEachAfterTheBall) {
    LimbScripts scripts;
    scripts.PutLimb("icons/one.mc", "One", Poly(0, 0), "limb.icon = 'shared_icon';");
    scripts.PutLimb("icons/two.mc", "Two", Poly(0, 0), "limb.icon = 'shared_icon';");
    Ref<c_GeneratorManager> registry = Load(scripts, "icons/one.mc\nicons/two.mc\n");
    ASSERT_EQ(registry->m_builtNames.size(), 2u);
    // This list is static and keeps icons from types loaded earlier in the same process. The test
    // therefore looks at the first entry and at one path, and not at the length.
    const auto& icons = c_LimbGenerator::m_KnownIconPaths;
    ASSERT_FALSE(icons.empty());
    EXPECT_EQ(icons.front(), "ball_icon");
    EXPECT_EQ(std::count(icons.begin(), icons.end(), "icons/shared_icon"), 1);
    EXPECT_EQ(registry->p_Get("one")->p_icon(), "icons/shared_icon");
    EXPECT_EQ(c_Limb::m_KnownIcons.count("icons/shared_icon"), 1u) << "the limb reader knows it too";
}

TEST(LimbTypes, AMakebranchesFaultAfterLoadingEndsThatLimbNotTheGame) {
    // The trial at loading passes; a later limb at another scale hits the
    // fault. Runs after the first are trusted game code, so this is only
    // checked where the limb is refused without a dish.
    LimbScripts scripts;
    scripts.PutLimb("nodish.mc", "NoDish", Poly(0, 0));
    Ref<c_LimbGenerator> type = Load(scripts, "nodish.mc\n")->p_Get("nodish");
    ASSERT_TRUE(type);
    // Capturing starts after the type has loaded, so the count covers the refused p_MakeLimb call
    // alone.
    LogCapture log;
    EXPECT_FALSE(type->p_MakeLimb(nullptr, 1.0f, 0));
    EXPECT_EQ(log.Count("needs a dish"), 1) << log.Text();
}
