/*
 * Stores, converts and varies colours held as three float channels plus an alpha. The factories
 * start from an opaque white object and pass their input to a setter, which writes into the
 * colour's own m_rgb. HSL changes make a round trip: channels to HSL, adjustment, then back
 * through p_SetHSL, which clamps. The random shifts draw from bb_random_Rnd, so calling them
 * advances that generator.
 */
#include "geom/zelcolor.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"
#include "core/printlog.h"
#include "core/random.h"
#include "geom/maths.h"

namespace {

// A NaN passes through, since both comparisons with it are false; packChannel therefore handles
// NaN itself.
float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// One channel of the packed value: truncated, and kept within its byte so a
// channel set out of range cannot spill into its neighbours.
int32_t packChannel(float v) {
    const float scaled = v * 255.0f;
    if (!(scaled > 0.0f)) return 0;  // negative or NaN
    // Both range checks must come before the cast, because converting a float that does not fit in
    // int32_t is undefined. In range, 0.5 gives 127.5 and packs as 127.
    if (scaled >= 255.0f) return 255;
    return static_cast<int32_t>(scaled);
}

}  // namespace

Ref<c_ZelColor> c_ZelColor::m_new(float r, float g, float b, float a) {
    auto c = bb_New<c_ZelColor>();
    c->p_Set15(r, g, b, a);
    return c;
}

Ref<c_ZelColor> c_ZelColor::m_new2(const c_Vector3& v) {
    auto c = bb_New<c_ZelColor>();
    c->p_Set19(v);
    return c;
}

Ref<c_ZelColor> c_ZelColor::m_new3(const c_ZelColor& other) {
    auto c = bb_New<c_ZelColor>();
    c->p_Set17(other);
    return c;
}

Ref<c_ZelColor> c_ZelColor::m_new4() { return bb_New<c_ZelColor>(); }

Ref<c_ZelColor> c_ZelColor::m_new5(int32_t hex) {
    auto c = bb_New<c_ZelColor>();
    c->p_Set18(hex);
    return c;
}

c_ZelColor& c_ZelColor::p_Set15(float r, float g, float b, float a) {
    m_rgb->p_Set20(clamp01(r), clamp01(g), clamp01(b));
    // A negative alpha, the default, means "leave it": on an existing colour the previous alpha
    // survives.
    if (a >= 0.0f) m_alpha = a;
    return *this;
}

c_ZelColor& c_ZelColor::p_Set19(const c_Vector3& v) {
    m_rgb->p_Set20(clamp01(v.m_v[0]), clamp01(v.m_v[1]), clamp01(v.m_v[2]));
    return *this;
}

// Copies the channel values, not the m_rgb reference, so the two colours stay independent.
c_ZelColor& c_ZelColor::p_Set17(const c_ZelColor& other) {
    m_rgb->p_Set19(*other.m_rgb);
    m_alpha = other.m_alpha;
    return *this;
}

c_ZelColor& c_ZelColor::p_Set16(const std::vector<float>& values) {
    for (size_t i = 0; i < 3 && i < values.size(); ++i) m_rgb->m_v[i] = clamp01(values[i]);
    return *this;
}

c_ZelColor& c_ZelColor::p_Set18(int32_t hex) {
    // Going unsigned keeps the shifts free of sign bits. Bits above the low 24 are masked away, so
    // 0xFF8000 gives 1, about 0.502 and 0.
    const uint32_t u = static_cast<uint32_t>(hex);
    m_rgb->p_Set20(static_cast<float>((u >> 16) & 255u) / 255.0f, static_cast<float>((u >> 8) & 255u) / 255.0f,
                   static_cast<float>(u & 255u) / 255.0f);
    return *this;
}

int32_t c_ZelColor::p_GetHex() const {
    return (packChannel(p_r()) << 16) | (packChannel(p_g()) << 8) | packChannel(p_b());
}

Ref<c_Vector3> c_ZelColor::p_GetHSL() const {
    const float r = p_r(), g = p_g(), b = p_b();
    const float mx = std::max({r, g, b, 0.0f});
    const float mn = std::min({r, g, b, 1.0f});
    const float l = (mx + mn) / 2.0f;
    const float d = mx - mn;
    // A grey has no hue, and leaving here avoids dividing by a zero spread.
    if (d == 0.0f) return c_Vector3::m_new2(0.0f, 0.0f, l);
    const float s = l <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    float h;
    // Hue is counted in sixths of the circle, starting at red, green or blue by the largest
    // channel. (1, 0.5, 0) gives 0.5, or about 0.083 after dividing by 6. With red largest and g
    // below b the value would be negative, so 6 is added: (1, 0, 0.5) gives 5.5.
    if (mx == r) {
        h = (g - b) / d;
        if (g < b) h += 6.0f;
    } else if (mx == g) {
        h = (b - r) / d + 2.0f;
    } else {
        h = (r - g) / d + 4.0f;
    }
    return c_Vector3::m_new2(h / 6.0f, s, l);
}

