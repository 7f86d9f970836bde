// Particles' sprites come from lists of their emitters' templates: read once,
// shared by emitters whose templates print the same, handed out as they were
// read whatever an earlier particle did to them, and read again when the
// template changes. A particle that another emitter takes up shows that
// emitter's picture.
#include <gtest/gtest.h>

#include <string>

#include "engine/image2.h"
#include "particle_util.h"
#include "scene2d/asset.h"
#include "scene2d/sprite.h"
#include "scene2d/spritekinds.h"

using namespace vt_test;

namespace {

class ParticleSprites : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock(10000);
        bb_random_Seed = 4242;
    }
    SeedGuard seed;
};

TEST_F(ParticleSprites, EmittersOfTheSameTemplateShareOneList) {
    auto manager = c_ZelParticleManager::m_new();
    auto a = Made<c_EmitterText>(manager);
    auto b = Made<c_EmitterText>(manager);
    auto p = a->p_Spawn();
    auto q = b->p_Spawn();
    ASSERT_TRUE(p->m_spriteSource);
    EXPECT_EQ(p->m_spriteSource, q->m_spriteSource);
    EXPECT_NE(p->m_sprite, q->m_sprite);
    // Another template: another list.
    auto c = c_EmitterText::m_new(c_CircleSprite::m_new(), nullptr, -1, 100);
    c->p_SetManager(manager);
    EXPECT_NE(c->p_Spawn()->m_spriteSource, p->m_spriteSource);
}

TEST_F(ParticleSprites, ASpriteGivenBackIsHandedOutAsTheReaderMadeIt) {
    auto manager = c_ZelParticleManager::m_new();
    auto layer = FxLayer();
    auto emitter = Made<c_EmitterText>(manager, layer);
    emitter->m_active = false;
    auto first = emitter->p_Spawn();
    auto second = emitter->p_Spawn();
    Ref<c_ZelSprite> used = first->m_sprite;
    first->m_values->m_pos.p_Set11(50, 60);
    manager->p_Render2();
    used->m_highlighted = true;
    used->m_color->p_Set15(0.1f, 0.2f, 0.3f);
    ASSERT_EQ(used->p_x(), 50);
    // The first goes back to the pool and is spawned again: it takes another
    // copy and its old sprite waits in the list ...
    manager->p_RemoveParticle(first);
    auto again = emitter->p_Spawn();
    ASSERT_EQ(again, first);
    EXPECT_NE(again->m_sprite, used);
    // ... for the next particle that needs one, in the template's state.
    manager->p_RemoveParticle(second);
    auto third = emitter->p_Spawn();
    ASSERT_EQ(third, second);
    ASSERT_EQ(third->m_sprite, used);
    const Ref<c_ZelSprite>& fresh = third->m_spriteSource->m_template;
    EXPECT_EQ(used->m_transform, fresh->m_transform);
    EXPECT_FALSE(used->m_highlighted);
    EXPECT_EQ(used->m_color->p_r(), fresh->m_color->p_r());
    EXPECT_EQ(used->m_color->p_b(), fresh->m_color->p_b());
    EXPECT_EQ(used->m_color->m_alpha, fresh->m_color->m_alpha);
    EXPECT_EQ(used->m_layer.lock(), layer) << "the emitter's layer";
}

TEST_F(ParticleSprites, ATemplateChangedInPlaceIsReadAgainWhenTheOwnerSaysSo) {
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = c_EmitterText::m_new2();
    auto text = c_TextSprite::m_new();
    text->p_Init12("+1", "");
    emitter->p_Init14(text, nullptr, -1, 100);
    emitter->p_SetManager(manager);
    auto shown = [](const Ref<c_ZelParticle>& p) {
        auto* t = dynamic_cast<c_TextSprite*>(p->m_sprite.get());
        return t ? t->m_text : std::string("(none)");
    };
    EXPECT_EQ(shown(emitter->p_Spawn()), "+1");
    emitter->m_spriteJson->p_SetString("txt", "+7");
    emitter->p_TemplateChanged();
    EXPECT_EQ(shown(emitter->p_Spawn()), "+7");
    // A new object in its place needs no word.
    emitter->m_spriteJson = ParseObject(R"({"type":4,"txt":"+9","fnt":""})");
    EXPECT_EQ(shown(emitter->p_Spawn()), "+9");
}

