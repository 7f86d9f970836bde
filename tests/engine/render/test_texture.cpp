// Texture and material bookkeeping that needs no GL context: paths,
// reference counts and parameter rules.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/texture.h"
#include "render_fakes.h"

// A path is left alone when it starts with "./" or "/", or when ":/" comes before any other slash,
// as in a drive or a scheme. In "x/y:/a.png" a slash comes first, so the path is relative and gets
// the prefix.
TEST(RenderTexture, KludgePathTable) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"gfx/a.png", "mardovan://data/gfx/a.png"},
        {"./a.png", "./a.png"},
        {"/tmp/a.png", "/tmp/a.png"},
        {"mardovan://internal/shot.png", "mardovan://internal/shot.png"},
        {"C:/x.png", "C:/x.png"},
        {"x/y:/a.png", "mardovan://data/x/y:/a.png"},
        {"a.png", "mardovan://data/a.png"},
        {"", "mardovan://data/"},
    };
    for (const auto& c : cases) EXPECT_EQ(bb_graphics2_KludgePath(c.in), c.out) << c.in;
}

namespace {
// Counts calls instead of freeing anything, so the object can live on the stack and be inspected
// after its last release.
struct Counted : c_RefCounted {
    int destroyed = 0;
    void p_Destroy() override { ++destroyed; }
};
}  // namespace

TEST(RenderTexture, LastReleaseDestroysOnce) {
    // A new object starts with one reference: retain makes 2, the releases make 1 and then 0, and
    // destruction leaves the count at -1 as a mark.
    Counted c;
    c.p_Retain();
    c.p_Release();
    EXPECT_EQ(c.destroyed, 0);
    c.p_Release();
    EXPECT_EQ(c.destroyed, 1);
    EXPECT_EQ(c.m_refs, -1);
}

TEST(RenderTextureDeathTest, ReleaseOrRetainOfADestroyedObjectIsFatal) {
    // The first release uses up the initial reference, so the second call, of either kind, meets a
    // destroyed object.
    auto run = [](bool retain) {
        prepareDeathChild();
        Counted c;
        c.p_Release();
        if (retain) c.p_Retain();
        else c.p_Release();
    };
    EXPECT_EXIT(run(false), testing::ExitedWithCode(255), "Internal error");
    EXPECT_EXIT(run(true), testing::ExitedWithCode(255), "Internal error");
}

TEST(RenderMaterial, ReplacingATextureRetainsBeforeReleasing) {
    auto t1 = fakeTexture(4, 4);
    auto t2 = fakeTexture(8, 2);
    // The material takes a reference of its own, so t1 has one from its creation and one from the
    // material.
    auto m = fakeMaterial(t1);
    EXPECT_EQ(t1->m_refs, 2);
    // The same texture again: retained first, so the release never reaches 0.
    m->p_SetTexture("ColorTexture", t1);
    EXPECT_EQ(t1->m_refs, 2);
    m->p_SetTexture("ColorTexture", t2);
    // Replacing gives back the material's reference to the old texture and takes one on the new.
    // The material's size then follows the new 8 x 2 texture.
    EXPECT_EQ(t1->m_refs, 1);
    EXPECT_EQ(t2->m_refs, 2);
    EXPECT_EQ(m->p_ColorTexture(), t2);
    EXPECT_EQ(m->p_Width(), 8);
    EXPECT_EQ(m->p_Height(), 2);
    // None changes nothing.
    m->p_SetTexture("ColorTexture", nullptr);
    EXPECT_EQ(m->p_ColorTexture(), t2);
    // The material's last release lets go of its textures.
    m->p_Release();
    EXPECT_EQ(t2->m_refs, 1);
}

TEST(RenderMaterial, OnlyDeclaredParametersAreAcceptedAfterInit) {
    // Made without a shader, so the test itself plays the init hook and ends that phase by setting
    // m__inited.
    auto m = bb_New<c_Material>();
    // While the shader's init hook runs, every name declares itself.
    m->p_SetScalar("Roughness", 1);
    m->p_SetVector("AmbientColor", bb_graphics2_Vec4(1, 1, 1, 1));
    m->p_SetTexture("ColorTexture", fakeTexture(1, 1));
    m->m__inited = true;

    m->p_SetScalar("Roughness", 0.5f);
    // Setting an undeclared name is neither fatal nor stored; the getters below return the
    // caller's fallback of -1, or null.
    m->p_SetScalar("Shininess", 3);
    m->p_SetTexture("NormalTexture", fakeTexture(1, 1));
    // Kept in a variable because the material shares this vector, so a later write through v must
    // be visible from the material.
    auto v = bb_graphics2_Vec4(0, 0, 0, 1);
    m->p_SetVector("AmbientColor", v);
    m->p_SetVector("FogTint", v);
    EXPECT_EQ(m->p_GetScalar("Roughness", -1), 0.5f);
    EXPECT_EQ(m->p_GetScalar("Shininess", -1), -1);
    EXPECT_FALSE(m->p_GetTexture("NormalTexture"));
    EXPECT_FALSE(m->p_GetVector("FogTint"));
    // The vector is stored itself.
    (*v)[0] = 0.25f;
    EXPECT_EQ((*m->p_GetVector("AmbientColor"))[0], 0.25f);
}
