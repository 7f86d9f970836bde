// zuzev: runs a ZuzeV script file from the command line.
//
//   zuzev [--runs N] [--untrusted] file.mc
//
// The script is loaded on the process-wide interpreter, gets the math and
// random built-ins beside typeof and print, and is run N times (default 1),
// as a host runs a script once per update, so a script that yields resumes on
// the next run. What print prints goes to standard output.
//
// Exit status: 0 when every run went through; 1 when the script failed
// (scanner or syntax error, runtime error, wrong argument count, or in
// untrusted mode a broken limit); 2 for a bad command line or an unreadable
// file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/text.h"
#include "script/mathlib.h"
#include "script/runtime.h"
#include "script/vm.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

[[noreturn]] void failRun(const std::string& message, bool printed) {
    std::fflush(stdout);
    if (!printed) std::fprintf(stderr, "zuzev: %s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(kFailed);
}

int usage() {
    std::fprintf(stderr, "usage: zuzev [--runs N] [--untrusted] file.mc\n");
    return kUsage;
}

bool readWhole(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    *text = buffer.str();
    return true;
}

void runScript(const std::string& source, const std::string& path, int32_t runs, bool untrusted) {
    Ref<c_VMScope> scope;
    const c_VMLimits limits;
    std::string error;
    if (untrusted) {
        scope = c_ScriptVM::m_main->p_LoadScriptUntrusted(source, nullptr, path, limits, &error);
        if (!scope) failRun(error, false);
    } else {
        scope = c_ScriptVM::m_main->p_LoadScript(source, nullptr, path);
        if (scope->p_BailRequested()) failRun("syntax errors in " + path, true);
    }
    bb_mcbvostle_MCRegisterVostle(scope.get());
    for (int32_t run = 0; run < runs; ++run) {
        if (!untrusted) {
            scope->p_Exec();
        } else if (!scope->p_ExecUntrusted(limits, nullptr, &error)) {
            failRun(error, error.rfind("ZuzeV Q.Edition Runtime Error: ", 0) == 0);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int32_t runs = 1;
    bool untrusted = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            const std::string count = argv[++i];
            runs = bb_text_ToInt(count);
            if (runs < 1 || count.find_first_not_of("0123456789") != std::string::npos) return usage();
        } else if (arg == "--untrusted") {
            untrusted = true;
        } else if (arg.rfind("--", 0) == 0 || !path.empty()) {
            return usage();
        } else {
            path = arg;
        }
    }
    if (path.empty()) return usage();
    std::string source;
    if (!readWhole(path, &source)) {
        std::fprintf(stderr, "zuzev: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return kUsage;
    }

    bb_zuzev_failureExit = failRun;
    c_ScriptVM::m_Init();
    runScript(source, path, runs, untrusted);
    // What the script left in cycles of scopes is freed before the end, so
    // a leak checker sees only what is still reachable.
    c_VMCollector::m_Collect();
    std::fflush(stdout);
    return 0;
}
