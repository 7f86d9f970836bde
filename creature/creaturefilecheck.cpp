/*
 * Reads typed values out of parsed JSON objects and arrays and checks their kind and range on the
 * way. A read that fails records a reason and still returns a usable value (the default, zero,
 * null or an empty or partial list), so a caller can read on and test p_Ok once at the end. Keyed
 * number reads look the member up and pass it to the "Of" variants, which also serve members found
 * by a caller's own walk. Place names are put together when a reason is written.
 */
#include "creature/creaturefilecheck.h"

#include <cmath>

#include "core/json.h"
#include "core/text.h"

namespace {

// The member under the key, or null; looked up without taking a share of it.
const c_JsonValue* member(const c_JsonObject& o, const std::string& key) {
    // The pointer stays good only while the object still holds the member.
    auto it = o.m_data.find(key);
    return it == o.m_data.end() ? nullptr : it->second.get();
}

std::string keyed(const c_CreatureFileWhere& where, const std::string& key) {
    return where.p_Text() + ": \"" + key + "\"";
}

}  // namespace

// The outer text is held by pointer, so the string given to the constructor must outlive this
// object.
std::string c_CreatureFileWhere::p_Text() const {
    if (!m_item) return *m_outer;
    return *m_outer + m_item + bb_text_FromInt(m_index);
}

bool c_CreatureFileCheck::p_Fail(const std::string& why) {
    // Later failures are often consequences of the first, so they don't replace it. p_Ok tests
    // nothing but this text, so a reason must not be empty.
    if (m_reason.empty()) m_reason = why;
    return false;
}

int32_t c_CreatureFileCheck::p_Int(const c_JsonObject& o, const std::string& key, int32_t def,
                                   const c_CreatureFileWhere& where) {
    return p_IntOf(member(o, key), key, def, where);
}

float c_CreatureFileCheck::p_FloatOf(const c_JsonValue* v, const std::string& key, float def,
                                     const c_CreatureFileWhere& where, const Range& range) {
    if (!v) return def;
    return p_NumberOf(v, where, &key, range);
}

bool c_CreatureFileCheck::p_Bool(const c_JsonObject& o, const std::string& key, bool def,
                                 const c_CreatureFileWhere& where) {
    return p_BoolOf(member(o, key), key, def, where);
}

int32_t c_CreatureFileCheck::p_IntOf(const c_JsonValue* v, const std::string& key, int32_t def,
                                     const c_CreatureFileWhere& where) {
    if (!v) return def;
    if (!v->p_IsNumber()) return p_Fail(keyed(where, key) + " is not a number"), def;
    const double d = static_cast<const c_JsonNumber&>(*v).p_DoubleValue();
    // The bounds are tested before the cast, since converting a double outside the int32_t range
    // is undefined. 2147483647 passes, while 2147483648 and 1.5 are refused.
    if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return p_Fail(keyed(where, key) + " is not a whole number"), def;
    return static_cast<int32_t>(d);
}

float c_CreatureFileCheck::p_Float(const c_JsonObject& o, const std::string& key, float def,
                                   const c_CreatureFileWhere& where, const Range& range) {
    return p_FloatOf(member(o, key), key, def, where, range);
}

float c_CreatureFileCheck::p_Number(const Ref<c_JsonValue>& v, const c_CreatureFileWhere& what, const Range& range) {
    return p_NumberOf(v.get(), what, nullptr, range);
}

float c_CreatureFileCheck::p_NumberOf(const c_JsonValue* v, const c_CreatureFileWhere& what, const std::string* key,
                                      const Range& range) {
    auto name = [&] { return key ? keyed(what, *key) : what.p_Text(); };
    // A null value fails here; p_FloatOf has already turned a missing key into its default.
    if (!v || !v->p_IsNumber()) return p_Fail(name() + " is not a number"), 0.0f;
    const double d = static_cast<const c_JsonNumber&>(*v).p_DoubleValue();
    // Both ends belong to the range: with m_COLOUR 1.0 passes and 1.5 is refused. NaN compares
    // false with both ends, so it needs the finite test.
    if (!std::isfinite(d) || d < range.m_lo || d > range.m_hi)
        return p_Fail(name() + " " + bb_text_FromFloat(d) + " is out of range (" + bb_text_FromFloat(range.m_lo) +
                      " to " + bb_text_FromFloat(range.m_hi) + ": " + range.m_why + ")"),
               0.0f;
    return static_cast<float>(d);
}

bool c_CreatureFileCheck::p_BoolOf(const c_JsonValue* v, const std::string& key, bool def,
                                   const c_CreatureFileWhere& where) {
    if (!v) return def;
    if (!v->p_IsBool()) return p_Fail(keyed(where, key) + " is not true or false"), def;
    return v->p_BoolValue();
}

std::string c_CreatureFileCheck::p_Text(const c_JsonObject& o, const std::string& key, const std::string& def,
                                        const c_CreatureFileWhere& where) {
    const c_JsonValue* v = member(o, key);
    if (!v) return def;
    if (!v->p_IsString()) return p_Fail(keyed(where, key) + " is not a text"), def;
    return v->p_StringValue();
}

Ref<c_JsonArray> c_CreatureFileCheck::p_Array(const c_JsonObject& o, const std::string& key,
                                              const c_CreatureFileWhere& where) {
    Ref<c_JsonValue> v = o.p_Get(key);
    // Null comes back for a missing key and for a wrong kind; only the latter sets the reason.
    if (!v) return nullptr;
    if (!v->p_IsArray()) return p_Fail(keyed(where, key) + " is not an array"), nullptr;
    return v->p_AsArray();
}

std::vector<b2Vec2> c_CreatureFileCheck::p_Points(const Ref<c_JsonArray>& a, const c_CreatureFileWhere& what,
                                                  size_t maxPoints) {
    std::vector<b2Vec2> out;
    // A null array gives no points and no failure, so an optional list from p_Array can be passed
    // straight in.
    if (!a) return out;
    if (a->p_Length() % 2 != 0) return p_Fail(what.p_Text() + " has an odd count of numbers"), out;
    // Six numbers make three points. The count is checked before memory is reserved for it.
    if (static_cast<size_t>(a->p_Length() / 2) > maxPoints) return p_Fail(what.p_Text() + " has too many points"), out;
    out.reserve(static_cast<size_t>(a->p_Length() / 2));
    for (int32_t i = 0; i + 1 < a->p_Length(); i += 2) {
        // A bad number becomes 0 and the loop goes on, so the points count only if p_Ok still
        // holds.
        const float x = p_NumberOf(a->m_data[static_cast<size_t>(i)].get(), what, nullptr, m_SIZE);
        const float y = p_NumberOf(a->m_data[static_cast<size_t>(i) + 1].get(), what, nullptr, m_SIZE);
        out.emplace_back(x, y);
    }
    return out;
}

std::string bb_creaturefile_PartWhere(int32_t i) { return "body part " + bb_text_FromInt(i); }

std::string bb_creaturefile_JointWhere(int32_t i) { return "joint " + bb_text_FromInt(i); }

std::string bb_creaturefile_MuscleWhere(int32_t i) { return "muscle " + bb_text_FromInt(i); }
