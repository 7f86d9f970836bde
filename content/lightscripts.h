// The light script host. A light script ("lights/<name>.mc") sets the look
// of a pulsing light (c_ZelLight): every name it assigns on the object that
// "registerlight()" hands it becomes a number in the light's property map,
// under the lower-cased name. Nothing can be called on that object.
//
// Each distinct script text is compiled once and cached under its key (the
// string hash of the text that is compiled: the file text with
// "initialize();" appended and every "'" turned into a double quote;
// comments and line ends stay). The light records the key, so creature
// files carry their light scripts and find them again by key.
//
// Every run is checked: a script that is missing, has no initialize
// function, calls something on the light, calls a function with a wrong
// argument count or fails in any other way makes no light. The failure is
// logged once per light type and the type is skipped for the rest of the
// run; a failing script carried by a creature file is dropped from the cache.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "core/object.h"
#include "scene2d/zellight.h"
#include "script/value.h"

class c_VMScope;

class c_LightScriptInterface : public c_Object, public virtual c_IVMObjectInterface {
public:
    // Source key → host (source and compiled scope).
    static inline Ref<std::map<int32_t, Ref<c_LightScriptInterface>>> m_scriptMap;
    // Light file name (without extension, lower-cased) → source key.
    static inline Ref<std::map<std::string, int32_t>> m_fileHashMap;
    // Light file names whose script failed; they make no light this run.
    static inline Ref<std::set<std::string>> m_skipped;
    // The folder of light scripts.
    static inline const std::string m_scriptPath = "lights/";

    std::string m_source;  // the text exactly as compiled
    int32_t m_hash = 0;
    bool m_untrusted = false;
    Ref<c_VMScope> m_scope;
    Ref<c_ZelLight> m_light;  // the light of the run in progress

    // Creates the caches when absent and installs this host as the lights'
    // script host.
    static void m_InitGlobals();
    // Gets or compiles the host of "lights/<name>.mc" and runs it on the
    // light; false with a logged line when the script is missing or fails.
    static bool m_CreateFromFile(const Ref<c_ZelLight>& light, const std::string& name);
    // Runs the host cached under the key on the light; false with a logged
    // line when there is none or it fails.
    static bool m_CreateFromHash(const Ref<c_ZelLight>& light, int32_t hash);
    // Caches a script text carried by a creature file (key 0: computed from
    // the text). The key must be the hash of the text; a key already cached
    // keeps its script. Null, with a logged line, when the text is refused.
    static Ref<c_LightScriptInterface> m_AddScriptFromRaw(const std::string& text, int32_t hash);
    // The cached host of a key, or null.
    static Ref<c_LightScriptInterface> m_GetFromHash(int32_t hash);
    // The text the host compiles for a light file's text.
    static std::string m_Clean(const std::string& fileText);

    // Runs the script on the light and gives the light this host's key.
    // When the run fails: false, and the reason goes to *failure, or to the
    // log when failure is null.
    bool p_Execute3(const Ref<c_ZelLight>& light, std::string* failure = nullptr);

    Ref<c_VMValue> p_VMGet(c_VMScope* scope, const std::string& name) override;
    Ref<c_VMValue> p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments) override;
    void p_VMSet(c_VMScope* scope, const std::string& name, const Ref<c_VMValue>& value) override;
};
