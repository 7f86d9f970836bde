// ZuzeV scopes and the evaluator. A scope is at once a variable table, a
// link in the chain of enclosing scopes (scoping is dynamic: a call's scope
// hangs under the scope that makes the call), a runnable statement list with
// a resume point for yield, and the object every evaluation runs on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/object.h"
#include "script/parser.h"
#include "script/pool.h"
#include "script/runtime.h"
#include "script/value.h"

// Changes whenever any variable table gains, loses or moves an entry, or a
// table goes away: a name lookup remembered at a version still holds while
// the version is the same, since the chain of a scope never changes and
// every table along it is as it was (scripts run on the main thread only).
inline uint64_t bb_zuzev_tableVersion = 1;

// Whether calls of small number functions may run in their compiled form
// (see c_VMScope::p_TryCompiledCall). Tests turn it off to compare the two.
inline bool bb_zuzev_compiledCalls = true;
// The same for for and while loops over number variables (see
// c_VMScope::p_TryCompiledLoop).
inline bool bb_zuzev_compiledLoops = true;

class c_VMCallForm;

struct c_VMVar {
    uint32_t m_hash = 0;
    std::string m_name;
    Ref<c_VMValue> m_value;  // may be null: a name bound to no value
};

// The variable table of a scope. Names are compared by hash first; large
// tables (objects used as dictionaries) get a hash index. Iteration in name
// order is asked for explicitly (foreach), so inserting stays cheap.
class c_VMVarTable {
public:
    using c_Items = std::vector<c_VMVar, c_VMSmallPoolAllocator<c_VMVar>>;
    c_VMVarTable() = default;
    ~c_VMVarTable() {
        ++bb_zuzev_tableVersion;
        p_ForgetNames();
    }
    c_VMVarTable(const c_VMVarTable& other);
    c_VMVarTable& operator=(const c_VMVarTable& other);
    c_VMVarTable(c_VMVarTable&&) = delete;
    c_VMVarTable& operator=(c_VMVarTable&&) = delete;
    c_VMVar* p_Find(uint32_t hash, std::string_view name) {
        // Every name read walks a chain of tables, most of which do not hold
        // the name: one bit per name (a few names share a bit) rules most of
        // them out at once. Most tables are small and have no index: a scan.
        if (!(m_names & m_NameBit(hash))) return nullptr;
        if (m_argumentsWaiting && hash == m_argumentsHash) [[unlikely]]
            p_MakeArguments();
        if (m_index.empty() && m_items.size() <= kScanLimit) {
            for (auto& v : m_items)
                if (v.m_hash == hash && m_SameText(v.m_name, name)) return &v;
            return nullptr;
        }
        return p_FindLarge(hash, name);
    }
    c_VMVar* p_Find(std::string_view name);
    // Adds a name known to be absent.
    c_VMVar& p_Add(uint32_t hash, const std::string& name, Ref<c_VMValue> value);
    c_VMVar& p_Add(uint32_t hash, std::string&& name, Ref<c_VMValue> value);
    // Binds the name, replacing an existing entry.
    void p_Set(uint32_t hash, const std::string& name, Ref<c_VMValue> value);
    void p_Set(const std::string& name, Ref<c_VMValue> value);
    // The value bound to the name, removed from the table; null when absent.
    bool p_Remove(uint32_t hash, const std::string& name, Ref<c_VMValue>* removed);
    void p_Clear();
    void p_Reserve(size_t count) {
        if (count > m_items.capacity()) p_Changed();
        m_items.reserve(count);
    }
    // The table is done with, as if destroyed, though its storage is kept
    // for another scope: no remembered lookup may take it for the table it was.
    void p_Retire() {
        p_Clear();
        p_Changed();
    }
    // Unique to this table as it is now: a new value whenever an entry is
    // added, removed or moved, and a value no other table ever had, so an
    // entry remembered at a stamp is still there, unmoved, while the table's
    // stamp is the same.
    uint64_t p_Stamp() const { return m_stamp; }
    size_t p_Size() const { return m_items.size() + (m_argumentsWaiting ? 1 : 0); }
    bool p_Empty() const { return m_items.empty() && !m_argumentsWaiting; }
    // Every entry, the call's arguments array included.
    const c_Items& p_Items() const {
        if (m_argumentsWaiting) const_cast<c_VMVarTable*>(this)->p_MakeArguments();
        return m_items;
    }
    // Entries in ascending order of names by character codes.
    std::vector<const c_VMVar*> p_Sorted() const;

