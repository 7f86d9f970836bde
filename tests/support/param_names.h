// Names and printing for the cases of parameterised tests. ctest lists a
// case as <prefix>/<Suite>.<Test>/<name>, so the name is what a reader sees
// and must be unique in its suite (GoogleTest stops on a repeated name).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vt_test {

// A case name from any text: letters and digits kept, every other run of
// characters one "_", at most 48 characters; "empty" for no text.
inline std::string CaseName(std::string_view text) {
    std::string out;
    bool gap = false;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            if (gap && !out.empty()) out += '_';
            gap = false;
            out += ch;
            if (out.size() >= 48) break;
        } else {
            gap = true;
        }
    }
    return out.empty() ? "empty" : out;
}

// The same, prefixed by the case's place in its list ("c07_sin_90"), for
// cases named by an expression that may repeat after the clean-up.
inline std::string IndexedCaseName(std::string_view text, size_t index) {
    std::string n = std::to_string(index);
    if (n.size() < 2) n = "0" + n;
    return "c" + n + "_" + CaseName(text);
}

inline std::string_view TextOf(const std::string& s) { return s; }
inline std::string_view TextOf(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// Name generator from a field that already names the case: NameOf(&Case::name).
template <class T, class F>
auto NameOf(F T::*field) {
    return [field](const testing::TestParamInfo<T>& info) { return CaseName(TextOf(info.param.*field)); };
}

// Name generator from a field holding the case's input: IndexedNameOf(&Case::expression).
template <class T, class F>
auto IndexedNameOf(F T::*field) {
    return [field](const testing::TestParamInfo<T>& info) {
        return IndexedCaseName(TextOf(info.param.*field), info.index);
    };
}

// Name generator for a parameter that is the text itself.
inline std::string IndexedTextName(const testing::TestParamInfo<const char*>& info) {
    return IndexedCaseName(TextOf(info.param), info.index);
}

}  // namespace vt_test
