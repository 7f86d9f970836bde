// The BMP file built from read-back pixels, and where it is saved.
#include "scene2d/bmpfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/scratch_folder.h"

namespace {

// Reads a little-endian number, lowest byte first: the bytes 2, 1 give 2 + 1 * 256 = 258. At most
// four bytes fit the result, and the caller must keep at + bytes within the buffer.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return v;
}

// A file that cannot be opened gives an empty vector, so a comparison with an encoded picture
// fails instead of crashing.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The closing slash is needed because the tests append file and folder names directly.
std::string scratch(const std::string& name) { return vt_test::ScratchFolder("canvas_" + name).string() + "/"; }

// Pixels whose bytes say where they are: R = column, G = row, B = 7, A = 255.
std::vector<uint8_t> numbered(int32_t w, int32_t h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            // Four bytes per pixel, row by row: in a picture 5 wide, row 1, column 2 starts at (5
            // + 2) * 4 = 28. Column and row are stored as one byte, so they wrap from 256 on.
            const size_t i = (size_t(r) * size_t(w) + size_t(c)) * 4;
            px[i] = uint8_t(c);
            px[i + 1] = uint8_t(r);
            px[i + 2] = 7;
            px[i + 3] = 255;
        }
    return px;
}

}  // namespace

// A row takes three bytes per pixel, rounded up to a multiple of four: 1366 * 3 = 4098 becomes
// 4100, 5 * 3 = 15 becomes 16, and 1024 * 3 = 3072 needs no padding.
TEST(BmpFile, HeaderAndStrideForTypicalScreens) {
    struct Case {
        int32_t w, h, stride;
    } cases[] = {{1366, 768, 4100}, {1024, 768, 3072}, {1, 1, 4}, {2, 3, 8}, {3, 2, 12}, {5, 1, 16}};
    for (const auto& c : cases) {
        auto bmp = c_BmpFile::m_new();
        ASSERT_TRUE(bmp->p_Encode(c.w, c.h, numbered(c.w, c.h)));
        const auto& f = bmp->m_fileBuffer;
        // For 1366 x 768 this is 4100 * 768 = 3148800 bytes of pixels, so the whole file has
        // 3148854.
        const uint32_t data = uint32_t(c.stride) * uint32_t(c.h);
        EXPECT_EQ(bmp->m_stride, c.stride) << c.w;
        // Must stop the test on a mismatch, because the checks below index the buffer up to this
        // size.
        ASSERT_EQ(f.size(), 54 + data) << c.w;
        EXPECT_EQ(bmp->m_fileSize, int32_t(54 + data));
        // Offset, width in bytes and expected value of each header field. The pixels start at 54,
        // after a 14-byte file header and a 40-byte info header; the size at offset 2 counts
        // everything, the one at 34 just the padded rows.
        struct Field {
            size_t at;
            int bytes;
            uint32_t want;
        } fields[] = {{0, 1, 'B'},
                      {1, 1, 'M'},
                      {2, 4, 54 + data},
                      {6, 4, 0},
                      {10, 4, 54},
                      {14, 4, 40},
                      {18, 4, uint32_t(c.w)},
                      {22, 4, uint32_t(c.h)},
                      {26, 2, 1},
                      {28, 2, 24},
                      {30, 4, 0},
                      {34, 4, data},
                      {38, 4, 3779},
                      {42, 4, 3779},
                      {46, 4, 0},
                      {50, 4, 0}};
        for (const auto& field : fields)
            EXPECT_EQ(le(f, field.at, field.bytes), field.want) << c.w << " x " << c.h << ", offset " << field.at;
        for (size_t i = 0; i < 54; ++i) EXPECT_EQ(bmp->m_header[i], f[i]) << "header byte " << i;
        // The padding after each row's last pixel stays zero.
        for (int32_t r = 0; r < c.h; ++r)
            for (int32_t k = c.w * 3; k < c.stride; ++k)
                EXPECT_EQ(f[54 + size_t(r) * size_t(c.stride) + size_t(k)], 0) << "row " << r;
    }
}

