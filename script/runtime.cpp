/*
 * Holds the evaluator's global run state and what rests on it: failure exits, budgets, size
 * limits, deferred release and cycle collection. While m_untrusted is set, a failure leaves by
 * throwing c_VMAbort; otherwise it goes to the exit hook, if one is set, and then to hostError.
 * c_VMUntrustedRun installs its limits on construction, and its destructor puts the outer state
 * back. Collectable objects link themselves into a tracked list as they are constructed; m_Collect
 * walks that list between runs to find cycles that reference counts cannot free.
 */
#include "script/runtime.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/fatal.h"
#include "script/scope.h"
#include "script/value.h"

c_VMRunState bb_zuzev_run;
c_VMFailureExit bb_zuzev_failureExit = nullptr;

[[noreturn]] void bb_zuzev_Fatal(const std::string& message) {
    if (bb_zuzev_run.m_untrusted) throw c_VMAbort(message);
    if (bb_zuzev_failureExit) bb_zuzev_failureExit(message, false);
    hostError(message);
}

// The line is printed before any exit is taken, so it appears even when c_VMAbort is caught
// further up. The hook gets true here because of that; bb_zuzev_Fatal prints nothing first and
// passes false.
[[noreturn]] void bb_zuzev_RuntimeError(const std::string& message) {
    const std::string line = "ZuzeV Q.Edition Runtime Error: " + message;
    hostPrint(line);
    if (bb_zuzev_run.m_untrusted) throw c_VMAbort(line);
    if (bb_zuzev_failureExit) bb_zuzev_failureExit(line, true);
    hostError("");  // ends the program with status 0
}

// Returns only when m_untrusted is off: the counter is then refilled to the int64 maximum and
// evaluation carries on.
void bb_zuzev_StepsExhausted() {
    if (bb_zuzev_run.m_untrusted)
        bb_zuzev_RuntimeError("Script ran too long, limit of " + std::to_string(bb_zuzev_run.m_limits.m_maxSteps) +
                              " steps reached");
    bb_zuzev_run.m_stepsLeft = std::numeric_limits<int64_t>::max();
}

void bb_zuzev_MadeBytesExhausted() {
    if (bb_zuzev_run.m_untrusted)
        bb_zuzev_RuntimeError("Script made too much data, limit of " +
                              std::to_string(bb_zuzev_run.m_limits.m_maxMadeBytes) + " bytes reached");
    bb_zuzev_run.m_bytesLeft = std::numeric_limits<int64_t>::max();
}

// The length check comes first, so an oversized string fails before its bytes are charged to the
// budget.
void bb_zuzev_CheckString(size_t bytes) {
    bb_zuzev_CheckStringLength(bytes);
    bb_zuzev_CountBytes(static_cast<int64_t>(bytes));
}

// Checks without charging the byte budget. A length equal to the limit passes: with a limit of
// 100, 100 bytes are accepted and 101 fail.
void bb_zuzev_CheckStringLength(size_t bytes) {
    const int64_t limit = bb_zuzev_run.m_untrusted ? bb_zuzev_run.m_limits.m_maxStringLength : VM_TRUSTED_MAX_STRING;
    if (bytes > static_cast<uint64_t>(limit))
        bb_zuzev_RuntimeError("String too long, size(" + std::to_string(bytes) + "), limit(" + std::to_string(limit) +
                              ")");
}

void bb_zuzev_CheckArray(int64_t count) {
    const int64_t limit = bb_zuzev_run.m_untrusted ? bb_zuzev_run.m_limits.m_maxArrayLength : VM_TRUSTED_MAX_ARRAY;
    if (count > limit)
        bb_zuzev_RuntimeError("Array too long, size(" + std::to_string(count) + "), limit(" + std::to_string(limit) +
                              ")");
}

// The decrement must come before the error call, which does not return.
void c_VMDepthGuard::overflow() {
    --bb_zuzev_run.m_evalDepth;  // the guard's destructor will not run
    bb_zuzev_RuntimeError("Script nested too deeply, depth limit of " + std::to_string(VM_MAX_EVAL_DEPTH) + " reached");
}

// Use of the run that ended last. It is filled in during unwinding too, so it can be read after an
// aborted run.
c_VMRunUse bb_zuzev_lastRunUse;

c_VMUntrustedRun::c_VMUntrustedRun(const c_VMLimits& limits) : m_saved(bb_zuzev_run) {
    bb_zuzev_run.m_untrusted = true;
    bb_zuzev_run.m_limits = limits;
    bb_zuzev_run.m_stepsLeft = limits.m_maxSteps;
    bb_zuzev_run.m_bytesLeft = limits.m_maxMadeBytes;
    // With 300 steps left outside and a limit of 1000, the inner run starts with 300. An overdrawn
    // outer budget counts as 0.
    if (m_saved.m_untrusted) {
        // A run inside another untrusted run (a channel script that a cell
        // script's host call runs) spends what the outer run has left, so
        // the outer run with all it starts ends within one budget.
        bb_zuzev_run.m_stepsLeft = std::min(limits.m_maxSteps, std::max<int64_t>(m_saved.m_stepsLeft, 0));
        bb_zuzev_run.m_bytesLeft = std::min(limits.m_maxMadeBytes, std::max<int64_t>(m_saved.m_bytesLeft, 0));
    }
    // Only the call depth restarts; m_evalDepth and m_runDepth keep counting on top of the outer
    // run's.
    bb_zuzev_run.m_callDepth = 0;
    bb_zuzev_run.m_treeCallsOnly = false;
    m_startSteps = bb_zuzev_run.m_stepsLeft;
    m_startBytes = bb_zuzev_run.m_bytesLeft;
}

