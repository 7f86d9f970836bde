#include "script/value.h"

#include <cmath>

#include "core/text.h"
#include "script/pool.h"
#include "script/scope.h"

namespace {

Ref<c_VMValue> newValue() { return bb_zuzev_New<c_VMValue>(); }

}  // namespace

c_VMValue::~c_VMValue() {
    bb_zuzev_Release(m_scope);
    bb_zuzev_Release(m_object);
    bb_zuzev_Release(m_host);
    bb_zuzev_Release(m_body);
}

Ref<c_VMValue> c_VMValue::m_CreateFloat(float x) {
    auto v = newValue();
    v->m_kind = m_Float;
    v->m_number = x;
    return v;
}

Ref<c_VMValue> c_VMValue::m_CreateFloat2(bool b) { return m_CreateFloat(b ? 1.0f : 0.0f); }

Ref<c_VMValue> c_VMValue::m_CreateString(std::string s) {
    auto v = newValue();
    v->m_kind = m_String;
    v->m_text = std::move(s);
    return v;
}

Ref<c_VMValue> c_VMValue::m_CreateFunc(Ref<const c_VMParams> params, Ref<c_ParserNode> body) {
    auto v = newValue();
    v->m_kind = m_Func;
    v->m_params = std::move(params);
    v->m_body = std::move(body);
    return v;
}

Ref<c_VMValue> c_VMValue::m_CreateDelegate(Ref<c_IVMDelegate> d) {
    auto v = newValue();
    v->m_kind = m_Delegate;
    v->m_delegate = std::move(d);
    return v;
}

Ref<c_VMValue> c_VMValue::m_CreateObject(Ref<c_Object> o) {
    auto v = newValue();
    v->m_kind = m_Object;
    v->m_object = std::move(o);
    return v;
}

Ref<c_VMValue> c_VMValue::m_CreateScope(Ref<c_VMScope> s) {
    auto v = newValue();
    v->m_kind = m_Scope;
    v->m_scope = std::move(s);
    return v;
}

Ref<c_VMValue> c_VMValue::m_CreateSpecial(float code) {
    auto v = newValue();
    v->m_kind = m_Special;
    v->m_number = code;
    return v;
}

Ref<c_VMValue> c_VMValue::m_CreateSpecial2(float number, std::string text, Ref<c_VMScope> scope) {
    auto v = m_CreateSpecial(number);
    v->m_text = std::move(text);
    v->m_scope = std::move(scope);
    return v;
}

Ref<c_VMValue> c_VMValue::m_CreateNull() {
    auto v = newValue();
    v->m_kind = m_Null;
    return v;
}

Ref<c_VMValue> c_VMValue::m_CreateArray(c_VMArgs elements) {
    bb_zuzev_CheckArray(static_cast<int64_t>(elements.size()));
    auto stack = bb_zuzev_New<c_VMValueStack>();
    stack->m_data = std::move(elements);
    for (auto& e : stack->m_data)
        if (!e) e = m_CreateNull();
    auto v = newValue();
    v->m_kind = m_Array;
    v->m_object = std::move(stack);
    return v;
}

Ref<c_VMValue> c_VMValue::p_Clone() const {
    auto v = newValue();
    v->m_kind = m_kind;
    if (!m_text.empty()) {
        bb_zuzev_CountBytes(static_cast<int64_t>(m_text.size()));
        v->m_text = m_text;
    }
    v->m_number = m_number;
    v->m_object = m_object;
    v->m_scope = m_scope;
    v->m_host = m_host;
    v->m_hostMember = m_hostMember;
    v->m_params = m_params;
    v->m_body = m_body;
    v->m_delegate = m_delegate;
    return v;
}

void c_VMValue::p_Nullify() {
    m_kind = -1;
    m_body.reset();
    m_delegate.reset();
    m_hostMember.clear();
    m_host.reset();
    m_object.reset();
    m_params.reset();
    m_text.clear();
}

void c_VMValue::p_Become(const c_VMValue& other) {
    if (&other == this) return;
    m_kind = other.m_kind;
    m_body = other.m_body;
    m_number = other.m_number;
    m_params = other.m_params;
    if (!other.m_text.empty()) bb_zuzev_CountBytes(static_cast<int64_t>(other.m_text.size()));
    m_text = other.m_text;
    m_object = other.m_object;
    m_delegate = other.m_delegate;
    if (other.m_kind == m_Scope) m_scope = other.m_scope;
}

c_VMValueStack* c_VMValue::p_Array() const {
    if (m_kind != m_Array || !m_object) return nullptr;
    return static_cast<c_VMValueStack*>(m_object.get());
}

std::string bb_zuzev_TypeName(int32_t kind) {
    switch (kind) {
    case 0: return "number";
    case 1: return "string";
    case 2: return "func";
    case 3: return "internal func";
    case 4: return "internal object";
    case 5: return "scope";
    case 6: return "special";
    case 7: return "null";
    case 8: return "array";
    case 9: return "object";
    default: return "undefined";
    }
}

std::string bb_zuzev_KindText(int32_t kind) {
    switch (kind) {
    case 0: return "Float";
    case 1: return "String";
    case 2: return "Func";
    case 3: return "Delegate";
    case 4: return "Object";
    case 5: return "Scope";
    case 6: return "Special";
    case 7: return "Null";
    case 8: return "Array";
    default: return "Undefined";
    }
}

std::string bb_zuzev_NumberText(float x) {
    double d = x;
    if (std::isnan(d)) return "nan.0";
    if (std::isinf(d)) return d > 0 ? "inf.0" : "-inf.0";
    return bb_text_FromFloat(d);
}

