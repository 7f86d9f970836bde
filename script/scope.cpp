// Scopes, names, assignment, calls and the expression dispatch.
#include "script/scope.h"

#include <algorithm>

#include "script/numberops.h"
#include "script/pool.h"
#include "script/vm.h"

Ref<c_Object> c_VMScope::m_EmptyObject = bb_New<c_Object>();

namespace {
const std::string kArguments = "arguments";
const uint32_t kArgumentsHash = bb_zuzev_NameHash(kArguments);
}  // namespace

// ---- variable table ----

namespace {
// Slots of the index: a position in the entries, or one of these.
constexpr int32_t kEmptySlot = -1;
constexpr int32_t kRemovedSlot = -2;

bool sameName(const c_VMVar& v, uint32_t hash, std::string_view name) {
    if (v.m_hash != hash || v.m_name.size() != name.size()) return false;
    // Names are short: a plain loop beats a call to memcmp.
    const char* a = v.m_name.data();
    for (size_t i = 0; i < name.size(); ++i)
        if (a[i] != name[i]) return false;
    return true;
}
}  // namespace

c_VMVar* c_VMVarTable::p_FindLarge(uint32_t hash, std::string_view name) {
    if (!m_index.empty()) {
        size_t mask = m_index.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            int32_t at = m_index[i];
            if (at == kEmptySlot) return nullptr;
            if (at == kRemovedSlot) continue;
            c_VMVar& v = m_items[static_cast<size_t>(at)];
            if (sameName(v, hash, name)) return &v;
        }
    }
    for (auto& v : m_items)
        if (sameName(v, hash, name)) return &v;
    if (m_items.size() > kScanLimit) p_BuildIndex();
    return nullptr;
}

c_VMVar* c_VMVarTable::p_Find(std::string_view name) { return p_Find(bb_zuzev_NameHash(std::string(name)), name); }

void c_VMVarTable::p_BuildIndex() {
    size_t cap = 32;
    while (cap < m_items.size() * 2) cap *= 2;
    m_index.assign(cap, kEmptySlot);
    m_removed = 0;
    size_t mask = cap - 1;
    for (size_t k = 0; k < m_items.size(); ++k) {
        size_t i = m_items[k].m_hash & mask;
        while (m_index[i] != kEmptySlot) i = (i + 1) & mask;
        m_index[i] = static_cast<int32_t>(k);
    }
}

size_t c_VMVarTable::p_SlotOf(uint32_t hash, int32_t position) const {
    size_t mask = m_index.size() - 1;
    size_t i = hash & mask;
    while (m_index[i] != position) i = (i + 1) & mask;
    return i;
}

c_VMVar& c_VMVarTable::p_Add(uint32_t hash, const std::string& name, Ref<c_VMValue> value) {
    c_VMVar& v = p_NewEntry(hash);
    v.m_name = name;
    v.m_value = std::move(value);
    return v;
}

c_VMVar& c_VMVarTable::p_Add(uint32_t hash, std::string&& name, Ref<c_VMValue> value) {
    c_VMVar& v = p_NewEntry(hash);
    v.m_name = std::move(name);
    v.m_value = std::move(value);
    return v;
}

// The entry is made in place and its name copied once: calls add their
// parameters at every call.
c_VMVar& c_VMVarTable::p_NewEntry(uint32_t hash) {
    p_Changed();
    p_MarkName(hash);
    m_items.emplace_back().m_hash = hash;
    if (!m_index.empty()) {
        if ((m_items.size() + m_removed) * 2 > m_index.size()) {
            p_BuildIndex();
        } else {
            size_t mask = m_index.size() - 1;
            size_t i = hash & mask;
            while (m_index[i] >= 0) i = (i + 1) & mask;
            if (m_index[i] == kRemovedSlot) --m_removed;
            m_index[i] = static_cast<int32_t>(m_items.size() - 1);
        }
    }
    return m_items.back();
}

void c_VMVarTable::p_Set(uint32_t hash, const std::string& name, Ref<c_VMValue> value) {
    if (c_VMVar* v = p_Find(hash, name)) {
        v->m_value = std::move(value);
        return;
    }
    p_Add(hash, name, std::move(value));
}

void c_VMVarTable::p_Set(const std::string& name, Ref<c_VMValue> value) {
    p_Set(bb_zuzev_NameHash(name), name, std::move(value));
}

bool c_VMVarTable::p_Remove(uint32_t hash, const std::string& name, Ref<c_VMValue>* removed) {
    c_VMVar* found = p_Find(hash, name);
    if (!found) return false;
    p_Changed();
    const size_t k = static_cast<size_t>(found - m_items.data());
    const size_t last = m_items.size() - 1;
    if (removed) *removed = std::move(found->m_value);
    if (!m_index.empty()) {
        // The removed entry's slot becomes a marker that lookups probe past;
        // the entry moved into its place keeps its slot, renumbered.
        m_index[p_SlotOf(hash, static_cast<int32_t>(k))] = kRemovedSlot;
        ++m_removed;
        if (k != last) m_index[p_SlotOf(m_items[last].m_hash, static_cast<int32_t>(last))] = static_cast<int32_t>(k);
    }
    if (k != last) m_items[k] = std::move(m_items[last]);
    m_items.pop_back();
    return true;
}

