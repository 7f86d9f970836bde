/*
 * Turns the bytes of a GIF into a record of frames and later draws single frames from those same
 * bytes. The reader walks the file block by block through one stream, notes where each frame's
 * compressed data starts and steps over it; the decoder seeks back there when a frame is to be
 * shown. Frames share that stream, so a decode puts its position and overrun flag back when it
 * ends. Errors travel as the stream's overrun flag, which reads set and do not clear, so several
 * reads can be followed by one check. The LZW tables are static and are set up again at the start
 * of a decode and at every clear code.
 */
#include "scene2d/gif.h"

#include <algorithm>
#include <array>

#include "core/fatal.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"

// ---------------------------------------------------------------- c_DataBuffer

Ref<c_DataBuffer> c_DataBuffer::m_new(int32_t length) {
    if (length < 0) return nullptr;
    auto b = bb_New<c_DataBuffer>();
    b->m_data.assign(static_cast<size_t>(length), 0);
    return b;
}

Ref<c_DataBuffer> c_DataBuffer::m_new2(std::vector<uint8_t> bytes) {
    auto b = bb_New<c_DataBuffer>();
    b->m_data = std::move(bytes);
    return b;
}

Ref<c_DataBuffer> c_DataBuffer::m_Load(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!bb_data_LoadData(path, bytes)) return nullptr;
    return m_new2(std::move(bytes));
}

int32_t c_DataBuffer::p_PeekUByte(int32_t address) const {
    if (address < 0 || address >= p_Length()) return 0;
    return m_data[static_cast<size_t>(address)];
}

void c_DataBuffer::p_PokeByte(int32_t address, int32_t value) {
    if (address < 0 || address >= p_Length()) return;
    m_data[static_cast<size_t>(address)] = static_cast<uint8_t>(value & 0xFF);
}

// ---------------------------------------------------------------- c_DataStream

Ref<c_DataStream> c_DataStream::m_new(Ref<c_DataBuffer> buffer, int32_t offset) {
    auto s = bb_New<c_DataStream>();
    s->m_buffer = std::move(buffer);
    // Only a negative start is corrected. A start past the end is kept, and the first read then
    // reports the overrun.
    s->m_offset = std::max(0, offset);
    return s;
}

int32_t c_DataStream::p_ReadUByte() {
    // The offset does not move on a failed read, so it stays usable as a position, and the flag
    // stays set for the caller to test after a whole group of reads.
    if (m_offset >= p_Length()) {
        m_overrun = true;
        return 0;
    }
    return m_buffer->m_data[static_cast<size_t>(m_offset++)];
}

// The byte is reinterpreted as signed: 255 becomes -1 and 128 becomes -128.
int32_t c_DataStream::p_ReadByte() { return static_cast<int8_t>(static_cast<uint8_t>(p_ReadUByte())); }

int32_t c_DataStream::p_ReadUShort() {
    // The low byte comes first, so 0x2C 0x01 gives 300. Two separate statements fix the order of
    // the reads; inside one expression C++ would leave it open.
    int32_t lo = p_ReadUByte();
    int32_t hi = p_ReadUByte();
    return lo | (hi << 8);
}

std::string c_DataStream::p_ReadString(int32_t n) {
    std::string raw;
    for (int32_t i = 0; i < n && !m_overrun; ++i) {
        int32_t b = p_ReadUByte();
        // The 0 returned by a read past the end is not part of the text, so the flag is tested
        // again before the byte is added.
        if (!m_overrun) raw += static_cast<char>(b);
    }
    std::string out;
    // Decoding and encoding again is what turns arbitrary file bytes into valid UTF-8; the result
    // can therefore be longer than n bytes.
    for (uint32_t c : bb_text_Decode(raw)) bb_text_AppendChar(out, c);
    return out;
}

