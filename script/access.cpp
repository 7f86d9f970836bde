// Member access, element access, has, and the methods of strings.
#include <algorithm>

#include "core/text.h"
#include "script/scope.h"

// Evaluates member access, element access, the has test and string method calls for the script's
// expression tree. p_ScopeAccessor evaluates the left side and branches on the kind of value it
// finds: string calls go to p_StrMethod, array members to arrayMember, calls on host objects to
// p_InvokeObject, and an indexed member of a scope to p_ArrayAccessor. Failures leave through
// p_RuntimeErr, which the code relies on not to return. Text, scope entries and searches are
// charged against the run's bounds as they are used. The flag below is set around a host object's
// p_VMGet, so the object can tell a lookup made for an assignment.
bool bb_zuzev_memberForAssignment = false;

namespace {

Ref<c_VMValue> number(float x) { return c_VMValue::m_CreateFloat(x); }

// The host interface of a kind-4 value, sharing its ownership.
Ref<c_IVMObjectInterface> interfaceOf(const c_VMValue& v) {
    // Gives null when there is no object or it does not implement the interface; p_ScopeAccessor
    // turns that into a runtime error.
    return std::dynamic_pointer_cast<c_IVMObjectInterface>(v.m_object);
}

// The name of a call whose callee is no plain name.
const std::string kNoName;

// A null Ref is neither text nor number, so a result of p_Eval can be tested without a null check
// first.
bool isText(const Ref<c_VMValue>& v) { return v && v->m_kind == c_VMValue::m_String; }
bool isNumber(const Ref<c_VMValue>& v) { return v && v->m_kind == c_VMValue::m_Float; }

// Positions here count decoded codes, not stored bytes. A negative start is taken as 0, and an
// empty sub matches at start itself as long as start is not past the end.
int32_t findFrom(const std::vector<uint32_t>& s, const std::vector<uint32_t>& sub, int64_t start) {
    const int64_t n = static_cast<int64_t>(s.size());
    const int64_t m = static_cast<int64_t>(sub.size());
    if (start < 0) start = 0;
    // The last position tried is n - m: with 5 codes searched for 2, i stops after 3, so
    // std::equal never reads past the end of s.
    for (int64_t i = start; i + m <= n; ++i)
        if (std::equal(sub.begin(), sub.end(), s.begin() + i)) return static_cast<int32_t>(i);
    return -1;
}

int32_t findBackFrom(const std::vector<uint32_t>& s, const std::vector<uint32_t>& sub, int64_t start) {
    const int64_t n = static_cast<int64_t>(s.size());
    const int64_t m = static_cast<int64_t>(sub.size());
    // Pulls start back to the last position where sub still fits: 5 codes, 2 sought and a start of
    // 9 give 3. A sub longer than s makes start negative, so the loop does not run and the result
    // is -1.
    start = std::min(start, n - m);
    for (int64_t i = start; i >= 0; --i)
        if (std::equal(sub.begin(), sub.end(), s.begin() + i)) return static_cast<int32_t>(i);
    return -1;
}

// The kinds the evaluator hands to p_Binary: arithmetic and order
// comparisons, whose value on two numbers is a new number value.
bool arithmeticKind(int32_t kind) {
    // Tests two ranges of c_eNode, so the order of its enumerators matters: one inserted inside a
    // range counts as arithmetic here.
    return (kind >= c_eNode::m_Add && kind <= c_eNode::m_IntModulo) ||
           (kind >= c_eNode::m_BitwiseAnd && kind <= c_eNode::m_LessThanEqual);
}

// Keeps freshNumber one operator deep: 1 + 2 qualifies, while 1 + 2 * 3 does not, because one
// operand is itself an operator node.
bool leaf(const c_ParserNode* n) { return n && (n->m_kind == c_eNode::m_Float || n->m_kind == c_eNode::m_Ident); }

// The number of an expression whose evaluation would make a new number value
// that only the one who asked for it gets: a number literal, or an
// arithmetic or order operator on two operands that are number literals or
// names bound to numbers. Such a value can be told apart from its number by
// nobody, so no value object is made. One step is charged, as the
// evaluation charges it, and a division by 0 is the same error. False, with
// nothing charged or changed, for anything else, and when the step or depth
// bound would be reached here: the evaluation then reports it as always.
bool freshNumber(c_VMScope* scope, const c_ParserNode* n, float* out) {
    if (!n || bb_zuzev_run.m_stepsLeft < 1 || bb_zuzev_run.m_evalDepth >= VM_MAX_EVAL_DEPTH) return false;
    if (n->m_kind == c_eNode::m_Float) {
        bb_zuzev_Step();
        *out = n->m_number;
        return true;
    }
    if (!arithmeticKind(n->m_kind) || !leaf(n->m_first.get()) || !leaf(n->m_second.get())) return false;
    float x, y;
    // Both operands must prove to be numbers before p_PureNumber is asked, since a name may be
    // bound to text, an array or nothing.
    if (!scope->p_PlainNumber(n->m_first.get(), &x) || !scope->p_PlainNumber(n->m_second.get(), &y)) return false;
    return scope->p_PureNumber(n, out);
}

// A member of an array: length and top read, the methods called. The
// array is held for the call, so arguments that rebind or change the value
// it was reached through do not take it away.
Ref<c_VMValue> arrayMember(c_VMScope* scope, const c_VMValue& value, c_ParserNode* member) {
    // The cast is unchecked: the caller must already know that the value is of array kind and
    // holds an object, as p_ScopeAccessor does.
    auto* stack = static_cast<c_VMValueStack*>(value.m_object.get());
    const int32_t memberKind = member ? member->m_kind : -1;
    if (memberKind == c_eNode::m_Ident) {
        Ref<c_VMValue> got = stack->p_GetMember(c_VMValueStack::m_MemberOf(member->m_hash, member->m_text));
        if (got) {
            // Notes on the value which array and member it came from. The Ref shares ownership
            // with value.m_object while pointing at its interface base, so the array lives at
            // least as long as this note.
            got->m_host = Ref<c_IVMObjectInterface>(value.m_object, static_cast<c_IVMObjectInterface*>(stack));
            got->m_hostMember = member->m_text;
        }
        return got;
    }
    // A missing member (kind -1) ends here too, which is why the lines below may read through
    // member.
    if (memberKind != c_eNode::m_FuncCall)
        scope->p_RuntimeErr("Internal object does not know how to interface with ZuzeV this way");
    const c_ParserNode* callee = member->m_first.get();
    const int32_t which = callee && callee->m_kind == c_eNode::m_Ident
                              ? c_VMValueStack::m_MemberOf(callee->m_hash, callee->m_text)
                              : c_VMValueStack::m_NoMember;
    c_ParserNode* chain = member->m_second.get();
    // Arguments form a chain: m_first is the value and m_second the rest, so a null m_second means
    // exactly one argument.
    if (which == c_VMValueStack::m_Push && chain && !chain->m_second) {
        // The usual push of one value: no argument list, and a new number
        // goes into its slot without a value object.
        float x;
        // When this returns false nothing has been charged, so the p_Eval below charges the
        // argument once, not twice.
        if (freshNumber(scope, chain->m_first.get(), &x)) {
            stack->p_PushOneNumber(x);
            return nullptr;
        }
        // Needed only on this path: freshNumber reads just literals and names, while p_Eval may
        // run a call that drops the array.
        Ref<c_Object> keep = value.m_object;
        Ref<c_VMValue> pushed = scope->p_Eval(chain->m_first);
        stack->p_PushOne(pushed);
        return nullptr;
    }
    Ref<c_Object> keep = value.m_object;
    c_VMArgs arguments = scope->p_ExprList(chain);
    // Declared after arguments and so destroyed before them; keep this order, here and in
    // p_InvokeObject.
    c_VMArgsReturn giveBack{arguments};
    return stack->p_CallMember(which, arguments);
}

}  // namespace

