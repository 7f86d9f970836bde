// Calls of small number functions, run without scopes or value objects.
//
// Most functions that scripts call over and over (recursive helpers, clamps,
// curves, distances) take numbers, bind a few local names with var, decide
// with if and return a number computed from their parameters and locals and
// from calls of other such functions. A call of one makes, through the tree
// walk, a scope with its table, a value per argument, local and result, and
// an argument list, and dispatches every node again. Such a function is
// compiled once, when it is first called, into flat number programs, and a
// call of it with number arguments runs that form: parameters and locals are
// numbers on the C++ stack (a local is the call's own from its declaration
// on, for the call and the functions it calls), other names are read through
// the remembered lookups of the scope that made the call, members (this.x,
// o.x) inside operations are read as numbers as the tree walk reads them
// there, and nested calls of such functions stay in the compiled form.
//
// The compiled run is a guess that the call stays inside that form: it has
// no effect but its steps and bytes until it ends, so when it meets anything
// else (a name that is not a number, a host function, a division by 0, a
// bound of the run) it stops, gives them back and the call runs through the
// tree walk from the start, which reports any error where it always has. A
// function whose guess failed on its own terms is not tried again. Steps and
// the bytes of new entries are counted exactly as the tree walk counts them,
// so a run's budget ends at the same point whichever way its calls ran.
#include <algorithm>
#include <memory>

#include "script/numberops.h"
#include "script/scope.h"

namespace {

constexpr int32_t kMaxParams = 8;
// Parameters and local names together.
constexpr int32_t kMaxSlots = 16;
constexpr int32_t kMaxStack = 32;
// Depth kept free below the bound beyond what a body is worked out to reach.
constexpr int32_t kDepthMargin = 2;
// The deepest expression or statement nesting compiled, below the body.
constexpr int32_t kMaxNesting = 64;
const std::string kArgumentsName = "arguments";

uint64_t nameBit(uint32_t hash) { return uint64_t(1) << (hash >> 26); }

bool isKind(const c_ParserNode* n, int32_t kind) { return n && n->m_kind == kind; }

// The tree walk hands == and != to its equality, the other pure operators
// to its two-operand arithmetic.
bool equalityKind(int32_t kind) { return kind == c_eNode::m_EqualTo || kind == c_eNode::m_NotEqualTo; }
bool comparisonKind(int32_t kind) { return kind >= c_eNode::m_GreaterThan && kind <= c_eNode::m_NotEqualTo; }

struct Op {
    enum Code : uint8_t { kConst, kParam, kOuter, kMember, kNegate, kBinary, kCall };
    Code code;
    int32_t kind = 0;
    float number = 0.0f;
    int32_t index = 0;                       // kParam: the parameter or local; kCall: the argument count
    int32_t depth = 0;                       // kCall: the call node's evaluation depth below the body's caller
    const c_ParserNode* node = nullptr;      // kOuter: the name; kMember: the object's; kCall: the callee's
    const c_ParserNode* member = nullptr;    // kMember: the member's name
    c_VMNumberOp op = c_VMNumberOp::kOther;  // kBinary
};

struct Program {
    std::vector<Op> ops;
};

struct Block;

// A branch of an if: nothing, a return of a literal or a parameter (which
// the tree walk runs without the branch's scope), or a statement list.
struct Branch {
    enum Mode : uint8_t { kNone, kShortcut, kList };
    Mode mode = kNone;
    Op leaf{Op::kConst};
    std::unique_ptr<Block> list;
};

struct Statement {
    bool isReturn = false;
    // A local name bound (var) to the value of expr: its slot, and whether
    // the statement adds it to the call's table (the first var of the name).
    int32_t local = -1;
    bool declares = false;
    Program expr;       // the returned value, the condition, or the value bound
    int64_t steps = 0;  // the statement's own step and those of its expression, calls' bodies aside
    Branch then, otherwise;
};

struct Block {
    std::vector<Statement> statements;
};

}  // namespace