void c_DataStream::p_Skip(int32_t n) {
    // The sum is taken in 64 bits so that a large n cannot overflow. A negative n moves back and
    // stops at 0 without setting the flag.
    int64_t to = int64_t(m_offset) + n;
    if (to > p_Length()) {
        m_overrun = true;
        to = p_Length();
    }
    m_offset = static_cast<int32_t>(std::max<int64_t>(0, to));
}

// Clamps silently and leaves m_overrun as it was; the decoder has to clear the flag itself before
// it seeks.
void c_DataStream::p_Seek(int32_t offset) { m_offset = std::clamp(offset, 0, p_Length()); }

// ---------------------------------------------------------------- records

Ref<c_GraphicControlExtension> c_GraphicControlExtension::m_new() { return bb_New<c_GraphicControlExtension>(); }

Ref<c_GIFFrame> c_GIFFrame::m_new(Ref<c_GIF> gif, Ref<c_GraphicControlExtension> control) {
    auto f = bb_New<c_GIFFrame>();
    f->m_gif = gif;
    // A frame is given a default control record when none is passed, which lets the decoder
    // dereference m_control without a test.
    f->m_control = control ? control : c_GraphicControlExtension::m_new();
    return f;
}

Ref<c_GIF> c_GIF::m_new() { return bb_New<c_GIF>(); }

// ---------------------------------------------------------------- c_GifReader

Ref<c_GifReader> c_GifReader::m_new() { return bb_New<c_GifReader>(); }

void c_GifReader::p_Fail(const std::string& what) { bb_printlog_PrintError(true, "GIF: " + what); }

bool c_GifReader::p_ReadColorTable(int32_t size, std::vector<c_GIFColor>& table) {
    table.clear();
    // The whole table is checked before anything is read, so a table is either complete or left
    // empty. The skip on failure moves the stream to its end and sets the overrun flag.
    if (m_stream->p_GetOffset2() + int64_t(size) * 3 > m_stream->p_Length()) {
        m_stream->p_Skip(size * 3);
        return false;
    }
    table.resize(static_cast<size_t>(size));
    for (auto& c : table) {
        c.m_r = static_cast<uint8_t>(m_stream->p_ReadUByte());
        c.m_g = static_cast<uint8_t>(m_stream->p_ReadUByte());
        c.m_b = static_cast<uint8_t>(m_stream->p_ReadUByte());
        c.m_a = 255;
    }
    return true;
}

namespace {

// Skips data sub-blocks up to and including the terminating size byte 0;
// false when the file ends first.
bool skipSubBlocks(c_DataStream& stream) {
    for (;;) {
        // For the bytes 2, A, B, 0 this reads the size 2, skips A and B, then reads the 0 and
        // stops just behind it, where the next block begins.
        int32_t n = stream.p_ReadUByte();
        if (stream.m_overrun) return false;
        if (n == 0) return true;
        stream.p_Skip(n);
        if (stream.m_overrun) return false;
    }
}

}  // namespace

bool c_GifReader::p_SkipSubBlocks() { return skipSubBlocks(*m_stream); }

