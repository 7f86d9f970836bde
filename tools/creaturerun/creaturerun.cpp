// creaturerun: loads a creature file through the game's own checked creature
// loader (its scripts run untrusted, every index is checked, as for a file
// from the pool) into a dish of its own without walls, runs fixed steps of
// 1/60 s and prints the core's track as CSV.
//
//   creaturerun [--steps N] [--speed M] [--live] [--every K] [--save OUT] [--seed S] FILE
//
// N steps (default 600) at time modifier M (default 1, above 0 and at most
// 4): the dish's per-frame work runs once per 1/60 s of real time, so at M
// there are M steps to a frame. With --live the physics runs too; without it
// only the brains and the per-frame work run, as while the player edits.
// The table has the header "step,x,y,angle,calories,alive,parts" and a row
// before the first step and after every K-th step (default 1): the core's
// position in pixels and angle in degrees, the calories, 1 or 0 for alive,
// and the number of body parts. --save writes the creature file back after
// the run through the game's writer. --seed S seeds the game's random
// generator (default 1), so runs repeat exactly.
//
// The log goes to standard error, so standard output holds only the CSV.
// Exit status 0; 1 for a file the loader refuses (its reason on standard
// error) or that cannot be read or written; 2 for a wrong command line.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "content/neurohosts.h"
#include "core/json.h"
#include "core/random.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "scene2d/timekeeper.h"
#include "tools/runfile/readwhole.h"

namespace {

constexpr int kUnusable = 1;
constexpr int kUsage = 2;
constexpr int32_t kMaxSteps = 10000000;
constexpr double kMaxSpeed = 4.0;

// The runner steps the dish itself: the frame clock stands still, so the
// dish's own clock never owes a step and runs repeat exactly.
int32_t stoppedClock() { return 0; }

int usage() {
    std::fprintf(stderr,
                 "usage: creaturerun [--steps N] [--speed M] [--live] [--every K] [--save OUT] [--seed S] FILE\n");
    return kUsage;
}

bool parseCount(const std::string& s, bool allowSign, int32_t* out) {
    if (s.empty() || s.size() > 10) return false;
    size_t i = (allowSign && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i == s.size() || s.find_first_not_of("0123456789", i) != std::string::npos) return false;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v < -2147483647LL || v > 2147483647LL) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

int unusable(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "creaturerun: cannot use %s: %s\n", path.c_str(), why.c_str());
    return kUnusable;
}

// The caller names a loaded creature: the name its file's metadata gives.
std::string savedName(const std::string& text) {
    Ref<c_JsonArray> file = bb_json_ParseArray(c_CreatureFile::m_Unescape(text));
    Ref<c_JsonArray> meta = file ? file->p_GetArray(c_CreatureFile::m_METADATA) : nullptr;
    if (!meta) return "";
    for (int32_t i = 0; i < meta->p_Length(); ++i)
        if (Ref<c_JsonObject> o = meta->p_GetObject(i))
            if (o->p_Contains("name")) return o->p_GetString("name", "");
    return "";
}

std::string row(int32_t step, const c_Creature& creature) {
    const Ref<c_Vector2> at = creature.p_GetPosition();
    const float angle = creature.m_core ? creature.m_core->p_GetAngle() : 0.0f;
    return bb_text_FromInt(step) + "," + bb_text_FromFloat(at->p_x()) + "," + bb_text_FromFloat(at->p_y()) + "," +
           bb_text_FromFloat(angle) + "," + bb_text_FromFloat(creature.m_calories) + "," +
           (creature.m_dead ? "0" : "1") + "," + bb_text_FromInt(static_cast<int32_t>(creature.m_branches.size()));
}

}  // namespace

int main(int argc, char** argv) {
    bb_neurohosts_Install();
    int32_t steps = 600;
    double speed = 1.0;
    bool live = false;
    int32_t every = 1;
    int32_t seed = 1;
    std::string savePath;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--steps" && hasValue) {
            if (!parseCount(argv[++i], false, &steps) || steps > kMaxSteps) return usage();
        } else if (arg == "--speed" && hasValue) {
            const std::string m = argv[++i];
            char* end = nullptr;
            const double v = std::strtod(m.c_str(), &end);
            if (m.empty() || *end != '\0' || !std::isfinite(v) || v <= 0.0 || v > kMaxSpeed) return usage();
            speed = v;
        } else if (arg == "--live") {
            live = true;
        } else if (arg == "--every" && hasValue) {
            if (!parseCount(argv[++i], false, &every) || every < 1) return usage();
        } else if (arg == "--save" && hasValue) {
            savePath = argv[++i];
            if (savePath.empty()) return usage();
        } else if (arg == "--seed" && hasValue) {
            if (!parseCount(argv[++i], true, &seed)) return usage();
        } else if (arg.rfind("--", 0) == 0 || !path.empty()) {
            return usage();
        } else {
            path = arg;
        }
    }
    if (path.empty()) return usage();

    // Standard output carries the table alone: the log goes to standard error.
    std::FILE* csv = fdopen(dup(STDOUT_FILENO), "w");
    if (!csv || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return unusable(path, "no standard output");

    bb_random_Seed = seed;
    c_TimeKeeper::m_clock = stoppedClock;
    c_TimeKeeper::m_Init(60);
    std::string text, why;
    if (!bb_runfile_ReadWhole(path, &text, &why)) return unusable(path, why);
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(text, dish.get(), &why);
    if (!creature) return unusable(path, why);
    creature->m_name = savedName(text);
    dish->m_live = live;
    dish->p_AddCreature(creature);

    std::fprintf(csv, "step,x,y,angle,calories,alive,parts\n");
    std::fprintf(csv, "%s\n", row(0, *creature).c_str());
    // Frames come every 1/60 s of real time, steps every 1/(60 M) s: before
    // a step, every frame that is due by then runs.
    int64_t frames = 0;
    for (int32_t step = 1; step <= steps; ++step) {
        while (static_cast<double>(frames) * speed <= static_cast<double>(step - 1)) {
            dish->p_Update();
            ++frames;
        }
        dish->p_Step();
        if (step % every == 0) std::fprintf(csv, "%s\n", row(step, *creature).c_str());
    }
    const bool written = std::fflush(csv) == 0 && !std::ferror(csv);
    std::fclose(csv);
    if (!written) return unusable(path, "the table could not be written");
    if (!savePath.empty() && !bb_wholefile_Write(savePath, c_CreatureFile::m_SaveToJson(*creature)))
        return unusable(path, "the creature could not be saved to " + savePath);
    return 0;
}