// The compiled form of one function body.
class c_VMCallForm : public c_Object {
public:
    Ref<const c_VMParams> m_params;  // the parameters it was compiled for, kept for the comparison below
    c_ParserNode* m_body = nullptr;  // the body, whose call state this is
    int32_t m_paramCount = 0;
    // Names declared with var in the body's own list, in the order they are
    // first declared; their slots follow the parameters'.
    std::vector<const c_ParserNode*> m_locals;
    uint64_t m_nameBits = 0;  // the bits of the parameters' and the locals' names
    int32_t m_maxDepth = 0;   // evaluation depth the body reaches below its caller, calls aside
    Block m_block;
};

namespace {

// Builds the compiled form; false when the body has anything else in it.
class Compiler {
public:
    Compiler(c_VMCallForm& form, const c_VMParams* params) : m_form(form), m_params(params) {}

    bool p_List(const c_ParserNode* list, int32_t level, Block* out) {
        const int32_t outerLevel = m_level;
        m_level = level;
        const bool ok = p_Statements(list, level, out);
        m_level = outerLevel;
        return ok;
    }

private:
    bool p_Statements(const c_ParserNode* list, int32_t level, Block* out) {
        for (const c_ParserNode* n = list; n; n = n->m_second.get()) {
            const c_ParserNode* content = n->m_first.get();
            if (!content) return false;
            Statement s;
            s.steps = 1;
            if (content->m_kind == c_eNode::m_Return) {
                const c_ParserNode* e = content->m_first.get();
                // A name returned is the very value it is bound to, which a
                // number made here could not stand for; a parameter's or a
                // local's value is the call's own.
                if (!e || (e->m_kind == c_eNode::m_Ident && p_Slot(e) < 0)) return false;
                s.isReturn = true;
                if (!p_Root(e, level + 1, &s.expr)) return false;
                s.steps += p_EvalSteps(e);
            } else if (content->m_kind == c_eNode::m_If) {
                const c_ParserNode* condition = content->m_first.get();
                const c_ParserNode* block = content->m_second.get();
                if (!condition || !isKind(block, c_eNode::m_IfBlock)) return false;
                // A comparison of pure numbers is decided for its operators'
                // steps; anything else is evaluated.
                const bool decided = comparisonKind(condition->m_kind) && p_Pure(condition);
                if (!p_Root(condition, level + 1, &s.expr, decided)) return false;
                s.steps += decided ? bb_zuzev_OperatorCount(condition) : p_EvalSteps(condition);
                if (!p_Branch(block->m_first.get(), level, &s.then)) return false;
                if (!p_Branch(block->m_second.get(), level, &s.otherwise)) return false;
            } else if (content->m_kind == c_eNode::m_ScopeVariable && level == 1) {
                // var name = value, in the call's own table. The value is
                // bound itself: a lone name would share its value.
                const c_ParserNode* name = content->m_first.get();
                const c_ParserNode* e = content->m_second.get();
                if (!isKind(name, c_eNode::m_Ident) || name->m_text == kArgumentsName || !e ||
                    e->m_kind == c_eNode::m_Ident)
                    return false;
                if (!p_Root(e, level + 1, &s.expr)) return false;
                s.steps += p_EvalSteps(e);
                s.local = p_Slot(name);
                if (s.local < 0) {
                    // A name read from the callers before its declaration
                    // would be found elsewhere then: not compiled.
                    for (const c_ParserNode* outer : m_outerNames)
                        if (outer->m_hash == name->m_hash && outer->m_text == name->m_text) return false;
                    if (m_form.m_paramCount + static_cast<int32_t>(m_form.m_locals.size()) >= kMaxSlots) return false;
                    m_form.m_locals.push_back(name);
                    m_form.m_nameBits |= nameBit(name->m_hash);
                    s.local = p_Slot(name);
                    s.declares = true;
                }
            } else {
                return false;
            }
            out->statements.push_back(std::move(s));
        }
        return true;
    }

