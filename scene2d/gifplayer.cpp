/*
 * Moves a GIF from frame to frame, timed by the frame clock or led by another player's index. The
 * factory allocates the buffer and decodes frame 0; after that p_Step chooses a target index,
 * p_GoTo prepares the buffer, and decoding and uploading follow in that order. Each frame is
 * decoded over what the buffer already holds, so the picture depends on the frames shown before
 * it. A player without a usable frame keeps m_frame null, and stepping and drawing check for that
 * before anything else.
 */
#include "scene2d/gifplayer.h"

#include <algorithm>

#include "core/printlog.h"
#include "engine/drawlist.h"
#include "engine/image2.h"
#include "scene2d/timekeeper.h"

namespace {

int32_t NowMillisecs() { return c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_time : 0; }

}  // namespace

Ref<c_GIFPlayer> c_GIFPlayer::m_new(Ref<c_GIF> gif) { return m_new2(std::move(gif), true); }

Ref<c_GIFPlayer> c_GIFPlayer::m_new2(Ref<c_GIF> gif, bool withImage) {
    if (bb_printlog_PrintError(!gif, "GIF player made without a GIF")) return nullptr;
    auto p = bb_New<c_GIFPlayer>();
    p->m_gif = gif;
    // The reader refuses screens of no size or beyond c_GIF::MAX_PIXELS, so
    // this stays small; a record built by hand is checked the same way.
    int64_t area = int64_t(std::max(gif->m_width, 0)) * std::max(gif->m_height, 0);
    // The product is taken in 64 bits so two large sides cannot wrap. An oversized area becomes 0,
    // which yields a player with an empty buffer and no frame instead of null.
    if (area > c_GIF::MAX_PIXELS) area = 0;
    // Transparent black before frame 0 is decoded into it.
    p->m_pixels = c_DataBuffer::m_new(static_cast<int32_t>(area * 4));
    if (gif->m_frames.empty() || area == 0) {
        bb_printlog_PrintError(true, "GIF player: the GIF has no frames to show");
        return p;
    }
    p->m_frame = gif->m_frames[0];
    p->p_DecodeFrame();
    if (withImage) {
        p->m_image = c_Image2::m_new(gif->m_width, gif->m_height, 0.5f, 0.5f, 1);
        // A failed texture does not fail the player: p_Upload and p_Draw9 test m_image, so
        // stepping goes on without a picture.
        bb_printlog_PrintError(!p->m_image, "GIF player: no texture of " + std::to_string(gif->m_width) + " x " +
                                                std::to_string(gif->m_height) + " pixels");
        p->p_Upload();
    }
    return p;
}

// Call this when the animation should begin. m_startTime is 0 until then, so the first step would
// count the whole clock time as elapsed for frame 0.
void c_GIFPlayer::p_Play() { m_startTime = NowMillisecs(); }

bool c_GIFPlayer::p_BackgroundColor(uint8_t rgba[4]) const {
    const int32_t i = m_gif->m_backgroundColorIndex;
    // On false, rgba is left unwritten, so callers must test the result before using it.
    if (!m_gif->m_globalColorTableFlag || i < 0 || i >= static_cast<int32_t>(m_gif->m_globalColorTable.size()))
        return false;
    const auto& c = m_gif->m_globalColorTable[static_cast<size_t>(i)];
    rgba[0] = c.m_r;
    rgba[1] = c.m_g;
    rgba[2] = c.m_b;
    rgba[3] = 255;
    return true;
}

void c_GIFPlayer::p_FillBackground(int32_t left, int32_t top, int32_t width, int32_t height) {
    uint8_t bg[4];
    if (!p_BackgroundColor(bg)) return;
    const int32_t x0 = std::clamp(left, 0, m_gif->m_width);
    const int32_t y0 = std::clamp(top, 0, m_gif->m_height);
    // The right edge is summed in 64 bits and clamped no lower than x0, so a negative width gives
    // an empty range. On a screen 100 wide, left 90 and width 20 fill columns 90 to 99; left -5
    // and width 20 fill 0 to 14.
    const int32_t x1 = static_cast<int32_t>(std::clamp<int64_t>(int64_t(left) + width, x0, m_gif->m_width));
    const int32_t y1 = static_cast<int32_t>(std::clamp<int64_t>(int64_t(top) + height, y0, m_gif->m_height));
    uint8_t* px = m_pixels->p_Data();
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) std::copy_n(bg, 4, px + (size_t(y) * size_t(m_gif->m_width) + size_t(x)) * 4);
}

