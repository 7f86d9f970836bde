// The ZuzeV scanner: one whole source text into a list of tokens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"

// Token kinds; a token stores its kind as decimal text.
class c_eToken {
public:
    static constexpr int32_t m_String = 1;
    static constexpr int32_t m_Number = 2;
    static constexpr int32_t m_Ident = 3;
    static constexpr int32_t m_Keyword = 4;
    static constexpr int32_t m_Symbol = 5;
    static constexpr int32_t m_End = 6;
};

class c_Token : public c_Object {
public:
    std::string m_kind;  // "1" to "6"
    std::string m_text;
    int32_t m_line = 0;  // counted from 0
    int32_t m_column = 0;

    static Ref<c_Token> m_new(int32_t kind, const std::string& text, int32_t line, int32_t column);
    static Ref<c_Token> m_new2();

    bool p_Is(int32_t kind) const { return m_kind.size() == 1 && m_kind[0] == char('0' + kind); }
    bool p_IsSymbol(const char* text) const { return p_Is(c_eToken::m_Symbol) && m_text == text; }
    bool p_IsKeyword(const char* text) const { return p_Is(c_eToken::m_Keyword) && m_text == text; }
};

class c_Scanner : public c_Object {
public:
    std::vector<uint32_t> m_source;  // the text as character codes
    Ref<std::vector<Ref<c_Token>>> m_tokens;
    int32_t m_pos = 0;
    int32_t m_ch = 0;
    Ref<c_Token> m_token;
    int32_t m_line = 0;
    int32_t m_lineStart = 0;

    static Ref<c_Scanner> m_new();

    // Scans the whole UTF-8 text. Errors end the run (see script/runtime.h):
    // fatal in a trusted load, a rejected script in an untrusted one.
    Ref<std::vector<Ref<c_Token>>> p_Scan(const std::string& text);

    bool p_ScanForSingleLineComment();
    bool p_ScanForMultilineComment();
    bool p_ScanForNewlines();
    bool p_ScanForString();
    bool p_ScanForNumberAndDot();
    bool p_ScanForSymbol();
    bool p_ScanForBrackets();
    bool p_ScanForMathSymbols();
    bool p_ScanForBoolAndBitSymbols();
    bool p_ScanForComparisonSymbols();
    bool p_ScanForOtherSymbols();
    bool p_ScanForIdentOrKeyword();
    bool p_ScanForWhitespace() const { return m_ch == 9 || m_ch == 32; }

    int32_t p_GetNext();
    int32_t p_Peek(int32_t offset) const;
    Ref<c_Token> p_CreateToken(int32_t kind, const std::string& text);
    int32_t p_LineChar() const { return m_pos - m_lineStart; }
    static bool p_NumericChar(int32_t c) { return c >= '0' && c <= '9'; }

private:
    int32_t p_Size() const { return static_cast<int32_t>(m_source.size()); }
    std::string p_Text(int32_t from, int32_t count) const;
    bool p_Symbol(const std::string& text);
};