c_VMVarTable::c_VMVarTable(const c_VMVarTable& other) { *this = other; }

c_VMVarTable& c_VMVarTable::operator=(const c_VMVarTable& other) {
    if (this == &other) return *this;
    p_Changed();
    p_Clear();
    m_items = other.m_items;
    m_index = other.m_index;
    m_removed = other.m_removed;
    m_pending = other.m_pending;
    m_argumentsWaiting = other.m_argumentsWaiting;
    for (uint64_t bits = other.m_names; bits; bits &= bits - 1)
        p_MarkName(static_cast<uint32_t>(__builtin_ctzll(bits)) << 26);
    return *this;
}

void c_VMVarTable::p_DeferArguments(c_VMArgs&& values) {
    p_Changed();
    m_pending = std::move(values);
    m_argumentsWaiting = true;
    p_MarkName(m_argumentsHash);
}

void c_VMVarTable::p_MakeArguments() {
    m_argumentsWaiting = false;
    // The length was checked when the call was made; the values are already
    // prepared and never null.
    auto stack = bb_zuzev_New<c_VMValueStack>();
    stack->m_data.p_Assign(std::move(m_pending));
    bb_zuzev_GiveArgs(std::move(m_pending));
    m_pending = c_VMArgs();
    auto array = bb_zuzev_New<c_VMValue>();
    array->m_kind = c_VMValue::m_Array;
    array->m_object = std::move(stack);
    p_Add(m_argumentsHash, kArguments, std::move(array));
}

void c_VMVarTable::p_Clear() {
    // Values go through the deferred release; the storage is kept, since
    // loop bodies empty their table after every pass. Emptying an empty
    // table changes nothing a remembered lookup relies on.
    if (!m_items.empty() || m_argumentsWaiting) p_Changed();
    if (m_argumentsWaiting) {
        m_argumentsWaiting = false;
        bb_zuzev_GiveArgs(std::move(m_pending));
        m_pending.clear();  // handed over or emptied already
    }
    for (auto& v : m_items) bb_zuzev_Release(v.m_value);
    m_items.clear();
    m_index.clear();
    m_removed = 0;
    p_ForgetNames();
}

std::vector<const c_VMVar*> c_VMVarTable::p_Sorted() const {
    p_Items();  // makes a waiting arguments array
    std::vector<const c_VMVar*> out;
    out.reserve(m_items.size());
    for (const auto& v : m_items) out.push_back(&v);
    // UTF-8 byte order is code point order.
    std::sort(out.begin(), out.end(), [](const c_VMVar* a, const c_VMVar* b) { return a->m_name < b->m_name; });
    return out;
}

// ---- scope ----

c_VMScope::~c_VMScope() { p_Empty(); }

void c_VMScope::p_Empty() {
    m_vars.p_Clear();
    bb_zuzev_Release(m_parent);
    bb_zuzev_Release(m_suspended);
    bb_zuzev_Release(m_body);
    bb_zuzev_Release(m_resumeAt);
    bb_zuzev_Release(m_resumeState);
}

namespace {

#if !defined(__SANITIZE_ADDRESS__)
// Scopes are made and dropped at every call, loop and branch. A dropped
// scope is emptied (its names and links let go, as its destruction would)
// and kept whole, its table's storage included, for the next one to be
// made. Sanitizer builds free them, so that use after free stays visible.
// Scopes dropped after the pool itself is gone (held by statics that are
// destroyed at exit) are freed at once.
thread_local bool t_scopePoolGone = false;

class c_VMScopePool {
public:
    ~c_VMScopePool() {
        t_scopePoolGone = true;
        for (c_VMScope* s : m_free) delete s;
        m_free.clear();
    }
    c_VMScope* p_Take() {
        if (m_free.empty()) return new c_VMScope();
        c_VMScope* s = m_free.back();
        m_free.pop_back();
        s->p_Track();
        return s;
    }
    void p_Give(c_VMScope* s) {
        s->p_Empty();
        if (t_scopePoolGone || m_free.size() >= kMaxFree) {
            delete s;
            return;
        }
        // A new scope at the same address must not be taken for this one.
        s->m_vars.p_Retire();
        s->p_Untrack();
        s->m_root = s;
        s->m_anchor = nullptr;
        s->m_bailRequested = false;
        s->m_name.clear();
        m_free.push_back(s);
    }

private:
    static constexpr size_t kMaxFree = 1024;
    std::vector<c_VMScope*> m_free;
};
thread_local c_VMScopePool t_scopePool;

struct c_VMScopeRecycler {
    void operator()(c_VMScope* s) const {
        if (t_scopePoolGone) {
            delete s;
            return;
        }
        t_scopePool.p_Give(s);
    }
};
#endif

}  // namespace

