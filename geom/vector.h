// Geometric value types passed around by nearly every part of the game:
// c_Vector2 (positions, sizes, velocities and numeric ranges), c_Vector3
// (colours and hex-grid coordinates), c_Vector3Map (an ordered map keyed by
// whole-number tile coordinates) and c_Box (an axis-aligned rectangle).
//
// They are shared by reference. The p_ operations change the object they are
// called on and return it, so calls chain (`v->p_Add14(d).p_Multiply2(2)`);
// the static m_ operations and the copies return new objects and leave their
// arguments alone. A caller that keeps a vector another object also holds
// sees every in-place change, so pick the form deliberately.
//
// All arithmetic is single precision and componentwise; nothing checks for
// division by zero.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"

class c_Vector2 : public c_Object {
public:
    // Index 0 is x, index 1 is y (particle variations address components by index).
    float m_v[2] = {0.0f, 0.0f};

    c_Vector2() = default;
    c_Vector2(float x, float y) : m_v{x, y} {}

    static Ref<c_Vector2> m_new();
    static Ref<c_Vector2> m_new2(float x, float y);
    static Ref<c_Vector2> m_new3(float v);
    static Ref<c_Vector2> m_new4(const c_Vector2& other);
    static Ref<c_Vector2> m_Zero();

    Ref<c_Vector2> p_Copy2() const;
    c_Vector2& p_Copy(const c_Vector2& other);
    c_Vector2& p_Set11(float x, float y);
    c_Vector2& p_Set12(float v);

    float p_x() const { return m_v[0]; }
    float p_y() const { return m_v[1]; }
    void p_x2(float v) { m_v[0] = v; }
    void p_y2(float v) { m_v[1] = v; }
    // The names of x and y when the vector is a range: low end, high end.
    float p_lo() const { return m_v[0]; }
    float p_hi() const { return m_v[1]; }
    void p_lo2(float v) { m_v[0] = v; }
    void p_hi2(float v) { m_v[1] = v; }

    c_Vector2& p_Add14(const c_Vector2& v);
    c_Vector2& p_Add12(float x, float y);
    c_Vector2& p_Add13(float s);
    c_Vector2& p_Subtract3(const c_Vector2& v);
    c_Vector2& p_Subtract(float x, float y);
    c_Vector2& p_Subtract2(float s);
    c_Vector2& p_Multiply(const c_Vector2& v);
    c_Vector2& p_Multiply3(float x, float y);
    c_Vector2& p_Multiply2(float s);
    c_Vector2& p_Divide(const c_Vector2& v);
    c_Vector2& p_Divide2(float s);

    static Ref<c_Vector2> m_Add(const c_Vector2& a, const c_Vector2& b);
    static Ref<c_Vector2> m_Subtract(const c_Vector2& a, const c_Vector2& b);
    static Ref<c_Vector2> m_Multiply(const c_Vector2& a, const c_Vector2& b);
    static Ref<c_Vector2> m_Multiply2(const c_Vector2& a, float s);
    static Ref<c_Vector2> m_Divide(const c_Vector2& a, const c_Vector2& b);
    static Ref<c_Vector2> m_Divide2(const c_Vector2& a, float s);

    // A new vector: this one times 0.5.
    Ref<c_Vector2> p_half() const;
    // Equal within 0.000001 per component (a NaN difference is never equal).
    bool p_Equals9(const c_Vector2& v) const;
    // The same test against (x, y); the flag is accepted and ignored.
    bool p_Equals8(float x, float y, bool flag = false) const;
    bool p_IsZero() const;
    // Clamps in place; note the order: maxima first.
    c_Vector2& p_Limit(float xMax, float yMax, float xMin, float yMin);
    // Removes the fraction rate × dt of the remaining distance to (x, y);
    // snaps when rate alone is 1 or more.
    c_Vector2& p_TweenTo(float x, float y, float rate, float dt);
    // p_TweenTo(target, rate × dt, 1): snaps when rate × dt is 1 or more.
    c_Vector2& p_TweenTo2(const c_Vector2& target, float rate, float dt);

    // Manhattan distance; 0 when either vector is missing.
    static float m_NewYorkDist(const c_Vector2* a, const c_Vector2* b);
    static float m_NewYorkDist(const Ref<c_Vector2>& a, const Ref<c_Vector2>& b) {
        return m_NewYorkDist(a.get(), b.get());
    }
    // x0, y0, x1, y1, ... (a missing vector contributes 0, 0).
    static std::vector<float> m_DecomposeArray(const std::vector<Ref<c_Vector2>>& vectors);

    // Integer key in 0..99990 used to key positions in rooms.
    int32_t p_HashableInt() const;
    // "x, y": truncated integers, or the float text of the components.
    std::string p_ToString2(bool asInts) const;
};

class c_Vector3 : public c_Object {
public:
    float m_v[3] = {0.0f, 0.0f, 0.0f};

    c_Vector3() = default;
    c_Vector3(float x, float y, float z) : m_v{x, y, z} {}

    static Ref<c_Vector3> m_new();
    static Ref<c_Vector3> m_new2(float x, float y, float z);
    static Ref<c_Vector3> m_new3(const c_Vector3& other);
    static Ref<c_Vector3> m_Copy(const c_Vector3& v);
    Ref<c_Vector3> p_Copy2() const;

    c_Vector3& p_Set19(const c_Vector3& v);
    c_Vector3& p_Set20(float x, float y, float z);

