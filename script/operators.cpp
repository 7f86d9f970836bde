// Operators, comparisons and casts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/text.h"
#include "script/numberops.h"
#include "script/overload.h"
#include "script/scope.h"

namespace {

struct BinaryInfo {
    const char* symbol;
    const char* overload;
};

BinaryInfo binaryInfo(int32_t kind) {
    switch (kind) {
    case c_eNode::m_Add: return {"+", "add$"};
    case c_eNode::m_Subtract: return {"-", "sub$"};
    case c_eNode::m_Multiply: return {"*", "mul$"};
    case c_eNode::m_Divide: return {"/", "div$"};
    case c_eNode::m_Modulo: return {"%", "mod$"};
    case c_eNode::m_IntDivide: return {"~/", "idiv$"};
    case c_eNode::m_IntModulo: return {"~%", "imod$"};
    case c_eNode::m_BitwiseAnd: return {"&", "band$"};
    case c_eNode::m_BitwiseOr: return {"|", "bor$"};
    case c_eNode::m_BitwiseXor: return {"^", "xor$"};
    case c_eNode::m_ShiftLeft: return {"<<", "shl$"};
    case c_eNode::m_ShiftRight: return {">>", "shr$"};
    case c_eNode::m_LogicalShiftRight: return {">>>", "lsr$"};
    case c_eNode::m_GreaterThan: return {">", "gt$"};
    case c_eNode::m_GreaterThanEqual: return {">=", "gte$"};
    case c_eNode::m_LessThan: return {"<", "lt$"};
    case c_eNode::m_LessThanEqual: return {"<=", "lte$"};
    case c_eNode::m_EqualTo: return {"==", "eq$"};
    case c_eNode::m_NotEqualTo: return {"!=", "noteq$"};
    default: return {"?", "?"};
    }
}

template <class I>
bool tryBinary(c_Object* object, c_VMScope* scope, const Ref<c_VMValue>& right, Ref<c_VMValue>* out) {
    I* iface = dynamic_cast<I*>(object);
    if (!iface) return false;
    *out = iface->p_Operate(scope, right);
    return true;
}

template <class I>
bool tryUnary(c_Object* object, c_VMScope* scope, Ref<c_VMValue>* out) {
    I* iface = dynamic_cast<I*>(object);
    if (!iface) return false;
    *out = iface->p_Operate(scope);
    return true;
}

// The host object's operator for the node kind, when its class offers it.
bool hostOperator(int32_t kind, c_Object* o, c_VMScope* s, const Ref<c_VMValue>& r, Ref<c_VMValue>* out) {
    if (!o) return false;
    switch (kind) {
    case c_eNode::m_Add: return tryBinary<c_IVMOverloadPlus>(o, s, r, out);
    case c_eNode::m_Subtract: return tryBinary<c_IVMOverloadMinus>(o, s, r, out);
    case c_eNode::m_Multiply: return tryBinary<c_IVMOverloadTimes>(o, s, r, out);
    case c_eNode::m_Divide: return tryBinary<c_IVMOverloadDivBy>(o, s, r, out);
    case c_eNode::m_Modulo: return tryBinary<c_IVMOverloadModulo>(o, s, r, out);
    case c_eNode::m_IntDivide: return tryBinary<c_IVMOverloadIntDivBy>(o, s, r, out);
    case c_eNode::m_IntModulo: return tryBinary<c_IVMOverloadIntModulo>(o, s, r, out);
    case c_eNode::m_LessThan: return tryBinary<c_IVMOverloadLessThan>(o, s, r, out);
    case c_eNode::m_GreaterThan: return tryBinary<c_IVMOverloadGreaterThan>(o, s, r, out);
    case c_eNode::m_LessThanEqual: return tryBinary<c_IVMOverloadLessThanEqual>(o, s, r, out);
    case c_eNode::m_GreaterThanEqual: return tryBinary<c_IVMOverloadGreaterThanEqual>(o, s, r, out);
    case c_eNode::m_EqualTo: return tryBinary<c_IVMOverloadEqual>(o, s, r, out);
    case c_eNode::m_NotEqualTo: return tryBinary<c_IVMOverloadNotEqual>(o, s, r, out);
    case c_eNode::m_BitwiseAnd: return tryBinary<c_IVMOverloadBitwiseAnd>(o, s, r, out);
    case c_eNode::m_BitwiseOr: return tryBinary<c_IVMOverloadBitwiseOr>(o, s, r, out);
    case c_eNode::m_BitwiseXor: return tryBinary<c_IVMOverloadBitwiseXor>(o, s, r, out);
    case c_eNode::m_ShiftLeft:
    case c_eNode::m_ShiftRight:
    case c_eNode::m_LogicalShiftRight: return tryBinary<c_IVMOverloadShr>(o, s, r, out);
    case c_eNode::m_Negate: return tryUnary<c_IVMOverloadNegate>(o, s, out);
    case c_eNode::m_BoolNot: return tryUnary<c_IVMOverloadBoolNot>(o, s, out);
    case c_eNode::m_BitwiseNot: return tryUnary<c_IVMOverloadBitwiseNot>(o, s, out);
    case c_eNode::m_PreIncrement: return tryUnary<c_IVMOverloadPreIncrement>(o, s, out);
    case c_eNode::m_PreDecrement: return tryUnary<c_IVMOverloadPreDecrement>(o, s, out);
    case c_eNode::m_PostIncrement: return tryUnary<c_IVMOverloadPostIncrement>(o, s, out);
    case c_eNode::m_PostDecrement: return tryUnary<c_IVMOverloadPostDecrement>(o, s, out);
    default: return false;
    }
}

bool isNull(const Ref<c_VMValue>& v) { return !v || v->m_kind == c_VMValue::m_Null; }

Ref<c_VMValue> number(float x) { return c_VMValue::m_CreateFloat(x); }
Ref<c_VMValue> truth(bool b) { return c_VMValue::m_CreateFloat2(b); }

// The text a value contributes to concatenation: number text, its own text,
// or nothing.
std::string pieceOf(const c_VMValue& v) {
    if (v.m_kind == c_VMValue::m_Float) return bb_zuzev_NumberText(v.m_number);
    if (v.m_kind == c_VMValue::m_String) return v.m_text;
    return std::string();
}

Ref<c_VMValue> repeat(const std::string& text, float count) {
    int32_t n = bb_zuzev_IntPart(count);
    if (n <= 0 || text.empty()) return c_VMValue::m_CreateString(std::string());
    int64_t total = int64_t(text.size()) * n;
    bb_zuzev_CheckString(static_cast<size_t>(total));
    std::string out;
    out.reserve(static_cast<size_t>(total));
    for (int32_t i = 0; i < n; ++i) out += text;
    return c_VMValue::m_CreateString(std::move(out));
}

// Text to integer: the first 63 characters, each narrowed to 8 bits; white
// space, sign and digits; clamped to 32 bits.
float readInt(const std::string& text) {
    std::vector<uint32_t> codes = bb_text_Decode(std::string_view(text).substr(0, 4 * 63));
    size_t n = std::min<size_t>(codes.size(), 63);
    size_t i = 0;
    auto at = [&](size_t k) { return static_cast<char>(codes[k] & 0xFF); };
    while (i < n && (at(i) == ' ' || (at(i) >= '\t' && at(i) <= '\r'))) ++i;
    bool negative = false;
    if (i < n && (at(i) == '+' || at(i) == '-')) negative = at(i++) == '-';
    int64_t v = 0;
    for (; i < n && at(i) >= '0' && at(i) <= '9'; ++i) v = std::min<int64_t>(v * 10 + (at(i) - '0'), int64_t(1) << 32);
    if (negative) v = -v;
    v = std::max<int64_t>(std::min<int64_t>(v, INT32_MAX), INT32_MIN);
    return static_cast<float>(static_cast<int32_t>(v));
}

// Text to number: the first 255 characters, each narrowed to 8 bits; white
// space and a sign, then the longest leading number in the C library's forms
// (decimal with fraction and exponent, infinity, NaN, hexadecimal), rounded
// to 32 bits. Read with from_chars, so the decimal point is "." whatever the
// C locale says.
float readNumber(const std::string& text) {
    std::vector<uint32_t> codes = bb_text_Decode(std::string_view(text).substr(0, 4 * 255));
    size_t n = std::min<size_t>(codes.size(), 255);
    char buffer[256];
    for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>(codes[i] & 0xFF);
    const char* at = buffer;
    const char* const end = buffer + n;
    while (at < end && (*at == ' ' || (*at >= '\t' && *at <= '\r'))) ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    const bool hex = end - at >= 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X');
    const char* digits = hex ? at + 2 : at;
    // Only one sign is read, before any "0x"; from_chars would take a second
    // minus sign as its own and read "--5" as 5.
    if (digits < end && (*digits == '-' || *digits == '+')) return 0.0f;
    double d = 0.0;
    std::from_chars_result r =
        std::from_chars(digits, end, d, hex ? std::chars_format::hex : std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0f;  // also "0x" without digits: the 0 before the x
    if (r.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero, as the C library does.
        const std::string_view read(digits, static_cast<size_t>(r.ptr - digits));
        const bool tiny =
            read.find_first_of(hex ? "pP" : "eE") != std::string_view::npos && read.find('-') != std::string_view::npos;
        d = tiny ? 0.0 : HUGE_VAL;
    }
    return static_cast<float>(negative ? -d : d);
}

// A two-operand operator on two numbers.
float numericValue(int32_t kind, float x, float y) {
    switch (kind) {
    case c_eNode::m_Add: return x + y;
    case c_eNode::m_Subtract: return x - y;
    case c_eNode::m_Multiply: return x * y;
    case c_eNode::m_Divide:
        if (y == 0.0f) bb_zuzev_RuntimeError("Division by 0 error");
        return x / y;
    case c_eNode::m_Modulo:
        if (y == 0.0f) bb_zuzev_RuntimeError("Division by 0 error");
        return bb_zuzev_Remainder(x, y);
    case c_eNode::m_IntDivide:
    case c_eNode::m_IntModulo: {
        int64_t i = bb_zuzev_IntPart(x);
        int64_t j = bb_zuzev_IntPart(y);
        if (j == 0) bb_zuzev_RuntimeError("Division by 0 error");
        // In 64 bits, so the lowest integer divided by -1 stays defined.
        return static_cast<float>(kind == c_eNode::m_IntDivide ? i / j : i % j);
    }
    case c_eNode::m_GreaterThan: return (x > y) ? 1.0f : 0.0f;
    case c_eNode::m_GreaterThanEqual: return (x >= y) ? 1.0f : 0.0f;
    case c_eNode::m_LessThan: return (x < y) ? 1.0f : 0.0f;
    case c_eNode::m_LessThanEqual: return (x <= y) ? 1.0f : 0.0f;
    default: break;
    }
    const uint32_t i = static_cast<uint32_t>(bb_zuzev_IntPart(x));
    const int32_t j = bb_zuzev_IntPart(y);
    switch (kind) {
    case c_eNode::m_BitwiseAnd: return static_cast<float>(static_cast<int32_t>(i & uint32_t(j)));
    case c_eNode::m_BitwiseOr: return static_cast<float>(static_cast<int32_t>(i | uint32_t(j)));
    case c_eNode::m_BitwiseXor: return static_cast<float>(static_cast<int32_t>(i ^ uint32_t(j)));
    case c_eNode::m_ShiftLeft: return static_cast<float>(static_cast<int32_t>(i << (j & 31)));
    case c_eNode::m_ShiftRight: return static_cast<float>(static_cast<int32_t>(i) >> (j & 31));
    case c_eNode::m_LogicalShiftRight: return static_cast<float>(c_VMScope::m_Lsr(static_cast<int32_t>(i), j));
    default: bb_zuzev_RuntimeError("Missing Eval-rule for " + c_ParserNode::m_NodeTypeToText(kind));
    }
}

Ref<c_VMValue> numericBinary(int32_t kind, float x, float y) { return number(numericValue(kind, x, y)); }

}  // namespace

float bb_zuzev_NumberOperator(int32_t kind, float x, float y) { return numericValue(kind, x, y); }

int32_t c_VMScope::m_Lsr(int32_t v, int32_t n) {
    if (n == 0) return v;
    int32_t shifted = v >> (n & 31);
    // In 64 bits: 32 - n overflows 32 bits for the lowest integer (NaN counts).
    const int32_t bits = static_cast<int32_t>(((32 - int64_t(n)) % 32 + 32) % 32);
    if (bits == 0) return 0;
    uint32_t mask = (uint32_t(1) << bits) - 1;
    return static_cast<int32_t>(static_cast<uint32_t>(shifted) & mask);
}

Ref<c_VMValue> c_VMScope::p_CallOverload(const Ref<c_VMValue>& left, const char* name, const Ref<c_VMValue>& right,
                                         bool hasRight, const std::string& missing) {
    c_VMScope* object = left->m_scope.get();
    if (!object) p_RuntimeErr("Left-hand scope is null");
    c_VMVar* entry = object->m_vars.p_Find(bb_zuzev_NameHash(name), name);
    if (!entry || !entry->m_value) p_RuntimeErr(missing);
    Ref<c_VMValue> function = entry->m_value;
    c_VMArgs arguments{left};
    if (hasRight) arguments.push_back(right);
    Ref<c_VMScope> keep = left->m_scope;
    return keep->p_Call(function, arguments);
}

// Reading an unbound name declares it, so that case goes the ordinary way.
bool c_VMScope::p_PlainNumber(const c_ParserNode* n, float* out) {
    if (!n) return false;
    if (n->m_kind == c_eNode::m_Float) {
        *out = n->m_number;
        return true;
    }
    if (n->m_kind != c_eNode::m_Ident) return false;
    if (c_VMVar* v = p_FindName(n)) {
        if (!v->m_value || v->m_value->m_kind != c_VMValue::m_Float) return false;
        *out = v->m_value->m_number;
        return true;
    }
    return false;
}

namespace {

bool pureOperator(int32_t kind) { return bb_zuzev_PureOperator(kind); }

// A pure number operand in postfix order: run in one loop over a small stack
// of numbers, with no recursion, no value objects and the names' remembered
// lookups, instead of walking the tree node by node.
class c_VMNumProgram : public c_Object {
public:
    enum Code : int32_t { kConst, kName, kElement, kMember, kThisMember, kNegate, kBinary };
    struct Op {
        Code code;
        int32_t kind;
        float number;
        const c_ParserNode* node;  // the name read (kName, kElement: the array's name, kMember: the object's)
        const c_ParserNode* member = nullptr;    // kMember, kThisMember: the member's name
        c_VMNumberOp op = c_VMNumberOp::kOther;  // kBinary
    };
    static constexpr int32_t kMaxStack = 24;
    std::vector<Op> m_ops;
    int32_t m_depth = 0;  // the evaluation depth the tree walk reaches below the operand
    int64_t m_steps = 0;  // the evaluation steps of its operators, counted at once when it runs
    int32_t m_height = 0;
    int32_t m_maxHeight = 0;

