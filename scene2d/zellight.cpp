/*
 * Creates glowing lights from scripts, pulses and draws them, and converts lists of them to and
 * from JSON. A script fills the property table, then p_CheckInit derives timer, colour and id from
 * it, so the script has to run first. p_Draw turns the pulse into a glow size and paints the
 * shared light frames additively. Saved lights refer to their script by hash and can only be
 * restored while the script host has that script cached.
 */
#include "scene2d/zellight.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "engine/image2.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/noodleshape.h"
#include "scene2d/zelcanvas.h"

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Colour and strength of the marks drawn under a light.
constexpr float kMarkShade = 0.1f;
constexpr float kRingBlue = 0.11f;
constexpr float kMarkAlpha = 0.8f;
// Radii of the marks in glow sizes, and the ring's segments.
constexpr float kRingInner = 5.0f, kRingOuter = 10.0f, kDiscRadius = 7.0f;
constexpr int32_t kRingSegments = 8;

// Into 0..1; a value that is not a number is 0.
float clamp01(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }
}  // namespace

// Defaults for what a script leaves unset; p_Get answers 0 for a name that is not in the table.
c_ZelLight::c_ZelLight() {
    m_properties = {{"alpha", 1.0f},
                    {"r", 1.0f},
                    {"g", 1.0f},
                    {"b", 1.0f},
                    {"scale", 1.0f},
                    {"pulsemag", m_DEFAULT_PULSEMAG},
                    {"pulsetimer", m_DEFAULT_PULSETIMER}};
}

void c_ZelLight::m_Initialize(const std::string& folder) {
    const std::string path = folder + "light.png";
    m_lightgfx = c_Image2::m_LoadFrames(path, 3, false, 0.5f, 0.5f, 3, nullptr);
    // Lights then draw nothing; the game goes on without them.
    bb_printlog_PrintError(m_lightgfx.empty(), "the light image '" + path + "' could not be loaded");
}

Ref<c_ZelLight> c_ZelLight::m_new() { return bb_New<c_ZelLight>(); }

Ref<c_ZelLight> c_ZelLight::m_Create(const std::string& scriptName) {
    if (!m_scripts) {
        bb_printlog_PrintLog("ERROR: no light script host; light '" + scriptName + "' skipped");
        return nullptr;
    }
    Ref<c_ZelLight> light = m_new();
    // The script runs before p_CheckInit, which would otherwise fix the timer and colour from the
    // defaults.
    if (!m_scripts->p_RunFile(light, scriptName)) return nullptr;
    light->p_CheckInit();
    return light;
}

// Fails silently, unlike m_Create without a host; m_JsonToLightStack does the reporting for its
// entries.
Ref<c_ZelLight> c_ZelLight::m_Create2(int32_t hash) {
    if (!m_scripts || !m_scripts->p_IsCached(hash)) return nullptr;
    Ref<c_ZelLight> light = m_new();
    if (!m_scripts->p_RunHash(light, hash)) return nullptr;
    light->p_CheckInit();
    return light;
}

float c_ZelLight::p_Get(const std::string& name) const {
    auto it = m_properties.find(name);
    return it == m_properties.end() ? 0.0f : it->second;
}

void c_ZelLight::p_Set(const std::string& name, float value) { m_properties[name] = value; }

// Fills in only what is still unset, so it can be called on every update and draw. It also means
// that later changes to "pulsetimer", "r", "g" or "b" do not reach an existing timer or colour. An
// id of 0 stands for none yet.
void c_ZelLight::p_CheckInit() {
    if (!m_pulseTimer) {
        m_pulseTimer = c_Timer::m_Create2(m_PulsePeriod(p_Get("pulsetimer")), true);
        m_pulseTimer->p_Randomize(0);
    }
    if (!m_color) m_color = p_ScriptColor();
    if (m_id == 0) m_id = bb_maths_Trunc(float(m_ID_BASE) + float(m_ID_SPAN) * bb_random_Rnd());
}

int32_t c_ZelLight::m_PulsePeriod(float pulsetimer) {
    // Scripts carried by creature files may set anything: a period that is
    // not a positive number does not pulse, and a huge one is held to a
    // length the timer can count.
    if (!(pulsetimer >= 1.0f)) return 0;
    // Limited before truncation, so that a huge float is never converted to an integer.
    return bb_maths_Trunc(std::min(pulsetimer, float(m_MAX_PULSE_PERIOD)));
}

void c_ZelLight::p_Update() {
    p_CheckInit();
    m_pulseTimer->p_Tick(-1);
}