// Reads the image descriptor and the optional local colour table, then adds the frame and steps
// over its data. False means that the file ended, and the caller stops reading; a frame already
// added stays in the record.
bool c_GifReader::p_ReadFrame(Ref<c_GraphicControlExtension> control) {
    auto frame = c_GIFFrame::m_new(m_gif, control);
    frame->m_stream = m_stream;
    frame->m_left = m_stream->p_ReadUShort();
    frame->m_top = m_stream->p_ReadUShort();
    frame->m_width = m_stream->p_ReadUShort();
    frame->m_height = m_stream->p_ReadUShort();
    int32_t packed = m_stream->p_ReadUByte();
    // One test covers all the reads above, because a failed read returns 0 and leaves the flag
    // set.
    if (m_stream->m_overrun) {
        p_Fail("the file ends inside the image descriptor of frame " + bb_text_FromInt(m_gif->p_GetNumberOfFrames()));
        return false;
    }
    // 0xC2, for example, means a local table, interlaced rows and 1 << (2 + 1) = 8 colours.
    if (packed != 0) {
        frame->m_localColorTableFlag = (packed & 0x80) != 0;
        frame->m_interlaceFlag = (packed & 0x40) != 0;
        frame->m_sortFlag = (packed & 0x20) != 0;
        frame->m_localColorTableSize = 1 << ((packed & 7) + 1);
    }
    if (frame->m_localColorTableFlag && !p_ReadColorTable(frame->m_localColorTableSize, frame->m_localColorTable)) {
        p_Fail("the file ends inside the colour table of frame " + bb_text_FromInt(m_gif->p_GetNumberOfFrames()));
        return false;
    }
    if (m_stream->p_Eof()) {
        p_Fail("the file ends before the image data of frame " + bb_text_FromInt(m_gif->p_GetNumberOfFrames()));
        return false;
    }
    // This only logs and reading goes on, since the decoder clips each pixel to the screen. The
    // sums are widened to 64 bits before the comparison.
    if (int64_t(frame->m_left) + frame->m_width > m_gif->m_width ||
        int64_t(frame->m_top) + frame->m_height > m_gif->m_height) {
        p_Fail("frame " + bb_text_FromInt(m_gif->p_GetNumberOfFrames()) +
               " reaches outside the logical screen; the pixels outside are dropped");
    }
    // The frame is kept even when its data is cut off: it decodes as far as
    // the bytes go, the way a partly received picture shows.
    m_gif->m_frames.push_back(frame);
    // This decoder only records the data position and code size; no pixels are decoded while
    // loading.
    auto decoder = c_GIFImageDecoder::m_new();
    if (!decoder->p_SkipImageData(m_stream, frame)) {
        // The frame is already in the list here, so its own number is the count minus one, unlike
        // in the messages above.
        p_Fail("the file ends inside the image data of frame " + bb_text_FromInt(m_gif->p_GetNumberOfFrames() - 1));
        return false;
    }
    return true;
}

Ref<c_GIF> c_GifReader::p_LoadGif(const std::string& path) {
    auto buffer = c_DataBuffer::m_Load("mardovan://data/" + path);
    if (!buffer) {
        p_Fail("cannot read \"" + path + "\"");
        // A fresh record replaces one left from an earlier load, so its frames are not returned
        // for a file that could not be read.
        m_gif = c_GIF::m_new();
        m_loaded = false;
        return m_gif;
    }
    return p_ReadGif(buffer);
}