    c_VMCallForm& m_form;
    const c_VMParams* m_params;
    int32_t m_level = 0;  // the statement list being compiled (1: the body's own)
    // Names read from the callers' scopes (not parameters or locals declared
    // before the read).
    std::vector<const c_ParserNode*> m_outerNames;

    // The slot of a parameter or of a local declared so far; -1 for others.
    int32_t p_Slot(const c_ParserNode* name) const {
        for (int32_t i = 0; i < m_form.m_paramCount; ++i)
            if (m_params->m_hashes[i] == name->m_hash && m_params->m_names[i] == name->m_text) return i;
        for (size_t i = 0; i < m_form.m_locals.size(); ++i)
            if (m_form.m_locals[i]->m_hash == name->m_hash && m_form.m_locals[i]->m_text == name->m_text)
                return m_form.m_paramCount + static_cast<int32_t>(i);
        return -1;
    }

    bool p_Branch(const c_ParserNode* list, int32_t level, Branch* out) {
        if (!list) return true;
        // The shortcut's own level and the leaf's read below it.
        m_form.m_maxDepth = std::max(m_form.m_maxDepth, level + 2);
        const c_ParserNode* first = list->m_first.get();
        if (isKind(first, c_eNode::m_Return)) {
            const c_ParserNode* e = first->m_first.get();
            if (isKind(e, c_eNode::m_Float)) {
                out->mode = Branch::kShortcut;
                out->leaf = Op{Op::kConst, 0, e->m_number};
                return true;
            }
            if (isKind(e, c_eNode::m_Ident) && p_Slot(e) >= 0) {
                out->mode = Branch::kShortcut;
                out->leaf = Op{Op::kParam, 0, 0.0f, p_Slot(e)};
                return true;
            }
        }
        out->mode = Branch::kList;
        out->list = std::make_unique<Block>();
        return p_List(list, level + 1, out->list.get());
    }

    // A statement's expression, whose stack must fit the runner's.
    bool p_Root(const c_ParserNode* n, int32_t depth, Program* out, bool inPure = false) {
        return p_Expression(n, depth, out, inPure) && p_Height(*out) <= kMaxStack;
    }

    // Appends the postfix ops of an expression whose root the tree walk
    // evaluates at the given depth below the body's caller. inPure: the
    // expression is part of an operand the tree walk computes as one pure
    // number, where members of this and of named objects are read as numbers.
    bool p_Expression(const c_ParserNode* n, int32_t depth, Program* out, bool inPure = false) {
        // Deeply nested expressions are left to the tree walk, which keeps
        // compiling shallow and its recursion bounded.
        if (!n || depth > kMaxNesting) return false;
        m_form.m_maxDepth = std::max(m_form.m_maxDepth, depth + 1);
        const int32_t kind = n->m_kind;
        switch (kind) {
        case c_eNode::m_Float: out->ops.push_back(Op{Op::kConst, kind, n->m_number}); break;
        case c_eNode::m_Ident: {
            if (n->m_text == kArgumentsName) return false;
            const int32_t slot = p_Slot(n);
            if (slot >= 0) {
                out->ops.push_back(Op{Op::kParam, kind, 0.0f, slot});
            } else {
                out->ops.push_back(Op{Op::kOuter, kind, 0.0f, 0, 0, n});
                m_outerNames.push_back(n);
            }
            break;
        }
        case c_eNode::m_Negate:
            if (!p_Expression(n->m_first.get(), depth + 1, out, inPure)) return false;
            out->ops.push_back(Op{Op::kNegate, kind});
            break;
        case c_eNode::m_ScopeAccessor:
            if (!inPure || !p_MemberRead(n, out)) return false;
            // The read takes two levels of depth.
            m_form.m_maxDepth = std::max(m_form.m_maxDepth, depth + 2);
            break;
        case c_eNode::m_FuncCall: {
            const c_ParserNode* callee = n->m_first.get();
            // A parameter or local called is a number, never a function.
            if (!isKind(callee, c_eNode::m_Ident) || callee->m_text == kArgumentsName || p_Slot(callee) >= 0)
                return false;
            m_outerNames.push_back(callee);
            int32_t count = 0;
            if (isKind(n->m_second.get(), c_eNode::m_ArgumentList)) {
                for (const c_ParserNode* a = n->m_second.get(); a; a = a->m_second.get()) {
                    if (!p_Expression(a->m_first.get(), depth + 1, out)) return false;
                    ++count;
                }
            }
            out->ops.push_back(Op{Op::kCall, kind, 0.0f, count, depth, callee});
            break;
        }
        default: {
            if (!bb_zuzev_PureOperator(kind)) return false;
            // Equality evaluates its operands apart; the other operators
            // compute a pure operand whole.
            const bool pure = inPure || (!equalityKind(kind) && p_Pure(n));
            if (!p_Expression(n->m_first.get(), depth + 1, out, pure)) return false;
            if (!p_Expression(n->m_second.get(), depth + 1, out, pure)) return false;
            Op op{Op::kBinary, kind};
            op.op = bb_zuzev_NumberOpOf(kind);
            out->ops.push_back(op);
            break;
        }
        }
        return true;
    }

