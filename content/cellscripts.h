// The cell script host. A cell script sets the properties of one biobit
// (name, type, capacitance, ...) and adds its ion channels. Cell scripts of
// the data folder ("cells/<name>.mc") run as trusted game code; cell scripts
// carried by creature files are cached by hash and run untrusted.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/object.h"
#include "neuro/neurotypes.h"
#include "script/value.h"

class c_Biobit;
class c_VMScope;

class c_BiobitScriptInterface : public c_Object, public virtual c_IVMObjectInterface, public c_CellScript {
public:
    // Source hash → host.
    static inline Ref<std::map<int32_t, Ref<c_BiobitScriptInterface>>> m_scriptMap;
    // Cell file key → source hash.
    static inline Ref<std::map<std::string, int32_t>> m_fileHashMap;

    std::string m_source;
    int32_t m_hash = 0;
    bool m_untrusted = false;
    // The next run is checked (run as untrusted code): the first run of a
    // cell type, so that a fault in a game script skips that type instead of
    // ending the game.
    bool m_checkNextRun = false;
    // Whether the last run failed.
    bool m_lastRunFailed = false;
    // Whether this run may define options: only on a biobit without any, so
    // options copied from its type or read from a file keep their settings.
    bool m_optionsAllowed = true;
    // Whether this run has logged a bundle that is full, and a biobit that
    // has as many channels as a cell may have.
    bool m_bundleCapLogged = false;
    bool m_channelCapLogged = false;
    Ref<c_VMScope> m_scope;
    Ref<c_Biobit> m_biobit;  // the biobit of the run in progress
    // Runs of scripts carried by files so far, every host's together (the
    // tests count them).
    static inline int64_t m_carriedRuns = 0;

    static void m_InitGlobals();
    // The host for "cells/<name>.mc", compiled and cached by name and hash;
    // null with a logged line when there is no such script.
    static Ref<c_BiobitScriptInterface> m_CreateFromFile(const std::string& name);
    static Ref<c_BiobitScriptInterface> m_GetFromHash(int32_t hash);
    // Caches a script carried by a file (untrusted); a hash already cached
    // keeps its script. Null when it does not compile.
    static Ref<c_BiobitScriptInterface> m_AddScriptFromRaw(const std::string& source, int32_t hash);

    // Runs the script on the biobit and sets its m_scriptHash; false with a
    // logged line when an untrusted run fails.
    bool p_Execute(const Ref<c_Biobit>& biobit) override;
    // Everything a run can read of the biobit it is about to run on (the
    // properties p_VMGet answers and the options): a script run on two
    // biobits of the same inputs runs alike, whatever else differs. The
    // creature file's check keeps its verdicts on runs under these, so a
    // name a script may newly read joins them here.
    static std::string m_RunInputs(const c_Biobit& biobit);

    Ref<c_VMValue> p_VMGet(c_VMScope* scope, const std::string& name) override;
    Ref<c_VMValue> p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments) override;
    void p_VMSet(c_VMScope* scope, const std::string& name, const Ref<c_VMValue>& value) override;
};
