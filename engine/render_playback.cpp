// Playback of recorded draw lists into GL: one shared vertex buffer that each
// batch replaces from offset 0, and a static quad index buffer whose four
// sections let a run of quads start at any vertex of a batch.
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/drawlist.h"
#include "engine/material.h"
#include "engine/render_host.h"

int32_t bb_graphics2_rs_vbo = 0;
int32_t bb_graphics2_rs_ibo = 0;
int32_t bb_graphics2_vbosSeq = 0;
// The mode last given to bb_graphics2_ApplyBlend, -1 before the first. p_Render skips the GL calls
// when an op has the same mode, so code that changes GL blending by other means must reset it.
int32_t bb_graphics2_rs_blend = -1;

// Section k holds 585 quads of six indices and starts at vertex k. Quad q has the corners v = k +
// 4q to v + 3, cut into two triangles along the edge v, v + 2. The loops write 4 * 3510 = 14040
// entries, so bb_graphics2_IboBytes must be at least 28080.
std::vector<uint16_t> bb_graphics2_QuadIndices() {
    std::vector<uint16_t> indices(bb_graphics2_IboBytes / 2);
    for (int k = 0; k < 4; ++k) {
        for (int q = 0; q < 585; ++q) {
            const int at = k * 3510 + q * 6;
            const uint16_t v = static_cast<uint16_t>(k + 4 * q);
            indices[at + 0] = v;
            indices[at + 1] = static_cast<uint16_t>(v + 1);
            indices[at + 2] = static_cast<uint16_t>(v + 2);
            indices[at + 3] = v;
            indices[at + 4] = static_cast<uint16_t>(v + 2);
            indices[at + 5] = static_cast<uint16_t>(v + 3);
        }
    }
    return indices;
}

// first % 4 picks the section (3510 two-byte indices, 7020 bytes) and first / 4 the quad in it (12
// bytes). For first = 6 that is 2 * 7020 + 12 = 14052, which is entry 7026 and holds index 2 + 4 *
// 1 = 6.
int32_t bb_graphics2_QuadIndexOffset(int32_t first) { return (first % 4) * 7020 + (first / 4) * 12; }

// Buffer names end with their GL context, so a changed count makes new buffers without deleting
// the old names. Has to run before p_Render2 binds the buffers.
void bb_graphics2_InitVbos() {
    const int32_t seq = bb_render_GraphicsSeq();
    if (bb_graphics2_vbosSeq == seq) return;
    bb_graphics2_vbosSeq = seq;

    GLuint vbo = 0, ibo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, bb_graphics2_VboBytes, nullptr, GL_STREAM_DRAW);
    const GLsizei stride = bb_graphics2_VertexBytes;
    // Attributes 0 to 3 are the numbers c_Shader::p_Build binds to Position, Texcoord0, Tangent
    // and Color. Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so
    // vbo must be bound first.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(24));

    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    {
        const std::vector<uint16_t> indices = bb_graphics2_QuadIndices();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, bb_graphics2_IboBytes, indices.data(), GL_STATIC_DRAW);
    }
    bb_graphics2_rs_vbo = static_cast<int32_t>(vbo);
    bb_graphics2_rs_ibo = static_cast<int32_t>(ibo);
}

// An unlisted mode leaves the GL state as it was.
void bb_graphics2_ApplyBlend(int32_t mode) {
    switch (mode) {
    case 0: glDisable(GL_BLEND); break;
    case 1:
        glEnable(GL_BLEND);
        // For source colours already multiplied by their alpha; mode 6 multiplies them here
        // instead.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 2:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case 3:
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 4:
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    case 5:
        glEnable(GL_BLEND);
        // Keeps the target's colour and replaces its alpha.
        glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ONE, GL_ZERO);
        break;
    case 6:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 7:
        glEnable(GL_BLEND);
        // Scales the target's colour by the source alpha and replaces its alpha.
        glBlendFuncSeparate(GL_ZERO, GL_SRC_ALPHA, GL_ONE, GL_ZERO);
        glBlendEquation(GL_FUNC_ADD);
        break;
    default: break;
    }
}

