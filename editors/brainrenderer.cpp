/*
 * Paints one ganglion in its own coordinates, back to front: the background hexagon, tile marks,
 * then the lines and pictures of the pieces standing on its tiles. m_DrawBrain sets up the matrix
 * and runs these stages; the simplified mode leaves out the frame, the tile marks, the synapses
 * and the labels. m_DrawBiology turns voltage and grow timers into colour, width and scale, which
 * m_DrawConnection and m_DrawBiobit apply. The layer's current colour is shared state as well:
 * connections read their symbol tint from it and labels their alpha, so it has to be set before
 * those calls.
 */
#include "editors/brainrenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/synapse.h"
#include "scene2d/asset.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/polygon.h"
#include "scene2d/sprite.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"
#include "scene2d/zellight.h"
#include "shell/globals.h"
#include "shell/options.h"

namespace {

const std::string kSmallFont = "devarorav_small";
const std::string kOptoBlue = "gfx/brain/opto_blue.png";
const std::string kOptoYellow = "gfx/brain/opto_yellow.png";

std::vector<Ref<c_PolySprite>> spritesOf(const std::string& path) {
    return bb_sprites_MakeSpriteStackFromSVG(c_Asset::m_svg(path, 0.5f, 0.5f), "", 1.0f);
}

void placeSprite(c_ZelSprite& s, float x, float y, float angle, float scale) {
    s.p_SetTranslate(x, y);
    s.p_SetRotate(angle);
    s.p_SetScale(scale);
}

// Passing this test means m_tile, m_cell and the tile's ganglion are all set, which is why
// m_DrawBiology dereferences them without checking again.
bool onTile(const c_Biobit* b) { return b && !b->m_dead && b->m_tile && b->m_cell && b->m_tile->p_ganglion(); }

}  // namespace

// Runs on every m_DrawBrain call but works only once. The flag is raised before anything loads, so
// a picture that failed to load is not tried again until m_Reset lowers the flag.
void c_BrainRenderer::m_InitRenderer() {
    if (m_initialized) return;
    m_initialized = true;
    m_exciteSprites = spritesOf("gfx/brain/excite.svg");
    m_inhibitSprites = spritesOf("gfx/brain/inhibit.svg");
    m_modulateSprites = spritesOf("gfx/brain/modulate.svg");
    m_frameSprites = spritesOf("gfx/brain/frame.svg");
    m_looseEndSprites = spritesOf("gfx/brain/loose_end.svg");
    m_hexSprite = c_PolySprite::m_new();
    m_hexSprite->p_Init7(c_Polygon::m_CreateVertices(bb_hexes_hexToPixel, 6, 90));
    // Set back to the default before the option is read, so a rebuild after m_Reset drops an
    // earlier option colour.
    m_COLOR_ACTIVATION = c_Vector3::m_new2(1.0f, 0.9f, 0.3f);
    if (c_Options::m_main && c_Options::m_Check("trans_pride")) {
        auto pink = c_ZelColor::m_new5(bb_globals_GUI_TRANS_PINK);
        // The factor 1.5 can lift a component above 1. m_DrawBiobit clamps the tint, but the
        // unclamped red still feeds the width and size formulas.
        m_COLOR_ACTIVATION = c_Vector3::m_new2(pink->p_r() * 1.5f, pink->p_g() * 1.5f, pink->p_b() * 1.5f);
    }
    m_optogeneticLight = c_ZelLight::m_Create("hugeblue");
    if (m_optogeneticLight) m_optogeneticLight->m_properties["scale"] = 80.0f;
}

