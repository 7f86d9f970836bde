// The game's colour value: red, green and blue as floats in 0..1 (kept in a
// c_Vector3 as x, y, z) plus an alpha. Every setter except the single-channel
// ones clamps r, g and b into 0..1; alpha is never clamped. Converts to and
// from packed 0xRRGGBB integers and HSL, shifts randomly or in HSL space,
// eases towards another colour, and has a small JSON object form
// {"r", "g", "b"[, "a"]} with values rounded to 3 decimals.
#pragma once

#include <cstdint>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_JsonObject;

class c_ZelColor : public c_Object {
public:
    Ref<c_Vector3> m_rgb = bb_New<c_Vector3>(1.0f, 1.0f, 1.0f);
    float m_alpha = 1.0f;

    // r, g, b clamped; alpha taken only when a ≥ 0, otherwise it stays 1.
    static Ref<c_ZelColor> m_new(float r, float g, float b, float a = -1.0f);
    static Ref<c_ZelColor> m_new2(const c_Vector3& v);
    // An exact copy, unclamped channels included.
    static Ref<c_ZelColor> m_new3(const c_ZelColor& other);
    // Opaque white.
    static Ref<c_ZelColor> m_new4();
    static Ref<c_ZelColor> m_new5(int32_t hex);

    c_ZelColor& p_Set15(float r, float g, float b, float a = -1.0f);
    c_ZelColor& p_Set19(const c_Vector3& v);
    c_ZelColor& p_Set17(const c_ZelColor& other);
    // r, g, b from the first three elements (missing ones are left alone).
    c_ZelColor& p_Set16(const std::vector<float>& values);
    // The channels of 0xRRGGBB; alpha unchanged.
    c_ZelColor& p_Set18(int32_t hex);

    float p_r() const { return m_rgb->m_v[0]; }
    float p_g() const { return m_rgb->m_v[1]; }
    float p_b() const { return m_rgb->m_v[2]; }
    // Single channels are stored as given, without clamping.
    void p_r2(float v) { m_rgb->m_v[0] = v; }
    void p_g2(float v) { m_rgb->m_v[1] = v; }
    void p_b2(float v) { m_rgb->m_v[2] = v; }

    // (trunc(r × 255) << 16) | (trunc(g × 255) << 8) | trunc(b × 255), each
    // channel limited to 0..255 so that no channel spills into another.
    int32_t p_GetHex() const;
    // (hue, saturation, lightness), each in 0..1.
    Ref<c_Vector3> p_GetHSL() const;
    c_ZelColor& p_SetHSL(float h, float s, float l);
    c_ZelColor& p_SetHSL2(const c_Vector3& hsl);
    static float m_SetHSLHelper(float p, float q, float t);
    c_ZelColor& p_ShiftHSL(float dh, float ds, float dl);
    // Each channel scaled by its own random factor in [1 − x, 1 + x).
    c_ZelColor& p_Shift(float x);
    c_ZelColor& p_ShiftBrightness(float x, bool randomise);

    // Exact comparison of r, g, b (and alpha when withAlpha).
    bool p_Matches(const c_ZelColor& other, bool withAlpha) const;
    bool p_Matches2(const c_Vector3& v) const;
    // Moves each channel by (target − current) × fraction × factor; snaps when
    // fraction ≥ 1; no clamping; alpha unchanged.
    c_ZelColor& p_TweenTo3(const c_ZelColor& target, float fraction, float factor);

    Ref<c_JsonObject> p_ToJson() const;
    // A null object logs an error and gives opaque white.
    static Ref<c_ZelColor> m_CreateFromJson(const Ref<c_JsonObject>& json);
    // Rounding of the JSON form: 3 decimals, halves away from zero.
    static float m_Round3(float v);
};
