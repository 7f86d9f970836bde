// How recorded lists are cut into vertex-buffer uploads and draws.
#include <gtest/gtest.h>

#include "engine/drawlist.h"

namespace {

// Each pair is the vertices per primitive, then the total vertices of the op. Only these two
// fields are filled in, so {4, 2000} stands for 500 quads.
std::vector<Ref<c_DrawOp>> ops(std::initializer_list<std::pair<int32_t, int32_t>> orderAndCount) {
    std::vector<Ref<c_DrawOp>> out;
    for (auto [order, count] : orderAndCount) {
        auto op = bb_New<c_DrawOp>();
        op->m_order = order;
        op->m_count = count;
        out.push_back(op);
    }
    return out;
}

// A vertex takes 28 bytes, so 2340 vertices make 65520 bytes.
int32_t bytesOf(const std::vector<Ref<c_DrawOp>>& list) {
    int32_t total = 0;
    for (const auto& op : list) total += op->m_count * 28;
    return total;
}

// One batch as (first vertex of the upload within the list, vertices uploaded,
// then each draw as op index, first, count).
struct Batch {
    // Counted from the start of the whole list, while the first vertex inside each draw counts
    // from the start of its own upload. That is why a draw's first goes back to 0 in every new
    // batch.
    int32_t firstVertex, vertices;
    std::vector<c_PlaybackDraw> draws;
};

}  // namespace

// An op too big for one upload is cut at a whole number of primitives. For polygons of 7, 2340 / 7
// is 334 and a rest, so the first piece holds 334 x 7 = 2338 vertices. An op whose single polygon
// exceeds 2340 vertices gets no batch, yet its vertices still count in the offsets: after 10 +
// 6000 vertices the next op starts at 6010.
TEST(RenderPlayback, BatchesFitTheSharedVertexBuffer) {
    struct Case {
        const char* what;
        std::vector<Ref<c_DrawOp>> list;
        std::vector<Batch> batches;
    } cases[] = {
        {"exactly 2340 vertices in one upload",
         ops({{4, 2000}, {2, 340}}),
         {{0, 2340, {{0, 0, 2000}, {1, 2000, 340}}}}},
        {"2341 vertices: the second op goes into a second upload",
         ops({{4, 2000}, {3, 341}}),
         {{0, 2000, {{0, 0, 2000}}}, {2000, 341, {{1, 0, 341}}}}},
        {"one quad op of 5000 vertices in chunks",
         ops({{4, 5000}}),
         {{0, 2340, {{0, 0, 2340}}}, {2340, 2340, {{0, 0, 2340}}}, {4680, 320, {{0, 0, 320}}}}},
        {"polygons of 7 cut at polygon boundaries",
         ops({{7, 3000}}),
         {{0, 2338, {{0, 0, 2338}}}, {2338, 662, {{0, 0, 662}}}}},
        {"a big op between small ones: its rest is not merged with the next",
         ops({{2, 10}, {7, 2401}, {4, 8}}),
         {{0, 10, {{0, 0, 10}}}, {10, 2338, {{1, 0, 2338}}}, {2348, 63, {{1, 0, 63}}}, {2411, 8, {{2, 0, 8}}}}},
        {"polygons larger than the buffer are passed over, the ops after them still drawn",
         ops({{2, 10}, {3000, 6000}, {4, 8}}),
         {{0, 10, {{0, 0, 10}}}, {6010, 8, {{2, 0, 8}}}}},
        {"a polygon of exactly 2340 vertices fills one upload",
         ops({{2340, 4680}}),
         {{0, 2340, {{0, 0, 2340}}}, {2340, 2340, {{0, 0, 2340}}}}},
    };
    for (const auto& c : cases) {
        const auto plan = bb_graphics2_PlanPlayback(c.list, bytesOf(c.list));
        // Both size checks end the test on a mismatch, since the loops index the plan and the
        // expected batches side by side.
        ASSERT_EQ(plan.size(), c.batches.size()) << c.what;
        for (size_t b = 0; b < plan.size(); ++b) {
            // The plan speaks in bytes and the table in vertices, hence the factor of 28.
            EXPECT_EQ(plan[b].byteOffset, c.batches[b].firstVertex * 28) << c.what << ", batch " << b;
            EXPECT_EQ(plan[b].byteCount, c.batches[b].vertices * 28) << c.what << ", batch " << b;
            EXPECT_LE(plan[b].byteCount, bb_graphics2_VboBytes) << c.what;
            ASSERT_EQ(plan[b].draws.size(), c.batches[b].draws.size()) << c.what << ", batch " << b;
            for (size_t d = 0; d < plan[b].draws.size(); ++d) {
                EXPECT_EQ(plan[b].draws[d].opIndex, c.batches[b].draws[d].opIndex)
                    << c.what << ", batch " << b << ", draw " << d;
                EXPECT_EQ(plan[b].draws[d].first, c.batches[b].draws[d].first)
                    << c.what << ", batch " << b << ", draw " << d;
                EXPECT_EQ(plan[b].draws[d].count, c.batches[b].draws[d].count)
                    << c.what << ", batch " << b << ", draw " << d;
            }
        }
    }
    // An empty list gives no batch at all, not one batch of zero bytes.
    EXPECT_TRUE(bb_graphics2_PlanPlayback({}, 0).empty());
}

TEST(RenderPlayback, QuadIndexSectionsStartAtAnyVertex) {
    const auto indices = bb_graphics2_QuadIndices();
    // Indices are 16 bits wide, so twice their number must equal the size declared for the index
    // buffer.
    ASSERT_EQ(indices.size() * 2, static_cast<size_t>(bb_graphics2_IboBytes));
    // A quad run that starts at vertex first reads two triangles over
    // first..first+3 from the offset it is given.
    for (int32_t first : {0, 1, 2, 3, 4, 6, 2335, 2336}) {
        // The function returns a byte offset; halving it gives the position among the 2-byte
        // indices.
        const int32_t at = bb_graphics2_QuadIndexOffset(first) / 2;
        const uint16_t want[6] = {uint16_t(first), uint16_t(first + 1), uint16_t(first + 2),
                                  uint16_t(first), uint16_t(first + 2), uint16_t(first + 3)};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(indices[static_cast<size_t>(at + k)], want[k]) << "first " << first << ", index " << k;
    }
    // A quad after a 2-vertex line in the same batch uses section 2.
    EXPECT_EQ(bb_graphics2_QuadIndexOffset(2), 2 * 7020);
}
