/*
 * Turns the pixels of a canvas into the bytes of a BMP file and writes them to disk. p_Create2
 * reads the framebuffer and hands the result to p_Encode, which builds the header and the pixel
 * rows in m_fileBuffer. p_Save picks the two folders and p_SaveInto writes the buffer to the first
 * one that takes it. An encode has to succeed before a save, since a refused one leaves the buffer
 * empty and the save then returns "".
 */
#include "scene2d/bmpfile.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/printlog.h"
#include "core/wholefile.h"
#include "engine/canvas.h"
#include "engine/data.h"
#include "engine/savefolder.h"

namespace {

// Lowest byte first, as BMP requires: 310, which is 0x136, is stored in 4 bytes as 0x36, 0x01, 0,
// 0.
void putLE(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The folder made when missing, then the file written whole; "" when either
// fails.
bool writeInto(const std::string& folder, const std::string& path, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The folder itself is looked at because create_directories also returns false when the folder
    // was there already.
    if (!std::filesystem::is_directory(folder, ec)) return false;
    return bb_wholefile_Write(path, bytes);
}

}  // namespace

Ref<c_BmpFile> c_BmpFile::m_new() { return bb_New<c_BmpFile>(); }

std::array<int32_t, 54> c_BmpFile::m_HeaderTemplate() {
    std::array<int32_t, 54> h{};
    auto put = [&h](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h[at + static_cast<size_t>(i)] = static_cast<int32_t>((value >> (8 * i)) & 0xffu);
    };
    put(0, 'B', 1);
    put(1, 'M', 1);
    // The pixels start after the 14-byte file header and the 40-byte info header, 14 + 40 = 54.
    // The fields that depend on the picture's size stay 0 here until p_Encode fills them.
    put(10, 54, 4);
    put(14, 40, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(38, 3779, 4);
    put(42, 3779, 4);
    return h;
}

// The integer division rounds up to a multiple of 4: width 5 needs 15 bytes and gives 18 / 4 * 4 =
// 16, while width 4 needs 12 and stays at 12.
int32_t c_BmpFile::m_Stride(int32_t width) { return (width * 3 + 3) / 4 * 4; }

void c_BmpFile::p_Create2(c_Canvas& canvas) {
    const int32_t w = canvas.p_Width(), h = canvas.p_Height();
    // A negative side counts as 0, as its cast to size_t would ask for a huge buffer; p_Encode
    // then refuses the picture.
    std::vector<uint8_t> rgba(static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0) * 4u);
    canvas.p_ReadPixels(0, 0, w, h, rgba, 0, 0);
    p_Encode(w, h, rgba);
}

bool c_BmpFile::p_Encode(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    // Emptied before the checks, so that after a refusal no earlier picture can be saved by
    // mistake.
    m_width = m_height = m_stride = m_fileSize = 0;
    m_pixels.clear();
    m_pixelValues.clear();
    m_fileBuffer.clear();
    // Sizes that the file's 32-bit fields cannot hold are no picture.
    constexpr int64_t kMaxSide = 1 << 15;
    if (bb_printlog_PrintError(
            width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide,
            "screenshot of " + std::to_string(width) + " x " + std::to_string(height) + " pixels not taken")) {
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A longer buffer is accepted and its tail ignored.
    if (bb_printlog_PrintError(rgba.size() < count * 4, "screenshot pixels missing")) return false;

    m_width = width;
    m_height = height;
    m_stride = m_Stride(width);
    m_pixels.assign(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(count * 4));
    m_pixelValues.assign(m_pixels.begin(), m_pixels.end());
    // A picture of 5 x 2 has a stride of 16, so 32 bytes of pixels and a file of 86 bytes.
    const int32_t dataSize = m_stride * height;
    m_fileSize = 54 + dataSize;
    // The zero fill also supplies the padding at the end of each row, which the pixel loop does
    // not write.
    m_fileBuffer.assign(static_cast<size_t>(m_fileSize), 0);
    putLE(m_fileBuffer, 2, static_cast<uint32_t>(m_fileSize), 4);
    putLE(m_fileBuffer, 18, static_cast<uint32_t>(width), 4);
    putLE(m_fileBuffer, 22, static_cast<uint32_t>(height), 4);
    putLE(m_fileBuffer, 34, static_cast<uint32_t>(dataSize), 4);
    // The size fields are copied back into m_header because the next loop writes all 54 header
    // bytes from there and would otherwise undo them.
    for (size_t i : {size_t{2}, size_t{18}, size_t{22}, size_t{34}}) {
        for (size_t k = 0; k < 4; ++k) m_header[i + k] = m_fileBuffer[i + k];
    }
    for (size_t i = 0; i < 54; ++i) m_fileBuffer[i] = static_cast<uint8_t>(m_header[i]);
    // Rows keep their order, since a BMP with a positive height also starts at the bottom row.
    for (int32_t r = 0; r < height; ++r) {
        const size_t rowIn = static_cast<size_t>(r) * static_cast<size_t>(width) * 4u;
        const size_t rowOut = 54u + static_cast<size_t>(r) * static_cast<size_t>(m_stride);
        for (int32_t c = 0; c < width; ++c) {
            const size_t in = rowIn + static_cast<size_t>(c) * 4u;
            const size_t out = rowOut + static_cast<size_t>(c) * 3u;
            // BMP stores blue, green, red, so the first and third bytes change places and alpha is
            // dropped.
            m_fileBuffer[out] = m_pixels[in + 2];
            m_fileBuffer[out + 1] = m_pixels[in + 1];
            m_fileBuffer[out + 2] = m_pixels[in];
        }
    }
    return true;
}

std::string c_BmpFile::p_Save(const std::string& name) {
    std::string internal = bb_data_PathToFilePath("mardovan://internal/");
    return p_SaveInto(internal, bb_globals_PATH_SAVE, name);
}

std::string c_BmpFile::p_SaveInto(const std::string& folder, const std::string& fallbackFolder,
                                  const std::string& name) {
    if (bb_printlog_PrintError(m_fileBuffer.empty(), "no screenshot taken to save as '" + name + ".bmp'")) return "";
    const std::string_view bytes(reinterpret_cast<const char*>(m_fileBuffer.data()), static_cast<size_t>(m_fileSize));
    const std::string file = name + ".bmp";
    if (!folder.empty() && writeInto(folder, folder + file, bytes)) {
        bb_printlog_PrintLog("screenshot saved to '" + folder + file + "'");
        return folder + file;
    }
    // The same folder is not tried twice.
    if (!fallbackFolder.empty() && fallbackFolder != folder &&
        writeInto(fallbackFolder, fallbackFolder + file, bytes)) {
        bb_printlog_PrintLog("screenshot could not be written to '" + folder + file + "', saved to '" + fallbackFolder +
                             file + "' instead");
        return fallbackFolder + file;
    }
    bb_printlog_PrintError(true,
                           "screenshot could not be written to '" + folder + file + "'" +
                               (fallbackFolder.empty() ? std::string() : " nor to '" + fallbackFolder + file + "'"));
    return "";
}