    // A call binds "arguments" to an array of its prepared argument values,
    // but most functions never read it: the values wait here, and the array
    // is made and bound the first time anything looks the name up or walks
    // the table. The table must not hold "arguments" yet.
    void p_DeferArguments(c_VMArgs&& values);
    // The waiting argument values (the collector's edges; nothing is made).
    const c_VMArgs& p_PendingArguments() const { return m_pending; }
    // The entries as they are, without making the waiting array.
    const c_Items& p_ItemsAsIs() const { return m_items; }
    static inline const uint32_t m_argumentsHash = bb_zuzev_NameHash("arguments");

    // Whether a name of this hash can be held by no tables but these two:
    // none other has had a name of its bit since it was last emptied, and at
    // least one of the two has.
    static bool m_OnlyIn(uint32_t hash, const c_VMVarTable& a, const c_VMVarTable& b) {
        const int32_t held = a.p_HasBit(hash) + b.p_HasBit(hash);
        return held > 0 && m_holders[hash >> 26] == held;
    }
    int32_t p_HasBit(uint32_t hash) const { return (m_names & m_NameBit(hash)) ? 1 : 0; }
    // The entry at a position when it holds the name; null otherwise.
    c_VMVar* p_At(size_t position, uint32_t hash, std::string_view name) {
        if (position >= m_items.size()) return nullptr;
        c_VMVar& v = m_items[position];
        return v.m_hash == hash && m_SameText(v.m_name, name) ? &v : nullptr;
    }
    size_t p_PositionOf(const c_VMVar* v) const { return static_cast<size_t>(v - m_items.data()); }

private:
    static constexpr size_t kScanLimit = 12;  // larger tables get an index
    static inline uint64_t m_stamps = 0;
    uint64_t m_stamp = ++m_stamps;
    void p_Changed() {
        ++bb_zuzev_tableVersion;
        m_stamp = ++m_stamps;
    }
    static uint64_t m_NameBit(uint32_t hash) { return uint64_t(1) << (hash >> 26); }
    uint64_t m_names = 0;  // the bits of every name added since the table was last emptied
    // For each bit, how many tables have it in m_names (scripts run on the
    // main thread only).
    static inline int32_t m_holders[64] = {};
    void p_MarkName(uint32_t hash) {
        const uint64_t bit = m_NameBit(hash);
        if (!(m_names & bit)) {
            m_names |= bit;
            ++m_holders[hash >> 26];
        }
    }
    void p_ForgetNames() {
        for (uint64_t bits = m_names; bits; bits &= bits - 1) --m_holders[__builtin_ctzll(bits)];
        m_names = 0;
    }
    static bool m_SameText(const std::string& a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < b.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    c_VMVar* p_FindLarge(uint32_t hash, std::string_view name);
    void p_MakeArguments();
    // Appends an entry with the hash and nothing else, indexed.
    c_VMVar& p_NewEntry(uint32_t hash);
    void p_BuildIndex();
    size_t p_SlotOf(uint32_t hash, int32_t position) const;
    c_Items m_items;
    std::vector<int32_t> m_index;  // open addressing over m_items; empty when small
    size_t m_removed = 0;          // index slots left by removed entries
    // Argument values of a call whose arguments array is not made yet.
    c_VMArgs m_pending;
    bool m_argumentsWaiting = false;
};

class c_VMScope : public c_Object, public c_VMCollectable {
public:
    // Set when the scope is made and never changed afterwards.
    Ref<c_VMScope> m_parent;
    c_VMScope* m_root = this;  // the end of the parent chain (kept alive by it)
    // The scope of the chain just below the root (a script's own scope, or
    // this scope when its parent is the root); null for the root itself.
    // Kept alive by the chain like the root.
    c_VMScope* m_anchor = nullptr;
    bool m_bailRequested = false;
    Ref<c_ParserNode> m_body;
    c_VMVarTable m_vars;
    std::string m_name;
    Ref<c_ParserNode> m_resumeAt;
    Ref<c_VMScope> m_suspended;
    Ref<c_Object> m_resumeState;

    static Ref<c_Object> m_EmptyObject;

    c_VMScope() = default;
    ~c_VMScope() override;

    static Ref<c_VMScope> m_new(Ref<c_VMScope> parent, Ref<c_ParserNode> body);
    // Lets go of the names, the values and the links, as destruction does.
    void p_Empty();

    // ---- running ----
    // Runs or resumes the statement list; trusted: errors are fatal.
    Ref<c_VMValue> p_Exec();
    // Runs or resumes the statement list as untrusted code within the limits.
    // Returns false when the run ended on an error (message in *error); the
    // host should then drop the script. The scopes above this one are shared
    // with other scripts: their names and values are put back as they were
    // when the run ends, so the host reads what the script leaves in its own
    // scope or hands over through host functions and objects. What the
    // script keeps in reach after a run is bounded by m_maxKeptBytes.
    bool p_ExecUntrusted(const c_VMLimits& limits, Ref<c_VMValue>* result, std::string* error);

