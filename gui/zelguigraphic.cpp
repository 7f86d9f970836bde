/*
 * Implements three picture widgets: a raster image, a vector drawing and an animated GIF. Each
 * loads its file through checkedDataPath, takes its element size from what was loaded, and at draw
 * time moves its sprite or player to the middle of the box given by p_GetDrawPos, apart from sheet
 * cells, which are placed by their corner. The image and the vector drawing also draw their own
 * button straight after the picture. A widget with nothing loaded stays in its list and draws
 * nothing.
 */
#include "gui/zelguigraphic.h"

#include <cmath>

#include "core/printlog.h"
#include "engine/data.h"
#include "engine/image2.h"
#include "gui/zelguibutton.h"
#include "scene2d/asset.h"
#include "scene2d/drawlayer.h"
#include "scene2d/functions.h"
#include "scene2d/gif.h"
#include "scene2d/gifplayer.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"

namespace {

// The path when it names a file inside the data folder, else "" (logged by
// the checked join).
std::string checkedDataPath(const std::string& path) { return bb_data_JoinChecked("", path); }

}  // namespace

// ---------------------------------------------------------------- image

Ref<c_ZelGuiGraphic> c_ZelGuiGraphic::m_new(const std::string& path, float x, float y, float scale, t_GuiList* list) {
    auto graphic = m_new2();
    graphic->p_SetPosition2(x, y);
    // The scale must be in place before the image, because setting the image computes the element
    // size from it.
    graphic->m_scale = scale;
    graphic->p_SetImage2(path);
    if (list) list->push_back(graphic);
    return graphic;
}

Ref<c_ZelGuiGraphic> c_ZelGuiGraphic::m_new2() { return bb_New<c_ZelGuiGraphic>(); }

void c_ZelGuiGraphic::p_SetImage2(const std::string& path) {
    if (path.empty()) return;
    const std::string png = bb_functions_StripExt(path) + ".png";
    // Asking for the current image again returns here, so repeated calls do not build a new
    // sprite. A path refused below leaves the former image and m_imagePath as they were.
    if (png == m_imagePath) return;
    if (checkedDataPath(png).empty()) return;
    p_SetImage(c_GraphicSprite::m_new(png, nullptr));
    m_imagePath = png;
}

void c_ZelGuiGraphic::p_SetImage(const Ref<c_GraphicSprite>& sprite) {
    if (sprite == m_sprite) return;
    m_sprite = sprite;
    p_UpdateSize();
}

// The angle is kept in the sprite alone: without an image the call has no effect, and a sprite set
// later does not take the angle over.
void c_ZelGuiGraphic::p_SetRotation(float degrees) {
    if (m_sprite) m_sprite->p_SetRotate(degrees);
}

void c_ZelGuiGraphic::p_Resize3(float scale) {
    m_scale = scale;
    p_UpdateSize();
}

// A 64 by 32 sprite at scale 0.5 gives an element of 32 by 16. m_appliedScale remembers the scale
// used, which lets p_Update2 notice when m_scale was written directly instead of through
// p_Resize3.
void c_ZelGuiGraphic::p_UpdateSize() {
    if (!m_sprite) return;
    m_size->p_Set11(m_sprite->m_size->p_x() * m_scale, m_sprite->m_size->p_y() * m_scale);
    m_appliedScale = m_scale;
}

void c_ZelGuiGraphic::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (m_scale != m_appliedScale && m_sprite) p_UpdateSize();
    c_ZelGuiElement::p_Update2(canvas);
    if (m_button) m_button->m_drawnByShape = true;
}

