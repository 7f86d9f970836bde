// The shipped creatures and the creature file fuzz corpus read, write and
// run exactly as the kept copies record: the log while loading, the text a
// loaded creature saves as, and the text it saves as after two seconds of
// live steps. The kept copies were written before the organism was split
// into its libraries, so they hold the reader, writer, brain and body to
// what they did then.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/random.h"
#include "creaturefile_helpers.h"
#include "tests/support/golden.h"
#include "tests/support/param_names.h"

using namespace vt_test;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kLiveSteps = 120;
constexpr int32_t kSeed = 1;

struct RoundTripCase {
    std::string name;  // case and kept copy name
    fs::path file;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

std::vector<RoundTripCase> Cases() {
    std::vector<RoundTripCase> cases;
    const fs::path root(VT_SOURCE_DIR);
    for (const auto& [prefix, folder] : {std::pair<std::string, fs::path>{"shipped_", root / "data" / "creatures"},
                                         {"corpus_", root / "fuzz" / "corpus" / "creaturefile"}}) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) cases.push_back({CaseName(prefix + f.stem().string()), f});
    }
    return cases;
}

class CreatureFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    void SetUp() override { ForgetScripts(); }
    void TearDown() override { ForgetScripts(); }
};

TEST_P(CreatureFileRoundTrip, LoadsSavesAndRunsAsTheKeptCopyRecords) {
    const std::string text = ReadText(GetParam().file.string());
    ASSERT_FALSE(text.empty());
    {
        // A first load fills the process-wide asset caches, whose first-use
        // lines would make the record depend on the tests run before it.
        LogCapture quiet;
        Ref<c_DishEngine> warm = c_DishEngine::m_new();
        c_CreatureFile::m_LoadFromJson(text, warm.get());
    }
    ForgetScripts();
    const int32_t savedSeed = bb_random_Seed;
    bb_random_Seed = kSeed;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    std::string why;
    Ref<c_Creature> creature;
    std::string record = "== log while loading\n";
    {
        LogCapture log;
        creature = c_CreatureFile::m_LoadFromJson(text, dish.get(), &why);
        record += log.Text();
    }
    record += "== saved after loading\n";
    if (!creature) {
        record += "refused: " + why + "\n";
    } else {
        record += c_CreatureFile::m_SaveToJson(*creature) + "\n";
        dish->m_live = true;
        dish->p_AddCreature(creature);
        LogCapture log;
        for (int32_t step = 0; step < kLiveSteps; ++step) {
            dish->p_Update();
            dish->p_Step();
        }
        record += "== log while running\n" + log.Text();
        record += "== saved after running\n" + c_CreatureFile::m_SaveToJson(*creature) + "\n";
    }
    bb_random_Seed = savedSeed;
    ExpectSameAsGolden(fs::path(VT_SOURCE_DIR) / "tests" / "creature" / "creaturefile" / "fixtures" / "roundtrip" /
                           (GetParam().name + ".txt"),
                       record);
}

INSTANTIATE_TEST_SUITE_P(Files, CreatureFileRoundTrip, ::testing::ValuesIn(Cases()), NameOf(&RoundTripCase::name));

}  // namespace
