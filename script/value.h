// ZuzeV values, the array object and the two interfaces through which the
// game offers its own objects and functions to scripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/object.h"
#include "script/parser.h"
#include "script/pool.h"
#include "script/runtime.h"

class c_VMScope;
class c_VMValue;

// Arguments of a call: the evaluated values themselves, in written order. An
// element is null where an argument expression gave no value.
using c_VMArgs = std::vector<Ref<c_VMValue>>;

// Argument lists are made and dropped at every call: emptied lists keep
// their storage in a small stock for the next call.
c_VMArgs bb_zuzev_TakeArgs();
void bb_zuzev_GiveArgs(c_VMArgs&& list);
// Gives a list back to the stock when it goes out of scope.
struct c_VMArgsReturn {
    c_VMArgs& m_list;
    ~c_VMArgsReturn() { bb_zuzev_GiveArgs(std::move(m_list)); }
};

// A host object that scripts use: members read, called and written by name.
class c_IVMObjectInterface {
public:
    virtual ~c_IVMObjectInterface() = default;
    // The member's value (a new value object for each read, since the
    // evaluator marks it), or null for no such member.
    virtual Ref<c_VMValue> p_VMGet(c_VMScope* scope, const std::string& name) = 0;
    virtual Ref<c_VMValue> p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments) = 0;
    virtual void p_VMSet(c_VMScope* scope, const std::string& name, const Ref<c_VMValue>& value) = 0;
};

// True while p_VMGet is asked for a member only because the script assigns
// to it (the language reads the target first): a host may then skip what a
// read does besides giving the value, such as logging a name never set.
extern bool bb_zuzev_memberForAssignment;

// A host function that scripts call; scope is a new scope under the caller.
class c_IVMDelegate {
public:
    virtual ~c_IVMDelegate() = default;
    virtual Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) = 0;
};

// Parameter names of a function literal, with their hashes.
struct c_VMParams : public c_Object {
    std::vector<std::string> m_names;
    std::vector<uint32_t> m_hashes;
    // No name twice and none of them "arguments": a call binds each to a
    // new entry of its empty table, with nothing to look up or replace.
    bool m_distinct = false;
};

class c_VMValue : public c_Object {
public:
    static constexpr int32_t m_Float = 0;
    static constexpr int32_t m_String = 1;
    static constexpr int32_t m_Func = 2;
    static constexpr int32_t m_Delegate = 3;
    static constexpr int32_t m_Object = 4;
    static constexpr int32_t m_Scope = 5;
    static constexpr int32_t m_Special = 6;
    static constexpr int32_t m_Null = 7;
    static constexpr int32_t m_Array = 8;
    // typeof names it "object"; the evaluator makes no value of this kind.
    static constexpr int32_t m_GenericObject = 9;
    // The number of a special value that a loop body's statement list gives.
    static constexpr float m_ContinueCode = -1.0f;
    static constexpr float m_BreakCode = 0.0f;

    int32_t m_kind = 0;
    Ref<c_IVMDelegate> m_delegate;
    Ref<c_Object> m_object;
    Ref<c_VMScope> m_scope;
    Ref<c_ParserNode> m_body;
    Ref<const c_VMParams> m_params;
    bool m_byRef = false;
    std::string m_text;
    float m_number = 0.0f;
    Ref<c_IVMObjectInterface> m_host;
    std::string m_hostMember;

    c_VMValue() = default;
    ~c_VMValue() override;

    static Ref<c_VMValue> m_CreateFloat(float x);
    static Ref<c_VMValue> m_CreateFloat2(bool b);
    static Ref<c_VMValue> m_CreateString(std::string s);
    static Ref<c_VMValue> m_CreateFunc(Ref<const c_VMParams> params, Ref<c_ParserNode> body);
    static Ref<c_VMValue> m_CreateDelegate(Ref<c_IVMDelegate> d);
    static Ref<c_VMValue> m_CreateObject(Ref<c_Object> o);
    static Ref<c_VMValue> m_CreateScope(Ref<c_VMScope> s);
    static Ref<c_VMValue> m_CreateSpecial(float code);
    static Ref<c_VMValue> m_CreateSpecial2(float number, std::string text, Ref<c_VMScope> scope);
    static Ref<c_VMValue> m_CreateNull();
    static Ref<c_VMValue> m_CreateArray(c_VMArgs elements);

    Ref<c_VMValue> p_Clone() const;
    void p_Nullify();
    // Takes kind and payload of another value in place (in-place assignment);
    // host and hostMember stay.
    void p_Become(const c_VMValue& other);

    // The array object of a kind-8 value, or null.
    class c_VMValueStack* p_Array() const;
};

// The typeof name of a kind ("number", "string", ..., "undefined").
std::string bb_zuzev_TypeName(int32_t kind);
// The message name of a kind, as the evaluator's messages use it.
std::string bb_zuzev_KindText(int32_t kind);
// A number as text: widened to double, 17 significant digits, ".0" added
// when there is neither "." nor "e" (3 gives 3.0, infinity inf.0).
std::string bb_zuzev_NumberText(float x);
// The integer part: truncation toward zero; NaN and numbers outside the
// 32-bit range give -2147483648.
int32_t bb_zuzev_IntPart(float x);