Ref<c_GIF> c_GifReader::p_ReadGif(Ref<c_DataBuffer> buffer) {
    // A null buffer becomes an empty one, which then fails the header check below like any file
    // that is too short.
    m_stream = c_DataStream::m_new(buffer ? buffer : c_DataBuffer::m_new(0), 0);
    m_gif = c_GIF::m_new();
    m_loaded = false;
    auto& s = *m_stream;
    auto& g = *m_gif;

    g.m_signature = s.p_ReadString(3);
    g.m_version = s.p_ReadString(3);
    g.m_width = s.p_ReadUShort();
    g.m_height = s.p_ReadUShort();
    int32_t packed = s.p_ReadUByte();
    // 0xF7, for example, gives a global table, colour resolution 7, no sort flag and 1 << 8 = 256
    // colours.
    g.m_globalColorTableFlag = (packed & 0x80) != 0;
    g.m_colorResolution = (packed >> 4) & 7;
    g.m_sortFlag = (packed & 0x08) != 0;
    g.m_globalColorTableSize = 1 << ((packed & 7) + 1);
    g.m_backgroundColorIndex = s.p_ReadUByte();
    g.m_pixelAspectRatio = (s.p_ReadUByte() + 15) >> 6;
    if (s.m_overrun) {
        p_Fail("the file is too short for a GIF header");
        return m_gif;
    }
    // Both sides can reach 65535, whose product does not fit in 32 bits, hence the 64-bit
    // multiplication. The check bounds the pixel buffer a player needs for this screen.
    if (g.m_width <= 0 || g.m_height <= 0 || int64_t(g.m_width) * g.m_height > c_GIF::MAX_PIXELS) {
        p_Fail("refused: logical screen of " + bb_text_FromInt(g.m_width) + " x " + bb_text_FromInt(g.m_height) +
               " pixels");
        return m_gif;
    }
    if (g.m_globalColorTableFlag && !p_ReadColorTable(g.m_globalColorTableSize, g.m_globalColorTable)) {
        p_Fail("the file ends inside the global colour table");
        return m_gif;
    }

    // Holds the latest control block. Frames read after it receive this same object until another
    // control block replaces it, so several frames can share one record.
    Ref<c_GraphicControlExtension> control = c_GraphicControlExtension::m_new();
    for (;;) {
        int32_t block = s.p_ReadUByte();
        if (s.m_overrun) {
            p_Fail("the file ends without its trailer after " + bb_text_FromInt(g.p_GetNumberOfFrames()) + " frames");
            return m_gif;
        }
        if (block == 0x3B) break;
        if (block == 0x21) {
            int32_t label = s.p_ReadUByte();
            bool ok = true;
            if (label == 0xF9) {
                auto ext = c_GraphicControlExtension::m_new();
                s.p_ReadUByte();  // block size
                int32_t p = s.p_ReadUByte();
                // 0x09, for example, gives disposal method 2, no user input and a transparent
                // colour.
                ext->m_disposalMethod = (p >> 2) & 7;
                ext->m_userInputFlag = (p & 2) != 0;
                ext->m_transparentColorFlag = (p & 1) != 0;
                ext->m_delayTime = static_cast<float>(s.p_ReadUShort());
                ext->m_transparentColorIndex = s.p_ReadUByte();
                // A wrong terminator is logged but does not stop the load; only running out of
                // bytes does.
                if (s.p_ReadUByte() != 0 && !s.m_overrun) hostPrint("ERROR: Graphics Control Extension Problem");
                ok = !s.m_overrun;
                // The new record takes effect only once it has been read completely.
                if (ok) control = ext;
            } else if (label == 0xFE) {
                g.m_hasComments = true;
                // A later comment block replaces the texts of an earlier one.
                g.m_comments.clear();
                for (;;) {
                    int32_t n = s.p_ReadUByte();
                    if (s.m_overrun || n == 0) break;
                    std::string text = s.p_ReadString(n);
                    // A text cut off by the end of the file is dropped instead of stored in part.
                    if (s.m_overrun) break;
                    g.m_comments.push_back(text);
                }
                ok = !s.m_overrun;
            } else if (label == 0xFF) {
                g.m_hasApplicationExtension = true;
                // The size 11 is the 8 identifier bytes plus the 3 code bytes read next; the data
                // sub-blocks follow them.
                if (s.p_ReadUByte() != 11 && !s.m_overrun) hostPrint("ERROR: Application Extension Problem");
                g.m_applicationIdentifier = s.p_ReadString(8);
                g.m_applicationAuthCode = s.p_ReadString(3);
                ok = !s.m_overrun && p_SkipSubBlocks();
            } else if (label == 0x01) {
                // The first block is skipped by its own stated size, and the sub-blocks after it
                // are then skipped up to their terminator.
                int32_t n = s.p_ReadUByte();
                s.p_Skip(n);
                ok = !s.m_overrun && p_SkipSubBlocks();
            } else {
                // An extension this game does not know: its data sub-blocks
                // are skipped, so the blocks after it are still read.
                ok = !s.m_overrun && p_SkipSubBlocks();
            }
            if (!ok) {
                p_Fail("the file ends inside an extension block after " + bb_text_FromInt(g.p_GetNumberOfFrames()) +
                       " frames");
                return m_gif;
            }
        } else {
            if (!p_ReadFrame(control)) return m_gif;
        }
    }
    hostPrint(">> Loaded Gif <<");
    // Reached only through the trailer; the early returns above leave m_loaded false while the
    // frames read so far stay in the record.
    m_loaded = true;
    return m_gif;
}

