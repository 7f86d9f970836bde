/*
 * Feeds script text to the parser and checks the tree, the printed messages and the error count
 * that come back. Parse runs one text through a fresh parser while standard output is captured,
 * and Dump flattens the node tree into a single line, so a whole tree can be compared as a string.
 * One table pairs texts with trees and expects no errors; the other pairs texts with their exact
 * output and error count. The single tests after the tables cover recovery after an error, links
 * to parents, nesting depth, long flat input, shared nodes and number values.
 */
#include <gtest/gtest.h>

#include "script/parser.h"
#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

// A compact tree: statement lists as {a; b}, argument, parameter and for
// header lists as [a, b], names bare, numbers as number text, strings in
// quotes, missing children as _, other nodes as DisplayName(first, second)
// with trailing missing children left out. Return carries its number (R1).
std::string Dump(const c_ParserNode* n) {
    if (!n) return "_";
    // List nodes are linked through m_second and hold their item in m_first, so {a; b} is two
    // Statement nodes. Walking the links in a loop keeps the call depth independent of the list's
    // length, which the 20000-statement test relies on when it dumps its tree.
    auto chain = [](const c_ParserNode* first, const char* open, const char* sep, const char* close) {
        std::string s = open;
        for (const c_ParserNode* p = first; p; p = p->m_second.get()) {
            if (p != first) s += sep;
            s += Dump(p->m_first.get());
        }
        return s + close;
    };
    switch (n->m_kind) {
    case c_eNode::m_Float: return bb_zuzev_NumberText(n->m_number);
    case c_eNode::m_Ident: return n->m_text;
    case c_eNode::m_String: return "\"" + n->m_text + "\"";
    case c_eNode::m_Statement: return chain(n, "{", "; ", "}");
    case c_eNode::m_ArgumentList:
    case c_eNode::m_ParameterList:
    case c_eNode::m_ForLoopExpressionList: return chain(n, "[", ", ", "]");
    default: break;
    }
    // Return nodes differ only in m_number, which the display name would hide. In the table, "c ?
    // 1 : 2;" as a statement gives R0 in both branches, while "x = c ? 1 : 2;" gives R1.
    std::string name = n->m_kind == c_eNode::m_Return ? (n->m_number == 1.0f ? "R1" : "R0")
                                                      : c_ParserNode::m_NodeTypeToText(n->m_kind);
    if (!n->m_first && !n->m_second) return name;
    // A missing first child is still written when a second one exists, as in Func(_, {Yield}), so
    // the two positions cannot be confused. A missing second child is dropped, as in
    // Assignment(x).
    std::string s = name + "(" + Dump(n->m_first.get());
    if (n->m_second) s += ", " + Dump(n->m_second.get());
    return s + ")";
}

struct Parsed {
    std::string tree;
    std::string printed;
    int32_t errors = 0;
};

// Pass false for dump when the tree is very deep or reuses nodes: Dump calls itself for each level
// and prints a shared node once for each use. The tree string then stays empty.
Parsed Parse(const std::string& text, bool dump = true) {
    // Capturing starts before the parser is created, so output from its construction counts too.
    // GoogleTest allows one capture of standard output at a time, so this one must be ended before
    // the next call to Parse.
    testing::internal::CaptureStdout();
    Ref<c_Parser2> parser = c_Parser2::m_new(text);
    Ref<c_ParserNode> root = parser->p_Parse();
    Parsed p;
    p.printed = testing::internal::GetCapturedStdout();
    if (dump) p.tree = Dump(root.get());
    p.errors = parser->m_errorCount;
    return p;
}

// The tree member holds the exact text that Dump should return for the parsed text.
struct TreeCase {
    std::string text;
    std::string tree;
};

