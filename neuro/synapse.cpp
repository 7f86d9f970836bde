/*
 * Links two biobits through a pair of ion channels and keeps the list of synapse kinds that
 * scripts define. A new synapse gets its ends first, then its script runs, and then its channels
 * enter the biobits' own lists; one read from a creature file makes its channels from saved hashes
 * instead. The post end is a raw pointer that may be followed only while its weak reference is
 * alive. The kinds are dummies made on first use, and loading goes through them to get from a
 * saved name to its script.
 */
#include "neuro/synapse.h"

#include <algorithm>

#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "neuro/biobit.h"
#include "neuro/channel.h"
#include "neuro/neurotypes.h"

namespace {

// Null arguments are ignored, so callers may pass a channel that was never set.
void removeChannel(c_Biobit* bit, const Ref<c_IonChannel>& ch) {
    if (!bit || !ch) return;
    auto& list = bit->m_channels;
    list.erase(std::remove(list.begin(), list.end(), ch), list.end());
}

// The search keeps a channel from being listed twice, so p_VerifyChannels can be called any number
// of times.
void addChannelOnce(c_Biobit* bit, const Ref<c_IonChannel>& ch) {
    if (!bit || !ch) return;
    auto& list = bit->m_channels;
    if (std::find(list.begin(), list.end(), ch) == list.end()) list.push_back(ch);
}

// Winds the timer back to its full duration. A duration of 0 or less leaves nothing to wait for,
// so the timer then counts as fired at once.
void restartGrowth(c_Biobit* bit) {
    if (!bit || !bit->m_growTimer) return;
    bit->m_growTimer->m_remaining = bit->m_growTimer->m_duration;
    bit->m_growTimer->m_fired = bit->m_growTimer->m_duration <= 0;
}

}  // namespace

Ref<c_Synapse> c_Synapse::m_new2(const Ref<c_Biobit>& pre, const Ref<c_Biobit>& post) {
    auto s = bb_New<c_Synapse>();
    s->p_SetBiobits(pre, post);
    return s;
}

Ref<c_Synapse> c_Synapse::m_new(const Ref<c_Biobit>& pre, const Ref<c_Biobit>& post, const std::string& scriptName) {
    auto s = m_new2(pre, post);
    s->p_Init16(scriptName, nullptr);
    return s;
}

void c_Synapse::p_SetBiobits(const Ref<c_Biobit>& pre, const Ref<c_Biobit>& post) {
    // The pre biobit owns this synapse, so a strong reference back to it would form a cycle that
    // keeps both alive.
    m_preBiobit = pre.get();
    m_postBiobit = post.get();
    m_postRef = post;
}

void c_Synapse::p_Init16(const std::string& scriptName, const t_ChoiceList* options) {
    m_scriptName = bb_functions_StripExt(scriptName);
    // The options must be in place before the script runs, since scripts read them. The copy is
    // complete before it is assigned, so options may also point at this synapse's own m_options.
    m_options = options ? c_Choice::m_CopyList(options) : t_ChoiceList();
    c_NeuroTypes::m_Get().p_RunSynapse(this, scriptName, false);
    // A channel the script did not set is null on a new synapse, and addChannelOnce passes over
    // it.
    addChannelOnce(m_preBiobit, m_preChannel);
    addChannelOnce(m_postRef.expired() ? nullptr : m_postBiobit, m_postChannel);
}

// The order matters: p_Kill needs the old channels to find them in the biobits' lists, and the
// resets keep p_Init16 from joining them again when the new script sets none.
void c_Synapse::p_Replace(const std::string& scriptName, const t_ChoiceList* options) {
    p_Kill();
    m_preChannel.reset();
    m_postChannel.reset();
    p_Init16(scriptName, options);
    restartGrowth(m_preBiobit);
    if (!m_postRef.expired()) restartGrowth(m_postBiobit);
    if (m_preBiobit) m_preBiobit->m_changeCountdown = 2;
}

// Only takes the channels out of the biobits' lists. The synapse still holds them, so
// p_VerifyChannels can put them back, and it stays in the pre biobit's list until a caller removes
// it.
void c_Synapse::p_Kill() {
    removeChannel(m_preBiobit, m_preChannel);
    if (!m_postRef.expired()) removeChannel(m_postBiobit, m_postChannel);
}

void c_Synapse::p_VerifyChannels() {
    addChannelOnce(m_preBiobit, m_preChannel);
    if (!m_postRef.expired()) addChannelOnce(m_postBiobit, m_postChannel);
}