void c_ZelGuiGraphic::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    // Delayed images queue at the back, after the delayed labels.
    if (m_delayDraw && !m_deferred) {
        c_ZelGui::m_AddToDelayedMediaList(bb_Self<c_ZelGuiElement>(this), false);
        // The flag tells the two calls of a frame apart: the first only queues the element, the
        // second, from the delayed list, clears the flag and draws. Without it the second call
        // would queue the element again.
        m_deferred = true;
        return;
    }
    m_deferred = false;
    const float f = p_GetFade();
    if (f <= 0 || !m_sprite) return;
    Ref<c_Vector2> at = p_GetDrawPos();
    p_ApplyColor2(layer);
    // The image sprite sets the layer colour itself: it draws in the
    // element's colour, blended toward the tint by the tint's alpha.
    const float t = m_tint->m_alpha;
    // With tint alpha 0.25, a tint red of 1 over an element red of 0.2 gives 0.25 + 0.15 = 0.4.
    if (t > 0) {
        m_sprite->m_color->p_Set15(m_tint->p_r() * t + m_color->p_r() * (1 - t),
                                   m_tint->p_g() * t + m_color->p_g() * (1 - t),
                                   m_tint->p_b() * t + m_color->p_b() * (1 - t));
    } else {
        m_sprite->m_color->p_Set15(m_color->p_r(), m_color->p_g(), m_color->p_b());
    }
    // In slide mode the fade shows as movement, so the element's alpha stays whole; in alpha mode
    // 0.8 at fade 0.5 becomes 0.4.
    m_sprite->m_color->m_alpha = m_fadeMode == bb_zelgui::FADE_ALPHA ? m_color->m_alpha * f : m_color->m_alpha;
    const float w = m_size->p_x(), h = m_size->p_y();
    if (std::dynamic_pointer_cast<c_ImageSheeted>(m_sprite->m_image)) {
        // A cell of a packed sheet draws from its corner, not its centre.
        if (m_centered) {
            m_sprite->p_SetTranslate(at->p_x(), at->p_y());
        } else {
            m_sprite->p_SetTranslate(at->p_x() + (w - m_sprite->m_size->p_x()) / 2,
                                     at->p_y() + (h - m_sprite->m_size->p_y()) / 2);
        }
    } else {
        // Other images are placed by their centre: a left edge of 100 and a width of 32 give 116.
        m_sprite->p_SetTranslate(at->p_x() + w / 2, at->p_y() + h / 2);
    }
    m_sprite->p_SetScale(m_scale);
    m_sprite->p_Draw6(layer, true);
    if (m_button) m_button->p_Draw4(layer);
}

void c_ZelGuiGraphic::p_Draw4(const Ref<c_DrawLayer>& layer) {
    // Set here as well as in p_Update2, so that a button attached since the last update is already
    // marked when it is drawn.
    if (m_button) m_button->m_drawnByShape = true;
    c_ZelGuiElement::p_Draw4(layer);
}

// ---------------------------------------------------------------- vector drawing

Ref<c_ZelGuiSVG> c_ZelGuiSVG::m_new(const std::string& path, const std::string& spriteName, float x, float y,
                                    float scale, t_GuiList* list) {
    auto svg = m_new3();
    svg->p_SetPosition2(x, y);
    svg->p_SetImage3(path, spriteName, scale);
    if (list) list->push_back(svg);
    return svg;
}

Ref<c_ZelGuiSVG> c_ZelGuiSVG::m_new2(const Ref<c_PolySprite>& sprite, float x, float y, t_GuiList* list) {
    auto svg = m_new3();
    svg->p_SetPosition2(x, y);
    svg->p_SetImage4(sprite);
    if (list) list->push_back(svg);
    return svg;
}

Ref<c_ZelGuiSVG> c_ZelGuiSVG::m_new3() { return bb_New<c_ZelGuiSVG>(); }

void c_ZelGuiSVG::p_SetImage3(const std::string& path, const std::string& spriteName, float scale) {
    if (bb_printlog_PrintError(path.empty(), "tried to set gui element to an empty svg path")) return;
    m_svgPath = path;
    // A failed load stores null over the former sprite, so the element draws nothing until another
    // drawing is set.
    m_sprite = p_LoadSpriteFromSVG(path, spriteName, scale);
}

void c_ZelGuiSVG::p_SetImage4(const Ref<c_PolySprite>& sprite) {
    if (bb_printlog_PrintError(!sprite, "tried to set gui element to a null svg")) return;
    m_svgPath = m_MANUAL_PATH;
    m_sprite = sprite;
    m_size->p_Copy(*sprite->m_size);
}

// Returns null when the path is refused, the file gives no drawing or no sprites come out of it.
// As a side effect it sets m_size once the drawing is loaded.
Ref<c_PolySprite> c_ZelGuiSVG::p_LoadSpriteFromSVG(const std::string& path, const std::string& spriteName,
                                                   float scale) {
    const std::string file = checkedDataPath(bb_functions_StripExt(path) + ".svg");
    if (file.empty()) return nullptr;
    Ref<c_SVG> svg = c_Asset::m_svg(file, 0.5f, 0.5f);
    if (!svg) return nullptr;
    m_size->p_Set11(svg->m_width, svg->m_height);
    std::vector<Ref<c_PolySprite>> sprites = bb_sprites_MakeSpriteStackFromSVG(svg, spriteName, scale);
    if (sprites.empty()) return nullptr;
    // The first sprite becomes the root and the others its children in stack order, so one draw
    // call covers them all. The root's size is updated after the last child has joined.
    Ref<c_PolySprite> root = sprites.front();
    for (size_t i = 1; i < sprites.size(); ++i) root->p_AddChild4(sprites[i]);
    root->p_UpdateSize();
    return root;
}