// create matters in two cases: a name missing from a scope is added with a null value instead of
// being an error, and a host object sees it through bb_zuzev_memberForAssignment. Strings, arrays
// and indexed elements ignore it.
Ref<c_VMValue> c_VMScope::p_ScopeAccessor(c_ParserNode* node, bool create) {
    c_ParserNode* left = node->m_first.get();
    c_ParserNode* member = node->m_second.get();
    if (left && left->m_kind == c_eNode::m_This) {
        // The parent is never changed while scripts run: it needs no hold.
        if (!m_parent) return c_VMValue::m_CreateNull();
        // The whole member expression is evaluated with the parent as current scope, unlike the
        // scope case below, where an index is still evaluated in this one.
        return m_parent->p_Eval(node->m_second);
    }
    Ref<c_VMValue> value = p_Eval(node->m_first);
    if (!value) p_RuntimeErr("Can't access scope with null object");
    const int32_t memberKind = member ? member->m_kind : -1;
    switch (value->m_kind) {
    case c_VMValue::m_String:
        // The local value keeps the text alive, which p_StrMethod takes by reference and still
        // reads after evaluating arguments that may rebind the variable.
        if (memberKind == c_eNode::m_FuncCall) return p_StrMethod(value->m_text, member);
        if (memberKind == c_eNode::m_Ident) {
            if (member->m_text == "length") {
                bb_zuzev_ChargeWork(static_cast<int64_t>(value->m_text.size()));
                return number(static_cast<float>(bb_text_Length(value->m_text)));
            }
            return c_VMValue::m_CreateNull();
        }
        // No value at all, as distinct from the null value that an unknown name gives above.
        return nullptr;
    case c_VMValue::m_Array:
        if (!value->m_object) p_RuntimeErr("Internal object does not know how to interface with ZuzeV");
        return arrayMember(this, *value, member);
    case c_VMValue::m_Object: {
        Ref<c_IVMObjectInterface> object = interfaceOf(*value);
        if (!object) p_RuntimeErr("Internal object does not know how to interface with ZuzeV");
        if (memberKind == c_eNode::m_FuncCall) return p_InvokeObject(member, object.get());
        if (memberKind == c_eNode::m_Ident) {
            // Restores the flag on every way out, an exception included, so a nested access cannot
            // leave its own setting behind. saved is initialized before the constructor's body
            // overwrites the flag, so it holds the outer value.
            struct Assigning {
                bool saved = bb_zuzev_memberForAssignment;
                explicit Assigning(bool now) { bb_zuzev_memberForAssignment = now; }
                ~Assigning() { bb_zuzev_memberForAssignment = saved; }
            } assigning(create);
            Ref<c_VMValue> got = object->p_VMGet(this, member->m_text);
            if (got) {
                got->m_host = object;
                got->m_hostMember = member->m_text;
            }
            return got;
        }
        p_RuntimeErr("Internal object does not know how to interface with ZuzeV this way");
    }
    case c_VMValue::m_Scope: {
        // A Ref of its own, so the scope survives a call or index expression that drops the other
        // references to it.
        Ref<c_VMScope> object = value->m_scope;
        if (!object) p_RuntimeErr("Scope found does not exist, this is likely due to a non-existant variable");
        if (memberKind == c_eNode::m_FuncCall) return object->p_Invoke(member, this);
        // object is where the container is looked up; this stays the scope for the index.
        if (memberKind == c_eNode::m_ArrayAccessor) return p_ArrayAccessor(member, object.get());
        if (memberKind == c_eNode::m_Ident) {
            // Hands out the value object the variable holds, not a copy, so a change made to it is
            // seen through the variable.
            if (c_VMVar* entry = object->m_vars.p_Find(member->m_hash, member->m_text)) return entry->m_value;
            if (create) {
                Ref<c_VMValue> made = c_VMValue::m_CreateNull();
                // A flat 64 bytes plus the name, so a 6-byte name counts 70. Counting comes before
                // adding, so a bound reached here leaves the scope unchanged.
                bb_zuzev_CountBytes(64 + static_cast<int64_t>(member->m_text.size()));
                object->m_vars.p_Add(member->m_hash, member->m_text, made);
                return made;
            }
            p_RuntimeErr("Variable '" + member->m_text + "' does not exist in scope");
        }
        p_RuntimeErr("Can't access scope without identifier");
    }
    case c_VMValue::m_Null: p_RuntimeErr("Can't access scope with null object");
    default: p_RuntimeErr("Scope access can only happen in scopes, given type was " + bb_zuzev_KindText(value->m_kind));
    }
}

