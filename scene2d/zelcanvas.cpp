/*
 * Keeps named draw layers, gives each a matrix from the camera, and renders them in priority
 * order. p_StartDraw rebuilds the matrices through p_ResetCanvas, and p_EndDraw replays the
 * layers, sending the lower ones through offscreen images when an effect is set. The coordinate
 * conversions read the matrix a layer has at that moment, so a camera change shows in them only
 * after the next p_ResetCanvas. m_layers owns the layers, while m_layerOrder holds only names that
 * are looked up again when rendering.
 */
#include "scene2d/zelcanvas.h"

#include <cmath>
#include <cstdlib>

#include "core/fatal.h"
#include "core/printlog.h"
#include "engine/app.h"
#include "engine/graphics2.h"
#include "engine/image2.h"
#include "engine/input.h"
#include "scene2d/cursor.h"
#include "scene2d/glyphfont.h"
#include "scene2d/shadereffect.h"

namespace {

// A distance sum of exactly 0 would divide by zero.
float nonZero(float d) { return d == 0.0f ? 0.01f : d; }

}  // namespace

Ref<c_ZelCanvas> c_ZelCanvas::m_new() {
    auto canvas = bb_New<c_ZelCanvas>();
    canvas->p_InitCanvas(nullptr);
    canvas->p_InitZelCanvas();
    return canvas;
}

// Drops earlier layers and order before adding the two standard ones, so it can also serve as a
// reset. Their matrices are first computed by the next p_ResetCanvas.
void c_ZelCanvas::p_InitZelCanvas() {
    bb_printlog_PrintLog("NEW ZELCANVAS");
    m_size->p_Set11(static_cast<float>(bb_app_DeviceWidth()), static_cast<float>(bb_app_DeviceHeight()));
    m_layers.clear();
    m_priorityList = c_PriorityList::m_new();
    m_layerOrder.clear();
    p_AddDrawLayer("main", 0, false, 1);
    p_AddDrawLayer("hud", 50, false, 1)->m_screenFixed = true;
}

Ref<c_DrawLayer> c_ZelCanvas::p_AddDrawLayer(const std::string& name, int32_t priority, bool isStatic, float zoom) {
    auto it = m_layers.find(name);
    if (it != m_layers.end()) {
        hostPrint("tried to re-add layer " + name);
        return it->second;
    }
    auto layer = c_DrawLayer::m_new(name, isStatic, bb_Self(this), priority, zoom);
    m_layers[name] = layer;
    if (!m_priorityList) m_priorityList = c_PriorityList::m_new();
    m_priorityList->p_AddAt(name, priority);
    p_RebuildLayerOrder();
    return layer;
}

Ref<c_DrawLayer> c_ZelCanvas::p_GetLayer(const std::string& name) const {
    auto it = m_layers.find(name);
    return it == m_layers.end() ? nullptr : it->second;
}

// Returns a reference into the map, so it is good only while the layer stays there. The last line
// relies on hostError not returning.
const Ref<c_DrawLayer>& c_ZelCanvas::p_NeedLayer(const std::string& name) const {
    auto it = m_layers.find(name);
    if (it == m_layers.end()) hostError("No draw layer named '" + name + "'");
    return it->second;
}

void c_ZelCanvas::p_RebuildLayerOrder() {
    m_layerOrder = m_priorityList ? m_priorityList->p_FlattenToStack() : std::vector<std::string>{};
}

// The scissor takes right and bottom edges, while the viewport takes a width and a height, hence
// the different arguments.
void c_ZelCanvas::p_SetSize(int32_t w, int32_t h) {
    m_size->p_Set11(static_cast<float>(w), static_cast<float>(h));
    const auto px = static_cast<int32_t>(m_position->p_x()), py = static_cast<int32_t>(m_position->p_y());
    p_SetScissor(px, py, px + w, py + h);
    p_SetViewport(px, py, w, h);
    p_SetProjection2d(m_position->p_x(), static_cast<float>(w), m_position->p_y(), static_cast<float>(h), -1, 1);
    p_ResetCanvas();
}

