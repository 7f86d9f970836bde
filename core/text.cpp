/*
 * Converts between UTF-8 bytes, code points, numbers and letter case, and cuts up separated lists
 * and paths. Text that needs per-character work is decoded into an array of code points, changed
 * there, and encoded again one character at a time; the ASCII and path helpers work straight on
 * bytes. Number parsing stops at the first character that does not fit instead of reporting an
 * error. No function here keeps state between calls, though the non-ASCII case mapping follows the
 * process locale.
 */
#include "core/text.h"

#include <charconv>
#include <cmath>
#include <cwctype>
#include <limits>

// Picks the shortest form by range, then spreads the bits over a lead byte and six-bit
// continuation bytes: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void bb_text_AppendChar(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string bb_text_FromChar(uint32_t code) {
    std::string s;
    bb_text_AppendChar(s, code);
    return s;
}

std::vector<uint32_t> bb_text_Decode(std::string_view t) {
    std::vector<uint32_t> out;
    // Each pass consumes at least one byte per code point, so this capacity is enough.
    out.reserve(t.size());
    size_t i = 0;
    while (i < t.size()) {
        auto b0 = static_cast<unsigned char>(t[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that
        // cannot start a sequence.
        int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
        // The sign test must come first, since -1 would wrap in the unsigned sum. The second test
        // rejects a sequence cut off by the end of the text.
        bool ok = extra >= 0 && i + extra < t.size();
        uint32_t c = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
        for (int k = 1; ok && k <= extra; ++k) {
            auto b = static_cast<unsigned char>(t[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (b & 0x3F);
        }
        if (!ok) {
            // Skipping just one byte lets a valid character right after the bad one still be
            // decoded. A lone 0xFF comes out as code 255, which encodes back as two bytes.
            out.push_back(b0);
            ++i;
        } else {
            out.push_back(c);
            i += extra + 1;
        }
    }
    return out;
}

// Counts the bytes that are not continuation bytes, which on well-formed text equals the size of
// the decoded array without building it.
int32_t bb_text_Length(std::string_view t) {
    int32_t n = 0;
    for (char ch : t)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

std::string bb_text_FromInt(int64_t value) { return std::to_string(value); }

std::string bb_text_FromFloat(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17);
    std::string s(buf, res.ptr);
    // 1 becomes "1.0", while 1e20 prints as "1e+20" and stays so; infinities and NaN get no
    // suffix.
    if (std::isfinite(value) && s.find('.') == std::string::npos && s.find('e') == std::string::npos) s += ".0";
    return s;
}

int32_t bb_text_ToInt(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        // The cap keeps the multiplication inside 64 bits for any number of digits. Since 2^32 has
        // zero low bits, everything from there up gives 0, while 2147483648 gives -2147483648.
        if (v > (int64_t(1) << 32)) v = int64_t(1) << 32;  // saturate; wraps below
    }
    if (neg) v = -v;
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

double bb_text_ToNumber(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
    size_t start = i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // Counted on both sides of the point, so ".5" and "5." are numbers but "." alone gives 0.
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    size_t end = i;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        size_t ed = 0;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j, ++ed;
        // The exponent counts only if it has a digit: "3em" reads as 3 and "2e3" as 2000.
        if (ed > 0) end = j;
    }
    std::string_view num = t.substr(start, end - start);
    bool neg = false;
    // from_chars does not accept a leading plus, so the sign is taken off here and applied at the
    // end.
    if (!num.empty() && (num[0] == '+' || num[0] == '-')) {
        neg = num[0] == '-';
        num.remove_prefix(1);
    }
    double v = 0.0;
    auto res = std::from_chars(num.data(), num.data() + num.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves v unchanged on overflow; pick the sensible limit.
        bool tiny = num.find_first_of("123456789") != std::string_view::npos &&
                    (num.find("e-") != std::string_view::npos || num.find("E-") != std::string_view::npos);
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return neg ? -v : v;
}

std::vector<std::string> bb_text_Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        // After a trailing separator, start equals the text's size; substr still allows that and
        // yields the final empty piece.
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Bytes of multi-byte characters lie outside A to Z, so they pass through unchanged.
std::string bb_text_ToLower(std::string_view t) {
    std::string s(t);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string bb_text_ToUpper(std::string_view t) {
    std::string s(t);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

namespace {

// One code point lower- or upper-cased: ASCII by the table, any other by the
// character tables of the locale in force.
uint32_t lowerChar(uint32_t c) {
    // ASCII bypasses the locale, so "I" becomes "i" even where the locale's own rule differs.
    if (c < 128) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return static_cast<uint32_t>(std::towlower(static_cast<wint_t>(c)));
}

uint32_t upperChar(uint32_t c) {
    if (c < 128) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    return static_cast<uint32_t>(std::towupper(static_cast<wint_t>(c)));
}

}  // namespace

std::string bb_stringutil_ToLower(std::string_view text) {
    std::string out;
    // Just a first guess: a mapped character may take a different number of bytes.
    out.reserve(text.size());
    for (uint32_t code : bb_text_Decode(text)) bb_text_AppendChar(out, lowerChar(code));
    return out;
}

std::string bb_functions_StripDir(std::string_view path) {
    const size_t at = path.rfind('/');
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string bb_functions_StripExt(std::string_view path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return std::string(path);
    // A slash after the dot means the dot belongs to a folder: "a.b/c" is returned whole.
    if (path.find('/', dot + 1) != std::string_view::npos) return std::string(path);
    return std::string(path.substr(0, dot));
}

// Just the last extension goes: "maps/cave.1.txt" gives "cave.1".
std::string bb_functions_StripAll(std::string_view path) { return bb_functions_StripDir(bb_functions_StripExt(path)); }

std::string bb_strings_Capitalize(std::string_view text, bool allWords) {
    std::vector<uint32_t> codes = bb_text_Decode(text);
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i == 0) codes[i] = upperChar(codes[i]);
        else if (allWords) codes[i] = codes[i - 1] == ' ' ? upperChar(codes[i]) : lowerChar(codes[i]);
    }
    std::string out;
    for (uint32_t c : codes) bb_text_AppendChar(out, c);
    return out;
}