// The arguments are evaluated before the host object is asked anything. object is a plain pointer,
// so the caller must hold a Ref to it throughout the call.
Ref<c_VMValue> c_VMScope::p_InvokeObject(c_ParserNode* callNode, c_IVMObjectInterface* object) {
    c_ParserNode* callee = callNode->m_first.get();
    // The node keeps its text for as long as the call runs: no copy.
    const std::string& name = callee && callee->m_kind == c_eNode::m_Ident ? callee->m_text : kNoName;
    c_VMArgs arguments = p_ExprList(callNode->m_second.get());
    c_VMArgsReturn giveBack{arguments};
    return object->p_VMCall(this, name, arguments);
}

// The container is evaluated in objectScope when one is given, but the index always in this scope.
// A key missing from a scope is created, on a read as well, whereas an array index out of range is
// an error.
Ref<c_VMValue> c_VMScope::p_ArrayAccessor(c_ParserNode* node, c_VMScope* objectScope) {
    Ref<c_VMValue> container = (objectScope ? objectScope : this)->p_Eval(node->m_first);
    if (!container || container->m_kind == c_VMValue::m_Null) p_RuntimeErr("Can't access array with null object");
    if (container->m_kind == c_VMValue::m_Scope) {
        Ref<c_VMScope> object = container->m_scope;
        if (!object) p_RuntimeErr("Scope found does not exist, this is likely due to a non-existant variable");
        Ref<c_VMValue> index;
        float number = 0.0f;
        bool numeric = freshNumber(this, node->m_second.get(), &number);
        if (!numeric) {
            index = p_Eval(node->m_second);
            numeric = isNumber(index);
            if (numeric) number = index->m_number;
        }
        std::string key;
        if (numeric) {
            // A number becomes the decimal text of its integer part, so index 3 and index "3"
            // reach the same variable.
            key = std::to_string(bb_zuzev_IntPart(number));
        } else if (isText(index)) {
            key = index->m_text;
            bb_zuzev_ChargeWork(static_cast<int64_t>(key.size()));
        } else {
            p_RuntimeErr("Array keys can only be strings. Type '" +
                         bb_zuzev_KindText(index ? index->m_kind : c_VMValue::m_Null) + "' is invalid.");
        }
        uint32_t hash = bb_zuzev_NameHash(key);
        if (c_VMVar* entry = object->m_vars.p_Find(hash, key)) return entry->m_value;
        Ref<c_VMValue> made = c_VMValue::m_CreateNull();
        // Must come before p_Add, which takes key by move; its size is not to be relied on
        // afterwards.
        bb_zuzev_CountBytes(64 + static_cast<int64_t>(key.size()));
        object->m_vars.p_Add(hash, std::move(key), made);
        return made;
    }
    if (container->m_kind == c_VMValue::m_Array) {
        Ref<c_VMValue> index;
        float number;
        if (!freshNumber(this, node->m_second.get(), &number)) {
            index = p_Eval(node->m_second);
            if (!isNumber(index)) p_RuntimeErr("Array cannot be accessed with strings");
            number = index->m_number;
        }
        c_VMValueStack* stack = container->p_Array();
        int32_t i = bb_zuzev_IntPart(number);
        // A missing stack counts as length 0, so every index fails the test below and stack is not
        // read through when null. With 3 elements, 0 to 2 pass and 3 is an error.
        int32_t count = stack ? stack->p_Length() : 0;
        if (i < 0 || i >= count)
            p_RuntimeErr("Array out of index error, size(" + std::to_string(count) + "), index(" + std::to_string(i) +
                         ")");
        // A slot may hold a bare number without a value object, as p_PushOneNumber stores it, so
        // the element is asked for through p_Box.
        return stack->m_data.p_Box(static_cast<size_t>(i));
    }
    p_RuntimeErr("Array accessors currently do not support any type except scopes");
}

