// Statement lists, if, loops, delete and yield. Suspension lives in the
// scopes themselves: a scope remembers the statement to resume at, and a
// statement that ran a child scope which suspended keeps that child in its
// scope's `suspended` slot so the next run resumes it.
#include "script/scope.h"

namespace {

// Saved header of a suspended for loop.
class c_VMForState : public c_Object {
public:
    // Holds the three header lists in source order: setup at 0, condition at 1, step at 2. The
    // header scope needs no field here because the suspended body reaches it through m_parent.
    std::vector<Ref<c_ParserNode>> m_parts;
};

// A missing pointer and a value of kind m_Null count alike. Statement lists and loops read either
// one as "the body ran to its end".
bool isNull(const Ref<c_VMValue>& v) { return !v || v->m_kind == c_VMValue::m_Null; }

bool ifTruth(const Ref<c_VMValue>& v) {
    if (!v) return false;
    if (v->m_kind == c_VMValue::m_Object) return true;
    return v->m_kind == c_VMValue::m_Float && bb_zuzev_IntPart(v->m_number) != 0;
}

// Wider than ifTruth: whatever is neither null nor the number 0 passes. A value of kind m_Scope
// therefore keeps a loop going but fails an if.
bool loopTruth(const Ref<c_VMValue>& v) {
    if (isNull(v)) return false;
    return !(v->m_kind == c_VMValue::m_Float && v->m_number == 0.0f);
}

bool isContinue(const Ref<c_VMValue>& v) {
    return v && v->m_kind == c_VMValue::m_Special && v->m_number == c_VMValue::m_ContinueCode;
}

}  // namespace

void c_VMScope::p_EvalDropped(const Ref<c_ParserNode>& node) {
    // The usual i++ of a for header: a name bound to a plain number is
    // stepped in place, and the result nobody reads is not made.
    const c_ParserNode* n = node.get();
    // The range test relies on the increment and decrement kinds standing together in c_eNode. A
    // kind inserted between these two would be stepped here as well.
    if (n && n->m_kind >= c_eNode::m_PreIncrement && n->m_kind <= c_eNode::m_PostDecrement && n->m_first &&
        n->m_first->m_kind == c_eNode::m_Ident) {
        const c_ParserNode* name = n->m_first.get();
        if (c_VMVar* v = p_FindName(name)) {
            c_VMValue* value = v->m_value.get();
            if (value && value->m_kind == c_VMValue::m_Float && !value->m_host) {
                bb_zuzev_Step();
                const bool up = n->m_kind == c_eNode::m_PreIncrement || n->m_kind == c_eNode::m_PostIncrement;
                // Prefix and postfix forms need no distinction because the result is dropped: 5
                // becomes 6 or 4 either way. The number changes inside the value object, so other
                // holders of the same Ref see it.
                value->m_number += up ? 1.0f : -1.0f;
                return;
            }
        }
    }
    p_Eval(node);
}

// A variable that exists but holds no value counts as unbound, which sends p_IfStmt down its child
// scope path.
bool c_VMScope::p_Bound(const c_ParserNode* name) {
    const c_VMVar* v = p_FindName(name);
    return v && v->m_value != nullptr;
}

// A loop or if condition. Comparisons of plain numbers are decided without
// making a value; both truth tests agree on their results 1 and 0.
bool c_VMScope::p_Test(const Ref<c_ParserNode>& node, bool loop) {
    // Left unset on purpose: it is read only after p_PlainComparison has returned true.
    bool plain;
    if (p_PlainComparison(node.get(), &plain)) {
        bb_zuzev_Step();
        return plain;
    }
    Ref<c_VMValue> v = p_Eval(node);
    return loop ? loopTruth(v) : ifTruth(v);
}