    static int32_t p_Height(const Program& p) {
        int32_t height = 0, most = 0;
        for (const Op& op : p.ops) {
            switch (op.code) {
            case Op::kConst:
            case Op::kParam:
            case Op::kOuter:
            case Op::kMember: ++height; break;
            case Op::kNegate: break;
            case Op::kCall: height += 1 - op.index; break;
            case Op::kBinary: --height; break;
            }
            most = std::max(most, height);
        }
        return most;
    }

    // this.x reads x as the scope above the one running reads it: the
    // callers' scopes from the body's own list, the call's own names first
    // from a branch's list (whose scope is the one running). o.x reads the
    // member of the object a name holds.
    bool p_MemberRead(const c_ParserNode* n, Program* out) {
        const c_ParserNode* left = n->m_first.get();
        const c_ParserNode* member = n->m_second.get();
        if (!left || !isKind(member, c_eNode::m_Ident) || member->m_text == kArgumentsName) return false;
        if (left->m_kind == c_eNode::m_This) {
            const int32_t slot = m_level > 1 ? p_Slot(member) : -1;
            if (slot >= 0) {
                out->ops.push_back(Op{Op::kParam, n->m_kind, 0.0f, slot});
            } else {
                out->ops.push_back(Op{Op::kOuter, n->m_kind, 0.0f, 0, 0, member});
                m_outerNames.push_back(member);
            }
            return true;
        }
        // A parameter or local holds a number, never an object.
        if (left->m_kind != c_eNode::m_Ident || left->m_text == kArgumentsName || p_Slot(left) >= 0) return false;
        m_outerNames.push_back(left);
        Op op{Op::kMember, n->m_kind, 0.0f, 0, 0, left};
        op.member = member;
        out->ops.push_back(op);
        return true;
    }

    // No call anywhere in it: the tree walk computes it as one pure number
    // operand. An expression nested deeper than is compiled gives false
    // without being followed further: it is not compiled whatever the answer.
    static bool p_Pure(const c_ParserNode* n, int32_t level = 0) {
        if (!n) return true;
        if (n->m_kind == c_eNode::m_FuncCall || level > kMaxNesting) return false;
        if (n->m_kind == c_eNode::m_Float || n->m_kind == c_eNode::m_Ident) return true;
        return p_Pure(n->m_first.get(), level + 1) && p_Pure(n->m_second.get(), level + 1);
    }

