// For and while loops over number variables, run as a compiled form.
//
// The inner loops of scripts mostly count a variable up to a bound and
// accumulate into other variables: every name they touch holds a number,
// and every statement stores a number computed from numbers. Such a loop
// is compiled once into flat number programs over a small table of the
// values its names are bound to. When it starts, each name is looked up
// once; if every one holds a number as the tree walk would use it (stored
// into in place, stepped in place), the loop runs on those values directly:
// nothing else can run while it does, so no name can be bound anew and no
// value can change kind. Steps, the order of the stores and any error are
// those of the tree walk, pass for pass, so a budget or a division by 0 ends
// the loop at the same point with the same values stored.
#include "script/numberops.h"
#include "script/scope.h"

namespace {

constexpr int32_t kMaxStack = 24;
constexpr int32_t kMaxNames = 16;
// Depth kept free below the bound beyond what the loop is worked out to reach.
constexpr int32_t kDepthMargin = 2;
// The deepest operand nesting compiled.
constexpr int32_t kMaxNesting = 64;

struct Op {
    enum Code : uint8_t { kConst, kName, kNegate, kBinary };
    Code code;
    int32_t kind = 0;
    float number = 0.0f;
    int32_t name = 0;                        // kName: the entry of the loop's name table
    c_VMNumberOp op = c_VMNumberOp::kOther;  // kBinary
};

struct Program {
    std::vector<Op> ops;
    int64_t steps = 0;  // the steps of the whole statement or test
};

struct Store {
    int32_t name;
    Program value;
};

}  // namespace

class c_VMLoopForm : public c_Object {
public:
    // One node per name the loop reads or writes.
    std::vector<const c_ParserNode*> m_names;
    std::vector<uint8_t> m_stored;   // names stored into by a statement
    std::vector<uint8_t> m_stepped;  // names stepped by the header
    Program m_test;
    int64_t m_firstTestSteps = 0;
    std::vector<Store> m_stores;
    std::vector<std::pair<int32_t, float>> m_steps;  // the header's steps: name and change
    int32_t m_depth = 0;                             // evaluation depth the tree walk reaches below the loop

    // A for loop, or a while loop (a test and a body, no update).
    bool p_Compile(const c_ParserNode* node) {
        const c_ParserNode* condition = nullptr;
        const c_ParserNode* update = nullptr;
        if (node->m_kind == c_eNode::m_While) {
            condition = node->m_first.get();
        } else {
            c_ParserNode* header = node->m_first.get();
            const c_ParserNode* test = header && header->m_second ? header->m_second->m_first.get() : nullptr;
            condition = test ? test->m_first.get() : nullptr;
            if (test && header->m_second->m_second) update = header->m_second->m_second->m_first.get();
        }
        // The test: a comparison of pure numbers, decided for its operators'
        // steps, after a step of the loop's own (a while loop's first test
        // has none).
        if (!condition || condition->m_kind < c_eNode::m_GreaterThan || condition->m_kind > c_eNode::m_NotEqualTo)
            return false;
        int32_t height = 0;
        if (!p_Root(condition, &m_test, &height)) return false;
        m_test.steps = 1 + bb_zuzev_OperatorCount(condition);
        m_firstTestSteps = node->m_kind == c_eNode::m_While ? m_test.steps - 1 : m_test.steps;
        m_depth = height + 1;
        // The update: names stepped by ++ and --, one step each.
        for (const c_ParserNode* e = update; e; e = e->m_second.get()) {
            const c_ParserNode* step = e->m_first.get();
            if (!step || step->m_kind < c_eNode::m_PreIncrement || step->m_kind > c_eNode::m_PostDecrement ||
                !step->m_first || step->m_first->m_kind != c_eNode::m_Ident)
                return false;
            const bool up = step->m_kind == c_eNode::m_PreIncrement || step->m_kind == c_eNode::m_PostIncrement;
            const int32_t name = p_Name(step->m_first.get());
            if (name < 0) return false;
            m_stepped[static_cast<size_t>(name)] = 1;
            m_steps.emplace_back(name, up ? 1.0f : -1.0f);
        }
        // The body: names assigned an operation on pure numbers.
        for (const c_ParserNode* s = node->m_second.get(); s; s = s->m_second.get()) {
            const c_ParserNode* a = s->m_first.get();
            if (!a || a->m_kind != c_eNode::m_Assignment || !a->m_first || a->m_first->m_kind != c_eNode::m_Ident)
                return false;
            const c_ParserNode* source = a->m_second.get();
            // A lone literal or name is bound, not stored in place.
            if (!source || (!bb_zuzev_PureOperator(source->m_kind) && source->m_kind != c_eNode::m_Negate))
                return false;
            Store store;
            store.name = p_Name(a->m_first.get());
            if (store.name < 0 || !p_Root(source, &store.value, &height)) return false;
            store.value.steps = 1 + bb_zuzev_OperatorCount(source);
            m_stored[static_cast<size_t>(store.name)] = 1;
            // The statement list's level and the in-place store's below it.
            m_depth = std::max(m_depth, height + 2);
            m_stores.push_back(std::move(store));
        }
        m_depth += kDepthMargin;
        return true;
    }

private:
    int32_t p_Name(const c_ParserNode* n) {
        if (n->m_text == "arguments") return -1;
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i]->m_hash == n->m_hash && m_names[i]->m_text == n->m_text) return static_cast<int32_t>(i);
        if (m_names.size() >= static_cast<size_t>(kMaxNames)) return -1;
        m_names.push_back(n);
        m_stored.push_back(0);
        m_stepped.push_back(0);
        return static_cast<int32_t>(m_names.size() - 1);
    }

    // Appends the postfix ops; *height gets the tree's height. Deeply nested
    // operands are left to the tree walk, which keeps compiling shallow.
    bool p_Expression(const c_ParserNode* n, Program* out, int32_t* height, int32_t level = 0) {
        if (!n || level > kMaxNesting) return false;
        const int32_t kind = n->m_kind;
        int32_t left = 0, right = 0;
        if (kind == c_eNode::m_Float) {
            out->ops.push_back(Op{Op::kConst, kind, n->m_number});
        } else if (kind == c_eNode::m_Ident) {
            const int32_t name = p_Name(n);
            if (name < 0) return false;
            out->ops.push_back(Op{Op::kName, kind, 0.0f, name});
        } else if (kind == c_eNode::m_Negate) {
            if (!p_Expression(n->m_first.get(), out, &left, level + 1)) return false;
            out->ops.push_back(Op{Op::kNegate, kind});
        } else if (bb_zuzev_PureOperator(kind)) {
            if (!p_Expression(n->m_first.get(), out, &left, level + 1)) return false;
            if (!p_Expression(n->m_second.get(), out, &right, level + 1)) return false;
            Op op{Op::kBinary, kind};
            op.op = bb_zuzev_NumberOpOf(kind);
            out->ops.push_back(op);
        } else {
            return false;
        }
        *height = std::max(left, right) + 1;
        return true;
    }

    // A test or a stored value, whose stack must fit the runner's.
    bool p_Root(const c_ParserNode* n, Program* out, int32_t* height) {
        if (!p_Expression(n, out, height)) return false;
        int32_t top = 0;
        for (const Op& op : out->ops) {
            top += op.code == Op::kConst || op.code == Op::kName ? 1 : op.code == Op::kBinary ? -1 : 0;
            if (top > kMaxStack) return false;
        }
        return true;
    }
};

