// brainrun: reads a creature file, builds its brain from the biobit element
// and the cell and channel script elements alone (every other element is
// ignored), steps it a number of fixed game steps and prints each soma's
// membrane voltage after every step as CSV.
//
//   brainrun [--steps N] [--speed M] [--stimulate NAME=VALUE@FROM-TO]... FILE
//
// N steps (default 600), three solver passes to a step as in the game. Every
// step simulates 1/60 s whatever the speed: M is the game's time modifier
// (default 1), which changes only how many steps the dish's clock runs in
// each of the game's frames (60 a second), as the game screen runs them. So
// the voltages per step are the same at every speed, while what the brain
// does once per frame (the countdown of manual stimulation, growth, the
// displayed average) runs once per frame of the game at that modifier. A
// stimulation holds the manual stimulation of the soma with the three-letter
// NAME at VALUE during steps FROM to TO-1 and releases it at step TO.
// Scripts carried by the file run untrusted, as in the game. The log goes to
// standard error, so standard output holds only the CSV. Exit status 0, 1
// for a file it cannot use (also one over 64 MB, which is not read), 2 for
// a wrong command line.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/brainfile.h"
#include "content/neurohosts.h"
#include "core/json.h"
#include "core/text.h"
#include "geom/simclock.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cellnames.h"
#include "scene2d/timekeeper.h"
#include "tools/runfile/readwhole.h"

namespace {

constexpr int kUnusable = 1;
constexpr int kUsage = 2;
// The creature file elements the brain is built from.
constexpr int32_t kBiobits = 4;
constexpr int32_t kCellScripts = 5;
constexpr int32_t kChannelScripts = 6;
constexpr int32_t kMaxSteps = 10000000;
// The game's frames per second (its default frame rate) and the frame
// clock's time at the first frame.
constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kFirstFrameMs = 1000;

// The frame clock the keeper reads: the time of the frame being run.
int32_t g_frameNow = kFirstFrameMs;
int32_t frameClock() { return g_frameNow; }

struct Stimulus {
    std::string name;
    int32_t value = 0;
    int32_t from = 0;
    int32_t to = 0;
};

int usage() {
    std::fprintf(stderr,
                 "usage: brainrun [--steps N] [--speed M] [--stimulate NAME=VALUE@FROM-TO]... FILE\n"
                 "  --steps N      run N steps (default 600); every step simulates 1/60 s, as in the game\n"
                 "  --speed M      the game's time modifier, above 0 and at most 4 (default 1): it changes\n"
                 "                 only how many steps run in each of the game's 60 frames a second, never\n"
                 "                 the length of a step, so the voltages per step are the same at every\n"
                 "                 speed; what the brain does once per frame (the countdown of manual\n"
                 "                 stimulation, growth) runs once per frame as the game runs it at M\n"
                 "  --stimulate NAME=VALUE@FROM-TO\n"
                 "                 hold the manual stimulation of the soma NAME at VALUE during steps\n"
                 "                 FROM to TO-1 and release it at step TO\n");
    return kUsage;
}

bool isInteger(const std::string& s, bool allowSign) {
    if (s.empty() || s.size() > 9 + (allowSign ? 1 : 0)) return false;
    size_t i = 0;
    if (allowSign && (s[0] == '-' || s[0] == '+')) i = 1;
    if (i == s.size()) return false;
    return s.find_first_not_of("0123456789", i) == std::string::npos;
}

bool parseStimulus(const std::string& text, Stimulus* out) {
    const size_t eq = text.find('=');
    const size_t at = text.find('@', eq == std::string::npos ? 0 : eq);
    const size_t dash = text.find('-', at == std::string::npos ? 0 : at);
    if (eq == std::string::npos || at == std::string::npos || dash == std::string::npos || eq == 0) return false;
    const std::string value = text.substr(eq + 1, at - eq - 1);
    const std::string from = text.substr(at + 1, dash - at - 1);
    const std::string to = text.substr(dash + 1);
    if (!isInteger(value, true) || !isInteger(from, false) || !isInteger(to, false)) return false;
    out->name = bb_text_ToLower(text.substr(0, eq));
    out->value = bb_text_ToInt(value);
    out->from = bb_text_ToInt(from);
    out->to = bb_text_ToInt(to);
    return out->from <= out->to;
}

int unusable(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "brainrun: cannot use %s: %s\n", path.c_str(), why.c_str());
    return kUnusable;
}

}  // namespace

