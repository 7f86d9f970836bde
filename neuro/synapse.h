// Synapses: directed links from a pre-synaptic biobit to a post-synaptic one,
// each with one ion channel on either side. At every transmitter exchange a
// synapse hands the transmitters its pre channel released to its post channel
// and scales the post channel by how open the pre channel is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/object.h"
#include "neuro/options.h"

class c_Biobit;
class c_IonChannel;
class c_JsonObject;

class c_Synapse : public c_Object {
public:
    Ref<c_IonChannel> m_preChannel;
    // The pre-synaptic biobit owns this synapse (its outgoing list).
    c_Biobit* m_preBiobit = nullptr;
    Ref<c_IonChannel> m_postChannel;
    // The post-synaptic biobit, and a weak reference that tells whether it
    // still exists: a synapse onto a biobit that is gone does nothing.
    c_Biobit* m_postBiobit = nullptr;
    WeakRef<c_Biobit> m_postRef;
    // Read at every transmitter exchange, so it sits with the above.
    float m_strength = 1.0f;
    std::string m_scriptName;
    t_ChoiceList m_options;
    std::string m_name = "Synapse";
    std::string m_description;
    std::string m_icon;

    static Ref<c_Synapse> m_new(const Ref<c_Biobit>& pre, const Ref<c_Biobit>& post, const std::string& scriptName);
    // A synapse with both biobits set and nothing else (no script run).
    static Ref<c_Synapse> m_new2(const Ref<c_Biobit>& pre, const Ref<c_Biobit>& post);
    void p_SetBiobits(const Ref<c_Biobit>& pre, const Ref<c_Biobit>& post);
    void p_Init16(const std::string& scriptName, const t_ChoiceList* options);
    void p_Replace(const std::string& scriptName, const t_ChoiceList* options);
    void p_Kill();
    void p_VerifyChannels();
    void p_ReleaseTransmitters();
    void p_AddOption(const Ref<c_Choice>& option);
    static bool m_With(const c_Biobit* a, const c_Biobit* b);
    Ref<c_JsonObject> p_ToJson() const;
    // Null, with a logged line, when a biobit or a channel the object names
    // does not exist: a synapse that cannot work is not kept.
    static Ref<c_Synapse> m_CreateFromJson(const Ref<c_JsonObject>& object, const std::vector<Ref<c_Biobit>>& biobits);

    // The reading's rules for an object's two ends, which the creature
    // file's check follows too without making a biobit or channel. The id
    // of the biobit an end names ("pre" or "post"; 0 for none).
    static int32_t m_EndIdFromJson(const c_JsonObject& object, bool pre);
    // An end's channels ("prechns" or "postchns"): each key in order
    // through make, which makes that key's channel on the end and tells
    // whether it did; the first key that makes none ends the end's list.
    // Whether every key made a channel and there was one at least: only
    // then is the end usable. Reading tries both ends, also when the first
    // is not usable.
    static bool m_EndChannelsFromJson(const c_JsonObject& object, bool pre,
                                      const std::function<bool(int32_t key)>& make);
};

// The synapse types: one dummy synapse (no biobits) per synapse script.
class c_SynapseType {
public:
    static inline Ref<std::vector<Ref<c_Synapse>>> m_dummyList;

    static void m_Initialize(bool force);
    static Ref<c_Synapse> m_GetDummy(const std::string& name);
    static std::string m_GetScript(const std::string& name);
    static Ref<c_Synapse> m_GetByIndex(int32_t i);
    static std::string m_GetName(int32_t i);
    static int32_t m_Count();
    static int32_t m_GetIndex(const c_Synapse* synapse);
    static Ref<c_Synapse> m_GetNext(const c_Synapse* synapse, int32_t step);
};