Ref<c_VMScope> c_VMScope::m_new(Ref<c_VMScope> parent, Ref<c_ParserNode> body) {
#if defined(__SANITIZE_ADDRESS__)
    auto s = bb_zuzev_New<c_VMScope>();
#else
    Ref<c_VMScope> s(t_scopePoolGone ? new c_VMScope() : t_scopePool.p_Take(), c_VMScopeRecycler(),
                     c_VMPoolAllocator<c_VMScope>());
#endif
    s->m_root = parent ? parent->m_root : s.get();
    if (parent) s->m_anchor = parent->m_anchor ? parent->m_anchor : s.get();
    s->m_parent = std::move(parent);
    s->m_body = std::move(body);
    return s;
}

void c_VMScope::p_GcEdges(std::vector<c_VMValue*>& values, std::vector<c_VMCollectable*>& containers) {
    // Nothing is made while the collector walks.
    for (const auto& v : m_vars.p_ItemsAsIs())
        if (v.m_value) values.push_back(v.m_value.get());
    for (const auto& v : m_vars.p_PendingArguments())
        if (v) values.push_back(v.get());
    if (m_parent) containers.push_back(m_parent.get());
    if (m_suspended) containers.push_back(m_suspended.get());
}

void c_VMScope::p_GcClear() {
    m_vars.p_Clear();
    m_parent.reset();
    m_suspended.reset();
    m_resumeState.reset();
}

c_VMScope* c_VMScope::p_Root() {
    c_VMScope* s = this;
    while (s->m_parent) s = s->m_parent.get();
    return s;
}

Ref<c_VMValue> bb_zuzev_PrepareOwned(Ref<c_VMValue>&& value) {
    if (value && value.use_count() == 1) {
        value->m_byRef = false;
        return std::move(value);
    }
    return bb_zuzev_Prepare(value);
}

Ref<c_VMValue> bb_zuzev_Prepare(const Ref<c_VMValue>& value) {
    if (!value) return c_VMValue::m_CreateNull();
    if (value->m_byRef) {
        value->m_byRef = false;
        return value;
    }
    return value->p_Clone();
}

// ---- running ----

Ref<c_VMValue> c_VMScope::p_Exec() {
    Ref<c_VMScope> keep = bb_Self(this);
    struct RunDepth {
        RunDepth() { ++bb_zuzev_run.m_runDepth; }
        ~RunDepth() { --bb_zuzev_run.m_runDepth; }
    };
    Ref<c_VMValue> result;
    {
        RunDepth depth;
        result = p_ExecList();
    }
    if (bb_zuzev_run.m_runDepth == 0) c_VMCollector::m_MaybeCollect();
    return result;
}

namespace {

// The scopes above an untrusted script (the global scope, a host's scope)
// are shared with the game's own scripts. The language lets a script reach
// them (assigning a name bound there, changing a value object in place,
// delete through a shared object, this.x at the top level), so their names
// and values are recorded before an untrusted run and put back after it:
// a creature's script cannot rebind print or make true 0 for everyone.
class c_SharedScopesGuard {
public:
    explicit c_SharedScopesGuard(c_VMScope* script) {
        for (c_VMScope* s = script->m_parent.get(); s; s = s->m_parent.get()) {
            Shared& shared = m_scopes.emplace_back();
            shared.scope = bb_Self(s);
            for (const c_VMVar& var : s->m_vars.p_Items()) {
                Binding& b = shared.bindings.emplace_back();
                b.hash = var.m_hash;
                b.name = var.m_name;
                b.value = var.m_value;
                if (var.m_value) b.saved = *var.m_value;
            }
        }
    }
    ~c_SharedScopesGuard() {
        for (Shared& shared : m_scopes) {
            c_VMVarTable& table = shared.scope->m_vars;
            if (table.p_Size() != shared.bindings.size()) {
                // Names added during the run go; the rest are put back below.
                std::vector<std::pair<uint32_t, std::string>> added;
                for (const c_VMVar& var : table.p_Items()) {
                    bool known = false;
                    for (const Binding& b : shared.bindings)
                        known = known || (b.hash == var.m_hash && b.name == var.m_name);
                    if (!known) added.emplace_back(var.m_hash, var.m_name);
                }
                for (const auto& [hash, name] : added) {
                    Ref<c_VMValue> removed;
                    table.p_Remove(hash, name, &removed);
                    bb_zuzev_Release(removed);
                }
            }
            for (Binding& b : shared.bindings) {
                c_VMVar* var = table.p_Find(b.hash, b.name);
                if (!var) {
                    table.p_Add(b.hash, b.name, b.value);
                } else if (var->m_value != b.value) {
                    var->m_value = b.value;
                }
                if (b.value) restore(*b.value, b.saved);
            }
        }
    }
    c_SharedScopesGuard(const c_SharedScopesGuard&) = delete;
    c_SharedScopesGuard& operator=(const c_SharedScopesGuard&) = delete;

private:
    struct Binding {
        uint32_t hash = 0;
        std::string name;
        Ref<c_VMValue> value;
        c_VMValue saved;
    };
    struct Shared {
        Ref<c_VMScope> scope;
        std::vector<Binding> bindings;
    };
    static void restore(c_VMValue& v, const c_VMValue& saved) {
        v.m_kind = saved.m_kind;
        v.m_delegate = saved.m_delegate;
        v.m_object = saved.m_object;
        v.m_scope = saved.m_scope;
        v.m_body = saved.m_body;
        v.m_params = saved.m_params;
        v.m_byRef = saved.m_byRef;
        v.m_text = saved.m_text;
        v.m_number = saved.m_number;
        v.m_host = saved.m_host;
        v.m_hostMember = saved.m_hostMember;
    }
    std::vector<Shared> m_scopes;
};

}  // namespace