// Turns the position back by the owner's angle, so the stored offset is relative to an unrotated
// owner; p_GetOffset turns it forward again. At 90 degrees (0, 10) is stored as (10, 0), and
// p_GetOffset at 90 degrees and scale 1 returns (0, 10).
void c_ZelLight::p_SetPos(const c_Vector2& p, float angle) {
    const float c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
    m_offset->p_Set11(p.p_x() * c + p.p_y() * s, -p.p_x() * s + p.p_y() * c);
}

Ref<c_Vector2> c_ZelLight::p_GetOffset(const c_Vector2*, float angle, float scale) const {
    const float c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
    const float ox = m_offset->p_x(), oy = m_offset->p_y();
    return bb_New<c_Vector2>((ox * c - oy * s) * scale, (ox * s + oy * c) * scale);
}

void c_ZelLight::p_SetScale(float s) { p_Set("scale", s); }

void c_ZelLight::p_Die() { m_dead = true; }

float c_ZelLight::p_PulseAngle() const { return m_pulseTimer ? m_pulseTimer->p_tween() * 360.0f : 0.0f; }

float c_ZelLight::p_GlowSize(float scale) const {
    const float mag = p_Get("pulsemag");
    const float wave = std::sin(p_PulseAngle() * kDegToRad);
    return p_Get("scale") * scale * (wave * mag + 1.0f - mag);
}

// The colour the script asks for, also used by m_LightToJson to tell whether a light was
// recoloured.
Ref<c_ZelColor> c_ZelLight::p_ScriptColor() const {
    return c_ZelColor::m_new(clamp01(p_Get("r")), clamp01(p_Get("g")), clamp01(p_Get("b")), 1.0f);
}

// p_CheckInit comes first because p_DrawGlow uses m_color without a test. The matrix is pushed
// before the visibility test and popped after it, so both paths leave the layer's stack balanced.
void c_ZelLight::p_Draw(const Ref<c_DrawLayer>& layer, const c_Vector2& pos, float angle, float scale) {
    p_CheckInit();
    if (!layer) return;
    layer->p_PushMatrix();
    Ref<c_Vector2> offset = p_GetOffset(nullptr, angle, scale);
    layer->p_Translate(offset->p_x(), offset->p_y());
    // A layer on no canvas has no screen to leave: it is drawn.
    Ref<c_ZelCanvas> canvas = layer->m_canvas.lock();
    if (!canvas || canvas->p_IsOnscreen(layer, pos, p_Get("scale") * m_ONSCREEN_MARGIN)) {
        const float b = p_GlowSize(scale);
        if (m_selected) {
            layer->p_SetColor2(kMarkShade, kMarkShade, kRingBlue, kMarkAlpha);
            c_NoodleShape::m_DrawDonut(*layer, pos.p_x(), pos.p_y(), kRingInner * b, kRingOuter * b, 0.0f, 360.0f,
                                       kRingSegments);
        } else if (m_highlight) {
            layer->p_SetColor2(kMarkShade, kMarkShade, kMarkShade, kMarkAlpha);
            layer->p_DrawOval(pos.p_x() - kDiscRadius * b, pos.p_y() - kDiscRadius * b, 2 * kDiscRadius * b,
                              2 * kDiscRadius * b);
        }
        // The marks last for one drawn frame; whoever wants them has to set the flag again before
        // the next draw. When both are set, the selection ring wins.
        m_selected = false;
        m_highlight = false;
        // Additive passes sum up, and each glow draws three frames, so each gets a third of the
        // alpha.
        const float strength = p_Get("alpha") / 3.0f;
        layer->p_SetColor(1.0f, 1.0f, 1.0f);
        layer->p_SetBlendMode(m_BLEND_ADDITIVE);
        p_DrawGlow(*layer, pos, b, strength);
        p_DrawGlow(*layer, pos, m_INNER_GLOW * b, strength);
        // Puts alpha blending back, so whatever is recorded into the layer next is not added to
        // the picture.
        layer->p_SetBlendMode(m_BLEND_ALPHA);
    }
    layer->p_PopMatrix();
}

