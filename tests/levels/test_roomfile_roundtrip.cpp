// The room file fuzz corpus reads and writes exactly as the kept copies
// record (the log while reading and the text written), so changes below the
// rooms are held to what the room file did before them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "levels/roomfile.h"
#include "room_util.h"
#include "tests/support/golden.h"
#include "tests/support/param_names.h"

using namespace vt_test;
namespace fs = std::filesystem;

namespace {

struct RoomRoundTripCase {
    std::string name;
    fs::path file;
};
void PrintTo(const RoomRoundTripCase& c, std::ostream* os) { *os << c.name; }

std::vector<RoomRoundTripCase> Cases() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(VT_SOURCE_DIR) / "fuzz" / "corpus" / "roomfile"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<RoomRoundTripCase> cases;
    for (const fs::path& f : files) cases.push_back({CaseName("corpus_" + f.stem().string()), f});
    return cases;
}

class RoomFileRoundTrip : public ::testing::TestWithParam<RoomRoundTripCase> {};

TEST_P(RoomFileRoundTrip, ReadsAndWritesAsTheKeptCopyRecords) {
    std::ifstream in(GetParam().file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Ref<c_RoomGenerator> model;
    std::string record = "== log while reading\n";
    record += CaptureLog([&] { model = c_RoomGeneratorJson::m_CreateFromString(text.str()); });
    record += "== written\n";
    record += model ? c_RoomGeneratorJson::m_ToString(*model) + "\n" : "refused\n";
    ExpectSameAsGolden(
        fs::path(VT_SOURCE_DIR) / "tests" / "levels" / "fixtures" / "roundtrip" / (GetParam().name + ".txt"), record);
}

INSTANTIATE_TEST_SUITE_P(Files, RoomFileRoundTrip, ::testing::ValuesIn(Cases()), NameOf(&RoomRoundTripCase::name));

}  // namespace
