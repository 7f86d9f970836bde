// Lights: small pulsing glows drawn additively from a shared three-frame
// light image (one frame per colour channel). Creatures carry them on their
// body parts, rooms and tiles place them, beacons and the brain view draw
// them.
//
// A light takes its look from a light script of the content folder
// "lights/": the script sets named float properties ("alpha", "r", "g", "b",
// "scale", "pulsemag", "pulsetimer", and any others it likes). The scripts
// are run by the light script host of the content folder, which sits above
// this one and installs itself here (c_ZelLight::m_scripts) when it is first
// used; the application makes sure of that at start-up.
//
// A light completes itself lazily on first use (p_CheckInit): a looping pulse
// timer started at a random phase, its colour from the script's r, g, b, and
// a random id. Lights are saved as a JSON array inside creature files with
// the scripts they use carried beside them (m_StackToScriptArray).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_DrawLayer;
class c_Image2;
class c_JsonArray;
class c_JsonObject;
class c_Timer;
class c_ZelColor;
class c_ZelLight;

using t_LightList = std::vector<Ref<c_ZelLight>>;

// What a light needs of the light script host. The host runs scripts of the
// game's data folder and scripts carried by creature files; a script that is
// missing or fails (an unknown function, a call on the light, a wrong
// argument count) makes no light: the host logs why and answers false.
class c_ZelLightScripts {
public:
    virtual ~c_ZelLightScripts() = default;
    // Runs "lights/<name>.mc" on the light.
    virtual bool p_RunFile(const Ref<c_ZelLight>& light, const std::string& name) = 0;
    // Runs the script cached under the key on the light.
    virtual bool p_RunHash(const Ref<c_ZelLight>& light, int32_t hash) = 0;
    virtual bool p_IsCached(int32_t hash) = 0;
    // The cached script text of the key ("" when none).
    virtual std::string p_Source(int32_t hash) = 0;
};

class c_ZelLight : public c_Object {
public:
    // The three frames of the light image; empty until m_Initialize.
    static inline std::vector<Ref<c_Image2>> m_lightgfx;
    // The light script host; null until the host installs itself.
    static inline c_ZelLightScripts* m_scripts = nullptr;

    // Property defaults, set before any script runs.
    static constexpr float m_DEFAULT_PULSETIMER = 3000.0f;
    static constexpr float m_DEFAULT_PULSEMAG = 0.1f;
    // The longest pulse period, in ms (about eleven days).
    static constexpr int32_t m_MAX_PULSE_PERIOD = 1000000000;
    // Ids are drawn from 100000 to 999998.
    static constexpr int32_t m_ID_BASE = 100000;
    static constexpr int32_t m_ID_SPAN = 899999;
    // The on-screen margin of a light, in layer units per unit of "scale".
    static constexpr float m_ONSCREEN_MARGIN = 50.0f;
    // The glow is drawn twice: at full size and at this fraction of it.
    static constexpr float m_INNER_GLOW = 0.7f;
    // Blend modes of the glow and of what follows it.
    static constexpr int32_t m_BLEND_ADDITIVE = 2;
    static constexpr int32_t m_BLEND_ALPHA = 1;

    // The light's look: lower-case name → value, set by its script.
    std::map<std::string, float> m_properties;
    // Key of the light script that made the light (its "h" in JSON).
    int32_t m_scriptHash = 0;
    Ref<c_Timer> m_pulseTimer;
    Ref<c_ZelColor> m_color;
    // Identity inside a creature; 0 means none is given yet.
    int32_t m_id = 0;
    // The layer the owner chose (rooms draw a light into it, else "main").
    Ref<c_DrawLayer> m_layer;
    // Local position relative to the owner, unrotated.
    Ref<c_Vector2> m_offset = bb_New<c_Vector2>(0.0f, 0.0f);
    bool m_bulb = false;
    bool m_dead = false;
    // Marks for the next draw only: a dark disc (highlight) or a dark ring
    // (selected) under the light.
    bool m_highlight = false;
    bool m_selected = false;

    c_ZelLight();

    // Loads folder + "light.png" as three frames, handle at the centre,
    // filtered and mipmapped. A missing image is logged as an error and
    // leaves the frames empty.
    static void m_Initialize(const std::string& folder);

    // A light with the default properties, nothing run on it.
    static Ref<c_ZelLight> m_new();
    // A light made by the light script of that name (extension optional,
    // letter case ignored); null, with a logged line, when there is no such
    // script or it fails.
    static Ref<c_ZelLight> m_Create(const std::string& scriptName);
    // A light made by the cached light script of that key; null when no
    // script is cached under it or it fails.
    static Ref<c_ZelLight> m_Create2(int32_t hash);

    // A property by its lower-case name; 0 when it was never set.
    float p_Get(const std::string& name) const;
    void p_Set(const std::string& name, float value);

    // The pulse period of a "pulsetimer" value: its whole milliseconds, 0
    // for a value below 1 or not a number, at most m_MAX_PULSE_PERIOD.
    static int32_t m_PulsePeriod(float pulsetimer);
    // Makes the pulse timer, the colour and the id when they are missing.
    void p_CheckInit();
    // p_CheckInit, then the pulse timer counts down by the frame time.
    void p_Update();
    // offset = p rotated by −angle degrees.
    void p_SetPos(const c_Vector2& p, float angle);
    // The offset rotated by +angle degrees and multiplied by scale (the
    // vector argument plays no part).
    Ref<c_Vector2> p_GetOffset(const c_Vector2* ignored, float angle, float scale) const;
    void p_SetScale(float s);
    void p_Die();
    // The pulse angle in degrees: the pulse timer's progress × 360 (0 when
    // its duration is 0 or there is no timer).
    float p_PulseAngle() const;
    // The glow size of this frame at a draw scale:
    // "scale" × scale × (sin θ × pulsemag + 1 − pulsemag).
    float p_GlowSize(float scale) const;
    // The script colour: "r", "g", "b" clamped into 0..1.
    Ref<c_ZelColor> p_ScriptColor() const;

    // Draws the glow at pos (layer coordinates of the owner) plus the offset
    // rotated by angle (degrees) and scaled; a null layer draws nothing. The
    // marks are drawn under it, then cleared.
    void p_Draw(const Ref<c_DrawLayer>& layer, const c_Vector2& pos, float angle, float scale);

    // The light JSON array of creature files. The reader skips, with a
    // line, entries that are not objects and entries whose script key is
    // not cached.
    static t_LightList m_JsonToLightStack(const Ref<c_JsonArray>& array);
    static Ref<c_JsonObject> m_LightToJson(const c_ZelLight& light);
    static Ref<c_JsonArray> m_StackToJsonArray(const t_LightList& stack);
    // The scripts of the lights, once per key, as the script array
    // [{"hash", "script"}...] in ascending key order; a light whose key has
    // no cached script contributes nothing.
    static Ref<c_JsonArray> m_StackToScriptArray(const t_LightList& stack);

private:
    void p_DrawGlow(c_DrawLayer& layer, const c_Vector2& pos, float size, float strength) const;
};
