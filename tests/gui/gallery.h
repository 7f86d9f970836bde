// The widget gallery: one element list holding every element kind of the
// toolkit, laid out on a 1280 by 1000 screen, for the gallery window test and
// its screenshot. The first panel fills the top-left 640 by 480; the dialogs
// fill the part below y 480 (gallery_dialogs.h). A new widget adds itself in
// BuildGallery (keep each kind in its own row or cell so the screenshot stays
// readable).
#pragma once

#include <string>

#include "gallery_dialogs.h"
#include "gallery_values.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "scene2d/gif.h"
#include "scene2d/gifplayer.h"

namespace guitest {

constexpr int kGalleryW = 1280, kGalleryH = 1000;

// A GIF element showing a fixture GIF of the GIF tests (the element's own
// loader takes names inside the data folder only).
inline Ref<c_ZelGuiGif> FixtureGif(const std::string& fixture, float x, float y, t_GuiList* list) {
    auto element = c_ZelGuiGif::m_new("", x, y, false, list);
    Ref<c_GIF> gif = c_GifReader::m_new()->p_LoadGif("../tests/scene2d/gif/fixtures/" + fixture);
    if (!gif || gif->p_GetNumberOfFrames() == 0) return element;
    element->m_gif = gif;
    element->m_player = c_GIFPlayer::m_new(gif);
    element->m_size->p_Set11(static_cast<float>(gif->m_width), static_cast<float>(gif->m_height));
    return element;
}

// A caption under an element, in the small font.
inline void Caption(const Ref<c_ZelGuiElement>& above, const std::string& text, t_GuiList& list) {
    auto label = c_ZelGuiLabel::m_new(text, "devarorav_small", 0, 0, &list);
    label->p_SetParent(above, 2, 3, 4);
    label->m_snapRatio->p_x2(1);
    label->m_centered = false;
    label->m_position->p_x2(-label->m_size->p_x() / 2);
}

inline t_GuiList BuildGallery() {
    t_GuiList list;
    // A panel behind everything, centred on the top-left 640 by 480.
    auto panel = c_ZelGuiShape::m_new(-310, -230, 620, 460, c_ZelGuiShape::m_RECT, &list);
    panel->p_SetSnap(6, 6, 0);
    panel->m_snapRatio->p_Set11(320.0f / kGalleryW, 240.0f / kGalleryH);
    panel->m_color->p_Set15(0.12f, 0.14f, 0.2f);
    panel->m_borderWidth = 3;
    panel->m_borderColor->p_Set15(0.91f, 0.67f, 0.19f);

    auto title = c_ZelGuiLabel::m_new("Widget gallery", "devarorav_bold", 12, 10, &list);
    title->p_SetParent(panel, -1, -1, 0);

    // Row 1: the ten shape kinds, each 40 by 40 in a cell of 60.
    const char* names[] = {"rect", "oval", "diamond", "up", "right", "down", "left", "pie", "polygon", "arc"};
    for (int32_t kind = 0; kind < 10; ++kind) {
        auto cell = c_ZelGuiShape::m_new(20 + 60.0f * float(kind), 60, 40, 40, kind, &list);
        cell->p_SetParent(panel, -1, -1, 0);
        cell->m_color->p_Set15(0.3f + 0.07f * float(kind), 0.8f - 0.05f * float(kind), 0.9f);
        if (kind == c_ZelGuiShape::m_DIAMOND) cell->m_size->p_Set11(20, 40);
        if (kind == c_ZelGuiShape::m_PIE) {
            cell->m_size->p_Set11(20, 40);
            cell->m_startAngle = 30;
            cell->m_endAngle = 300;
        }
        if (kind == c_ZelGuiShape::m_ARC) {
            cell->m_size->p_Set11(20, 40);
            cell->m_startAngle = 0;
            cell->m_endAngle = 270;
            cell->m_sides = 24;
            cell->m_lineWidth = 4;
        }
        Caption(cell, names[kind], list);
    }

    // Row 2: a labelled button lit as under the mouse, one as just pressed,
    // a bordered shape with an image icon, a transparent shape with a label.
    auto button = c_ZelGuiShape::m_new(20, 150, 150, 44, c_ZelGuiShape::m_RECT, &list);
    button->p_SetParent(panel, -1, -1, 0);
    button->m_color->p_Set15(0.1f, 0.2f, 0.6f);
    button->p_AddButton(true, false);
    button->m_button->m_highlightColor->m_alpha = 0.25f;
    button->m_tint->p_Set15(1, 1, 1);
    button->m_tint->m_alpha = 0.25f;
    button->p_AddTextLabel(c_ZelGuiLabel::m_new("HOVERED", "devarorav_bold", 0, 0, nullptr));
    Caption(button, "button, hover", list);

    auto pressed = c_ZelGuiShape::m_new(190, 150, 150, 44, c_ZelGuiShape::m_OVAL, &list);
    pressed->p_SetParent(panel, -1, -1, 0);
    pressed->m_color->p_Set15(0.6f, 0.15f, 0.15f);
    pressed->p_AddButton(true, false);
    pressed->m_button->m_highlightShape = c_ZelGuiButton::m_HIGHLIGHT_OVAL;
    pressed->m_button->p_Flash();
    pressed->p_AddTextLabel(c_ZelGuiLabel::m_new("PRESSED", "devarorav_bold", 0, 0, nullptr));
    Caption(pressed, "button, flash", list);

    auto iconBox = c_ZelGuiShape::m_new(360, 150, 80, 80, c_ZelGuiShape::m_RECT, &list);
    iconBox->p_SetParent(panel, -1, -1, 0);
    iconBox->m_color->p_Set15(0.2f, 0.2f, 0.2f);
    iconBox->m_borderWidth = 2;
    iconBox->m_borderFilled = false;
    iconBox->m_borderColor->p_Set15(0.8f, 0.8f, 0.8f);
    iconBox->p_AddGraphicIcon(c_ZelGuiGraphic::m_new("gfx/effects/spark.png", 0, 0, 1, nullptr));
    Caption(iconBox, "shape + icon", list);

    auto bare = c_ZelGuiShape::m_new(460, 150, 140, 44, c_ZelGuiShape::m_RECT, &list);
    bare->p_SetParent(panel, -1, -1, 0);
    bare->m_color->m_alpha = 0;
    bare->m_borderWidth = 1;
    bare->m_borderFilled = false;
    bare->p_AddTextLabel(c_ZelGuiLabel::m_new("no body", "devarorav", 0, 0, nullptr));
    Caption(bare, "alpha 0 shape", list);

    // Row 3: labels wrapped, centred and right-aligned; the media elements.
    auto wrapped = c_ZelGuiLabel::m_new("", "devarorav", 20, 270, &list);
    wrapped->p_SetParent(panel, -1, -1, 0);
    wrapped->p_SetText2("A label wraps at spaces into lines of at most its width.", 160);
    auto centred = c_ZelGuiLabel::m_new("", "devarorav", 200, 270, &list);
    centred->p_SetParent(panel, -1, -1, 0);
    centred->m_centerLines = true;
    centred->m_color->p_Set15(0.91f, 0.67f, 0.19f);
    centred->p_SetText2("Centred lines of a wrapped label", 120);
    auto right = c_ZelGuiLabel::m_new("", "devarorav", 340, 270, &list);
    right->p_SetParent(panel, -1, -1, 0);
    right->m_align = 3;
    right->p_SetText2("Right aligned text here", 110);

    auto image = c_ZelGuiGraphic::m_new("gfx/effects/speedworm.png", 470, 270, 1, &list);
    image->p_SetParent(panel, -1, -1, 0);
    Caption(image, "image", list);
    auto svg = c_ZelGuiSVG::m_new("gfx/menus/slider_end.svg", "", 470, 330, 2, &list);
    svg->p_SetParent(panel, -1, -1, 0);
    svg->m_size->p_Set11(48, 48);
    Caption(svg, "vector", list);
    auto gif = FixtureGif("bounce.gif", 560, 330, &list);
    gif->p_SetParent(panel, -1, -1, 0);
    Caption(gif, "gif", list);

    // A slid-in shape: fade mode 1 moves instead of fading.
    auto slide = c_ZelGuiShape::m_new(20, 400, 200, 30, c_ZelGuiShape::m_RECT, &list);
    slide->p_SetParent(panel, -1, -1, 0);
    slide->m_color->p_Set15(0.3f, 0.6f, 0.3f);
    slide->p_AddTextLabel(c_ZelGuiLabel::m_new("slid in", "devarorav_small", 0, 0, nullptr));
    slide->m_fadeMode = 1;
    slide->m_slide = c_Vector2::m_new2(-40, 0);
    slide->m_fade = 0.5f;

    AddDialogsToGallery(list, kGalleryW, kGalleryH);
    AddValueWidgetsToGallery(list);
    return list;
}

}  // namespace guitest
