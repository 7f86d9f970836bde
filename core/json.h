// The game's JSON layer: every file the game writes or reads as JSON (creature
// files, rooms, level data, sprite and light data, pool answers) goes through
// these types.
//
// Values
//   c_JsonValue is the base of the six kinds: c_JsonObject, c_JsonArray,
//   c_JsonNumber, c_JsonString, c_JsonBool and c_JsonNull. Values are shared
//   by reference (Ref<...>); putting a value into two containers shares it.
//   Test the kind with p_IsObject() / p_IsArray() / ... and take the typed
//   reference with p_AsObject() / p_AsArray() (null when it is another kind).
//   A number remembers whether it is whole (set as an int, or read without a
//   fraction or exponent) or a float; that decides how it is printed.
//
// Objects
//   p_Get(key) gives the value or null. The typed getters take a default for
//   a missing key (or a value of another kind): p_GetFloat, p_GetInt,
//   p_GetString, p_GetBool, p_GetObject, p_GetArray. Numbers convert between
//   whole and float. p_Set(key, value) and p_SetFloat / p_SetInt /
//   p_SetString / p_SetBool store; p_Contains, p_Remove, p_Count, p_Keys.
//   Members are kept in ascending key order (byte order of the UTF-8 text).
//
// Arrays
//   c_JsonArray::m_new(length) makes length null elements. p_Length, p_Get(i)
//   (null outside the array), p_Set(i, value) (ignored with a logged error
//   outside the array), p_Push(value), and the typed getters and setters by
//   index as for objects.
//
// Reading
//   bb_json_Parse(text) → the value, or null after one logged "JSON: ..."
//   error line when the text is not well-formed JSON (or nests deeper than
//   bb_json_MaxDepth). bb_json_ParseObject / bb_json_ParseArray also want
//   that kind at the top and give null (with a logged line) otherwise.
//   bb_json_ParseArrayQuiet logs nothing: it gives the reason instead, and
//   touches nothing shared, so a worker thread may use it.
//   Nothing throws. Strings must be valid UTF-8.
//
// Writing
//   bb_json_Print(value) or value->p_ToJsonText(): compact text, no white
//   space, object members in ascending key order, whole numbers in decimal,
//   floats as the value widened to double with 17 significant digits (".0"
//   appended when the text has neither "." nor "e"). Strings are escaped the
//   standard way (double quote, backslash and control characters), so any
//   text reads back unchanged. A byte that is not part of well-formed UTF-8
//   is written as the character of that byte value, so every file written
//   can be read again. Infinite and NaN floats cannot be written as
//   JSON: they are written as 0.0 and one line per print is logged.
//   Game data rounds its floats (bb_maths_Roundf) before setting them.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/object.h"

class c_JsonObject;
class c_JsonArray;

enum class t_JsonKind { Null, Bool, Number, String, Array, Object };

class c_JsonValue : public c_Object {
public:
    virtual t_JsonKind p_Kind() const = 0;

    bool p_IsNull() const { return p_Kind() == t_JsonKind::Null; }
    bool p_IsBool() const { return p_Kind() == t_JsonKind::Bool; }
    bool p_IsNumber() const { return p_Kind() == t_JsonKind::Number; }
    bool p_IsString() const { return p_Kind() == t_JsonKind::String; }
    bool p_IsArray() const { return p_Kind() == t_JsonKind::Array; }
    bool p_IsObject() const { return p_Kind() == t_JsonKind::Object; }

    // The value read as each kind; a value of another kind gives false, 0 or "".
    virtual bool p_BoolValue() const { return false; }
    virtual int32_t p_IntValue() const { return 0; }
    virtual float p_FloatValue() const { return 0.0f; }
    virtual std::string p_StringValue() const { return ""; }

    // The typed reference, or null when this value is another kind.
    Ref<c_JsonObject> p_AsObject();
    Ref<c_JsonArray> p_AsArray();

    // Compact JSON text of this value and everything in it.
    std::string p_ToJsonText() const;
};

class c_JsonNull : public c_JsonValue {
public:
    static Ref<c_JsonNull> m_new() { return bb_New<c_JsonNull>(); }
    t_JsonKind p_Kind() const override { return t_JsonKind::Null; }
};

class c_JsonBool : public c_JsonValue {
public:
    bool m_value = false;

    explicit c_JsonBool(bool value = false) : m_value(value) {}
    static Ref<c_JsonBool> m_new(bool value) { return bb_New<c_JsonBool>(value); }
    t_JsonKind p_Kind() const override { return t_JsonKind::Bool; }
    bool p_BoolValue() const override { return m_value; }
};

class c_JsonNumber : public c_JsonValue {
public:
    bool m_whole = true;   // printed as a decimal integer
    int64_t m_int = 0;     // the value when whole
    double m_float = 0.0;  // the value when not whole