// Printed in failure messages and test listings.
inline void PrintTo(const TreeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class ParserTrees : public testing::TestWithParam<TreeCase> {};

// The error count is checked beside the tree because the parser can return a usable tree after an
// error. The captured messages are added to the failure text to show what went wrong.
TEST_P(ParserTrees, BuildTheTree) {
    Parsed p = Parse(GetParam().text);
    EXPECT_EQ(p.tree, GetParam().tree) << GetParam().text;
    EXPECT_EQ(p.errors, 0) << p.printed;
}

// Compound assignment is expanded: "x += 2;" becomes Assignment(x, Add(x, 2.0)). A conditional
// becomes an If whose branches are Returns: R1 when it is directly an assigned value or an
// argument, R0 when it is a statement or an operand, as in "f(y) + (c ? 1 : 2)". Operators of
// equal rank group to the left, so a - b - c subtracts b first. A skipped argument becomes a Null
// node, while a trailing comma in a call adds nothing. In the last case the unmatched } ends the
// parse, so y is missing from the tree.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserTrees,
    testing::Values(
        TreeCase{"", "Null"}, TreeCase{"// only a comment\n", "Null"},
        TreeCase{"a = b = 1;", "{Assignment(a, Assignment(b, 1.0))}"},
        TreeCase{"x += 2;", "{Assignment(x, Add(x, 2.0))}"},
        TreeCase{"x >>>= 1; y ~%= 2; z |= 3;",
                 "{Assignment(x, Logical Shift Right(x, 1.0)); Assignment(y, Int Modulo(y, 2.0)); "
                 "Assignment(z, Bitwise Or(z, 3.0))}"},
        TreeCase{"c ? 1 : 2;", "{If(c, If Block(R0(1.0), R0(2.0)))}"},
        TreeCase{"x = c ? 1 : 2;", "{Assignment(x, If(c, If Block(R1(1.0), R1(2.0))))}"},
        TreeCase{"f(c ? 1 : 2);", "{Func Call(f, [If(c, If Block(R1(1.0), R1(2.0)))])}"},
        TreeCase{"x = f(y) + (c ? 1 : 2);",
                 "{Assignment(x, Add(Func Call(f, [y]), If(c, If Block(R0(1.0), R0(2.0)))))}"},
        TreeCase{"1 + 2 * 3;", "{Add(1.0, Multiply(2.0, 3.0))}"},
        TreeCase{"a - b - c;", "{Subtract(Subtract(a, b), c)}"}, TreeCase{"-a * b;", "{Multiply(Negate(a), b)}"},
        TreeCase{"+a;", "{a}"},
        TreeCase{"a || b && c | d ^ e & f == g < h << i + j * k;",
                 "{Bool Or(a, Bool And(b, Bitwise Or(c, Bitwise Exclusive Or(d, Bitwise And(e, Equal To(f, "
                 "Less Than(g, Arithmetic Shift Left(h, Add(i, Multiply(j, k))))))))))}"},
        TreeCase{"a === b !== c != d;", "{Not Equal To(Unknown(Unknown(a, b), c), d)}"},
        TreeCase{"a >= b <= c > d;", "{Greater Than(Less Than Equal To(Greater Than Equal To(a, b), c), d)}"},
        TreeCase{"a ~/ b ~% c % d / e;", "{Divide(Modulo(Int Modulo(Int Divide(a, b), c), d), e)}"},
        TreeCase{"a.b(c)[0];", "{Scope Accessor(a, Array Accessor(Func Call(b, [c]), 0.0))}"},
        TreeCase{"x as y.z;", "{Type Cast(x, Scope Accessor(y, z))}"},
        TreeCase{"f(x).y;", "{Scope Accessor(Func Call(f, [x]), y)}"},
        TreeCase{"a.b.c;", "{Scope Accessor(Scope Accessor(a, b), c)}"},
        TreeCase{"a has b; v in o;", "{Contains(a, b); For Each Item(v, o)}"},
        TreeCase{"a++--; --a; !a; ~a; &a;",
                 "{Post-Decrement(Post-Increment(a)); Pre-Decrement(a); Bool Not(a); Bitwise Not(a); Reference(a)}"},
        TreeCase{"f(, 2,);", "{Func Call(f, [Null, 2.0])}"}, TreeCase{"f();", "{Func Call(f)}"},
        TreeCase{"[1, , 3]; [];", "{Array of Expressions([1.0, Null, 3.0]); Array of Expressions}"},
        TreeCase{"for (;;) x;", "{For([[Null], [Null], [Null]], {x})}"},
        TreeCase{"for (var i = 0; i < 3; i++) { }",
                 "{For([[Scope Variable(i, 0.0)], [Less Than(i, 3.0)], [Post-Increment(i)]])}"},
        TreeCase{"foreach (v in o) { v; }", "{ForEach(For Each Item(v, o), {v})}"},
        TreeCase{"while (x) { a; b; }", "{While(x, {a; b})}"},
        TreeCase{"if (x) a; else { b; }", "{If(x, If Block({a}, {b}))}"}, TreeCase{"if (x) { }", "{If(x, If Block)}"},
        TreeCase{"f = func(a, b) { return a; };", "{Assignment(f, Func([a, b], {R0(a)}))}"},
        TreeCase{"f = func() { };", "{Assignment(f, Func)}"},
        TreeCase{"o = { var x = 1, f = func() { yield; } };",
                 "{Assignment(o, Scope Object([Scope Variable(x, 1.0), Assignment(f, Func(_, {Yield}))]))}"},
        TreeCase{"delete a, b; this; null;", "{This([a, b]); This; Null}"},
        TreeCase{"yield; yield x; break; continue;", "{Yield; Yield(x); Break; Continue}"},
        TreeCase{"++a; (b); {};", "{Pre-Increment(a); b; Scope Object}"},
        TreeCase{"'s'; 1e+2; x; } y;", "{\"s\"; 100.0; x}"}),
    vt_test::IndexedNameOf(&TreeCase::text));