// Both sides are evaluated, left first, before either is checked. Only scopes can be asked, and
// unlike indexing, the test adds no entry for a missing name.
Ref<c_VMValue> c_VMScope::p_Contains9(c_ParserNode* node) {
    Ref<c_VMValue> object = p_Eval(node->m_first);
    Ref<c_VMValue> key = p_Eval(node->m_second);
    if (!object || object->m_kind != c_VMValue::m_Scope)
        p_RuntimeErr("Cannot check non-scope values if they have a property");
    if (!object->m_scope) p_RuntimeErr("Given scope is null");
    if (!isNumber(key) && !isText(key))
        p_RuntimeErr("Cannot check a non-float or non-string value if they are in a scope");
    std::string name = isNumber(key) ? bb_zuzev_NumberText(key->m_number) : key->m_text;
    bb_zuzev_ChargeWork(static_cast<int64_t>(name.size()));
    return c_VMValue::m_CreateFloat2(object->m_scope->m_vars.p_Find(name) != nullptr);
}

// Arguments are evaluated and the cost charged before the name is looked at, so an unknown method
// costs the same as a known one. compare, find and findLast work on decoded codes; contains,
// startsWith, endsWith and split work on the stored bytes.
Ref<c_VMValue> c_VMScope::p_StrMethod(const std::string& s, c_ParserNode* callNode) {
    c_ParserNode* callee = callNode->m_first.get();
    // The node keeps its text while the method runs: no copy.
    const std::string& name = callee && callee->m_kind == c_eNode::m_Ident ? callee->m_text : kNoName;
    c_VMArgs args = p_ExprList(callNode->m_second.get());
    {
        // Searching costs up to the product of the two lengths.
        int64_t longest = 1;
        for (const auto& a : args)
            if (isText(a)) longest = std::max<int64_t>(longest, static_cast<int64_t>(a->m_text.size()));
        // A text of 9 bytes with a 4-byte argument charges (9 + 1) * 4 = 40; without text
        // arguments it charges 10. The added 1 keeps an empty text from being free.
        bb_zuzev_ChargeWork(static_cast<int64_t>(s.size() + 1) * longest);
    }
    // Insists on exactly one text argument, reporting the calling method's own message otherwise,
    // and returns a copy of it.
    auto oneString = [&](const char* message) {
        if (args.size() != 1 || !isText(args[0])) p_RuntimeErr(message);
        return args[0]->m_text;
    };
    if (name == "compare") {
        std::vector<uint32_t> a = bb_text_Decode(s);
        std::vector<uint32_t> b = bb_text_Decode(oneString("Cannot compare non-string value"));
        size_t n = std::min(a.size(), b.size());
        // The first differing code decides, and the result is the difference itself: "a" against
        // "c" gives 97 - 99 = -2. The codes are unsigned, so they are widened to signed before
        // subtracting.
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return number(static_cast<float>(int64_t(a[i]) - int64_t(b[i])));
        // With a common beginning the longer text is greater: "abc" against "ab" gives 1, and
        // equal texts give 0.
        return number(static_cast<float>(int64_t(a.size()) - int64_t(b.size())));
    }
    if (name == "contains") {
        std::string sub = oneString("Cannot check if non-string value is in string");
        return c_VMValue::m_CreateFloat2(s.find(sub) != std::string::npos);
    }
    if (name == "startsWith") {
        std::string sub = oneString("Cannot check if string starts with non-string value");
        // compare cuts its range to the end of s, so a sub longer than s compares unequal instead
        // of reading past it.
        return c_VMValue::m_CreateFloat2(s.compare(0, sub.size(), sub) == 0 && s.size() >= sub.size());
    }
    if (name == "endsWith") {
        std::string sub = oneString("Cannot check if string ends with non-string value");
        // The size test must come first: with a longer sub the subtraction would wrap round and
        // compare would throw.
        return c_VMValue::m_CreateFloat2(s.size() >= sub.size() &&
                                         s.compare(s.size() - sub.size(), sub.size(), sub) == 0);
    }
    if (name == "find" || name == "findLast") {
        const bool last = name == "findLast";
        const std::string message = "String method " + name + " cannot except values other than a string and integer";
        if (args.empty() || args.size() > 2 || !isText(args[0]) || (args.size() == 2 && !isNumber(args[1])))
            p_RuntimeErr(message);
        std::vector<uint32_t> text = bb_text_Decode(s);
        std::vector<uint32_t> sub = bb_text_Decode(args[0]->m_text);
        if (!last) {
            int64_t start = args.size() == 2 ? bb_zuzev_IntPart(args[1]->m_number) : 0;
            if (start < 0) start = 0;
            // A start equal to the length is still allowed, so an empty text is found there: "abc"
            // from 3 gives 3.
            if (start > static_cast<int64_t>(text.size())) return number(-1.0f);
            return number(static_cast<float>(findFrom(text, sub, start)));
        }
        // The default is the last place sub fits: "ab" in "abcab" starts at 5 - 2 = 3 and is found
        // there, while a given start of 2 finds 0. A negative start gives -1 here, where find
        // takes it as 0.
        int64_t start = args.size() == 2 ? bb_zuzev_IntPart(args[1]->m_number)
                                         : static_cast<int64_t>(text.size()) - static_cast<int64_t>(sub.size());
        if (start < 0) return number(-1.0f);
        return number(static_cast<float>(findBackFrom(text, sub, start)));
    }
    if (name == "join") {
        if (args.size() != 1 || !args[0] || args[0]->m_kind != c_VMValue::m_Array)
            p_RuntimeErr("String method join cannot except anything but an array");
        c_VMValueStack* stack = args[0]->p_Array();
        if (stack) bb_zuzev_ChargeWork(int64_t(stack->m_data.size()) * 64);
        std::string out;
        // A flag rather than a test for empty output, because a first element that adds no text
        // must still be followed by a separator.
        bool firstPiece = true;
        const size_t count = stack ? stack->m_data.size() : 0;
        for (size_t k = 0; k < count; ++k) {
            if (!firstPiece) out += s;
            firstPiece = false;
            const c_VMSlot& slot = stack->m_data.p_Slots()[k];
            const c_VMValue* e = slot.m_value.get();
            // A slot without a value object holds its number directly. Elements that are neither
            // number nor text add nothing but keep their separators: "a", null, "b" joined with
            // "-" give "a--b".
            if (!e) out += bb_zuzev_NumberText(slot.m_number);
            else if (e->m_kind == c_VMValue::m_Float) out += bb_zuzev_NumberText(e->m_number);
            else if (e->m_kind == c_VMValue::m_String) out += e->m_text;
            // Checked after each piece, so an overlong result stops while it grows.
            bb_zuzev_CheckStringLength(out.size());
        }
        bb_zuzev_CountBytes(static_cast<int64_t>(out.size()));
        return c_VMValue::m_CreateString(std::move(out));
    }
    if (name == "split") {
        if (args.size() != 1 || (!isText(args[0]) && !isNumber(args[0])))
            p_RuntimeErr("String method split cannot except anything but a string");
        std::string separator = isNumber(args[0]) ? bb_zuzev_NumberText(args[0]->m_number) : args[0]->m_text;
        c_VMArgs pieces;
        // An empty separator needs its own branch: find would match it at from each time and from
        // would not advance.
        if (separator.empty()) {
            std::vector<uint32_t> codes = bb_text_Decode(s);
            bb_zuzev_CheckArray(static_cast<int64_t>(codes.size()));
            for (uint32_t c : codes) pieces.push_back(c_VMValue::m_CreateString(bb_text_FromChar(c)));
        } else {
            size_t from = 0;
            for (;;) {
                size_t at = s.find(separator, from);
                // The + 1 is the piece about to be added, so the bound is tested before the list
                // grows.
                bb_zuzev_CheckArray(static_cast<int64_t>(pieces.size()) + 1);
                if (at == std::string::npos) {
                    // The rest after the last separator is kept even when empty: "a,b," split at
                    // "," gives "a", "b" and "", and an empty text gives one empty piece.
                    pieces.push_back(c_VMValue::m_CreateString(s.substr(from)));
                    break;
                }
                pieces.push_back(c_VMValue::m_CreateString(s.substr(from, at - from)));
                from = at + separator.size();
            }
        }
        bb_zuzev_CountBytes(static_cast<int64_t>(s.size() + pieces.size() * 64));
        return c_VMValue::m_CreateArray(pieces);
    }
    return nullptr;  // "replace" and unknown names give no value
}