// The first option with a label wins, so offering the same label again does not reset what the
// player selected. Case counts here, unlike in m_GetByLabelFromList.
void c_Synapse::p_AddOption(const Ref<c_Choice>& option) {
    if (!option) return;
    for (const Ref<c_Choice>& o : m_options)
        if (o && o->m_optionLabel == option->m_optionLabel) return;
    m_options.push_back(option);
}

// Looks only at the synapses going out from a, so swapping the arguments can change the answer.
// The expiry test is needed because a new biobit may sit at the address of one that is gone and
// would match the old pointer.
bool c_Synapse::m_With(const c_Biobit* a, const c_Biobit* b) {
    if (!a) return false;
    for (const Ref<c_Synapse>& s : a->m_synapses)
        if (s && s->m_postBiobit == b && !s->m_postRef.expired()) return true;
    return false;
}

Ref<c_JsonObject> c_Synapse::p_ToJson() const {
    auto o = c_JsonObject::m_new();
    o->p_SetString("n", m_name);
    o->p_SetFloat("str", bb_maths_Roundf(m_strength, 4));
    o->p_SetInt("pre", m_preBiobit ? m_preBiobit->m_id : 0);
    // The weak reference is checked before the id is read; a post biobit that is gone is written
    // as 0, the id for none.
    o->p_SetInt("post", m_postBiobit && !m_postRef.expired() ? m_postBiobit->m_id : 0);
    auto pre = c_JsonArray::m_new();
    // Each side is written as an array of one key, the form m_EndChannelsFromJson walks; a missing
    // channel gives the key 0.
    pre->p_Push(c_JsonNumber::m_new(m_preChannel ? m_preChannel->m_scriptHash : 0));
    o->p_Set("prechns", pre);
    auto post = c_JsonArray::m_new();
    post->p_Push(c_JsonNumber::m_new(m_postChannel ? m_postChannel->m_scriptHash : 0));
    o->p_Set("postchns", post);
    c_Choice::m_AddChoiceListToJson(o, m_options);
    return o;
}

int32_t c_Synapse::m_EndIdFromJson(const c_JsonObject& object, bool pre) {
    return object.p_GetInt(pre ? "pre" : "post", 0);
}

bool c_Synapse::m_EndChannelsFromJson(const c_JsonObject& object, bool pre,
                                      const std::function<bool(int32_t key)>& make) {
    Ref<c_JsonArray> keys = object.p_GetArray(pre ? "prechns" : "postchns");
    if (!keys) return false;
    for (int32_t i = 0; i < keys->p_Length(); ++i)
        if (!make(keys->p_GetInt(i, 0))) return false;
    // An empty array passes the loop without a failure, so its length has to decide.
    return keys->p_Length() > 0;
}

Ref<c_Synapse> c_Synapse::m_CreateFromJson(const Ref<c_JsonObject>& object, const std::vector<Ref<c_Biobit>>& biobits) {
    if (!object) return nullptr;
    auto s = bb_New<c_Synapse>();
    s->m_name = object->p_GetString("n", "");
    // Only the name is saved. A name no dummy carries is logged by the lookup and leaves the
    // script name empty, but reading goes on.
    s->m_scriptName = c_SynapseType::m_GetScript(s->m_name);
    s->m_strength = object->p_GetFloat("str", 0.0f);
    const int32_t preId = m_EndIdFromJson(*object, true);
    const int32_t postId = m_EndIdFromJson(*object, false);
    Ref<c_Biobit> pre, post;
    // The scan does not stop at a match, so the last biobit with an id counts. Both ids are tested
    // on each biobit, which lets a synapse lead from a biobit to itself.
    for (const Ref<c_Biobit>& b : biobits) {
        if (!b) continue;
        if (b->m_id == preId) pre = b;
        if (b->m_id == postId) post = b;
    }
    if (!pre || !post) {
        bb_printlog_PrintError(true, "ERROR : synapse could not find its pre/post biobits!!!!");
        if (!pre) bb_printlog_PrintLog("    pre null! ID " + bb_text_FromInt(preId));
        if (!post) bb_printlog_PrintLog("   post null! ID " + bb_text_FromInt(postId));
        return nullptr;
    }
    s->p_SetBiobits(pre, post);
    // Every channel is made first; only a synapse whose channels all exist
    // joins its biobits.
    std::vector<Ref<c_IonChannel>> preChannels, postChannels;
    auto make = [&](bool isPre, c_Biobit* bit, std::vector<Ref<c_IonChannel>>& out) {
        const bool usable = m_EndChannelsFromJson(*object, isPre, [&](int32_t key) {
            Ref<c_IonChannel> ch = c_IonChannel::m_CreateFromHash(bit, key, "");
            if (ch) out.push_back(ch);
            return ch != nullptr;
        });
        // A later key can fail after earlier ones made channels. Dropping those makes an empty
        // list the one sign of an unusable end.
        if (!usable) out.clear();
    };
    make(true, pre.get(), preChannels);
    make(false, post.get(), postChannels);
    if (preChannels.empty() || postChannels.empty()) {
        bb_printlog_PrintLog("ERROR: synapse '" + s->m_name + "' from " + bb_text_FromInt(preId) + " to " +
                             bb_text_FromInt(postId) + " has no usable " + (preChannels.empty() ? "pre" : "post") +
                             "-synaptic channel; it is left out");
        return nullptr;
    }
    for (const Ref<c_IonChannel>& ch : preChannels) {
        s->m_preChannel = ch;
        pre->m_channels.push_back(ch);
    }
    for (const Ref<c_IonChannel>& ch : postChannels) {
        s->m_postChannel = ch;
        post->m_channels.push_back(ch);
    }
    s->m_options = c_Choice::m_CreateChoiceListFromJson(object);
    return s;
}

