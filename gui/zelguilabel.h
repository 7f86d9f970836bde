// A text element in a bitmap font, optionally wrapped at a pixel width into
// at most 31 shown lines (32 slots; further lines land in the last slot).
//
// Wrapping breaks only at spaces (the space at a break is dropped); a word
// wider than the wrap width stays whole on a wider line, and every other
// character, a line feed included, is part of a word. A label whose font
// could not be loaded (the font cache reports that once) keeps its text on
// one line, as it has no widths to wrap by, and draws it in the engine's
// grid font.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gui/zelguielement.h"

class c_GlyphFont;

class c_ZelGuiLabel : public c_ZelGuiElement {
public:
    static constexpr int32_t m_SLOTS = 32;
    static constexpr int32_t m_MAX_LINES = 31;

    std::string m_fontName;
    Ref<c_GlyphFont> m_font;
    std::array<std::string, m_SLOTS> m_lines;
    std::string m_text;
    int32_t m_wrapWidth = 0;
    int32_t m_lineCount = 0;
    int32_t m_lineHeight = 0;
    float m_lineSpacing = 1.1f;
    bool m_centerLines = false;
    int32_t m_align = 0;

    // A one-line label at (x, y), appended to list when one is given.
    static Ref<c_ZelGuiLabel> m_new(const std::string& text, const std::string& fontName, float x, float y,
                                    t_GuiList* list);
    void p_SetFont2(const std::string& name);
    // Width above 0 sets the wrap width, -1 keeps it; the same text and width
    // again change nothing.
    void p_SetText2(const std::string& text, int32_t width);
    void p_UpdateSize();
    int32_t p_TextWidth(const std::string& text) const;

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;

private:
    void p_StoreLine(const std::string& line);
};
