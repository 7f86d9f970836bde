/*
 * Turns script text into a tree of c_ParserNode by recursive descent. The text is scanned in full
 * first; p_Parse then loads the first token, builds the tree and links nodes back to their
 * parents. The grammar methods share one cursor, m_token with m_next as the index of the token
 * after it, and expect their first token to be loaded already. A node has two links: m_first, and
 * m_second for a second operand or the next item of a list. Syntax errors are counted and parsing
 * goes on, so links can be null.
 */
#include "script/parser.h"

#include <unordered_set>

#include "core/fatal.h"
#include "core/text.h"
#include "script/runtime.h"

// 32-bit FNV-1a: each byte is xored in before the multiplication. The name "a" gives 0xE40C292C.
// Different names can share a hash, so equal hashes alone do not prove equal names.
uint32_t bb_zuzev_NameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        // The cast matters where char is signed: byte 0xE9 would otherwise widen to 0xFFFFFFE9 and
        // change the upper 24 bits too, making the hash depend on the platform.
        h ^= static_cast<unsigned char>(c);
        // Unsigned overflow wraps modulo 2^32, which the hash relies on.
        h *= 16777619u;
    }
    return h;
}

// Both child links pass through bb_zuzev_Release before the members' own destructors run. m_back
// is not handed to it.
c_ParserNode::~c_ParserNode() {
    bb_zuzev_Release(m_first);
    bb_zuzev_Release(m_second);
}

// Stores just the kind; the token argument has no effect on the node.
Ref<c_ParserNode> c_ParserNode::m_new(int32_t kind, const Ref<c_Token>&) {
    auto n = bb_New<c_ParserNode>();
    n->m_kind = kind;
    return n;
}

Ref<c_ParserNode> c_ParserNode::m_new2() { return bb_New<c_ParserNode>(); }

// A kind without a case here comes back as "Unknown" instead of failing, so a new kind needs its
// own line to be readable.
std::string c_ParserNode::m_NodeTypeToText(int32_t kind) {
    switch (kind) {
    case c_eNode::m_Undef: return "Undef";
    case c_eNode::m_Float: return "Float";
    case c_eNode::m_String: return "String";
    case c_eNode::m_Ident: return "Ident";
    case c_eNode::m_ArrayAccessor: return "Array Accessor";
    case c_eNode::m_TypeCast: return "Type Cast";
    case c_eNode::m_ScopeAccessor: return "Scope Accessor";
    case c_eNode::m_ScopeVariable: return "Scope Variable";
    case c_eNode::m_ArgumentList: return "Argument List";
    case c_eNode::m_ParameterList: return "Parameter List";
    case c_eNode::m_Negate: return "Negate";
    case c_eNode::m_Add: return "Add";
    case c_eNode::m_Subtract: return "Subtract";
    case c_eNode::m_Multiply: return "Multiply";
    case c_eNode::m_Divide: return "Divide";
    case c_eNode::m_Modulo: return "Modulo";
    case c_eNode::m_IntDivide: return "Int Divide";
    case c_eNode::m_IntModulo: return "Int Modulo";
    case c_eNode::m_Statement: return "Statement";
    case c_eNode::m_Assignment: return "Assignment";
    case c_eNode::m_IfBlock: return "If Block";
    case c_eNode::m_If: return "If";
    case c_eNode::m_Else: return "Else";
    case c_eNode::m_While: return "While";
    case c_eNode::m_Continue: return "Continue";
    case c_eNode::m_Break: return "Break";
    case c_eNode::m_For: return "For";
    case c_eNode::m_ForEach: return "ForEach";
    case c_eNode::m_BoolNot: return "Bool Not";
    case c_eNode::m_BoolAnd: return "Bool And";
    case c_eNode::m_BoolOr: return "Bool Or";
    case c_eNode::m_BitwiseNot: return "Bitwise Not";
    case c_eNode::m_BitwiseAnd: return "Bitwise And";
    case c_eNode::m_BitwiseOr: return "Bitwise Or";
    case c_eNode::m_BitwiseXor: return "Bitwise Exclusive Or";
    case c_eNode::m_ShiftLeft: return "Arithmetic Shift Left";
    case c_eNode::m_ShiftRight: return "Arithmetic Shift Right";
    case c_eNode::m_LogicalShiftRight: return "Logical Shift Right";
    case c_eNode::m_GreaterThan: return "Greater Than";
    case c_eNode::m_GreaterThanEqual: return "Greater Than Equal To";
    case c_eNode::m_LessThan: return "Less Than";
    case c_eNode::m_LessThanEqual: return "Less Than Equal To";
    case c_eNode::m_EqualTo: return "Equal To";
    case c_eNode::m_NotEqualTo: return "Not Equal To";
    case c_eNode::m_Func: return "Func";
    case c_eNode::m_FuncCall: return "Func Call";
    case c_eNode::m_Return: return "Return";
    case c_eNode::m_This: return "This";
    case c_eNode::m_Yield: return "Yield";
    case c_eNode::m_PreIncrement: return "Pre-Increment";
    case c_eNode::m_PreDecrement: return "Pre-Decrement";
    case c_eNode::m_PostIncrement: return "Post-Increment";
    case c_eNode::m_PostDecrement: return "Post-Decrement";
    case c_eNode::m_ScopeObject: return "Scope Object";
    case c_eNode::m_Null: return "Null";
    case c_eNode::m_ArrayOfExpressions: return "Array of Expressions";
    case c_eNode::m_Contains: return "Contains";
    case c_eNode::m_ForLoopExpressionList: return "For Loop Expression List";
    case c_eNode::m_ForEachItem: return "For Each Item";
    case c_eNode::m_Reference: return "Reference";
    default: return "Unknown";
    }
}

