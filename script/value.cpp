/*
 * Creates and copies the values scripts work with, turns them into text, and implements arrays and
 * the stock of argument lists. The m_Create functions pair a kind with its payload; an array value
 * holds its element object in m_object. A script's use of an array member comes in by name, is
 * turned into a number by hash, and ends in p_GetMember, p_CallMember or p_Resize. c_VMElements
 * can keep a number without a value object, so code that reads slots must handle a null m_value.
 */
#include "script/value.h"

#include <cmath>

#include "core/text.h"
#include "script/pool.h"
#include "script/scope.h"

namespace {

Ref<c_VMValue> newValue() { return bb_zuzev_New<c_VMValue>(); }

}  // namespace

// These four references can lead on to further values, so they go to the deferred release; plain
// member destruction would nest one destructor call inside another along a long chain.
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
    stack->m_data.p_Assign(std::move(elements));
    auto v = newValue();
    v->m_kind = m_Array;
    v->m_object = std::move(stack);
    return v;
}

// Makes a new value object, but the copy is shallow: an array's clone refers to the same
// c_VMValueStack, so a push through one shows in the other. m_byRef is not carried over and starts
// false.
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

// Kind -1 matches none of the kind constants, so the value reads as "undefined" afterwards and
// p_Array gives null. m_number, m_scope and m_byRef keep what they held.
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

// Everyone who refers to this value object sees the change, since the object stays and only its
// content is replaced. Referents are shared, as in p_Clone; m_byRef is left alone too.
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

// The cast is unchecked: it relies on kind 8 going with a c_VMValueStack in m_object, as
// m_CreateArray sets it up. The pointer is borrowed and lasts only while something holds the
// array.
c_VMValueStack* c_VMValue::p_Array() const {
    if (m_kind != m_Array || !m_object) return nullptr;
    return static_cast<c_VMValueStack*>(m_object.get());
}

std::string bb_zuzev_TypeName(int32_t kind) {
    switch (kind) {
    case c_VMValue::m_Float: return "number";
    case c_VMValue::m_String: return "string";
    case c_VMValue::m_Func: return "func";
    case c_VMValue::m_Delegate: return "internal func";
    case c_VMValue::m_Object: return "internal object";
    case c_VMValue::m_Scope: return "scope";
    case c_VMValue::m_Special: return "special";
    case c_VMValue::m_Null: return "null";
    case c_VMValue::m_Array: return "array";
    case c_VMValue::m_GenericObject: return "object";
    default: return "undefined";
    }
}

std::string bb_zuzev_KindText(int32_t kind) {
    switch (kind) {
    case c_VMValue::m_Float: return "Float";
    case c_VMValue::m_String: return "String";
    case c_VMValue::m_Func: return "Func";
    case c_VMValue::m_Delegate: return "Delegate";
    case c_VMValue::m_Object: return "Object";
    case c_VMValue::m_Scope: return "Scope";
    case c_VMValue::m_Special: return "Special";
    case c_VMValue::m_Null: return "Null";
    case c_VMValue::m_Array: return "Array";
    default: return "Undefined";
    }
}

// NaN and the infinities are spelled out before any digits are made. Widening to double is exact,
// so the float nearest 0.1 shows its real value, 0.10000000149011612.
std::string bb_zuzev_NumberText(float x) {
    double d = x;
    if (std::isnan(d)) return "nan.0";
    if (std::isinf(d)) return d > 0 ? "inf.0" : "-inf.0";
    return bb_text_FromFloat(d);
}