int main(int argc, char** argv) {
    bb_neurohosts_Install();
    int32_t steps = 600;
    Ref<c_SimClock> clock = c_SimClock::m_new();
    std::vector<Stimulus> stimuli;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--steps" && i + 1 < argc) {
            const std::string n = argv[++i];
            if (!isInteger(n, false)) return usage();
            steps = bb_text_ToInt(n);
            if (steps > kMaxSteps) return usage();
        } else if (arg == "--speed" && i + 1 < argc) {
            char* end = nullptr;
            const std::string m = argv[++i];
            const double v = std::strtod(m.c_str(), &end);
            // Only a modifier the game can run at: one that gives at least
            // one step a second and lies within the game's limit.
            if (m.empty() || *end != '\0' || !std::isfinite(v) || v > c_SimClock::m_MOD_HIGH) return usage();
            clock->p_SetTimeMod(static_cast<float>(v));
            if (!clock->p_Running()) return usage();
        } else if (arg == "--stimulate" && i + 1 < argc) {
            Stimulus s;
            if (!parseStimulus(argv[++i], &s)) return usage();
            stimuli.push_back(s);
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

    std::string text, why;
    if (!bb_runfile_ReadWhole(path, &text, &why)) return unusable(path, why);
    Ref<c_JsonArray> file = bb_json_ParseArray(text);
    if (!file) return unusable(path, "not a creature file (no JSON array)");
    if (file->p_Length() <= kChannelScripts) return unusable(path, "the brain elements are missing");
    Ref<c_JsonArray> biobits = file->p_GetArray(kBiobits);
    Ref<c_JsonArray> cellScripts = file->p_GetArray(kCellScripts);
    Ref<c_JsonArray> channelScripts = file->p_GetArray(kChannelScripts);
    if (!biobits || !cellScripts || !channelScripts) return unusable(path, "a brain element is not an array");

    Ref<c_Brain> brain = c_Brain::m_new();
    c_BrainFile::m_CacheScripts(cellScripts, channelScripts);
    c_BrainFile::m_JsonToBiobitList(biobits, brain);

    std::vector<Ref<c_Biobit>> somas;
    for (const Ref<c_Biobit>& b : brain->m_biobits)
        if (b && !b->m_dead && b->p_soma()) somas.push_back(b);
    std::vector<Ref<c_Biobit>> targets;
    for (const Stimulus& s : stimuli) {
        Ref<c_Biobit> found;
        for (const Ref<c_Biobit>& b : somas)
            if (bb_text_ToLower(c_CellNameData::m_Get(b->m_id)) == s.name) found = b;
        if (!found) return unusable(path, "no soma named '" + s.name + "'");
        targets.push_back(found);
    }

    std::string line = "step";
    for (const Ref<c_Biobit>& b : somas) line += "," + c_CellNameData::m_Get(b->m_id);
    std::fprintf(csv, "%s\n", line.c_str());
    // Frames as the game screen runs them: the frame clock moves on, the
    // brain does its per-frame upkeep, then the dish's clock runs the steps
    // it owes, each of 1/60 s.
    c_TimeKeeper::m_clock = frameClock;
    c_TimeKeeper::m_Init(kFramesPerSecond);  // the first frame, as at start-up
    c_FrameTime64 frameTime;
    int32_t step = 0;
    for (int64_t frame = 0; step < steps; ++frame) {
        if (frame > 0) {
            // Whole milliseconds, wrapping in 32 bits as the host's clock does.
            g_frameNow = static_cast<int32_t>(static_cast<uint32_t>(kFirstFrameMs + frame * 1000 / kFramesPerSecond));
            c_TimeKeeper::m_Update();
        }
        brain->p_Update7();
        const int32_t owed = clock->p_BeginRun(frameTime.p_Read(c_TimeKeeper::m_main->m_time));
        for (int32_t i = 0; i < owed && step < steps; ++i, ++step) {
            // Set after the frame's upkeep (which counts manual stimulation
            // down), just before the passes of the step.
            for (size_t k = 0; k < stimuli.size(); ++k) {
                if (step >= stimuli[k].from && step < stimuli[k].to) targets[k]->m_stimulation = stimuli[k].value;
                else if (step == stimuli[k].to) targets[k]->m_stimulation = 0;
            }
            brain->p_UpdateInTime3(c_SimClock::p_timeStep());
            line = bb_text_FromInt(step);
            for (const Ref<c_Biobit>& b : somas) line += "," + bb_text_FromFloat(b->m_voltage);
            std::fprintf(csv, "%s\n", line.c_str());
        }
        clock->p_EndRun();
    }
    const bool written = std::fflush(csv) == 0 && !std::ferror(csv);
    std::fclose(csv);
    if (!written) return unusable(path, "the table could not be written");
    return 0;
}
