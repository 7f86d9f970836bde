/*
 * Loads content scripts in small steps, as a state machine kept in the registry's fields. m_step
 * marks the first call, m_pending holds the work left, and m_listEmptied and m_loaded mark the two
 * closing calls. p_Reload runs the same steps in a loop on the last folder given.
 */
#include "content/generatormanager.h"

#include "content/biobitgenerator.h"
#include "content/scripthandler.h"
#include "content/synapsescripts.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"
#include "neuro/channel.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"

Ref<c_GeneratorManager2> c_GeneratorManager2::m_new() { return bb_New<c_GeneratorManager2>(); }

void c_GeneratorManager2::p_UpdateLoading2(const std::string& folder) {
    m_folder = folder;
    ++m_step;
    if (m_step == 1) {
        m_pending.clear();
        m_builtNames.clear();
        m_synapses.clear();
        m_listEmptied = false;
        for (const std::string& n : bb_scripthandler_GetScriptFileList("channels", ".mc"))
            m_pending.push_back({m_KIND_CHANNEL, n});
        for (const std::string& n : bb_scripthandler_GetScriptFileList(folder, ".mc"))
            m_pending.push_back({m_KIND_CELL, n});
        for (const std::string& n : bb_scripthandler_GetScriptFileList("synapses", ".mc"))
            m_pending.push_back({m_KIND_SYNAPSE, n});
        return;
    }
    // With six scripts listed, m_loaded is set on the ninth call: one to list, six to load, one
    // for the synapse types and one to finish.
    if (!m_pending.empty()) {
        const t_Pending entry = m_pending.front();
        m_pending.pop_front();
        if (entry.kind == m_KIND_CHANNEL) {
            bb_printlog_PrintLog("loading ion channel script '" + entry.name + "'");
            // Run once on a channel of no biobit: compiles and caches it.
            Ref<c_IonChannel> probe = c_IonChannel::m_new(nullptr);
            c_IonChannelScriptInterface::m_CreateFromFile(probe.get(), entry.name, "");
        } else if (entry.kind == m_KIND_CELL) {
            bb_printlog_PrintLog("loading cell script '" + entry.name + "'");
            Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(entry.name);
            // A type without a host is left out of the names, and loading goes on with the next
            // entry.
            if (type && type->m_host) m_builtNames.push_back(type->m_typeName);
        } else {
            bb_printlog_PrintLog("loading synapse script '" + entry.name + "'");
            auto dummy = bb_New<c_Synapse>();
            dummy->m_scriptName = entry.name;
            if (c_SynapseScriptInterface::m_Run(dummy.get(), entry.name, true)) m_synapses.push_back(dummy);
        }
        return;
    }
    if (!m_listEmptied) {
        m_listEmptied = true;
        // When no synapse script succeeded, the earlier m_dummyList stays in place.
        if (!m_synapses.empty()) c_SynapseType::m_dummyList = bb_New<std::vector<Ref<c_Synapse>>>(m_synapses);
        return;
    }
    m_loaded = true;
}

void c_GeneratorManager2::p_Reload() {
    c_BiobitGenerator::m_Clear();
    c_GeneratorRegistry::p_Reload();
}

void c_GeneratorRegistry::p_Reload() {
    // Zero makes the next call the first step again, which clears the lists left from the previous
    // load.
    m_step = 0;
    m_loaded = false;
    // Each call does one step and the steps are bounded by the index
    // length, so this ends.
    while (!m_loaded) p_UpdateLoading2(m_folder);
}