void c_ZelGuiSVG::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiElement::p_Update2(canvas);
    if (m_button) m_button->m_drawnByShape = true;
}

void c_ZelGuiSVG::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    const float f = p_GetFade();
    if (f <= 0 || !m_sprite) return;
    p_ApplyColor2(layer);
    if (m_fadeMode == bb_zelgui::FADE_ALPHA) m_sprite->m_color->m_alpha = f * m_color->m_alpha;
    Ref<c_Vector2> at = p_GetDrawPos();
    float x = at->p_x() + m_size->p_x() / 2, y = at->p_y() + m_size->p_y() / 2;
    // Moves the sprite back by its scaled centre so that this centre meets the middle of the
    // element: with middle 100, centre 10 and scale 2, x becomes 80, and 80 + 10 * 2 is 100 again.
    if (m_centerOnBounds) {
        x -= m_sprite->m_centerX * m_sprite->p_scale();
        y -= m_sprite->m_centerY * m_sprite->p_scale();
    }
    m_sprite->p_SetTranslate(x, y);
    m_sprite->p_Draw6(layer, true);
    if (m_button) m_button->p_Draw4(layer);
}

void c_ZelGuiSVG::p_Draw4(const Ref<c_DrawLayer>& layer) {
    if (m_button) m_button->m_drawnByShape = true;
    c_ZelGuiElement::p_Draw4(layer);
}

// ---------------------------------------------------------------- GIF

Ref<c_ZelGuiGif> c_ZelGuiGif::m_new(const std::string& path, float x, float y, bool loadNow, t_GuiList* list) {
    auto gif = m_new2();
    gif->p_SetPosition2(x, y);
    gif->m_gifPath = path;
    // The empty path stands for m_gifPath. Without loadNow the first enabled draw loads the file,
    // and the element's size stays 0 by 0 until then.
    if (loadNow) gif->p_SetGif("");
    if (list) list->push_back(gif);
    return gif;
}

Ref<c_ZelGuiGif> c_ZelGuiGif::m_new2() { return bb_New<c_ZelGuiGif>(); }

void c_ZelGuiGif::p_SetGif(const std::string& path) {
    const std::string name = path.empty() ? m_gifPath : path;
    if (name.empty()) return;
    bb_printlog_PrintLog("loading gif : '" + name);
    const std::string file = checkedDataPath(name);
    Ref<c_GIF> gif = file.empty() ? nullptr : c_GifReader::m_new()->p_LoadGif(file);
    // A GIF without frames has nothing to show and no size to divide by:
    // it counts as a failed load.
    if (!gif || gif->p_GetNumberOfFrames() == 0 || gif->m_width <= 0 || gif->m_height <= 0) {
        bb_printlog_PrintError(true, "could not load gif '" + name + "'");
        // Forgetting the path keeps p_DrawElement from trying the same file again at every draw. A
        // GIF loaded earlier stays in place, since m_gif and m_player are replaced only after the
        // checks.
        m_gifPath = "";
        return;
    }
    m_gif = gif;
    m_player = c_GIFPlayer::m_new(gif);
    // The new player has not been started, so the next draw must call p_Play on it.
    m_started = false;
    m_size->p_Set11(static_cast<float>(gif->m_width), static_cast<float>(gif->m_height));
}

void c_ZelGuiGif::p_Update2(const Ref<c_ZelCanvas>& canvas) { c_ZelGuiElement::p_Update2(canvas); }

void c_ZelGuiGif::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    if (!p_IsEnabled()) return;
    if (!m_gif) p_SetGif("");
    if (!m_player) return;
    p_ApplyColor2(layer);
    Ref<c_Vector2> at = p_GetDrawPos();
    const float cx = at->p_x() + m_size->p_x() / 2, cy = at->p_y() + m_size->p_y() / 2;
    if (!m_started) {
        // The player times its frames on the frame clock.
        m_player->p_Play();
        m_started = true;
    }
    // The centre is cut to whole pixels: a left edge of 10 and a width of 25 give 22.5, drawn at
    // 22.
    m_player->p_Draw9(layer, std::trunc(cx), std::trunc(cy), m_speed, -1);
}