    // The steps the tree walk counts for evaluating the expression, apart
    // from the bodies of the functions it calls. Only asked of expressions
    // that compiled, which are nested no deeper than kMaxNesting.
    static int64_t p_EvalSteps(const c_ParserNode* n) {
        const int32_t kind = n->m_kind;
        switch (kind) {
        case c_eNode::m_Float:
        case c_eNode::m_Ident: return 1;
        case c_eNode::m_Negate: return 1 + p_EvalSteps(n->m_first.get());
        case c_eNode::m_FuncCall: {
            int64_t steps = 2;  // the call and the callee's name
            if (isKind(n->m_second.get(), c_eNode::m_ArgumentList))
                for (const c_ParserNode* a = n->m_second.get(); a; a = a->m_second.get())
                    steps += p_EvalSteps(a->m_first.get());
            return steps;
        }
        default: break;
        }
        if (equalityKind(kind)) return 1 + p_EvalSteps(n->m_first.get()) + p_EvalSteps(n->m_second.get());
        if (p_Pure(n)) return bb_zuzev_OperatorCount(n);
        // Literal operands of an operator are read without being evaluated.
        int64_t steps = 1;
        for (const c_ParserNode* operand : {n->m_first.get(), n->m_second.get()})
            if (!isKind(operand, c_eNode::m_Float)) steps += p_EvalSteps(operand);
        return steps;
    }
};

// How a compiled run ended.
enum Outcome { kValue, kNoValue, kStopped };

// One call in progress.
struct Frame {
    const c_VMCallForm* form;
    float* slots;  // the parameters, then the locals
    const Frame* caller;
    uint64_t names;        // the bits of the parameter and local names of this frame and its callers
    int32_t depth;         // the evaluation depth at the call
    int32_t calls;         // the call depth inside it
    int32_t declared = 0;  // the locals its table holds so far
};

class Runner {
public:
    explicit Runner(c_VMScope* base) : m_base(base) {}
    // The run stopped on the budget of steps or of bytes made, which the
    // tree walk runs out of as well.
    bool m_outOfBudget = false;

    Outcome p_Run(Frame& f, float* out) { return p_List(f.form->m_block, f, out); }

    // A guess that failed on the function's own terms: none of the
    // functions in progress is tried again.
    void p_GiveUp(const Frame& f) {
        for (const Frame* at = &f; at; at = at->caller) at->form->m_body->m_compiledState = VM_FORM_TREE_ONLY;
    }

private:
    c_VMScope* m_base;

    bool p_Charge(int64_t steps) {
        if ((bb_zuzev_run.m_stepsLeft -= steps) >= 0) return true;
        m_outOfBudget = true;
        return false;
    }

    Outcome p_List(const Block& block, Frame& f, float* out) {
        for (const Statement& s : block.statements) {
            if (!p_Charge(s.steps)) return kStopped;
            if (s.isReturn) return p_Expression(s.expr, f, out) ? kValue : kStopped;
            if (s.local >= 0) {
                if (!p_Expression(s.expr, f, &f.slots[s.local])) return kStopped;
                if (s.declares) {
                    // The new entry of the call's table, as the tree walk counts it.
                    const c_ParserNode* name = f.form->m_locals[static_cast<size_t>(f.declared)];
                    if ((bb_zuzev_run.m_bytesLeft -= 64 + static_cast<int64_t>(name->m_text.size())) < 0) {
                        m_outOfBudget = true;
                        return kStopped;
                    }
                    ++f.declared;
                }
                continue;
            }
            float condition;
            if (!p_Expression(s.expr, f, &condition)) return kStopped;
            const Branch& branch = bb_zuzev_IntPart(condition) != 0 ? s.then : s.otherwise;
            switch (branch.mode) {
            case Branch::kNone: continue;
            case Branch::kShortcut:
                if (!p_Charge(2)) return kStopped;
                *out = branch.leaf.code == Op::kParam ? f.slots[branch.leaf.index] : branch.leaf.number;
                return kValue;
            case Branch::kList:
                if (Outcome o = p_List(*branch.list, f, out); o != kNoValue) return o;
                continue;
            }
        }
        return kNoValue;
    }