    Ref<c_VMValue> p_Eval(const Ref<c_ParserNode>& node);
    Ref<c_VMValue> p_Call(const Ref<c_VMValue>& function, const c_VMArgs& arguments);
    Ref<c_VMValue> p_Call2(const std::string& name, const c_VMArgs& arguments);
    Ref<c_VMValue> p_Invoke(c_ParserNode* callNode, c_VMScope* argumentScope);
    c_VMArgs p_ExprList(c_ParserNode* chain);
    std::vector<std::string> p_ParamList(c_ParserNode* chain);
    Ref<c_VMValue> p_Declare(const Ref<c_ParserNode>& node);
    // A call of a function that takes numbers, binds local names with var,
    // decides with if and returns a number computed from its parameters and
    // locals, from names and members (this.x, o.x) bound to numbers and from
    // calls of other such functions, made with number arguments, runs in a compiled form without
    // scopes or values; true with its result when it did. False when the call must take the tree walk; nothing has then
    // changed.
    bool p_TryCompiledCall(const c_VMValue& function, const c_VMArgs& arguments, Ref<c_VMValue>* result);
    // The compiled form of a function value, made on first use; null when
    // its body is of another kind.
    static const c_VMCallForm* m_CallFormOf(const c_VMValue& function);
    // Whether a call of the form at this evaluation depth and call depth
    // stays within the bounds of the run.
    static bool m_CallFits(const c_VMCallForm& form, int32_t depth, int32_t calls);

    // ---- names ----
    // The first entry of the name along the chain from this scope to the
    // root, and the scope holding it; null when no scope has the name. A
    // name that no table but the anchor's (a script's own top level) and the
    // root's can hold (top-level functions and variables, built-ins) is
    // looked up in those two, nearer first, without walking the chain, which
    // is as deep as the calls in progress.
    c_VMVar* p_FindInChain(uint32_t hash, std::string_view name, c_VMScope** holder = nullptr) {
        if (c_VMVar* v = m_vars.p_Find(hash, name)) {
            if (holder) *holder = this;
            return v;
        }
        c_VMScope* s = m_parent.get();
        if (s && c_VMVarTable::m_OnlyIn(hash, m_anchor->m_vars, m_root->m_vars)) {
            // Only the anchor and the root can hold it, in that order.
            for (c_VMScope* at : {m_anchor == this ? nullptr : m_anchor, m_root}) {
                if (!at) continue;
                if (c_VMVar* v = at->m_vars.p_Find(hash, name)) {
                    if (holder) *holder = at;
                    return v;
                }
            }
            return nullptr;
        }
        for (; s; s = s->m_parent.get()) {
            if (c_VMVar* v = s->m_vars.p_Find(hash, name)) {
                if (holder) *holder = s;
                return v;
            }
        }
        return nullptr;
    }
    // p_FindInChain for a name node, remembered by the node while this scope
    // looks it up again and no table has changed.
    // A name that only the anchor's or the root's table can hold (a
    // script's top-level function, a built-in) is remembered with that
    // table's stamp as well: it is found there from any scope of a chain
    // with that anchor and root, so the remembered entry holds across calls,
    // whose new scopes change the tables' version at every call.
    c_VMVar* p_FindName(const c_ParserNode* node) {
        if (node->m_siteScope == this && node->m_siteVersion == bb_zuzev_tableVersion) [[likely]]
            return node->m_siteVar;
        return p_FindNameAgain(node);
    }
    c_VMVar* p_FindNameAgain(const c_ParserNode* node);
    // Whether the entry a name node remembers with its holder's stamp is
    // what a lookup from this scope finds now.
    bool p_HolderStillFound(const c_ParserNode* node) const {
        if (!m_parent) return false;
        const c_VMScope* holder = node->m_siteAtRoot ? m_root : m_anchor;
        return &holder->m_vars == node->m_siteHolder && holder->m_vars.p_Stamp() == node->m_siteStamp &&
               c_VMVarTable::m_OnlyIn(node->m_hash, m_anchor->m_vars, m_root->m_vars) &&
               (!node->m_siteAtRoot || !m_anchor->m_vars.p_HasBit(node->m_hash));
    }
    Ref<c_VMValue> p_GetVariable(const std::string& name);
    c_VMVarTable* p_GetVarContainer(const std::string& name);
    Ref<c_VMValue> p_SetVariable2(const std::string& name, const Ref<c_VMValue>& value);
    Ref<c_VMValue> p_SetVariable(const Ref<c_VMValue>& target, const Ref<c_VMValue>& value);
    Ref<c_VMValue> p_LocalAssignment(c_ParserNode* node);
    // resultUsed false: the caller drops the result (an assignment statement).
    Ref<c_VMValue> p_Assignment(c_ParserNode* node, bool resultUsed = true);

