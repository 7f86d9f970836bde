// Recorded 2D drawing. Every primitive is transformed on the CPU by the
// list's 2x3 matrix, coloured with its packed premultiplied colour and
// appended to one byte buffer of 28-byte vertices; consecutive primitives
// with the same material, blend mode and vertices per primitive share one
// draw op. Playback into GL is in render_playback.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/object.h"

class c_Font2;
class c_Image2;
class c_Material;

class c_ShadowCaster : public c_Object {
public:
    std::vector<float> m__verts;
    static Ref<c_ShadowCaster> m_new() { return bb_New<c_ShadowCaster>(); }
};

class c_DrawOp : public c_Object {
public:
    Ref<c_Material> m_material;
    int32_t m_blend = 0;
    // Vertices per primitive: 1 points, 2 lines, 3 triangles, 4 quads, 5 or
    // more one polygon per primitive.
    int32_t m_order = 0;
    int32_t m_count = 0;
};

// Idle ops shared by every list, and the op no primitive ever joins.
extern std::vector<Ref<c_DrawOp>> bb_graphics2_freeOps;
extern Ref<c_DrawOp> bb_graphics2_nullOp;

// Degrees to radians, in single precision.
constexpr float bb_graphics2_D2R = bb_angles_D2R;
// Bytes of one recorded vertex: x, y, s, t, tangent x, tangent y, colour.
constexpr int32_t bb_graphics2_VertexBytes = 28;

class c_DrawList : public c_Object {
public:
    int32_t m__writeOffset = 0;
    std::vector<Ref<c_DrawOp>> m__ops;
    std::vector<uint8_t> m__data = std::vector<uint8_t>(4096);
    Ref<c_DrawOp> m__currentOp = bb_graphics2_nullOp;
    std::vector<Ref<c_ShadowCaster>> m__casters;
    std::vector<float> m__casterVerts;
    float m__ix = 1, m__iy = 0, m__jx = 0, m__jy = 1, m__tx = 0, m__ty = 0;
    std::array<float, 384> m__matrixStack = {};
    int32_t m__matrixSp = 0;
    Ref<c_Font2> m__font;
    Ref<c_Material> m__defaultMaterial;
    std::array<float, 4> m__color = {1, 1, 1, 1};
    float m__alpha255 = 255;
    uint32_t m__pmcolor = 0xffffffffu;
    int32_t m__blend = 1;

    virtual ~c_DrawList() = default;

    // Runs the renderer set-up, then takes the default font and the fast
    // shader's default material.
    static Ref<c_DrawList> m_new();
    // What m_new does after construction; factories of derived lists call it.
    void p_InitDrawList();