// Lowering m_initialized makes the next m_DrawBrain load everything again. Clearing the two caches
// also gives failed cell graphics a new try and lets bad names be logged once more.
// m_COLOR_ACTIVATION can stay, as m_InitRenderer assigns it anew.
void c_BrainRenderer::m_Reset() {
    m_initialized = false;
    m_exciteSprites.clear();
    m_inhibitSprites.clear();
    m_modulateSprites.clear();
    m_frameSprites.clear();
    m_looseEndSprites.clear();
    m_hexSprite = nullptr;
    m_optogeneticLight = nullptr;
    m_cellSpriteMap.clear();
    m_reportedNames.clear();
}

// Looks up by the name without its folder, so two paths ending in the same file name share one
// sprite. Failures are stored as null and returned from the cache like any hit, so callers must
// check the result. The sprite returned is the shared one, not a copy.
Ref<c_PolySprite> c_BrainRenderer::m_LoadCellGraphic(const std::string& name) {
    const std::string bare = bb_functions_StripDir(name);
    auto it = m_cellSpriteMap.find(bare);
    if (it != m_cellSpriteMap.end()) return it->second;
    const std::string failed = "Cell graphic: could not create svg object for " + bare;
    Ref<c_SVG> svg = c_Asset::m_svg(m_CELL_FOLDER + bare, 0.5f, 0.5f);
    if (!svg || svg->m_layers.empty()) {
        m_cellSpriteMap[bare] = nullptr;
        bb_printlog_PrintLog(failed);
        return nullptr;
    }
    // Scales by the mean of width and height, so graphics of different proportions look about
    // equally large: 40 by 60 has mean 50 and gets 28.5 / 50 = 0.57. A graphic without size keeps
    // scale 1 instead of dividing by zero.
    const float mean = (svg->m_width + svg->m_height) * 0.5f;
    const float scale = mean > 0.0f ? m_CELL_SIZE / mean : 1.0f;
    std::vector<Ref<c_PolySprite>> base;
    if (svg->m_layers.count("base")) base = bb_sprites_MakeSpriteStackFromSVG(svg, "base", scale);
    if (base.empty()) {
        bb_printlog_PrintLog("Cell graphic: missing base layer for " + bare);
        m_cellSpriteMap[bare] = nullptr;
        bb_printlog_PrintLog(failed);
        return nullptr;
    }
    Ref<c_PolySprite> sprite = base.front();
    // The design layer is optional. Its sprites become children of the base, and m_DrawBiobit
    // relies on that to fade them along with it while leaving their own colours alone.
    if (svg->m_layers.count("design"))
        for (const Ref<c_PolySprite>& d : bb_sprites_MakeSpriteStackFromSVG(svg, "design", scale))
            sprite->p_AddChild4(d);
    m_cellSpriteMap[bare] = sprite;
    return sprite;
}

// Maps the smoothed voltage linearly from -80..10 to 0..1, so -35 gives 0.5, and clamps what lies
// outside. Ablation is tested first and silences the piece whatever its voltage. An axon whose
// cell does not simulate axons bypasses the voltage and shows only its spike flash.
float c_BrainRenderer::m_Activation(const c_Biobit& b) {
    if (b.m_cell && b.m_cell->m_ablated) return 0.0f;
    if (b.m_type == c_BiobitType::m_AXON && b.m_cell && !b.m_cell->m_simulateAxons)
        return b.m_spikeFlash > 0 ? 0.6f : 0.0f;
    return std::clamp((b.m_smoothedVoltage + 80.0f) / 90.0f, 0.0f, 1.0f);
}

// The square root makes growth fast at first: with 75 of 100 remaining it is already 0.5. An
// unfired timer without a duration returns 0 before the division could fail.
float c_BrainRenderer::m_Growth(const c_Timer* timer) {
    if (!timer || timer->m_fired) return 1.0f;
    if (timer->m_duration <= 0) return 0.0f;
    const float f = 1.0f - static_cast<float>(timer->m_remaining) / static_cast<float>(timer->m_duration);
    return std::sqrt(std::clamp(f, 0.0f, 1.0f));
}