void c_GIFPlayer::p_DecodeFrame() {
    c_GIFImageDecoder::m_new()->p_DecodeImageData(m_frame->m_stream, m_frame, m_pixels);
}

void c_GIFPlayer::p_Upload() {
    if (!m_image) return;
    m_image->p_WritePixels(0, 0, m_gif->m_width, m_gif->m_height, m_pixels->m_data, 0, 0);
}

void c_GIFPlayer::p_ResetImage() {
    if (m_gif->m_frames.empty() || m_pixels->p_Length() == 0) return;
    p_FillBackground(0, 0, m_gif->m_width, m_gif->m_height);
    // m_frameIndex is public and may have been set outside the frame range.
    m_frameIndex = std::clamp(m_frameIndex, 0, m_gif->p_GetNumberOfFrames() - 1);
    m_frame = m_gif->m_frames[static_cast<size_t>(m_frameIndex)];
    p_DecodeFrame();
    p_Upload();
}

// Negative targets are ignored. Any target at or past the frame count goes to frame 0, not to a
// remainder.
void c_GIFPlayer::p_GoTo(int32_t d) {
    const int32_t n = m_gif->p_GetNumberOfFrames();
    if (d < 0) return;
    m_frameIndex = d;
    if (d >= n) {
        // Past the last frame: start over from a cleared background.
        m_frameIndex = 0;
        p_ResetImage();
        return;
    }
    // Disposal method 2 gives the leaving frame's area back to the
    // background; the other methods leave the buffer as it is.
    if (m_frame->m_control->m_disposalMethod == 2)
        p_FillBackground(m_frame->m_left, m_frame->m_top, m_frame->m_width, m_frame->m_height);
    m_frame = m_gif->m_frames[static_cast<size_t>(d)];
    p_DecodeFrame();
    p_Upload();
}

bool c_GIFPlayer::p_Step(float speed) {
    if (!m_frame) return false;
    const int32_t n = m_gif->p_GetNumberOfFrames();
    int32_t target = -1;
    // While the source is alive the clock is not consulted; once it is gone, lock() gives null and
    // the clock takes over.
    if (auto source = m_syncSource.lock()) {
        const int32_t s = source->m_frameIndex;
        if (s == m_frameIndex) return false;
        if (s >= 0 && s < n) {
            target = s;
        } else {
            // A source with more frames holds this player on its last one: with 5 frames here and
            // the source at 7, the target is 4, and further calls return false.
            if (m_frameIndex == n - 1) return false;
            target = n - 1;
        }
    } else {
        const int32_t now = NowMillisecs();
        const double elapsed = double(int64_t(now) - m_startTime) * speed;
        // GIF delays count hundredths of a second, hence the factor 10. A delay of 10 is 100 ms,
        // reached after 50 ms of clock time at speed 2.
        if (elapsed < double(m_frame->m_control->m_delayTime) * 10.0) return false;
        // Timing restarts at now, so overshoot is dropped: a late draw prolongs the animation
        // instead of skipping frames. The target may equal the frame count, which p_GoTo turns
        // into a restart.
        m_startTime = now;
        target = m_frameIndex + 1;
    }
    p_GoTo(target);
    return true;
}

void c_GIFPlayer::p_Draw9(const Ref<c_DrawList>& list, float x, float y, float speed, int32_t frame) {
    if (!m_frame) return;
    if (frame == -1) p_Step(speed);
    if (list && m_image) list->p_DrawImage4(m_image, x, y);
}
