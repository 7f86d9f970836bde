/*
 * Runs the scanner on short texts and checks its tokens, printed messages and errors. Scan joins
 * the tokens into one string, or returns the error message when scanning aborts, so one table of
 * texts and expected strings can cover both outcomes. Separate tests check the lines printed for
 * malformed numbers, the token columns, and the process exit that an error causes outside the
 * untrusted scope that Scan sets up.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "script/scanner.h"
#include "script_helpers.h"
#include "tests/support/param_names.h"

namespace {

// Tokens as kind:text@line, blank-separated; the message when scanning ends
// on an error.
std::string Scan(const std::string& text, std::string* printed = nullptr) {
    // The capture begins outside the try block and is read after it, so it is ended both when
    // scanning succeeds and when it aborts.
    testing::internal::CaptureStdout();
    std::string out;
    try {
        // While this object lives, a scanning error arrives as a c_VMAbort that can be caught.
        // Without it the same error ends the whole process, as the death test at the end shows, so
        // it must be created before the scan.
        c_VMUntrustedRun untrusted{c_VMLimits()};
        Ref<c_Scanner> scanner = c_Scanner::m_new();
        auto tokens = scanner->p_Scan(text);
        for (const auto& t : *tokens) {
            if (!out.empty()) out += ' ';
            out += t->m_kind + ":" + t->m_text + "@" + std::to_string(t->m_line);
        }
    } catch (const c_VMAbort& abort) {
        // The tokens are written out only after the whole text has been scanned, so an error
        // leaves none of the earlier ones: "a;\n#" gives just the message.
        out = "error: " + abort.m_message;
    }
    std::string console = testing::internal::GetCapturedStdout();
    // Callers that pass no pointer do not see the console output. The table cases are among them,
    // so a malformed number there is judged by its tokens alone.
    if (printed) *printed = console;
    return out;
}

// The tokens member holds what Scan should return, either the token list or "error: " followed by
// the message.
struct ScanCase {
    const char* name;
    std::string text;
    std::string tokens;
};

// Printed in failure messages and test listings.
inline void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.name) << ", " << ::testing::PrintToString(c.text);
}

class ScannerTable : public testing::TestWithParam<ScanCase> {};

TEST_P(ScannerTable, MakesTheTokens) { EXPECT_EQ(Scan(GetParam().text), GetParam().tokens) << GetParam().name; }

// In the expected strings kind 1 is a string, 2 a number, 3 a name, 4 a keyword and 5 a symbol,
// and lines count from 0. Symbols take the longest match first, so ">>>>" splits into ">>>" and
// ">". Many texts end in ';' because a name at the very end of the text is an error; a line feed
// after it is enough to avoid that. An unlisted escape such as \q loses its backslash and keeps
// the letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerTable,
    testing::Values(
        ScanCase{"empty", "", ""}, ScanCase{"only blanks and comments", " \t\n// x\n/* y */\r\n", ""},
        ScanCase{"line comment ends at the line feed", "a//x\nb\n", "3:a@0 3:b@1"},
        ScanCase{"lone carriage return does not end a line comment", "a//x\ry\nb;", "3:a@0 3:b@1 5:;@1"},
        ScanCase{"line breaks in block comments are not counted", "x /* one\ntwo */ y;", "3:x@0 3:y@0 5:;@0"},
        ScanCase{"line breaks in strings are not counted", "'a\nb' y;", "1:a\nb@0 3:y@0 5:;@0"},
        ScanCase{"CR LF counts once, lone CR counts", "a\r\nb\rc;", "3:a@0 3:b@1 3:c@2 5:;@2"},
        ScanCase{"unclosed block comment", "x; /* never closed", "3:x@0 5:;@0"},
        ScanCase{"single quotes keep backslashes", "'a\\nb'", "1:a\\nb@0"},
        ScanCase{"double quote escapes", "\"a\\tb\\q\\\\\\\"\"", "1:a\tbq\\\"@0"},
        ScanCase{"every listed escape", "\"\\b\\d\\e\\f\\n\\r\\s\\t\\v\"", std::string("1:\b\x7f\x1b\f\n\r \t\v@0")},
        ScanCase{"numbers with dots", "1.5 .5 5. ;", "2:1.5@0 2:.5@0 2:5.@0 5:;@0"},
        ScanCase{"a second dot is malformed and skipped", "1.2.3;", "2:1.2.@0 5:;@0"},
        ScanCase{"a leading dot does not count", ".5.5;", "2:.5.5@0 5:;@0"},
        ScanCase{"exponent with sign, lower-cased", "2E+5;", "2:2e+5@0 5:;@0"},
        ScanCase{"member dot and number after a name", "x.y;a.5;", "3:x@0 5:.@0 3:y@0 5:;@0 3:a@0 2:.5@0 5:;@0"},
        ScanCase{"longest shift-assign", ">>>=;", "5:>>>=@0 5:;@0"},
        ScanCase{"four greater-than signs", ">>>>;", "5:>>>@0 5:>@0 5:;@0"},
        ScanCase{"identity then equals", "!===;", "5:!==@0 5:=@0 5:;@0"},
        ScanCase{"three minus signs", "---;", "5:--@0 5:-@0 5:;@0"},
        ScanCase{"tilde apart from slash", "~ /;", "5:~@0 5:/@0 5:;@0"},
        ScanCase{"tilde forms", "~/= ~%= ~/ ~% ~;", "5:~/=@0 5:~%=@0 5:~/@0 5:~%@0 5:~@0 5:;@0"},
        ScanCase{"doubled and assigning bit symbols", "&&= ^^ |= ||;", "5:&&@0 5:=@0 5:^^@0 5:|=@0 5:||@0 5:;@0"},
        ScanCase{"arrows split", "=> <>;", "5:=@0 5:>@0 5:<@0 5:>@0 5:;@0"},
        ScanCase{"shift left forms", "<<= <= <;", "5:<<=@0 5:<=@0 5:<@0 5:;@0"},
        ScanCase{"math symbols", "%= *= /= += -= ++ +;", "5:%=@0 5:*=@0 5:/=@0 5:+=@0 5:-=@0 5:++@0 5:+@0 5:;@0"},
        ScanCase{"brackets and punctuation", "([{}]),:?;",
                 "5:(@0 5:[@0 5:{@0 5:}@0 5:]@0 5:)@0 5:,@0 5::@0 5:?@0 5:;@0"},
        ScanCase{"identifier starts", "_a $b \xc3\xa9t x1;", "3:_a@0 3:$b@0 3:\xc3\xa9t@0 3:x1@0 5:;@0"},
        ScanCase{"keywords are case-sensitive", "func Func true;", "4:func@0 3:Func@0 3:true@0 5:;@0"},
        ScanCase{"every keyword",
                 "func if else while return this delete continue break var null as in has for foreach yield;",
                 "4:func@0 4:if@0 4:else@0 4:while@0 4:return@0 4:this@0 4:delete@0 4:continue@0 4:break@0 "
                 "4:var@0 4:null@0 4:as@0 4:in@0 4:has@0 4:for@0 4:foreach@0 4:yield@0 5:;@0"},
        ScanCase{"unrecognized character", "a;\n#", "error: Unrecognized token at line 1: #"},
        ScanCase{"character 128 starts nothing", "\xc2\x80", "error: Unrecognized token at line 0: \xc2\x80"},
        ScanCase{"form feed is no blank", "\f", "error: Unrecognized token at line 0: \f"},
        ScanCase{"unclosed single quote", "\n'abc", "error: Scanner error: String ended unexpectedly on line 1"},
        ScanCase{"unclosed double quote", "\"abc", "error: Error reading token - unexpected end of file"},
        ScanCase{"backslash at the end", "\"abc\\", "error: Error reading token - unexpected end of file"},
        ScanCase{"name at the very end", "x = y", "error: Error reading token - unexpected end of file"},
        ScanCase{"name then line break is fine", "y\n", "3:y@0"}),
    vt_test::NameOf(&ScanCase::name));