int32_t bb_zuzev_IntPart(float x) {
    // -2147483904 is the first float below -2147483648, so the test lets exactly -2^31 through,
    // while 2^31 itself is out. The negated form also catches NaN, for which both comparisons are
    // false. Without the test the cast would be undefined for such numbers.
    if (!(x > -2147483904.0f && x < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// ---- argument lists ----

namespace {
constexpr size_t kStockLists = 64;
constexpr size_t kStockCapacity = 16;
thread_local std::vector<c_VMArgs> t_argsStock;
}  // namespace

c_VMArgs bb_zuzev_TakeArgs() {
    if (t_argsStock.empty()) return c_VMArgs();
    c_VMArgs list = std::move(t_argsStock.back());
    t_argsStock.pop_back();
    return list;
}

void bb_zuzev_GiveArgs(c_VMArgs&& list) {
    for (auto& v : list) bb_zuzev_Release(v);
    list.clear();
    // A list with no storage saves nothing, and one with more than 16 places would tie up memory;
    // these stay with the caller, as does a list that finds 64 already in stock.
    if (list.capacity() == 0 || list.capacity() > kStockCapacity || t_argsStock.size() >= kStockLists) return;
    t_argsStock.push_back(std::move(list));
}

// ---- the elements of an array ----

bool bb_zuzev_BareNumber(const c_VMValue& v) {
    return v.m_kind == c_VMValue::m_Float && !v.m_byRef && !v.m_host && !v.m_scope && !v.m_object && !v.m_body &&
           !v.m_params && !v.m_delegate && v.m_text.empty() && v.m_hostMember.empty();
}

// The count of 1 is the caller's own reference, so callers pass the reference they hold: an extra
// copy makes the count 2 and the number stays boxed. A missing value becomes a null value, which
// keeps a null m_value free to mean a number in the slot.
c_VMSlot c_VMElements::p_Slot(const Ref<c_VMValue>& v) const {
    c_VMSlot slot;
    if (!v) {
        slot.m_value = c_VMValue::m_CreateNull();
    } else if (v.use_count() == 1 && bb_zuzev_BareNumber(*v)) {
        // Only the caller's list holds it: nobody can see it again.
        slot.m_number = v->m_number;
    } else {
        slot.m_value = v;
    }
    return slot;
}

// A number in its slot gets a fresh value object at each read, so changing the result does not
// change the array; p_Box is the call for that.
Ref<c_VMValue> c_VMElements::operator[](size_t i) const {
    const c_VMSlot& s = m_slots[i];
    return s.m_value ? s.m_value : c_VMValue::m_CreateFloat(s.m_number);
}

c_VMElements::operator c_VMArgs() const {
    c_VMArgs out;
    out.reserve(m_slots.size());
    for (size_t i = 0; i < m_slots.size(); ++i) out.push_back((*this)[i]);
    return out;
}

// Once boxed, the slot's own m_number is no longer read. The returned reference points into the
// slots, so it must not be used after an insert, removal or growth.
const Ref<c_VMValue>& c_VMElements::p_Box(size_t i) {
    c_VMSlot& s = m_slots[i];
    if (!s.m_value) s.m_value = c_VMValue::m_CreateFloat(s.m_number);
    return s.m_value;
}

void c_VMElements::p_Push(const Ref<c_VMValue>& v) { m_slots.push_back(p_Slot(v)); }

void c_VMElements::p_Insert(size_t i, const Ref<c_VMValue>& v) {
    m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(i), p_Slot(v));
}

void c_VMElements::p_Assign(c_VMArgs&& values) {
    p_Truncate(0);
    m_slots.reserve(values.size());
    for (auto& v : values) {
        Ref<c_VMValue> mine = std::move(v);
        m_slots.push_back(p_Slot(mine));
    }
    values.clear();
}

Ref<c_VMValue> c_VMElements::p_Take(size_t i) {
    Ref<c_VMValue> v = (*this)[i];
    m_slots[i].m_value.reset();
    m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(i));
    return v;
}

void c_VMElements::p_Truncate(size_t n) {
    for (size_t i = n; i < m_slots.size(); ++i) bb_zuzev_Release(m_slots[i].m_value);
    if (n < m_slots.size()) m_slots.resize(n);
}

int64_t c_VMElements::p_InSlotCount() const {
    int64_t n = 0;
    for (const c_VMSlot& s : m_slots) n += s.m_value ? 0 : 1;
    return n;
}

// ---- the array object ----

c_VMValueStack::~c_VMValueStack() { m_data.p_Truncate(0); }

// Functions count as equal when they share the same body node. Specials and values of kind -1
// equal only themselves, through the first test, as does a NaN.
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

// Also serves clear, as a resize to 0, and assignment to length. Growing from 10 to 25 counts 15 *
// 64 = 960 bytes and pushes 15 null values, each its own object.
void c_VMValueStack::p_Resize(int64_t count) {
    if (count < 0) bb_zuzev_RuntimeError("Array length cannot be negative, length(" + std::to_string(count) + ")");
    bb_zuzev_CheckArray(count);
    size_t n = static_cast<size_t>(count);
    if (n < m_data.size()) {
        // Dropped elements go through the deferred release.
        m_data.p_Truncate(n);
        return;
    }
    bb_zuzev_CountBytes(int64_t(n - m_data.size()) * 64);
    m_data.p_Reserve(n);
    while (m_data.size() < n) m_data.p_Push(nullptr);
}

namespace {

// The same hash as bb_zuzev_NameHash, worked out while compiling.
constexpr uint32_t memberHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

struct MemberName {
    std::string_view text;
    int32_t member;
    uint32_t hash;
};

constexpr MemberName named(std::string_view text, int32_t number) { return {text, number, memberHash(text)}; }

// The most used first: the search stops at the first equal hash.
constexpr MemberName g_memberNames[] = {
    named("push", c_VMValueStack::m_Push),         named("length", c_VMValueStack::m_Length),
    named("top", c_VMValueStack::m_Top),           named("pop", c_VMValueStack::m_Pop),
    named("contains", c_VMValueStack::m_Contains), named("insert", c_VMValueStack::m_Insert),
    named("remove", c_VMValueStack::m_Remove),     named("clear", c_VMValueStack::m_Clear),
    named("isEmpty", c_VMValueStack::m_IsEmpty),
};

std::string_view memberText(int32_t number) {
    for (const MemberName& m : g_memberNames)
        if (m.member == number) return m.text;
    return {};
}

// Only too few arguments are an error; extra ones are ignored. p_CallMember reads the list by
// index right after this, so it relies on the error call not returning.
void needArguments(int32_t number, const c_VMArgs& arguments, size_t count) {
    if (arguments.size() < count)
        bb_zuzev_RuntimeError("Array method " + std::string(memberText(number)) + " needs " + std::to_string(count) +
                              " argument(s), got " + std::to_string(arguments.size()));
}

float numberOf(const Ref<c_VMValue>& v) { return v ? v->m_number : 0.0f; }

void outOfIndex(size_t size, int32_t index) {
    bb_zuzev_RuntimeError("Array out of index error, size(" + std::to_string(size) + "), index(" +
                          std::to_string(index) + ")");
}

}  // namespace

// The hash picks the candidate and the text confirms it, so a foreign name that happens to share a
// hash gives m_NoMember. Stopping at the first equal hash requires that no two names in the table
// have the same one.
int32_t c_VMValueStack::m_MemberOf(uint32_t hash, std::string_view name) {
    for (const MemberName& m : g_memberNames)
        if (m.hash == hash) return name == m.text ? m.member : m_NoMember;
    return m_NoMember;
}

void c_VMValueStack::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    // Assigning to any other name does nothing. A length of 3.9 resizes to 3, while NaN turns into
    // -2147483648 and ends in the negative length error.
    if (value && m_MemberOf(bb_zuzev_NameHash(name), name) == m_Length) p_Resize(bb_zuzev_IntPart(value->m_number));
}