    float p_x() const { return m_v[0]; }
    float p_y() const { return m_v[1]; }
    float p_z() const { return m_v[2]; }
    void p_x2(float v) { m_v[0] = v; }
    void p_y2(float v) { m_v[1] = v; }
    void p_z2(float v) { m_v[2] = v; }

    c_Vector3& p_Add16(const c_Vector3& v);
    c_Vector3& p_Add13(float s);
    c_Vector3& p_Subtract4(const c_Vector3& v);
    c_Vector3& p_Subtract2(float s);
    c_Vector3& p_Multiply4(const c_Vector3& v);
    c_Vector3& p_Multiply2(float s);

    static Ref<c_Vector3> m_Add(const c_Vector3& a, const c_Vector3& b);
    static Ref<c_Vector3> m_Add2(const c_Vector3& a, float s);
    static Ref<c_Vector3> m_Multiply(const c_Vector3& a, float s);
    static Ref<c_Vector3> m_Multiply2(const c_Vector3& a, const c_Vector3& b);
    // b × w + a × (1 − w), per component.
    static Ref<c_Vector3> m_WeightedAverage(const c_Vector3& a, const c_Vector3& b, float w);
    c_Vector3& p_SetToWeightedAverage(const c_Vector3& a, const c_Vector3& b, float w);

    // Each component below lo becomes lo, otherwise min(hi, c).
    c_Vector3& p_ClampAll(float lo, float hi);
    // Exact equality (no tolerance, unlike c_Vector2).
    bool p_Equals10(const c_Vector3& v) const;
    bool p_Equals11(float x, float y, float z) const;
    c_Vector3& p_TweenTo4(float x, float y, float z, float rate, float dt);
    // Passes rate and dt through unchanged (unlike c_Vector2::p_TweenTo2).
    c_Vector3& p_TweenTo5(const c_Vector3& target, float rate, float dt);

    // trunc(x) + trunc(y) × 1000 + trunc(z) × 1000000, wrapping; may be negative.
    int32_t p_HashableInt() const;
    std::string p_ToString2(bool asInts) const;
};

// Key order of c_Vector3Map: keys whose components truncate to the same whole
// numbers are one key. m_Compare is negative when a orders before b.
struct c_Vector3Compare {
    static int32_t m_Compare(const c_Vector3& a, const c_Vector3& b);
    using is_transparent = void;
    bool operator()(const Ref<c_Vector3>& a, const Ref<c_Vector3>& b) const { return m_Compare(*a, *b) < 0; }
    bool operator()(const Ref<c_Vector3>& a, const c_Vector3& b) const { return m_Compare(*a, b) < 0; }
    bool operator()(const c_Vector3& a, const Ref<c_Vector3>& b) const { return m_Compare(a, *b) < 0; }
};

// An ordered map from tile coordinates to values (the brain's hex-grid path
// search keeps its visited set in one). Keys must not be null and must not be
// changed while they are in the map.
template <class V>
class c_Vector3Map : public c_Object, public std::map<Ref<c_Vector3>, V, c_Vector3Compare> {
public:
    using Base = std::map<Ref<c_Vector3>, V, c_Vector3Compare>;

    static Ref<c_Vector3Map<V>> m_new() { return bb_New<c_Vector3Map<V>>(); }

    void p_Set(const Ref<c_Vector3>& key, V value) { Base::insert_or_assign(key, std::move(value)); }
    bool p_Contains(const c_Vector3& key) const { return Base::find(key) != Base::end(); }
    // The value under the key, or a default value when there is none.
    V p_Get(const c_Vector3& key) const {
        auto it = Base::find(key);
        return it == Base::end() ? V{} : it->second;
    }
    bool p_Remove(const c_Vector3& key) {
        auto it = Base::find(key);
        if (it == Base::end()) return false;
        Base::erase(it);
        return true;
    }
    int32_t p_Count() const { return static_cast<int32_t>(Base::size()); }
    void p_Clear() { Base::clear(); }
};

class c_Box : public c_Object {
public:
    Ref<c_Vector2> m_pos = bb_New<c_Vector2>();   // top-left corner
    Ref<c_Vector2> m_size = bb_New<c_Vector2>();  // width and height

    c_Box() = default;

    // Copies of pos and size.
    static Ref<c_Box> m_new(const c_Vector2& pos, const c_Vector2& size);
    static Ref<c_Box> m_new2(float x, float y, float w, float h);
    static Ref<c_Box> m_new3();

    c_Box& p_Set25(const c_Vector2& pos, const c_Vector2& size);
    c_Box& p_Set15(float x, float y, float w, float h);
    Ref<c_Box> p_Copy2() const;
    c_Box& p_Copy3(const c_Box& other);

    // A new vector at the middle of the box.
    Ref<c_Vector2> p_center() const;
    c_Box& p_Shrink(float d);
    c_Box& p_Grow3(float d);
    // Strictly inside the box grown by margin.
    bool p_Contains6(const c_Vector2& point, float margin = 0.0f) const;
    // The other box lies inside this one, edges included.
    bool p_Contains7(const c_Box& other) const;
    // Four new vectors: top-left, top-right, bottom-right, bottom-left.
    std::vector<Ref<c_Vector2>> p_GetVertices() const;
    // "[ pos: x, y size: w, h ]".
    std::string p_ToString2(bool asInts) const;
};
