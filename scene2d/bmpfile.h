// Screenshots as uncompressed 24-bit BMP files: the pixels a canvas shows,
// bottom row first, each row padded with zero bytes to a multiple of 4.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"

class c_Canvas;

class c_BmpFile : public c_Object {
public:
    int32_t m_width = 0;
    int32_t m_height = 0;
    // Bytes per row in the file.
    int32_t m_stride = 0;
    // The read-back, 4 bytes per pixel (R, G, B, A), bottom row first.
    std::vector<uint8_t> m_pixels;
    std::vector<int32_t> m_pixelValues;
    std::array<int32_t, 54> m_header = m_HeaderTemplate();
    int32_t m_fileSize = 0;
    // The complete file.
    std::vector<uint8_t> m_fileBuffer;

    static Ref<c_BmpFile> m_new();
    static std::array<int32_t, 54> m_HeaderTemplate();
    // (width * 3 + 3) / 4 * 4.
    static int32_t m_Stride(int32_t width);

    // Fills the file from what the canvas's framebuffer holds now.
    void p_Create2(c_Canvas& canvas);
    // Fills the file from RGBA bytes, bottom row first (width * height * 4).
    // False, leaving the file empty, when the sizes do not fit.
    bool p_Encode(int32_t width, int32_t height, const std::vector<uint8_t>& rgba);
    // Writes the file as "mardovan://internal/" + name + ".bmp", whole or not
    // at all, creating the folder when missing; when the application folder
    // cannot be written, into the save folder instead. Logs where the file
    // went or that it could not be written; returns the path written or "".
    std::string p_Save(const std::string& name);
    // The same with the two folders given (each ending with "/").
    std::string p_SaveInto(const std::string& folder, const std::string& fallbackFolder, const std::string& name);
};