namespace {

// Keeps the nesting count balanced on every way out of a procedure.
struct NestingGuard {
    c_Parser2* parser;
    // Holds the result of p_Enter. The caller must test it and return early when it is false.
    bool ok;
    NestingGuard(c_Parser2* p, bool entered) : parser(p), ok(entered) {}
    // Unconditional, because p_Enter raises the count even when it refuses entry.
    ~NestingGuard() { --parser->m_nesting; }
};

}  // namespace

// Scans the whole text at once but loads no token; m_token is first set by p_Parse.
Ref<c_Parser2> c_Parser2::m_new(const std::string& text) {
    auto p = bb_New<c_Parser2>();
    p->m_scanner = c_Scanner::m_new();
    p->m_tokens = p->m_scanner->p_Scan(text);
    return p;
}

// Starts with an empty token list, so p_Parse meets the end at once and returns a Null node.
Ref<c_Parser2> c_Parser2::m_new2() {
    auto p = bb_New<c_Parser2>();
    p->m_tokens = std::make_shared<std::vector<Ref<c_Token>>>();
    return p;
}

// Meant for one call per parser, since m_next is not rewound. A script without tokens gives a Null
// node, not a null pointer. The tree is returned after syntax errors as well, so the caller has to
// look at m_errorCount.
Ref<c_ParserNode> c_Parser2::p_Parse() {
    p_GetToken();
    if (p_AtEnd()) return p_CreateParserNode(c_eNode::m_Null);
    Ref<c_ParserNode> root = p_StatementList();
    // Runs last because parsing keeps moving finished nodes under new parents: in a + b, the node
    // for a exists before the Add node that takes it in.
    p_SecondPass(root);
    return root;
}

void c_Parser2::p_GetToken() {
    if (m_tokens && m_next < m_tokens->size()) {
        m_token = (*m_tokens)[m_next++];
    } else {
        // Past the last token an end token is made on demand, so grammar methods can keep asking
        // for tokens without a bounds check of their own.
        m_token = c_Token::m_new(c_eToken::m_End, "", -1, -1);
    }
}

// Looks at the token after m_token without moving the cursor.
Ref<c_Token> c_Parser2::p_PeekToken() {
    if (m_tokens && m_next < m_tokens->size()) return (*m_tokens)[m_next];
    return c_Token::m_new(c_eToken::m_End, "", -1, -1);
}

Ref<c_ParserNode> c_Parser2::p_CreateParserNode(int32_t kind) {
    auto n = bb_New<c_ParserNode>();
    n->m_kind = kind;
    return n;
}

// Counts the error even when nothing is printed, so m_errorCount can exceed the number of messages
// shown. m_firstError keeps the first message for later use.
void c_Parser2::p_PrintError(int32_t line, const std::string& message) {
    ++m_errorCount;
    if (m_abandoned) return;  // only the message that stopped the parse is shown
    std::string text = "ZuzeV Q.Edition Syntax Error @ line " + std::to_string(line + 1) + ": " + message;
    if (m_firstError.empty()) m_firstError = text;
    hostPrint(text);
}

// Checks the current token and reports a mismatch, but does not move on; that step is left to the
// caller.
bool c_Parser2::p_Ensure(int32_t kind, const std::string& message) {
    if (m_token->p_Is(kind)) return true;
    p_PrintError(m_token->m_line, message);
    return false;
}

// Compares kind as well as text, so a string token containing "}" does not pass for the symbol.
bool c_Parser2::p_Ensure2(int32_t kind, const std::string& text, const std::string& message) {
    if (m_token->p_Is(kind) && m_token->m_text == text) return true;
    p_PrintError(m_token->m_line, message);
    return false;
}

// Drops the current token even if it is not ';'. This way a bad statement still uses up a token,
// and p_StatementList cannot loop forever at the same place.
void c_Parser2::p_Semi() {
    if (!m_token->p_IsSymbol(";")) p_PrintError(m_token->m_line, "Expected ';' got '" + m_token->m_text + "'");
    p_GetToken();
}