    // ---- host bindings ----
    void p_Register(const std::string& name, Ref<c_IVMDelegate> delegate);
    void p_Register2(const std::string& name, Ref<c_VMValue> value);
    void p_RegisterGlobal(const std::string& name, Ref<c_VMValue> value);
    void p_RegisterGlobal2(const std::string& name, Ref<c_IVMDelegate> delegate);

    [[noreturn]] void p_RuntimeErr(const std::string& message);
    void p_WriteToConsole(const Ref<c_VMValue>& value);
    Ref<c_VMValue> p_ObjectStmt(c_ParserNode* node);
    Ref<c_VMValue> p_NewArray(c_ParserNode* node);
    Ref<c_VMValue> p_Reference(c_ParserNode* node);

    void p_RequestBail();
    void p_ClearBailRequest();
    bool p_BailRequested();

    std::string p_Ident(c_ParserNode* node) { return node ? node->m_text : std::string(); }
    static bool m_ValueNull(const Ref<c_VMValue>& v) { return !v || v->m_kind == c_VMValue::m_Null; }
    static bool m_ValueNotNull(const Ref<c_VMValue>& v) { return !m_ValueNull(v); }
    Ref<c_VMValue> p_ThisReturn(c_ParserNode* node);
    Ref<c_VMValue> p_ReturnStmt(c_ParserNode* node);
    Ref<c_VMValue> p_YieldStmt(c_ParserNode* node);
    static std::string m_TypeToText(int32_t kind) { return bb_zuzev_KindText(kind); }