// Walks a chain in which m_first is the statement and m_second the next link. An empty result can
// mean the end of the list or a suspension, so callers must ask p_IsSuspended before trusting it.
Ref<c_VMValue> c_VMScope::p_ExecList() {
    c_VMDepthGuard depth;
    // The body is held by this scope, which whoever runs it keeps alive.
    Ref<c_ParserNode> resumed = std::move(m_resumeAt);
    m_resumeAt.reset();
    for (c_ParserNode* n = resumed ? resumed.get() : m_body.get(); n; n = n->m_second.get()) {
        bb_zuzev_Step();
        c_ParserNode* content = n->m_first.get();
        // A link without content ends the whole list; the statements after it do not run.
        if (!content) return nullptr;
        Ref<c_VMValue> result;
        switch (content->m_kind) {
        case c_eNode::m_ScopeAccessor:
            result = p_ScopeAccessor(content, false);
            if (n->m_kind == c_eNode::m_Return) return result;
            continue;
        case c_eNode::m_ScopeVariable: p_LocalAssignment(content); continue;
        case c_eNode::m_Assignment: p_Assignment(content, false); continue;
        case c_eNode::m_If: result = p_IfStmt(content); break;
        case c_eNode::m_While: result = p_WhileStmt(content); break;
        case c_eNode::m_For: result = p_ForStmt(content); break;
        case c_eNode::m_ForEach: result = p_ForEachStmt(content); break;
        // The special value climbs until a loop takes it. For a continue in an if in a while, the
        // inner list returns it, p_IfStmt passes it on, the body's list stops on it as non-null,
        // and p_WhileStmt goes on to its next test.
        case c_eNode::m_Continue: return c_VMValue::m_CreateSpecial(c_VMValue::m_ContinueCode);
        case c_eNode::m_Break: return c_VMValue::m_CreateSpecial(c_VMValue::m_BreakCode);
        case c_eNode::m_FuncCall:
            result = p_Invoke(content, nullptr);
            if (m_suspended) {
                m_resumeAt = bb_Self(n);
                return nullptr;
            }
            p_WriteToConsole(result);
            continue;
        case c_eNode::m_Return: return p_Eval(content->m_first);
        case c_eNode::m_This: p_DeleteStmt(content); continue;
        case c_eNode::m_Yield:
            // The condition is evaluated again on each run and the list stays at this statement
            // until it is non-zero, so no marker is needed.
            if (content->m_first) {
                Ref<c_VMValue> ready = p_Eval(content->m_first);
                if (ready && bb_zuzev_IntPart(ready->m_number) != 0) continue;
                m_resumeAt = bb_Self(n);
                return nullptr;
            }
            // A bare yield is reached twice. The first time it stores a marker and suspends; the
            // second time it finds the marker, clears it and moves on. Without the marker it would
            // suspend forever. p_ForStmt uses the same slot for its header.
            if (m_resumeState) {
                m_resumeState.reset();
                continue;
            }
            m_resumeState = m_EmptyObject;
            m_resumeAt = bb_Self(n);
            return nullptr;
        case c_eNode::m_ScopeObject: p_ObjectStmt(content); continue;
        default:
            result = p_Eval(n->m_first);
            if (n->m_kind == c_eNode::m_Return) {
                // The value is returned in both cases; m_ValueWanted on the list node only keeps
                // it off the console.
                if (n->m_number != c_ParserNode::m_ValueWanted) p_WriteToConsole(result);
                return result;
            }
            p_WriteToConsole(result);
            continue;
        }
        // Statements that run child scopes.
        if (m_suspended) {
            m_resumeAt = bb_Self(n);
            return nullptr;
        }
        if (!isNull(result)) return result;
    }
    return nullptr;
}