c_VMUntrustedRun::~c_VMUntrustedRun() {
    const int32_t evalDepth = bb_zuzev_run.m_evalDepth;
    const int32_t runDepth = bb_zuzev_run.m_runDepth;
    // A run that ran out may have counted past its budget: it took all of it.
    bb_zuzev_lastRunUse.m_steps = std::min(m_startSteps, m_startSteps - bb_zuzev_run.m_stepsLeft);
    bb_zuzev_lastRunUse.m_bytes = std::min(m_startBytes, m_startBytes - bb_zuzev_run.m_bytesLeft);
    // Must follow the two computations above, which read the inner run's counters. The depth
    // counters are carried across the restore at their current values.
    bb_zuzev_run = m_saved;
    bb_zuzev_run.m_evalDepth = evalDepth;
    bb_zuzev_run.m_runDepth = runDepth;
    // Charges the inner use to the outer run: 300 left outside and 120 spent inside leaves 180.
    if (m_saved.m_untrusted) {
        bb_zuzev_run.m_stepsLeft -= bb_zuzev_lastRunUse.m_steps;
        bb_zuzev_run.m_bytesLeft -= bb_zuzev_lastRunUse.m_bytes;
    }
}

// ---- deferred release ----

int32_t bb_zuzev_releaseDepth = 0;

namespace {
// Heap-held so that objects freed during static destruction still find it.
std::vector<std::shared_ptr<void>>* g_pending = new std::vector<std::shared_ptr<void>>();
}  // namespace

void bb_zuzev_ReleaseObject(std::shared_ptr<void>&& ref) { g_pending->push_back(std::move(ref)); }

void bb_zuzev_DrainReleases() {
    while (!g_pending->empty()) {
        // Moved out before it is reset, because a destructor may queue further objects and make
        // the vector reallocate. The loop picks those up as well.
        std::shared_ptr<void> next = std::move(g_pending->back());
        g_pending->pop_back();
        ++bb_zuzev_releaseDepth;
        next.reset();
        --bb_zuzev_releaseDepth;
    }
}

// ---- cycle collection ----

namespace {
c_VMCollectable* g_tracked = nullptr;
int64_t g_trackedCount = 0;
// Counts constructions only; destroying an object does not lower it.
int64_t g_madeSinceCollect = 0;
int64_t g_nextCollectAt = 20000;
}  // namespace

c_VMCollectable::c_VMCollectable() { p_Track(); }

c_VMCollectable::~c_VMCollectable() {
    if (m_tracked) p_Untrack();
}

void c_VMCollectable::p_Track() {
    m_tracked = true;
    m_prevTracked = nullptr;
    m_nextTracked = g_tracked;
    if (g_tracked) g_tracked->m_prevTracked = this;
    g_tracked = this;
    ++g_trackedCount;
    ++g_madeSinceCollect;
}

void c_VMCollectable::p_Untrack() {
    m_tracked = false;
    // No predecessor means this object is the list head.
    if (m_prevTracked) m_prevTracked->m_nextTracked = m_nextTracked;
    else g_tracked = m_nextTracked;
    if (m_nextTracked) m_nextTracked->m_prevTracked = m_prevTracked;
    m_prevTracked = m_nextTracked = nullptr;
    --g_trackedCount;
}

int64_t c_VMCollector::m_TrackedCount() { return g_trackedCount; }

void c_VMCollector::m_MaybeCollect() {
    if (g_madeSinceCollect < g_nextCollectAt) return;
    m_Collect();
}

namespace {

// The scopes and arrays a value refers to.
void valueEdges(c_VMValue* v, std::vector<c_VMCollectable*>& out) {
    if (v->m_scope) out.push_back(v->m_scope.get());
    // Objects that are not collectable are skipped, since they have no edges to follow.
    if (v->m_object)
        if (auto* c = dynamic_cast<c_VMCollectable*>(v->m_object.get())) out.push_back(c);
    if (v->m_host)
        if (auto* c = dynamic_cast<c_VMCollectable*>(v->m_host.get())) out.push_back(c);
}

}  // namespace