// Gives 1 for the piece at index 0, 0.5 for index 1 and 0.25 from index 2 on, so lines of deeper
// pieces stay faint but visible.
float c_BrainRenderer::m_LineAlpha(int32_t d) { return d == 0 ? 1.0f : std::max(1.0f - 0.5f * d, 0.25f); }

// Growth multiplies the strength-based size, so a symbol starts at nothing and reaches full size
// at growth 1.
float c_BrainRenderer::m_SymbolScale(float strength, float growth) {
    return bb_maths_ThreePartInterpolate(strength, 0.25f, 1.0f, 2.5f, 0.75f, 1.0f, 1.5f) * growth;
}

// Growth enters twice. As m_Growth returns a square root, its square is the elapsed share of the
// timer, and the line thickens evenly over time. Growth 0.5 at width 1 gives 5 * 0.25 = 1.25, or 5
// when simplified.
float c_BrainRenderer::m_Thickness(float growth, float width, bool simplified) {
    float t = 5.0f * growth * width;
    if (simplified) t *= 4.0f;
    if (growth != 1.0f) t *= growth;
    return t;
}

// All early returns come before p_PushMatrix, which keeps push and pop paired. A null ganglion is
// reported as an error, while a null layer or a frozen brain just draws nothing.
void c_BrainRenderer::m_DrawBrain(const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>& ganglion,
                                  const c_Vector2& offset, float scale, float angle, bool simplified) {
    if (!ganglion) {
        bb_printlog_PrintError(true, "Can't draw null ganglion!");
        return;
    }
    if (!layer) return;
    Ref<c_Brain> brain = ganglion->p_brain();
    if (brain && brain->m_frozen) return;
    m_InitRenderer();
    layer->p_PushMatrix();
    layer->p_Translate(offset.p_x(), offset.p_y());
    layer->p_Rotate(angle);
    layer->p_Scale(scale, scale);
    // Tested after the matrix is set, with the ganglion's centre as origin. The pop stays outside
    // the branch so the layer's matrix is restored even when nothing was drawn.
    if (bb_sprite_IsOnscreen(layer, *c_Vector2::m_new2(0, 0), m_VISIBLE_RADIUS)) {
        m_DrawBackgroundHex(layer, ganglion, simplified);
        if (!simplified) m_DrawDots(layer, ganglion);
        m_DrawBiology(layer, ganglion, simplified);
    }
    layer->p_PopMatrix();
}

void c_BrainRenderer::m_DrawBackgroundHex(const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>& ganglion,
                                          bool simplified) {
    if (!simplified) {
        Ref<c_Brain> brain = ganglion->p_brain();
        const int32_t light = brain ? brain->m_optogeneticLight : c_Brain::m_LIGHT_NONE;
        if (m_optogeneticLight && (light == c_Brain::m_LIGHT_BLUE || light == c_Brain::m_LIGHT_YELLOW)) {
            // The light may come without a colour object, so one is made before its value is set;
            // later draws reuse it.
            if (!m_optogeneticLight->m_color) m_optogeneticLight->m_color = c_ZelColor::m_new4();
            m_optogeneticLight->m_color->p_Set18(light == c_Brain::m_LIGHT_BLUE ? bb_globals_GUI_OPTO_BLUE
                                                                                : bb_globals_GUI_OPTO_YELLOW);
            m_optogeneticLight->p_Draw(layer, *c_Vector2::m_new2(0, 0), 0.0f, 1.0f);
        }
        for (const Ref<c_PolySprite>& s : m_frameSprites) {
            placeSprite(*s, 0, 0, 0, 1.0f / 1.05f);
            s->p_Draw6(layer, true);
        }
    }
    layer->p_SetAlpha(0.83f);
    m_hexSprite->m_color->p_Set17(*ganglion->p_GetColor2());
    m_hexSprite->m_color->m_alpha = 0.83f;
    // The same hexagon marks single tiles in m_DrawDots. Here it is turned by 30 degrees and
    // enlarged to stand behind the whole ganglion, so each use must place it afresh.
    placeSprite(*m_hexSprite, 0, 0, 30, 11.64f);
    m_hexSprite->p_Draw6(layer, false);
}