Ref<c_VMValue> c_VMValueStack::p_VMGet(c_VMScope*, const std::string& name) {
    return p_GetMember(m_MemberOf(bb_zuzev_NameHash(name), name));
}

Ref<c_VMValue> c_VMValueStack::p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& arguments) {
    return p_CallMember(m_MemberOf(bb_zuzev_NameHash(name), name), arguments);
}

Ref<c_VMValue> c_VMValueStack::p_GetMember(int32_t member) {
    if (member == m_Length) return c_VMValue::m_CreateFloat(static_cast<float>(m_data.size()));
    if (member == m_Top) {
        if (m_data.empty()) bb_zuzev_RuntimeError("Array out of index error, size(0), index(-1)");
        // Boxed rather than read, so a change made in place to the result reaches the array's last
        // element.
        return m_data.p_Box(m_data.size() - 1);
    }
    return nullptr;
}

void c_VMValueStack::p_PushOne(const Ref<c_VMValue>& value) {
    bb_zuzev_CheckArray(int64_t(m_data.size()) + 1);
    bb_zuzev_CountBytes(64);
    m_data.p_Push(value);
}

void c_VMValueStack::p_PushOneNumber(float x) {
    bb_zuzev_CheckArray(int64_t(m_data.size()) + 1);
    bb_zuzev_CountBytes(64);
    m_data.p_PushNumber(x);
}