void c_ZelCanvas::p_SetPosition(int32_t x, int32_t y) {
    m_position->p_Set11(static_cast<float>(x), static_cast<float>(y));
    p_ResetCanvas();
}

void c_ZelCanvas::p_SetShader(const Ref<c_ShaderEffect>& effect) { m_effect = effect; }

void c_ZelCanvas::p_ResetCanvas() {
    p_ResetMatrix();
    p_Transform(1, 0, 0, 1, m_position->p_x(), m_position->p_y());
    for (auto& [name, layer] : m_layers) {
        c_DrawLayer& l = *layer;
        l.p_ResetMatrix();
        float s;
        float a;
        if (l.m_screenFixed) {
            const float d = nonZero(l.m_dist);
            l.p_Transform(1, 0, 0, 1, l.m_position->p_x(), l.m_position->p_y());
            s = l.m_zoom / d;
            a = l.m_rotation;
        } else {
            // World layers are placed around the canvas centre and shrink with distance. On an 800
            // wide canvas with distance sum 2, camera x -100, parallax, zoom and divisor 1 and
            // layer position 0, the shift is 400 - 50 = 350 and the scale 0.5, so layer x 100
            // lands at 350 + 50 = 400.
            const float d = nonZero(m_cameraDist + m_distOffset + l.m_dist);
            l.p_Transform(1, 0, 0, 1, m_size->p_x() * 0.5f, m_size->p_y() * 0.5f);
            l.p_Transform(1, 0, 0, 1, (m_camera->p_x() + l.m_position->p_x()) * l.m_parallax->p_x() / d,
                          (m_camera->p_y() + l.m_position->p_y()) * l.m_parallax->p_y() / d);
            // A negative distance counts as 0.01 here, so it cannot flip the sign of the scale.
            s = l.m_zoom / ((d > 0 ? d : 0.01f) * l.m_scaleDivisor);
            a = m_cameraRotation + l.m_rotation;
        }
        l.p_Transform(s, 0, 0, s, 0, 0);
        l.p_Rotate(a);
        l.p_PushMatrix();
    }
}

// Static layers skip p_Reset, so they are not emptied each frame; the others have to be painted
// anew.
void c_ZelCanvas::p_StartDraw() {
    p_ResetCanvas();
    for (auto& [name, layer] : m_layers) {
        if (!layer->m_static) layer->p_Reset();
        layer->p_SetColor2(1, 1, 1, 1);
    }
}

void c_ZelCanvas::p_RenderLayer(const Ref<c_DrawLayer>& layer) {
    if (!layer || layer->m_hidden) return;
    if (!layer->m_static) {
        p_RenderDrawList(layer);
        return;
    }
    // A static layer is not painted again each frame, so its current matrix is handed over at
    // rendering time.
    const c_DrawLayer& l = *layer;
    p_RenderDrawList2(layer, l.m__tx, l.m__ty, std::asin(l.m__iy) / bb_graphics2_D2R, l.m__ix, l.m__jy);
}