namespace {

float run(const Program& program, c_VMValue* const* values) {
    float stack[kMaxStack];
    int32_t top = 0;
    for (const Op& op : program.ops) {
        switch (op.code) {
        case Op::kConst: stack[top++] = op.number; continue;
        case Op::kName: stack[top++] = values[op.name]->m_number; continue;
        case Op::kNegate: stack[top - 1] = -stack[top - 1]; continue;
        case Op::kBinary:
            // The evaluator's own operator reports a division by 0.
            --top;
            stack[top - 1] = bb_zuzev_ApplyNumberOp(op.op, op.kind, stack[top - 1], stack[top]);
            continue;
        }
    }
    return stack[0];
}

}  // namespace

bool c_VMScope::p_TryCompiledLoop(c_ParserNode* node, c_VMScope* header, c_VMScope* body) {
    if (!bb_zuzev_compiledLoops || node->m_compiledState == VM_FORM_TREE_ONLY) return false;
    if (node->m_compiledState == VM_FORM_UNTRIED) {
        auto form = bb_New<c_VMLoopForm>();
        node->m_compiledState = VM_FORM_TREE_ONLY;
        if (!form->p_Compile(node)) return false;
        node->m_compiled = std::move(form);
        node->m_compiledState = VM_FORM_COMPILED;
    }
    const auto& form = *static_cast<const c_VMLoopForm*>(node->m_compiled.get());
    if (!body->m_vars.p_Empty() || bb_zuzev_run.m_evalDepth + form.m_depth > VM_MAX_EVAL_DEPTH) return false;
    // Each name bound to a number as the tree walk uses it: one read, one
    // stored into in place (nothing else holds it), one stepped in place.
    c_VMValue* values[kMaxNames];
    for (size_t i = 0; i < form.m_names.size(); ++i) {
        const c_ParserNode* name = form.m_names[i];
        c_VMVar* v = header->p_FindInChain(name->m_hash, name->m_text);
        c_VMValue* value = v ? v->m_value.get() : nullptr;
        if (!value || value->m_kind != c_VMValue::m_Float) return false;
        if (form.m_stored[i] && (v->m_value.use_count() != 1 || !bb_zuzev_BareNumber(*value))) return false;
        if (form.m_stepped[i] && value->m_host) return false;
        values[i] = value;
    }
    for (int64_t testSteps = form.m_firstTestSteps;; testSteps = form.m_test.steps) {
        bb_zuzev_ChargeSteps(testSteps);
        if (run(form.m_test, values) == 0.0f) return true;
        for (const Store& s : form.m_stores) {
            bb_zuzev_ChargeSteps(s.value.steps);
            values[s.name]->m_number = run(s.value, values);
        }
        for (const auto& [name, change] : form.m_steps) {
            bb_zuzev_Step();
            values[name]->m_number += change;
        }
    }
}