void c_BrainRenderer::m_DrawDots(const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>& ganglion) {
    // Puts the layer back to opaque white, since m_DrawBackgroundHex leaves its alpha at 0.83.
    layer->p_SetColor2(1, 1, 1, 1);
    for (const Ref<c_HexTile>& t : ganglion->m_tiles) {
        Ref<c_Vector2> p = c_Ganglion::m_TilePixelPosition(*t->m_position);
        const bool corner = std::find(ganglion->m_cornerSlots.begin(), ganglion->m_cornerSlots.end(), t) !=
                            ganglion->m_cornerSlots.end();
        if (t->m_highlighted) {
            if (t->m_highlightColor) m_hexSprite->m_color->p_Set17(*t->m_highlightColor);
            m_hexSprite->m_color->m_alpha = 1.0f;
            // The highlight pulses with the shared rotator: at 0.5 the scale is 1.15, and 1.265 on
            // a corner slot.
            float s = 1.05f + 0.2f * c_Rotator::m_mediumPlus;
            if (corner) s *= 1.1f;
            placeSprite(*m_hexSprite, p->p_x(), p->p_y(), 0, s);
            m_hexSprite->p_Draw6(layer, false);
        }
        if (corner)
            for (const Ref<c_PolySprite>& s : m_looseEndSprites) {
                placeSprite(*s, p->p_x(), p->p_y(), 0, 0.35f);
                s->p_Draw6(layer, true);
            }
        if (t->m_marked) {
            layer->p_SetColor2(1, 1, 1, 1);
            layer->p_DrawCircle(p->p_x(), p->p_y(), 6.0f);
        }
    }
}

// Each piece draws its lines first and its picture after them, so its own lines never cover it. A
// connection call paints only the half from this piece to the midpoint; the other half appears
// when the partner lists this piece in turn, in the partner's own colour.
void c_BrainRenderer::m_DrawBiology(const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>& ganglion, bool simplified) {
    layer->p_SetColor2(1, 1, 1, 1);
    for (const Ref<c_HexTile>& t : ganglion->m_tiles) {
        const std::vector<c_Biobit*> bits = t->m_biobits;
        // Counts down so that index 0 is drawn last and lies on top of the tile's stack, matching
        // m_LineAlpha, which gives it the strongest lines.
        for (int32_t d = static_cast<int32_t>(bits.size()) - 1; d >= 0; --d) {
            c_Biobit* b = bits[d];
            if (!onTile(b) || b->m_hidden || b->m_hiddenThisFrame) continue;
            const float a = m_Activation(*b);
            const float r = m_COLOR_ACTIVATION->m_v[0] * a, g = m_COLOR_ACTIVATION->m_v[1] * a,
                        bl = m_COLOR_ACTIVATION->m_v[2] * a;
            const float growth = m_Growth(b->m_growTimer.get());
            Ref<c_Vector2> own = c_Ganglion::m_TilePixelPosition(*t->m_position);
            if (!b->m_connections.empty() && !b->m_cell->m_ablated) {
                // Width rises with the red part of the activation colour: 0.93 squared, about
                // 0.86, at rest and 1.13 squared, about 1.28, at red 1.
                const float w = (r / 5.0f + 0.93f) * (r / 5.0f + 0.93f);
                const float alpha = m_LineAlpha(d);
                for (c_Biobit* o : b->m_connections) {
                    if (!onTile(o) || o->m_hidden || o->m_tile->p_ganglion() != ganglion) continue;
                    layer->p_SetColor2(r, g, bl, alpha);
                    Ref<c_Vector2> other = c_Ganglion::m_TilePixelPosition(*o->m_tile->m_position);
                    m_DrawConnection(layer, *own, *other, b->m_type, m_NO_SYMBOL, growth, w, 1.0f, simplified);
                }
                if (!simplified)
                    for (const Ref<c_Synapse>& s : b->m_synapses) {
                        // m_postBiobit is a plain pointer, so it is used only while m_postRef
                        // shows that the target still exists.
                        c_Biobit* post = s->m_postRef.expired() ? nullptr : s->m_postBiobit;
                        // A target in another ganglion (or on no tile) has no place in this frame.
                        if (!onTile(post) || post->m_tile->p_ganglion() != ganglion) continue;
                        layer->p_SetColor2(r, g, bl, alpha);
                        Ref<c_Vector2> to = c_Ganglion::m_TilePixelPosition(*post->m_tile->m_position);
                        // An open, active channel gives the line a fixed width of 1.1 in place of
                        // the one derived from activation.
                        const bool firing =
                            s->m_preChannel && s->m_preChannel->m_active && s->m_preChannel->m_openness > 0.0f;
                        m_DrawConnection(layer, *own, *to, b->m_type, s->m_name, growth, firing ? 1.1f : w,
                                         s->m_strength, false);
                    }
            }
            // Back to opaque white, because m_DrawBiobit takes the label's alpha from the layer
            // and would otherwise inherit the faint alpha of the lines.
            layer->p_SetColor2(1, 1, 1, 1);
            m_DrawBiobit(layer, b, *own, r, g, bl, simplified, growth);
        }
    }
}

