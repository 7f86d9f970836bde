/*
 * Turns decoded source text into a list of tokens in one forward pass. The main loop takes one
 * character into m_ch, then offers it to a chain of recognisers that share m_pos. Each either
 * declines without moving or consumes the rest of its lexeme, leaving a token in m_token if there
 * is one to keep. The order of the chain matters, since comments must be tried before the slash
 * operators. Errors go through bb_zuzev_Fatal, which does not return, so no caller tests for
 * failure.
 */
#include "script/scanner.h"

#include "core/fatal.h"
#include "core/text.h"
#include "script/runtime.h"

namespace {

// Digits are left out so that a name cannot begin with one; the loop that reads the rest of a name
// accepts them separately.
bool isIdentStart(int32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c > 128;
}

const char* const kKeywords[] = {"func", "if",   "else", "while", "return", "this", "delete",  "continue", "break",
                                 "var",  "null", "as",   "in",    "has",    "for",  "foreach", "yield"};

}  // namespace

Ref<c_Token> c_Token::m_new(int32_t kind, const std::string& text, int32_t line, int32_t column) {
    auto t = bb_New<c_Token>();
    // The kind is kept as decimal text because p_Is compares its single character, so kinds must
    // stay within one digit.
    t->m_kind = std::to_string(kind);
    t->m_text = text;
    t->m_line = line;
    t->m_column = column;
    return t;
}

Ref<c_Token> c_Token::m_new2() { return bb_New<c_Token>(); }

Ref<c_Scanner> c_Scanner::m_new() { return bb_New<c_Scanner>(); }

std::string c_Scanner::p_Text(int32_t from, int32_t count) const {
    std::string s;
    // The second bound cuts a range that runs past the end of the source instead of reading beyond
    // it.
    for (int32_t i = from; i < from + count && i < p_Size(); ++i)
        bb_text_AppendChar(s, static_cast<uint32_t>(m_source[i]));
    return s;
}

int32_t c_Scanner::p_GetNext() {
    if (m_pos >= p_Size()) bb_zuzev_Fatal("Error reading token - unexpected end of file");
    return static_cast<int32_t>(m_source[m_pos++]);
}

// Looks ahead without consuming: offset 0 is the character the next p_GetNext returns, not m_ch.
// Past the end it gives -1, which equals no character the recognisers test for, so they need no
// end check of their own.
int32_t c_Scanner::p_Peek(int32_t offset) const {
    int64_t i = int64_t(m_pos) + offset;
    if (i < 0) i = 0;
    if (i >= p_Size()) return -1;
    return static_cast<int32_t>(m_source[i]);
}

// The column is taken from the current m_pos, so it marks where reading stopped rather than where
// the token began: "12" at the start of a line gets column 2.
Ref<c_Token> c_Scanner::p_CreateToken(int32_t kind, const std::string& text) {
    return c_Token::m_new(kind, text, m_line, p_LineChar());
}

// Nothing here sets m_pos, m_line or m_lineStart back, so each text needs a new scanner. The
// returned list is the one m_tokens holds, not a copy.
Ref<std::vector<Ref<c_Token>>> c_Scanner::p_Scan(const std::string& text) {
    m_source = bb_text_Decode(text);
    m_tokens = std::make_shared<std::vector<Ref<c_Token>>>();
    while (m_pos < p_Size()) {
        m_ch = p_GetNext();
        m_token.reset();
        if (p_ScanForWhitespace()) continue;
        if (p_ScanForSingleLineComment() || p_ScanForMultilineComment() || p_ScanForNewlines()) continue;
        if (p_ScanForString() || p_ScanForNumberAndDot() || p_ScanForSymbol() || p_ScanForIdentOrKeyword()) {
            if (m_token) m_tokens->push_back(m_token);
            continue;
        }
        bb_zuzev_Fatal("Unrecognized token at line " + std::to_string(m_line) + ": " +
                       bb_text_FromChar(static_cast<uint32_t>(m_ch)));
    }
    return m_tokens;
}

bool c_Scanner::p_ScanForSingleLineComment() {
    if (m_ch != '/' || p_Peek(0) != '/') return false;
    p_GetNext();
    for (;;) {
        int32_t c = p_Peek(0);
        // The line break is left unread so that p_ScanForNewlines counts it. A lone carriage
        // return does not end the comment.
        if (c == -1 || c == '\n' || (c == '\r' && p_Peek(1) == '\n')) break;
        p_GetNext();
    }
    return true;
}