// Without an effect, one pass renders every layer. With one, layers up to its priority go into the
// source image, the effect writes the output image, that image is drawn to the real target, and
// the remaining layers follow on top. With effect priority 25, "main" (0) is processed and "hud"
// (50) stays untouched.
void c_ZelCanvas::p_EndDraw() {
    if (m_layerOrder.empty()) p_RebuildLayerOrder();
    const int32_t effectPriority = m_effect ? m_effect->m_priority : 0;
    if (m_effect) {
        const auto w = static_cast<int32_t>(m_size->p_x()), h = static_cast<int32_t>(m_size->p_y());
        auto fits = [&](const Ref<c_Image2>& image) {
            return image && image->p_Width() == w && image->p_Height() == h;
        };
        if (!fits(m_effectSource)) m_effectSource = c_Image2::m_new(w, h, 0, 0, c_Texture::FILTER);
        if (!fits(m_effectOutput)) m_effectOutput = c_Image2::m_new(w, h, 0, 0, c_Texture::FILTER);
        if (m_effectSource && m_effectOutput) {
            // The frame goes back where it was headed (the window, or an
            // image such as the screenshot's).
            const Ref<c_Object> target = m__image ? std::static_pointer_cast<c_Object>(m__image)
                                                  : std::static_pointer_cast<c_Object>(m__texture);
            p_SetRenderTarget(m_effectSource);
            for (const auto& name : m_layerOrder) {
                const Ref<c_DrawLayer>& layer = p_NeedLayer(name);
                // Stopping here is right only because m_layerOrder ascends by priority.
                if (layer->m_priority > effectPriority) break;
                p_RenderLayer(layer);
            }
            m_effect->p_Render3(m_effectSource, m_effectOutput);
            // Flushed while the offscreen image is still the target, so nothing queued for it ends
            // up in the frame.
            p_FlushPrims();
            p_SetRenderTarget(target);
            p_DrawImage4(m_effectOutput, 0, 0);
        } else {
            // A canvas of no size has nothing to run the effect over.
            bb_printlog_PrintError(
                true, "no offscreen images for a canvas of " + std::to_string(w) + " x " + std::to_string(h));
            m_effectSource = m_effectOutput = nullptr;
        }
    }
    // The images were set to null if either could not be made; all layers are then drawn directly,
    // without the effect, instead of losing the lower ones.
    const bool allLayers = !m_effect || !m_effectSource;
    for (const auto& name : m_layerOrder) {
        const Ref<c_DrawLayer>& layer = p_NeedLayer(name);
        if (allLayers || layer->m_priority > effectPriority) p_RenderLayer(layer);
    }
    p_Flush();
}

float c_ZelCanvas::p_GetLayerDist(const c_DrawLayer& layer) const { return m_cameraDist + m_distOffset + layer.m_dist; }

float c_ZelCanvas::p_GetLayerTotalScale(const c_DrawLayer& layer, float d) const {
    // Zoom 2 at distance 4 with divisor 1 gives 0.5. The second test on d covers a distance sum
    // that is itself zero or negative.
    if (d <= 0) d = p_GetLayerDist(layer);
    return layer.m_zoom / ((d > 0 ? d : 0.01f) * layer.m_scaleDivisor);
}

// The result refers to the one shared scratch buffer, so the next call overwrites it; use the
// values before reading another layer.
const std::vector<float>& c_ZelCanvas::p_ReadMatrix(const c_DrawLayer& layer) {
    layer.p_GetMatrix(m_scratchMatrix);
    return m_scratchMatrix;
}

// Undoes the layer matrix: canvas origin and translation come off first, then the scale is divided
// out. With scale 0.5, translation 350 and the origin at 0, screen x 400 gives (400 - 350) / 0.5 =
// 100.
Ref<c_Vector2> c_ZelCanvas::p_ScreenToLayer(const c_Vector2& p, const Ref<c_DrawLayer>& layer) {
    if (bb_printlog_PrintError(!layer, "null layer given to screenToLayer")) return bb_New<c_Vector2>(0.0f, 0.0f);
    const auto& m = p_ReadMatrix(*layer);
    return bb_New<c_Vector2>((p.p_x() - m_position->p_x() - m[4]) / m[0], (p.p_y() - m_position->p_y() - m[5]) / m[3]);
}

Ref<c_Vector2> c_ZelCanvas::p_LayerToScreen(const c_Vector2& p, const Ref<c_DrawLayer>& layer) {
    const auto& m = p_ReadMatrix(*layer);
    return bb_New<c_Vector2>(std::fabs(m[0]) * p.p_x() + m[4] + m_position->p_x(),
                             std::fabs(m[3]) * p.p_y() + m[5] + m_position->p_y());
}

