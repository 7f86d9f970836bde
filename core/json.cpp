/*
 * Turns JSON text into a tree of shared value objects and back. For reading, parseValue feeds the
 * events of nlohmann's parser to a JsonBuilder, which keeps the open containers on a stack and
 * hangs each value under the top one. The bb_json_Parse functions wrap this and log failures,
 * except the quiet one, which hands the reason to its caller. Typed getters answer a default or
 * null when an entry is absent or of another kind, and setters store a JSON null for a null
 * reference. For writing, JsonPrinter walks the tree under the nesting limit that reading has, and
 * bb_json_Print then logs what had to be replaced.
 */
#include "core/json.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>

#include "core/printlog.h"
#include "core/text.h"

// ---- values ----------------------------------------------------------------

Ref<c_JsonObject> c_JsonValue::p_AsObject() {
    // The kind is checked first because the cast below is unchecked. The result shares ownership
    // with this value and is no copy, so a change made through it shows in the tree.
    // shared_from_this needs the value to be held by a Ref already.
    if (!p_IsObject()) return nullptr;
    return std::static_pointer_cast<c_JsonObject>(shared_from_this());
}

Ref<c_JsonArray> c_JsonValue::p_AsArray() {
    if (!p_IsArray()) return nullptr;
    return std::static_pointer_cast<c_JsonArray>(shared_from_this());
}

std::string c_JsonValue::p_ToJsonText() const { return bb_json_Print(this); }

Ref<c_JsonNumber> c_JsonNumber::m_new(int64_t value) {
    auto n = bb_New<c_JsonNumber>();
    n->m_whole = true;
    n->m_int = value;
    return n;
}

Ref<c_JsonNumber> c_JsonNumber::m_new2(double value) {
    auto n = bb_New<c_JsonNumber>();
    n->m_whole = false;
    n->m_float = value;
    return n;
}

// Gives 0 for a number outside the int32 range instead of wrapping it or stopping at the nearest
// limit.
int32_t c_JsonNumber::p_IntValue() const {
    if (m_whole) {
        if (m_int > INT32_MAX || m_int < INT32_MIN) return 0;
        return static_cast<int32_t>(m_int);
    }
    // The conversion drops the fraction, so the bounds lie one whole step outside the range:
    // -2147483648.9 still becomes -2147483648, while 2147483648.0 is refused. Converting a double
    // that does not fit is undefined in C++. NaN fails both comparisons, and the negated form
    // sends it to 0 as well.
    if (!(m_float > -2147483649.0 && m_float < 2147483648.0)) return 0;
    return static_cast<int32_t>(m_float);
}

float c_JsonNumber::p_FloatValue() const {
    const double v = p_DoubleValue();
    if (std::fabs(v) <= static_cast<double>(FLT_MAX)) return static_cast<float>(v);
    // Just above FLT_MAX a double still rounds to it (the largest float
    // written with fewer digits, 3.40282347e+38, lands here); from half a
    // float step beyond, it would round to infinity.
    constexpr double kRoundsToInfinity = static_cast<double>(FLT_MAX) + 0x1p103;
    // The comparison is strict because a value exactly halfway would round to infinity too.
    // FLT_MAX is answered directly, with the sign put back, since fabs removed it. NaN fails this
    // test and the one above and ends as 0.
    if (std::fabs(v) < kRoundsToInfinity) return v > 0 ? FLT_MAX : -FLT_MAX;
    return 0.0f;
}

// ---- objects ---------------------------------------------------------------

bool c_JsonObject::p_Contains(const std::string& key) const { return m_data.count(key) != 0; }

// A null reference means that the key is absent; a key whose value is JSON null answers a
// c_JsonNull object instead.
Ref<c_JsonValue> c_JsonObject::p_Get(const std::string& key) const {
    auto it = m_data.find(key);
    return it == m_data.end() ? nullptr : it->second;
}

float c_JsonObject::p_GetFloat(const std::string& key, float def) const {
    auto v = p_Get(key);
    return v && v->p_IsNumber() ? v->p_FloatValue() : def;
}