Ref<c_VMValue> c_VMValueStack::p_CallMember(int32_t member, const c_VMArgs& arguments) {
    switch (member) {
    case m_Push:
        needArguments(member, arguments, 1);
        p_PushOne(arguments[0]);
        return nullptr;
    case m_Clear: p_Resize(0); return nullptr;
    case m_IsEmpty: return c_VMValue::m_CreateFloat2(m_data.empty());
    case m_Contains: {
        needArguments(member, arguments, 1);
        bb_zuzev_ChargeWork(int64_t(m_data.size()) * 64);  // one step per element
        const Ref<c_VMValue>& wanted = arguments[0];
        for (const c_VMSlot& e : m_data.p_Slots()) {
            // A number in its slot is no other value's object: it equals
            // numbers of the same number only.
            if (e.m_value ? p_Equals18(wanted, e.m_value)
                          : wanted && wanted->m_kind == c_VMValue::m_Float && wanted->m_number == e.m_number)
                return c_VMValue::m_CreateFloat(1.0f);
        }
        return c_VMValue::m_CreateFloat(0.0f);
    }
    case m_Pop:
        if (m_data.empty()) outOfIndex(0, -1);
        return m_data.p_Take(m_data.size() - 1);
    case m_Insert: {
        needArguments(member, arguments, 2);
        int32_t i = bb_zuzev_IntPart(numberOf(arguments[0]));
        // An index equal to the size is allowed and appends; m_Remove below refuses it. Negative
        // numbers are caught before the cast, which would make them huge. An index of -0.5
        // truncates to 0 and passes.
        if (i < 0 || static_cast<size_t>(i) > m_data.size()) outOfIndex(m_data.size(), i);
        bb_zuzev_CheckArray(int64_t(m_data.size()) + 1);
        bb_zuzev_CountBytes(64);
        bb_zuzev_ChargeWork(int64_t(m_data.size()) * 8);
        m_data.p_Insert(static_cast<size_t>(i), arguments[1]);
        return nullptr;
    }
    case m_Remove: {
        needArguments(member, arguments, 1);
        int32_t i = bb_zuzev_IntPart(numberOf(arguments[0]));
        if (i < 0 || static_cast<size_t>(i) >= m_data.size()) outOfIndex(m_data.size(), i);
        bb_zuzev_ChargeWork(int64_t(m_data.size()) * 8);
        Ref<c_VMValue> gone = m_data.p_Take(static_cast<size_t>(i));
        return nullptr;
    }
    default: return nullptr;  // properties and unknown names: no value
    }
}

// Numbers held in their slots refer to nothing and are left out; p_GcInlineValues reports how many
// there are. The second list stays untouched, because an array reaches other containers only
// through its values.
void c_VMValueStack::p_GcEdges(std::vector<c_VMValue*>& values, std::vector<c_VMCollectable*>&) {
    for (const c_VMSlot& e : m_data.p_Slots())
        if (e.m_value) values.push_back(e.m_value.get());
}

void c_VMValueStack::p_GcClear() {
    // The array is emptied before the releases start, so whatever they set off finds no
    // half-cleared elements.
    c_VMElements::c_Slots gone = m_data.p_TakeAll();
    for (auto& e : gone) bb_zuzev_Release(e.m_value);
}