// Counts one level of p_Statement or p_Expression, the two methods that guard the recursion. Depth
// m_MaxNesting is still accepted; one more ends the parse. Pair each call with a NestingGuard, or
// the count will drift.
bool c_Parser2::p_Enter() {
    ++m_nesting;
    if (m_abandoned) return false;
    if (m_nesting > m_MaxNesting) {
        // Must come before m_abandoned is set, since p_PrintError prints nothing afterwards. The
        // message also needs the current token, which is replaced below.
        p_PrintError(m_token->m_line, "Nesting too deep, got '" + m_token->m_text + "'");
        // Give up on the rest of the text: every procedure now meets the end.
        m_abandoned = true;
        // Moving the cursor to the end as well as replacing m_token keeps later p_GetToken calls
        // from bringing back real tokens.
        if (m_tokens) m_next = m_tokens->size();
        m_token = c_Token::m_new(c_eToken::m_End, "", -1, -1);
        return false;
    }
    return true;
}

// ---- statements ----

Ref<c_ParserNode> c_Parser2::p_StatementList() {
    // Parses one statement before testing for '}', so the caller must rule out an empty list
    // first, as p_Block does. Statements are chained through m_second: a; b; becomes Statement(a)
    // followed by Statement(b). The closing '}' is left for the caller.
    Ref<c_ParserNode> first = p_Statement();
    c_ParserNode* last = first.get();
    while (!p_AtEnd() && !m_token->p_IsSymbol("}")) {
        Ref<c_ParserNode> next = p_Statement();
        last->m_second = next;
        last = next.get();
    }
    return first;
}

// Wraps the parsed construct in a Statement node, whose m_second stays free for the list link.
// That is needed because a While or If node uses its own m_second for its body.
Ref<c_ParserNode> c_Parser2::p_Statement() {
    Ref<c_ParserNode> s = p_CreateParserNode(c_eNode::m_Statement);
    NestingGuard guard(this, p_Enter());
    if (!guard.ok) {
        p_GetToken();
        // An empty Statement rather than null, because p_StatementList dereferences the result.
        return s;
    }
    if (m_token->p_IsKeyword("while")) {
        s->m_first = p_WhileProd();
    } else if (m_token->p_IsKeyword("if")) {
        s->m_first = p_IfProd();
    } else if (m_token->p_IsKeyword("for")) {
        s->m_first = p_ForProd();
    } else if (m_token->p_IsKeyword("foreach")) {
        s->m_first = p_ForEachProd();
    } else if (m_token->p_IsKeyword("return")) {
        s->m_first = p_ReturnStmt2();
        p_Semi();
    } else if (m_token->p_IsKeyword("yield")) {
        s->m_first = p_YieldStmt2();
        p_Semi();
    } else {
        // Also reached for a leading '{', which p_Factor then reads as an object literal, not as a
        // nested block.
        s->m_first = p_Expression();
        p_Semi();
    }
    return s;
}

// Returns null for {}, so a null body means an empty block.
Ref<c_ParserNode> c_Parser2::p_Block() {
    p_Ensure2(c_eToken::m_Symbol, "{", "Expected {");
    p_GetToken();
    Ref<c_ParserNode> list;
    if (!m_token->p_IsSymbol("}")) list = p_StatementList();
    p_Ensure2(c_eToken::m_Symbol, "}", "Expected }");
    p_GetToken();
    return list;
}

namespace {
// The body of a loop: a block, or one statement.
Ref<c_ParserNode> loopBody(c_Parser2* p) { return p->m_token->p_IsSymbol("{") ? p->p_Block() : p->p_Statement(); }

// The keyword of while, if, for or foreach, then "(" header ")", the header
// parsed by the given rule with a value wanted.
template <class Rule>
Ref<c_ParserNode> parenthesisedHeader(c_Parser2* p, Rule rule) {
    p->p_GetToken();
    p->p_Ensure2(c_eToken::m_Symbol, "(", "Expected (");
    p->p_GetToken();
    // While this flag is on, a ?: being parsed marks its arms as wanting a value. It is a plain
    // switch, set to false afterwards and not put back to its earlier state.
    p->m_valueWanted = true;
    Ref<c_ParserNode> header = rule();
    p->m_valueWanted = false;
    p->p_Ensure2(c_eToken::m_Symbol, ")", "Expected )");
    p->p_GetToken();
    return header;
}
}  // namespace

// Yields While(condition, body). No ';' is asked for after the body, since a single-statement body
// has already taken its own.
Ref<c_ParserNode> c_Parser2::p_WhileProd() {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_While);
    n->m_first = parenthesisedHeader(this, [this] { return p_Expression(); });
    n->m_second = loopBody(this);
    return n;
}