// ---------------------------------------------------------------- decoder

namespace {
// Both markers are negative and so cannot be mistaken for a colour index. They fill the table
// slots of the two control codes, which the decode loop handles before any sequence is written.
constexpr int32_t CLEAR_MARKER = -1;
constexpr int32_t END_MARKER = -2;
// Codes are at most 12 bits wide, which gives 2 to the power of 12 entries.
constexpr int32_t MAX_CODES = 4096;
}  // namespace

std::vector<int32_t> c_GIFImageDecoder::m_codeTable;
std::vector<int32_t> c_GIFImageDecoder::m_entryLengths;
std::vector<int32_t> c_GIFImageDecoder::m_codeEntries;
int32_t c_GIFImageDecoder::m_codeEntriesSize = 0;

Ref<c_GIFImageDecoder> c_GIFImageDecoder::m_new() { return bb_New<c_GIFImageDecoder>(); }

bool c_GIFImageDecoder::p_SkipImageData(Ref<c_DataStream> stream, Ref<c_GIFFrame> frame) {
    // The position is taken before the code size byte is read, because decoding seeks here and
    // reads that byte again.
    frame->m_dataOffset = stream->p_GetOffset2();
    frame->m_codeSize = stream->p_ReadUByte() + 1;
    return skipSubBlocks(*stream);
}

// The next byte of the frame's data, crossing sub-block boundaries; -1 when
// the data ends (a size byte 0, or the end of the file).
int32_t c_GIFImageDecoder::p_NextDataByte() {
    // Once the data has ended, the stream stands at the next block or at the end of the file. The
    // flag keeps later calls from reading those bytes as pixel data.
    if (m_exhausted) return -1;
    if (m_bytesLeft <= 0) {
        int32_t n = m_stream->p_ReadUByte();
        if (m_stream->m_overrun || n == 0) {
            m_exhausted = true;
            return -1;
        }
        m_bytesLeft = n;
    }
    int32_t b = m_stream->p_ReadUByte();
    if (m_stream->m_overrun) {
        m_exhausted = true;
        return -1;
    }
    --m_bytesLeft;
    return b;
}

// m_codeSize bits, least significant first; -1 when the data runs out.
int32_t c_GIFImageDecoder::p_GetCode() {
    if (m_codeSize <= 0) return 0;
    int32_t code = 0;
    int32_t have = 0;
    // A code may straddle bytes, so it is collected in pieces. With 3-bit codes, 0x8C 0x2D gives
    // 4, then 1; the third takes the top two bits of 0x8C (2) and the lowest bit of 0x2D (1 << 2),
    // which makes 6.
    while (have < m_codeSize) {
        if (m_bitPosition >= 8) {
            int32_t b = p_NextDataByte();
            if (b < 0) return -1;
            m_currentByte = b;
            m_bitPosition = 0;
        }
        int32_t take = std::min(8 - m_bitPosition, m_codeSize - have);
        int32_t bits = (m_currentByte >> m_bitPosition) & ((1 << take) - 1);
        code |= bits << have;
        have += take;
        m_bitPosition += take;
    }
    return code;
}