    // Transform (each right-multiplies, so it acts in local space).
    void p_Transform(float a, float b, float c, float d, float e, float f);
    void p_Translate(float x, float y);
    void p_Rotate(float deg);
    void p_Scale(float sx, float sy);
    void p_TranslateRotate(float x, float y, float deg);
    void p_TranslateRotateScale(float x, float y, float deg, float sx, float sy);
    void p_SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty);
    void p_GetMatrix(std::vector<float>& out) const;
    void p_ResetMatrix();
    // A ring of 64 entries: deeper pushes overwrite the oldest, unmatched
    // pops read whatever the ring holds.
    void p_PushMatrix();
    void p_PopMatrix();

    // State.
    void p_SetColor(float r, float g, float b);
    void p_SetColor2(float r, float g, float b, float a);
    void p_SetAlpha(float a);
    void p_SetColor3(int32_t rgb);
    void p_GetColor(std::vector<float>& out) const;
    void p_SetBlendMode(int32_t mode) { m__blend = mode; }
    int32_t p_BlendMode() const { return m__blend; }
    void p_SetFont(const Ref<c_Font2>& font);
    const Ref<c_Font2>& p_Font() const { return m__font; }
    void p_SetDefaultMaterial(const Ref<c_Material>& material) { m__defaultMaterial = material; }
    const Ref<c_Material>& p_DefaultMaterial() const { return m__defaultMaterial; }
    bool p_IsEmpty() const { return m__writeOffset == 0; }

    // Primitives (a null material means the default material; a null image
    // draws nothing).
    void p_DrawLine(float x0, float y0, float x1, float y1, const Ref<c_Material>& material = nullptr, float s0 = 0,
                    float t0 = 0, float s1 = 0, float t1 = 0);
    void p_DrawRect(float x, float y, float w, float h, const Ref<c_Material>& material = nullptr, float s0 = 0,
                    float t0 = 0, float s1 = 0, float t1 = 0);
    void p_DrawRect2(float x, float y, float w, float h, const Ref<c_Image2>& image, int32_t sx, int32_t sy, int32_t sw,
                     int32_t sh);
    void p_DrawRect3(float x, float y, const Ref<c_Image2>& image, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    void p_DrawRect4(float x, float y, float w, float h, const Ref<c_Image2>& image);
    void p_DrawTriangle(float x0, float y0, float x1, float y1, float x2, float y2,
                        const Ref<c_Material>& material = nullptr, float s0 = 0, float t0 = 0, float s1 = 0,
                        float t1 = 0, float s2 = 0, float t2 = 0);
    // 3 to 2340 points; otherwise nothing is drawn.
    void p_DrawPoly(const std::vector<float>& xy, const Ref<c_Material>& material = nullptr);
    void p_DrawOval(float x, float y, float w, float h, const Ref<c_Material>& material = nullptr);
    void p_DrawEllipse(float cx, float cy, float rx, float ry, const Ref<c_Material>& material = nullptr);
    void p_DrawCircle(float cx, float cy, float r, const Ref<c_Material>& material = nullptr);
    // count primitives of order vertices each, vertex j of primitive i being
    // point indices[i * order + j]; nothing is drawn (and an error logged)
    // when an index or the index list does not fit, or when one primitive
    // has more vertices than playback's buffer holds (2340).
    void p_DrawIndexedPrimitives(int32_t order, int32_t count, const std::vector<float>& xy,
                                 const std::vector<int32_t>& indices, const Ref<c_Material>& material = nullptr);
    virtual void p_DrawImage(const Ref<c_Image2>& image);
    virtual void p_DrawImage2(const Ref<c_Image2>& image, float x, float y, float deg = 0, float sx = 1, float sy = 1);
    virtual void p_DrawImage4(const Ref<c_Image2>& image, float x, float y);
    void p_DrawText(const std::string& text, float x, float y, float xalign = 0, float yalign = 0);

    // Low level: reserve room and choose the op, then write order x count
    // vertices with p_PrimVert.
    void p_BeginPrim(const Ref<c_Material>& material, int32_t order);
    void p_BeginPrims(const Ref<c_Material>& material, int32_t order, int32_t count);
    void p_PrimVert(float x, float y, float s, float t);
    void p_AddShadowCaster(const Ref<c_ShadowCaster>& caster);
    void p_Reset();

    // Playback (render_playback.cpp).
    virtual void p_Flush();
    void p_Render2();
    void p_Render(const Ref<c_DrawOp>& op, int32_t first, int32_t count);

    // The vertex at index i of the recorded buffer, for inspection (a zeroed
    // record outside the recorded range).
    struct Vertex {
        float x, y, s, t, tx, ty;
        uint32_t color;
    };
    Vertex p_VertexAt(int32_t index) const;
    int32_t p_VertexCount() const { return m__writeOffset / bb_graphics2_VertexBytes; }

private:
    void p_UpdatePackedColor();
};

// ---------------------------------------------------------------- playback

// One vertex buffer of 2340 vertices serves every list.
constexpr int32_t bb_graphics2_VboBytes = 65520;
constexpr int32_t bb_graphics2_VboVertices = 2340;
constexpr int32_t bb_graphics2_IboBytes = 28080;

extern int32_t bb_graphics2_rs_vbo;
extern int32_t bb_graphics2_rs_ibo;
extern int32_t bb_graphics2_vbosSeq;
extern int32_t bb_graphics2_rs_blend;

// Makes the vertex and quad index buffers for the current GL context when
// they were made under another (or none).
void bb_graphics2_InitVbos();
// The quad index buffer's content: 4 sections of 585 quads.
std::vector<uint16_t> bb_graphics2_QuadIndices();
// Byte offset into the quad index buffer for a quad run starting at vertex
// first of a batch.
int32_t bb_graphics2_QuadIndexOffset(int32_t first);
// Applies a blend mode number to GL (0..7; others change nothing).
void bb_graphics2_ApplyBlend(int32_t mode);

// How a list is cut into uploads: each batch uploads byteCount bytes from
// byteOffset of the list to the start of the vertex buffer, then draws
// count vertices of op opIndex from vertex first of the batch. An op whose
// single primitive is larger than the buffer gets no batch.
struct c_PlaybackDraw {
    int32_t opIndex;
    int32_t first;
    int32_t count;
};
struct c_PlaybackBatch {
    int32_t byteOffset;
    int32_t byteCount;
    std::vector<c_PlaybackDraw> draws;
};
std::vector<c_PlaybackBatch> bb_graphics2_PlanPlayback(const std::vector<Ref<c_DrawOp>>& ops, int32_t writeOffset);
