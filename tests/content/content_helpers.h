// Brains built from the shipped cell, channel and synapse scripts of data/.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/biobitgenerator.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "content/scripthandler.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "tests/support/log_capture.h"

namespace content_test {

using vt_test::LogCapture;

// Every script cache emptied, so each test reads the data folder afresh.
inline void ResetCaches() {
    c_IonChannelScriptInterface::m_scriptMap.reset();
    c_IonChannelScriptInterface::m_fileHashMap.reset();
    c_BiobitScriptInterface::m_scriptMap.reset();
    c_BiobitScriptInterface::m_fileHashMap.reset();
    c_BiobitGenerator::m_Clear();
    c_SynapseType::m_dummyList.reset();
    c_Asset::m_ClearTXT("");
}

inline Ref<c_HexTile> Tile(const Ref<c_Brain>& brain, int32_t x, int32_t y) {
    return brain->m_ganglia.front()->p_TileAtCoord2(x, y, -x - y);
}

// A soma of the cell type on the tile.
inline Ref<c_Biobit> Soma(const Ref<c_Brain>& brain, const std::string& type, int32_t x, int32_t y) {
    return c_BiobitGenerator::m_Get(type)->p_MakeBiobit(brain, Tile(brain, x, y), nullptr, nullptr);
}

// A neurite piece of the type grown from the parent onto the tile.
inline Ref<c_Biobit> Grow(const Ref<c_Brain>& brain, const std::string& type, const Ref<c_Biobit>& parent, int32_t x,
                          int32_t y) {
    Ref<c_Biobit> b = c_BiobitGenerator::m_Get(type)->p_MakeBiobit(brain, Tile(brain, x, y), parent, nullptr);
    if (b && b->m_cell) b->m_cell->m_needsSolverSetup = true;
    return b;
}

inline Ref<c_IonChannel> SensoryChannel(const c_Biobit& b) {
    for (const Ref<c_IonChannel>& ch : b.m_channels)
        if (ch->m_sensory) return ch;
    return nullptr;
}

// One game step of 1/60 s: the per-frame upkeep, then the three passes.
inline void Step(const Ref<c_Brain>& brain) {
    brain->p_Update7();
    brain->p_UpdateInTime3(1.0f / 60.0f);
}

// The first step at which the biobit is above the voltage, or -1.
inline int FirstAbove(const std::vector<float>& trace, float v) {
    for (size_t i = 0; i < trace.size(); ++i)
        if (trace[i] > v) return static_cast<int>(i);
    return -1;
}

}  // namespace content_test