// Estimates the bytes reachable from one container, counting each object once but each value slot
// separately. Two slots sharing a value with 10 bytes of text, and no inline values, give 64 + 32
// + 64 + 10 = 170. The walk stops once the total passes stopAbove, so a result above it is only a
// partial sum.
int64_t bb_zuzev_KeptBytes(c_VMCollectable* from, int64_t stopAbove) {
    constexpr int64_t kValue = 64, kContainer = 64, kSlot = 16;
    std::unordered_set<const void*> seen{from};
    std::vector<c_VMCollectable*> work{from};
    std::vector<c_VMValue*> values;
    std::vector<c_VMCollectable*> containers;
    int64_t total = 0;
    while (!work.empty() && total <= stopAbove) {
        c_VMCollectable* c = work.back();
        work.pop_back();
        total += kContainer;
        values.clear();
        containers.clear();
        c->p_GcEdges(values, containers);
        total += kSlot * static_cast<int64_t>(values.size());
        total += (kSlot + kValue) * c->p_GcInlineValues();
        for (c_VMValue* v : values) {
            if (!seen.insert(v).second) continue;
            total += kValue + static_cast<int64_t>(v->m_text.size() + v->m_hostMember.size());
            valueEdges(v, containers);
        }
        for (c_VMCollectable* t : containers)
            if (seen.insert(t).second) work.push_back(t);
    }
    return total;
}

void c_VMCollector::m_Collect() {
    // Returns before the counter is reset, so the next m_MaybeCollect tries again.
    if (bb_zuzev_run.m_runDepth > 0) return;
    g_madeSinceCollect = 0;
    // Trial deletion: every reference that a tracked object holds to another
    // is taken off the other's count; what keeps a positive count is held
    // from outside (a host, a cache, a C++ local) and is live, with all it
    // reaches. The rest only keeps itself alive.
    std::vector<c_VMCollectable*> all;
    for (c_VMCollectable* c = g_tracked; c; c = c->m_nextTracked) {
        // An object without a shared owner reports 0 uses; the huge count makes it a root, so it
        // is not collected.
        long uses = c->p_GcObject()->weak_from_this().use_count();
        c->m_gcRefs = uses > 0 ? uses : std::numeric_limits<int64_t>::max() / 2;
        c->m_gcReached = false;
        all.push_back(c);
    }
    struct ValueInfo {
        int64_t internal = 0;
        bool reached = false;
    };
    // Values are not in the tracked list, so they are discovered through container edges. A value
    // in two slots and one C++ local has 3 uses against 2 internal, and is a root.
    std::unordered_map<c_VMValue*, ValueInfo> values;
    std::vector<c_VMValue*> vbuf;
    std::vector<c_VMCollectable*> cbuf;
    for (c_VMCollectable* c : all) {
        vbuf.clear();
        cbuf.clear();
        c->p_GcEdges(vbuf, cbuf);
        for (c_VMValue* v : vbuf) ++values[v].internal;
        for (c_VMCollectable* t : cbuf) --t->m_gcRefs;
    }
    // Once per distinct value, however many slots share it, because the value holds its own
    // references only once.
    for (auto& [v, info] : values) {
        cbuf.clear();
        valueEdges(v, cbuf);
        for (c_VMCollectable* t : cbuf) --t->m_gcRefs;
    }
    // Mark from the roots.
    std::vector<c_VMCollectable*> work;
    std::vector<c_VMValue*> valueWork;
    // Two scopes that hold only each other have one use each, drop to 0 and are not roots.
    for (c_VMCollectable* c : all)
        if (c->m_gcRefs > 0) {
            c->m_gcReached = true;
            work.push_back(c);
        }
    for (auto& [v, info] : values)
        if (v->weak_from_this().use_count() > info.internal) {
            info.reached = true;
            valueWork.push_back(v);
        }
    while (!work.empty() || !valueWork.empty()) {
        if (!valueWork.empty()) {
            c_VMValue* v = valueWork.back();
            valueWork.pop_back();
            cbuf.clear();
            valueEdges(v, cbuf);
            for (c_VMCollectable* t : cbuf)
                if (!t->m_gcReached) {
                    t->m_gcReached = true;
                    work.push_back(t);
                }
            continue;
        }
        c_VMCollectable* c = work.back();
        work.pop_back();
        vbuf.clear();
        cbuf.clear();
        c->p_GcEdges(vbuf, cbuf);
        for (c_VMCollectable* t : cbuf)
            if (!t->m_gcReached) {
                t->m_gcReached = true;
                work.push_back(t);
            }
        for (c_VMValue* v : vbuf) {
            ValueInfo& info = values[v];
            if (!info.reached) {
                info.reached = true;
                valueWork.push_back(v);
            }
        }
    }
    // Break the garbage's links; holding a reference to each keeps them all
    // alive until every link is gone.
    std::vector<std::shared_ptr<c_Object>> garbage;
    // shared_from_this works here because ownerless objects were made roots above.
    for (c_VMCollectable* c : all)
        if (!c->m_gcReached) garbage.push_back(c->p_GcObject()->shared_from_this());
    for (auto& g : garbage) dynamic_cast<c_VMCollectable*>(g.get())->p_GcClear();
    for (auto& g : garbage) bb_zuzev_Release(g);
    // A pass costs time in proportion to the tracked objects, so the threshold grows with them:
    // 50000 tracked means 50000 new ones before the next pass.
    g_nextCollectAt = std::max<int64_t>(20000, g_trackedCount);
}
