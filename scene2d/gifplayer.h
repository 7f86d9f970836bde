// Plays a decoded GIF into one image that is redrawn in place: one RGBA
// buffer of the GIF's logical screen, each new frame decoded over it
// (transparent pixels keep what earlier frames left; disposal method 2
// restores the frame's area to the background colour), uploaded into the
// image's texture and drawn centred on a point.
//
// The frame clock is c_TimeKeeper::m_main's m_time. Frames are not decoded
// ahead: a step decodes only the frame that becomes visible.
#pragma once

#include <cstdint>

#include "core/object.h"
#include "scene2d/gif.h"

class c_DrawList;
class c_Image2;

class c_GIFPlayer : public c_Object {
public:
    Ref<c_GIF> m_gif;
    Ref<c_DataBuffer> m_pixels;  // width x height x 4 bytes, red, green, blue, alpha
    Ref<c_GIFFrame> m_frame;     // the frame shown now; null for a GIF without frames
    int32_t m_frameIndex = 0;
    Ref<c_Image2> m_image;  // the GIF's size, handle at its centre, filtered
    // A player whose frame index this one follows. Not owned, so two players
    // may follow each other without keeping each other alive.
    WeakRef<c_GIFPlayer> m_syncSource;
    int32_t m_startTime = 0;  // frame clock time the shown frame started; 0: not started

    // Sets up the buffer and the image and shows frame 0. A GIF without
    // frames gives a player that draws nothing (logged); null for no GIF.
    static Ref<c_GIFPlayer> m_new(Ref<c_GIF> gif);
    // The same without an image (no GL needed): the buffer and the frame
    // stepping work alike, nothing is uploaded or drawn.
    static Ref<c_GIFPlayer> m_new2(Ref<c_GIF> gif, bool withImage);

    void p_Play();
    // Advances the animation when due (frame -1; any other value only
    // draws) and draws the image centred on (x, y). Speed 1 plays at the
    // file's delays, 2 twice as fast, 0 holds frames whose delay is above 0.
    void p_Draw9(const Ref<c_DrawList>& list, float x, float y, float speed, int32_t frame);
    // The stepping of one draw, without drawing: at most one frame per call.
    // True when another frame was shown.
    bool p_Step(float speed);
    // Fills the buffer with the background colour, decodes frame
    // m_frameIndex into it and uploads it.
    void p_ResetImage();

    // The background colour as RGBA, when the GIF has one (its index lies
    // inside the global colour table).
    bool p_BackgroundColor(uint8_t rgba[4]) const;

private:
    void p_GoTo(int32_t d);
    void p_DecodeFrame();
    void p_Upload();
    void p_FillBackground(int32_t left, int32_t top, int32_t width, int32_t height);
};