TEST(Scanner, MalformedNumberPrintsOneLinePerCharacterAndGoesOn) {
    // The token keeps as many source characters as were accepted, counted
    // from its start, so the skipped ones shift into its text.
    std::string printed;
    // In 2e5z+1 the characters 2, e, 5 and 1 are accepted, while z and + are skipped. Four
    // accepted characters make the token the first four of the source, 2e5z, and the final 1 is
    // lost from its text.
    EXPECT_EQ(Scan("x;\n  2e5z+1;", &printed), "3:x@0 5:;@0 2:2e5z@1 5:;@1");
    EXPECT_EQ(printed,
              "ZuzeV Scanning Error: Malformed float was input @ line 1, char 4\n"
              "ZuzeV Scanning Error: Malformed float was input @ line 1, char 5\n");
}

// The name ab ends at offset 2 and gets 3, because one more character was read; the = at offset 3
// gets 4, and 12 at offsets 5 and 6 gets 7. The offset restarts after the line feed, so cd at
// offsets 2 and 3 gets 5.
TEST(Scanner, ColumnIsTheOffsetPastTheToken) {
    Ref<c_Scanner> scanner = c_Scanner::m_new();
    auto tokens = scanner->p_Scan("ab = 12;\n  cd;");
    // This has to stop the test on a mismatch, because the lines below index into the list.
    ASSERT_EQ(tokens->size(), 6u);
    EXPECT_EQ((*tokens)[0]->m_column, 3);  // identifiers count the character read after them
    EXPECT_EQ((*tokens)[1]->m_column, 4);
    EXPECT_EQ((*tokens)[2]->m_column, 7);
    EXPECT_EQ((*tokens)[4]->m_column, 5);
}

TEST(ScannerDeathTest, ErrorsOfTrustedTextAreFatal) {
    // The block runs in a child process, and both its exit code and its standard error are
    // checked. No untrusted scope is set up here, so the error cannot be caught as it is in Scan.
    EXPECT_EXIT(
        {
            script_test::PrepareToDie();
            Ref<c_Scanner> scanner = c_Scanner::m_new();
            scanner->p_Scan("x = 1 # 2;");
        },
        testing::ExitedWithCode(255), "Mardovan Runtime Error : Unrecognized token at line 0: #");
}

}  // namespace