bool c_VMScope::p_ExecUntrusted(const c_VMLimits& limits, Ref<c_VMValue>* result, std::string* error) {
    Ref<c_VMScope> keep = bb_Self(this);
    c_SharedScopesGuard shared(this);
    try {
        c_VMUntrustedRun run(limits);
        Ref<c_VMValue> r = p_Exec();
        // What the script keeps for its next run is bounded as well, or a
        // script run once per update could pile up data run after run.
        const int64_t kept = bb_zuzev_KeptBytes(this, limits.m_maxKeptBytes);
        if (kept > limits.m_maxKeptBytes)
            bb_zuzev_RuntimeError("Script keeps too much data, size(" + std::to_string(kept) + "), limit(" +
                                  std::to_string(limits.m_maxKeptBytes) + ")");
        if (result) *result = std::move(r);
        return true;
    } catch (const c_VMAbort& abort) {
        if (error) *error = abort.m_message;
        // A rejected run leaves nothing to resume.
        m_resumeAt.reset();
        m_suspended.reset();
        m_resumeState.reset();
        return false;
    }
}

// ---- names ----

Ref<c_VMValue> c_VMScope::p_Lookup(uint32_t hash, const std::string& name, c_VMVarTable** container) {
    c_VMScope* holder = nullptr;
    if (c_VMVar* v = p_FindInChain(hash, name, &holder)) {
        if (container) *container = &holder->m_vars;
        return v->m_value;
    }
    if (container) *container = nullptr;
    return nullptr;
}

namespace {
// Names found this close to the scope that reads them are remembered by
// distance and position; farther ones are walked to (or found through the
// anchor and root shortcut).
constexpr int32_t kNearHops = 3;
}  // namespace

c_VMVar* c_VMScope::p_FindNameAgain(const c_ParserNode* node) {
    // A name found near (a call's own parameter, a loop's variable): still
    // there when no table before it has had a name of its bit and the same
    // entry of that table still holds it.
    if (node->m_siteHops >= 0) {
        c_VMScope* at = this;
        int32_t k = 0;
        while (k < node->m_siteHops && at && !at->m_vars.p_HasBit(node->m_hash)) {
            at = at->m_parent.get();
            ++k;
        }
        if (at && k == node->m_siteHops) {
            if (c_VMVar* v = at->m_vars.p_At(static_cast<size_t>(node->m_siteIndex), node->m_hash, node->m_text)) {
                node->m_siteScope = this;
                node->m_siteVersion = bb_zuzev_tableVersion;
                node->m_siteVar = v;
                return v;
            }
        }
    }
    if (node->m_siteHolder && p_HolderStillFound(node)) {
        node->m_siteScope = this;
        node->m_siteVersion = bb_zuzev_tableVersion;
        node->m_siteVar = node->m_siteHolderVar;
        return node->m_siteHolderVar;
    }
    c_VMScope* holder = nullptr;
    c_VMVar* v = p_FindInChain(node->m_hash, node->m_text, &holder);
    if (v) {
        node->m_siteScope = this;
        node->m_siteVersion = bb_zuzev_tableVersion;
        node->m_siteVar = v;
        int32_t hops = 0;
        for (c_VMScope* s = this; s && s != holder && hops <= kNearHops; s = s->m_parent.get()) ++hops;
        if (hops <= kNearHops) {
            node->m_siteHops = hops;
            node->m_siteIndex = static_cast<int32_t>(holder->m_vars.p_PositionOf(v));
        }
        if (m_parent && (holder == m_anchor || holder == m_root) &&
            c_VMVarTable::m_OnlyIn(node->m_hash, m_anchor->m_vars, m_root->m_vars) &&
            (holder == m_anchor || !m_anchor->m_vars.p_HasBit(node->m_hash))) {
            node->m_siteHolder = &holder->m_vars;
            node->m_siteAtRoot = holder == m_root;
            node->m_siteStamp = holder->m_vars.p_Stamp();
            node->m_siteHolderVar = v;
        }
    }
    return v;
}