    // A whole number.
    static Ref<c_JsonNumber> m_new(int64_t value);
    // A float; written with 17 significant digits of the value as given.
    static Ref<c_JsonNumber> m_new2(double value);

    t_JsonKind p_Kind() const override { return t_JsonKind::Number; }
    // Whole numbers as they are, floats truncated toward zero (0 for NaN and
    // values beyond the 32-bit range).
    int32_t p_IntValue() const override;
    // 0 for a number beyond the single-precision range (1e39) and for NaN:
    // an infinite coordinate from a shared file would turn into NaN in
    // drawing and physics.
    float p_FloatValue() const override;
    double p_DoubleValue() const { return m_whole ? static_cast<double>(m_int) : m_float; }
};

class c_JsonString : public c_JsonValue {
public:
    std::string m_value;

    explicit c_JsonString(std::string value = {}) : m_value(std::move(value)) {}
    static Ref<c_JsonString> m_new(std::string value) { return bb_New<c_JsonString>(std::move(value)); }
    t_JsonKind p_Kind() const override { return t_JsonKind::String; }
    std::string p_StringValue() const override { return m_value; }
};

class c_JsonObject : public c_JsonValue {
public:
    std::map<std::string, Ref<c_JsonValue>> m_data;

    static Ref<c_JsonObject> m_new() { return bb_New<c_JsonObject>(); }
    t_JsonKind p_Kind() const override { return t_JsonKind::Object; }

    bool p_Contains(const std::string& key) const;
    // The value under key, or null when there is none.
    Ref<c_JsonValue> p_Get(const std::string& key) const;
    float p_GetFloat(const std::string& key, float def = 0.0f) const;
    int32_t p_GetInt(const std::string& key, int32_t def = 0) const;
    std::string p_GetString(const std::string& key, const std::string& def = "") const;
    bool p_GetBool(const std::string& key, bool def = false) const;
    // Null when the key is missing or holds another kind.
    Ref<c_JsonObject> p_GetObject(const std::string& key) const;
    Ref<c_JsonArray> p_GetArray(const std::string& key) const;

    // A null value is stored as JSON null.
    void p_Set(const std::string& key, Ref<c_JsonValue> value);
    void p_SetFloat(const std::string& key, float value);
    void p_SetInt(const std::string& key, int32_t value);
    void p_SetString(const std::string& key, const std::string& value);
    void p_SetBool(const std::string& key, bool value);
    bool p_Remove(const std::string& key);
    int32_t p_Count() const { return static_cast<int32_t>(m_data.size()); }
    // The keys in ascending order.
    std::vector<std::string> p_Keys() const;
};

class c_JsonArray : public c_JsonValue {
public:
    std::vector<Ref<c_JsonValue>> m_data;

    // An array of length null elements.
    static Ref<c_JsonArray> m_new(int32_t length = 0);
    t_JsonKind p_Kind() const override { return t_JsonKind::Array; }

    int32_t p_Length() const { return static_cast<int32_t>(m_data.size()); }
    // The element, or null outside the array.
    Ref<c_JsonValue> p_Get(int32_t index) const;
    float p_GetFloat(int32_t index, float def = 0.0f) const;
    int32_t p_GetInt(int32_t index, int32_t def = 0) const;
    std::string p_GetString(int32_t index, const std::string& def = "") const;
    bool p_GetBool(int32_t index, bool def = false) const;
    Ref<c_JsonObject> p_GetObject(int32_t index) const;
    Ref<c_JsonArray> p_GetArray(int32_t index) const;

    // Outside the array nothing is stored and an error is logged.
    void p_Set(int32_t index, Ref<c_JsonValue> value);
    void p_SetFloat(int32_t index, float value);
    void p_SetInt(int32_t index, int32_t value);
    void p_SetString(int32_t index, const std::string& value);
    void p_SetBool(int32_t index, bool value);
    void p_Push(Ref<c_JsonValue> value);
};

// Deepest nesting of arrays and objects a parsed text may have.
constexpr int32_t bb_json_MaxDepth = 512;

Ref<c_JsonValue> bb_json_Parse(std::string_view text);
Ref<c_JsonObject> bb_json_ParseObject(std::string_view text);
Ref<c_JsonArray> bb_json_ParseArray(std::string_view text);
// The array of the text, or null with the reason in *reason ("" with an
// array): the parser's own words for a text that is not well-formed JSON,
// or that it is not an array at the top. Logs nothing and touches no
// shared state (safe on a worker thread). Once *stop is set the parse ends
// early with null and "stopped".
Ref<c_JsonArray> bb_json_ParseArrayQuiet(std::string_view text, std::string* reason,
                                         const std::atomic<bool>* stop = nullptr);
// Compact text; a null reference prints as null.
std::string bb_json_Print(const c_JsonValue* value);
inline std::string bb_json_Print(const Ref<c_JsonValue>& value) { return bb_json_Print(value.get()); }