// Relies on the ops' vertices lying back to back in op order: base is the byte where ops[i]
// starts, and a draw's first counts vertices from the start of its batch, because each batch is
// uploaded to offset 0.
std::vector<c_PlaybackBatch> bb_graphics2_PlanPlayback(const std::vector<Ref<c_DrawOp>>& ops, int32_t writeOffset) {
    std::vector<c_PlaybackBatch> plan;
    if (writeOffset <= 0) return plan;
    const int32_t B = bb_graphics2_VboBytes;
    const int32_t V = bb_graphics2_VertexBytes;
    const size_t n = ops.size();
    int32_t base = 0;
    size_t i = 0;
    while (i < n) {
        const int32_t rest = writeOffset - base;
        if (rest <= B) {
            c_PlaybackBatch batch{base, rest, {}};
            int32_t first = 0;
            for (; i < n; ++i) {
                batch.draws.push_back({static_cast<int32_t>(i), first, ops[i]->m_count});
                first += ops[i]->m_count;
            }
            plan.push_back(std::move(batch));
            break;
        }
        size_t j = i;
        int32_t bytes = 0;
        // Takes as many whole ops as fit; j stays at i only when ops[i] alone is too large.
        while (j < n && bytes + ops[j]->m_count * V <= B) {
            bytes += ops[j]->m_count * V;
            ++j;
        }
        if (j > i) {
            c_PlaybackBatch batch{base, bytes, {}};
            int32_t first = 0;
            for (; i < j; ++i) {
                batch.draws.push_back({static_cast<int32_t>(i), first, ops[i]->m_count});
                first += ops[i]->m_count;
            }
            plan.push_back(std::move(batch));
            base += bytes;
            continue;
        }
        // One op larger than the buffer: cut it at primitive boundaries.
        const int32_t order = ops[i]->m_order > 0 ? ops[i]->m_order : 1;
        int32_t remaining = ops[i]->m_count;
        // The test also keeps the loop below moving: for such an order the rounded-down chunk
        // would be 0 and remaining would never shrink.
        if (order > bb_graphics2_VboVertices) {
            // A single primitive that does not fit the buffer cannot be
            // uploaded whole, and drawing it would read past the buffer's
            // end: its vertices are passed over.
            base += std::max(remaining, 0) * V;
            remaining = 0;
        }
        // With room for 10 vertices and order 3, an op of 24 is cut into chunks of 9, 9 and 6.
        // Each chunk is a batch of its own, drawn from vertex 0.
        while (remaining > 0) {
            const int32_t chunk = remaining <= bb_graphics2_VboVertices
                                      ? remaining
                                      : bb_graphics2_VboVertices - bb_graphics2_VboVertices % order;
            plan.push_back({base, chunk * V, {{static_cast<int32_t>(i), 0, chunk}}});
            base += chunk * V;
            remaining -= chunk;
        }
        ++i;
    }
    return plan;
}

void c_DrawList::p_Flush() {
    p_Render2();
    p_Reset();
}

// Leaves the recorded ops in place, so the list can be played again; p_Flush is the variant that
// empties it.
void c_DrawList::p_Render2() {
    if (m__writeOffset == 0) return;
    const auto plan = bb_graphics2_PlanPlayback(m__ops, m__writeOffset);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bb_graphics2_rs_vbo));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(bb_graphics2_rs_ibo));
    for (const auto& batch : plan) {
        // Overwrites the previous batch, so a batch's draws have to be issued before the next
        // upload.
        glBufferSubData(GL_ARRAY_BUFFER, 0, batch.byteCount, m__data.data() + batch.byteOffset);
        for (const auto& d : batch.draws) p_Render(m__ops[static_cast<size_t>(d.opIndex)], d.first, d.count);
    }
    glGetError();
}

// An op whose material is missing or fails to bind is skipped, and the blend mode is then left
// alone.
void c_DrawList::p_Render(const Ref<c_DrawOp>& op, int32_t first, int32_t count) {
    if (!op->m_material || !op->m_material->p_Bind()) return;
    if (op->m_blend != bb_graphics2_rs_blend) {
        bb_graphics2_rs_blend = op->m_blend;
        bb_graphics2_ApplyBlend(op->m_blend);
    }
    switch (op->m_order) {
    case 1: glDrawArrays(GL_POINTS, first, count); break;
    case 2: glDrawArrays(GL_LINES, first, count); break;
    case 3: glDrawArrays(GL_TRIANGLES, first, count); break;
    case 4:
        // Six indices for every four vertices: a count of 10 draws 12 indices, and the two left
        // over are dropped.
        glDrawElements(GL_TRIANGLES, count / 4 * 6, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<intptr_t>(bb_graphics2_QuadIndexOffset(first))));
        break;
    default:
        if (op->m_order >= 5) {
            // One fan per polygon, since a single fan would join them all. With order 5 and count
            // 12, fans start at first and first + 5; the last two vertices are not drawn.
            for (int32_t at = first; at + op->m_order <= first + count; at += op->m_order)
                glDrawArrays(GL_TRIANGLE_FAN, at, op->m_order);
        }
        break;
    }
}
