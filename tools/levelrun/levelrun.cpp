// levelrun: runs a level headless with the game's own level code and prints
// what it did as CSV, for development and the level tests.
//
//   levelrun [--steps N] [--speed M] [--seed S] [--live] [--player FILE] [--contestant SLOT=FILE]...
//            [--event NAME@STEP]... [--complete STEP] [--save-folder DIR] [--strict] LEVEL
//   levelrun --map [--save-folder DIR] [--strict]
//
// LEVEL is a level script path relative to "levels/" as the world map gives
// it ("shallows/level.mc"), read from the data folder beside the program
// through the game's checked join; a copy in the save folder's "levels/" wins
// only with --save-folder DIR. Without it the save folder is a new temporary
// folder, removed at exit, so runs never read a home folder and repeat
// anywhere; nothing is written outside the save folder.
//
// The level is made, loaded, and updated N times (default 600) at 1/60 s of a
// fake frame clock each, at time modifier M (above 0, at most 4), on a
// headless stand-in of the game screen (tools/levelrun/levelrunner.h). With
// "creature_at_start" the player is the --player file (through the checked
// creature loader) or a blank creature; --live goes live after loading. Each
// --contestant file fills the race dialog's results of its slot (0 to 3): its
// creature name and its text. --event NAME@STEP raises the level event before
// update STEP; --complete STEP completes the level after update STEP as the
// developer key does. --seed S seeds the game's generator (default 1): the
// same arguments give the same bytes.
//
// Standard output is CSV "step,what,detail", one row per thing the level did
// in order (step 0 is setinfo and loading), and last the row "errors" with
// the count of error lines logged. --map prints the world map instead:
// "layer,dot,path,x,y,locked,highlighted,scenic,zooms_out,submap,unlocks",
// one row per dot of the world layer and of every submap. The log goes to
// standard error.
//
// Exit status 0 when it ran; 1 for a refused level (outside "levels/",
// missing, not compiling) or a refused --player or --contestant file (over
// 64 MB or refused by the loader), with the reason on standard error; 2 for
// a wrong command line; 3 with --strict when an error line was logged.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "core/json.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "engine/savefolder.h"
#include "tools/levelrun/levelrunner.h"
#include "tools/runfile/readwhole.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kStrictErrors = 3;
constexpr int32_t kMaxSteps = 10000000;
constexpr double kMaxSpeed = 4.0;
constexpr int32_t kSlots = 4;

int32_t g_errorLines = 0;

// The log's error lines, as the game's tests find them.
void countErrors(const std::string& line) {
    if (line.find("ERROR") != std::string::npos) ++g_errorLines;
}

int usage() {
    std::fprintf(stderr,
                 "usage: levelrun [--steps N] [--speed M] [--seed S] [--live] [--player FILE] "
                 "[--contestant SLOT=FILE]...\n"
                 "                [--event NAME@STEP]... [--complete STEP] [--save-folder DIR] [--strict] LEVEL\n"
                 "       levelrun --map [--save-folder DIR] [--strict]\n");
    return kUsage;
}

bool parseCount(const std::string& s, bool allowSign, int32_t* out) {
    if (s.empty() || s.size() > 11) return false;
    size_t i = (allowSign && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i == s.size() || s.find_first_not_of("0123456789", i) != std::string::npos) return false;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v < -2147483647LL || v > 2147483647LL) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// The creature name the file's metadata gives, "" when none.
std::string savedName(const std::string& text) {
    Ref<c_JsonArray> file = bb_json_ParseArray(c_CreatureFile::m_Unescape(text));
    Ref<c_JsonArray> meta = file ? file->p_GetArray(c_CreatureFile::m_METADATA) : nullptr;
    if (!meta) return "";
    for (int32_t i = 0; i < meta->p_Length(); ++i)
        if (Ref<c_JsonObject> o = meta->p_GetObject(i))
            if (o->p_Contains("name")) return o->p_GetString("name", "");
    return "";
}

