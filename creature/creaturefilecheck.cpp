#include "creature/creaturefilecheck.h"

#include <cmath>

#include "core/json.h"
#include "core/text.h"

bool c_CreatureFileCheck::p_Fail(const std::string& why) {
    if (m_reason.empty()) m_reason = why;
    return false;
}

int32_t c_CreatureFileCheck::p_Int(const c_JsonObject& o, const std::string& key, int32_t def,
                                   const std::string& where) {
    Ref<c_JsonValue> v = o.p_Get(key);
    if (!v) return def;
    if (!v->p_IsNumber()) return p_Fail(where + ": \"" + key + "\" is not a number"), def;
    const double d = static_cast<const c_JsonNumber&>(*v).p_DoubleValue();
    if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return p_Fail(where + ": \"" + key + "\" is not a whole number"), def;
    return static_cast<int32_t>(d);
}

float c_CreatureFileCheck::p_Float(const c_JsonObject& o, const std::string& key, float def, const std::string& where,
                                   const Range& range) {
    Ref<c_JsonValue> v = o.p_Get(key);
    if (!v) return def;
    return p_Number(v, where + ": \"" + key + "\"", range);
}

float c_CreatureFileCheck::p_Number(const Ref<c_JsonValue>& v, const std::string& what, const Range& range) {
    if (!v || !v->p_IsNumber()) return p_Fail(what + " is not a number"), 0.0f;
    const double d = static_cast<const c_JsonNumber&>(*v).p_DoubleValue();
    if (!std::isfinite(d) || d < range.m_lo || d > range.m_hi)
        return p_Fail(what + " " + bb_text_FromFloat(d) + " is out of range (" + bb_text_FromFloat(range.m_lo) +
                      " to " + bb_text_FromFloat(range.m_hi) + ": " + range.m_why + ")"),
               0.0f;
    return static_cast<float>(d);
}

bool c_CreatureFileCheck::p_Bool(const c_JsonObject& o, const std::string& key, bool def, const std::string& where) {
    Ref<c_JsonValue> v = o.p_Get(key);
    if (!v) return def;
    if (!v->p_IsBool()) return p_Fail(where + ": \"" + key + "\" is not true or false"), def;
    return v->p_BoolValue();
}

std::string c_CreatureFileCheck::p_Text(const c_JsonObject& o, const std::string& key, const std::string& def,
                                        const std::string& where) {
    Ref<c_JsonValue> v = o.p_Get(key);
    if (!v) return def;
    if (!v->p_IsString()) return p_Fail(where + ": \"" + key + "\" is not a text"), def;
    return v->p_StringValue();
}

Ref<c_JsonArray> c_CreatureFileCheck::p_Array(const c_JsonObject& o, const std::string& key, const std::string& where) {
    Ref<c_JsonValue> v = o.p_Get(key);
    if (!v) return nullptr;
    if (!v->p_IsArray()) return p_Fail(where + ": \"" + key + "\" is not an array"), nullptr;
    return v->p_AsArray();
}

std::vector<b2Vec2> c_CreatureFileCheck::p_Points(const Ref<c_JsonArray>& a, const std::string& what,
                                                  size_t maxPoints) {
    std::vector<b2Vec2> out;
    if (!a) return out;
    if (a->p_Length() % 2 != 0) return p_Fail(what + " has an odd count of numbers"), out;
    if (static_cast<size_t>(a->p_Length() / 2) > maxPoints) return p_Fail(what + " has too many points"), out;
    for (int32_t i = 0; i + 1 < a->p_Length(); i += 2) {
        const float x = p_Number(a->p_Get(i), what, m_SIZE);
        const float y = p_Number(a->p_Get(i + 1), what, m_SIZE);
        out.emplace_back(x, y);
    }
    return out;
}

std::string bb_creaturefile_PartWhere(int32_t i) { return "body part " + bb_text_FromInt(i); }

std::string bb_creaturefile_JointWhere(int32_t i) { return "joint " + bb_text_FromInt(i); }

std::string bb_creaturefile_MuscleWhere(int32_t i) { return "muscle " + bb_text_FromInt(i); }
