// A small generic container family: an indexable vector of object references
// whose storage is a plain array, its two-element form (X and Y), and array
// copying. Screen-mode records keep their requested position in a c_Vector2D
// of boxed integers.
#pragma once

#include <cstdint>
#include <vector>

#include "core/object.h"

// A boxed integer, for containers of object references.
class c_IntObject : public c_Object {
public:
    int32_t m_value = 0;

    explicit c_IntObject(int32_t value = 0) : m_value(value) {}
    static Ref<c_IntObject> m_new(int32_t value) { return bb_New<c_IntObject>(value); }
};

// Marker interfaces of the serialisable containers; they declare nothing
// that the game calls.
class c_SerializableElement {
public:
    virtual ~c_SerializableElement() = default;
};
class c_OutputChildElement {
public:
    virtual ~c_OutputChildElement() = default;
};

template <class T>
class c_Vector {
public:
    virtual ~c_Vector() = default;
    virtual std::vector<Ref<T>>& p_Data() = 0;
    virtual int32_t p_Size() = 0;
};

template <class T>
class c_GenericUtilities {
public:
    // Copies source[sourceStart..sourceEnd) into destination from
    // destinationStart; -1 as an end stands for that array's length. With
    // allowResize a destination too short is grown to take every element;
    // otherwise only what fits is copied. Returns the resulting array (empty
    // when the source range is empty, or when the destination range is and
    // no resize is allowed).
    static std::vector<Ref<T>> m_CopyArray(const std::vector<Ref<T>>& source, std::vector<Ref<T>> destination,
                                           int32_t sourceStart, int32_t destinationStart, int32_t sourceEnd,
                                           int32_t destinationEnd, bool allowResize) {
        if (sourceEnd == -1) sourceEnd = static_cast<int32_t>(source.size());
        if (destinationEnd == -1) destinationEnd = static_cast<int32_t>(destination.size());
        if (sourceStart >= sourceEnd) return {};
        if (destinationStart >= destinationEnd && !allowResize) return {};
        int32_t count = sourceEnd - sourceStart;
        int32_t room = destinationEnd - destinationStart;
        if (room < count && allowResize) {
            destination.resize(destination.size() + static_cast<size_t>(count - room));
            room = count;
        }
        int32_t n = count < room ? count : room;
        // Never read or write outside the arrays, whatever ranges a caller
        // passes.
        for (int32_t i = 0; i < n; ++i) {
            int32_t s = sourceStart + i, d = destinationStart + i;
            if (s < 0 || d < 0 || s >= static_cast<int32_t>(source.size()) ||
                d >= static_cast<int32_t>(destination.size()))
                break;
            destination[static_cast<size_t>(d)] = source[static_cast<size_t>(s)];
        }
        return destination;
    }
};

template <class T>
class c_AbstractVector : public c_Object,
                         public c_Vector<T>,
                         public c_SerializableElement,
                         public c_OutputChildElement {
public:
    static inline bool m_Default_AutoGrow = false;
    static inline float m_Default_GrowthMultiplier = 1.5f;
    static inline Ref<T> m_NIL = nullptr;

    std::vector<Ref<T>> m_data;
    bool m_autoGrow = m_Default_AutoGrow;

    std::vector<Ref<T>>& p_Data() override { return m_data; }
    int32_t p_Size() override { return static_cast<int32_t>(m_data.size()); }

    // Replaces the storage with n null elements.
    void p_CreateData(int32_t n) { m_data.assign(n > 0 ? static_cast<size_t>(n) : 0, nullptr); }

    // Stores value at index i; an index outside the storage changes nothing.
    void p_SetData(int32_t i, Ref<T> value) {
        if (i < 0 || i >= p_Size()) return;
        m_data[static_cast<size_t>(i)] = std::move(value);
    }
};

template <class T>
class c_Vector2D : public c_AbstractVector<T> {
public:
    // Storage of n elements with element 0 = x and element 1 = y.
    static Ref<c_Vector2D<T>> m_new6(Ref<T> x, Ref<T> y, int32_t n) {
        auto v = bb_New<c_Vector2D<T>>();
        v->p_CreateData(n);
        v->p_SetData(0, std::move(x));
        v->p_SetData(1, std::move(y));
        return v;
    }

    Ref<T> p_X() { return this->p_Size() > 0 ? this->m_data[0] : nullptr; }
    Ref<T> p_Y() { return this->p_Size() > 1 ? this->m_data[1] : nullptr; }

    // A new two-element vector sharing the element references.
    Ref<c_Vector2D<T>> p_CloneAs2D() {
        auto v = bb_New<c_Vector2D<T>>();
        v->p_CreateData(2);
        v->m_data = c_GenericUtilities<T>::m_CopyArray(this->m_data, v->m_data, 0, 0, 2, -1, false);
        return v;
    }
    Ref<c_Vector2D<T>> p_Clone() { return p_CloneAs2D(); }
};
