/*
 * Converts, rounds, interpolates and wraps numbers, and answers small questions of plane geometry.
 * The pieces build on each other: both interpolators finish in bb_maths_Roundf, the cosine
 * estimate is the sine estimate a quarter turn on, and the length functions taking vectors reduce
 * to the ones taking dx and dy. Nothing is remembered here between calls, so their order does not
 * matter, except that bb_maths_BlueNoise advances the shared random generator.
 */
#include "geom/maths.h"
#include "core/angles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/fatal.h"
#include "core/random.h"
#include "core/text.h"
#include "geom/vector.h"

namespace {

// Signed overflow is undefined in C++, so this and wrapAdd work in uint32_t, where it wraps:
// INT32_MIN - 1 gives 2147483647.
int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Angles far outside a turn are first brought near it: adding 360 to a value
// whose float spacing is larger than 360 changes nothing and would never end.
// Ordinary angles (within a hundred turns) never take this road.
float nearTurn(float a, float turn) {
    // fmod keeps the sign of a and leaves less than one turn: 36100 degrees become 100, -36100
    // become -100. Callers still fold the result into their own range.
    if (std::fabs(a) > turn * 100.0f) return std::fmod(a, turn);
    return a;
}

}  // namespace

int32_t bb_maths_Trunc(float v) {
    // The lower bound is the next float below -2^31, so -2^31 itself still passes. The test is a
    // negation so that NaN, which fails both comparisons, is caught too.
    if (!(v > -2147483904.0f && v < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t bb_maths_Trunc2(double v) {
    // A double can hold fractions just below -2^31 that still truncate to a value that fits, such
    // as -2147483648.5, so the bound is one whole unit lower.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t bb_maths_StringHash(std::string_view text) {
    if (text.empty()) return 5381;
    const std::vector<uint32_t> codes = bb_text_Decode(text);
    uint32_t h = 5381u;
    // Runs from the last code point to the first, in unsigned arithmetic that wraps. For "a" it
    // gives 5381 * 33 = 177573, then xor 97 = 177604, which is also the final key.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) h = (h * 33u) ^ *it;
    // Read as signed, h may be negative and so may the remainder. Its size is at most 9999990, so
    // the negation below cannot overflow.
    const int32_t r = static_cast<int32_t>(h) % 9999991;
    return r < 0 ? -r : r;
}

std::string bb_maths_ReadableHash(int32_t n) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    const std::string digits = bb_text_FromInt(n);
    std::string out;
    // Each pair of decimal digits picks one letter, and an odd last digit stands alone: 1234
    // splits into 12 and 34, 34 % 26 is 8, and the name is "mi". Different numbers can share a
    // name: 12 and 38 both give "m".
    for (size_t i = 0; i < digits.size(); i += 2) {
        const int32_t g = bb_text_ToInt(digits.substr(i, 2));
        int32_t k = g % 26;
        if (k < 0) k = -k;  // only a negative input gives a group with a sign
        out += letters[k];
    }
    return out;
}

// The upper bound is applied last, so hi wins if lo lies above it.
float bb_maths_Constrain(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

bool bb_maths_IsWithin(float v, float lo, float hi) { return lo <= v && v <= hi; }

float bb_maths_Normalize(float v, float lo, float hi, bool clamp) {
    // lo and hi must differ, but may be in falling order: 15 between 20 and 10 gives -5 / -10 =
    // 0.5.
    float r = (v - lo) / (hi - lo);
    if (clamp) {
        if (r < 0.0f) r = 0.0f;
        if (r > 1.0f) r = 1.0f;
    }
    return r;
}

float bb_maths_Roundf(float v, int32_t places) {
    const float f = std::pow(10.0f, static_cast<float>(places));
    // From 2^21 up a scaled float keeps too little of its fraction to hold
    // the added half: the sum can round up to the next whole number, and
    // every save would move the value by one more unit in the last place
    // (1010 became 1010.0001, then 1010.0002). There the value is rounded in
    // double precision, which a second rounding leaves as it is.
    if (std::fabs(v) * f >= 2097152.0f) {
        const double d = static_cast<double>(f);
        return static_cast<float>(std::round(static_cast<double>(v) * d) / d);
    }
    const float s = v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
    // Half a unit of the last kept place, added with v's sign because the cast below cuts toward
    // zero. At 0 places f is 1, so 2.5 becomes 3.0 and gives 3, and -2.5 gives -3.
    const float half = 5.0f / (10.0f * f);
    const float scaled = (s * half + v) * f;
    // A scaled value beyond the 32-bit range is already a whole number in
    // single precision; truncating it to an int would wrap it to a wrong sign.
    if (!(std::fabs(scaled) < 2147483648.0f)) return std::trunc(scaled) / f;
    return static_cast<float>(static_cast<int32_t>(scaled)) / f;
}

float bb_maths_TweenTo(float current, float target, float rate, float dt) {
    if (rate >= 1.0f) return target;
    const float d = current - target;
    // The gap shrinks only by a share at each call, so this snap is what lets the value arrive
    // exactly.
    if (std::fabs(d) < 0.0001f) return target;
    return current - d * rate * dt;
}

float bb_maths_TwoPartInterpolate(float v, float x1, float x2, float y1, float y2) {
    float r;
    // If x1 equals x2, one of the outer branches takes v, so the division never sees a zero width.
    if (v <= x1) r = y1;
    else if (v < x2) r = y1 + (v - x1) / (x2 - x1) * (y2 - y1);
    else r = y2;
    return bb_maths_Roundf(r, 4);
}

float bb_maths_ThreePartInterpolate(float v, float x1, float x2, float x3, float y1, float y2, float y3) {
    float r;
    // With x at 0, 10, 20 and y at 0, 1, 0, a v of 15 gives 1 + 0.5 * -1 = 0.5. The v == x2 branch
    // matters when x2 equals x3: without it the point itself would give y3 instead of y2.
    if (v <= x1) r = y1;
    else if (v < x2) r = y1 + (v - x1) / (x2 - x1) * (y2 - y1);
    else if (v == x2) r = y2;
    else if (v < x3) r = y2 + (v - x2) / (x3 - x2) * (y3 - y2);
    else r = y3;
    return bb_maths_Roundf(r, 4);
}

float bb_maths_AngleDifference(float a, float b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return std::numeric_limits<float>::quiet_NaN();
    // Both angles are lifted to 180 or more, then their difference is folded by whole turns. 350
    // and 10 become 350 and 370, so the answer is -20, the short way round.
    a = nearTurn(a, 360.0f);
    b = nearTurn(b, 360.0f);
    while (a < 180.0f) a += 360.0f;
    while (b < 180.0f) b += 360.0f;
    float d = nearTurn(a - b, 360.0f);
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

float bb_maths_DegToRad(float d) { return d * bb_angles_D2R; }
float bb_maths_RadToDeg(float r) { return r / bb_angles_D2R; }

float bb_maths_SinRApproximate(float r) {
    if (!std::isfinite(r)) return std::numeric_limits<float>::quiet_NaN();
    // The parabola below follows the sine only within -pi..pi, so r has to be folded into that
    // range first.
    r = nearTurn(r, 6.2831855f);
    if (r < -3.1415927f) {
        while (r < -3.1415927f) r += 6.2831855f;
    } else {
        while (r > 3.1415927f) r -= 6.2831855f;
    }
    // Meets the sine at 0, at a quarter turn (2 - 1 = 1) and at a half turn. In between it is off
    // by up to about 0.06: at pi/6 it gives 0.556 instead of 0.5.
    return 1.2732395f * r - 0.40528473f * r * std::fabs(r);
}

float bb_maths_CosRApproximate(float r) { return bb_maths_SinRApproximate(r + 1.5707964f); }

int32_t bb_maths_Wrap(int32_t v, int32_t min, int32_t max) {
    const int32_t span = wrapAdd(wrapSub(max, min), 1);
    auto fail = [&](int32_t value) {
        hostError("BAD WRAP : " + bb_text_FromInt(value) + " with min max " + bb_text_FromInt(min) + ", " +
                  bb_text_FromInt(max));
    };
    int32_t steps = 0;
    // In 0..9 the span is 10, so 12 becomes 2, and -1 becomes 9 in the second loop. 999 reaches 9
    // in 99 steps, while 1000 needs the hundredth and fails although that step lands in range. The
    // message shows the value reached, not the one passed in.
    while (v > max) {
        v = wrapSub(v, span);
        if (++steps >= 100) fail(v);
    }
    steps = 0;
    while (v < min) {
        v = wrapAdd(v, span);
        if (++steps >= 100) fail(v);
    }
    return v;
}

int32_t bb_maths_BinSgn(int32_t n) { return n > 0 ? 1 : -1; }

int32_t bb_maths_PowerOfTwo(int32_t n) {
    // Other exponents go through the float power: -1 gives 0.5 and so 0, and 31 no longer fits and
    // gives INT32_MIN.
    if (n >= 0 && n <= 16) return int32_t{1} << n;
    return bb_maths_Trunc(std::pow(2.0f, static_cast<float>(n)));
}

float bb_maths_Distance(float dx, float dy) { return std::sqrt(dy * dy + dx * dx); }

float bb_maths_Distance2(const c_Vector2& a, const c_Vector2& b) {
    return bb_maths_Distance(a.m_v[0] - b.m_v[0], a.m_v[1] - b.m_v[1]);
}

float bb_maths_Distance3(const c_Vector2& v) { return bb_maths_Distance(v.m_v[0], v.m_v[1]); }

float bb_maths_DistanceApproximate(float dx, float dy) {
    const float ax = std::fabs(dx), ay = std::fabs(dy);
    // Needs no square root. For (3, 4) it gives 3.934 + 1.292 = 5.226 where the true length is 5.
    return 0.98339844f * std::max(ax, ay) + 0.43066406f * std::min(ax, ay);
}

float bb_maths_DistanceApproximate2(const c_Vector2& v) { return bb_maths_DistanceApproximate(v.m_v[0], v.m_v[1]); }

float bb_maths_DistanceApproximate3(const c_Vector2& a, const c_Vector2& b) {
    return bb_maths_DistanceApproximate(a.m_v[0] - b.m_v[0], a.m_v[1] - b.m_v[1]);
}

float bb_maths_DistanceFromPointToLine(const c_Vector2& p, const c_Vector2& a, const c_Vector2& b, bool approximate) {
    const float dx = b.m_v[0] - a.m_v[0], dy = b.m_v[1] - a.m_v[1];
    // Only the length is estimated; the numerator is the same in both modes. a and b must be
    // different points. With a (0, 0), b (10, 0) and p (5, 3) the result is -30 / 10 = -3, and
    // swapping a and b flips the sign.
    const float len = approximate ? bb_maths_DistanceApproximate(dx, dy) : std::sqrt(dx * dx + dy * dy);
    return (p.m_v[0] * dy - p.m_v[1] * dx + b.m_v[0] * a.m_v[1] - b.m_v[1] * a.m_v[0]) / len;
}

bool bb_maths_IsWithinBox(const c_Vector2& p, const c_Vector2& size, float margin) {
    return -margin < p.m_v[0] && p.m_v[0] < size.m_v[0] + margin && -margin < p.m_v[1] &&
           p.m_v[1] < size.m_v[1] + margin;
}

bool bb_maths_IsWithinBox2(const c_Vector2& p, const c_Vector2& pos, const c_Vector2& size, float margin) {
    const float right = pos.m_v[0] + size.m_v[0];
    const float bottom = pos.m_v[1] + size.m_v[1];
    return pos.m_v[0] - margin < p.m_v[0] && p.m_v[0] < right + margin && pos.m_v[1] - margin < p.m_v[1] &&
           p.m_v[1] < bottom + margin;
}

bool bb_maths_IsWithinBox3(const c_Vector2& p, const c_Box& box) {
    // With margin 0 and strict comparisons, a point on the edge of the box counts as outside.
    return bb_maths_IsWithinBox2(p, *box.m_pos, *box.m_size, 0.0f);
}

Ref<c_Vector2> bb_maths_ClosestPointOnSegment(const c_Vector2& p, const c_Vector2& a, const c_Vector2& b) {
    const float dx = b.m_v[0] - a.m_v[0], dy = b.m_v[1] - a.m_v[1];
    const float dd = dx * dx + dy * dy;
    // A segment without length would make the division below 0 / 0.
    if (dd == 0.0f) return a.p_Copy2();
    // t is the place of p's projection along the segment, 0 at a and 1 at b. For a (0, 0), b (10,
    // 0) and p (3, 4) it is 30 / 100 = 0.3, giving (3, 0).
    const float t = ((p.m_v[0] - a.m_v[0]) * dx + (p.m_v[1] - a.m_v[1]) * dy) / dd;
    if (t < 0.0f) return a.p_Copy2();
    if (t > 1.0f) return b.p_Copy2();
    return c_Vector2::m_new2(a.m_v[0] + dx * t, a.m_v[1] + dy * t);
}

Ref<c_Vector2> bb_maths_LinesIntersect(const c_Vector2& a1, const c_Vector2& a2, const c_Vector2& b1,
                                       const c_Vector2& b2) {
    const float A1 = a2.m_v[1] - a1.m_v[1];
    const float B1 = a1.m_v[0] - a2.m_v[0];
    const float C1 = A1 * a1.m_v[0] + B1 * a1.m_v[1];
    const float A2 = b2.m_v[1] - b1.m_v[1];
    const float B2 = b1.m_v[0] - b2.m_v[0];
    const float C2 = A2 * b1.m_v[0] + B2 * b1.m_v[1];
    const float det = A1 * B2 - A2 * B1;
    // Each line is held as A * x + B * y = C and the pair is solved by determinants. A zero
    // determinant also covers identical lines and a line whose two points coincide, so callers
    // must handle null.
    if (det == 0.0f) return nullptr;
    return c_Vector2::m_new2((B2 * C1 - B1 * C2) / det, (A1 * C2 - A2 * C1) / det);
}

Ref<c_Vector2> bb_maths_CircumcircleCenter(const c_Vector2& a, const c_Vector2& b, const c_Vector2& c) {
    const float ax = a.m_v[0], ay = a.m_v[1], bx = b.m_v[0], by = b.m_v[1], cx = c.m_v[0], cy = c.m_v[1];
    // d is four times the signed area of the triangle, so the three points must not lie on one
    // line. For (0, 0), (4, 0) and (0, 2) it is 16 and the centre is (2, 1).
    const float d = 2.0f * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const float a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    return c_Vector2::m_new2((a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d,
                             (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d);
}

bool bb_maths_IsWithinConvexPolygon(const c_Vector2& p, const std::vector<Ref<c_Vector2>>& vertices) {
    const size_t n = vertices.size();
    if (n < 3) return false;
    int32_t positive = 0, negative = 0;
    for (size_t i = 0; i < n; ++i) {
        const c_Vector2& v = *vertices[i];
        if (v.p_Equals9(p)) return true;
        const c_Vector2& w = *vertices[(i + 1) % n];
        const float cross =
            (w.m_v[1] - v.m_v[1]) * (p.m_v[0] - v.m_v[0]) - (w.m_v[0] - v.m_v[0]) * (p.m_v[1] - v.m_v[1]);
        // The sign tells on which side of the edge p lies. Inside, all signs agree whichever way
        // the vertices run; a zero counts for neither side, which keeps points on an edge inside.
        if (cross > 0.0f) ++positive;
        if (cross < 0.0f) ++negative;
        if (positive != 0 && negative != 0) return false;
    }
    return true;
}

std::vector<Ref<c_Vector2>> bb_maths_BlueNoise(const c_Box& box, int32_t count, float looseness) {
    hostPrint("GENERATING blue noise in box " + box.p_ToString2(false));
    hostPrint("     points : " + bb_text_FromInt(count) + " with looseness : " + bb_text_FromFloat(looseness));
    std::vector<Ref<c_Vector2>> points;
    if (count <= 0) return points;
    const float x0 = box.m_pos->m_v[0], y0 = box.m_pos->m_v[1];
    const float x1 = x0 + box.m_size->m_v[0], y1 = y0 + box.m_size->m_v[1];
    // The spacing is the area per point times the looseness: 100 points in a 100 x 100 box at
    // looseness 0.1 stay 10 apart, with 10000 rejections allowed for each point.
    const float minDist = box.m_size->m_v[0] * box.m_size->m_v[1] / static_cast<float>(count) * looseness;
    const int32_t tries = bb_maths_Trunc(std::sqrt(static_cast<float>(count)) * 1000.0f);
    points.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t rejected = 0;
        for (;;) {
            const float x = bb_random_Rnd2(x0, x1);
            const float y = bb_random_Rnd2(y0, y1);
            // Tested after the draw, so a forced point takes a fresh spot that is not compared
            // with the others. This bounds the search and still yields count points.
            if (rejected >= tries) {
                hostPrint("     >> forced to give up finding a spot!");
                points.push_back(c_Vector2::m_new2(x, y));
                break;
            }
            bool tooClose = false;
            for (const auto& q : points) {
                if (bb_maths_DistanceApproximate(q->m_v[0] - x, q->m_v[1] - y) < minDist) {
                    tooClose = true;
                    break;
                }
            }
            if (!tooClose) {
                points.push_back(c_Vector2::m_new2(x, y));
                break;
            }
            ++rejected;
        }
    }
    return points;
}

std::vector<float> bb_maths_CopyArray(const std::vector<float>& values, float factor) {
    std::vector<float> out(values.size());
    for (size_t i = 0; i < values.size(); ++i) out[i] = values[i] * factor;
    return out;
}

std::vector<int32_t> bb_maths_CopyArray2(const std::vector<int32_t>& values) { return values; }
