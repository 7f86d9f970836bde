// The settings file: any text loads into a store that saves as a file of
// "key<TAB>value" lines with lower-case keys, and that file loads and saves
// again to the same text. A file of another version, or of none, is kept
// beside it first.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/applysettings.h"
#include "core/text.h"
#include "fuzz_support.h"
#include "shell/globals.h"
#include "shell/options.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() { return vt_fuzz::TempFolder(); }

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Starts the game's way: defaults, then the file; returns the saved text.
std::string loadAndSave() {
    bb_applysettings_Install();
    c_Options::m_Init();
    c_Options::m_ResetToDefault();
    c_Options::m_LoadFromFile();
    FUZZ_CHECK(c_Options::m_SaveToFile(), "settings could not be saved");
    return readAll(folder() / "settings.csv");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bb_globals_PATH_SAVE = folder().string() + "/";
    // Each input starts in an empty save folder: the copies a settings file
    // of another version leaves beside it belong to that input alone, and a
    // folder full of earlier inputs' copies would refuse to be written over.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder(), ec)) fs::remove_all(e.path(), ec);
    const std::string text = vt_fuzz::Text(data, size);
    writeAll(folder() / "settings.csv", text);
    const std::string first = loadAndSave();

    for (const std::string& line : bb_text_Split(first, '\n')) {
        if (line.empty()) continue;
        std::vector<std::string> fields = bb_text_Split(line, '\t');
        FUZZ_CHECK(fields.size() == 2, "saved line '" + line + "'");
        FUZZ_CHECK(fields[0] == bb_text_ToLower(fields[0]), "saved key '" + fields[0] + "'");
        FUZZ_CHECK(fields[1].find('\r') == std::string::npos, "saved value '" + fields[1] + "'");
    }
    const std::string second = loadAndSave();
    FUZZ_CHECK(first == second, first + "\n--- saved again as ---\n" + second);
    return 0;
}