Ref<c_VMValue> c_VMScope::p_ReadName(c_ParserNode* node) {
    if (c_VMVar* v = p_FindName(node))
        if (v->m_value) return v->m_value;
    // Reading an unbound name declares it, as null, here.
    Ref<c_VMValue> made = c_VMValue::m_CreateNull();
    if (c_VMVar* own = m_vars.p_Find(node->m_hash, node->m_text)) {
        own->m_value = made;
    } else {
        bb_zuzev_CountBytes(64 + static_cast<int64_t>(node->m_text.size()));
        m_vars.p_Add(node->m_hash, node->m_text, made);
    }
    return made;
}

Ref<c_VMValue> c_VMScope::p_GetVariable(const std::string& name) {
    return p_Lookup(bb_zuzev_NameHash(name), name, nullptr);
}

c_VMVarTable* c_VMScope::p_GetVarContainer(const std::string& name) {
    c_VMVarTable* container = nullptr;
    p_Lookup(bb_zuzev_NameHash(name), name, &container);
    return container;
}

Ref<c_VMValue> c_VMScope::p_SetVariable2(const std::string& name, const Ref<c_VMValue>& value) {
    return p_SetVariableHashed(bb_zuzev_NameHash(name), name, bb_zuzev_Prepare(value));
}

Ref<c_VMValue> c_VMScope::p_SetVariableHashed(uint32_t hash, const std::string& name, Ref<c_VMValue> fresh,
                                              const c_ParserNode* site) {
    c_VMVar* found = site ? p_FindName(site) : p_FindInChain(hash, name);
    Ref<c_VMValue> existing = found ? found->m_value : nullptr;
    if (existing) {
        if (fresh->m_kind == c_VMValue::m_Float || fresh->m_kind == c_VMValue::m_String) {
            found->m_value = fresh;
            return fresh;
        }
        if (existing->m_kind == c_VMValue::m_Delegate) p_RuntimeErr("Cannot override delegated functions");
        existing->p_Become(*fresh);
        return existing;
    }
    // Adding never replaces an entry of this table that holds no value.
    if (!m_vars.p_Find(hash, name)) {
        bb_zuzev_CountBytes(64 + static_cast<int64_t>(name.size()));
        m_vars.p_Add(hash, name, std::move(fresh));
    }
    return nullptr;
}

Ref<c_VMValue> c_VMScope::p_SetVariable(const Ref<c_VMValue>& target, const Ref<c_VMValue>& value) {
    if (!value) p_RuntimeErr("Variable received non-existant data while trying to be set");
    if (!value->m_byRef && value->m_kind == c_VMValue::m_Float && value->m_text.empty()) {
        // A number is taken over from the value itself: its copy would give
        // the target exactly the same kind and payload.
        if (!target) return nullptr;
        target->p_Become(*value);
        return target;
    }
    Ref<c_VMValue> fresh = bb_zuzev_Prepare(value);
    if (!target) return nullptr;
    target->p_Become(*fresh);
    return target;
}

Ref<c_VMValue> c_VMScope::p_LocalAssignment(c_ParserNode* node) {
    if (!node->m_first) p_RuntimeErr("Error in assignment, no variable to assign");
    c_ParserNode* name = node->m_first.get();
    if (name->m_kind != c_eNode::m_Ident) return nullptr;
    Ref<c_VMValue> v = p_Eval(node->m_second);
    if (c_VMVar* own = m_vars.p_Find(name->m_hash, name->m_text)) {
        own->m_value = v;
    } else {
        bb_zuzev_CountBytes(64 + static_cast<int64_t>(name->m_text.size()));
        m_vars.p_Add(name->m_hash, name->m_text, v);
    }
    return v;
}

Ref<c_VMValue> c_VMScope::p_Assignment(c_ParserNode* node, bool resultUsed) {
    c_ParserNode* target = node->m_first.get();
    if (!target) p_RuntimeErr("Error in assignment, no variable to assign");
    switch (target->m_kind) {
    case c_eNode::m_Ident: {
        if (!resultUsed && p_StoreNumberInPlace(target, node->m_second.get())) return nullptr;
        Ref<c_VMValue> v = p_Eval(node->m_second);
        if (!resultUsed) {
            // Nobody reads the result: a new value nobody else holds is bound
            // itself, since its copy could not be told apart from it.
            p_SetVariableHashed(target->m_hash, target->m_text, bb_zuzev_PrepareOwned(std::move(v)), target);
            return nullptr;
        }
        p_SetVariableHashed(target->m_hash, target->m_text, bb_zuzev_Prepare(v), target);
        return v;
    }
    case c_eNode::m_ScopeAccessor: {
        Ref<c_VMValue> t = p_ScopeAccessor(target, true);
        if (!t) p_RuntimeErr("Error in assignment, variable returned does not exist");
        Ref<c_VMValue> v = p_Eval(node->m_second);
        if (t->m_host) {
            if (!v) p_RuntimeErr("Variable received non-existant data while trying to be set");
            Ref<c_IVMObjectInterface> host = t->m_host;
            host->p_VMSet(this, t->m_hostMember, v);
        } else {
            p_SetVariable(t, v);
        }
        return v;
    }
    case c_eNode::m_ArrayAccessor: {
        Ref<c_VMValue> t = p_ArrayAccessor(target, nullptr);
        if (!t) p_RuntimeErr("Error in assignment, variable returned does not exist");
        Ref<c_VMValue> v = p_Eval(node->m_second);
        p_SetVariable(t, v);
        return v;
    }
    default: return nullptr;
    }
}

