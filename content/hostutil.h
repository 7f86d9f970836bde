// Small helpers shared by the content script hosts.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/object.h"
#include "core/printlog.h"
#include "script/mathlib.h"
#include "script/runtime.h"
#include "script/scope.h"
#include "script/value.h"

// A host function that hands the script its host object.
class c_RegistrarDelegate : public c_Object, public virtual c_IVMDelegate {
public:
    Ref<c_Object> m_host;
    explicit c_RegistrarDelegate(Ref<c_Object> host) : m_host(std::move(host)) {}
    Ref<c_VMValue> p_Exec2(c_VMScope*, const c_VMArgs&) override { return c_VMValue::m_CreateObject(m_host); }
};

// The cleaning every cell and channel source gets before it is hashed and
// compiled: single quotes become double quotes, CR and TAB go, "&" becomes
// "and", and "//" comments are cut, the lines joined into one.
std::string bb_contenthost_Clean(const std::string& text);

// The limits of an untrusted content script run.
const c_VMLimits& bb_contenthost_Limits();
// Compiles the text on the process-wide machine; untrusted text is checked
// and null (with *error set) when it is refused.
Ref<c_VMScope> bb_contenthost_Compile(const std::string& text, bool untrusted, std::string* error);
// Runs a compiled script; false (with *error) when an untrusted run fails.
// The script's own variables and whatever yield left to resume are dropped
// afterwards: they may refer back to the host, and every run starts the
// script from its beginning.
bool bb_contenthost_Run(const Ref<c_VMScope>& scope, bool untrusted, std::string* error);
// Runs a compiled script that continues from a yield on its next run (the
// level host's entries and sub-scripts). A run that ends suspended keeps its
// names and what yield left to resume, which its next run needs; a run that
// finishes or fails is forgotten as bb_contenthost_Run forgets every run.
// Whoever holds such a script drops what it kept with bb_contenthost_Forget
// when it lets the script go, since the names may hold the host.
bool bb_contenthost_RunResumable(const Ref<c_VMScope>& scope, bool untrusted, std::string* error);
// Drops the script's names and whatever yield left to resume.
void bb_contenthost_Forget(c_VMScope& scope);

// Counts what a host call makes for the script, a game object of the given
// size and the bytes of text it copies, against the made-bytes budget of an
// untrusted run: a run that has made too much ends here, before the call
// makes anything. Trusted runs have no such budget.
inline void bb_contenthost_CountMade(size_t objectBytes, size_t textBytes = 0) {
    bb_zuzev_CountBytes(static_cast<int64_t>(objectBytes + textBytes));
}

// A verb scripts call on a host object: its name, the argument counts it
// takes and the label a wrong count names, and its handler. Each host keeps
// its verbs in one table of these.
template <class Handler>
struct t_HostVerb {
    // As a minimum: the count is not checked; as a maximum: any number.
    static constexpr int32_t m_ANY = -1;
    std::string m_name;
    int32_t m_minArgs;
    int32_t m_maxArgs;
    std::string m_countLabel;
    Handler m_run;

    // Ends the script with the language's message when the call's count is
    // outside what the verb takes.
    void p_CheckCount(const c_VMArgs& arguments) const {
        if (m_minArgs != m_ANY) bb_mcbfunc_EnsureParamLength(arguments, m_minArgs, m_maxArgs, m_countLabel);
    }
};

// The verb of that name in the table, or null.
template <class Verb, class Table>
const Verb* bb_contenthost_FindVerb(const Table& table, const std::string& name) {
    for (const Verb& v : table)
        if (v.m_name == name) return &v;
    return nullptr;
}

float bb_contenthost_Number(const c_VMArgs& a, size_t i);
std::string bb_contenthost_Text(const c_VMArgs& a, size_t i);
bool bb_contenthost_IsNumber(const c_VMArgs& a, size_t i);

// The script hosts keep one host a script text, cached under the hash of the
// text. These three do the caching alike for cell and channel hosts.

// Compiles a text with the checks of file scripts and caches a new host for
// it under the hash; null, with `failure` and the reason logged, when the
// text is refused.
template <class Host>
Ref<Host> bb_contenthost_CacheNew(std::map<int32_t, Ref<Host>>& cache, const std::string& source, int32_t hash,
                                  bool untrusted, const std::string& failure) {
    std::string error;
    Ref<c_VMScope> scope = bb_contenthost_Compile(source, true, &error);
    if (!scope) {
        bb_printlog_PrintLog(failure + error);
        return nullptr;
    }
    auto host = bb_New<Host>();
    host->m_source = source;
    host->m_hash = hash;
    host->m_untrusted = untrusted;
    host->m_scope = scope;
    cache[hash] = host;
    return host;
}

// The host of one of the game's own scripts: the cached one when it holds the
// same text, else a new one that takes the place of anything a file brought
// under the same hash.
template <class Host>
Ref<Host> bb_contenthost_CacheOwn(std::map<int32_t, Ref<Host>>& cache, const std::string& cleaned, int32_t hash,
                                  const std::string& failure) {
    auto it = cache.find(hash);
    if (it != cache.end() && it->second && !it->second->m_untrusted && it->second->m_source == cleaned)
        return it->second;
    return bb_contenthost_CacheNew(cache, cleaned, hash, false, failure);
}

// Drops a host whose script failed (a script that fails once fails again),
// unless another host has taken its place in the cache meanwhile.
template <class Host>
void bb_contenthost_CacheDrop(std::map<int32_t, Ref<Host>>* cache, int32_t hash, const Host* host) {
    if (!cache) return;
    auto it = cache->find(hash);
    if (it != cache->end() && it->second.get() == host) cache->erase(it);
}
