/*
 * Implements the in-place and allocating arithmetic behind the game's vectors and rectangles.
 * In-place operations write into m_v and return the same object, while the static arithmetic and
 * the copies hand back a fresh object from bb_New. Overloads that take a vector or a single number
 * mostly unpack it and forward to the overload that takes separate components. A box holds two
 * vectors of its own and changes through their operations, so its corner and size objects stay the
 * same for its whole life here. Hashing and map ordering first truncate components to integers and
 * then use wrapping arithmetic.
 */
#include "geom/vector.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "geom/maths.h"

namespace {

std::string componentText(float v, bool asInts) {
    return asInts ? bb_text_FromInt(bb_maths_Trunc(v)) : bb_text_FromFloat(v);
}

// Signed overflow is undefined in C++, so the wrap helpers compute in uint32_t, which wraps modulo
// 2^32, and cast back. For example 2147483647 + 1 gives -2147483648.
int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// Signed and unsigned products share the same low 32 bits, so negative factors come out right: -2
// times 3 becomes 4294967290, which casts back to -6.
int32_t wrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace

// ---- c_Vector2 -------------------------------------------------------------

Ref<c_Vector2> c_Vector2::m_new() { return bb_New<c_Vector2>(); }
Ref<c_Vector2> c_Vector2::m_new2(float x, float y) { return bb_New<c_Vector2>(x, y); }
Ref<c_Vector2> c_Vector2::m_new3(float v) { return bb_New<c_Vector2>(v, v); }
Ref<c_Vector2> c_Vector2::m_new4(const c_Vector2& other) { return bb_New<c_Vector2>(other.m_v[0], other.m_v[1]); }
Ref<c_Vector2> c_Vector2::m_Zero() { return bb_New<c_Vector2>(); }

Ref<c_Vector2> c_Vector2::p_Copy2() const { return bb_New<c_Vector2>(m_v[0], m_v[1]); }

// Overwrites this object, so everyone holding a reference to it sees the new values. p_Copy2 is
// the one to use for an independent vector.
c_Vector2& c_Vector2::p_Copy(const c_Vector2& other) {
    m_v[0] = other.m_v[0];
    m_v[1] = other.m_v[1];
    return *this;
}

c_Vector2& c_Vector2::p_Set11(float x, float y) {
    m_v[0] = x;
    m_v[1] = y;
    return *this;
}

c_Vector2& c_Vector2::p_Set12(float v) { return p_Set11(v, v); }

// Both components are passed by value before p_Add12 writes, so v may be this very vector: (1, 2)
// added to itself gives (2, 4).
c_Vector2& c_Vector2::p_Add14(const c_Vector2& v) { return p_Add12(v.m_v[0], v.m_v[1]); }
c_Vector2& c_Vector2::p_Add12(float x, float y) {
    m_v[0] += x;
    m_v[1] += y;
    return *this;
}
c_Vector2& c_Vector2::p_Add13(float s) { return p_Add12(s, s); }

c_Vector2& c_Vector2::p_Subtract3(const c_Vector2& v) { return p_Subtract(v.m_v[0], v.m_v[1]); }
c_Vector2& c_Vector2::p_Subtract(float x, float y) {
    m_v[0] -= x;
    m_v[1] -= y;
    return *this;
}
c_Vector2& c_Vector2::p_Subtract2(float s) { return p_Subtract(s, s); }

c_Vector2& c_Vector2::p_Multiply(const c_Vector2& v) { return p_Multiply3(v.m_v[0], v.m_v[1]); }
c_Vector2& c_Vector2::p_Multiply3(float x, float y) {
    m_v[0] *= x;
    m_v[1] *= y;
    return *this;
}
c_Vector2& c_Vector2::p_Multiply2(float s) { return p_Multiply3(s, s); }

c_Vector2& c_Vector2::p_Divide(const c_Vector2& v) {
    m_v[0] /= v.m_v[0];
    m_v[1] /= v.m_v[1];
    return *this;
}
// The divisor is a copy, so passing one of the vector's own components works: (4, 8) divided by
// its x gives (1, 2), not (1, 8).
c_Vector2& c_Vector2::p_Divide2(float s) {
    m_v[0] /= s;
    m_v[1] /= s;
    return *this;
}

Ref<c_Vector2> c_Vector2::m_Add(const c_Vector2& a, const c_Vector2& b) {
    return bb_New<c_Vector2>(a.m_v[0] + b.m_v[0], a.m_v[1] + b.m_v[1]);
}
Ref<c_Vector2> c_Vector2::m_Subtract(const c_Vector2& a, const c_Vector2& b) {
    return bb_New<c_Vector2>(a.m_v[0] - b.m_v[0], a.m_v[1] - b.m_v[1]);
}
Ref<c_Vector2> c_Vector2::m_Multiply(const c_Vector2& a, const c_Vector2& b) {
    return bb_New<c_Vector2>(a.m_v[0] * b.m_v[0], a.m_v[1] * b.m_v[1]);
}
Ref<c_Vector2> c_Vector2::m_Multiply2(const c_Vector2& a, float s) {
    return bb_New<c_Vector2>(a.m_v[0] * s, a.m_v[1] * s);
}
Ref<c_Vector2> c_Vector2::m_Divide(const c_Vector2& a, const c_Vector2& b) {
    return bb_New<c_Vector2>(a.m_v[0] / b.m_v[0], a.m_v[1] / b.m_v[1]);
}
Ref<c_Vector2> c_Vector2::m_Divide2(const c_Vector2& a, float s) { return m_Divide(a, c_Vector2(s, s)); }

Ref<c_Vector2> c_Vector2::p_half() const { return bb_New<c_Vector2>(m_v[0] * 0.5f, m_v[1] * 0.5f); }

bool c_Vector2::p_Equals9(const c_Vector2& v) const { return p_Equals8(v.m_v[0], v.m_v[1]); }

// The comparison is strict, and two equal infinities fail it because their difference is NaN.
// Above 16, neighbouring floats lie further apart than the tolerance, so there the test amounts to
// exact equality.
bool c_Vector2::p_Equals8(float x, float y, bool) const {
    return std::fabs(m_v[0] - x) < 0.000001f && std::fabs(m_v[1] - y) < 0.000001f;
}

// Exact, unlike p_Equals8: 0.0000005 is not zero here, though negative zero is.
bool c_Vector2::p_IsZero() const { return m_v[0] == 0.0f && m_v[1] == 0.0f; }

// The lower bound is applied first and the upper bound last, so the maximum wins if the two are
// crossed: xMin 5 with xMax 3 gives 3. A NaN component passes through unchanged.
c_Vector2& c_Vector2::p_Limit(float xMax, float yMax, float xMin, float yMin) {
    m_v[0] = std::min(std::max(m_v[0], xMin), xMax);
    m_v[1] = std::min(std::max(m_v[1], yMin), yMax);
    return *this;
}

// From x = 10 towards 20 with rate 0.5 and dt 0.5, step is 0.25, dx is -2.5 and x becomes 12.5.
// Calling it repeatedly therefore eases out, covering a fraction of what is left, not a fixed
// distance.
c_Vector2& c_Vector2::p_TweenTo(float x, float y, float rate, float dt) {
    if (rate >= 1.0f) return p_Set11(x, y);
    const float step = rate * dt;
    const float dx = (m_v[0] - x) * step;
    const float dy = (m_v[1] - y) * step;
    m_v[0] -= dx;
    m_v[1] -= dy;
    return *this;
}

c_Vector2& c_Vector2::p_TweenTo2(const c_Vector2& target, float rate, float dt) {
    // Folding dt into the rate lets the snap test see the product: rate 0.5 with dt 2 lands
    // exactly on the target, whereas p_TweenTo given those two values separately takes the
    // arithmetic path.
    return p_TweenTo(target.m_v[0], target.m_v[1], rate * dt, 1.0f);
}

// From (1, 2) to (4, -2) this is 4 + 3 = 7. The 0 returned for a null argument looks the same as
// two coinciding points, so callers that care must check for null first.
float c_Vector2::m_NewYorkDist(const c_Vector2* a, const c_Vector2* b) {
    if (!a || !b) return 0.0f;
    return std::fabs(b->m_v[1] - a->m_v[1]) + std::fabs(b->m_v[0] - a->m_v[0]);
}

std::vector<float> c_Vector2::m_DecomposeArray(const std::vector<Ref<c_Vector2>>& vectors) {
    // Zero-filling up front lets the loop skip null entries while keeping positions aligned: with
    // a null at index 1, out[2] and out[3] stay 0 and index 2 still lands in out[4].
    std::vector<float> out(vectors.size() * 2, 0.0f);
    for (size_t i = 0; i < vectors.size(); ++i) {
        if (!vectors[i]) continue;
        out[i * 2] = vectors[i]->m_v[0];
        out[i * 2 + 1] = vectors[i]->m_v[1];
    }
    return out;
}

// Keeps four decimals of each coordinate, then mixes them. For (1, 2) the sum is 10000 × 234 +
// 20000 × 739 = 17120000, and its remainder by 99991 is 21539. Different positions can share a
// key; (-1, -2) also gives 21539.
int32_t c_Vector2::p_HashableInt() const {
    const float fx = m_v[0] * 10000.0f;
    const float fy = m_v[1] * 10000.0f;
    const int32_t s = wrapAdd(wrapMul(bb_maths_Trunc(fx), 234), wrapMul(bb_maths_Trunc(fy), 739));
    // The remainder takes the sign of s, so it lies in -99990..99990 and negating it cannot
    // overflow, as negating s itself could for the lowest int32_t.
    const int32_t h = s % 99991;
    return h < 0 ? -h : h;
}

std::string c_Vector2::p_ToString2(bool asInts) const {
    return componentText(m_v[0], asInts) + ", " + componentText(m_v[1], asInts);
}

// ---- c_Vector3 -------------------------------------------------------------

Ref<c_Vector3> c_Vector3::m_new() { return bb_New<c_Vector3>(); }
Ref<c_Vector3> c_Vector3::m_new2(float x, float y, float z) { return bb_New<c_Vector3>(x, y, z); }
Ref<c_Vector3> c_Vector3::m_new3(const c_Vector3& other) { return m_Copy(other); }
Ref<c_Vector3> c_Vector3::m_Copy(const c_Vector3& v) { return bb_New<c_Vector3>(v.m_v[0], v.m_v[1], v.m_v[2]); }
Ref<c_Vector3> c_Vector3::p_Copy2() const { return m_Copy(*this); }

c_Vector3& c_Vector3::p_Set19(const c_Vector3& v) { return p_Set20(v.m_v[0], v.m_v[1], v.m_v[2]); }
c_Vector3& c_Vector3::p_Set20(float x, float y, float z) {
    m_v[0] = x;
    m_v[1] = y;
    m_v[2] = z;
    return *this;
}

c_Vector3& c_Vector3::p_Add16(const c_Vector3& v) {
    for (int i = 0; i < 3; ++i) m_v[i] += v.m_v[i];
    return *this;
}
c_Vector3& c_Vector3::p_Add13(float s) {
    for (float& c : m_v) c += s;
    return *this;
}
c_Vector3& c_Vector3::p_Subtract4(const c_Vector3& v) {
    for (int i = 0; i < 3; ++i) m_v[i] -= v.m_v[i];
    return *this;
}
c_Vector3& c_Vector3::p_Subtract2(float s) {
    for (float& c : m_v) c -= s;
    return *this;
}
c_Vector3& c_Vector3::p_Multiply4(const c_Vector3& v) {
    for (int i = 0; i < 3; ++i) m_v[i] *= v.m_v[i];
    return *this;
}
c_Vector3& c_Vector3::p_Multiply2(float s) {
    for (float& c : m_v) c *= s;
    return *this;
}

Ref<c_Vector3> c_Vector3::m_Add(const c_Vector3& a, const c_Vector3& b) {
    return bb_New<c_Vector3>(a.m_v[0] + b.m_v[0], a.m_v[1] + b.m_v[1], a.m_v[2] + b.m_v[2]);
}
Ref<c_Vector3> c_Vector3::m_Add2(const c_Vector3& a, float s) {
    return bb_New<c_Vector3>(a.m_v[0] + s, a.m_v[1] + s, a.m_v[2] + s);
}
Ref<c_Vector3> c_Vector3::m_Multiply(const c_Vector3& a, float s) {
    return bb_New<c_Vector3>(a.m_v[0] * s, a.m_v[1] * s, a.m_v[2] * s);
}
Ref<c_Vector3> c_Vector3::m_Multiply2(const c_Vector3& a, const c_Vector3& b) {
    return bb_New<c_Vector3>(a.m_v[0] * b.m_v[0], a.m_v[1] * b.m_v[1], a.m_v[2] * b.m_v[2]);
}

Ref<c_Vector3> c_Vector3::m_WeightedAverage(const c_Vector3& a, const c_Vector3& b, float w) {
    auto out = bb_New<c_Vector3>();
    out->p_SetToWeightedAverage(a, b, w);
    return out;
}

// w is the share of b: a = 0, b = 10 and w = 0.25 give 2.5, and w outside 0..1 extrapolates, so
// 1.5 gives 15. The result is finished before p_Set20 writes, so this vector may itself be a or b.
c_Vector3& c_Vector3::p_SetToWeightedAverage(const c_Vector3& a, const c_Vector3& b, float w) {
    const float rest = 1.0f - w;
    float out[3];
    for (int i = 0; i < 3; ++i) out[i] = b.m_v[i] * w + a.m_v[i] * rest;
    return p_Set20(out[0], out[1], out[2]);
}

c_Vector3& c_Vector3::p_ClampAll(float lo, float hi) {
    // With crossed bounds the outcome depends on c: for lo 5 and hi 3, 1 becomes 5 and 7 becomes
    // 3. A NaN fails both comparisons and becomes hi, unlike in c_Vector2::p_Limit.
    for (float& c : m_v) c = c < lo ? lo : std::min(hi, c);
    return *this;
}

bool c_Vector3::p_Equals10(const c_Vector3& v) const { return p_Equals11(v.m_v[0], v.m_v[1], v.m_v[2]); }
bool c_Vector3::p_Equals11(float x, float y, float z) const { return m_v[0] == x && m_v[1] == y && m_v[2] == z; }

// Here step is negative and the offset is added: from 10 towards 20 with rate 0.5 and dt 0.5, (10
// - 20) × -0.25 adds 2.5. The snap test looks at rate before dt is applied.
c_Vector3& c_Vector3::p_TweenTo4(float x, float y, float z, float rate, float dt) {
    if (rate >= 1.0f) return p_Set20(x, y, z);
    const float step = -(rate * dt);
    const float target[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) m_v[i] += (m_v[i] - target[i]) * step;
    return *this;
}

c_Vector3& c_Vector3::p_TweenTo5(const c_Vector3& target, float rate, float dt) {
    return p_TweenTo4(target.m_v[0], target.m_v[1], target.m_v[2], rate, dt);
}

// (2, 3, 1) gives 2 + 3000 + 1000000 = 1003002. Keys stay distinct only while x and y keep within
// their thousands: (1000, 0, 0) and (0, 1, 0) both give 1000.
int32_t c_Vector3::p_HashableInt() const {
    return wrapAdd(wrapAdd(bb_maths_Trunc(m_v[0]), wrapMul(bb_maths_Trunc(m_v[1]), 1000)),
                   wrapMul(bb_maths_Trunc(m_v[2]), 1000000));
}

std::string c_Vector3::p_ToString2(bool asInts) const {
    return componentText(m_v[0], asInts) + ", " + componentText(m_v[1], asInts) + ", " + componentText(m_v[2], asInts);
}

// Uses the weights of p_HashableInt on the differences, so z decides first, then y, then x: (2, 3,
// 1) against (5, 3, 1) gives -3. This holds while x and y differ by at most 999 and z by at most
// 2146. Beyond that, different tiles can compare equal or the sum can wrap and flip the order,
// which std::map cannot tolerate.
int32_t c_Vector3Compare::m_Compare(const c_Vector3& a, const c_Vector3& b) {
    const int32_t dx = wrapSub(bb_maths_Trunc(a.m_v[0]), bb_maths_Trunc(b.m_v[0]));
    const int32_t dy = wrapSub(bb_maths_Trunc(a.m_v[1]), bb_maths_Trunc(b.m_v[1]));
    const int32_t dz = wrapSub(bb_maths_Trunc(a.m_v[2]), bb_maths_Trunc(b.m_v[2]));
    return wrapAdd(wrapAdd(dx, wrapMul(dy, 1000)), wrapMul(dz, 1000000));
}

// ---- c_Box -----------------------------------------------------------------

Ref<c_Box> c_Box::m_new(const c_Vector2& pos, const c_Vector2& size) {
    // The new box already has two vectors of its own, and p_Set25 copies values into them, so
    // later changes to pos or size do not move the box.
    auto box = bb_New<c_Box>();
    box->p_Set25(pos, size);
    return box;
}

Ref<c_Box> c_Box::m_new2(float x, float y, float w, float h) {
    auto box = bb_New<c_Box>();
    box->p_Set15(x, y, w, h);
    return box;
}

Ref<c_Box> c_Box::m_new3() { return bb_New<c_Box>(); }

// Writes into the existing vectors instead of swapping the references, so code that holds m_pos or
// m_size keeps following the box.
c_Box& c_Box::p_Set25(const c_Vector2& pos, const c_Vector2& size) {
    m_pos->p_Copy(pos);
    m_size->p_Copy(size);
    return *this;
}

c_Box& c_Box::p_Set15(float x, float y, float w, float h) {
    m_pos->p_Set11(x, y);
    m_size->p_Set11(w, h);
    return *this;
}

Ref<c_Box> c_Box::p_Copy2() const { return m_new(*m_pos, *m_size); }

c_Box& c_Box::p_Copy3(const c_Box& other) { return p_Set25(*other.m_pos, *other.m_size); }

// A box at (10, 20) sized (4, 6) has its centre at (12, 23). Moving the returned vector leaves the
// box alone.
Ref<c_Vector2> c_Box::p_center() const {
    return bb_New<c_Vector2>(m_pos->m_v[0] + m_size->m_v[0] * 0.5f, m_pos->m_v[1] + m_size->m_v[1] * 0.5f);
}

// The corner moves in by d and the size loses 2d, so the centre stays put: 0..10 shrunk by 2
// becomes 2..8. Nothing stops at zero, so shrinking that width by 6 leaves -2.
c_Box& c_Box::p_Shrink(float d) {
    m_pos->p_Add12(d, d);
    m_size->p_Subtract(2.0f * d, 2.0f * d);
    return *this;
}

c_Box& c_Box::p_Grow3(float d) {
    m_pos->p_Subtract(d, d);
    m_size->p_Add12(2.0f * d, 2.0f * d);
    return *this;
}

bool c_Box::p_Contains6(const c_Vector2& point, float margin) const {
    return bb_maths_IsWithinBox2(point, *m_pos, *m_size, margin);
}

// Compares near edges, then far edges computed as position plus size. A box contains itself.
bool c_Box::p_Contains7(const c_Box& other) const {
    const float x = m_pos->m_v[0], y = m_pos->m_v[1], w = m_size->m_v[0], h = m_size->m_v[1];
    const float ox = other.m_pos->m_v[0], oy = other.m_pos->m_v[1];
    const float ow = other.m_size->m_v[0], oh = other.m_size->m_v[1];
    return ox >= x && oy >= y && ox + ow <= x + w && oy + oh <= y + h;
}

// The corners run round the outline, so consecutive entries, and the last with the first, form the
// sides. Code that draws or walks edges depends on this order.
std::vector<Ref<c_Vector2>> c_Box::p_GetVertices() const {
    const float x = m_pos->m_v[0], y = m_pos->m_v[1], w = m_size->m_v[0], h = m_size->m_v[1];
    return {bb_New<c_Vector2>(x, y), bb_New<c_Vector2>(x + w, y), bb_New<c_Vector2>(x + w, y + h),
            bb_New<c_Vector2>(x, y + h)};
}

std::string c_Box::p_ToString2(bool asInts) const {
    return "[ pos: " + m_pos->p_ToString2(asInts) + " size: " + m_size->p_ToString2(asInts) + " ]";
}