Ref<c_VMValue> c_VMScope::p_IfStmt(c_ParserNode* node) {
    // The child already knows its branch, so the condition is not evaluated again on resuming,
    // even if its variables have changed meanwhile.
    if (m_suspended) {
        Ref<c_VMScope> child = std::move(m_suspended);
        Ref<c_VMValue> result = child->p_ExecList();
        if (child->p_IsSuspended()) m_suspended = std::move(child);
        return result;
    }
    const bool yes = p_Test(node->m_first, false);
    c_ParserNode* block = node->m_second.get();
    if (!block) return nullptr;
    // One block node carries both branches: m_first runs when the test passes, m_second is the
    // else and may be missing.
    const Ref<c_ParserNode>& branch = yes ? block->m_first : block->m_second;
    if (!branch) return nullptr;
    // A branch that starts by returning a number literal or a name bound to
    // a value gives what the same read gives here: the read declares nothing
    // and sees the same names, so the branch's own scope would go unseen.
    if (const c_ParserNode* first = branch->m_first.get(); first && first->m_kind == c_eNode::m_Return) {
        const c_ParserNode* e = first->m_first.get();
        if (e && (e->m_kind == c_eNode::m_Float || (e->m_kind == c_eNode::m_Ident && p_Bound(e)))) {
            // The guard and the step repeat what p_ExecList does for a child's first statement, so
            // the shortcut is counted like the full path.
            c_VMDepthGuard depth;
            bb_zuzev_Step();
            return p_Eval(first->m_first);
        }
    }
    Ref<c_VMScope> child = c_VMScope::m_new(bb_Self(this), branch);
    Ref<c_VMValue> result = child->p_ExecList();
    if (child->p_IsSuspended()) m_suspended = std::move(child);
    return result;
}

// One body scope serves all passes, and the condition is tested in it too. Its variables are
// cleared after a pass that ends with null, but stay after a continue.
Ref<c_VMValue> c_VMScope::p_WhileStmt(c_ParserNode* node) {
    Ref<c_VMScope> body;
    Ref<c_VMValue> result;
    if (m_suspended) {
        body = std::move(m_suspended);
        result = body->p_ExecList();
        if (body->p_IsSuspended()) {
            m_suspended = std::move(body);
            return result;
        }
    } else {
        body = c_VMScope::m_new(bb_Self(this), node->m_second);
        // A true return means the loop has been dealt with there, so nothing is left to run. A
        // while has no header scope and passes its body for both; p_ForStmt passes two different
        // scopes.
        if (p_TryCompiledLoop(node, body.get(), body.get())) return result;
        if (!body->p_Test(node->m_first, true)) return result;
        result = body->p_ExecList();
        if (body->p_IsSuspended()) {
            m_suspended = std::move(body);
            return result;
        }
    }
    // A fresh start and a resumed one meet here, each with one finished pass whose outcome is in
    // result.
    for (;;) {
        if (isNull(result)) {
            body->m_vars.p_Clear();
        } else if (!isContinue(result)) {
            return result;
        }
        bb_zuzev_Step();
        if (!body->p_Test(node->m_first, true)) return result;
        result = body->p_ExecList();
        if (body->p_IsSuspended()) {
            m_suspended = std::move(body);
            return result;
        }
    }
}

std::vector<Ref<c_ParserNode>> c_VMScope::p_ForExprListNodes(c_ParserNode* chain) {
    std::vector<Ref<c_ParserNode>> parts;
    // An empty list stays in the vector as a null entry, so the later ones keep their index.
    for (c_ParserNode* n = chain; n; n = n->m_second.get()) parts.push_back(n->m_first);
    return parts;
}