// Draws from the start to the midpoint and puts the synapse symbol there. The caller must set the
// layer's colour first, as it tints both line and symbol.
void c_BrainRenderer::m_DrawConnection(const Ref<c_DrawLayer>& layer, const c_Vector2& from, const c_Vector2& to,
                                       int32_t type, const std::string& synapseName, float growth, float width,
                                       float strength, bool simplified) {
    const float t = m_Thickness(growth, width, simplified);
    const float mx = (from.p_x() + to.p_x()) * 0.5f, my = (from.p_y() + to.p_y()) * 0.5f;
    // Relies on the numeric order of the type constants: types below m_DENDRITE get a solid line,
    // the rest three dots. For a link from 0 to 40 the dots sit at 0, 10 and 20. Simplified
    // drawing uses the solid line for every type.
    if (type < c_BiobitType::m_DENDRITE || simplified) {
        layer->p_DrawThickLine(from.p_x(), from.p_y(), mx, my, t);
    } else {
        layer->p_DrawCircle(from.p_x(), from.p_y(), 0.8f * t);
        layer->p_DrawCircle((from.p_x() + mx) * 0.5f, (from.p_y() + my) * 0.5f, 0.8f * t);
        layer->p_DrawCircle(mx, my, 0.8f * t);
    }
    // m_NO_SYMBOL is not empty and passes this test; it yields no symbol because it equals none of
    // the names compared below.
    if (simplified || synapseName.empty()) return;
    const float s = m_SymbolScale(strength, growth);
    const std::array<float, 4> colour = layer->m__color;
    auto drawAll = [&](std::vector<Ref<c_PolySprite>>& sprites, float angle, bool inhibit) {
        bool first = true;
        for (const Ref<c_PolySprite>& sp : sprites) {
            sp->m_color->p_Set15(colour[0], colour[1], colour[2], colour[3]);
            // Sprites after the first need to contrast with it: black normally, but the ganglion's
            // base colour when the line itself is nearly black, as for a resting piece, where
            // black on black would vanish.
            if (inhibit && !first) {
                if (colour[0] <= 0.05f) sp->m_color->p_Set18(c_Ganglion::m_BASE_COLOR);
                else sp->m_color->p_Set15(0, 0, 0, colour[3]);
            }
            first = false;
            placeSprite(*sp, mx, my, angle, s);
            sp->p_Draw6(layer, true);
        }
    };
    // The arguments of atan2 are x before y here and y before x for the inhibiting symbol. For a
    // line running towards +x this gives 90 degrees, and -90 for the inhibiting one, so the two
    // are drawn half a turn apart.
    if (synapseName == m_EXCITE)
        drawAll(m_exciteSprites, std::atan2(from.p_x() - mx, from.p_y() - my) * c_BrainRenderer::m_RAD2DEG + 180.0f,
                false);
    else if (synapseName == m_INHIBIT)
        drawAll(m_inhibitSprites, -(std::atan2(my - from.p_y(), mx - from.p_x()) * c_BrainRenderer::m_RAD2DEG + 90.0f),
                true);
    else if (synapseName == m_MODULATE)
        drawAll(m_modulateSprites, std::atan2(from.p_x() - mx, from.p_y() - my) * c_BrainRenderer::m_RAD2DEG + 180.0f,
                false);
}

