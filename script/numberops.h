// What the compiled forms of the evaluator (calls of number functions,
// loops over number variables) share: the states of a node's form, and the
// operators on two numbers they compute themselves.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "script/parser.h"
#include "script/value.h"

// The state of a node's compiled form (c_ParserNode::m_compiledState).
constexpr int8_t VM_FORM_UNTRIED = 0;
constexpr int8_t VM_FORM_COMPILED = 1;
constexpr int8_t VM_FORM_TREE_ONLY = 2;

// A two-operand number operator, with the commonest ones named so that a
// compiled form needs no second dispatch on the node kind for them. Only
// kModulo and kOther can end a run (on a division by 0).
enum class c_VMNumberOp : uint8_t {
    kAdd,
    kSubtract,
    kMultiply,
    kLess,
    kLessEqual,
    kGreater,
    kGreaterEqual,
    kEqual,
    kNotEqual,
    kModulo,  // from here on, the operators that can end a run
    kOther
};

// A two-operand number operator as the evaluator computes it (division by 0
// is the runtime error).
float bb_zuzev_NumberOperator(int32_t kind, float x, float y);

// The remainder of x / y with the sign of x, as fmod gives it. Whole numbers
// that a float holds exactly take the integer remainder, which is exact too
// and much cheaper; copysign keeps fmod's sign on a zero result (-4 % 2 is
// -0).
inline float bb_zuzev_Remainder(float x, float y) {
    constexpr float kExact = 16777216.0f;  // 2^24
    if (x > -kExact && x < kExact && y > -kExact && y < kExact) {
        const int32_t i = static_cast<int32_t>(x);
        const int32_t j = static_cast<int32_t>(y);
        if (static_cast<float>(i) == x && static_cast<float>(j) == y && j != 0)
            return std::copysign(static_cast<float>(i % j), x);
    }
    return std::fmod(x, y);
}

inline c_VMNumberOp bb_zuzev_NumberOpOf(int32_t kind) {
    switch (kind) {
    case c_eNode::m_Modulo: return c_VMNumberOp::kModulo;
    case c_eNode::m_Add: return c_VMNumberOp::kAdd;
    case c_eNode::m_Subtract: return c_VMNumberOp::kSubtract;
    case c_eNode::m_Multiply: return c_VMNumberOp::kMultiply;
    case c_eNode::m_LessThan: return c_VMNumberOp::kLess;
    case c_eNode::m_LessThanEqual: return c_VMNumberOp::kLessEqual;
    case c_eNode::m_GreaterThan: return c_VMNumberOp::kGreater;
    case c_eNode::m_GreaterThanEqual: return c_VMNumberOp::kGreaterEqual;
    case c_eNode::m_EqualTo: return c_VMNumberOp::kEqual;
    case c_eNode::m_NotEqualTo: return c_VMNumberOp::kNotEqual;
    default: return c_VMNumberOp::kOther;
    }
}

// x op y, where kind is the operator's node kind.
inline float bb_zuzev_ApplyNumberOp(c_VMNumberOp op, int32_t kind, float x, float y) {
    switch (op) {
    case c_VMNumberOp::kModulo:
        if (y == 0.0f) break;  // the evaluator's operator reports it
        return bb_zuzev_Remainder(x, y);
    case c_VMNumberOp::kAdd: return x + y;
    case c_VMNumberOp::kSubtract: return x - y;
    case c_VMNumberOp::kMultiply: return x * y;
    case c_VMNumberOp::kLess: return x < y ? 1.0f : 0.0f;
    case c_VMNumberOp::kLessEqual: return x <= y ? 1.0f : 0.0f;
    case c_VMNumberOp::kGreater: return x > y ? 1.0f : 0.0f;
    case c_VMNumberOp::kGreaterEqual: return x >= y ? 1.0f : 0.0f;
    case c_VMNumberOp::kEqual: return x == y ? 1.0f : 0.0f;
    case c_VMNumberOp::kNotEqual: return x != y ? 1.0f : 0.0f;
    case c_VMNumberOp::kOther: break;
    }
    return bb_zuzev_NumberOperator(kind, x, y);
}

// Whether the operator would end the run on a division by 0.
inline bool bb_zuzev_DividesByZero(int32_t kind, float y) {
    switch (kind) {
    case c_eNode::m_Divide:
    case c_eNode::m_Modulo: return y == 0.0f;
    case c_eNode::m_IntDivide:
    case c_eNode::m_IntModulo: return bb_zuzev_IntPart(y) == 0;
    default: return false;
    }
}

// The operators that a pure number operand is made of besides negation:
// arithmetic, bitwise, shifts and comparisons.
inline bool bb_zuzev_PureOperator(int32_t kind) {
    return (kind >= c_eNode::m_Add && kind <= c_eNode::m_IntModulo) ||
           (kind >= c_eNode::m_BitwiseAnd && kind <= c_eNode::m_NotEqualTo);
}

// How many steps the tree walk counts for a pure number operand: one per
// operator node (negation included), two per member read. Iterative, so an
// operand of any depth costs no C++ stack.
inline int64_t bb_zuzev_OperatorCount(const c_ParserNode* root) {
    int64_t count = 0;
    std::vector<const c_ParserNode*> work{root};
    while (!work.empty()) {
        const c_ParserNode* n = work.back();
        work.pop_back();
        if (!n || n->m_kind == c_eNode::m_Float || n->m_kind == c_eNode::m_Ident) continue;
        if (n->m_kind == c_eNode::m_ScopeAccessor) {
            count += 2;
            continue;
        }
        count += 1;
        work.push_back(n->m_second.get());
        work.push_back(n->m_first.get());
    }
    return count;
}
