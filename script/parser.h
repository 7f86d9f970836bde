// The ZuzeV parser: tokens into the syntax tree the evaluator walks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "script/scanner.h"

// Node kinds.
class c_eNode {
public:
    static constexpr int32_t m_Undef = 0;
    static constexpr int32_t m_Float = 1;
    static constexpr int32_t m_String = 2;
    static constexpr int32_t m_Ident = 3;
    static constexpr int32_t m_ArrayAccessor = 4;
    static constexpr int32_t m_TypeCast = 5;
    static constexpr int32_t m_ScopeAccessor = 6;
    static constexpr int32_t m_ScopeVariable = 7;
    static constexpr int32_t m_ArgumentList = 8;
    static constexpr int32_t m_ParameterList = 9;
    static constexpr int32_t m_Negate = 10;
    static constexpr int32_t m_Add = 11;
    static constexpr int32_t m_Subtract = 12;
    static constexpr int32_t m_Multiply = 13;
    static constexpr int32_t m_Divide = 14;
    static constexpr int32_t m_Modulo = 15;
    static constexpr int32_t m_IntDivide = 16;
    static constexpr int32_t m_IntModulo = 17;
    static constexpr int32_t m_Statement = 20;
    static constexpr int32_t m_Assignment = 21;
    static constexpr int32_t m_IfBlock = 22;
    static constexpr int32_t m_If = 23;
    static constexpr int32_t m_Else = 24;
    static constexpr int32_t m_While = 25;
    static constexpr int32_t m_Continue = 26;
    static constexpr int32_t m_Break = 27;
    static constexpr int32_t m_For = 28;
    static constexpr int32_t m_ForEach = 29;
    static constexpr int32_t m_BoolNot = 30;
    static constexpr int32_t m_BoolAnd = 31;
    static constexpr int32_t m_BoolOr = 32;
    static constexpr int32_t m_BitwiseNot = 33;
    static constexpr int32_t m_BitwiseAnd = 34;
    static constexpr int32_t m_BitwiseOr = 35;
    static constexpr int32_t m_BitwiseXor = 36;
    static constexpr int32_t m_ShiftLeft = 37;
    static constexpr int32_t m_ShiftRight = 38;
    static constexpr int32_t m_LogicalShiftRight = 39;
    static constexpr int32_t m_GreaterThan = 40;
    static constexpr int32_t m_GreaterThanEqual = 41;
    static constexpr int32_t m_LessThan = 42;
    static constexpr int32_t m_LessThanEqual = 43;
    static constexpr int32_t m_EqualTo = 44;
    static constexpr int32_t m_NotEqualTo = 45;
    static constexpr int32_t m_Identical = 46;
    static constexpr int32_t m_NotIdentical = 47;
    static constexpr int32_t m_Func = 50;
    static constexpr int32_t m_FuncCall = 51;
    static constexpr int32_t m_Return = 52;
    static constexpr int32_t m_This = 53;
    static constexpr int32_t m_Yield = 54;
    static constexpr int32_t m_PreIncrement = 60;
    static constexpr int32_t m_PreDecrement = 61;
    static constexpr int32_t m_PostIncrement = 62;
    static constexpr int32_t m_PostDecrement = 63;
    static constexpr int32_t m_ScopeObject = 70;
    static constexpr int32_t m_Null = 71;
    static constexpr int32_t m_ArrayOfExpressions = 72;
    static constexpr int32_t m_Contains = 73;
    static constexpr int32_t m_ForLoopExpressionList = 74;
    static constexpr int32_t m_ForEachItem = 75;
    static constexpr int32_t m_Reference = 76;
};

struct c_VMVar;

class c_ParserNode : public c_Object {
public:
    int32_t m_kind = 0;
    float m_number = 0.0f;
    std::string m_text;
    Ref<c_ParserNode> m_first;
    Ref<c_ParserNode> m_second;
    WeakRef<c_ParserNode> m_back;  // set by the second pass; read by nobody
    // Hash of m_text for names and string keys, so variable lookups compare
    // numbers before they compare text.
    uint32_t m_hash = 0;
    // The number of a return node made for a branch whose value the
    // enclosing expression uses (such a return prints nothing).
    static constexpr float m_ValueWanted = 1.0f;
    // What the evaluator derives once from this node (a function literal's
    // parameter names), kept so repeated evaluation does not rebuild it.
    Ref<c_Object> m_cache;
    // The last lookup of a name: the scope it ran in, the version of the
    // variable tables then (see bb_zuzev_tableVersion) and the entry found.
    // While neither changes, the same lookup finds the same entry.
    mutable const void* m_siteScope = nullptr;
    mutable uint64_t m_siteVersion = 0;
    mutable c_VMVar* m_siteVar = nullptr;
    // The last lookup that found the name in the only table that can hold
    // it, the root's or the anchor's (see c_VMScope::p_FindName): that table,
    // its stamp then, and the entry.
    mutable const void* m_siteHolder = nullptr;
    mutable uint64_t m_siteStamp = 0;
    mutable c_VMVar* m_siteHolderVar = nullptr;
    mutable bool m_siteAtRoot = false;
    // The last lookup that found the name near the scope that read it: how
    // many scopes up the chain (-1: none remembered) and at which entry of
    // that scope's table. Checked again at every use, so it holds for the
    // new scopes of every call.
    mutable int32_t m_siteHops = -1;
    mutable int32_t m_siteIndex = 0;
    // An operand made only of numbers, names and operators on them, compiled
    // by the evaluator the first time it reads it as a pure number (see
    // c_VMScope::p_PureNumber): 0 not tried yet, 1 compiled into m_program,
    // 2 not such an operand.
    mutable Ref<c_Object> m_program;
    mutable int8_t m_programState = 0;
    // A function body compiled for calls with number arguments (see
    // c_VMScope::m_CallFormOf), or a for loop compiled for number variables
    // (see c_VMScope::p_TryCompiledLoop): 0 not tried yet, 1 compiled into
    // m_compiled, 2 run by the tree walk only.
    mutable Ref<c_Object> m_compiled;
    mutable int8_t m_compiledState = 0;

