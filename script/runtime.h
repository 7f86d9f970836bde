// Run-time services of the ZuzeV interpreter that sit beside the language:
// how a run ends on an error, the limits of a run on untrusted code, the
// deferred release that keeps freeing deep structures off the C++ stack, and
// the collector that frees reference cycles among scopes and arrays.
//
// Two kinds of run exist. A trusted run (scripts of the game's own data
// folder) keeps the language's fatal behaviour: a runtime error prints
// "ZuzeV Q.Edition Runtime Error: " + message and ends the program with
// status 0; a scanner error is a fatal hostError. An untrusted run (scripts
// carried by creature files from the pool) is bounded in evaluation steps,
// call depth, array and string sizes, and any error of it ends only that run:
// the host receives the message and rejects the script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/object.h"

// Bounds of an untrusted run. The defaults are far above what a cell,
// channel or light script needs and far below what would hurt the game.
struct c_VMLimits {
    int64_t m_maxSteps = 2000000;          // evaluations and statements per run
    int32_t m_maxCallDepth = 128;          // nested script-function calls
    int32_t m_maxArrayLength = 65536;      // elements of one array
    int32_t m_maxStringLength = 1 << 20;   // bytes of one string
    int64_t m_maxMadeBytes = 256LL << 20;  // bytes of text, entries and slots made per run
    int32_t m_maxSourceLength = 1 << 18;   // bytes of one script text
    int64_t m_maxKeptBytes = 64LL << 20;   // bytes of data reachable from the script after a run
};

// Thrown only inside an untrusted run or load, and caught where that run or
// load began (c_VMScope::p_ExecUntrusted, c_VM::p_LoadScriptUntrusted); it
// never leaves the script module.
class c_VMAbort : public c_ThrowableObject {
public:
    std::string m_message;
    explicit c_VMAbort(std::string message) : m_message(std::move(message)) {}
};

// Bounds that hold in every run, trusted or not. The evaluator recurses on
// the syntax tree, so its depth is what keeps the C++ stack safe.
constexpr int32_t VM_MAX_EVAL_DEPTH = 1500;
// Trusted runs still refuse absurd sizes instead of exhausting memory.
constexpr int32_t VM_TRUSTED_MAX_ARRAY = 1 << 24;
constexpr int32_t VM_TRUSTED_MAX_STRING = 1 << 28;

// The state of the run in progress (main thread only).
struct c_VMRunState {
    bool m_untrusted = false;
    c_VMLimits m_limits;
    int64_t m_stepsLeft = INT64_MAX;
    int64_t m_bytesLeft = INT64_MAX;
    int32_t m_evalDepth = 0;
    int32_t m_callDepth = 0;
    int32_t m_runDepth = 0;  // nested p_Exec calls from hosts
    // A compiled call ran out of steps or bytes: the run is ending, so its
    // other calls go straight to the tree walk instead of guessing again.
    bool m_treeCallsOnly = false;
};
extern c_VMRunState bb_zuzev_run;

// How a failed trusted run ends the program when something other than the
// game runs scripts. The game leaves it unset: a runtime error then exits
// with status 0 and the other errors are the fatal hostError. A command-line
// runner sets it to end with a failure status instead. It is called with the
// message; `printed` tells whether the runtime error line is already on
// standard output. It must not return (if it does, the game's end follows).
using c_VMFailureExit = void (*)(const std::string& message, bool printed);
extern c_VMFailureExit bb_zuzev_failureExit;

// Ends the current run with the message: throws c_VMAbort in an untrusted
// run; otherwise the fatal hostError of the game.
[[noreturn]] void bb_zuzev_Fatal(const std::string& message);
// The language's runtime error: prints "ZuzeV Q.Edition Runtime Error: " +
// message; in a trusted run the program then ends with status 0, in an
// untrusted run only the run ends.
[[noreturn]] void bb_zuzev_RuntimeError(const std::string& message);

// One evaluation step; an untrusted run past its budget ends.
void bb_zuzev_StepsExhausted();
inline void bb_zuzev_Step() {
    if (--bb_zuzev_run.m_stepsLeft < 0) bb_zuzev_StepsExhausted();
}
// Counts several evaluation steps at once.
inline void bb_zuzev_ChargeSteps(int64_t steps) {
    if ((bb_zuzev_run.m_stepsLeft -= steps) < 0) bb_zuzev_StepsExhausted();
}
// Charges work that grows with the size of texts (comparing, searching,
// hashing) against the step budget, one step per 64 units.
inline void bb_zuzev_ChargeWork(int64_t units) {
    if ((bb_zuzev_run.m_stepsLeft -= units / 64) < 0) bb_zuzev_StepsExhausted();
}
// Checks a string about to be made; counts its bytes against the run.
void bb_zuzev_CheckString(size_t bytes);
// Only the length check, for a string still growing.
void bb_zuzev_CheckStringLength(size_t bytes);
// Checks an array about to hold this many elements.
void bb_zuzev_CheckArray(int64_t count);
// Counts bytes made by the run (copies of text, new entries, new slots).
void bb_zuzev_MadeBytesExhausted();
inline void bb_zuzev_CountBytes(int64_t bytes) {
    if ((bb_zuzev_run.m_bytesLeft -= bytes) < 0) bb_zuzev_MadeBytesExhausted();
}

