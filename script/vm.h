// The script machine: the global scope every script sees through its parent
// chain, script loading, and the small console of recent statement values.
#pragma once

#include <deque>
#include <string>

#include "core/object.h"
#include "script/runtime.h"
#include "script/scope.h"

class c_VMConsole : public c_Object {
public:
    std::deque<std::string> m_lines;  // oldest first; at most 17 after a write

    static Ref<c_VMConsole> m_new();
    void p_Write2(const std::string& line);
};

class c_VM : public c_Object {
public:
    Ref<c_VMScope> m_global;

    static Ref<c_VMConsole> m_g_Console;
    static Ref<c_VMConsole> m_Console();

    // Builds the global scope: "typeof", "print", then "false=0; true=1;".
    static Ref<c_VM> m_new();

    // Scans and parses the text into a new scope under the parent (the
    // global scope when none is given); does not run it. A scanner error is
    // fatal; syntax errors are printed and counted, the bail request of the
    // parent chain's root is set, and the scope gets no statements, so an
    // incomplete tree never runs.
    Ref<c_VMScope> p_LoadScript(const std::string& source, Ref<c_VMScope> parent, const std::string& name);

    // The same for text from outside the game (scripts inside creature
    // files): a scanner error, any syntax error or an over-long text rejects
    // the script; the result is then null and *error says why.
    Ref<c_VMScope> p_LoadScriptUntrusted(const std::string& source, Ref<c_VMScope> parent, const std::string& name,
                                         const c_VMLimits& limits, std::string* error);

protected:
    void p_Build();
};

// The one process-wide machine every content, level and stamp script uses.
class c_ScriptVM : public c_VM {
public:
    static Ref<c_ScriptVM> m_main;
    static void m_Init();
    static Ref<c_ScriptVM> m_new();
};
