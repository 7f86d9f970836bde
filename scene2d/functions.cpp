/*
 * Stateless helpers that build or trim texts and turn fractions into whole numbers. Each result is
 * a new value, and inputs are only read. Comment stripping goes through the local split, whose
 * pieces are views into the caller's text, while filling works on decoded code points so that a
 * cut cannot land inside a UTF-8 character. The random, application and keyboard calls are passed
 * on to the core and engine layers.
 */
#include "scene2d/functions.h"

#include <cmath>

#include "core/random.h"
#include "core/text.h"
#include "engine/app.h"
#include "engine/input.h"
#include "geom/maths.h"

namespace {

// Splits at every occurrence of separator (an empty separator keeps the text whole).
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    if (separator.empty()) {
        parts.push_back(text);
        return parts;
    }
    // The piece after the last separator is added even when empty, so "a,b," split at "," gives
    // "a", "b" and "", and an empty text gives one empty piece.
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

std::string bb_strings_ToPercent(float fraction) {
    const float v = fraction * 100.0f;
    // The half is added away from zero before truncating: 0.125 gives 12.5, then 13, and -0.125
    // gives -13.
    const int32_t whole = bb_maths_Trunc(v + (v < 0.0f ? -0.5f : 0.5f));
    return bb_text_FromInt(whole).substr(0, 3) + "%";
}

std::string bb_strings_CollapseStringArray(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

std::string bb_strings_CollapseStringStack(const std::vector<std::string>& items, std::string_view separator) {
    return bb_strings_CollapseStringArray(items, separator);
}

std::string bb_strings_StripComments(std::string_view text, std::string_view marker, std::string_view separator,
                                     std::string_view joiner) {
    std::string out;
    out.reserve(text.size());
    for (std::string_view line : split(text, separator)) {
        if (!marker.empty()) {
            const size_t at = line.find(marker);
            if (at != std::string_view::npos) line = line.substr(0, at);
        }
        out += line;
        // The joiner also follows the last line: "a//x" and "b" joined with ";" give "a;b;".
        out += joiner;
    }
    return out;
}

int32_t bb_functions_Rand(int32_t lo, int32_t hi) {
    const float r = bb_random_Rnd();
    // With lo = -3 and hi = 0, r = 0.1 gives -2.7, which floors to -3; truncation would give -2.
    const float x = r * (static_cast<float>(hi) - static_cast<float>(lo)) + static_cast<float>(lo);
    // Negative ranges are floored rather than truncated, so every value of
    // lo..hi − 1 stays reachable and none outside it comes out.
    return bb_maths_Trunc(x >= 0.0f ? x : std::floor(x));
}

// 2.5 gives 3, while -2.5 gives -2.
int32_t bb_functions_Round(float v) { return bb_maths_Trunc(std::floor(v + 0.5f)); }

std::string bb_functions_LSet(std::string_view text, int32_t n, std::string_view pad) {
    if (n <= 0) return "";
    std::vector<uint32_t> codes = bb_text_Decode(text);
    const std::vector<uint32_t> padCodes = bb_text_Decode(pad);
    // An empty pad would never lengthen the text, so it ends the loop and a short text stays
    // short. The pad is added whole and may overshoot: "abc" filled to 5 with "xyz" becomes
    // "abcxyz", then "abcxy".
    while (static_cast<int32_t>(codes.size()) < n && !padCodes.empty())
        codes.insert(codes.end(), padCodes.begin(), padCodes.end());
    if (static_cast<int32_t>(codes.size()) > n) codes.resize(static_cast<size_t>(n));
    std::string out;
    for (uint32_t c : codes) bb_text_AppendChar(out, c);
    return out;
}

void bb_functions_ExitApp() { bb_app_EndApp(); }

void bb_functions_FlushKeys() {
    if (bb_input_device) bb_input_device->p_Reset();
}

std::string bb_retrostrings_Lower(std::string_view text) { return bb_stringutil_ToLower(text); }