// Yields If(condition, IfBlock(then, else)). An else if needs no rule of its own: the else branch
// is a single statement that happens to be another if. A missing else and an empty else {} both
// leave the second link null.
Ref<c_ParserNode> c_Parser2::p_IfProd() {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_If);
    n->m_first = parenthesisedHeader(this, [this] { return p_Expression(); });
    Ref<c_ParserNode> block = p_CreateParserNode(c_eNode::m_IfBlock);
    n->m_second = block;
    auto branch = [this]() -> Ref<c_ParserNode> {
        if (m_token->p_IsSymbol("{")) return p_Block();
        // A branch without braces is parsed with the flag on: in if (a) b ? 1 : 2; the arms are
        // marked, while inside braces they are not.
        m_valueWanted = true;
        Ref<c_ParserNode> s = p_Statement();
        m_valueWanted = false;
        return s;
    };
    block->m_first = branch();
    if (m_token->p_IsKeyword("else")) {
        p_GetToken();
        block->m_second = branch();
    }
    return n;
}

Ref<c_ParserNode> c_Parser2::p_ForProd() {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_For);
    n->m_first = parenthesisedHeader(this, [this] { return p_ForExpressionList(); });
    n->m_second = loopBody(this);
    return n;
}

// Makes one part per ';' plus one for the end. For (; i < 3;) that is three parts: Null, the
// comparison and Null.
Ref<c_ParserNode> c_Parser2::p_ForExpressionList() {
    Ref<c_ParserNode> head;
    c_ParserNode* tail = nullptr;
    for (;;) {
        Ref<c_ParserNode> part = p_CreateParserNode(c_eNode::m_ForLoopExpressionList);
        if (m_token->p_IsSymbol(";") || m_token->p_IsSymbol(")")) {
            // An empty part gets an argument list holding Null, the same shape as a filled one, so
            // m_first of a part is set either way.
            Ref<c_ParserNode> arg = p_CreateParserNode(c_eNode::m_ArgumentList);
            arg->m_first = p_CreateParserNode(c_eNode::m_Null);
            part->m_first = arg;
        } else {
            part->m_first = p_ExprList2();
        }
        if (tail) tail->m_second = part;
        else head = part;
        tail = part.get();
        if (!m_token->p_IsSymbol(";")) break;
        p_GetToken();
    }
    return head;
}

// The word "in" is handled by p_ExprInHAs, so foreach (x in list) yields ForEach(ForEachItem(x,
// list), body).
Ref<c_ParserNode> c_Parser2::p_ForEachProd() {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_ForEach);
    n->m_first = parenthesisedHeader(this, [this] { return p_Expression(); });
    n->m_second = loopBody(this);
    return n;
}

// Parses a value without a test for ';', unlike yield, so a bare return; is reported as an error
// by p_Factor.
Ref<c_ParserNode> c_Parser2::p_ReturnStmt2() {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_Return);
    p_GetToken();
    n->m_first = p_Expression();
    return n;
}

Ref<c_ParserNode> c_Parser2::p_YieldStmt2() {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_Yield);
    p_GetToken();
    // A bare yield; leaves m_first null.
    if (!m_token->p_IsSymbol(";")) n->m_first = p_Expression();
    return n;
}

// ---- expressions ----

Ref<c_ParserNode> c_Parser2::p_Expression() {
    NestingGuard guard(this, p_Enter());
    // The null result ends up as a child link of the calling method's node, one of the cases in
    // which a link is null.
    if (!guard.ok) return nullptr;
    Ref<c_ParserNode> left = p_ExprBoolOr();
    if (m_token->p_IsSymbol("?")) {
        p_GetToken();
        // Builds the same shape as an if statement, with the arms wrapped in Return: a ? b : c
        // becomes If(a, IfBlock(Return(b), Return(c))). As the last arm is a full expression, a ?
        // b : c ? d : e nests the second test in the else arm.
        Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_If);
        n->m_first = left;
        Ref<c_ParserNode> block = p_CreateParserNode(c_eNode::m_IfBlock);
        n->m_second = block;
        Ref<c_ParserNode> then = p_CreateParserNode(c_eNode::m_Return);
        // The flag is read separately for each arm, just before that arm is parsed, and stored in
        // m_number.
        then->m_number = m_valueWanted ? c_ParserNode::m_ValueWanted : 0.0f;
        block->m_first = then;
        then->m_first = p_Expression();
        // Without the ':' the node is returned with its first arm alone, and the unexpected token
        // stays current.
        if (!p_Ensure2(c_eToken::m_Symbol, ":", "Expected ':', got '" + m_token->m_text + "'")) return n;
        p_GetToken();
        Ref<c_ParserNode> otherwise = p_CreateParserNode(c_eNode::m_Return);
        otherwise->m_number = m_valueWanted ? c_ParserNode::m_ValueWanted : 0.0f;
        block->m_second = otherwise;
        otherwise->m_first = p_Expression();
        return n;
    }
    // Comparison symbols such as "==" also end in '=', but the binary levels have normally
    // consumed them by now.
    if (m_token->p_Is(c_eToken::m_Symbol) && !m_token->m_text.empty() && m_token->m_text.back() == '=') {
        if (m_token->m_text == "=") return p_Assignment2(left);
        return p_AugmentedAssignment(left);
    }
    return left;
}