// The default covers an absent key and a value of another kind. A number that is there but does
// not fit an int32 comes back as 0 from p_IntValue, not as def.
int32_t c_JsonObject::p_GetInt(const std::string& key, int32_t def) const {
    auto v = p_Get(key);
    return v && v->p_IsNumber() ? v->p_IntValue() : def;
}

std::string c_JsonObject::p_GetString(const std::string& key, const std::string& def) const {
    auto v = p_Get(key);
    return v && v->p_IsString() ? v->p_StringValue() : def;
}

bool c_JsonObject::p_GetBool(const std::string& key, bool def) const {
    auto v = p_Get(key);
    return v && v->p_IsBool() ? v->p_BoolValue() : def;
}

Ref<c_JsonObject> c_JsonObject::p_GetObject(const std::string& key) const {
    auto v = p_Get(key);
    return v ? v->p_AsObject() : nullptr;
}

Ref<c_JsonArray> c_JsonObject::p_GetArray(const std::string& key) const {
    auto v = p_Get(key);
    return v ? v->p_AsArray() : nullptr;
}

// Replaces the value if the key exists. The null reference is swapped for a c_JsonNull so that
// p_Get can keep using null for an absent key.
void c_JsonObject::p_Set(const std::string& key, Ref<c_JsonValue> value) {
    if (!value) value = c_JsonNull::m_new();
    m_data[key] = std::move(value);
}

// The float widens to double without loss and is stored as a fractional number even when it is
// whole, so 3.0f is printed by the float branch of JsonPrinter and 3 from p_SetInt by the integer
// branch.
void c_JsonObject::p_SetFloat(const std::string& key, float value) { p_Set(key, c_JsonNumber::m_new2(value)); }
void c_JsonObject::p_SetInt(const std::string& key, int32_t value) { p_Set(key, c_JsonNumber::m_new(value)); }
void c_JsonObject::p_SetString(const std::string& key, const std::string& value) {
    p_Set(key, c_JsonString::m_new(value));
}
void c_JsonObject::p_SetBool(const std::string& key, bool value) { p_Set(key, c_JsonBool::m_new(value)); }

bool c_JsonObject::p_Remove(const std::string& key) { return m_data.erase(key) != 0; }

std::vector<std::string> c_JsonObject::p_Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_data.size());
    for (const auto& [key, value] : m_data) keys.push_back(key);
    return keys;
}

// ---- arrays ----------------------------------------------------------------

Ref<c_JsonArray> c_JsonArray::m_new(int32_t length) {
    auto a = bb_New<c_JsonArray>();
    // Each slot gets its own c_JsonNull, so p_Get answers null only for an index outside the
    // array. A length of zero or less gives an empty array.
    if (length > 0) {
        a->m_data.reserve(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i) a->m_data.push_back(c_JsonNull::m_new());
    }
    return a;
}

Ref<c_JsonValue> c_JsonArray::p_Get(int32_t index) const {
    if (index < 0 || index >= p_Length()) return nullptr;
    return m_data[static_cast<size_t>(index)];
}

float c_JsonArray::p_GetFloat(int32_t index, float def) const {
    auto v = p_Get(index);
    return v && v->p_IsNumber() ? v->p_FloatValue() : def;
}

int32_t c_JsonArray::p_GetInt(int32_t index, int32_t def) const {
    auto v = p_Get(index);
    return v && v->p_IsNumber() ? v->p_IntValue() : def;
}

std::string c_JsonArray::p_GetString(int32_t index, const std::string& def) const {
    auto v = p_Get(index);
    return v && v->p_IsString() ? v->p_StringValue() : def;
}

bool c_JsonArray::p_GetBool(int32_t index, bool def) const {
    auto v = p_Get(index);
    return v && v->p_IsBool() ? v->p_BoolValue() : def;
}

Ref<c_JsonObject> c_JsonArray::p_GetObject(int32_t index) const {
    auto v = p_Get(index);
    return v ? v->p_AsObject() : nullptr;
}

Ref<c_JsonArray> c_JsonArray::p_GetArray(int32_t index) const {
    auto v = p_Get(index);
    return v ? v->p_AsArray() : nullptr;
}