    // A name that is not the frame's own: a parameter or a local declared so
    // far of a call in progress, or whatever the calling scope's chain binds
    // it to.
    const c_VMVar* p_Outer(const Frame& f, const c_ParserNode* name, const float** param) {
        const uint64_t bit = nameBit(name->m_hash);
        for (const Frame* at = f.caller; at && (at->names & bit); at = at->caller) {
            const c_VMParams* params = at->form->m_params.get();
            for (int32_t i = 0; i < at->form->m_paramCount; ++i) {
                if (params->m_hashes[i] == name->m_hash && params->m_names[i] == name->m_text) {
                    *param = &at->slots[i];
                    return nullptr;
                }
            }
            for (int32_t i = 0; i < at->declared; ++i) {
                const c_ParserNode* local = at->form->m_locals[static_cast<size_t>(i)];
                if (local->m_hash == name->m_hash && local->m_text == name->m_text) {
                    *param = &at->slots[at->form->m_paramCount + i];
                    return nullptr;
                }
            }
        }
        *param = nullptr;
        return m_base->p_FindName(name);
    }

    bool p_Expression(const Program& program, const Frame& f, float* out) {
        float stack[kMaxStack];
        int32_t top = 0;
        for (const Op& op : program.ops) {
            switch (op.code) {
            case Op::kConst: stack[top++] = op.number; continue;
            case Op::kParam: stack[top++] = f.slots[op.index]; continue;
            case Op::kOuter: {
                const float* param;
                const c_VMVar* v = p_Outer(f, op.node, &param);
                if (param) {
                    stack[top++] = *param;
                    continue;
                }
                const c_VMValue* value = v ? v->m_value.get() : nullptr;
                if (!value || value->m_kind != c_VMValue::m_Float) return p_Fail(f);
                stack[top++] = value->m_number;
                continue;
            }
            case Op::kMember: {
                const float* param;
                const c_VMVar* v = p_Outer(f, op.node, &param);
                const c_VMValue* object = v ? v->m_value.get() : nullptr;
                if (param || !object || object->m_kind != c_VMValue::m_Scope || !object->m_scope) return p_Fail(f);
                const c_VMVar* entry = object->m_scope->m_vars.p_Find(op.member->m_hash, op.member->m_text);
                const c_VMValue* value = entry ? entry->m_value.get() : nullptr;
                if (!value || value->m_kind != c_VMValue::m_Float) return p_Fail(f);
                stack[top++] = value->m_number;
                continue;
            }
            case Op::kNegate: stack[top - 1] = -stack[top - 1]; continue;
            case Op::kCall: {
                top -= op.index;
                if (!p_Call(op, f, &stack[top], &stack[top])) return false;
                ++top;
                continue;
            }
            case Op::kBinary: {
                --top;
                const float y = stack[top];
                // The tree walk reports the division by 0.
                if (op.op >= c_VMNumberOp::kModulo && bb_zuzev_DividesByZero(op.kind, y)) return p_Fail(f);
                stack[top - 1] = bb_zuzev_ApplyNumberOp(op.op, op.kind, stack[top - 1], y);
                continue;
            }
            }
        }
        *out = stack[0];
        return true;
    }

    bool p_Fail(const Frame& f) {
        p_GiveUp(f);
        return false;
    }

    bool p_Call(const Op& op, const Frame& f, const float* arguments, float* out) {
        const float* param;
        const c_VMVar* v = p_Outer(f, op.node, &param);
        // A parameter is a number, never a function; an unbound name would be
        // declared by the read.
        if (param || !v || !v->m_value) return p_Fail(f);
        const c_VMCallForm* form = c_VMScope::m_CallFormOf(*v->m_value);
        if (!form || form->m_paramCount != op.index) return p_Fail(f);
        float slots[kMaxSlots];
        std::copy(arguments, arguments + op.index, slots);
        Frame inner{form, slots, &f, f.names | form->m_nameBits, f.depth + op.depth, f.calls + 1};
        if (!c_VMScope::m_CallFits(*form, inner.depth, inner.calls)) return false;
        switch (p_Run(inner, out)) {
        case kValue: return true;
        case kNoValue: return p_Fail(f);  // nothing to compute with
        case kStopped: return false;
        }
        return false;
    }
};

}  // namespace