// s = s + x, the usual accumulation: when the name's value is a plain number
// that nothing else holds and the right side is an operation on plain
// numbers, the number is stored in that value. Binding a new value instead
// could not be told apart: the old one has no other holder and no other
// field set, so it is the same as a new number in all but its address.
bool c_VMScope::p_StoreNumberInPlace(const c_ParserNode* target, const c_ParserNode* source) {
    // A lone literal, name or member read is bound as the value it reads
    // (a value marked by "&" is shared), not computed: only operations are.
    if (!source || source->m_kind == c_eNode::m_Float || source->m_kind == c_eNode::m_Ident ||
        source->m_kind == c_eNode::m_ScopeAccessor)
        return false;
    c_VMVar* found = p_FindName(target);
    if (!found || !found->m_value || found->m_value.use_count() != 1) return false;
    c_VMValue& v = *found->m_value;
    if (v.m_kind != c_VMValue::m_Float || v.m_byRef || v.m_host || v.m_scope || v.m_object || v.m_body || v.m_params ||
        v.m_delegate || !v.m_text.empty() || !v.m_hostMember.empty())
        return false;
    c_VMDepthGuard depth;
    float x;
    if (!p_PureNumber(source, &x)) return false;
    v.m_number = x;
    return true;
}

// ---- host bindings ----

void c_VMScope::p_Register(const std::string& name, Ref<c_IVMDelegate> delegate) {
    m_vars.p_Set(name, c_VMValue::m_CreateDelegate(std::move(delegate)));
}

void c_VMScope::p_Register2(const std::string& name, Ref<c_VMValue> value) { m_vars.p_Set(name, std::move(value)); }

void c_VMScope::p_RegisterGlobal(const std::string& name, Ref<c_VMValue> value) {
    c_VMScope* root = p_Root();
    uint32_t hash = bb_zuzev_NameHash(name);
    if (!root->m_vars.p_Find(hash, name)) root->m_vars.p_Add(hash, name, std::move(value));
}

void c_VMScope::p_RegisterGlobal2(const std::string& name, Ref<c_IVMDelegate> delegate) {
    p_RegisterGlobal(name, c_VMValue::m_CreateDelegate(std::move(delegate)));
}

void c_VMScope::p_RuntimeErr(const std::string& message) { bb_zuzev_RuntimeError(message); }

void c_VMScope::p_WriteToConsole(const Ref<c_VMValue>& value) {
    if (!value) return;
    switch (value->m_kind) {
    case c_VMValue::m_Float: c_VM::m_Console()->p_Write2(bb_zuzev_NumberText(value->m_number)); break;
    case c_VMValue::m_String:
        bb_zuzev_ChargeWork(static_cast<int64_t>(value->m_text.size()));
        c_VM::m_Console()->p_Write2(value->m_text);
        break;
    case c_VMValue::m_Object: c_VM::m_Console()->p_Write2("{object}"); break;
    default: break;
    }
}

void c_VMScope::p_RequestBail() { p_Root()->m_bailRequested = true; }
void c_VMScope::p_ClearBailRequest() { p_Root()->m_bailRequested = false; }
bool c_VMScope::p_BailRequested() { return p_Root()->m_bailRequested; }

Ref<c_VMValue> c_VMScope::p_ThisReturn(c_ParserNode*) { return c_VMValue::m_CreateScope(bb_Self(this)); }
Ref<c_VMValue> c_VMScope::p_ReturnStmt(c_ParserNode* node) { return node ? p_Eval(node->m_first) : nullptr; }
Ref<c_VMValue> c_VMScope::p_YieldStmt(c_ParserNode* node) { return node ? p_Eval(node->m_first) : nullptr; }

// ---- literals ----

Ref<c_VMValue> c_VMScope::p_ObjectStmt(c_ParserNode* node) {
    Ref<c_VMScope> object = c_VMScope::m_new(bb_Self(this), bb_Self(node));
    // Most items declare one member each: the table is made that large at
    // once instead of growing entry by entry.
    size_t items = 0;
    for (c_ParserNode* item = node->m_first.get(); item; item = item->m_second.get()) ++items;
    object->m_vars.p_Reserve(items);
    for (c_ParserNode* item = node->m_first.get(); item; item = item->m_second.get()) object->p_Eval(item->m_first);
    return c_VMValue::m_CreateScope(std::move(object));
}

Ref<c_VMValue> c_VMScope::p_NewArray(c_ParserNode* node) {
    return c_VMValue::m_CreateArray(p_ExprList(node->m_first.get()));  // moved, not copied
}