void c_ZelLight::p_DrawGlow(c_DrawLayer& layer, const c_Vector2& pos, float size, float strength) const {
    if (m_lightgfx.size() < 3) return;
    layer.p_PushMatrix();
    layer.p_TranslateRotateScale(pos.p_x(), pos.p_y(), 0.0f, size, size);
    // Each of the three frames stands for one colour channel, whose value becomes the frame's
    // alpha. Colour (1, 0.5, 0) with alpha 1 and strength 1/3 draws them at about 0.33, 0.17 and
    // 0.
    const float channel[3] = {m_color->p_r(), m_color->p_g(), m_color->p_b()};
    for (size_t i = 0; i < 3; ++i) {
        if (!m_lightgfx[i]) continue;
        layer.p_SetAlpha(channel[i] * strength * m_color->m_alpha);
        layer.p_DrawImage(m_lightgfx[i]);
    }
    layer.p_PopMatrix();
}

// Entries that are not objects or whose script is not cached are logged and left out, so the
// result can be shorter than the array. A null array gives an empty list.
t_LightList c_ZelLight::m_JsonToLightStack(const Ref<c_JsonArray>& array) {
    t_LightList stack;
    if (!array) return stack;
    stack.reserve(size_t(array->p_Length()));
    for (int32_t i = 0; i < array->p_Length(); ++i) {
        Ref<c_JsonObject> o = array->p_GetObject(i);
        if (!o) {
            bb_printlog_PrintLog("ERROR: a light entry that is not an object is skipped");
            continue;
        }
        const int32_t hash = o->p_GetInt("h", 0);
        Ref<c_ZelLight> light = m_Create2(hash);
        if (!light) {
            bb_printlog_PrintLog("ERROR: could not find cached light script with hash " + bb_text_FromInt(hash));
            continue;
        }
        // Replaces the id p_CheckInit has just drawn. Without an "id" it becomes 0, and the next
        // p_CheckInit picks a new one.
        light->m_id = o->p_GetInt("id", 0);
        light->m_offset->p_Set11(o->p_GetFloat("x", 0.0f), o->p_GetFloat("y", 0.0f));
        light->m_bulb = o->p_GetBool("bulb", true);
        stack.push_back(light);
        // "hex" is read after "rgb", so it wins when both are there.
        for (const char* key : {"rgb", "hex"}) {
            Ref<c_JsonValue> v = o->p_Get(key);
            // Anything but a number is ignored, leaving the script's colour in place.
            if (!v || !v->p_IsNumber()) continue;
            light->m_color = c_ZelColor::m_new4();
            light->m_color->p_Set18(bb_maths_Trunc(v->p_FloatValue()));
        }
    }
    return stack;
}

// Writes id, colour and bulb only when they differ from what reading would assume, so the defaults
// here and in m_JsonToLightStack must stay in step.
Ref<c_JsonObject> c_ZelLight::m_LightToJson(const c_ZelLight& light) {
    Ref<c_JsonObject> o = c_JsonObject::m_new();
    if (light.m_id > 0) o->p_SetInt("id", light.m_id);
    o->p_SetInt("h", light.m_scriptHash);
    o->p_SetFloat("x", bb_maths_Roundf(light.m_offset->p_x(), 4));
    o->p_SetFloat("y", bb_maths_Roundf(light.m_offset->p_y(), 4));
    if (light.m_color) {
        Ref<c_ZelColor> script = light.p_ScriptColor();
        // A light still in its script's colour stores none and so follows the script when loaded.
        if (!light.m_color->p_Matches(*script, false)) o->p_SetInt("hex", light.m_color->p_GetHex());
    }
    if (!light.m_bulb) o->p_SetBool("bulb", false);
    return o;
}

Ref<c_JsonArray> c_ZelLight::m_StackToJsonArray(const t_LightList& stack) {
    Ref<c_JsonArray> a = c_JsonArray::m_new();
    for (const Ref<c_ZelLight>& light : stack)
        if (light) a->p_Push(m_LightToJson(*light));
    return a;
}

Ref<c_JsonArray> c_ZelLight::m_StackToScriptArray(const t_LightList& stack) {
    // Ascending by key, as every script array of a creature file.
    std::map<int32_t, std::string> sources;
    for (const Ref<c_ZelLight>& light : stack) {
        // One entry per script however many lights share it: three lights using two cached scripts
        // give two entries. Without a script host the array stays empty.
        if (!light || sources.count(light->m_scriptHash) || !m_scripts) continue;
        if (!m_scripts->p_IsCached(light->m_scriptHash)) continue;
        sources[light->m_scriptHash] = m_scripts->p_Source(light->m_scriptHash);
    }
    Ref<c_JsonArray> a = c_JsonArray::m_new();
    for (const auto& [hash, source] : sources) {
        Ref<c_JsonObject> o = c_JsonObject::m_new();
        o->p_SetInt("hash", hash);
        o->p_SetString("script", source);
        a->p_Push(o);
    }
    return a;
}
