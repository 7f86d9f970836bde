// Priority lists: elements grouped by an integer priority, handed out in
// ascending priority and, within one priority, in list order (added at the
// back: first in, first out; added at the front: last in, first out).
//
// One template serves every element type; the aliases at the end name the
// two of plain values (layer names, ints), and a layer that keeps its own
// objects in one names its alias itself (the brain's tiles, neuro/brain.cpp).
// The add operation is p_AddAt under every number suffix the callers use
// (p_AddAt2 … p_AddAt7).
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "core/object.h"

template <class E>
class c_PriorityListOf : public c_Object {
public:
    using t_List = std::list<E>;

    // Ascending priority; a priority is present while its list holds an
    // element (p_GetList may register an empty one).
    std::map<int32_t, t_List> m_lists;

    static Ref<c_PriorityListOf<E>> m_new() { return bb_New<c_PriorityListOf<E>>(); }

    void p_AddAt(E element, int32_t priority, bool atFront = false) {
        t_List& list = m_lists[priority];
        if (atFront) list.push_front(std::move(element));
        else list.push_back(std::move(element));
    }
    void p_AddAt2(E e, int32_t p, bool f = false) { p_AddAt(std::move(e), p, f); }
    void p_AddAt3(E e, int32_t p, bool f = false) { p_AddAt(std::move(e), p, f); }
    void p_AddAt4(E e, int32_t p, bool f = false) { p_AddAt(std::move(e), p, f); }
    void p_AddAt5(E e, int32_t p, bool f = false) { p_AddAt(std::move(e), p, f); }
    void p_AddAt6(E e, int32_t p, bool f = false) { p_AddAt(std::move(e), p, f); }
    void p_AddAt7(E e, int32_t p, bool f = false) { p_AddAt(std::move(e), p, f); }

    // The list of that priority, registered empty when absent.
    t_List& p_GetList(int32_t priority) { return m_lists[priority]; }

    // Every element: priorities ascending, each list in its order.
    t_List p_Flatten() const {
        t_List out;
        for (const auto& [priority, list] : m_lists) out.insert(out.end(), list.begin(), list.end());
        return out;
    }
    std::vector<E> p_FlattenToStack() const {
        std::vector<E> out;
        out.reserve(m_lists.size() * 2);
        for (const auto& [priority, list] : m_lists) out.insert(out.end(), list.begin(), list.end());
        return out;
    }

    // The largest priority present, or −1 when none (or none above −1).
    int32_t p_Highest() const {
        if (m_lists.empty()) return -1;
        return std::max(m_lists.rbegin()->first, int32_t{-1});
    }
    void p_ClearAt(int32_t priority) { m_lists.erase(priority); }
    void p_Clear() { m_lists.clear(); }
    bool p_IsEmpty() const { return m_lists.empty(); }

    // The first element of the lowest priority present.
    E p_PopLow() { return p_PopAt(m_lists.empty() ? 0 : m_lists.begin()->first); }
    // The first element of that priority (the priority goes when its list
    // empties); an absent or empty priority prints a line and gives a null
    // element, changing nothing.
    E p_PopAt(int32_t priority) {
        auto it = m_lists.find(priority);
        if (it == m_lists.end() || it->second.empty()) {
            hostPrint("tried to pop an empty priority list");
            return E{};
        }
        E element = std::move(it->second.front());
        it->second.pop_front();
        if (it->second.empty()) m_lists.erase(it);
        return element;
    }
};

using c_PriorityList = c_PriorityListOf<std::string>;
using c_PriorityList5 = c_PriorityListOf<int32_t>;