Ref<c_ParserNode> c_Parser2::p_Assignment2(const Ref<c_ParserNode>& target) {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_Assignment);
    p_GetToken();
    n->m_first = target;
    m_valueWanted = true;
    // Taking a full expression on the right makes assignment group to the right: a = b = 1 becomes
    // Assignment(a, Assignment(b, 1)).
    n->m_second = p_Expression();
    m_valueWanted = false;
    return n;
}

// Rewrites a += 2 as Assignment(a, Add(a, 2)), where both mentions of a are the same node object.
// The right side is a whole expression, so a *= b + 1 multiplies by the sum.
Ref<c_ParserNode> c_Parser2::p_AugmentedAssignment(const Ref<c_ParserNode>& target) {
    static const std::pair<const char*, int32_t> kOps[] = {{"+=", c_eNode::m_Add},
                                                           {"-=", c_eNode::m_Subtract},
                                                           {"*=", c_eNode::m_Multiply},
                                                           {"/=", c_eNode::m_Divide},
                                                           {"%=", c_eNode::m_Modulo},
                                                           {"~/=", c_eNode::m_IntDivide},
                                                           {"~%=", c_eNode::m_IntModulo},
                                                           {"&=", c_eNode::m_BitwiseAnd},
                                                           {"|=", c_eNode::m_BitwiseOr},
                                                           {"^=", c_eNode::m_BitwiseXor},
                                                           {"<<=", c_eNode::m_ShiftLeft},
                                                           {">>=", c_eNode::m_ShiftRight},
                                                           {">>>=", c_eNode::m_LogicalShiftRight}};
    int32_t kind = -1;
    for (const auto& op : kOps)
        if (m_token->m_text == op.first) kind = op.second;
    // No token is consumed on this path.
    if (kind < 0) return target;  // comparison symbols are taken by their own levels
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_Assignment);
    Ref<c_ParserNode> op = p_CreateParserNode(kind);
    p_GetToken();
    op->m_first = target;
    op->m_second = p_Expression();
    n->m_first = target;
    n->m_second = op;
    return n;
}

template <class Next>
Ref<c_ParserNode> c_Parser2::p_BinaryLevel(Next next,
                                           const std::initializer_list<std::pair<const char*, int32_t>>& ops) {
    // Loops instead of recursing, which groups to the left: a - b - c becomes Subtract(Subtract(a,
    // b), c). Symbols are compared as whole tokens, so ">" does not match ">>". A long chain gives
    // a deep tree without adding to m_nesting.
    Ref<c_ParserNode> left = (this->*next)();
    for (;;) {
        if (!m_token->p_Is(c_eToken::m_Symbol)) return left;
        int32_t kind = -1;
        for (const auto& op : ops)
            if (m_token->m_text == op.first) kind = op.second;
        if (kind < 0) return left;
        Ref<c_ParserNode> n = p_CreateParserNode(kind);
        p_GetToken();
        n->m_first = left;
        n->m_second = (this->*next)();
        left = n;
    }
}

// From here down to p_Term each level takes the next one as its operand, so later methods bind
// tighter: a || b && c becomes BoolOr(a, BoolAnd(b, c)). A new operator belongs in the level that
// matches its precedence.
Ref<c_ParserNode> c_Parser2::p_ExprBoolOr() {
    return p_BinaryLevel(&c_Parser2::p_ExprBoolAnd, {{"||", c_eNode::m_BoolOr}});
}
Ref<c_ParserNode> c_Parser2::p_ExprBoolAnd() {
    return p_BinaryLevel(&c_Parser2::p_ExprBitwiseOr, {{"&&", c_eNode::m_BoolAnd}});
}
Ref<c_ParserNode> c_Parser2::p_ExprBitwiseOr() {
    return p_BinaryLevel(&c_Parser2::p_ExprBitwiseXor, {{"|", c_eNode::m_BitwiseOr}});
}
Ref<c_ParserNode> c_Parser2::p_ExprBitwiseXor() {
    return p_BinaryLevel(&c_Parser2::p_ExprBitwiseAnd, {{"^", c_eNode::m_BitwiseXor}});
}
// Bitwise operators bind looser than comparisons, as in C: a & b == c becomes BitwiseAnd(a,
// EqualTo(b, c)). A '&' seen here follows an operand; one before an operand is taken as Reference
// by p_ExprUnary.
Ref<c_ParserNode> c_Parser2::p_ExprBitwiseAnd() {
    return p_BinaryLevel(&c_Parser2::p_ExprEquality, {{"&", c_eNode::m_BitwiseAnd}});
}
Ref<c_ParserNode> c_Parser2::p_ExprEquality() {
    return p_BinaryLevel(&c_Parser2::p_ExprRelational, {{"==", c_eNode::m_EqualTo},
                                                        {"!=", c_eNode::m_NotEqualTo},
                                                        {"===", c_eNode::m_Identical},
                                                        {"!==", c_eNode::m_NotIdentical}});
}
Ref<c_ParserNode> c_Parser2::p_ExprRelational() {
    return p_BinaryLevel(&c_Parser2::p_ExprBitShift, {{">", c_eNode::m_GreaterThan},
                                                      {"<", c_eNode::m_LessThan},
                                                      {">=", c_eNode::m_GreaterThanEqual},
                                                      {"<=", c_eNode::m_LessThanEqual}});
}
// Addition binds tighter than shifting, so 1 << 2 + 1 shifts by 3.
Ref<c_ParserNode> c_Parser2::p_ExprBitShift() {
    return p_BinaryLevel(
        &c_Parser2::p_ExprMathAddSub,
        {{">>", c_eNode::m_ShiftRight}, {"<<", c_eNode::m_ShiftLeft}, {">>>", c_eNode::m_LogicalShiftRight}});
}
Ref<c_ParserNode> c_Parser2::p_ExprMathAddSub() {
    return p_BinaryLevel(&c_Parser2::p_Term, {{"+", c_eNode::m_Add}, {"-", c_eNode::m_Subtract}});
}
Ref<c_ParserNode> c_Parser2::p_Term() {
    return p_BinaryLevel(&c_Parser2::p_ExprUnary, {{"*", c_eNode::m_Multiply},
                                                   {"/", c_eNode::m_Divide},
                                                   {"%", c_eNode::m_Modulo},
                                                   {"~/", c_eNode::m_IntDivide},
                                                   {"~%", c_eNode::m_IntModulo}});
}