    c_ParserNode() = default;
    ~c_ParserNode() override;

    static Ref<c_ParserNode> m_new(int32_t kind, const Ref<c_Token>& token);
    static Ref<c_ParserNode> m_new2();
    static std::string m_NodeTypeToText(int32_t kind);
};

// Hash of a name as variable tables use it.
uint32_t bb_zuzev_NameHash(const std::string& name);

class c_Parser2 : public c_Object {
public:
    Ref<c_Scanner> m_scanner;
    Ref<std::vector<Ref<c_Token>>> m_tokens;
    size_t m_next = 0;  // index of the front of the unconsumed tokens
    Ref<c_Token> m_token;
    int32_t m_errorCount = 0;
    bool m_valueWanted = false;
    std::string m_firstError;  // the first syntax error, as printed

    // Nesting bound: deeper input is a syntax error and parsing stops there,
    // so no text can run the recursive descent off the C++ stack.
    static constexpr int32_t m_MaxNesting = 200;
    int32_t m_nesting = 0;
    bool m_abandoned = false;

    static Ref<c_Parser2> m_new(const std::string& text);
    static Ref<c_Parser2> m_new2();

    Ref<c_ParserNode> p_Parse();

    void p_GetToken();
    Ref<c_Token> p_PeekToken();
    Ref<c_ParserNode> p_CreateParserNode(int32_t kind);
    void p_PrintError(int32_t line, const std::string& message);
    bool p_Ensure(int32_t kind, const std::string& message);
    bool p_Ensure2(int32_t kind, const std::string& text, const std::string& message);
    void p_Semi();

    Ref<c_ParserNode> p_StatementList();
    Ref<c_ParserNode> p_Statement();
    Ref<c_ParserNode> p_Block();
    Ref<c_ParserNode> p_WhileProd();
    Ref<c_ParserNode> p_IfProd();
    Ref<c_ParserNode> p_ForProd();
    Ref<c_ParserNode> p_ForExpressionList();
    Ref<c_ParserNode> p_ForEachProd();
    Ref<c_ParserNode> p_ReturnStmt2();
    Ref<c_ParserNode> p_YieldStmt2();
    Ref<c_ParserNode> p_Expression();
    Ref<c_ParserNode> p_Assignment2(const Ref<c_ParserNode>& target);
    Ref<c_ParserNode> p_AugmentedAssignment(const Ref<c_ParserNode>& target);
    Ref<c_ParserNode> p_ExprBoolOr();
    Ref<c_ParserNode> p_ExprBoolAnd();
    Ref<c_ParserNode> p_ExprBitwiseOr();
    Ref<c_ParserNode> p_ExprBitwiseXor();
    Ref<c_ParserNode> p_ExprBitwiseAnd();
    Ref<c_ParserNode> p_ExprEquality();
    Ref<c_ParserNode> p_ExprRelational();
    Ref<c_ParserNode> p_ExprBitShift();
    Ref<c_ParserNode> p_ExprMathAddSub();
    Ref<c_ParserNode> p_Term();
    Ref<c_ParserNode> p_ExprUnary();
    Ref<c_ParserNode> p_ExprUnary2();
    Ref<c_ParserNode> p_ExprInHAs();
    Ref<c_ParserNode> p_ExprScope();
    Ref<c_ParserNode> p_ExprBracketAccessor();
    Ref<c_ParserNode> p_Factor();
    Ref<c_ParserNode> p_Number();
    Ref<c_ParserNode> p_TextLeaf(int32_t kind);
    Ref<c_ParserNode> p_Ident2();
    Ref<c_ParserNode> p_StringFactor();
    Ref<c_ParserNode> p_ObjectBlock();
    Ref<c_ParserNode> p_ExpressionList();
    Ref<c_ParserNode> p_ExprList2();
    Ref<c_ParserNode> p_LocalVar();
    Ref<c_ParserNode> p_Declaration();
    Ref<c_ParserNode> p_ParamList2();
    Ref<c_ParserNode> p_VarList();
    Ref<c_ParserNode> p_ThisNode();
    void p_SecondPass(const Ref<c_ParserNode>& node);

private:
    bool p_Enter();
    void p_Leave() { --m_nesting; }
    // One left-associative level: symbols map to node kinds.
    template <class Next>
    Ref<c_ParserNode> p_BinaryLevel(Next next, const std::initializer_list<std::pair<const char*, int32_t>>& ops);
    bool p_AtEnd() const { return m_token->p_Is(c_eToken::m_End); }
};
