// The canvas every game mode draws into: a window canvas with named,
// prioritised draw layers, a 2D camera, conversions between screen and
// layer coordinates, an optional post-process effect over the lower layers
// and a process-wide cache of bitmap fonts.
//
// Per frame: p_StartDraw, painters look up their layer by name and record
// into it in any order, p_EndDraw renders the layers in ascending priority
// (equal priorities in the order they were added).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/prioritylist.h"
#include "engine/canvas.h"
#include "geom/vector.h"
#include "scene2d/drawlayer.h"

class c_GlyphFont;
class c_Image2;
class c_ShaderEffect;

class c_ZelCanvas : public c_Canvas {
public:
    // Canvas size in pixels and origin on the window.
    Ref<c_Vector2> m_size = bb_New<c_Vector2>(0.0f, 0.0f);
    Ref<c_Vector2> m_position = bb_New<c_Vector2>(0.0f, 0.0f);
    // Every layer by name; the only way layers are found.
    std::map<std::string, Ref<c_DrawLayer>> m_layers;
    // Added to every world layer's distance.
    float m_cameraDist = 1;
    float m_distOffset = 0;
    // Camera offset in world units, already negated and corrected for zoom
    // and parallax (see p_CenterOn).
    Ref<c_Vector2> m_camera = bb_New<c_Vector2>(0.0f, 0.0f);
    // Degrees, added to every world layer's rotation.
    float m_cameraRotation = 0;
    Ref<c_PriorityList> m_priorityList;
    // Layer names in rendering order, rebuilt by every p_AddDrawLayer.
    std::vector<std::string> m_layerOrder;
    // The layer matrix the last conversion read.
    std::vector<float> m_scratchMatrix = std::vector<float>(6, 0.0f);
    Ref<c_ShaderEffect> m_effect;
    // Offscreen images of the canvas size, made when an effect first needs
    // them and again only when the size changes.
    Ref<c_Image2> m_effectSource;
    Ref<c_Image2> m_effectOutput;

    // Folder of the bitmap fonts ("gfx/fonts/" once the game has started).
    static inline std::string m_fontPath;
    // Fonts by name, shared by all canvases; a font that failed to load is
    // kept as null so it is loaded and reported only once.
    static inline std::map<std::string, Ref<c_GlyphFont>> m_loadedFonts;

    // A canvas on the window with the layers "main" (0) and "hud" (50,
    // screen-fixed).
    static Ref<c_ZelCanvas> m_new();
    // The layered part of the set-up, without touching the renderer: logs,
    // takes the device size and adds "main" and "hud". m_new runs it after
    // the window canvas set-up; tests that need no GL call it alone.
    void p_InitZelCanvas();

    // A new layer; a name already taken is reported on standard output and
    // its first layer returned unchanged.
    Ref<c_DrawLayer> p_AddDrawLayer(const std::string& name, int32_t priority, bool isStatic, float zoom);
    // The layer of that name, or null.
    Ref<c_DrawLayer> p_GetLayer(const std::string& name) const;
    void p_SetSize(int32_t w, int32_t h);
    void p_SetPosition(int32_t x, int32_t y);
    // Sets or clears (null) the effect; used from the next p_EndDraw.
    void p_SetShader(const Ref<c_ShaderEffect>& effect);
    // Recomputes the canvas matrix and every layer matrix.
    void p_ResetCanvas();

    void p_StartDraw();
    void p_RenderLayer(const Ref<c_DrawLayer>& layer);
    void p_EndDraw();

    float p_GetLayerDist(const c_DrawLayer& layer) const;
    // zoom / (d * divisor); d <= 0 takes the layer's distance sum first.
    float p_GetLayerTotalScale(const c_DrawLayer& layer, float d) const;
    // Conversions through the layer's current matrix (rotation ignored); the
    // argument is never changed. A null layer is an error and gives (0, 0).
    Ref<c_Vector2> p_ScreenToLayer(const c_Vector2& p, const Ref<c_DrawLayer>& layer);
    Ref<c_Vector2> p_LayerToScreen(const c_Vector2& p, const Ref<c_DrawLayer>& layer);
    Ref<c_Vector2> p_ScreenSizeToLayer(const c_Vector2& s, const Ref<c_DrawLayer>& layer);
    Ref<c_Vector2> p_LayerSizeToScreen(const c_Vector2& s, const Ref<c_DrawLayer>& layer);
    // Strictly inside the canvas widened by margin (in layer units).
    bool p_IsOnscreen(const Ref<c_DrawLayer>& layer, const c_Vector2& p, float margin);
    bool p_IsOnscreen3(const std::string& layerName, const c_Vector2& p, float margin);
    bool p_IsOnscreen2(const c_Vector2& p, float margin);
    // The mouse position in the layer's coordinates.
    Ref<c_Vector2> p_CursorPos(const Ref<c_DrawLayer>& layer);
    Ref<c_Vector2> p_CursorPos2(const std::string& layerName);
    // Moves the camera so the layer point lands at the canvas centre.
    void p_CenterOn(const c_Vector2& p, const c_DrawLayer& layer);
    void p_CenterOn2(const c_Vector2& p, const std::string& layerName);

    static Ref<c_GlyphFont> m_LoadGlyphFont(const std::string& name);

private:
    void p_RebuildLayerOrder();
    // The layer's matrix copied into m_scratchMatrix.
    const std::vector<float>& p_ReadMatrix(const c_DrawLayer& layer);
    // The named layer; a missing one is framework misuse.
    const Ref<c_DrawLayer>& p_NeedLayer(const std::string& name) const;
};