// The header scope sits between this scope and the body. Setup, condition and step run in the
// header, so clearing the body's variables between passes leaves the header's own untouched.
Ref<c_VMValue> c_VMScope::p_ForStmt(c_ParserNode* node) {
    Ref<c_VMScope> header;
    Ref<c_VMScope> body;
    std::vector<Ref<c_ParserNode>> parts;
    Ref<c_VMValue> result;
    bool resumed = false;
    if (m_suspended) {
        // The cast tells a saved for header from the marker of a bare yield, which shares the
        // slot.
        auto saved = std::dynamic_pointer_cast<c_VMForState>(m_resumeState);
        if (saved) {
            body = std::move(m_suspended);
            header = body->m_parent;
            parts = saved->m_parts;
            result = body->p_ExecList();
            if (body->p_IsSuspended()) {
                m_suspended = std::move(body);
                return result;
            }
            // Cleared only once the pass has finished. While the body stays suspended, the next
            // run still needs the saved lists.
            m_resumeState.reset();
            resumed = true;
        } else {
            // A child that some other construct left here: this loop did not
            // store it and cannot resume it, so the loop starts afresh.
            m_suspended.reset();
        }
    }
    auto evalAll = [](c_VMScope* scope, const Ref<c_ParserNode>& list) {
        for (c_ParserNode* e = list.get(); e; e = e->m_second.get()) scope->p_EvalDropped(e->m_first);
    };
    if (!resumed) {
        header = c_VMScope::m_new(bb_Self(this), nullptr);
        body = c_VMScope::m_new(header, node->m_second);
        parts = p_ForExprListNodes(node->m_first.get());
        // The lines below index parts 0 to 2 and so depend on p_RuntimeErr not returning.
        if (parts.size() != 3) p_RuntimeErr("For loops require 3 expression lists separated by semi-colons");
        evalAll(header.get(), parts[0]);
        if (p_TryCompiledLoop(node, header.get(), body.get())) return result;
    } else {
        // The resumed pass is closed as in the main loop, then the step list runs. Setup is not
        // repeated, or the counter would start over.
        if (isNull(result)) {
            body->m_vars.p_Clear();
        } else if (!isContinue(result)) {
            return result;
        }
        evalAll(header.get(), parts[2]);
    }
    for (;;) {
        bb_zuzev_Step();
        // An empty condition ends the loop before a pass, and only the first expression of the
        // condition list is tested.
        if (!parts[1] || !header->p_Test(parts[1]->m_first, true)) return result;
        result = body->p_ExecList();
        if (body->p_IsSuspended()) {
            auto saved = bb_New<c_VMForState>();
            saved->m_parts = parts;
            m_suspended = std::move(body);
            m_resumeState = saved;
            return result;
        }
        if (isNull(result)) {
            body->m_vars.p_Clear();
        } else if (!isContinue(result)) {
            return result;
        }
        evalAll(header.get(), parts[2]);
    }
}

Ref<c_VMValue> c_VMScope::p_ForEachStmt(c_ParserNode* node) {
    Ref<c_VMScope> body = c_VMScope::m_new(bb_Self(this), node->m_second);
    c_ParserNode* item = node->m_first.get();
    if (!item || item->m_kind != c_eNode::m_ForEachItem || !item->m_first || item->m_first->m_kind != c_eNode::m_Ident)
        p_RuntimeErr("foreach needs a name and a collection, as in foreach (v in o)");
    Ref<c_VMValue> collection = p_Eval(item->m_second);
    if (!collection || collection->m_kind != c_VMValue::m_Scope || !collection->m_scope)
        p_RuntimeErr("Type given in foreach statement was not scope or array");
    // The entries as they are when the loop starts; changes made by the body
    // to the table do not disturb the walk.
    bb_zuzev_ChargeWork(static_cast<int64_t>(collection->m_scope->m_vars.p_Size()) * 64);  // the sort
    std::vector<std::pair<std::string, Ref<c_VMValue>>> entries;
    for (const c_VMVar* v : collection->m_scope->m_vars.p_Sorted()) entries.emplace_back(v->m_name, v->m_value);
    const std::string& name = item->m_first->m_text;
    const uint32_t hash = item->m_first->m_hash;
    Ref<c_VMValue> result;
    for (auto& entry : entries) {
        bb_zuzev_Step();
        // Set again for each entry because the clear after a pass removes it. The script receives
        // the value only, not the entry's name.
        body->m_vars.p_Set(hash, name, entry.second);
        result = body->p_ExecList();
        if (isNull(result)) {
            body->m_vars.p_Clear();
        } else if (!isContinue(result)) {
            return result;
        }
    }
    return result;
}

// Looks only in this scope's own table: a name that lives in a parent scope is passed over without
// an error.
void c_VMScope::p_DeleteStmt(c_ParserNode* node) {
    for (c_ParserNode* p = node->m_first.get(); p; p = p->m_second.get()) {
        c_ParserNode* name = p->m_first.get();
        if (!name) continue;
        Ref<c_VMValue> removed;
        // p_Nullify acts on the value object rather than the table entry, so whoever shares that
        // Ref is affected too.
        if (m_vars.p_Remove(name->m_hash, name->m_text, &removed) && removed) removed->p_Nullify();
    }
}