void c_BrainRenderer::m_DrawBiobit(const Ref<c_DrawLayer>& layer, c_Biobit* biobit, const c_Vector2& position, float r,
                                   float g, float b, bool simplified, float growth) {
    if (!biobit || !layer) return;
    const float x = position.p_x(), y = position.p_y();
    if (!biobit->m_graphic.empty()) {
        // An ablated cell swaps its pieces' pictures for the dead one, but a piece with no graphic
        // name stays without a picture.
        const std::string name = biobit->m_cell && biobit->m_cell->m_ablated ? m_DEAD_GRAPHIC : biobit->m_graphic;
        Ref<c_PolySprite> sprite = m_LoadCellGraphic(name);
        if (sprite) {
            float k = r / 5.0f + 0.93f;
            if (simplified) k *= 1.5f;
            float alpha = 1.0f;
            if (growth != 1.0f) {
                // A growing piece shrinks into place while it fades in: growth 0.5 draws it at
                // double size with alpha 0.25.
                k *= 3.0f - 2.0f * growth;
                alpha = growth * growth;
            }
            // Colour and alpha are written on every draw, since the sprite still carries the
            // values of the last piece that used it.
            sprite->m_color->p_Set15(std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f),
                                     alpha);
            for (const Ref<c_ZelSprite>& c : sprite->m_children) c->m_color->m_alpha = alpha;
            placeSprite(*sprite, x, y, 0, k);
            sprite->p_Draw6(layer, !simplified);
        } else if (m_reportedNames.insert(name).second) {
            bb_printlog_PrintLog("invalid bit graphic name!: '" + name + "'");
        }
    }
    if (simplified) return;
    std::string label = biobit->m_text;
    // While the key is held, the voltage replaces the text of every piece, also of those without
    // one. The cast cuts off the fraction: -64.7 shows as -64.
    if (c_Key::m_main && c_Key::m_Down(m_KEY_VOLTAGES, ""))
        label = bb_text_FromInt(static_cast<int64_t>(biobit->m_voltage));
    if (!label.empty()) {
        // The label is black but keeps the layer's alpha; the full colour is saved and put back
        // afterwards.
        const std::array<float, 4> colour = layer->m__color;
        layer->p_SetColor2(0, 0, 0, colour[3]);
        layer->p_DrawFont(label, static_cast<int32_t>(x - 4), static_cast<int32_t>(y - 10), kSmallFont, 0);
        layer->p_SetColor2(colour[0], colour[1], colour[2], colour[3]);
    }
    if (biobit->m_optogeneticKind == 1 || biobit->m_optogeneticKind == 2) {
        Ref<c_Image2> image = c_Asset::m_gfx(biobit->m_optogeneticKind == 1 ? kOptoBlue : kOptoYellow);
        if (image) {
            layer->p_SetColor2(1, 1, 1, 1);
            layer->p_DrawImage2(image, x + 6, y - 32, 0, 0.7f, 0.7f);
        }
    }
}
