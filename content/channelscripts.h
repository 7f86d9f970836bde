// The ion channel script host. Channel scripts of the data folder
// ("channels/<name>.mc") run as trusted game code; channel scripts carried
// by creature files are cached by hash and always run untrusted: a failing
// one is dropped with a logged line and the channel is not made.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "content/hostutil.h"
#include "core/object.h"
#include "script/value.h"

class c_IonChannel;
class c_IonTrigger;
class c_VMScope;

class c_IonChannelScriptInterface : public c_Object, public virtual c_IVMObjectInterface {
public:
    // Source hash → host (source and compiled scope).
    static inline Ref<std::map<int32_t, Ref<c_IonChannelScriptInterface>>> m_scriptMap;
    // Channel file key → source hash.
    static inline Ref<std::map<std::string, int32_t>> m_fileHashMap;

    std::string m_source;  // the cleaned script text, entry code included
    int32_t m_hash = 0;
    bool m_untrusted = false;
    Ref<c_VMScope> m_scope;

    // State of the run in progress.
    c_IonChannel* m_channel = nullptr;
    c_IonTrigger* m_currentTrigger = nullptr;
    bool m_negateNext = false;

    static void m_InitGlobals();
    // Extension removed, lower-cased.
    static std::string m_ProcessFileName(const std::string& name);
    // Whether a key may name a file: only [a-z0-9_], not empty.
    static bool m_IsSafeKey(const std::string& key);
    // Builds the channel from "channels/<key>.mc"; false with a logged line
    // when there is no such script or it fails.
    static bool m_CreateFromFile(c_IonChannel* channel, const std::string& fileName, const std::string& option);
    // Builds the channel from the source cached under the hash; false and
    // "ERROR: null script, could not find with hash ..." when there is none.
    static bool m_CreateFromHash(c_IonChannel* channel, int32_t hash, const std::string& option);
    // Caches a script carried by a file (untrusted) under its hash; a hash
    // already cached keeps its script. Null when it does not compile.
    static Ref<c_IonChannelScriptInterface> m_AddScriptFromRaw(const std::string& source, int32_t hash);
    // The cached source of a hash, or "" when none.
    static std::string m_GetSource(int32_t hash);

    bool p_Execute(c_IonChannel* channel, const std::string& option);

    Ref<c_VMValue> p_VMGet(c_VMScope* scope, const std::string& name) override;
    Ref<c_VMValue> p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments) override;
    void p_VMSet(c_VMScope* scope, const std::string& name, const Ref<c_VMValue>& value) override;

private:
    // The verbs scripts call on the channel object, one table
    // (channelscripts.cpp).
    using c_Verb =
        t_HostVerb<void (*)(c_IonChannelScriptInterface& host, c_IonChannel& channel, const c_VMArgs& arguments)>;
    // The verb of that name, or null.
    static const c_Verb* m_FindVerb(const std::string& name);

    void p_AddTrigger(Ref<c_IonTrigger> trigger);
    void p_AddEffect(int32_t code, int32_t arg, bool prefixed);
};