// A creature file read whole and taken by the checked loader (in a dish of
// its own, so nothing of it stays); false with the reason otherwise.
bool checkedCreature(const std::string& path, std::string* text, std::string* why) {
    if (!bb_runfile_ReadWhole(path, text, why)) return false;
    Ref<c_DishEngine> scratch = c_DishEngine::m_new();
    Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(*text, scratch.get(), why);
    if (!creature) return false;
    creature->p_Die();
    return true;
}

int refused(const std::string& what, const std::string& why) {
    std::fprintf(stderr, "levelrun: cannot use %s: %s\n", what.c_str(), why.c_str());
    return kRefused;
}

// The save folder: the given one, or a new temporary folder that goes at
// exit.
class SaveFolder {
public:
    std::string m_path;
    bool m_temporary = false;
    ~SaveFolder() {
        if (!m_temporary) return;
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
};

std::string csvRow(const std::string& a, const std::string& b, const std::string& c) {
    return bb_levelrun_CsvField(a) + "," + bb_levelrun_CsvField(b) + "," + bb_levelrun_CsvField(c) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    c_LevelRunOptions options;
    int32_t seed = 1;
    bool map = false, strict = false;
    std::string saveFolder, playerPath;
    std::map<int32_t, std::string> contestantPaths;
    std::vector<std::pair<std::string, int32_t>> events;
    bool stepsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--steps" && hasValue) {
            if (!parseCount(argv[++i], false, &options.m_steps) || options.m_steps > kMaxSteps) return usage();
            stepsGiven = true;
        } else if (arg == "--speed" && hasValue) {
            const std::string m = argv[++i];
            char* end = nullptr;
            const double v = std::strtod(m.c_str(), &end);
            if (m.empty() || *end != '\0' || !std::isfinite(v) || v <= 0.0 || v > kMaxSpeed) return usage();
            options.m_speed = static_cast<float>(v);
        } else if (arg == "--seed" && hasValue) {
            if (!parseCount(argv[++i], true, &seed)) return usage();
        } else if (arg == "--live") {
            options.m_live = true;
        } else if (arg == "--player" && hasValue) {
            playerPath = argv[++i];
            if (playerPath.empty()) return usage();
        } else if (arg == "--contestant" && hasValue) {
            const std::string value = argv[++i];
            const size_t eq = value.find('=');
            int32_t slot = -1;
            if (eq == std::string::npos || !parseCount(value.substr(0, eq), false, &slot) || slot >= kSlots ||
                eq + 1 == value.size() || contestantPaths.count(slot))
                return usage();
            contestantPaths[slot] = value.substr(eq + 1);
        } else if (arg == "--event" && hasValue) {
            const std::string value = argv[++i];
            const size_t at = value.rfind('@');
            int32_t step = 0;
            if (at == std::string::npos || at == 0 || !parseCount(value.substr(at + 1), false, &step)) return usage();
            events.emplace_back(value.substr(0, at), step);
        } else if (arg == "--complete" && hasValue) {
            if (!parseCount(argv[++i], false, &options.m_complete)) return usage();
        } else if (arg == "--save-folder" && hasValue) {
            saveFolder = argv[++i];
            if (saveFolder.empty()) return usage();
        } else if (arg == "--strict") {
            strict = true;
        } else if (arg == "--map") {
            map = true;
        } else if (arg.rfind("--", 0) == 0 || !options.m_level.empty()) {
            return usage();
        } else {
            options.m_level = arg;
        }
    }
    // The map takes only the save folder and --strict.
    if (map && (!options.m_level.empty() || stepsGiven || options.m_live || !playerPath.empty() ||
                !contestantPaths.empty() || !events.empty() || options.m_complete != 0))
        return usage();
    if (!map && options.m_level.empty()) return usage();
    // Every step named must lie in the run.
    for (const auto& [name, step] : events)
        if (step < 1 || step > options.m_steps) return usage();
    if (options.m_complete != 0 && (options.m_complete < 1 || options.m_complete > options.m_steps)) return usage();
    for (const auto& [name, step] : events) options.m_events.emplace_back(step, name);

    SaveFolder save;
    if (!saveFolder.empty()) {
        std::error_code ec;
        if (!fs::is_directory(saveFolder, ec)) {
            std::fprintf(stderr, "levelrun: the save folder %s is not a folder\n", saveFolder.c_str());
            return usage();
        }
        save.m_path = saveFolder;
        if (save.m_path.back() != '/') save.m_path += '/';
    } else {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "vt_levelrun_XXXXXX").string();
        if (ec || !mkdtemp(pattern.data())) {
            std::fprintf(stderr, "levelrun: no temporary save folder could be made\n");
            return kRefused;
        }
        save.m_path = pattern + "/";
        save.m_temporary = true;
    }

    // Standard output carries the table alone: the log goes to standard error.
    std::FILE* csv = fdopen(dup(STDOUT_FILENO), "w");
    if (!csv || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return refused("standard output", "it cannot be written");
    c_PrintLogger::m_watcher = countErrors;
    bb_random_Seed = seed;
    if (save.m_temporary) {
        bb_globals_InitializeSavePathAt(save.m_path);
    } else {
        bb_globals_PATH_SAVE = save.m_path;
        bb_printlog_PrintLog(" %%% saving user data to : " + bb_globals_PATH_SAVE);
    }
    c_LevelRun::m_InstallOnce();

    int status = 0;
    if (map) {
        std::fprintf(csv, "layer,dot,path,x,y,locked,highlighted,scenic,zooms_out,submap,unlocks\n");
        for (const c_MapRow& r : bb_levelrun_MapRows()) {
            std::string unlocks;
            for (const std::string& name : r.m_unlocks) unlocks += (unlocks.empty() ? "" : ";") + name;
            const std::string line = bb_levelrun_CsvField(r.m_layer) + "," + bb_levelrun_CsvField(r.m_dot) + "," +
                                     bb_levelrun_CsvField(r.m_path) + "," + bb_levelrun_Number(r.m_x) + "," +
                                     bb_levelrun_Number(r.m_y) + "," + (r.m_locked ? "1" : "0") + "," +
                                     (r.m_highlighted ? "1" : "0") + "," + (r.m_scenic ? "1" : "0") + "," +
                                     (r.m_zoomsOut ? "1" : "0") + "," + bb_levelrun_CsvField(r.m_submap) + "," +
                                     bb_levelrun_CsvField(unlocks) + "\n";
            std::fputs(line.c_str(), csv);
        }
    } else {
        std::string why;
        if (!playerPath.empty()) {
            if (!checkedCreature(playerPath, &options.m_player, &why)) return refused(playerPath, why);
            options.m_playerName = savedName(options.m_player);
            if (options.m_playerName.empty()) options.m_playerName = fs::path(playerPath).stem().string();
        }
        for (const auto& [slot, path] : contestantPaths) {
            c_LevelRunOptions::Contestant contestant;
            if (!checkedCreature(path, &contestant.m_text, &why)) return refused(path, why);
            contestant.m_name = savedName(contestant.m_text);
            // A file without a name races under its file's name.
            if (contestant.m_name.empty()) contestant.m_name = fs::path(path).stem().string();
            options.m_contestants[slot] = contestant;
        }
        // The header comes with the first row: a refused level prints nothing.
        bool started = false;
        const auto print = [&](int32_t step, const std::string& what, const std::string& detail) {
            if (!started) std::fputs("step,what,detail\n", csv);
            started = true;
            std::fputs(csvRow(bb_text_FromInt(step), what, detail).c_str(), csv);
        };
        c_LevelRun run(options, print);
        if (run.p_Run() != c_LevelRun::m_RAN) return refused(options.m_level, run.m_refusal);
        print(options.m_steps, "errors", bb_text_FromInt(g_errorLines));
    }
    const bool written = std::fflush(csv) == 0 && !std::ferror(csv);
    std::fclose(csv);
    if (!written) return refused("standard output", "the table could not be written");
    if (strict && g_errorLines > 0) status = kStrictErrors;
    return status;
}