TEST_F(ParticleSprites, ATemplateThatChoosesALayerStillDrawsItsNumberAtEverySpawn) {
    // The reader picks one of the named layers with a draw of the shared
    // generator; the draws stay in the sequence every spawn.
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager);
    emitter->m_spriteJson = ParseObject(R"({"type":1,"rad":2,"layer":"a,b"})");
    emitter->p_Spawn();
    const int32_t from = bb_random_Seed;
    emitter->p_Spawn();
    const int32_t withChoice = bb_random_Seed;
    emitter->m_spriteJson = ParseObject(R"({"type":1,"rad":2,"layer":"a"})");
    emitter->p_Spawn();
    bb_random_Seed = from;
    emitter->p_Spawn();
    EXPECT_NE(bb_random_Seed, withChoice) << "a single layer takes a draw too";
    bb_random_Seed = from;
    bb_random_Rnd();
    emitter->p_Spawn();
    EXPECT_EQ(bb_random_Seed, withChoice) << "one draw for the choice, then the spawn's own";
}

// Images are read without a display as stand-ins of the file's size, so a
// picture is told apart by its name and its size; the stand-ins leave the
// image cache with the test.
class StandInImages {
public:
    StandInImages() : m_loader(c_Asset::m_imageLoader) {
        c_Asset::m_imageLoader = c_Image2::m_StandIn;
        for (const char* name : kPictures) c_Asset::m_gfxMap.erase(name);
    }
    ~StandInImages() {
        c_Asset::m_imageLoader = m_loader;
        for (const char* name : kPictures) c_Asset::m_gfxMap.erase(name);
    }
    static constexpr const char* kSpark = "gfx/effects/spark.png";
    static constexpr const char* kStreak = "gfx/effects/speedworm.png";
    static constexpr const char* kPictures[] = {kSpark, kStreak};

private:
    Ref<c_Image2> (*m_loader)(const std::string&);
};

// What a sprite's kind draws, as its JSON gives it.
std::string PictureText(c_ZelSprite& sprite) {
    auto json = c_JsonObject::m_new();
    sprite.p_AddPropertiesToJson(*json);
    return json->p_ToJsonText();
}

std::string PictureOf(const std::string& gfx) { return R"({"type":3,"gfx":")" + gfx + R"("})"; }

TEST_F(ParticleSprites, AParticleAnotherEmitterTakesUpShowsThatEmittersPicture) {
    StandInImages images;
    const std::string spark = PictureOf(StandInImages::kSpark), streak = PictureOf(StandInImages::kStreak);
    const std::string one = R"({"type":4,"txt":"+1","fnt":""})", two = R"({"type":4,"txt":"+2","fnt":""})";
    const std::string circle = R"({"type":1,"rad":3})";
    const std::string square = R"({"type":0,"verts":[-1,-1,1,-1,1,1,-1,1],"indices":[0,1,2,0,2,3]})";
    struct Case {
        const char* name;
        std::string first, second;
    } cases[] = {
        {"one image, then another", spark, streak},   {"an image, then a text", spark, one},
        {"a text, then an image", one, streak},       {"one text, then another", one, two},
        {"a circle, then a polygon", circle, square}, {"a polygon, then an image", square, spark},
    };
    for (const Case& c : cases) {
        auto manager = c_ZelParticleManager::m_new();
        auto layer = FxLayer();
        auto first = Made<c_EmitterText>(manager, layer);
        auto second = Made<c_EmitterBubbles>(manager, layer);
        first->m_spriteJson = ParseObject(c.first);
        second->m_spriteJson = ParseObject(c.second);
        auto p = first->p_Spawn();
        ASSERT_TRUE(p->m_sprite) << c.name;
        manager->p_Render2();
        manager->p_RemoveParticle(p);
        auto again = second->p_Spawn();
        ASSERT_EQ(again, p) << c.name << ": the most recently freed particle";
        ASSERT_TRUE(again->m_sprite) << c.name;
        // The picture the second emitter's template reads as: its kind and
        // what the kind draws (image, text, points, radius).
        Ref<c_ZelSprite> want = c_ZelSprite::m_JsonToSprite(second->m_spriteJson, nullptr);
        EXPECT_EQ(again->m_sprite->m_type, want->m_type) << c.name;
        EXPECT_EQ(PictureText(*again->m_sprite), PictureText(*want)) << c.name;
        if (auto* graphic = dynamic_cast<c_GraphicSprite*>(want.get())) {
            auto* shown = dynamic_cast<c_GraphicSprite*>(again->m_sprite.get());
            ASSERT_TRUE(shown && shown->m_image && graphic->m_image) << c.name;
            EXPECT_EQ(shown->m_image->p_Width(), graphic->m_image->p_Width()) << c.name;
            EXPECT_EQ(shown->m_image->p_Height(), graphic->m_image->p_Height()) << c.name;
        }
        manager->p_RemoveParticle(again);
    }
    // The two images differ in size, so the check above tells them apart.
    auto sparkImage = c_Asset::m_gfx(StandInImages::kSpark), streakImage = c_Asset::m_gfx(StandInImages::kStreak);
    ASSERT_TRUE(sparkImage && streakImage);
    EXPECT_NE(sparkImage->p_Width(), streakImage->p_Width());
}

}  // namespace
