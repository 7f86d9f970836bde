#include "content/lightscripts.h"

#include "content/channelscripts.h"
#include "content/hostutil.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"
#include "geom/maths.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"
#include "script/runtime.h"
#include "script/scope.h"

namespace {
const char* const kEntry = "initialize();";

float numberOf(const Ref<c_VMValue>& v) { return v && v->m_kind == c_VMValue::m_Float ? v->m_number : 0.0f; }

// What the lights of the scene folder call.
class c_LightScriptsHook : public c_ZelLightScripts {
public:
    bool p_RunFile(const Ref<c_ZelLight>& light, const std::string& name) override {
        return c_LightScriptInterface::m_CreateFromFile(light, name);
    }
    bool p_RunHash(const Ref<c_ZelLight>& light, int32_t hash) override {
        return c_LightScriptInterface::m_CreateFromHash(light, hash);
    }
    bool p_IsCached(int32_t hash) override { return c_LightScriptInterface::m_GetFromHash(hash) != nullptr; }
    std::string p_Source(int32_t hash) override {
        Ref<c_LightScriptInterface> host = c_LightScriptInterface::m_GetFromHash(hash);
        return host ? host->m_source : "";
    }
};

c_LightScriptsHook& hook() {
    static c_LightScriptsHook instance;
    return instance;
}

// Wherever this host is linked in, lights find it without waiting for
// start-up (start-up still installs it, for programs that link it only
// through the application).
const bool installed = (c_ZelLight::m_scripts = &hook(), true);
}  // namespace

void c_LightScriptInterface::m_InitGlobals() {
    if (!m_scriptMap) m_scriptMap = bb_New<std::map<int32_t, Ref<c_LightScriptInterface>>>();
    if (!m_fileHashMap) m_fileHashMap = bb_New<std::map<std::string, int32_t>>();
    if (!m_skipped) m_skipped = bb_New<std::set<std::string>>();
    c_ZelLight::m_scripts = &hook();
}

std::string c_LightScriptInterface::m_Clean(const std::string& fileText) {
    std::string source = fileText + kEntry;
    for (char& c : source)
        if (c == '\'') c = '"';
    return source;
}

Ref<c_LightScriptInterface> c_LightScriptInterface::m_GetFromHash(int32_t hash) {
    m_InitGlobals();
    auto it = m_scriptMap->find(hash);
    return it == m_scriptMap->end() ? nullptr : it->second;
}

bool c_LightScriptInterface::m_CreateFromFile(const Ref<c_ZelLight>& light, const std::string& name) {
    m_InitGlobals();
    if (!light) return false;
    const std::string key = bb_text_ToLower(bb_functions_StripExt(name));
    if (!c_IonChannelScriptInterface::m_IsSafeKey(key)) {
        bb_printlog_PrintLog("ERROR: light name '" + name + "' is not a light file name");
        return false;
    }
    // A type that failed once fails again; it was reported then.
    if (m_skipped->count(key)) return false;
    Ref<c_LightScriptInterface> host;
    auto known = m_fileHashMap->find(key);
    if (known != m_fileHashMap->end() && known->second != 0) {
        auto it = m_scriptMap->find(known->second);
        if (it != m_scriptMap->end() && it->second && !it->second->m_untrusted) host = it->second;
    }
    if (!host) {
        const std::string path = bb_data_JoinChecked(m_scriptPath, key + ".mc");
        const std::string text = path.empty() ? "" : c_Asset::m_txt(path);
        if (text.empty()) {
            bb_printlog_PrintLog("ERROR: " + key + " not found! The light type is skipped");
            m_skipped->insert(key);
            return false;
        }
        const std::string source = m_Clean(text);
        const int32_t hash = bb_maths_StringHash(source);
        host = bb_contenthost_CacheOwn(*m_scriptMap, source, hash, "ERROR: light script '" + key + "' skipped: ");
        if (!host) {
            m_skipped->insert(key);
            return false;
        }
        // An earlier entry of the name stays, as it was what lights were
        // made from so far.
        m_fileHashMap->emplace(key, hash);
    }
    std::string error;
    if (host->p_Execute3(light, &error)) return true;
    bb_printlog_PrintLog("ERROR: light script '" + key + "' skipped: " + error);
    m_skipped->insert(key);
    m_fileHashMap->erase(key);
    return false;
}

bool c_LightScriptInterface::m_CreateFromHash(const Ref<c_ZelLight>& light, int32_t hash) {
    Ref<c_LightScriptInterface> host = m_GetFromHash(hash);
    if (!host) {
        bb_printlog_PrintLog("ERROR: could not find cached light script with hash " + bb_text_FromInt(hash));
        return false;
    }
    return light && host->p_Execute3(light);
}

Ref<c_LightScriptInterface> c_LightScriptInterface::m_AddScriptFromRaw(const std::string& text, int32_t hash) {
    m_InitGlobals();
    // The key of a light script is the hash of its text, so a file cannot
    // put its text under the key of another script: a key that does not
    // match the text is refused, and so is a text that differs from the one
    // already cached under its key (the cached one stays).
    const int32_t computed = bb_maths_StringHash(text);
    if (hash == 0) hash = computed;
    if (hash != computed) {
        bb_printlog_PrintLog("ERROR: light script " + bb_text_FromInt(hash) +
                             " from file refused: its key does not match its text");
        return nullptr;
    }
    auto it = m_scriptMap->find(hash);
    if (it != m_scriptMap->end() && it->second) {
        if (it->second->m_source == text) return it->second;
        bb_printlog_PrintLog("ERROR: light script " + bb_text_FromInt(hash) +
                             " from file refused: another script is known under its key");
        return nullptr;
    }
    return bb_contenthost_CacheNew(*m_scriptMap, text, hash, true,
                                   "ERROR: light script " + bb_text_FromInt(hash) + " from file refused: ");
}

bool c_LightScriptInterface::p_Execute3(const Ref<c_ZelLight>& light, std::string* failure) {
    if (!light || !m_scope) return false;
    // Keep this host alive for the run even if the cache drops it meanwhile.
    Ref<c_LightScriptInterface> self = bb_Self(this);
    Ref<c_ZelLight> previous = m_light;
    m_light = light;
    light->m_scriptHash = m_hash;
    m_scope->p_Register("registerlight", bb_New<c_RegistrarDelegate>(self));
    std::string error;
    // Every run is checked: a fault in a light script skips that light
    // instead of ending the game.
    const bool ok = bb_contenthost_Run(m_scope, true, &error);
    m_light = previous;
    if (!ok) {
        if (failure) *failure = error;
        else bb_printlog_PrintLog("ERROR: light script " + bb_text_FromInt(m_hash) + " failed: " + error);
        // A script that fails once fails again: it is dropped.
        bb_contenthost_CacheDrop(m_scriptMap.get(), m_hash, this);
        return false;
    }
    return true;
}

Ref<c_VMValue> c_LightScriptInterface::p_VMGet(c_VMScope*, const std::string& name) {
    if (!m_light) return nullptr;
    return c_VMValue::m_CreateFloat(m_light->p_Get(bb_text_ToLower(name)));
}

void c_LightScriptInterface::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    if (!m_light) return;
    m_light->p_Set(bb_text_ToLower(name), numberOf(value));
}

Ref<c_VMValue> c_LightScriptInterface::p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs&) {
    // Nothing can be called on a light; inside the checked run this ends the
    // run, and the light type is skipped.
    if (scope) scope->p_RuntimeErr("No context for calling '" + name + "' found in internal object");
    bb_zuzev_RuntimeError("No context for calling '" + name + "' found in internal object");
}