// Overwrites an existing element and never grows the array; p_Push does that. With 3 elements,
// indices 0 to 2 are accepted, while 3 is logged and changes nothing.
void c_JsonArray::p_Set(int32_t index, Ref<c_JsonValue> value) {
    if (bb_printlog_PrintError(index < 0 || index >= p_Length(), "JSON: array index " + bb_text_FromInt(index) +
                                                                     " outside an array of " +
                                                                     bb_text_FromInt(p_Length()) + " elements"))
        return;
    if (!value) value = c_JsonNull::m_new();
    m_data[static_cast<size_t>(index)] = std::move(value);
}

void c_JsonArray::p_SetFloat(int32_t index, float value) { p_Set(index, c_JsonNumber::m_new2(value)); }
void c_JsonArray::p_SetInt(int32_t index, int32_t value) { p_Set(index, c_JsonNumber::m_new(value)); }
void c_JsonArray::p_SetString(int32_t index, const std::string& value) { p_Set(index, c_JsonString::m_new(value)); }
void c_JsonArray::p_SetBool(int32_t index, bool value) { p_Set(index, c_JsonBool::m_new(value)); }

void c_JsonArray::p_Push(Ref<c_JsonValue> value) {
    if (!value) value = c_JsonNull::m_new();
    m_data.push_back(std::move(value));
}

// ---- reading ---------------------------------------------------------------

namespace {

// Builds the value tree from the parser's events, so that nesting is bounded
// by our own limit and no library type escapes this file.
class JsonBuilder {
public:
    using json = nlohmann::json;

    // Filled by the first value of the text. After a failure it can hold a half-built tree, so it
    // counts only when the parse reported success.
    Ref<c_JsonValue> m_root;
    std::string m_error;
    // Set by whoever asked for the parse when its answer is no longer
    // wanted: the parse ends at the next array or object.
    const std::atomic<bool>* m_stop = nullptr;

    // Every handler answers whether the parser should go on; false ends the parse at once.
    bool null() { return add(c_JsonNull::m_new()); }
    bool boolean(bool v) { return add(c_JsonBool::m_new(v)); }
    bool number_integer(json::number_integer_t v) { return add(c_JsonNumber::m_new(v)); }
    // The parser reports integers without a minus sign here. Up to 9223372036854775807 they stay
    // whole; 9223372036854775808 no longer fits int64_t and is kept as a double, which may lose
    // its last digits.
    bool number_unsigned(json::number_unsigned_t v) {
        if (v <= static_cast<json::number_unsigned_t>(INT64_MAX))
            return add(c_JsonNumber::m_new(static_cast<int64_t>(v)));
        return add(c_JsonNumber::m_new2(static_cast<double>(v)));
    }
    bool number_float(json::number_float_t v, const json::string_t&) { return add(c_JsonNumber::m_new2(v)); }
    bool string(json::string_t& v) { return add(c_JsonString::m_new(std::move(v))); }
    bool binary(json::binary_t&) { return fail("binary values are not JSON text"); }

    bool start_object(std::size_t) {
        // The object is added before it is pushed: add hangs it under the current top of the
        // stack, and after the push that top would be the object itself. It also uses up m_key
        // before the object's own keys overwrite it. For {"a":{"b":1}} the inner object is stored
        // under "a", then "b" replaces the key and 1 goes into the inner object.
        auto obj = c_JsonObject::m_new();
        if (!add(obj)) return false;
        return push(obj);
    }
    bool key(json::string_t& k) {
        m_key = std::move(k);
        return true;
    }
    bool end_object() {
        m_stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        auto arr = c_JsonArray::m_new();
        if (!add(arr)) return false;
        return push(arr);
    }
    bool end_array() {
        m_stack.pop_back();
        return true;
    }
    // Called for malformed text and also for a number too large for a double, hence the base
    // exception type.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        return fail("at byte " + bb_text_FromInt(static_cast<int64_t>(position)) + ": " + ex.what());
    }

private:
    // The containers opened and not yet closed, outermost first. Only start_object and start_array
    // push here, by way of push, so an entry that is not an array is an object.
    std::vector<Ref<c_JsonValue>> m_stack;
    // The key read last, waiting for its value; it has a meaning only while the top of the stack
    // is an object.
    std::string m_key;