bool c_Scanner::p_ScanForMultilineComment() {
    if (m_ch != '/' || p_Peek(0) != '*') return false;
    p_GetNext();
    for (;;) {
        if (m_pos >= p_Size()) break;  // never closed: runs to the end
        if (p_Peek(0) == '*' && p_Peek(1) == '/') {
            p_GetNext();
            p_GetNext();
            break;
        }
        p_GetNext();
    }
    return true;
}

// Counts "\r\n" as one line break, and a lone "\r" or "\n" as one each.
bool c_Scanner::p_ScanForNewlines() {
    if (m_ch == '\r' && p_Peek(0) == '\n') {
        p_GetNext();
    } else if (m_ch != '\n' && m_ch != '\r') {
        return false;
    }
    ++m_line;
    m_lineStart = m_pos;
    return true;
}

bool c_Scanner::p_ScanForString() {
    // Single-quoted text is taken literally: a backslash is an ordinary character, so such a
    // string cannot contain a single quote.
    if (m_ch == '\'') {
        std::string s;
        for (;;) {
            if (m_pos >= p_Size())
                bb_zuzev_Fatal("Scanner error: String ended unexpectedly on line " + std::to_string(m_line));
            int32_t c = p_GetNext();
            if (c == '\'') break;
            bb_text_AppendChar(s, static_cast<uint32_t>(c));
        }
        m_token = p_CreateToken(c_eToken::m_String, s);
        return true;
    }
    if (m_ch != '"') return false;
    std::string s;
    for (;;) {
        // An unclosed double-quoted string ends here, through the end-of-file error of p_GetNext.
        int32_t c = p_GetNext();
        if (c == '"') break;
        if (c == '\\') {
            int32_t e = p_GetNext();
            switch (e) {
            case 'b': c = 8; break;
            case 'd': c = 127; break;
            case 'e': c = 27; break;
            case 'f': c = 12; break;
            case 'n': c = 10; break;
            case 'r': c = 13; break;
            case 's': c = 32; break;
            case 't': c = 9; break;
            case 'v': c = 11; break;
            // Any other escaped character stands for itself. The closing quote was tested before
            // this point, so \" adds a quote without ending the string.
            default: c = e; break;
            }
        }
        bb_text_AppendChar(s, static_cast<uint32_t>(c));
    }
    m_token = p_CreateToken(c_eToken::m_String, s);
    return true;
}

bool c_Scanner::p_ScanForNumberAndDot() {
    // A dot with no digit after it is the member symbol; ".5" goes on as a number.
    if (m_ch == '.' && !p_NumericChar(p_Peek(0))) {
        m_token = p_CreateToken(c_eToken::m_Symbol, ".");
        return true;
    }
    if (!p_NumericChar(m_ch) && !(m_ch == '.' && p_NumericChar(p_Peek(0)))) return false;
    int32_t start = m_pos - 1;
    int32_t count = 1;
    bool dot = false, exponent = false, sign = false;
    while (m_pos < p_Size()) {
        int32_t c = p_Peek(0);
        bool accepted;
        // Right after an exponent letter only a sign is accepted, so "1e+5" is well formed while
        // the 5 of "1e5" is reported as malformed.
        if (exponent && !sign) {
            accepted = c == '+' || c == '-';
            if (accepted) sign = true;
        } else if (p_NumericChar(c)) {
            accepted = true;
        } else if (c == '.') {
            accepted = !dot && !exponent && !sign;
            if (accepted) dot = true;
        } else if (c == 'e' || c == 'E') {
            accepted = !exponent && !sign;
            if (accepted) exponent = true;
        } else {
            break;
        }
        if (accepted) {
            ++count;
        } else {
            hostPrint("ZuzeV Scanning Error: Malformed float was input @ line " + std::to_string(m_line) + ", char " +
                      std::to_string(m_pos - m_lineStart));
        }
        p_GetNext();
    }
    m_token = p_CreateToken(c_eToken::m_Number, bb_text_ToLower(p_Text(start, count)));
    return true;
}