const c_VMCallForm* c_VMScope::m_CallFormOf(const c_VMValue& function) {
    if (function.m_kind != c_VMValue::m_Func) return nullptr;
    c_ParserNode* body = function.m_body.get();
    const c_VMParams* params = function.m_params.get();
    const int32_t count = params ? static_cast<int32_t>(params->m_names.size()) : 0;
    if (!body) return nullptr;  // an empty body runs no statement at all: not worth a form
    if (body->m_compiledState == VM_FORM_UNTRIED) {
        body->m_compiledState = VM_FORM_TREE_ONLY;
        if (count > kMaxParams || (params && !params->m_distinct)) return nullptr;
        auto form = bb_New<c_VMCallForm>();
        form->m_params = function.m_params;
        form->m_body = body;
        form->m_paramCount = count;
        for (int32_t i = 0; i < count; ++i) form->m_nameBits |= nameBit(params->m_hashes[i]);
        if (!Compiler(*form, params).p_List(body, 1, &form->m_block)) return nullptr;
        form->m_maxDepth += kDepthMargin;
        body->m_compiled = std::move(form);
        body->m_compiledState = VM_FORM_COMPILED;
    }
    if (body->m_compiledState != VM_FORM_COMPILED) return nullptr;
    const auto* form = static_cast<const c_VMCallForm*>(body->m_compiled.get());
    // A function value made with other parameters for the same body.
    return form->m_params.get() == params ? form : nullptr;
}

bool c_VMScope::m_CallFits(const c_VMCallForm& form, int32_t depth, int32_t calls) {
    if (bb_zuzev_run.m_untrusted &&
        (calls > bb_zuzev_run.m_limits.m_maxCallDepth || form.m_paramCount > bb_zuzev_run.m_limits.m_maxArrayLength))
        return false;
    return depth + form.m_maxDepth <= VM_MAX_EVAL_DEPTH;
}

bool c_VMScope::p_TryCompiledCall(const c_VMValue& function, const c_VMArgs& arguments, Ref<c_VMValue>* result) {
    if (!bb_zuzev_compiledCalls || bb_zuzev_run.m_treeCallsOnly) return false;
    const c_VMCallForm* form = m_CallFormOf(function);
    if (!form || static_cast<size_t>(form->m_paramCount) != arguments.size()) return false;
    float slots[kMaxSlots];
    for (int32_t i = 0; i < form->m_paramCount; ++i) {
        const c_VMValue* a = arguments[static_cast<size_t>(i)].get();
        // A marked value would be bound itself, shared with the caller.
        if (!a || !bb_zuzev_BareNumber(*a)) return false;
        slots[i] = a->m_number;
    }
    Frame frame{form, slots, nullptr, form->m_nameBits, bb_zuzev_run.m_evalDepth, bb_zuzev_run.m_callDepth + 1};
    if (!m_CallFits(*form, frame.depth, frame.calls)) return false;
    const int64_t stepsBefore = bb_zuzev_run.m_stepsLeft;
    const int64_t bytesBefore = bb_zuzev_run.m_bytesLeft;
    Runner runner(this);
    float x = 0.0f;
    switch (runner.p_Run(frame, &x)) {
    case kValue: *result = c_VMValue::m_CreateFloat(x); return true;
    case kNoValue: result->reset(); return true;
    case kStopped: break;
    }
    bb_zuzev_run.m_stepsLeft = stepsBefore;
    bb_zuzev_run.m_bytesLeft = bytesBefore;
    // The tree walk will run out as well: no call of this run is worth
    // guessing again.
    if (runner.m_outOfBudget) bb_zuzev_run.m_treeCallsOnly = true;
    return false;
}