    // ---- operators ----
    // The shared forms: the node's own kind selects the operator.
    Ref<c_VMValue> p_Binary(c_ParserNode* node);
    Ref<c_VMValue> p_Eq(c_ParserNode* node, bool negate = false);
    Ref<c_VMValue> p_Identical(c_ParserNode* node, bool negate = false);
    Ref<c_VMValue> p_BoolAnd(c_ParserNode* node);
    Ref<c_VMValue> p_BoolOr(c_ParserNode* node);
    Ref<c_VMValue> p_Unary(c_ParserNode* node);
    Ref<c_VMValue> p_Step(c_ParserNode* node);
    Ref<c_VMValue> p_TypeCast(c_ParserNode* node);
    // One operation per operator, each taking a node of its own kind.
    Ref<c_VMValue> p_Add24(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_Subtract5(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_Mult(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_Div(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_Modulo(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_IntDiv(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_IntModulo(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_LessThan(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_GreaterThan(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_LessThanEq(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_GreaterThanEq(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_BitwiseAnd(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_BitwiseOr(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_BitwiseXor(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_ArithmeticShiftLeft(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_ArithmeticShiftRight(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_LogicalShiftRight(c_ParserNode* node) { return p_Binary(node); }
    Ref<c_VMValue> p_NotEq(c_ParserNode* node) { return p_Eq(node, true); }
    Ref<c_VMValue> p_NotIdentical(c_ParserNode* node) { return p_Identical(node, true); }
    Ref<c_VMValue> p_Negate(c_ParserNode* node) { return p_Unary(node); }
    Ref<c_VMValue> p_BoolNot(c_ParserNode* node) { return p_Unary(node); }
    Ref<c_VMValue> p_BitwiseNot(c_ParserNode* node) { return p_Unary(node); }
    Ref<c_VMValue> p_PreIncrement(c_ParserNode* node) { return p_Step(node); }
    Ref<c_VMValue> p_PreDecrement(c_ParserNode* node) { return p_Step(node); }
    Ref<c_VMValue> p_PostIncrement(c_ParserNode* node) { return p_Step(node); }
    Ref<c_VMValue> p_PostDecrement(c_ParserNode* node) { return p_Step(node); }
    static int32_t m_Lsr(int32_t v, int32_t n);

    // ---- members, elements, strings ----
    Ref<c_VMValue> p_ScopeAccessor(c_ParserNode* node, bool create);
    Ref<c_VMValue> p_ArrayAccessor(c_ParserNode* node, c_VMScope* objectScope);
    Ref<c_VMValue> p_Contains9(c_ParserNode* node);
    Ref<c_VMValue> p_StrMethod(const std::string& text, c_ParserNode* callNode);
    Ref<c_VMValue> p_InvokeObject(c_ParserNode* callNode, c_IVMObjectInterface* object);

    // ---- statements ----
    Ref<c_VMValue> p_IfStmt(c_ParserNode* node);
    Ref<c_VMValue> p_WhileStmt(c_ParserNode* node);
    Ref<c_VMValue> p_ForStmt(c_ParserNode* node);
    // Runs a for loop whose header is set up (or a while loop), when its
    // test compares pure numbers, its update steps names with ++ or -- and
    // its body assigns operations on pure numbers to names, and every name it
    // touches holds a number the tree walk would store into or step in place:
    // the loop runs to its end on those values, with the tree walk's steps,
    // stores and errors. header is the scope its test reads names from (a
    // while loop's body). False when it must be walked; nothing has changed.
    bool p_TryCompiledLoop(c_ParserNode* node, c_VMScope* header, c_VMScope* body);
    std::vector<Ref<c_ParserNode>> p_ForExprListNodes(c_ParserNode* chain);
    Ref<c_VMValue> p_ForEachStmt(c_ParserNode* node);
    void p_DeleteStmt(c_ParserNode* node);

    bool p_IsSuspended() const { return m_resumeAt || m_suspended; }

    // The number an operand would give when reading it has no effect at all
    // (a number literal, or a name bound to a number); false otherwise.
    bool p_PlainNumber(const c_ParserNode* node, float* out);
    // The number of an operand built only from plain numbers and operators
    // on them, computed without making values; false otherwise.
    // ownStep false: the caller has counted the operand's own evaluation step.
    bool p_PureNumber(const c_ParserNode* node, float* out, bool ownStep = true);
    // The same, walking the tree (operands too large to compile, runs near
    // the depth bound).
    bool p_PureNumberWalk(const c_ParserNode* node, float* out, bool ownStep = true);
    // Runs a compiled pure number operand (a c_VMNumProgram).
    bool p_RunNumber(const void* program, float* out);
    // The number element of an array read by a bound name and a pure index.
    bool p_PlainElement(const c_ParserNode* node, float* out);
    // Stores the number of a plain-number operation into the unshared plain
    // number bound to the target name; false when that does not apply.
    bool p_StoreNumberInPlace(const c_ParserNode* target, const c_ParserNode* source);
    // A comparison of two such operands, decided without making values.
    bool p_PlainComparison(const c_ParserNode* node, bool* out);
    // Whether reading the name finds a value (and so declares nothing).
    bool p_Bound(const c_ParserNode* name);
    // Evaluates for effect only (the parts of a for header).
    void p_EvalDropped(const Ref<c_ParserNode>& node);
    // The truth of an if (loop false) or while/for (loop true) condition.
    bool p_Test(const Ref<c_ParserNode>& node, bool loop);

    // Collector hooks.
    c_Object* p_GcObject() override { return this; }
    void p_GcEdges(std::vector<c_VMValue*>& values, std::vector<c_VMCollectable*>& containers) override;
    void p_GcClear() override;

private:
    Ref<c_VMValue> p_ExecList();
    Ref<c_VMValue> p_Lookup(uint32_t hash, const std::string& name, c_VMVarTable** container);
    Ref<c_VMValue> p_ReadName(c_ParserNode* node);
    // Binds an already prepared value (see bb_zuzev_Prepare).
    // site: the name node the assignment is written with, whose remembered
    // lookup is used (null for a name given by the host).
    Ref<c_VMValue> p_SetVariableHashed(uint32_t hash, const std::string& name, Ref<c_VMValue> fresh,
                                       const c_ParserNode* site = nullptr);
    Ref<c_VMValue> p_CallWith(const Ref<c_VMValue>& function, c_VMArgs& arguments, bool owned);
    Ref<c_VMValue> p_CallOverload(const Ref<c_VMValue>& left, const char* name, const Ref<c_VMValue>& right,
                                  bool hasRight, const std::string& missing);
    c_VMScope* p_Root();
};

// Prepares a value for binding at a copy point: no value becomes a new null,
// a value marked by "&" loses its mark and is used itself, anything else is
// copied.
Ref<c_VMValue> bb_zuzev_Prepare(const Ref<c_VMValue>& value);
// The same for a value the caller gives up: when nothing else holds it, it is
// used itself instead of a copy that could not be told apart from it.
Ref<c_VMValue> bb_zuzev_PrepareOwned(Ref<c_VMValue>&& value);