Ref<c_VMValue> c_VMScope::p_Reference(c_ParserNode* node) {
    Ref<c_VMValue> v = p_Eval(node->m_first);
    if (m_ValueNull(v)) p_RuntimeErr("& (reference) operator cannot be used on null objects");
    v->m_byRef = true;
    return v;
}

std::vector<std::string> c_VMScope::p_ParamList(c_ParserNode* chain) {
    std::vector<std::string> names;
    for (c_ParserNode* p = chain; p; p = p->m_second.get()) names.push_back(p->m_first ? p->m_first->m_text : "");
    return names;
}

Ref<c_VMValue> c_VMScope::p_Declare(const Ref<c_ParserNode>& node) {
    Ref<const c_VMParams> params;
    if (node->m_first) {
        if (!node->m_cache) {
            auto made = bb_New<c_VMParams>();
            made->m_names = p_ParamList(node->m_first.get());
            for (const auto& n : made->m_names) made->m_hashes.push_back(bb_zuzev_NameHash(n));
            made->m_distinct = std::find(made->m_names.begin(), made->m_names.end(), kArguments) == made->m_names.end();
            for (size_t i = 0; i < made->m_names.size() && made->m_distinct; ++i)
                for (size_t j = 0; j < i; ++j)
                    if (made->m_names[i] == made->m_names[j]) made->m_distinct = false;
            node->m_cache = made;
        }
        params = std::static_pointer_cast<const c_VMParams>(node->m_cache);
    }
    return c_VMValue::m_CreateFunc(std::move(params), node->m_second);
}

// ---- calls ----

c_VMArgs c_VMScope::p_ExprList(c_ParserNode* chain) {
    c_VMArgs out = bb_zuzev_TakeArgs();
    for (c_ParserNode* n = chain; n; n = n->m_second.get()) out.push_back(p_Eval(n->m_first));
    return out;
}

Ref<c_VMValue> c_VMScope::p_Invoke(c_ParserNode* callNode, c_VMScope* argumentScope) {
    Ref<c_VMValue> callee = p_Eval(callNode->m_first);
    if (!callee) p_RuntimeErr("Function not declared");
    c_VMArgs arguments;
    c_VMArgsReturn giveBack{arguments};
    if (callNode->m_second && callNode->m_second->m_kind == c_eNode::m_ArgumentList)
        arguments = (argumentScope ? argumentScope : this)->p_ExprList(callNode->m_second.get());
    if (callee->m_kind == c_VMValue::m_Delegate) {
        Ref<c_VMScope> scope = c_VMScope::m_new(bb_Self(this), nullptr);
        if (!callee->m_delegate) p_RuntimeErr("Internal delegate does not exist in context");
        Ref<c_IVMDelegate> delegate = callee->m_delegate;
        return delegate->p_Exec2(scope.get(), arguments);
    }
    if (callee->m_kind == c_VMValue::m_Func) return p_CallWith(callee, arguments, true);
    p_RuntimeErr("Variable is not a function. Type given was " + bb_zuzev_TypeName(callee->m_kind));
}

Ref<c_VMValue> c_VMScope::p_Call(const Ref<c_VMValue>& function, const c_VMArgs& arguments) {
    return p_CallWith(function, const_cast<c_VMArgs&>(arguments), false);
}

// owned: the arguments are the caller's own new list, dropped after the
// call, so an argument value that nothing else holds is bound itself.
Ref<c_VMValue> c_VMScope::p_CallWith(const Ref<c_VMValue>& function, c_VMArgs& arguments, bool owned) {
    struct CallDepth {
        CallDepth() {
            if (++bb_zuzev_run.m_callDepth > bb_zuzev_run.m_limits.m_maxCallDepth && bb_zuzev_run.m_untrusted) {
                bb_zuzev_RuntimeError("Call depth limit of " + std::to_string(bb_zuzev_run.m_limits.m_maxCallDepth) +
                                      " exceeded");
            }
        }
        ~CallDepth() { --bb_zuzev_run.m_callDepth; }
    };
    // Most functions that are not of the compiled kind are known not to be
    // after their first call.
    if (!m_suspended && function && function->m_body && function->m_body->m_compiledState != VM_FORM_TREE_ONLY) {
        Ref<c_VMValue> compiled;
        if (p_TryCompiledCall(*function, arguments, &compiled)) return compiled;
    }
    Ref<c_VMScope> call;
    if (m_suspended) {
        call = std::move(m_suspended);
    } else {
        call = c_VMScope::m_new(bb_Self(this), function ? function->m_body : nullptr);
        const c_VMParams* params = function ? function->m_params.get() : nullptr;
        size_t n = params ? params->m_names.size() : 0;
        size_t m = arguments.size();
        // An owned list becomes the arguments array itself.
        c_VMArgs slots = owned ? std::move(arguments) : c_VMArgs();
        slots.resize(std::max(n, m));
        auto prepared = [&](size_t i) {
            return owned ? bb_zuzev_PrepareOwned(std::move(slots[i])) : bb_zuzev_Prepare(arguments[i]);
        };
        call->m_vars.p_Reserve(n + 1);
        // The call's table is new and empty: distinct names are simply added.
        const bool distinct = !params || params->m_distinct;
        for (size_t i = 0; i < n; ++i) {
            slots[i] = i >= m ? c_VMValue::m_CreateNull() : prepared(i);
            if (distinct) call->m_vars.p_Add(params->m_hashes[i], params->m_names[i], slots[i]);
            else call->m_vars.p_Set(params->m_hashes[i], params->m_names[i], slots[i]);
        }
        for (size_t i = n; i < m; ++i) slots[i] = prepared(i);
        bb_zuzev_CheckArray(static_cast<int64_t>(slots.size()));
        // A parameter named "arguments" is replaced by the array, as before.
        if (Ref<c_VMValue> shadowed; !distinct && call->m_vars.p_Remove(kArgumentsHash, kArguments, &shadowed)) {
            call->m_vars.p_Add(kArgumentsHash, kArguments, c_VMValue::m_CreateArray(std::move(slots)));
            bb_zuzev_Release(shadowed);
        } else {
            call->m_vars.p_DeferArguments(std::move(slots));
        }
    }
    CallDepth depth;
    Ref<c_VMValue> result = call->p_ExecList();
    if (call->p_IsSuspended()) m_suspended = std::move(call);
    return result;
}