bool c_Scanner::p_Symbol(const std::string& text) {
    m_token = p_CreateToken(c_eToken::m_Symbol, text);
    return true;
}

bool c_Scanner::p_ScanForSymbol() {
    return p_ScanForBrackets() || p_ScanForMathSymbols() || p_ScanForBoolAndBitSymbols() ||
           p_ScanForComparisonSymbols() || p_ScanForOtherSymbols();
}

bool c_Scanner::p_ScanForBrackets() {
    switch (m_ch) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}': return p_Symbol(std::string(1, static_cast<char>(m_ch)));
    default: return false;
    }
}

// Takes the longest operator it knows, so "+++" becomes "++" and "+", and "~/=" is one symbol. A
// minus is never joined to a number: "-1" gives two tokens.
bool c_Scanner::p_ScanForMathSymbols() {
    std::string s(1, static_cast<char>(m_ch));
    switch (m_ch) {
    case '%':
    case '*':
    case '/':
        if (p_Peek(0) == '=') s += static_cast<char>(p_GetNext());
        return p_Symbol(s);
    case '+':
    case '-':
        if (p_Peek(0) == m_ch || p_Peek(0) == '=') s += static_cast<char>(p_GetNext());
        return p_Symbol(s);
    case '~':
        if (p_Peek(0) == '/' || p_Peek(0) == '%') {
            s += static_cast<char>(p_GetNext());
            if (p_Peek(0) == '=') s += static_cast<char>(p_GetNext());
        }
        return p_Symbol(s);
    default: return false;
    }
}

bool c_Scanner::p_ScanForBoolAndBitSymbols() {
    if (m_ch != '&' && m_ch != '^' && m_ch != '|') return false;
    std::string s(1, static_cast<char>(m_ch));
    // At most one character is added, so "&&=" becomes "&&" followed by "=".
    if (p_Peek(0) == m_ch || p_Peek(0) == '=') s += static_cast<char>(p_GetNext());
    return p_Symbol(s);
}

bool c_Scanner::p_ScanForComparisonSymbols() {
    std::string s(1, static_cast<char>(m_ch));
    switch (m_ch) {
    case '<':
        if (p_Peek(0) == '<') s += static_cast<char>(p_GetNext());
        if (p_Peek(0) == '=') s += static_cast<char>(p_GetNext());
        return p_Symbol(s);
    case '>':
        // Each further ">" is tried only after the one before it, and "=" last, which yields ">",
        // ">>", ">>>" and each of these with "=".
        if (p_Peek(0) == '>') {
            s += static_cast<char>(p_GetNext());
            if (p_Peek(0) == '>') s += static_cast<char>(p_GetNext());
        }
        if (p_Peek(0) == '=') s += static_cast<char>(p_GetNext());
        return p_Symbol(s);
    case '!':
    case '=':
        // Up to two equals signs are added, giving "==" and "===" or "!=" and "!=="; "====" splits
        // into "===" and "=".
        for (int i = 0; i < 2 && p_Peek(0) == '='; ++i) s += static_cast<char>(p_GetNext());
        return p_Symbol(s);
    default: return false;
    }
}

bool c_Scanner::p_ScanForOtherSymbols() {
    switch (m_ch) {
    case ',':
    case ':':
    case ';':
    case '?': return p_Symbol(std::string(1, static_cast<char>(m_ch)));
    default: return false;
    }
}

bool c_Scanner::p_ScanForIdentOrKeyword() {
    if (!isIdentStart(m_ch)) return false;
    int32_t start = m_pos - 1;
    for (;;) {
        int32_t c = p_GetNext();
        if (!isIdentStart(c) && !p_NumericChar(c)) {
            // The character that ended the name belongs to the next token, so it is put back.
            --m_pos;
            break;
        }
    }
    std::string text = p_Text(start, m_pos - start);
    // The column is taken with the character after the name read.
    ++m_pos;
    int32_t kind = c_eToken::m_Ident;
    // Only the whole text in exact case makes a keyword: "iffy" and "If" stay identifiers.
    for (const char* k : kKeywords)
        if (text == k) kind = c_eToken::m_Keyword;
    m_token = p_CreateToken(kind, text);
    --m_pos;
    return true;
}