Ref<c_ParserNode> c_Parser2::p_ExprUnary() {
    if (m_token->p_Is(c_eToken::m_Symbol)) {
        static const std::pair<const char*, int32_t> kPrefix[] = {
            {"-", c_eNode::m_Negate},        {"!", c_eNode::m_BoolNot},       {"~", c_eNode::m_BitwiseNot},
            {"++", c_eNode::m_PreIncrement}, {"--", c_eNode::m_PreDecrement}, {"&", c_eNode::m_Reference}};
        for (const auto& op : kPrefix) {
            if (m_token->m_text == op.first) {
                Ref<c_ParserNode> n = p_CreateParserNode(op.second);
                p_GetToken();
                // The operand comes from p_ExprUnary2, which covers postfix operators and has, as
                // and in: !a has b negates the whole test. It accepts no second prefix operator,
                // so a double negation is written -(-a).
                n->m_first = p_ExprUnary2();
                return n;
            }
        }
        if (m_token->m_text == "+") {
            // A leading plus leaves no node in the tree.
            p_GetToken();
            return p_ExprUnary2();
        }
    } else if (m_token->p_Is(c_eToken::m_Keyword)) {
        if (m_token->m_text == "delete") {
            Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_This);
            p_GetToken();
            n->m_first = p_VarList();
            return n;
        }
        // These are parsed as expressions, so p_Statement reaches them through its last branch,
        // which also takes the ';'.
        if (m_token->m_text == "continue" || m_token->m_text == "break") {
            Ref<c_ParserNode> n =
                p_CreateParserNode(m_token->m_text == "continue" ? c_eNode::m_Continue : c_eNode::m_Break);
            p_GetToken();
            return n;
        }
    }
    return p_ExprUnary2();
}

// Wraps whatever p_ExprInHAs returned, so a.b++ becomes PostIncrement(ScopeAccessor(a, b)).
Ref<c_ParserNode> c_Parser2::p_ExprUnary2() {
    Ref<c_ParserNode> e = p_ExprInHAs();
    while (m_token->p_IsSymbol("++") || m_token->p_IsSymbol("--")) {
        Ref<c_ParserNode> n =
            p_CreateParserNode(m_token->m_text == "++" ? c_eNode::m_PostIncrement : c_eNode::m_PostDecrement);
        p_GetToken();
        n->m_first = e;
        e = n;
    }
    return e;
}

// The three words share one level and group to the left, with member paths as operands: a.b as c
// becomes TypeCast(ScopeAccessor(a, b), c).
Ref<c_ParserNode> c_Parser2::p_ExprInHAs() {
    Ref<c_ParserNode> e = p_ExprScope();
    for (;;) {
        int32_t kind = m_token->p_IsKeyword("has")  ? c_eNode::m_Contains
                       : m_token->p_IsKeyword("as") ? c_eNode::m_TypeCast
                       : m_token->p_IsKeyword("in") ? c_eNode::m_ForEachItem
                                                    : -1;
        if (kind < 0) return e;
        Ref<c_ParserNode> n = p_CreateParserNode(kind);
        p_GetToken();
        n->m_first = e;
        n->m_second = p_ExprScope();
        e = n;
    }
}

// Indexes and calls bind tighter than the dot, so they attach to the member name: a.f(x) becomes
// ScopeAccessor(a, FuncCall(f, x)), not a call of a.f.
Ref<c_ParserNode> c_Parser2::p_ExprScope() {
    Ref<c_ParserNode> e = p_ExprBracketAccessor();
    while (m_token->p_IsSymbol(".")) {
        Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_ScopeAccessor);
        p_GetToken();
        n->m_first = e;
        n->m_second = p_ExprBracketAccessor();
        e = n;
    }
    return e;
}