// ---- type registry ----

void c_SynapseType::m_Initialize(bool force) {
    if (m_dummyList && !force) return;
    auto list = bb_New<std::vector<Ref<c_Synapse>>>();
    c_NeuroTypes& types = c_NeuroTypes::m_Get();
    for (const std::string& name : types.p_SynapseScripts()) {
        auto dummy = bb_New<c_Synapse>();
        dummy->m_scriptName = name;
        types.p_RunSynapse(dummy.get(), name, true);
        list->push_back(dummy);
    }
    // The list is replaced only once it is complete; a dummy handed out earlier lives on through
    // its own reference.
    m_dummyList = list;
}

Ref<c_Synapse> c_SynapseType::m_GetDummy(const std::string& name) {
    m_Initialize(false);
    const std::string lower = bb_text_ToLower(name);
    for (const Ref<c_Synapse>& d : *m_dummyList) {
        const std::string n = bb_text_ToLower(d->m_name);
        // The transmitter names also find the kinds named after their effect: "GABA" is lowered to
        // "gaba" and matches a dummy named "Inhibit". The first match in list order is returned.
        if (n == lower || (lower == "gaba" && n == "inhibit") || (lower == "glutamate" && n == "excite")) return d;
    }
    bb_printlog_PrintLog("ERROR: could not find synapse with name '" + lower + "'");
    return nullptr;
}

std::string c_SynapseType::m_GetScript(const std::string& name) {
    Ref<c_Synapse> d = m_GetDummy(name);
    return d ? d->m_scriptName : "";
}

Ref<c_Synapse> c_SynapseType::m_GetByIndex(int32_t i) {
    m_Initialize(false);
    if (i < 0 || i >= static_cast<int32_t>(m_dummyList->size())) return nullptr;
    return (*m_dummyList)[static_cast<size_t>(i)];
}

std::string c_SynapseType::m_GetName(int32_t i) {
    Ref<c_Synapse> d = m_GetByIndex(i);
    return d ? d->m_name : "";
}

int32_t c_SynapseType::m_Count() {
    m_Initialize(false);
    return static_cast<int32_t>(m_dummyList->size());
}

int32_t c_SynapseType::m_GetIndex(const c_Synapse* synapse) {
    m_Initialize(false);
    if (!synapse) return -1;
    const std::string lower = bb_text_ToLower(synapse->m_name);
    for (size_t i = 0; i < m_dummyList->size(); ++i)
        if (bb_text_ToLower((*m_dummyList)[i]->m_name) == lower) return static_cast<int32_t>(i);
    return -1;
}

Ref<c_Synapse> c_SynapseType::m_GetNext(const c_Synapse* synapse, int32_t step) {
    const int32_t count = m_Count();
    // Without types the range below would run from 0 to -1, which has no index to wrap to.
    if (count == 0) return nullptr;
    // With five types, a step of 1 from index 4 gives 5, which wraps to 0. An unknown synapse has
    // index -1, so a step of 1 leads to the first type.
    return m_GetByIndex(bb_maths_Wrap(m_GetIndex(synapse) + step, 0, count - 1));
}