Ref<c_VMValue> c_VMScope::p_Call2(const std::string& name, const c_VMArgs& arguments) {
    Ref<c_VMValue> f = p_GetVariable(name);
    if (!f) p_RuntimeErr("Call Error: Function " + name + " not declared");
    return p_Call(f, arguments);
}

// ---- dispatch ----

Ref<c_VMValue> c_VMScope::p_Eval(const Ref<c_ParserNode>& ref) {
    c_ParserNode* node = ref.get();
    if (!node) return nullptr;  // a child a syntax error left out
    bb_zuzev_Step();
    c_VMDepthGuard depth;
    switch (node->m_kind) {
    case c_eNode::m_Float: return c_VMValue::m_CreateFloat(node->m_number);
    case c_eNode::m_String:
        bb_zuzev_CountBytes(static_cast<int64_t>(node->m_text.size()));
        return c_VMValue::m_CreateString(node->m_text);
    case c_eNode::m_Ident: return p_ReadName(node);
    case c_eNode::m_ArrayAccessor: return p_ArrayAccessor(node, nullptr);
    case c_eNode::m_TypeCast: return p_TypeCast(node);
    case c_eNode::m_ScopeAccessor: return p_ScopeAccessor(node, false);
    case c_eNode::m_ScopeVariable: return p_LocalAssignment(node);
    case c_eNode::m_Negate:
    case c_eNode::m_BoolNot:
    case c_eNode::m_BitwiseNot: return p_Unary(node);
    case c_eNode::m_Add:
    case c_eNode::m_Subtract:
    case c_eNode::m_Multiply:
    case c_eNode::m_Divide:
    case c_eNode::m_Modulo:
    case c_eNode::m_IntDivide:
    case c_eNode::m_IntModulo:
    case c_eNode::m_BitwiseAnd:
    case c_eNode::m_BitwiseOr:
    case c_eNode::m_BitwiseXor:
    case c_eNode::m_ShiftLeft:
    case c_eNode::m_ShiftRight:
    case c_eNode::m_LogicalShiftRight:
    case c_eNode::m_GreaterThan:
    case c_eNode::m_GreaterThanEqual:
    case c_eNode::m_LessThan:
    case c_eNode::m_LessThanEqual: return p_Binary(node);
    case c_eNode::m_EqualTo: return p_Eq(node, false);
    case c_eNode::m_NotEqualTo: return p_Eq(node, true);
    case c_eNode::m_Identical: return p_Identical(node, false);
    case c_eNode::m_NotIdentical: return p_Identical(node, true);
    case c_eNode::m_BoolAnd: return p_BoolAnd(node);
    case c_eNode::m_BoolOr: return p_BoolOr(node);
    case c_eNode::m_PreIncrement:
    case c_eNode::m_PreDecrement:
    case c_eNode::m_PostIncrement:
    case c_eNode::m_PostDecrement: return p_Step(node);
    case c_eNode::m_Contains: return p_Contains9(node);
    case c_eNode::m_Assignment: return p_Assignment(node);
    case c_eNode::m_If: return p_IfStmt(node);
    case c_eNode::m_Func: return p_Declare(ref);
    case c_eNode::m_FuncCall: return p_Invoke(node, nullptr);
    case c_eNode::m_This: return c_VMValue::m_CreateScope(bb_Self(this));
    case c_eNode::m_ScopeObject: return p_ObjectStmt(node);
    case c_eNode::m_Null: return c_VMValue::m_CreateNull();
    case c_eNode::m_ArrayOfExpressions: return p_NewArray(node);
    case c_eNode::m_Reference: return p_Reference(node);
    default: p_RuntimeErr("Missing Eval-rule for " + c_ParserNode::m_NodeTypeToText(node->m_kind));
    }
}
