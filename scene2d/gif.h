// GIF files: reading a file into a record of frames, and decoding one frame's
// LZW data into an RGBA pixel buffer on demand.
//
// A loaded GIF keeps the file's bytes for its whole life: frames are not
// decoded ahead, each one is decoded again from those bytes whenever it is
// shown. Decoding writes straight into the caller's buffer and skips
// transparent pixels, so successive frames composite over one another.
//
// Everything read from the file is checked: a truncated or malformed file is
// cut short or refused with a logged message, and neither the reader nor the
// decoder ever touches memory outside the loaded bytes, the pixel buffer or
// the code tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"

// A plain growable block of bytes: a loaded file, or a pixel buffer of
// 4 bytes per pixel (red, green, blue, alpha).
class c_DataBuffer : public c_Object {
public:
    std::vector<uint8_t> m_data;

    // A buffer of length bytes, all zero (no buffer for a negative length).
    static Ref<c_DataBuffer> m_new(int32_t length);
    static Ref<c_DataBuffer> m_new2(std::vector<uint8_t> bytes);
    // The whole file at a path (with or without a "mardovan:" scheme); null
    // when it cannot be read.
    static Ref<c_DataBuffer> m_Load(const std::string& path);

    int32_t p_Length() const { return static_cast<int32_t>(m_data.size()); }
    // A byte, unsigned; 0 outside the buffer.
    int32_t p_PeekUByte(int32_t address) const;
    // Writes the low 8 bits of value; ignored outside the buffer.
    void p_PokeByte(int32_t address, int32_t value);
    uint8_t* p_Data() { return m_data.data(); }
    const uint8_t* p_Data() const { return m_data.data(); }
};

// A byte reader over a loaded file. Reads past the end give 0 and set
// m_overrun, so a truncated file is noticed instead of read out of bounds.
class c_DataStream : public c_Object {
public:
    Ref<c_DataBuffer> m_buffer;
    int32_t m_offset = 0;
    bool m_overrun = false;

    static Ref<c_DataStream> m_new(Ref<c_DataBuffer> buffer, int32_t offset);

    int32_t p_ReadUByte();
    int32_t p_ReadByte();
    int32_t p_ReadUShort();
    // n bytes as text; bytes that are not valid UTF-8 are taken one
    // character per byte, so the result is always valid UTF-8.
    std::string p_ReadString(int32_t n);
    // Moves by n bytes (reading nothing); past the end sets m_overrun.
    void p_Skip(int32_t n);
    void p_Seek(int32_t offset);
    int32_t p_GetOffset2() const { return m_offset; }
    int32_t p_Length() const { return m_buffer ? m_buffer->p_Length() : 0; }
    bool p_Eof() const { return m_offset >= p_Length(); }
};

// One colour of a colour table.
struct c_GIFColor {
    uint8_t m_r = 0;
    uint8_t m_g = 0;
    uint8_t m_b = 0;
    uint8_t m_a = 255;
};

class c_GraphicControlExtension : public c_Object {
public:
    int32_t m_disposalMethod = 0;  // 2: restore the frame's area to the background
    bool m_userInputFlag = false;
    bool m_transparentColorFlag = false;
    float m_delayTime = 0;  // hundredths of a second
    int32_t m_transparentColorIndex = 0;

    static Ref<c_GraphicControlExtension> m_new();
};

class c_GIF;

class c_GIFFrame : public c_Object {
public:
    WeakRef<c_GIF> m_gif;
    Ref<c_GraphicControlExtension> m_control;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_localColorTableFlag = false;
    bool m_interlaceFlag = false;
    bool m_sortFlag = false;
    int32_t m_localColorTableSize = 0;
    std::vector<c_GIFColor> m_localColorTable;
    Ref<c_DataStream> m_stream;
    int32_t m_dataOffset = 0;
    int32_t m_codeSize = 0;

    static Ref<c_GIFFrame> m_new(Ref<c_GIF> gif, Ref<c_GraphicControlExtension> control);
};

class c_GIF : public c_Object {
public:
    std::vector<Ref<c_GIFFrame>> m_frames;
    std::string m_signature;
    std::string m_version;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_globalColorTableFlag = false;
    int32_t m_colorResolution = 0;
    bool m_sortFlag = false;
    int32_t m_globalColorTableSize = 0;
    int32_t m_backgroundColorIndex = 0;
    int32_t m_pixelAspectRatio = 0;
    std::vector<c_GIFColor> m_globalColorTable;
    bool m_hasApplicationExtension = false;
    std::string m_applicationIdentifier;
    std::string m_applicationAuthCode;
    bool m_hasComments = false;
    std::vector<std::string> m_comments;

    // The largest logical screen accepted, in pixels (a player keeps one
    // RGBA buffer of this size); larger files are refused.
    static constexpr int64_t MAX_PIXELS = 4096 * 4096;

    static Ref<c_GIF> m_new();
    int32_t p_GetNumberOfFrames() const { return static_cast<int32_t>(m_frames.size()); }
};

class c_GifReader : public c_Object {
public:
    Ref<c_DataStream> m_stream;
    Ref<c_GIF> m_gif;
    bool m_loaded = false;

    static Ref<c_GifReader> m_new();

    // Loads "mardovan://data/" + path and reads it. Always returns a record;
    // a missing file gives one without frames, a damaged one the frames read
    // before the damage (m_loaded stays false unless the trailer was reached).
    Ref<c_GIF> p_LoadGif(const std::string& path);
    // Reads a GIF from bytes already in memory, as p_LoadGif does.
    Ref<c_GIF> p_ReadGif(Ref<c_DataBuffer> buffer);

private:
    bool p_ReadColorTable(int32_t size, std::vector<c_GIFColor>& table);
    bool p_SkipSubBlocks();
    bool p_ReadFrame(Ref<c_GraphicControlExtension> control);
    void p_Fail(const std::string& what);
};

class c_GIFImageDecoder : public c_Object {
public:
    int32_t m_codeSize = 0;
    int32_t m_bytesLeft = 0;
    int32_t m_currentByte = 0;
    int32_t m_bitPosition = 8;
    int32_t m_nextCode = 0;

    // Tables shared by all decodes (one decode runs at a time, on the main
    // thread): per code the start and length of its sequence of colour
    // indexes in m_codeEntries, stored back to back.
    static std::vector<int32_t> m_codeTable;
    static std::vector<int32_t> m_entryLengths;
    static std::vector<int32_t> m_codeEntries;
    static int32_t m_codeEntriesSize;

    static Ref<c_GIFImageDecoder> m_new();

    // Decodes one frame into pixels, a buffer of the GIF's logical screen
    // (4 bytes per pixel). The frame lands at its left and top offset, its
    // interlaced rows in their places; pixels outside the screen or the
    // buffer are dropped, transparent ones leave the buffer as it was. The
    // stream's position is restored afterwards.
    Ref<c_DataStream> p_DecodeImageData(Ref<c_DataStream> stream, Ref<c_GIFFrame> frame, Ref<c_DataBuffer> pixels);
    // Records the frame's data position and code size and moves the stream
    // past its data sub-blocks. False when the data runs past the file's end.
    bool p_SkipImageData(Ref<c_DataStream> stream, Ref<c_GIFFrame> frame);

private:
    Ref<c_DataStream> m_stream;
    bool m_exhausted = false;

    int32_t p_GetCode();
    int32_t p_NextDataByte();
    void p_SetupCodeTable(int32_t clearCode);
};