// The printed member is the whole captured output, line feeds included, so an empty string means
// that nothing may be printed.
struct MessageCase {
    std::string text;
    std::string printed;
    int32_t errors;
};

// Printed in failure messages and test listings.
inline void PrintTo(const MessageCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class ParserMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(ParserMessages, PrintAndCountErrors) {
    Parsed p = Parse(GetParam().text);
    EXPECT_EQ(p.printed, GetParam().printed) << GetParam().text;
    EXPECT_EQ(p.errors, GetParam().errors) << GetParam().text;
}

// Stops just before the line number, so each expected message goes on with the number and a colon.
const std::string E = "ZuzeV Q.Edition Syntax Error @ line ";

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserMessages,
    testing::Values(
        MessageCase{"x;\nreturn;", E + "2: Expected integer, identifier, invocation or '(', got ';'\n", 1},
        MessageCase{"yield;", "", 0}, MessageCase{"var x;\ny;", E + "1: Expected assignment operator, got ';'\n", 1},
        MessageCase{"var 5 = 1;", E + "1: Expected identifier, got '5'\n", 1},
        MessageCase{"- -a;", E + "1: Expected integer, identifier, invocation or '(', got '-'\n", 1},
        MessageCase{
            "!!a;",
            E + "1: Expected integer, identifier, invocation or '(', got '!'\n" + E + "1: Expected ';' got '!'\n", 2},
        MessageCase{"a ^^ b;", E + "1: Expected ';' got '^^'\n", 1},
        MessageCase{"[1, 2,];", E + "1: Expected integer, identifier, invocation or '(', got ']'\n", 1},
        MessageCase{"c ? 1;", E + "1: Expected ':', got ';'\n", 1},
        MessageCase{"f(1;", E + "1: Expected ), got ';'\n" + E + "0: Expected ';' got ''\n", 2},
        MessageCase{"a[1;", E + "1: Expected ], got ';'\n" + E + "0: Expected ';' got ''\n", 2},
        MessageCase{"(a;", E + "1: Expected ), got ';'\n" + E + "0: Expected ';' got ''\n", 2},
        MessageCase{"while x) {}",
                    E + "1: Expected (\n" + E + "1: Expected integer, identifier, invocation or '(', got ')'\n", 2},
        MessageCase{"if (x {}",
                    E + "1: Expected )\n" + E + "1: Expected integer, identifier, invocation or '(', got '}'\n" + E +
                        "1: Expected ';' got '}'\n",
                    3},
        MessageCase{"f = func(a) a;",
                    E + "1: Expected {\n" + E + "1: Expected integer, identifier, invocation or '(', got ';'\n" + E +
                        "0: Expected }\n" + E + "0: Expected ';' got ''\n",
                    4},
        MessageCase{"o = {1 2};",
                    E + "1: Expected }\n" + E + "1: Expected ';' got '}'\n" + E +
                        "1: Expected integer, identifier, invocation or '(', got ';'\n",
                    3},
        MessageCase{"x;\n}\nall of this is ignored;", "", 0},
        MessageCase{
            "}", E + "1: Expected integer, identifier, invocation or '(', got '}'\n" + E + "1: Expected ';' got '}'\n",
            2}),
    vt_test::IndexedNameOf(&MessageCase::text));

// The missing value costs one error and leaves the second child of the first Assignment empty,
// which Dump shows as Assignment(x). The next statement must still come out whole.
TEST(Parser, ErrorsKeepParsingAndLeaveMissingChildren) {
    Parsed p = Parse("x = ;\ny = 2;");
    EXPECT_EQ(p.tree, "{Assignment(x); Assignment(y, 2.0)}");
    EXPECT_EQ(p.errors, 1);
}