// Gives one channel at hue position t: rising from p to q over the first sixth, q until one half,
// falling back to p by two thirds, then p. It wraps t once, so t must lie within -1..2.
float c_ZelColor::m_SetHSLHelper(float p, float q, float t) {
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (t < 0.16666667f) return p + (q - p) * 6.0f * t;
    if (t < 0.5f) return q;
    if (t < 0.6666667f) return p + (q - p) * (0.6666667f - t) * 6.0f;
    return p;
}

c_ZelColor& c_ZelColor::p_SetHSL(float h, float s, float l) {
    float r, g, b;
    if (s == 0.0f) {
        r = g = b = l;
    } else {
        // For hue 0.0833, s = 1 and l = 0.5, q is 1 and p is 0. Red at t = 0.417 gives 1, green at
        // 0.083 gives about 0.5, and blue wraps from -0.25 to 0.75 and gives 0.
        const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
        const float p = 2.0f * l - q;
        r = m_SetHSLHelper(p, q, h + 0.33333334f);
        g = m_SetHSLHelper(p, q, h);
        b = m_SetHSLHelper(p, q, h - 0.33333334f);
    }
    m_rgb->p_Set20(clamp01(r), clamp01(g), clamp01(b));
    return *this;
}

c_ZelColor& c_ZelColor::p_SetHSL2(const c_Vector3& hsl) { return p_SetHSL(hsl.m_v[0], hsl.m_v[1], hsl.m_v[2]); }

c_ZelColor& c_ZelColor::p_ShiftHSL(float dh, float ds, float dl) {
    auto hsl = p_GetHSL();
    float h = hsl->m_v[0] + dh;
    // Hue is circular, so it wraps where saturation and lightness clamp: 1.2 becomes 0.2 and -0.1
    // becomes 0.9.
    if (h < 0.0f || h > 1.0f) h = h - std::floor(h);
    const float s = clamp01(hsl->m_v[1] + ds);
    const float l = clamp01(hsl->m_v[2] + dl);
    return p_SetHSL(h, s, l);
}

c_ZelColor& c_ZelColor::p_Shift(float x) {
    // Drawn into locals because C++ leaves the evaluation order of arguments open; this fixes the
    // sequence as r, g, b for a given random state.
    const float u1 = bb_random_Rnd();
    const float u2 = bb_random_Rnd();
    const float u3 = bb_random_Rnd();
    const float base = 1.0f - x, span = 2.0f * x;
    m_rgb->p_Set20(clamp01(p_r() * (base + span * u1)), clamp01(p_g() * (base + span * u2)),
                   clamp01(p_b() * (base + span * u3)));
    return *this;
}

c_ZelColor& c_ZelColor::p_ShiftBrightness(float x, bool randomise) {
    // Maps one draw to -x..x: x = 0.3 with a draw of 0.25 gives -0.15, a factor of 0.85. The three
    // channels share it, so their proportions hold until one clamps.
    if (randomise) x = 2.0f * x * bb_random_Rnd() - x;
    const float f = 1.0f + x;
    m_rgb->p_Set20(clamp01(p_r() * f), clamp01(p_g() * f), clamp01(p_b() * f));
    return *this;
}

bool c_ZelColor::p_Matches(const c_ZelColor& other, bool withAlpha) const {
    if (!m_rgb->p_Equals10(*other.m_rgb)) return false;
    return !withAlpha || m_alpha == other.m_alpha;
}

bool c_ZelColor::p_Matches2(const c_Vector3& v) const { return m_rgb->p_Equals10(v); }

c_ZelColor& c_ZelColor::p_TweenTo3(const c_ZelColor& target, float fraction, float factor) {
    m_rgb->p_TweenTo5(*target.m_rgb, fraction, factor);
    return *this;
}

float c_ZelColor::m_Round3(float v) { return bb_maths_Roundf(v, 3); }

Ref<c_JsonObject> c_ZelColor::p_ToJson() const {
    auto json = c_JsonObject::m_new();
    json->p_SetFloat("r", m_Round3(p_r()));
    json->p_SetFloat("g", m_Round3(p_g()));
    json->p_SetFloat("b", m_Round3(p_b()));
    // Leaving out alpha works because m_CreateFromJson falls back to 1. An alpha above 1 is
    // therefore read back as 1.
    if (m_alpha < 1.0f) json->p_SetFloat("a", m_Round3(m_alpha));
    return json;
}

Ref<c_ZelColor> c_ZelColor::m_CreateFromJson(const Ref<c_JsonObject>& json) {
    if (!json) {
        bb_printlog_PrintLog("ERROR: tried to load from null color json!");
        return m_new4();
    }
    auto c = bb_New<c_ZelColor>();
    // Missing channels fall back to 0 and alpha to 1, so an object without these fields gives
    // opaque black, while a null one gives white.
    c->m_rgb->p_Set20(clamp01(json->p_GetFloat("r", 0.0f)), clamp01(json->p_GetFloat("g", 0.0f)),
                      clamp01(json->p_GetFloat("b", 0.0f)));
    c->m_alpha = json->p_GetFloat("a", 1.0f);
    return c;
}
