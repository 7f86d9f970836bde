// The game's shipped content set up as the game's start sets it up, for the
// benchmarks that build creatures, neurons or levels: the light script
// caches and the neuron model's hosts first, then the limb types of
// "limbs/", then the channel, cell and synapse scripts of "channels/",
// "cells/" and "synapses/", each registry stepped to its end as the loading
// stages step it. A creature file loaded afterwards finds the game's own
// text under every shipped script's key, as it does in the game, whatever
// older text it carries.
//
// A program calls it after its asset and window set-up and before its first
// creature; a second call changes nothing.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/quiet_stdout.h"

#include "content/biobitgenerator.h"
#include "content/generatormanager.h"
#include "content/lightscripts.h"
#include "content/neurohosts.h"
#include "creature/limbtypes.h"

namespace vt_bench {

// "" when every registry loaded and built at least one type; otherwise what
// went wrong, for the benchmark's error (a program started where it finds
// no data folder loads nothing).
inline std::string LoadShippedContent() {
    c_LightScriptInterface::m_InitGlobals();
    bb_neurohosts_Install();
    struct Registry {
        c_GeneratorRegistry& registry;
        const char* folder;
    };
    for (const Registry& r :
         {Registry{*c_LimbGenerator::m_manager, "limbs"}, Registry{*c_BiobitGenerator::m_manager, "cells"}}) {
        // Every step takes one listed script, so the steps end.
        while (!r.registry.m_loaded) r.registry.p_UpdateLoading2(r.folder);
        if (r.registry.m_builtNames.empty())
            return std::string("no type was built from the shipped scripts of \"") + r.folder + "/\"";
    }
    return "";
}

// For a benchmark's first line: loads the content once per program, its log
// kept out of the table, and reports a failure as the benchmark's error,
// false then.
inline bool ShippedContentReady(benchmark::State& state) {
    static const std::string failure = [] {
        QuietStdout quiet;
        return LoadShippedContent();
    }();
    if (failure.empty()) return true;
    state.SkipWithError(failure.c_str());
    return false;
}

}  // namespace vt_bench
