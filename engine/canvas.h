// A draw list bound to a render target: the window, an image (a rectangle of
// a render-target texture) or a whole render-target texture. State changes
// only set dirty bits; p_Validate applies them just before anything reaches
// GL. One canvas at a time is active and owns the framebuffer binding.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/drawlist.h"

class c_Texture;

class c_LightData : public c_Object {
public:
    int32_t m_type = 0;
    std::array<float, 4> m_vector = {0, 0, -10, 1};
    std::array<float, 4> m_tvector = {0, 0, 0, 0};
    std::array<float, 4> m_color = {1, 1, 1, 1};
    float m_range = 10;
};

class c_Canvas : public c_DrawList {
public:
    static constexpr int32_t DIRTY_TARGET = 1;
    static constexpr int32_t DIRTY_VIEWPORT = 2;
    static constexpr int32_t DIRTY_SHADER = 4;
    static constexpr int32_t DIRTY_LINEWIDTH = 8;
    static constexpr int32_t DIRTY_COLORMASK = 16;

    int32_t m__seq = 0;
    Ref<c_Texture> m__texture;
    int32_t m__width = 0;
    int32_t m__height = 0;
    int32_t m__twidth = 0;
    int32_t m__theight = 0;
    int32_t m__dirty = -1;
    Ref<c_Image2> m__image;
    std::array<int32_t, 4> m__viewport = {0, 0, 640, 480};
    std::array<int32_t, 4> m__vpx = {0, 0, 0, 0};
    std::array<int32_t, 4> m__scissor = {0, 0, 10000, 10000};
    std::array<int32_t, 4> m__scx = {0, 0, 0, 0};
    bool m__clsScissor = false;
    std::array<float, 16> m__projMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> m__viewMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> m__modelMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 4> m__ambientLight = {0, 0, 0, 1};
    std::array<float, 4> m__fogColor = {0, 0, 0, 0};
    std::array<Ref<c_LightData>, 4> m__lights;
    Ref<c_Image2> m__shadowMap;
    float m__lineWidth = 1;
    std::array<bool, 4> m__colorMask = {true, true, true, true};

    static c_Canvas* m__active;

    ~c_Canvas() override;

    // target: null for the window, a c_Image2 or a render-target c_Texture.
    static Ref<c_Canvas> m_new(const Ref<c_Object>& target);
    // What m_new does after construction; factories of derived canvases call
    // it.
    void p_InitCanvas(const Ref<c_Object>& target);

    void p_Init();
    void p_SetRenderTarget(const Ref<c_Object>& target);
    void p_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);
    void p_SetScissor(int32_t x, int32_t y, int32_t w, int32_t h);
    void p_SetProjection2d(float left, float right, float top, float bottom, float znear = -1, float zfar = 1);
    void p_Validate();
    void p_FlushPrims();
    void p_Flush() override;
    void p_Clear2(float r, float g, float b, float a = 1);
    void p_Clear4(int32_t rgb);
    void p_RenderDrawList(const Ref<c_DrawList>& list);
    void p_RenderDrawList2(const Ref<c_DrawList>& list, float x, float y, float deg = 0, float sx = 1, float sy = 1);
    // Reads RGBA bytes of the current framebuffer, in its own pixel rows
    // (bottom-up for the window). A rectangle outside the target or a buffer
    // too short for it is refused with a logged message.
    void p_ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint8_t>& buffer, int32_t offset = 0,
                      int32_t stride = 0);
    int32_t p_Width() const { return m__width; }
    int32_t p_Height() const { return m__height; }
    const std::array<int32_t, 4>& p_ViewportPixels() const { return m__vpx; }
    const std::array<int32_t, 4>& p_ScissorPixels() const { return m__scx; }

private:
    void p_BindTarget();
};