    bool fail(const std::string& message) {
        // The first reason is kept, being the one that ended the parse.
        if (m_error.empty()) m_error = message;
        return false;
    }

    bool push(const Ref<c_JsonValue>& container) {
        // Relaxed order is enough, since the flag only says to stop and no other data is read on
        // the strength of it.
        if (m_stop && m_stop->load(std::memory_order_relaxed)) return fail("stopped");
        // The new container is not yet counted, so exactly bb_json_MaxDepth levels may be open at
        // once. If the limit were 3, [[[]]] would pass and a fourth bracket would fail.
        if (static_cast<int32_t>(m_stack.size()) >= bb_json_MaxDepth)
            return fail("nested deeper than " + bb_text_FromInt(bb_json_MaxDepth) + " levels");
        m_stack.push_back(container);
        return true;
    }

    bool add(Ref<c_JsonValue> value) {
        // An empty stack means that this value is the top of the text, be it a container or a
        // single number or string.
        if (m_stack.empty()) {
            m_root = std::move(value);
            return true;
        }
        c_JsonValue* top = m_stack.back().get();
        if (top->p_IsArray()) {
            static_cast<c_JsonArray*>(top)->m_data.push_back(std::move(value));
        } else {
            // A repeated key keeps its last value, as most readers do.
            static_cast<c_JsonObject*>(top)->m_data[m_key] = std::move(value);
        }
        return true;
    }
};

}  // namespace

namespace {

// The value of the text, or null with why not in error; stops (null, with a
// reason) once *stop is set. Logs nothing and touches nothing shared, so a
// worker thread may parse.
Ref<c_JsonValue> parseValue(std::string_view text, std::string& error, const std::atomic<bool>* stop) {
    JsonBuilder builder;
    builder.m_stop = stop;
    bool ok = false;
    // The library reports bad text through parse_error; the catch takes whatever is thrown all the
    // same, such as a failed allocation, so that the caller sees an ordinary failure.
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& ex) {
        if (builder.m_error.empty()) builder.m_error = ex.what();
        ok = false;
    }
    // Both are checked because a parse that was stopped or failed halfway leaves a partial tree in
    // m_root, which must not be handed out.
    if (!ok || !builder.m_root) {
        error = builder.m_error.empty() ? std::string("no value") : builder.m_error;
        return nullptr;
    }
    return builder.m_root;
}

}  // namespace

// Null means failure and nothing else: the text "null" is valid and answers a c_JsonNull object.
Ref<c_JsonValue> bb_json_Parse(std::string_view text) {
    std::string error;
    Ref<c_JsonValue> value = parseValue(text, error, nullptr);
    if (!value) bb_printlog_PrintLog("JSON: cannot read the text (" + error + ")");
    return value;
}

// The reason, if asked for, is emptied on success, so an old message does not linger. Because the
// stop flag is looked at only when a container opens, a request that comes after the last one has
// opened still yields the finished array.
Ref<c_JsonArray> bb_json_ParseArrayQuiet(std::string_view text, std::string* reason, const std::atomic<bool>* stop) {
    std::string error;
    Ref<c_JsonValue> value = parseValue(text, error, stop);
    Ref<c_JsonArray> array = value ? value->p_AsArray() : nullptr;
    if (value && !array) error = "not an array at the top of the text";
    if (reason) *reason = array ? "" : error;
    return array;
}

Ref<c_JsonObject> bb_json_ParseObject(std::string_view text) {
    auto value = bb_json_Parse(text);
    // bb_json_Parse has already logged why, so returning here keeps one failure to one message;
    // the message below is for valid text of the wrong kind.
    if (!value) return nullptr;
    auto obj = value->p_AsObject();
    bb_printlog_PrintError(!obj, "JSON: expected an object at the top of the text");
    return obj;
}

Ref<c_JsonArray> bb_json_ParseArray(std::string_view text) {
    auto value = bb_json_Parse(text);
    if (!value) return nullptr;
    auto arr = value->p_AsArray();
    bb_printlog_PrintError(!arr, "JSON: expected an array at the top of the text");
    return arr;
}

// ---- writing ---------------------------------------------------------------

