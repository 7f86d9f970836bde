// The draw list's own bitmap font: one image holding a single row of equal
// character cells, one glyph per character code.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"

class c_Image2;

class c_Glyph2 : public c_Object {
public:
    int32_t m_page = 0;
    int32_t m_code = 0;
    int32_t m_x = 0, m_y = 0;
    int32_t m_width = 0, m_height = 0;
    int32_t m_advance = 0;
    int32_t m_offsetX = 0, m_offsetY = 0;

    static Ref<c_Glyph2> m_new(int32_t page, int32_t code, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t advance);
};

class c_Font2 : public c_Object {
public:
    std::vector<Ref<c_Image2>> m__pages;
    int32_t m__pageCount = 0;
    int32_t m__firstChar = 0;
    float m__height = 0;
    std::map<int32_t, Ref<c_Glyph2>> m__glyphs;

    static Ref<c_Font2> m_new(std::vector<Ref<c_Image2>> pages, int32_t pageCount,
                              std::map<int32_t, Ref<c_Glyph2>> glyphs, int32_t firstChar, float height);
    // Null when the image cannot be loaded or is narrower than count pixels.
    static Ref<c_Font2> m_Load(const std::string& path, int32_t firstChar, int32_t count, bool padded);
    // Builds the glyphs of a single-row grid over an image of the given size.
    static std::map<int32_t, Ref<c_Glyph2>> m_GridGlyphs(int32_t imageWidth, int32_t imageHeight, int32_t firstChar,
                                                         int32_t count, bool padded);

    Ref<c_Glyph2> p_GetGlyph(int32_t code) const;
    float p_TextWidth(const std::string& text) const;
    float p_TextHeight(const std::string& text) const;
};