// The link to the parent has to be locked before use, so root must stay in scope while the links
// are followed. The parent of the Add node is the Statement node that holds it, which here is the
// root itself.
TEST(Parser, SecondPassLinksChildrenBack) {
    Ref<c_Parser2> parser = c_Parser2::m_new("a + b;");
    Ref<c_ParserNode> root = parser->p_Parse();
    c_ParserNode* add = root->m_first.get();
    EXPECT_EQ(add->m_back.lock(), root);
    EXPECT_EQ(add->m_first->m_back.lock().get(), add);
    EXPECT_EQ(add->m_second->m_back.lock().get(), add);
}

TEST(Parser, DeepNestingIsOneErrorNotACrash) {
    // Nesting beyond the bound stops the parse with one printed message.
    std::string text = std::string(5000, '(') + "1" + std::string(5000, ')') + ";";
    Parsed p = Parse(text, false);
    // The output must be exactly this one message, while the count below may be higher than one.
    EXPECT_EQ(p.printed, E + "1: Nesting too deep, got '('\n");
    EXPECT_GE(p.errors, 1);
    std::string blocks;
    for (int i = 0; i < 3000; ++i) blocks += "if (x) { ";
    // Only the prefix is compared, so any syntax error at the start of the output will do for the
    // 3000 unclosed blocks.
    EXPECT_EQ(Parse(blocks, false).printed.substr(0, E.size()), E);
}

// The statements are dumped because Dump loops over them. The chain is not: its additions group to
// the left, so the tree is about 20000 levels deep and Dump would call itself once for each level.
TEST(Parser, LongFlatInputParsesWithoutDeepRecursion) {
    // Long statement lists and long operator chains are loops, not nesting.
    std::string statements;
    for (int i = 0; i < 20000; ++i) statements += "x = x + 1;\n";
    std::string chain = "y = 0";
    for (int i = 0; i < 20000; ++i) chain += " + 1";
    Parsed a = Parse(statements);
    Parsed b = Parse(chain + ";", false);
    EXPECT_EQ(a.errors, 0);
    EXPECT_EQ(b.errors, 0);
}

TEST(Parser, SharedCompoundTargetsDoNotBlowUpTheSecondPass) {
    // Each compound assignment uses its target twice; nested ones would be
    // walked 2^n times without care.
    std::string text = "a";
    // The first rounds give "(a += 1)" and "((a += 1) += 1)". Two levels already lead to a along
    // four paths, so 60 levels would give 2^60. That is also why the tree is not dumped; finishing
    // at all is the main thing tested.
    for (int i = 0; i < 60; ++i) text = "(" + text + " += 1)";
    EXPECT_EQ(Parse(text + ";", false).errors, 0);
}

// The second number reaches the parser as the token 2e5z, and its longest valid prefix 2e5 gives
// 200000. What the parse prints is captured and dropped, since only the values matter here.
TEST(Parser, NumberTakesTheLongestDecimalPrefix) {
    Ref<c_Parser2> parser = c_Parser2::m_new("1.5e+3; 2e5z+1; 0.1;");
    testing::internal::CaptureStdout();
    Ref<c_ParserNode> root = parser->p_Parse();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(root->m_first->m_number, 1500.0f);
    // Each m_second step moves to the next statement, and m_first then takes its expression.
    EXPECT_EQ(root->m_second->m_first->m_number, 200000.0f);
    // The comparison is exact, so the conversion must round to the same float as the literal 0.1f.
    EXPECT_EQ(root->m_second->m_second->m_first->m_number, 0.1f);
}

// A kind without a display name gives "Unknown" instead of failing, which is also how === and !==
// appear in the tree table. The plain numbers tie each name to its numeric kind.
TEST(Parser, DisplayNames) {
    EXPECT_EQ(c_ParserNode::m_NodeTypeToText(46), "Unknown");
    EXPECT_EQ(c_ParserNode::m_NodeTypeToText(47), "Unknown");
    EXPECT_EQ(c_ParserNode::m_NodeTypeToText(18), "Unknown");
    EXPECT_EQ(c_ParserNode::m_NodeTypeToText(36), "Bitwise Exclusive Or");
    EXPECT_EQ(c_ParserNode::m_NodeTypeToText(74), "For Loop Expression List");
}

}  // namespace