void c_GIFImageDecoder::p_SetupCodeTable(int32_t clearCode) {
    // The shared tables are allocated by the first decode and then reused, including any growth of
    // m_codeEntries.
    if (m_codeTable.empty()) {
        m_codeTable.assign(MAX_CODES, 0);
        m_entryLengths.assign(MAX_CODES, 0);
        m_codeEntries.assign(32768, 0);
        m_codeEntriesSize = 32768;
    }
    // With clearCode 4, codes 0 to 3 stand for themselves, 4 is clear, 5 is end and 6 is the next
    // to be defined. Old entries from 6 upwards need no wiping: the decode loop does not use a
    // code before defining it again.
    for (int32_t i = 0; i < clearCode; ++i) {
        m_codeEntries[static_cast<size_t>(i)] = i;
        m_codeTable[static_cast<size_t>(i)] = i;
        m_entryLengths[static_cast<size_t>(i)] = 1;
    }
    m_codeEntries[static_cast<size_t>(clearCode)] = CLEAR_MARKER;
    m_codeTable[static_cast<size_t>(clearCode)] = clearCode;
    m_entryLengths[static_cast<size_t>(clearCode)] = 1;
    m_codeEntries[static_cast<size_t>(clearCode + 1)] = END_MARKER;
    m_codeTable[static_cast<size_t>(clearCode + 1)] = clearCode + 1;
    m_entryLengths[static_cast<size_t>(clearCode + 1)] = 1;
    m_nextCode = clearCode + 2;
}