// The read-back's first row (the bottom of the screen) is the file's first
// row; each pixel is stored blue, green, red and its alpha dropped.
TEST(BmpFile, RowsKeepTheReadBackOrderAndPixelsAreBlueGreenRed) {
    // Width 5 gives rows of 15 bytes plus one of padding, so an encoder that forgot the stride
    // would be caught from the second row on.
    const int32_t w = 5, h = 3;
    auto bmp = c_BmpFile::m_new();
    ASSERT_TRUE(bmp->p_Encode(w, h, numbered(w, h)));
    const int32_t stride = bmp->m_stride;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            // Row 1, column 2 lies at 54 + 16 + 6 = 76.
            const size_t at = 54 + size_t(r) * size_t(stride) + size_t(c) * 3;
            EXPECT_EQ(bmp->m_fileBuffer[at], 7) << r << "," << c;
            EXPECT_EQ(bmp->m_fileBuffer[at + 1], r) << r << "," << c;
            EXPECT_EQ(bmp->m_fileBuffer[at + 2], c) << r << "," << c;
        }
    EXPECT_EQ(bmp->m_pixelValues.size(), size_t(w * h * 4));
    // The kept pixels are still red first with four bytes each: index 4 is the red of the second
    // pixel, which holds its column, 1.
    EXPECT_EQ(bmp->m_pixelValues[4], 1);

    auto red = c_BmpFile::m_new();
    ASSERT_TRUE(red->p_Encode(1, 1, {255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(red->m_fileBuffer.begin() + 54, red->m_fileBuffer.begin() + 57),
              (std::vector<uint8_t>{0, 0, 255}));
}

// Covers a zero width, a zero height, a negative width, a buffer one byte short of 4 * 4 * 4 = 64,
// and a width of 100000 that is refused although its 400000 bytes match.
TEST(BmpFile, UnusableSizesGiveNoFile) {
    struct Case {
        int32_t w, h;
        size_t bytes;
    } cases[] = {{0, 10, 0}, {10, 0, 0}, {-4, 4, 64}, {4, 4, 63}, {100000, 1, 400000}};
    for (const auto& c : cases) {
        auto bmp = c_BmpFile::m_new();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(bmp->p_Encode(c.w, c.h, std::vector<uint8_t>(c.bytes, 1))) << c.w << " x " << c.h;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
        EXPECT_TRUE(bmp->m_fileBuffer.empty());
        testing::internal::CaptureStdout();
        // After a refused encode there is nothing to save, so the returned path is empty.
        EXPECT_EQ(bmp->p_SaveInto(scratch("unused"), "", "shot"), "");
        testing::internal::GetCapturedStdout();
    }
}

TEST(BmpFile, SaveMakesTheFolderWritesWholeAndOverwrites) {
    const std::string root = scratch("save");
    // Not created here: saving has to make the folder itself.
    const std::string folder = root + "internal/";
    auto first = c_BmpFile::m_new();
    ASSERT_TRUE(first->p_Encode(2, 2, numbered(2, 2)));
    testing::internal::CaptureStdout();
    EXPECT_EQ(first->p_SaveInto(folder, root + "fallback/", "screenshot"), folder + "screenshot.bmp");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(folder + "screenshot.bmp"), std::string::npos) << "the log says where it went: " << out;
    EXPECT_EQ(readFile(folder + "screenshot.bmp"), first->m_fileBuffer);

    auto second = c_BmpFile::m_new();
    // Shorter than the first picture: 54 + 12 = 66 bytes against 54 + 16 = 70. Bytes left over
    // from the first file would show in the comparison.
    ASSERT_TRUE(second->p_Encode(3, 1, numbered(3, 1)));
    testing::internal::CaptureStdout();
    EXPECT_EQ(second->p_SaveInto(folder, root + "fallback/", "screenshot"), folder + "screenshot.bmp");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFile(folder + "screenshot.bmp"), second->m_fileBuffer) << "saving again overwrites";
    // The fallback folder must not even be created while the first one works.
    EXPECT_FALSE(std::filesystem::exists(root + "fallback/"));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

// A folder that cannot be made (here a file stands in its way, which stops
// even a privileged user) sends the picture to the fallback folder; when
// that fails too, the failure is logged and nothing is written.
TEST(BmpFile, UnwritableFolderFallsBackAndAFailureIsLogged) {
    const std::string root = scratch("fallback");
    { std::ofstream(root + "blocked") << "a file, not a folder"; }
    auto bmp = c_BmpFile::m_new();
    ASSERT_TRUE(bmp->p_Encode(2, 2, numbered(2, 2)));

    testing::internal::CaptureStdout();
    // "blocked" is a file, so no folder can be made beneath it and the returned path names the
    // fallback.
    EXPECT_EQ(bmp->p_SaveInto(root + "blocked/internal/", root + "save/", "screenshot"), root + "save/screenshot.bmp");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(root + "save/screenshot.bmp"), std::string::npos) << out;
    EXPECT_EQ(readFile(root + "save/screenshot.bmp"), bmp->m_fileBuffer);

    testing::internal::CaptureStdout();
    // Now both folders lie beneath the blocking file; the empty result is how the caller learns
    // that nothing was saved.
    EXPECT_EQ(bmp->p_SaveInto(root + "blocked/internal/", root + "blocked/save/", "screenshot"), "");
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR: screenshot could not be written"), std::string::npos) << out;
}

// Without an encode the file buffer is empty. Saving must then log an error and return an empty
// path, not leave an empty picture in a folder that could be written.
TEST(BmpFile, SavingBeforeCapturingWritesNothing) {
    const std::string root = scratch("empty");
    auto bmp = c_BmpFile::m_new();
    testing::internal::CaptureStdout();
    EXPECT_EQ(bmp->p_SaveInto(root, "", "screenshot"), "");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(root + "screenshot.bmp"));
}