// Suffixes stack in reading order: f(1)[2] becomes ArrayAccessor(FuncCall(f, 1), 2). A call with
// no arguments has a null m_second.
Ref<c_ParserNode> c_Parser2::p_ExprBracketAccessor() {
    Ref<c_ParserNode> e = p_Factor();
    for (;;) {
        if (m_token->p_IsSymbol("[")) {
            Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_ArrayAccessor);
            p_GetToken();
            n->m_first = e;
            n->m_second = p_Expression();
            p_Ensure2(c_eToken::m_Symbol, "]", "Expected ], got '" + m_token->m_text + "'");
            p_GetToken();
            e = n;
        } else if (m_token->p_IsSymbol("(")) {
            Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_FuncCall);
            p_GetToken();
            n->m_first = e;
            n->m_second = p_ExprList2();
            p_Ensure2(c_eToken::m_Symbol, ")", "Expected ), got '" + m_token->m_text + "'");
            p_GetToken();
            e = n;
        } else {
            return e;
        }
    }
}

Ref<c_ParserNode> c_Parser2::p_Factor() {
    if (m_token->p_Is(c_eToken::m_Number)) return p_Number();
    if (m_token->p_Is(c_eToken::m_Ident)) return p_Ident2();
    if (m_token->p_Is(c_eToken::m_String)) return p_StringFactor();
    // Testing the text alone is enough because string tokens, which could also contain "{", have
    // been handled above.
    if (m_token->m_text == "{") return p_ObjectBlock();
    if (m_token->p_IsKeyword("var")) return p_LocalVar();
    if (m_token->p_IsKeyword("null")) {
        p_GetToken();
        return p_CreateParserNode(c_eNode::m_Null);
    }
    if (m_token->p_IsKeyword("this")) return p_ThisNode();
    if (m_token->p_IsKeyword("func")) return p_Declaration();
    if (m_token->p_IsSymbol("(")) {
        p_GetToken();
        Ref<c_ParserNode> e = p_Expression();
        p_Ensure2(c_eToken::m_Symbol, ")", "Expected ), got '" + m_token->m_text + "'");
        p_GetToken();
        return e;
    }
    if (m_token->p_IsSymbol("[")) {
        p_GetToken();
        Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_ArrayOfExpressions);
        if (!m_token->p_IsSymbol("]")) n->m_first = p_ExprList2();
        p_Ensure2(c_eToken::m_Symbol, "]", "Expected ], got '" + m_token->m_text + "'");
        p_GetToken();
        return n;
    }
    // The offending token is not consumed, so the caller can still use it: for a + ; there is one
    // error, the Add node gets a null second operand, and p_Semi finds its ';'.
    p_PrintError(m_token->m_line, "Expected integer, identifier, invocation or '(', got '" + m_token->m_text + "'");
    return nullptr;
}

Ref<c_ParserNode> c_Parser2::p_Number() {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_Float);
    // Numbers are kept as float, so whole numbers above 2^24 may be rounded: 16777217 becomes
    // 16777216.
    n->m_number = static_cast<float>(bb_text_ToNumber(m_token->m_text));
    p_GetToken();
    return n;
}

// A leaf that carries the current token's text (a name or a string) with its
// name hash, so lookups by either never hash at run time.
Ref<c_ParserNode> c_Parser2::p_TextLeaf(int32_t kind) {
    Ref<c_ParserNode> n = p_CreateParserNode(kind);
    n->m_text = m_token->m_text;
    n->m_hash = bb_zuzev_NameHash(n->m_text);
    p_GetToken();
    return n;
}

Ref<c_ParserNode> c_Parser2::p_Ident2() { return p_TextLeaf(c_eNode::m_Ident); }

Ref<c_ParserNode> c_Parser2::p_StringFactor() { return p_TextLeaf(c_eNode::m_String); }

Ref<c_ParserNode> c_Parser2::p_ThisNode() {
    p_GetToken();
    return p_CreateParserNode(c_eNode::m_This);
}

// Yields ScopeObject with its items chained from m_first, which is null for {}.
Ref<c_ParserNode> c_Parser2::p_ObjectBlock() {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_ScopeObject);
    p_GetToken();
    if (!m_token->p_IsSymbol("}")) n->m_first = p_ExpressionList();
    p_Ensure2(c_eToken::m_Symbol, "}", "Expected }");
    p_GetToken();
    return n;
}

Ref<c_ParserNode> c_Parser2::p_ExpressionList() {
    Ref<c_ParserNode> head;
    c_ParserNode* tail = nullptr;
    for (;;) {
        Ref<c_ParserNode> item = p_CreateParserNode(c_eNode::m_ArgumentList);
        // Calling p_Declaration directly bypasses the operator levels, so a func item must be
        // followed by ',' or the end of the list; it cannot be called on the spot here.
        if (m_token->p_IsKeyword("func")) {
            item->m_first = p_Declaration();
        } else {
            m_valueWanted = true;
            item->m_first = p_Expression();
            m_valueWanted = false;
        }
        if (tail) tail->m_second = item;
        else head = item;
        tail = item.get();
        if (!m_token->p_IsSymbol(",")) return head;
        // After a comma another item is required, so {a = 1,} is reported as an error.
        p_GetToken();
    }
}