// Whether a value is a bare number: a number with no mark, no host member
// and no other payload, so a new number value could not be told from it.
bool bb_zuzev_BareNumber(const c_VMValue& v);

// One element of an array: its value object, or (m_value null) a number held
// in the slot itself.
struct c_VMSlot {
    Ref<c_VMValue> m_value;
    float m_number = 0.0f;
};

// The elements of an array. Elements are the value objects themselves,
// never copies, with one saving that scripts cannot tell apart: a bare
// number that nothing else holds when it is stored is kept as the number
// alone, so an array of numbers costs a slot per element instead of a value
// object each. The first time such an element is handed out as a value
// object (it may be changed in place or referred to from then on) it gets
// its value object, for good.
class c_VMElements {
public:
    size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }
    // The element as a value, for reading: its value object, or a new number
    // value for a number held in the slot (the slot stays as it is).
    Ref<c_VMValue> operator[](size_t i) const;
    // Every element, read as above.
    operator c_VMArgs() const;
    // The element's value object itself, made first for a number in the slot.
    const Ref<c_VMValue>& p_Box(size_t i);
    // The element's number when the element is a number.
    bool p_Number(size_t i, float* out) const {
        const c_VMSlot& s = m_slots[i];
        if (!s.m_value) {
            *out = s.m_number;
            return true;
        }
        if (s.m_value->m_kind != c_VMValue::m_Float) return false;
        *out = s.m_value->m_number;
        return true;
    }
    // Stores a value (null becomes a new null value).
    void p_Push(const Ref<c_VMValue>& v);
    // Stores a number that no value object holds, in its slot.
    void p_PushNumber(float x) { m_slots.push_back(c_VMSlot{nullptr, x}); }
    void p_Insert(size_t i, const Ref<c_VMValue>& v);
    // Replaces every element by the values of the list, taken over.
    void p_Assign(c_VMArgs&& values);
    // Removes the element and gives its value.
    Ref<c_VMValue> p_Take(size_t i);
    // Keeps the first n elements; the others go through the deferred release.
    void p_Truncate(size_t n);
    void p_Reserve(size_t n) { m_slots.reserve(n); }
    using c_Slots = std::vector<c_VMSlot, c_VMBlockPoolAllocator<c_VMSlot>>;
    const c_Slots& p_Slots() const { return m_slots; }
    c_Slots p_TakeAll() { return std::move(m_slots); }
    // How many elements are numbers held in their slots.
    int64_t p_InSlotCount() const;

private:
    c_VMSlot p_Slot(const Ref<c_VMValue>& v) const;
    c_Slots m_slots;
};

// The array of ZuzeV: a stack of elements shared by every value that refers
// to it.
class c_VMValueStack : public c_Object, public c_VMCollectable, public virtual c_IVMObjectInterface {
public:
    c_VMElements m_data;

    c_VMValueStack() = default;
    ~c_VMValueStack() override;

    int32_t p_Length() const { return static_cast<int32_t>(m_data.size()); }

    // The members of an array, named by scripts. The evaluator finds a
    // member once per use by the name's hash and calls it by its number
    // instead of comparing the name with every member's text.
    static constexpr int32_t m_NoMember = -1;
    static constexpr int32_t m_Push = 0;
    static constexpr int32_t m_Length = 1;
    static constexpr int32_t m_Top = 2;
    static constexpr int32_t m_Pop = 3;
    static constexpr int32_t m_Contains = 4;
    static constexpr int32_t m_Insert = 5;
    static constexpr int32_t m_Remove = 6;
    static constexpr int32_t m_Clear = 7;
    static constexpr int32_t m_IsEmpty = 8;
    // The member a name (with its bb_zuzev_NameHash) stands for, or m_NoMember.
    static int32_t m_MemberOf(uint32_t hash, std::string_view name);
    // The value of a property member (length, top), or null.
    Ref<c_VMValue> p_GetMember(int32_t member);
    // Calls a method member on evaluated arguments; null for other members.
    Ref<c_VMValue> p_CallMember(int32_t member, const c_VMArgs& arguments);
    // push with one argument: its value object, or a number that nothing
    // else can ever see, kept in its slot.
    void p_PushOne(const Ref<c_VMValue>& value);
    void p_PushOneNumber(float x);

    // Element comparison of contains: the same object, or two values of one
    // kind with equal payload (numbers, texts, or the same referent).
    virtual bool p_Equals18(const Ref<c_VMValue>& a, const Ref<c_VMValue>& b);

    void p_VMSet(c_VMScope* scope, const std::string& name, const Ref<c_VMValue>& value) override;
    Ref<c_VMValue> p_VMGet(c_VMScope* scope, const std::string& name) override;
    Ref<c_VMValue> p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments) override;

    // Sets the element count; new slots get new null values.
    void p_Resize(int64_t count);

    c_Object* p_GcObject() override { return this; }
    void p_GcEdges(std::vector<c_VMValue*>& values, std::vector<c_VMCollectable*>& containers) override;
    void p_GcClear() override;
    int64_t p_GcInlineValues() const override { return m_data.p_InSlotCount(); }
};