    enum Result { kCompiled, kNotPure, kTooLarge };
    // The longest path from the operand's root that is compiled. A deeper
    // operand reaches past the depth bound whenever it is walked, so it could
    // never run compiled: it is left to the tree walk, which reports the
    // bound, and compiling it stops there instead of following a long chain.
    static constexpr size_t kMaxPath = static_cast<size_t>(VM_MAX_EVAL_DEPTH) + 2;

    // Appends the ops of the operand in postfix order; *depth gets its
    // tree-walk depth. Iterative over a work list, so a long chain of
    // operators costs no C++ stack; the first part found that is not pure
    // or too large decides, in the order the tree walk reads the parts.
    Result p_Add(const c_ParserNode* root, int32_t* depth) {
        // A node waits on the list until its operands are compiled.
        enum Stage : uint8_t { kNew, kFirstPending, kSecondPending };
        struct Pending {
            const c_ParserNode* node;
            Stage stage;
            int32_t firstDepth;  // a two-operand node: the depth of its left operand
        };
        std::vector<Pending> work{{root, kNew, 0}};
        int32_t done = 0;  // the depth of the part compiled last
        while (!work.empty()) {
            if (work.size() > kMaxPath) return kTooLarge;
            Pending& at = work.back();
            const c_ParserNode* n = at.node;
            if (!n) return kNotPure;
            const int32_t kind = n->m_kind;
            if (at.stage == kNew) {
                if (kind == c_eNode::m_Float || kind == c_eNode::m_Ident) {
                    p_Push(kind == c_eNode::m_Float ? Op{kConst, kind, n->m_number, nullptr} : Op{kName, kind, 0.0f, n},
                           1);
                    if (m_maxHeight > kMaxStack) return kTooLarge;
                    done = 0;
                    work.pop_back();
                    continue;
                }
                if (kind == c_eNode::m_ScopeAccessor) {
                    // o.x and this.x where x holds a number: two evaluation
                    // steps and two levels of depth, as the member read takes.
                    const c_ParserNode* left = n->m_first.get();
                    const c_ParserNode* member = n->m_second.get();
                    if (!left || !member || member->m_kind != c_eNode::m_Ident) return kNotPure;
                    if (left->m_kind == c_eNode::m_This) {
                        p_Push(Op{kThisMember, kind, 0.0f, nullptr, member}, 1);
                    } else if (left->m_kind == c_eNode::m_Ident) {
                        p_Push(Op{kMember, kind, 0.0f, left, member}, 1);
                    } else {
                        return kNotPure;
                    }
                    m_steps += 1;  // p_Push counted the first
                    if (m_maxHeight > kMaxStack) return kTooLarge;
                    done = 2;
                    work.pop_back();
                    continue;
                }
                const c_ParserNode* operand = nullptr;
                if (kind == c_eNode::m_ArrayAccessor) {
                    const c_ParserNode* name = n->m_first.get();
                    if (!name || name->m_kind != c_eNode::m_Ident) return kNotPure;
                    operand = n->m_second.get();  // the index
                } else if (kind == c_eNode::m_Negate || pureOperator(kind)) {
                    operand = n->m_first.get();
                } else {
                    return kNotPure;
                }
                at.stage = kFirstPending;
                work.push_back({operand, kNew, 0});  // `at` is not used past this
                continue;
            }
            if (kind == c_eNode::m_ArrayAccessor || kind == c_eNode::m_Negate) {
                p_Push(kind == c_eNode::m_Negate ? Op{kNegate, kind, 0.0f, nullptr}
                                                 : Op{kElement, kind, 0.0f, n->m_first.get()},
                       0);
                done += 1;
                work.pop_back();
                continue;
            }
            if (at.stage == kFirstPending) {
                at.stage = kSecondPending;
                at.firstDepth = done;
                work.push_back({n->m_second.get(), kNew, 0});
                continue;
            }
            Op op{kBinary, kind, 0.0f, nullptr};
            op.op = bb_zuzev_NumberOpOf(kind);
            p_Push(op, -1);
            done = std::max(at.firstDepth, done) + 1;
            work.pop_back();
        }
        *depth = done;
        return kCompiled;
    }

private:
    void p_Push(const Op& op, int32_t change) {
        if (op.code != kConst && op.code != kName) ++m_steps;
        m_ops.push_back(op);
        m_height += change;
        m_maxHeight = std::max(m_maxHeight, m_height);
    }
};

// Compiles the operand once; kept out of line, away from the reads.
[[gnu::noinline]] void compileNumber(const c_ParserNode* n) {
    auto program = bb_New<c_VMNumProgram>();
    int32_t depth = 0;
    const c_VMNumProgram::Result r = program->p_Add(n, &depth);
    program->m_depth = depth;
    n->m_programState = r == c_VMNumProgram::kCompiled ? 1 : r == c_VMNumProgram::kNotPure ? 2 : 3;
    if (r == c_VMNumProgram::kCompiled) n->m_program = std::move(program);
}

}  // namespace

// An operand made only of number literals, names bound to numbers and
// operators on them has no effect but its value and any error (division by
// 0), and both come out the same whether it is computed here or through
// values in written order; here no value objects are made. False when some
// part is not of that kind; nothing has then changed. Operator operands are
// compiled once into a c_VMNumProgram; the tree walk below remains for
// operands too large for its stack and for runs near the depth bound, where
// the walk reports the depth error where it always has.
bool c_VMScope::p_PureNumber(const c_ParserNode* n, float* out, bool ownStep) {
    if (!n) return false;
    const int32_t kind = n->m_kind;
    if (kind == c_eNode::m_Float || kind == c_eNode::m_Ident) return p_PlainNumber(n, out);
    if (n->m_programState == 0) compileNumber(n);
    if (n->m_programState == 2) return false;
    if (n->m_programState == 1) {
        const auto* program = static_cast<const c_VMNumProgram*>(n->m_program.get());
        if (bb_zuzev_run.m_evalDepth + program->m_depth - (ownStep ? 0 : 1) <= VM_MAX_EVAL_DEPTH) {
            // Every step of the operand is counted before it runs; its own
            // step, when the caller counted it, is not counted again.
            bb_zuzev_ChargeSteps(program->m_steps - (ownStep ? 0 : 1));
            return p_RunNumber(program, out);
        }
    }
    return p_PureNumberWalk(n, out, ownStep);
}

bool c_VMScope::p_RunNumber(const void* compiled, float* out) {
    const auto& program = *static_cast<const c_VMNumProgram*>(compiled);
    const std::vector<c_VMNumProgram::Op>& ops = program.m_ops;
    // The commonest shape, a name and a number (n - 1, i < 300), without
    // the loop.
    if (ops.size() == 3 && ops[0].code == c_VMNumProgram::kName && ops[1].code == c_VMNumProgram::kConst) {
        const c_VMVar* v = p_FindName(ops[0].node);
        const c_VMValue* value = v ? v->m_value.get() : nullptr;
        if (!value || value->m_kind != c_VMValue::m_Float) return false;
        // The named operators only (a division by 0 is reported as the loop
        // below reports it).
        if (ops[2].op != c_VMNumberOp::kOther) {
            *out = bb_zuzev_ApplyNumberOp(ops[2].op, ops[2].kind, value->m_number, ops[1].number);
            return true;
        }
    }
    float stack[c_VMNumProgram::kMaxStack];
    int32_t top = 0;
    for (const c_VMNumProgram::Op& op : program.m_ops) {
        switch (op.code) {
        case c_VMNumProgram::kConst: stack[top++] = op.number; continue;
        case c_VMNumProgram::kName: {
            const c_VMVar* v = p_FindName(op.node);
            const c_VMValue* value = v ? v->m_value.get() : nullptr;
            if (!value || value->m_kind != c_VMValue::m_Float) return false;
            stack[top++] = value->m_number;
            continue;
        }
        case c_VMNumProgram::kElement: {
            const c_VMVar* found = p_FindName(op.node);
            const c_VMValue* container = found ? found->m_value.get() : nullptr;
            const c_VMValueStack* array = container ? container->p_Array() : nullptr;
            if (!array) return false;
            const int32_t i = bb_zuzev_IntPart(stack[top - 1]);
            if (i < 0 || i >= array->p_Length()) return false;
            if (!array->m_data.p_Number(static_cast<size_t>(i), &stack[top - 1])) return false;
            continue;
        }
        case c_VMNumProgram::kMember: {
            const c_VMVar* found = p_FindName(op.node);
            const c_VMValue* object = found ? found->m_value.get() : nullptr;
            if (!object || object->m_kind != c_VMValue::m_Scope || !object->m_scope) return false;
            const c_VMVar* entry = object->m_scope->m_vars.p_Find(op.member->m_hash, op.member->m_text);
            const c_VMValue* value = entry ? entry->m_value.get() : nullptr;
            if (!value || value->m_kind != c_VMValue::m_Float) return false;
            stack[top++] = value->m_number;
            continue;
        }
        case c_VMNumProgram::kThisMember: {
            // this.x reads x as the scope above this one reads it.
            c_VMScope* above = m_parent.get();
            if (!above) return false;
            const c_VMVar* entry = above->p_FindName(op.member);
            const c_VMValue* value = entry ? entry->m_value.get() : nullptr;
            if (!value || value->m_kind != c_VMValue::m_Float) return false;
            stack[top++] = value->m_number;
            continue;
        }
        case c_VMNumProgram::kNegate: stack[top - 1] = -stack[top - 1]; continue;
        case c_VMNumProgram::kBinary:
            --top;
            stack[top - 1] = bb_zuzev_ApplyNumberOp(op.op, op.kind, stack[top - 1], stack[top]);
            continue;
        }
    }
    *out = stack[0];
    return true;
}

bool c_VMScope::p_PureNumberWalk(const c_ParserNode* n, float* out, bool ownStep) {
    if (!n) return false;
    const int32_t kind = n->m_kind;
    if (kind == c_eNode::m_Float || kind == c_eNode::m_Ident) return p_PlainNumber(n, out);
    if (kind == c_eNode::m_ArrayAccessor) return p_PlainElement(n, out);
    if (!pureOperator(kind) && kind != c_eNode::m_Negate) return false;
    // Without its own step the operand's own level is the caller's as well.
    std::optional<c_VMDepthGuard> depth;
    if (ownStep) {
        depth.emplace();
        bb_zuzev_Step();
    }
    float x, y;
    if (!p_PureNumberWalk(n->m_first.get(), &x)) return false;
    if (kind == c_eNode::m_Negate) {
        *out = -x;
        return true;
    }
    if (!p_PureNumberWalk(n->m_second.get(), &y)) return false;
    if (kind == c_eNode::m_EqualTo) *out = x == y ? 1.0f : 0.0f;
    else if (kind == c_eNode::m_NotEqualTo) *out = x != y ? 1.0f : 0.0f;
    else *out = numericValue(kind, x, y);
    return true;
}

// Reading an element of an array named by a bound name, at an index in
// range, has no effect; when the element is a number its value is all the
// read gives. Anything else (an object, a text index, an index out of range)
// goes the usual way, which reports the errors.
bool c_VMScope::p_PlainElement(const c_ParserNode* n, float* out) {
    const c_ParserNode* name = n->m_first.get();
    if (!name || name->m_kind != c_eNode::m_Ident) return false;
    const c_VMVar* found = p_FindName(name);
    const c_VMValue* container = found ? found->m_value.get() : nullptr;
    const c_VMValueStack* stack = container ? container->p_Array() : nullptr;
    if (!stack) return false;
    c_VMDepthGuard depth;
    float index;
    if (!p_PureNumberWalk(n->m_second.get(), &index)) return false;
    const int32_t i = bb_zuzev_IntPart(index);
    if (i < 0 || i >= stack->p_Length()) return false;
    if (!stack->m_data.p_Number(static_cast<size_t>(i), out)) return false;
    bb_zuzev_Step();
    return true;
}

bool c_VMScope::p_PlainComparison(const c_ParserNode* n, bool* out) {
    if (!n || n->m_kind < c_eNode::m_GreaterThan || n->m_kind > c_eNode::m_NotEqualTo) return false;
    // The comparison's own step is counted by the condition that asks.
    float r;
    if (!p_PureNumber(n, &r, false)) return false;
    *out = r != 0.0f;
    return true;
}

Ref<c_VMValue> c_VMScope::p_Binary(c_ParserNode* node) {
    const int32_t kind = node->m_kind;
    {
        // Both operands plain numbers: no value objects are needed for them.
        float r;
        if (p_PureNumber(node, &r, false)) return number(r);
    }
    // A number literal operand needs no value object: reading it has no
    // effect, so it can be taken in any order.
    const c_ParserNode* leftNode = node->m_first.get();
    const c_ParserNode* rightNode = node->m_second.get();
    const bool leftLiteral = leftNode && leftNode->m_kind == c_eNode::m_Float;
    const bool rightLiteral = rightNode && rightNode->m_kind == c_eNode::m_Float;
    Ref<c_VMValue> a = leftLiteral ? nullptr : p_Eval(node->m_first);
    Ref<c_VMValue> b = rightLiteral ? nullptr : p_Eval(node->m_second);
    const bool leftNumber = leftLiteral || (a && a->m_kind == c_VMValue::m_Float);
    const bool rightNumber = rightLiteral || (b && b->m_kind == c_VMValue::m_Float);
    // The plain number case first; messages are built only when needed.
    if (leftNumber && rightNumber) {
        const float x = leftLiteral ? leftNode->m_number : a->m_number;
        const float y = rightLiteral ? rightNode->m_number : b->m_number;
        // An operand that nobody else holds (a call's result, say) goes away
        // right here; a bare number is reused for the result instead, which
        // could not be told from a new one.
        for (Ref<c_VMValue>* operand : {&a, &b}) {
            if (*operand && operand->use_count() == 1 && bb_zuzev_BareNumber(**operand)) {
                (*operand)->m_number = numericValue(kind, x, y);
                return std::move(*operand);
            }
        }
        return numericBinary(kind, x, y);
    }
    if (leftLiteral) a = number(leftNode->m_number);
    if (rightLiteral) b = number(rightNode->m_number);
    const BinaryInfo info = binaryInfo(kind);
    const std::string symbol = info.symbol;
    const bool shift =
        kind == c_eNode::m_ShiftLeft || kind == c_eNode::m_ShiftRight || kind == c_eNode::m_LogicalShiftRight;
    const bool minus = kind == c_eNode::m_Subtract;
    if (isNull(a) || isNull(b))
        p_RuntimeErr((minus ? std::string("- (minus)") : symbol) + " operator cannot be used on null objects");
    auto stringError = [&]() {
        p_RuntimeErr(symbol + (shift ? " operator is invalid for strings" : " operator is not valid for strings"));
    };
    if (a->m_kind == c_VMValue::m_String) {
        if (kind == c_eNode::m_Add) {
            std::string right = pieceOf(*b);
            bb_zuzev_CheckString(a->m_text.size() + right.size());
            // Copying the texts is work in proportion to their length.
            bb_zuzev_ChargeWork(static_cast<int64_t>(a->m_text.size() + right.size()));
            return c_VMValue::m_CreateString(a->m_text + right);
        }
        if (kind == c_eNode::m_Multiply) {
            if (a->m_kind & b->m_kind) p_RuntimeErr("* operator is not valid for strings");
            if (b->m_kind == c_VMValue::m_Float) return repeat(a->m_text, b->m_number);
            return c_VMValue::m_CreateString(std::string());
        }
        stringError();
    }
    if (a->m_kind == c_VMValue::m_Scope)
        return p_CallOverload(a, info.overload, b, true, "Scope does not contain overload for " + symbol + " operator");
    if (a->m_kind == c_VMValue::m_Object) {
        Ref<c_VMValue> out;
        if (hostOperator(kind, a->m_object.get(), this, b, &out)) return out;
        p_RuntimeErr("No " + (minus ? std::string("- (minus)") : symbol) +
                     " operator overload found for lefthand input object");
    }
    if (b->m_kind == c_VMValue::m_String) {
        if (kind == c_eNode::m_Add) {
            std::string left = a->m_kind == c_VMValue::m_Float ? bb_zuzev_NumberText(a->m_number) : std::string();
            bb_zuzev_CheckString(left.size() + b->m_text.size());
            bb_zuzev_ChargeWork(static_cast<int64_t>(left.size() + b->m_text.size()));
            return c_VMValue::m_CreateString(left + b->m_text);
        }
        if (kind == c_eNode::m_Multiply) {
            if (a->m_kind & b->m_kind) p_RuntimeErr("* operator is not valid for strings");
            if (a->m_kind == c_VMValue::m_Float) return repeat(b->m_text, a->m_number);
            return c_VMValue::m_CreateString(std::string());
        }
        stringError();
    }
    return numericBinary(kind, a->m_number, b->m_number);
}

Ref<c_VMValue> c_VMScope::p_Eq(c_ParserNode* node, bool negate) {
    Ref<c_VMValue> a = p_Eval(node->m_first);
    Ref<c_VMValue> b = p_Eval(node->m_second);
    if (a && b && a->m_kind == c_VMValue::m_Float && b->m_kind == c_VMValue::m_Float)
        return truth((a->m_number == b->m_number) != negate);
    const std::string symbol = negate ? "!=" : "==";
    bool equal;
    if (isNull(a)) {
        equal = isNull(b);
    } else if (isNull(b)) {
        equal = false;
    } else if (a->m_kind == c_VMValue::m_Scope) {
        return p_CallOverload(a, negate ? "noteq$" : "eq$", b, true,
                              "Scope does not contain overload for " + symbol + " operator");
    } else if (a->m_kind == c_VMValue::m_Object) {
        Ref<c_VMValue> out;
        if (hostOperator(node->m_kind, a->m_object.get(), this, b, &out)) return out;
        p_RuntimeErr("No " + symbol + " operator overload found for lefthand input object");
    } else if (a->m_kind == c_VMValue::m_String) {
        if (b->m_kind != c_VMValue::m_Float && b->m_kind != c_VMValue::m_String)
            p_RuntimeErr(symbol + " operator can only compare strings to strings and numbers");
        bb_zuzev_ChargeWork(static_cast<int64_t>(a->m_text.size()));
        equal = a->m_text == (b->m_kind == c_VMValue::m_String ? b->m_text : bb_zuzev_NumberText(b->m_number));
    } else if (b->m_kind == c_VMValue::m_String) {
        if (a->m_kind != c_VMValue::m_Float)
            p_RuntimeErr(symbol + " operator can only compare strings to strings and numbers");
        equal = bb_zuzev_NumberText(a->m_number) == b->m_text;
    } else {
        equal = a->m_number == b->m_number;
    }
    return truth(negate ? !equal : equal);
}

Ref<c_VMValue> c_VMScope::p_Identical(c_ParserNode* node, bool negate) {
    Ref<c_VMValue> a = p_Eval(node->m_first);
    Ref<c_VMValue> b = p_Eval(node->m_second);
    const std::string symbol = negate ? "!==" : "===";
    bool same;
    if (isNull(a)) {
        same = isNull(b);
    } else if (isNull(b)) {
        same = false;
    } else if (a->m_kind == c_VMValue::m_Object) {
        p_RuntimeErr(symbol + " operator overload not implemeted yet");
    } else if (a->m_kind != b->m_kind) {
        same = false;
    } else if (a->m_kind == c_VMValue::m_Float) {
        same = a->m_number == b->m_number;
    } else if (a->m_kind == c_VMValue::m_String) {
        bb_zuzev_ChargeWork(static_cast<int64_t>(a->m_text.size()));
        same = a->m_text == b->m_text;
    } else if (a->m_kind == c_VMValue::m_Scope) {
        p_RuntimeErr(symbol + " not implemented for scopes yet");
    } else {
        return nullptr;
    }
    return truth(negate ? !same : same);
}

Ref<c_VMValue> c_VMScope::p_BoolAnd(c_ParserNode* node) {
    Ref<c_VMValue> a = p_Eval(node->m_first);
    if (!a || (a->m_kind != c_VMValue::m_Float && a->m_kind != c_VMValue::m_Object)) return truth(false);
    if (a->m_kind == c_VMValue::m_Object) return truth(p_Eval(node->m_second) != nullptr);
    if (bb_zuzev_IntPart(a->m_number) <= 0) return truth(false);
    Ref<c_VMValue> b = p_Eval(node->m_second);
    if (!b) return truth(false);
    if (b->m_kind != c_VMValue::m_Float)
        p_RuntimeErr("&& operator cannot be used on righthand input of type " + bb_zuzev_KindText(b->m_kind));
    return truth(bb_zuzev_IntPart(b->m_number) >= 1);
}

Ref<c_VMValue> c_VMScope::p_BoolOr(c_ParserNode* node) {
    Ref<c_VMValue> a = p_Eval(node->m_first);
    if (a && a->m_kind == c_VMValue::m_Float) {
        if (bb_zuzev_IntPart(a->m_number) > 0) return truth(true);
        Ref<c_VMValue> b = p_Eval(node->m_second);
        if (!b) return truth(false);
        if (b->m_kind != c_VMValue::m_Float)
            p_RuntimeErr("|| operator cannot be used on righthand input of type " + bb_zuzev_KindText(b->m_kind));
        return truth(bb_zuzev_IntPart(b->m_number) >= 1);
    }
    if (!a) {
        Ref<c_VMValue> b = p_Eval(node->m_second);
        if (!b) return truth(false);
        if (b->m_kind == c_VMValue::m_Object) return truth(true);
        if (b->m_kind == c_VMValue::m_Float) return truth(bb_zuzev_IntPart(b->m_number) >= 1);
        return truth(false);
    }
    // A host object on the left counts as true, as one on the right does.
    if (a->m_kind == c_VMValue::m_Object) return truth(true);
    return truth(false);
}

Ref<c_VMValue> c_VMScope::p_Unary(c_ParserNode* node) {
    const int32_t kind = node->m_kind;
    Ref<c_VMValue> v = p_Eval(node->m_first);
    if (v && v->m_kind == c_VMValue::m_Float) {
        switch (kind) {
        case c_eNode::m_Negate: return number(-v->m_number);
        case c_eNode::m_BoolNot: return truth(bb_zuzev_IntPart(v->m_number) % 2 == 0);
        default: return number(static_cast<float>(~bb_zuzev_IntPart(v->m_number)));
        }
    }
    const char* overload = kind == c_eNode::m_Negate ? "neg$" : kind == c_eNode::m_BoolNot ? "not$" : "bnot$";
    const std::string label = kind == c_eNode::m_Negate    ? "- (negate)"
                              : kind == c_eNode::m_BoolNot ? "!"
                                                           : "~ (bitwise not)";
    const std::string plain = kind == c_eNode::m_Negate ? "-" : kind == c_eNode::m_BoolNot ? "!" : "~";
    if (isNull(v)) {
        if (kind == c_eNode::m_BoolNot) return truth(true);
        p_RuntimeErr((kind == c_eNode::m_Negate ? label : plain) + " operator cannot be used on null objects");
    }
    if (v->m_kind == c_VMValue::m_String) p_RuntimeErr(plain + " operator is not valid for strings");
    if (v->m_kind == c_VMValue::m_Object) {
        Ref<c_VMValue> out;
        if (hostOperator(kind, v->m_object.get(), this, nullptr, &out)) return out;
        p_RuntimeErr("No " + label + " operator overload found for input object");
    }
    if (v->m_kind == c_VMValue::m_Scope)
        return p_CallOverload(v, overload, nullptr, false,
                              "Scope does not contain overload for " + label + " operator");
    switch (kind) {
    case c_eNode::m_Negate: return number(-v->m_number);
    case c_eNode::m_BoolNot: return truth(bb_zuzev_IntPart(v->m_number) % 2 == 0);
    default: return number(static_cast<float>(~bb_zuzev_IntPart(v->m_number)));
    }
}

Ref<c_VMValue> c_VMScope::p_Step(c_ParserNode* node) {
    const int32_t kind = node->m_kind;
    const bool up = kind == c_eNode::m_PreIncrement || kind == c_eNode::m_PostIncrement;
    const bool prefix = kind == c_eNode::m_PreIncrement || kind == c_eNode::m_PreDecrement;
    Ref<c_VMValue> v = p_Eval(node->m_first);
    const float delta = up ? 1.0f : -1.0f;
    if (v && v->m_kind == c_VMValue::m_Float && !v->m_host) {
        v->m_number += delta;
        return number(prefix ? v->m_number : v->m_number - delta);
    }
    const std::string label =
        std::string(up ? "++" : "--") + (prefix ? " (pre-" : " (post-") + (up ? "increment)" : "decrement)");
    const char* overload = prefix ? (up ? "preinc$" : "predec$") : (up ? "postinc$" : "postdec$");
    if (isNull(v)) p_RuntimeErr(std::string(up ? "++" : "--") + " operator cannot be used on null objects");
    if (v->m_kind == c_VMValue::m_String) p_RuntimeErr(label + " operator is not valid for strings");
    if (v->m_kind == c_VMValue::m_Object) {
        Ref<c_VMValue> out;
        if (hostOperator(kind, v->m_object.get(), this, nullptr, &out)) return out;
        p_RuntimeErr("No " + label + " operator overload found for input object");
    }
    if (v->m_kind == c_VMValue::m_Scope)
        return p_CallOverload(v, overload, nullptr, false,
                              "Scope does not contain overload for " + label + " operator");
    v->m_number += delta;
    if (v->m_host) {
        Ref<c_IVMObjectInterface> host = v->m_host;
        host->p_VMSet(this, v->m_hostMember, v);
    }
    return number(prefix ? v->m_number : v->m_number - delta);
}

Ref<c_VMValue> c_VMScope::p_TypeCast(c_ParserNode* node) {
    Ref<c_VMValue> e = p_Eval(node->m_first);
    Ref<c_VMValue> t = p_Eval(node->m_second);
    if (!t || t->m_kind != c_VMValue::m_String) p_RuntimeErr("Type to cast to must be in string form");
    // No value casts as null does.
    const int32_t from = e ? e->m_kind : c_VMValue::m_Null;
    if (from != c_VMValue::m_Float && from != c_VMValue::m_String && from != c_VMValue::m_Null) return nullptr;
    const std::string& name = t->m_text;
    enum { ToString, ToInt, ToFloat, ToBool, ToNull } target;
    if (name == "string" || name == "str") target = ToString;
    else if (name == "int" || name == "integer") target = ToInt;
    else if (name == "float" || name == "number") target = ToFloat;
    else if (name == "bool" || name == "boolean") target = ToBool;
    else if (name == "null" || name == "nil") target = ToNull;
    else p_RuntimeErr("Cannot cast to type '" + name + "', type is unknown");
    if (target == ToNull) return c_VMValue::m_CreateNull();
    if (from == c_VMValue::m_Null) return target == ToString ? c_VMValue::m_CreateString("") : number(0.0f);
    auto boolOf = [](float x) { return bb_zuzev_IntPart(x + 0.5f) <= 0 ? 0.0f : 1.0f; };
    if (from == c_VMValue::m_Float) {
        switch (target) {
        case ToString: return c_VMValue::m_CreateString(bb_zuzev_NumberText(e->m_number));
        case ToInt: return number(static_cast<float>(bb_zuzev_IntPart(e->m_number)));
        case ToFloat: return number(e->m_number);
        default: return number(boolOf(e->m_number));
        }
    }
    switch (target) {
    case ToString:
        bb_zuzev_CountBytes(static_cast<int64_t>(e->m_text.size()));
        return c_VMValue::m_CreateString(e->m_text);
    case ToInt: return number(readInt(e->m_text));
    case ToFloat: return number(readNumber(e->m_text));
    default: return number(boolOf(readNumber(e->m_text)));
    }
}
