// Free maths functions the whole game shares. Everything is 32-bit: floats are
// single precision and integer arithmetic wraps at 32 bits.
//
// Three of them carry decisions that stored data depends on:
// - bb_maths_StringHash is the key under which light, cell and ion-channel
//   scripts are cached and referred to inside creature files;
// - bb_maths_Roundf is applied to every float before it is written to JSON;
// - bb_maths_BlueNoise is the point scatter of the room generator and draws
//   from the program-wide random generator.
// Their formulas must not change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/object.h"

class c_Vector2;
class c_Box;

// A float truncated toward zero to a 32-bit integer. Values that do not fit,
// and NaN, give INT32_MIN (what the processor's truncating conversion gives),
// so out-of-range input has one defined answer.
int32_t bb_maths_Trunc(float v);
// The same for a double (used where a product is formed in double).
int32_t bb_maths_Trunc2(double v);

// Non-negative key of a text (its code points), in 0..9999990; 5381 for "".
int32_t bb_maths_StringHash(std::string_view text);
// A short lower-case name made from a non-negative integer.
std::string bb_maths_ReadableHash(int32_t n);

float bb_maths_Constrain(float v, float lo, float hi);
bool bb_maths_IsWithin(float v, float lo, float hi);
float bb_maths_Normalize(float v, float lo, float hi, bool clamp);
// v rounded to places decimals, halves away from zero, in single precision.
float bb_maths_Roundf(float v, int32_t places);
float bb_maths_TweenTo(float current, float target, float rate, float dt);
float bb_maths_TwoPartInterpolate(float v, float x1, float x2, float y1, float y2);
float bb_maths_ThreePartInterpolate(float v, float x1, float x2, float x3, float y1, float y2, float y3);
// a − b in degrees, wrapped into −180..180.
float bb_maths_AngleDifference(float a, float b);
float bb_maths_DegToRad(float d);
float bb_maths_RadToDeg(float r);
float bb_maths_SinRApproximate(float r);
float bb_maths_CosRApproximate(float r);
// v brought into min..max in steps of max − min + 1; a value needing 100
// steps is a fatal error.
int32_t bb_maths_Wrap(int32_t v, int32_t min, int32_t max);
// 1 when n > 0, otherwise −1.
int32_t bb_maths_BinSgn(int32_t n);
int32_t bb_maths_PowerOfTwo(int32_t n);

float bb_maths_Distance(float dx, float dy);
float bb_maths_Distance2(const c_Vector2& a, const c_Vector2& b);
float bb_maths_Distance3(const c_Vector2& v);
// Octagonal estimate of a length: 1007/1024 × max + 441/1024 × min.
float bb_maths_DistanceApproximate(float dx, float dy);
float bb_maths_DistanceApproximate2(const c_Vector2& v);
float bb_maths_DistanceApproximate3(const c_Vector2& a, const c_Vector2& b);
// Signed distance of p from the infinite line through a and b.
float bb_maths_DistanceFromPointToLine(const c_Vector2& p, const c_Vector2& a, const c_Vector2& b, bool approximate);

// Strictly inside (0, 0)..size grown by margin.
bool bb_maths_IsWithinBox(const c_Vector2& p, const c_Vector2& size, float margin);
// Strictly inside the box at pos of size size grown by margin.
bool bb_maths_IsWithinBox2(const c_Vector2& p, const c_Vector2& pos, const c_Vector2& size, float margin);
bool bb_maths_IsWithinBox3(const c_Vector2& p, const c_Box& box);
Ref<c_Vector2> bb_maths_ClosestPointOnSegment(const c_Vector2& p, const c_Vector2& a, const c_Vector2& b);
// Intersection of the infinite lines a1–a2 and b1–b2; null when parallel.
Ref<c_Vector2> bb_maths_LinesIntersect(const c_Vector2& a1, const c_Vector2& a2, const c_Vector2& b1,
                                       const c_Vector2& b2);
Ref<c_Vector2> bb_maths_CircumcircleCenter(const c_Vector2& a, const c_Vector2& b, const c_Vector2& c);
// Inside or on the edge of a convex polygon of either winding; false for
// fewer than three vertices.
bool bb_maths_IsWithinConvexPolygon(const c_Vector2& p, const std::vector<Ref<c_Vector2>>& vertices);
// count points scattered in the box, none closer than the spacing the
// looseness gives unless no spot could be found; prints its progress.
std::vector<Ref<c_Vector2>> bb_maths_BlueNoise(const c_Box& box, int32_t count, float looseness);

std::vector<float> bb_maths_CopyArray(const std::vector<float>& values, float factor);
std::vector<int32_t> bb_maths_CopyArray2(const std::vector<int32_t>& values);