namespace {

// Length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when there is none.
size_t utf8Sequence(const std::string& s, size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The first byte fixes the length. Bytes 0x80 to 0xC1 fall through to 0: they are continuation
    // bytes or could only start an overlong form.
    if (b0 < 0x80) return 1;
    size_t n;
    uint32_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        // These four first bytes narrow the second one. 0xE0 and 0xF0 with a smaller second byte
        // would be overlong, 0xED above 0x9F would be a surrogate, and 0xF4 above 0x8F would pass
        // U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are looked at.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return 0;
    }
    return n;
}

// Gathers the output together with notes on what had to be replaced, so that bb_json_Print can log
// each sort of replacement once and not once for each value.
struct JsonPrinter {
    std::string out;
    int32_t nonFinite = 0;
    bool tooDeep = false;

    void text(const std::string& s) {
        static const char hex[] = "0123456789abcdef";
        out += '"';
        for (size_t i = 0; i < s.size();) {
            // Without the unsigned type, bytes from 0x80 up could be negative and would pass for
            // control characters below.
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x80) {
                // Well-formed characters are copied; a byte that is not part of
                // one is written as the character of that byte value (as text
                // files without valid UTF-8 are read), so the file stays readable.
                const size_t n = utf8Sequence(s, i);
                // A lone 0xE9, for instance, is written as U+00E9, and only that one byte is
                // skipped, so a good character right after it is still recognised.
                if (n == 0) bb_text_AppendChar(out, c);
                else out.append(s, i, n);
                i += n == 0 ? 1 : n;
                continue;
            }
            ++i;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
            }
        }
        out += '"';
    }

    void value(const c_JsonValue* v, int32_t depth) {
        if (!v) {
            out += "null";
            return;
        }
        // The top value has depth 0, so as many levels are written as the reader accepts, and
        // printed text does not fail on its depth when read back. Plain values one level further
        // down are still written. The limit also ends the recursion when a container holds itself.
        if (depth >= bb_json_MaxDepth && (v->p_IsArray() || v->p_IsObject())) {
            // Deeper than any file we read back (or a container inside itself).
            tooDeep = true;
            out += "null";
            return;
        }
        switch (v->p_Kind()) {
        case t_JsonKind::Null: out += "null"; break;
        case t_JsonKind::Bool: out += v->p_BoolValue() ? "true" : "false"; break;
        case t_JsonKind::Number: {
            auto n = static_cast<const c_JsonNumber*>(v);
            if (n->m_whole) {
                out += bb_text_FromInt(n->m_int);
            } else if (!std::isfinite(n->m_float)) {
                // JSON has no notation for infinity or NaN. Writing 0.0 and not 0 means that it is
                // read back as a fractional number.
                ++nonFinite;
                out += "0.0";
            } else {
                out += bb_text_FromFloat(n->m_float);
            }
            break;
        }
        case t_JsonKind::String: text(static_cast<const c_JsonString*>(v)->m_value); break;
        case t_JsonKind::Array: {
            out += '[';
            bool first = true;
            for (const auto& e : static_cast<const c_JsonArray*>(v)->m_data) {
                if (!first) out += ',';
                first = false;
                value(e.get(), depth + 1);
            }
            out += ']';
            break;
        }
        case t_JsonKind::Object: {
            out += '{';
            bool first = true;
            for (const auto& [k, e] : static_cast<const c_JsonObject*>(v)->m_data) {
                if (!first) out += ',';
                first = false;
                text(k);
                out += ':';
                value(e.get(), depth + 1);
            }
            out += '}';
            break;
        }
        }
    }
};

}  // namespace

std::string bb_json_Print(const c_JsonValue* value) {
    JsonPrinter printer;
    printer.value(value, 0);
    if (printer.nonFinite > 0)
        bb_printlog_PrintLog("JSON: " + bb_text_FromInt(printer.nonFinite) +
                             " infinite or NaN number(s) written as 0.0");
    if (printer.tooDeep)
        bb_printlog_PrintLog("JSON: values nested deeper than " + bb_text_FromInt(bb_json_MaxDepth) +
                             " levels written as null");
    return printer.out;
}