int32_t bb_zuzev_IntPart(float x) {
    if (!(x > -2147483904.0f && x < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// ---- the array object ----

c_VMValueStack::~c_VMValueStack() {
    for (auto& e : m_data) bb_zuzev_Release(e);
}

bool c_VMValueStack::p_Equals18(const Ref<c_VMValue>& a, const Ref<c_VMValue>& b) {
    if (a == b) return true;
    if (!a || !b || a->m_kind != b->m_kind) return false;
    switch (a->m_kind) {
    case c_VMValue::m_Float: return a->m_number == b->m_number;
    case c_VMValue::m_String: return a->m_text == b->m_text;
    case c_VMValue::m_Func: return a->m_body == b->m_body;
    case c_VMValue::m_Delegate: return a->m_delegate == b->m_delegate;
    case c_VMValue::m_Object:
    case c_VMValue::m_Array: return a->m_object == b->m_object;
    case c_VMValue::m_Scope: return a->m_scope == b->m_scope;
    case c_VMValue::m_Null: return true;
    default: return false;
    }
}

void c_VMValueStack::p_Resize(int64_t count) {
    if (count < 0) bb_zuzev_RuntimeError("Array length cannot be negative, length(" + std::to_string(count) + ")");
    bb_zuzev_CheckArray(count);
    size_t n = static_cast<size_t>(count);
    if (n < m_data.size()) {
        // Dropped elements go through the deferred release.
        for (size_t i = n; i < m_data.size(); ++i) bb_zuzev_Release(m_data[i]);
        m_data.resize(n);
        return;
    }
    bb_zuzev_CountBytes(int64_t(n - m_data.size()) * 64);
    m_data.reserve(n);
    while (m_data.size() < n) m_data.push_back(c_VMValue::m_CreateNull());
}

void c_VMValueStack::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    if (name == "length" && value) p_Resize(bb_zuzev_IntPart(value->m_number));
}

Ref<c_VMValue> c_VMValueStack::p_VMGet(c_VMScope*, const std::string& name) {
    if (name == "length") return c_VMValue::m_CreateFloat(static_cast<float>(m_data.size()));
    if (name == "top") {
        if (m_data.empty()) bb_zuzev_RuntimeError("Array out of index error, size(0), index(-1)");
        return m_data.back();
    }
    return nullptr;
}

namespace {

void needArguments(const std::string& name, const c_VMArgs& arguments, size_t count) {
    if (arguments.size() < count)
        bb_zuzev_RuntimeError("Array method " + name + " needs " + std::to_string(count) + " argument(s), got " +
                              std::to_string(arguments.size()));
}

float numberOf(const Ref<c_VMValue>& v) { return v ? v->m_number : 0.0f; }

void outOfIndex(size_t size, int32_t index) {
    bb_zuzev_RuntimeError("Array out of index error, size(" + std::to_string(size) + "), index(" +
                          std::to_string(index) + ")");
}

}  // namespace

Ref<c_VMValue> c_VMValueStack::p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& arguments) {
    if (name == "clear") {
        p_Resize(0);
        return nullptr;
    }
    if (name == "isEmpty") return c_VMValue::m_CreateFloat2(m_data.empty());
    if (name == "contains") {
        needArguments(name, arguments, 1);
        bb_zuzev_ChargeWork(int64_t(m_data.size()) * 64);  // one step per element
        for (const auto& e : m_data)
            if (p_Equals18(arguments[0], e)) return c_VMValue::m_CreateFloat(1.0f);
        return c_VMValue::m_CreateFloat(0.0f);
    }
    if (name == "push") {
        needArguments(name, arguments, 1);
        bb_zuzev_CheckArray(int64_t(m_data.size()) + 1);
        bb_zuzev_CountBytes(64);
        m_data.push_back(arguments[0] ? arguments[0] : c_VMValue::m_CreateNull());
        return nullptr;
    }
    if (name == "pop") {
        if (m_data.empty()) outOfIndex(0, -1);
        Ref<c_VMValue> last = std::move(m_data.back());
        m_data.pop_back();
        return last;
    }
    if (name == "insert") {
        needArguments(name, arguments, 2);
        int32_t i = bb_zuzev_IntPart(numberOf(arguments[0]));
        if (i < 0 || static_cast<size_t>(i) > m_data.size()) outOfIndex(m_data.size(), i);
        bb_zuzev_CheckArray(int64_t(m_data.size()) + 1);
        bb_zuzev_CountBytes(64);
        bb_zuzev_ChargeWork(int64_t(m_data.size()) * 8);
        m_data.insert(m_data.begin() + i, arguments[1] ? arguments[1] : c_VMValue::m_CreateNull());
        return nullptr;
    }
    if (name == "remove") {
        needArguments(name, arguments, 1);
        int32_t i = bb_zuzev_IntPart(numberOf(arguments[0]));
        if (i < 0 || static_cast<size_t>(i) >= m_data.size()) outOfIndex(m_data.size(), i);
        bb_zuzev_ChargeWork(int64_t(m_data.size()) * 8);
        Ref<c_VMValue> gone = std::move(m_data[static_cast<size_t>(i)]);
        m_data.erase(m_data.begin() + i);
        return nullptr;
    }
    return nullptr;
}

void c_VMValueStack::p_GcEdges(std::vector<c_VMValue*>& values, std::vector<c_VMCollectable*>&) {
    for (const auto& e : m_data)
        if (e) values.push_back(e.get());
}

void c_VMValueStack::p_GcClear() {
    std::vector<Ref<c_VMValue>> gone;
    gone.swap(m_data);
    for (auto& e : gone) bb_zuzev_Release(e);
}
