#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "creature/creaturefile.h"

namespace {

// Within this much of each other two numbers of a file are the same
// creature: the absolute part holds the settling of joints and the four
// decimals the writer keeps, the relative part large coordinates.
constexpr double kSameAbsolute = 0.002;
constexpr double kSameRelative = 1e-5;
// A part's angle is written in [0, 360): a hair below 360 is a hair below 0.
constexpr double kSameFullTurn = 360.0;
constexpr std::string_view kSameAngleKey = "\"angle\":";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the JSON number that starts at i (an optional "-", digits, an
// optional fraction and exponent).
size_t numberEnd(std::string_view t, size_t i) {
    if (i < t.size() && t[i] == '-') ++i;
    while (i < t.size() && isDigit(t[i])) ++i;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        while (i < t.size() && isDigit(t[i])) ++i;
    }
    return i;
}

bool numberStarts(std::string_view t, size_t i) { return i < t.size() && (isDigit(t[i]) || t[i] == '-'); }

// A copy of the file without the reader's motor-unit marks; null when the
// file's text does not read as an array.
Ref<c_JsonArray> unmarkedCopy(const c_JsonArray& file) {
    Ref<c_JsonArray> copy = bb_json_ParseArray(file.p_ToJsonText());
    if (!copy) return nullptr;
    if (Ref<c_JsonArray> joints = copy->p_GetArray(c_CreatureFile::m_JOINTS))
        for (int32_t i = 0; i < joints->p_Length(); ++i)
            if (Ref<c_JsonObject> joint = joints->p_GetObject(i)) joint->p_Remove("muscle");
    return copy;
}

}  // namespace

std::string c_CreatureFile::m_UnmarkedText(const c_JsonArray& file) {
    Ref<c_JsonArray> copy = unmarkedCopy(file);
    return copy ? copy->p_ToJsonText() : "";
}

std::string c_CreatureFile::m_ComparableText(const c_JsonArray& file) {
    Ref<c_JsonArray> copy = unmarkedCopy(file);
    if (!copy) return "";
    if (copy->p_Length() > m_METADATA) copy->p_Set(m_METADATA, c_JsonArray::m_new());
    if (Ref<c_JsonArray> groups = copy->p_GetArray(m_PHOTOPHORES))
        for (int32_t i = 0; i < groups->p_Length(); ++i) {
            Ref<c_JsonObject> group = groups->p_GetObject(i);
            Ref<c_JsonArray> ids = group ? group->p_GetArray("lids") : nullptr;
            if (!ids) continue;
            std::vector<int32_t> sorted;
            for (int32_t k = 0; k < ids->p_Length(); ++k) sorted.push_back(ids->p_GetInt(k, 0));
            std::sort(sorted.begin(), sorted.end());
            Ref<c_JsonArray> inOrder = c_JsonArray::m_new();
            for (int32_t id : sorted) inOrder->p_Push(c_JsonNumber::m_new(int64_t(id)));
            group->p_Set("lids", inOrder);
        }
    return copy->p_ToJsonText();
}

bool c_CreatureFile::m_SameCreature(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    const std::string_view ta = a, tb = b;
    size_t i = 0, j = 0;
    bool inString = false;
    while (i < ta.size() && j < tb.size()) {
        if (!inString && numberStarts(ta, i) && numberStarts(tb, j)) {
            const size_t endA = numberEnd(ta, i), endB = numberEnd(tb, j);
            const double x = bb_text_ToNumber(ta.substr(i, endA - i));
            const double y = bb_text_ToNumber(tb.substr(j, endB - j));
            double apart = std::fabs(x - y);
            if (i >= kSameAngleKey.size() && ta.substr(i - kSameAngleKey.size(), kSameAngleKey.size()) == kSameAngleKey)
                apart = std::min(apart, std::fabs(apart - kSameFullTurn));
            if (!(apart <= kSameAbsolute + kSameRelative * std::max(std::fabs(x), std::fabs(y)))) return false;
            i = endA;
            j = endB;
            continue;
        }
        if (ta[i] != tb[j]) return false;
        if (inString && ta[i] == '\\') {
            // The escaped character is compared as it is and never ends the
            // string.
            ++i;
            ++j;
            if (i >= ta.size() || j >= tb.size() || ta[i] != tb[j]) return false;
        } else if (ta[i] == '"') {
            inString = !inString;
        }
        ++i;
        ++j;
    }
    return i == ta.size() && j == tb.size();
}