Ref<c_DataStream> c_GIFImageDecoder::p_DecodeImageData(Ref<c_DataStream> stream, Ref<c_GIFFrame> frame,
                                                       Ref<c_DataBuffer> pixels) {
    if (!stream || !frame || !pixels) return stream;
    // The GIF owns its frames and a frame refers back only weakly, so there is no ownership cycle.
    // If the GIF is gone there is no screen size or global table, and nothing is drawn.
    auto gif = frame->m_gif.lock();
    if (!gif) return stream;

    const int32_t remembered = stream->p_GetOffset2();
    const bool wasOverrun = stream->m_overrun;
    m_stream = stream;
    m_exhausted = false;
    // Loading a truncated file leaves the flag set. Without clearing it, the check after the first
    // read would give up on a frame whose data is there.
    stream->m_overrun = false;
    stream->p_Seek(frame->m_dataOffset);

    // Every exit from here on goes through this, so the shared stream is handed back as it was
    // found.
    auto finish = [&]() {
        stream->p_Seek(remembered);
        stream->m_overrun = wasOverrun;
        m_stream = nullptr;
        return stream;
    };

    const int32_t minCodeSize = stream->p_ReadUByte();
    if (stream->m_overrun) return finish();
    // Literal codes are colour indexes, at most 8 bits; anything else is not
    // a GIF this decoder can place in its 12-bit tables.
    if (minCodeSize < 1 || minCodeSize > 8) {
        bb_printlog_PrintError(true, "GIF: refused a frame with LZW minimum code size " + bb_text_FromInt(minCodeSize));
        return finish();
    }
    frame->m_codeSize = minCodeSize + 1;
    m_codeSize = frame->m_codeSize;
    // No bytes left and bit position 8 both mean empty, so the first code fetches a sub-block size
    // and then a data byte.
    m_bytesLeft = 0;
    m_bitPosition = 8;
    m_currentByte = 0;

    // The clear code is always 2 to the power of the minimum code size, as
    // the stream itself counts it; colour indexes beyond the table (a table
    // smaller than that) draw as opaque black.
    const int32_t clearCode = 1 << minCodeSize;
    const auto& table = frame->m_localColorTableFlag ? frame->m_localColorTable : gif->m_globalColorTable;
    const auto& control = *frame->m_control;
    // Colours are packed once per decode with red in the lowest byte and alpha in the highest.
    // Since the minimum code size is at most 8, clearCode is at most 256 and the array is large
    // enough.
    std::array<uint32_t, 256> rgba{};
    for (int32_t i = 0; i < clearCode; ++i) {
        c_GIFColor c;
        if (i < static_cast<int32_t>(table.size())) c = table[static_cast<size_t>(i)];
        if (control.m_transparentColorFlag && i == control.m_transparentColorIndex) c.m_a = 0;
        rgba[static_cast<size_t>(i)] =
            uint32_t(c.m_r) | uint32_t(c.m_g) << 8 | uint32_t(c.m_b) << 16 | uint32_t(c.m_a) << 24;
    }

    // Where the frame's pixels go: rows of the frame's own width, placed at
    // its offset in the logical screen; an interlaced frame sends its rows
    // in four passes (every 8th row from 0, every 8th from 4, every 4th from
    // 2, every 2nd from 1).
    const int32_t fw = frame->m_width;
    const int32_t fh = frame->m_height;
    // Pixels are counted in 64 bits because width times height can exceed 32 bits. A frame with a
    // zero side has a total of 0, and nothing is drawn.
    const int64_t total = int64_t(fw) * fh;
    static constexpr int32_t passStart[4] = {0, 4, 2, 1};
    static constexpr int32_t passStep[4] = {8, 8, 4, 2};
    const bool interlaced = frame->m_interlaceFlag;
    int32_t pass = 0;
    const int64_t stride = gif->m_width;
    const int64_t screenH = gif->m_height;
    const int64_t bufferPixels = pixels->p_Length() / 4;
    uint8_t* out = pixels->p_Data();
    // A frame wholly to the right of or below the screen has nothing to show.
    int64_t p = frame->m_left >= stride || frame->m_top >= screenH ? total : 0;
    // p counts the pixels received, drawn or not, while col and row say where the next one goes.
    // Setting p to total is the stop signal that put, writeCode and the main loop test.
    int32_t col = 0;
    int32_t row = 0;  // the screen row, relative to the frame's top
    auto put = [&](int32_t index) {
        if (p >= total) return;
        uint32_t c = rgba[static_cast<size_t>(index)];
        int64_t x = int64_t(frame->m_left) + col;
        int64_t y = int64_t(frame->m_top) + row;
        // A transparent or clipped pixel writes nothing but still advances the position below;
        // otherwise the rest of the frame would shift.
        if ((c >> 24) != 0 && x < stride && y < screenH) {
            int64_t at = y * stride + x;
            // The buffer may be smaller than the logical screen, so its own size is checked as
            // well.
            if (at < bufferPixels) {
                uint8_t* px = out + at * 4;
                px[0] = static_cast<uint8_t>(c);
                px[1] = static_cast<uint8_t>(c >> 8);
                px[2] = static_cast<uint8_t>(c >> 16);
                px[3] = static_cast<uint8_t>(c >> 24);
            }
        }
        ++p;
        if (++col == fw) {
            col = 0;
            if (!interlaced) {
                ++row;
            } else {
                // A frame 10 rows high fills 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. The loop
                // below also passes over passes without rows: with 3 rows the order is 0, 2, 1.
                row += passStep[pass];
                while (row >= fh && pass < 3) row = passStart[++pass];
            }
            // Every row still to come lies below the screen: the frame is
            // done, however much data it has left.
            if ((!interlaced || pass == 3) && int64_t(frame->m_top) + row >= screenH) p = total;
        }
    };
    auto writeCode = [&](int32_t code) {
        int32_t start = m_codeTable[static_cast<size_t>(code)];
        int32_t len = m_entryLengths[static_cast<size_t>(code)];
        // Stops inside a sequence once the frame is full, so surplus data is ignored.
        for (int32_t i = 0; i < len && p < total; ++i) put(m_codeEntries[static_cast<size_t>(start + i)]);
    };

    // The tables are set up before the first code is read, so a stream that does not begin with a
    // clear code can still be decoded.
    p_SetupCodeTable(clearCode);
    // First unused position in m_codeEntries. It starts behind the colour indexes and the two
    // markers and must be reset together with the code table.
    int32_t nextFree = clearCode + 2;
    int32_t prev = -1;  // no previous code right after a clear code

    int32_t first = p_GetCode();
    if (first != clearCode && first >= 0) hostPrint("ERROR: First code isn't the Clear code");
    int32_t code = first;
    bool bad = false;
    while (code >= 0 && p < total) {
        if (code == clearCode) {
            // A clear code also returns to the initial code width; otherwise the following codes
            // would be cut from the bits at the wrong places.
            m_codeSize = frame->m_codeSize;
            p_SetupCodeTable(clearCode);
            nextFree = clearCode + 2;
            prev = -1;
        } else if (code == clearCode + 1) {
            break;
        } else if (prev < 0) {
            // Right after a clear code only single colours are defined, and there is no previous
            // sequence from which a new code could be built.
            if (code >= clearCode) {
                bad = true;
                break;
            }
            writeCode(code);
            prev = code;
        } else if (code > m_nextCode || (code == m_nextCode && m_nextCode >= MAX_CODES)) {
            bad = true;
            break;
        } else {
            // A known code adds prev's sequence plus its own first entry; the
            // code being defined right now (code == m_nextCode) stands for
            // prev's sequence plus prev's own first entry.
            const bool known = code < m_nextCode;
            // With clearCode 4 and the codes 4, 1, 6, code 6 arrives while it is the next to be
            // defined. It becomes the sequence of code 1 plus its own first entry, so 1, 1 is
            // stored and drawn.
            if (m_nextCode < MAX_CODES) {
                int32_t prevStart = m_codeTable[static_cast<size_t>(prev)];
                int32_t prevLen = m_entryLengths[static_cast<size_t>(prev)];
                // Room is made before the copy because resizing invalidates iterators. The start
                // positions are indexes and stay valid, and begin() is taken anew afterwards.
                if (nextFree + prevLen + 1 >= m_codeEntriesSize - 1) {
                    m_codeEntriesSize += std::max(4096, prevLen + 1);
                    m_codeEntries.resize(static_cast<size_t>(m_codeEntriesSize));
                }
                int32_t firstEntry =
                    m_codeEntries[static_cast<size_t>(known ? m_codeTable[static_cast<size_t>(code)] : prevStart)];
                // The source lies entirely below nextFree, so the two ranges do not overlap.
                std::copy_n(m_codeEntries.begin() + prevStart, prevLen, m_codeEntries.begin() + nextFree);
                m_codeEntries[static_cast<size_t>(nextFree + prevLen)] = firstEntry;
                // The entry must be registered before writeCode runs below, since the current code
                // may be this very entry.
                m_codeTable[static_cast<size_t>(m_nextCode)] = nextFree;
                m_entryLengths[static_cast<size_t>(m_nextCode)] = prevLen + 1;
                nextFree += prevLen + 1;
                ++m_nextCode;
            }
            // A full table (4096 codes) defines nothing more until the next
            // clear code; the codes already defined keep decoding.
            writeCode(code);
            prev = code;
        }
        // The next code read may already be m_nextCode itself, so the width must grow as soon as
        // that number needs another bit: at 8 the width goes from 3 to 4 bits. It stops at 12.
        if (m_codeSize <= 11 && m_nextCode == (1 << m_codeSize)) ++m_codeSize;
        code = p_GetCode();
    }
    // The loop breaks before fetching another code, so code still holds the offending value for
    // the message.
    if (bad) {
        bb_printlog_PrintError(true, "GIF: bad LZW code " + bb_text_FromInt(code) + " in frame data at byte " +
                                         bb_text_FromInt(frame->m_dataOffset) + "; the frame is cut short");
    } else if (p < total && code < 0) {
        // Logged only when the data ran out. An early end code leaves code non-negative, so the
        // frame stays partly drawn without a message.
        bb_printlog_PrintError(true, "GIF: frame data at byte " + bb_text_FromInt(frame->m_dataOffset) +
                                         " ends after " + bb_text_FromInt(p) + " of " + bb_text_FromInt(total) +
                                         " pixels");
    }
    return finish();
}