// Sizes use the scale only; translation and canvas origin do not apply to them.
Ref<c_Vector2> c_ZelCanvas::p_ScreenSizeToLayer(const c_Vector2& s, const Ref<c_DrawLayer>& layer) {
    const auto& m = p_ReadMatrix(*layer);
    return bb_New<c_Vector2>(s.p_x() / m[0], s.p_y() / m[3]);
}

Ref<c_Vector2> c_ZelCanvas::p_LayerSizeToScreen(const c_Vector2& s, const Ref<c_DrawLayer>& layer) {
    const auto& m = p_ReadMatrix(*layer);
    return bb_New<c_Vector2>(std::fabs(m[0]) * s.p_x(), std::fabs(m[3]) * s.p_y());
}

bool c_ZelCanvas::p_IsOnscreen(const Ref<c_DrawLayer>& layer, const c_Vector2& p, float margin) {
    // Asked for every sprite drawn, so the point is mapped here rather than
    // through p_LayerToScreen, which makes a new vector.
    const auto& mat = p_ReadMatrix(*layer);
    const float qx = std::fabs(mat[0]) * p.p_x() + mat[4] + m_position->p_x();
    const float qy = std::fabs(mat[3]) * p.p_y() + mat[5] + m_position->p_y();
    // The margin is converted to pixels with the horizontal scale for both axes: margin 20 at
    // scale 0.5 widens an 800 pixel canvas to -10..810.
    const float m = std::fabs(m_scratchMatrix[0]) * margin;
    return -m < qx && qx < m_size->p_x() + m && -m < qy && qy < m_size->p_y() + m;
}

bool c_ZelCanvas::p_IsOnscreen3(const std::string& layerName, const c_Vector2& p, float margin) {
    return p_IsOnscreen(p_NeedLayer(layerName), p, margin);
}

bool c_ZelCanvas::p_IsOnscreen2(const c_Vector2& p, float margin) {
    return p_IsOnscreen(p_NeedLayer("hud"), p, margin);
}

// A cursor object, when there is one, takes precedence over the raw mouse position.
Ref<c_Vector2> c_ZelCanvas::p_CursorPos(const Ref<c_DrawLayer>& layer) {
    c_Vector2 mouse;
    if (c_Cursor::m_main) {
        mouse.p_Copy(*c_Cursor::m_main->m_position);
    } else {
        mouse.p_Set11(bb_input_MouseX(), bb_input_MouseY());
    }
    return p_ScreenToLayer(mouse, layer);
}

// An unknown name yields a null layer, which p_ScreenToLayer reports and answers with (0, 0),
// rather than the hard error of p_NeedLayer.
Ref<c_Vector2> c_ZelCanvas::p_CursorPos2(const std::string& layerName) { return p_CursorPos(p_GetLayer(layerName)); }

// Divides by parallax because p_ResetCanvas multiplies by it, so neither factor may be 0. Zoom is
// included because the camera shift is applied before scaling: point 100 at zoom 2 and parallax
// 0.5 gives camera -400, and at distance 1 a shift of -200 that cancels 100 * 2.
void c_ZelCanvas::p_CenterOn(const c_Vector2& p, const c_DrawLayer& layer) {
    m_camera->p_Set11(-(p.p_x() * layer.m_zoom / layer.m_parallax->p_x()),
                      -(p.p_y() * layer.m_zoom / layer.m_parallax->p_y()));
}

void c_ZelCanvas::p_CenterOn2(const c_Vector2& p, const std::string& layerName) {
    p_CenterOn(p, *p_NeedLayer(layerName));
}

Ref<c_GlyphFont> c_ZelCanvas::m_LoadGlyphFont(const std::string& name) {
    return bb_glyphfont_LoadGlyphFont(m_loadedFonts, m_fontPath, name);
}
