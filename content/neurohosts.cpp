/*
 * Connects the neuron model to the script hosts and the keyboard through two adapters that hold no
 * state of their own. Calls for cells, channels and synapses are forwarded to static functions of
 * the hosts, which do the lookup and the running. The installer at the end puts both adapters
 * where the neuron code finds them.
 */
#include "content/neurohosts.h"

#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "content/scripthandler.h"
#include "content/synapsescripts.h"
#include "engine/input.h"
#include "neuro/neurotypes.h"
#include "neuro/trigger.h"
#include "scene2d/key.h"

namespace {

class c_ContentNeuroTypes : public c_NeuroTypes {
public:
    // True means that a host was cached under the key and was run; what the run itself came to is
    // not passed on.
    bool p_RunCachedCell(const Ref<c_Biobit>& biobit, int32_t hash) override {
        c_BiobitScriptInterface::m_InitGlobals();
        Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_GetFromHash(hash);
        if (!host) return false;
        host->p_Execute(biobit);
        return true;
    }
    void p_RunCellFile(const Ref<c_Biobit>& biobit, const std::string& file) override {
        Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_CreateFromFile(file);
        if (host) host->p_Execute(biobit);
    }
    bool p_BuildChannel(c_IonChannel* channel, const std::string& fileName, const std::string& option) override {
        return c_IonChannelScriptInterface::m_CreateFromFile(channel, fileName, option);
    }
    bool p_BuildCachedChannel(c_IonChannel* channel, int32_t hash, const std::string& option) override {
        return c_IonChannelScriptInterface::m_CreateFromHash(channel, hash, option);
    }
    bool p_RunSynapse(c_Synapse* synapse, const std::string& scriptName, bool dummy) override {
        return c_SynapseScriptInterface::m_Run(synapse, scriptName, dummy);
    }
    std::vector<std::string> p_SynapseScripts() override {
        return bb_scripthandler_GetScriptFileList("synapses", ".mc");
    }
};

// The key names of c_StringKey and the device's key state.
class c_GameTriggerKeys : public c_TriggerKeys {
public:
    // The name table is filled at the first lookup if nothing did so before. An unknown name gives
    // 0, and find adds no entry for it.
    int32_t p_Code(const std::string& name) override {
        if (!c_StringKey::m_map) c_StringKey::m_Init();
        auto it = c_StringKey::m_map->find(name);
        return it == c_StringKey::m_map->end() ? 0 : it->second;
    }
    bool p_IsDown(int32_t code) override { return bb_input_KeyDown(code); }
};

}  // namespace

void bb_neurohosts_Install() {
    // Static, because the neuron code keeps bare pointers to both objects after this function
    // returns.
    static c_ContentNeuroTypes types;
    static c_GameTriggerKeys keys;
    c_NeuroTypes::m_Install(&types);
    c_TriggerKeyboard::m_keys = &keys;
}
