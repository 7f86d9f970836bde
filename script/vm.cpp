/*
 * Builds the global scope and loads script text into scopes below it. Loading only parses; running
 * is a separate p_Exec on the scope, as p_Build does for its own. After a syntax error
 * p_LoadScript still returns a scope, without statements, while p_LoadScriptUntrusted returns
 * null. m_main is null until m_Init has run.
 */
#include "script/vm.h"

#include "core/printlog.h"
#include "script/builtins.h"
#include "script/parser.h"

Ref<c_VMConsole> c_VM::m_g_Console = bb_New<c_VMConsole>();
Ref<c_ScriptVM> c_ScriptVM::m_main;

Ref<c_VMConsole> c_VMConsole::m_new() { return bb_New<c_VMConsole>(); }

// Trimming comes before the push: with 17 lines one is dropped, and the new one makes 17 again.
void c_VMConsole::p_Write2(const std::string& line) {
    while (m_lines.size() > 16) m_lines.pop_front();
    m_lines.push_back(line);
}

Ref<c_VMConsole> c_VM::m_Console() { return m_g_Console; }

void c_VM::p_Build() {
    // m_global is still null here, so this scope gets no parent and becomes the root. Loading runs
    // nothing; p_Exec comes last, after both functions are registered.
    m_global = p_LoadScript("false=0; true=1;", nullptr, "");
    m_global->p_Register2("typeof", c_TypeOfDelegate::m_Instance());
    m_global->p_Register2("print", c_PrintDelegate::m_Instance());
    m_global->p_Exec();
}

Ref<c_VM> c_VM::m_new() {
    auto vm = bb_New<c_VM>();
    vm->p_Build();
    return vm;
}

namespace {
c_VMScope* rootOf(c_VMScope* s) {
    while (s && s->m_parent) s = s->m_parent.get();
    return s;
}
}  // namespace

Ref<c_VMScope> c_VM::p_LoadScript(const std::string& source, Ref<c_VMScope> parent, const std::string& name) {
    if (!parent) parent = m_global;
    if (parent) rootOf(parent.get())->m_bailRequested = false;
    Ref<c_Parser2> parser = c_Parser2::m_new(source);
    Ref<c_ParserNode> root = parser->p_Parse();
    if (parser->m_errorCount > 0) {
        // A tree that a syntax error left incomplete is never run: the
        // caller still gets its scope, with nothing in it to run.
        bb_printlog_PrintError(true, "ZuzeV script '" + name + "' has " + std::to_string(parser->m_errorCount) +
                                         " syntax error(s) and will not run");
        root.reset();
    }
    Ref<c_VMScope> scope = c_VMScope::m_new(parent, root);
    scope->m_name = name;
    // Set only now because without a parent the new scope is itself the root.
    if (parser->m_errorCount > 0) rootOf(scope.get())->m_bailRequested = true;
    return scope;
}

Ref<c_VMScope> c_VM::p_LoadScriptUntrusted(const std::string& source, Ref<c_VMScope> parent, const std::string& name,
                                           const c_VMLimits& limits, std::string* error) {
    if (static_cast<int64_t>(source.size()) > limits.m_maxSourceLength) {
        if (error) *error = "Script too long: " + std::to_string(source.size()) + " bytes";
        return nullptr;
    }
    if (!parent) parent = m_global;
    try {
        // Parsing and making the scope both happen under this guard; it ends with the try block,
        // also when c_VMAbort is thrown.
        c_VMUntrustedRun guard(limits);
        Ref<c_Parser2> parser = c_Parser2::m_new(source);
        Ref<c_ParserNode> root = parser->p_Parse();
        if (parser->m_errorCount > 0) {
            // A tree with missing pieces is never run.
            if (error) *error = parser->m_firstError;
            return nullptr;
        }
        Ref<c_VMScope> scope = c_VMScope::m_new(parent, root);
        scope->m_name = name;
        return scope;
    } catch (const c_VMAbort& abort) {
        if (error) *error = abort.m_message;
        return nullptr;
    }
}

void c_ScriptVM::m_Init() {
    if (m_main) return;
    Ref<c_ScriptVM> vm = m_new();
    // Stored after the build, so m_main never points to a machine without its global scope.
    m_main = vm;
}

Ref<c_ScriptVM> c_ScriptVM::m_new() {
    auto vm = bb_New<c_ScriptVM>();
    vm->p_Build();
    return vm;
}
