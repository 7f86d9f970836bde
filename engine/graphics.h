// The older graphics module, kept for one service: the metrics of its
// default grid font "nacre_font.png", which text sprites size themselves
// with. Its own drawing is never used by the game and is not here.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/object.h"

class HostGraphics : public c_Object {
public:
    int32_t m_deviceWidth = 0;
    int32_t m_deviceHeight = 0;
    int32_t m_framebufferWidth = 0;
    int32_t m_framebufferHeight = 0;
    float m_ratio = 1;

    HostGraphics();
    // Refreshes the sizes from the host; returns 0, so no legacy render
    // set-up follows.
    int32_t BeginRender();
    void EndRender() {}
};

class c_Image : public c_Object {
public:
    static constexpr int32_t m_DefaultFlags = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

class c_Glyph : public c_Object {
public:
    int32_t m_page = 0;
    int32_t m_char = 0;
    int32_t m_x = 0, m_y = 0;
    int32_t m_width = 0, m_height = 0;
    int32_t m_advance = 0;
    int32_t m_xoff = 0, m_yoff = 0;
};

class c_Font : public c_Object {
public:
    Ref<c_Image> m_image;
    int32_t m_firstChar = 0;
    float m_height = 0;
    std::map<int32_t, Ref<c_Glyph>> m_glyphs;

    // Null when the image cannot be loaded.
    static Ref<c_Font> m_Load(const std::string& path, int32_t firstChar, int32_t count, bool padded);
    // The glyph grid over an image of the given size.
    static Ref<c_Font> m_FromImage(const Ref<c_Image>& image, int32_t firstChar, int32_t count, bool padded);
    float p_TextWidth(const std::string& text) const;
    float p_TextHeight(const std::string& text) const;
};

class c_GraphicsContext : public c_Object {
public:
    Ref<c_Font> m_defaultFont;
    Ref<c_Font> m_font;
};

extern Ref<c_GraphicsContext> bb_graphics_context;
// The device the host made at start (null before).
extern Ref<HostGraphics> bb_graphics_device;

// Only the picture's size is kept; null when the file cannot be loaded.
Ref<c_Image> bb_graphics_LoadImage(const std::string& path, int32_t frames, int32_t flags);
// Null means the default font, loaded on first use.
void bb_graphics_SetFont(const Ref<c_Font>& font);
float bb_graphics_TextWidth(const std::string& text);
float bb_graphics_TextHeight();