// Guards one level of evaluation depth.
struct c_VMDepthGuard {
    c_VMDepthGuard() {
        if (++bb_zuzev_run.m_evalDepth > VM_MAX_EVAL_DEPTH) overflow();
    }
    ~c_VMDepthGuard() { --bb_zuzev_run.m_evalDepth; }
    c_VMDepthGuard(const c_VMDepthGuard&) = delete;
    c_VMDepthGuard& operator=(const c_VMDepthGuard&) = delete;
    [[noreturn]] static void overflow();
};

// What an untrusted run took of its budget: its evaluation steps and the
// bytes it made (a run that ran out took all of that budget).
struct c_VMRunUse {
    int64_t m_steps = 0;
    int64_t m_bytes = 0;
};
// The use of the untrusted run or load that ended last, however it ended.
extern c_VMRunUse bb_zuzev_lastRunUse;

// Sets up an untrusted run for its lifetime and restores the previous state.
// A run inside an untrusted run gets no more than the outer run has left,
// and what it takes is taken from the outer run.
class c_VMUntrustedRun {
public:
    explicit c_VMUntrustedRun(const c_VMLimits& limits);
    ~c_VMUntrustedRun();
    c_VMUntrustedRun(const c_VMUntrustedRun&) = delete;
    c_VMUntrustedRun& operator=(const c_VMUntrustedRun&) = delete;

private:
    c_VMRunState m_saved;
    int64_t m_startSteps = 0;
    int64_t m_startBytes = 0;
};

// Deferred release: dropping the last reference to a long chain (a deep
// syntax tree, nested arrays, a long chain of scopes) would otherwise free it
// by recursion. Destructors hand their children here: up to a modest depth
// they are freed at once, deeper ones are queued and freed one at a time by
// the outermost release.
extern int32_t bb_zuzev_releaseDepth;
void bb_zuzev_ReleaseObject(std::shared_ptr<void>&& ref);  // queues past the depth
void bb_zuzev_DrainReleases();
constexpr int32_t VM_RELEASE_DEPTH = 64;
template <class T>
inline void bb_zuzev_Release(std::shared_ptr<T>& ref) {
    if (!ref) return;
    if (bb_zuzev_releaseDepth >= VM_RELEASE_DEPTH) {
        bb_zuzev_ReleaseObject(std::shared_ptr<void>(std::move(ref)));
        return;
    }
    ++bb_zuzev_releaseDepth;
    ref.reset();
    if (--bb_zuzev_releaseDepth == 0) bb_zuzev_DrainReleases();
}

// Cycle collection. Scopes and arrays can refer to each other in cycles
// (an object literal keeps the scope it was made in as parent while that
// scope's variable holds the object). Every scope and array joins a registry;
// the collector finds the ones that only the registry's members keep alive
// and breaks their links so they are freed.
class c_VMValue;
class c_VMCollectable {
public:
    c_VMCollectable();
    virtual ~c_VMCollectable();
    // The object itself (for its reference count).
    virtual c_Object* p_GcObject() = 0;
    // Appends the values and the scopes or arrays this one holds directly.
    virtual void p_GcEdges(std::vector<c_VMValue*>& values, std::vector<c_VMCollectable*>& containers) = 0;
    // Drops every reference this one holds (it is garbage).
    virtual void p_GcClear() = 0;
    // Values held inline rather than as value objects (numbers in array
    // slots): no edges, but counted as kept data like the values they stand for.
    virtual int64_t p_GcInlineValues() const { return 0; }
    c_VMCollectable(const c_VMCollectable&) = delete;
    c_VMCollectable& operator=(const c_VMCollectable&) = delete;

    // Leaves the registry while the object waits in a pool for reuse, and
    // joins it again when it is reused.
    void p_Untrack();
    void p_Track();

    c_VMCollectable* m_prevTracked = nullptr;
    c_VMCollectable* m_nextTracked = nullptr;
    bool m_tracked = true;
    int64_t m_gcRefs = 0;
    bool m_gcReached = false;
};

// Roughly the bytes of script data reachable from one scope or array:
// values with their texts, table entries and array slots, each counted once.
// Stops counting once past stopAbove.
int64_t bb_zuzev_KeptBytes(c_VMCollectable* from, int64_t stopAbove);

class c_VMCollector {
public:
    // Frees every unreachable cycle now. Must not run while a script runs.
    static void m_Collect();
    // Collects when enough scopes and arrays were made since the last time;
    // called when an outermost run ends.
    static void m_MaybeCollect();
    static int64_t m_TrackedCount();
};