// Stops at ')' without consuming it and returns null for an empty list. Array literals use it too;
// there the list ends because ']' is not a comma.
Ref<c_ParserNode> c_Parser2::p_ExprList2() {
    Ref<c_ParserNode> head;
    c_ParserNode* tail = nullptr;
    while (!m_token->p_IsSymbol(")")) {
        Ref<c_ParserNode> item = p_CreateParserNode(c_eNode::m_ArgumentList);
        if (m_token->p_IsSymbol(",")) {
            // A skipped argument becomes Null: f(, 1) passes Null and 1. A comma just before ')'
            // adds nothing, so f(1,) has one argument.
            item->m_first = p_CreateParserNode(c_eNode::m_Null);
        } else {
            m_valueWanted = true;
            item->m_first = p_Expression();
            m_valueWanted = false;
        }
        if (tail) tail->m_second = item;
        else head = item;
        tail = item.get();
        if (!m_token->p_IsSymbol(",")) break;
        p_GetToken();
    }
    return head;
}

// Yields ScopeVariable(Ident, value). The initial value is part of the grammar, so var x; is
// reported. After an error the method carries on with the following tokens.
Ref<c_ParserNode> c_Parser2::p_LocalVar() {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_ScopeVariable);
    p_GetToken();
    p_Ensure(c_eToken::m_Ident, "Expected identifier, got '" + m_token->m_text + "'");
    Ref<c_ParserNode> name = p_CreateParserNode(c_eNode::m_Ident);
    name->m_text = m_token->m_text;
    name->m_hash = bb_zuzev_NameHash(name->m_text);
    p_GetToken();
    n->m_first = name;
    p_Ensure2(c_eToken::m_Symbol, "=", "Expected assignment operator, got '" + m_token->m_text + "'");
    p_GetToken();
    n->m_second = p_Expression();
    return n;
}

// Functions have no name in the syntax; one is given by assigning the result. Yields
// Func(parameters, body), with null links for () and {}.
Ref<c_ParserNode> c_Parser2::p_Declaration() {
    Ref<c_ParserNode> n = p_CreateParserNode(c_eNode::m_Func);
    p_GetToken();
    p_Ensure2(c_eToken::m_Symbol, "(", "Expected (");
    p_GetToken();
    n->m_first = p_ParamList2();
    p_Ensure2(c_eToken::m_Symbol, ")", "Expected )");
    p_GetToken();
    n->m_second = p_Block();
    return n;
}

Ref<c_ParserNode> c_Parser2::p_ParamList2() {
    // p_VarList reads a name before it tests anything, so the empty list has to be caught here.
    if (m_token->p_IsSymbol(")")) return nullptr;
    return p_VarList();
}

// Serves parameter lists and delete alike, and returns at least one item.
Ref<c_ParserNode> c_Parser2::p_VarList() {
    Ref<c_ParserNode> head;
    c_ParserNode* tail = nullptr;
    for (;;) {
        Ref<c_ParserNode> item = p_CreateParserNode(c_eNode::m_ParameterList);
        Ref<c_ParserNode> name = p_CreateParserNode(c_eNode::m_Ident);
        name->m_text = m_token->m_text;
        name->m_hash = bb_zuzev_NameHash(name->m_text);
        item->m_first = name;
        p_GetToken();
        if (tail) tail->m_second = item;
        else head = item;
        tail = item.get();
        if (!m_token->p_IsSymbol(",")) return head;
        p_GetToken();
    }
}

// Sets m_back to the node that holds the link. In a list this is the previous item, not the owner
// of the list: the second statement points back to the first.
void c_Parser2::p_SecondPass(const Ref<c_ParserNode>& node) {
    // Iterative: a long left-nested expression must not recurse once per node.
    // A compound assignment shares its target node, so each node is entered
    // once only; nested shared targets would otherwise be walked 2^n times.
    std::vector<c_ParserNode*> work;
    std::unordered_set<c_ParserNode*> seen;
    if (node) work.push_back(node.get());
    while (!work.empty()) {
        c_ParserNode* chain = work.back();
        work.pop_back();
        for (c_ParserNode* n = chain; n; n = n->m_second.get()) {
            if (n->m_first) {
                // For a shared target the later write wins. In a += 2 the Assignment node is
                // visited first and then Add through m_second, so a points back to Add.
                n->m_first->m_back = bb_Self(n);
                // Checking m_first links is enough, because a shared target hangs from m_first of
                // both its parents. The back link above is still written on the second meeting;
                // just the walk below it is skipped.
                if (seen.insert(n->m_first.get()).second) work.push_back(n->m_first.get());
            }
            if (n->m_second) n->m_second->m_back = bb_Self(n);
        }
    }
}
