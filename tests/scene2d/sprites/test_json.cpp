// The sprite JSON form: short keys, 4-decimal rounding, save-load-save
// giving identical text, and a reader that takes nothing in a file on trust.
#include <gtest/gtest.h>

#include <cmath>

#include "core/json.h"
#include "core/random.h"
#include "engine/image2.h"
#include "scene2d/asset.h"
#include "scene2d/sprite.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/spritejson.h"
#include "scene2d/spritekinds.h"
#include "sprite_util.h"

using namespace vt_test;

namespace {

// Checks how sprite trees turn into JSON text and back, mostly through the two helpers Write and
// Read, which chain the sprite conversion with the JSON printer and parser. Every test starts with
// the clock at 1000. Tests that load pictures or pick a layer touch global state, namely the image
// cache c_Asset::m_gfxMap and bb_random_Seed, so they set it themselves before reading. The later
// tests feed the reader bad indices, odd paths and oversized trees, and expect a reduced sprite
// rather than a failure.
class SpriteJson : public ::testing::Test {
protected:
    SeedGuard seed;
    void SetUp() override { SetClock(1000); }
};

// The second corner's x of 1.23456 has more than four decimals on purpose: it must come out as
// 1.2346, so any test that saves this shape also passes through the rounding.
Ref<c_PolySprite> Triangle() {
    auto s = c_PolySprite::m_new();
    s->p_Init6({0, 0, 1.23456f, 0, 0, 1}, {0, 1, 2});
    return s;
}

// The second argument of m_JsonToSprite is the body whose fixtures a "fixid" would refer to. It is
// null here, so nothing read through this helper can follow a fixture.
Ref<c_ZelSprite> Read(const std::string& text) {
    return c_ZelSprite::m_JsonToSprite(bb_json_ParseObject(text), nullptr);
}

std::string Write(const Ref<c_ZelSprite>& s) { return bb_json_Print(c_ZelSprite::m_SpriteToJson(s)); }

}  // namespace

// The first save already rounds, so the second can only match if reading and rounding again
// changes nothing: 12.345678 becomes 12.3457 and must stay 12.3457. The tree holds one sprite of
// each kind, two behaviours and a grandchild, so that each writer and its reader take part.
TEST_F(SpriteJson, SaveLoadSaveGivesTheSameText) {
    auto image = bb_New<c_Image2>();
    image->m__width = 8;
    image->m__height = 8;
    // The picture is found in the cache under its full name with ".png", although the sprite below
    // asks for it without the ending. No image file is needed, but the entry must be in place both
    // when the sprite is made and when the text is read back.
    c_Asset::m_gfxMap["gfx/sprtest_json.png"] = image;

    auto root = Triangle();
    root->p_SetTranslate(12.345678f, -0.5f);
    root->p_SetRotate(33.33333f);
    root->m_color->p_Set15(0.123456f, 1, 0, 0.5f);
    root->m_layerName = "bodies";
    root->p_AddBehavior(c_CustomSpriteBehavior::m_Create("heartbeat"));
    root->p_AddBehavior(c_CustomSpriteBehavior::m_Create("spinleft"));

    auto circle = c_CircleSprite::m_new();
    circle->p_Init11(c_Vector2(1.5f, 2.5f), 3.33333f);
    auto line = c_LineSprite::m_new();
    line->p_Init10(c_Vector2::m_new2(0.1f, 0.2f), c_Vector2::m_new2(3.3f, 4.4f), 1.75f);
    line->m_lineType = 1;
    auto picture = c_GraphicSprite::m_new("gfx/sprtest_json", nullptr);
    auto text = c_TextSprite::m_new();
    text->p_Init12("hi \"there\"", "");
    // Centred is the default and is not written, so only false shows that the setting survives the
    // round trip.
    text->m_centered = false;
    root->p_AddChild4(circle);
    circle->p_AddChild4(line);
    root->p_AddChild4(picture);
    root->p_AddChild4(text);

    const std::string first = Write(root);
    Ref<c_ZelSprite> back = Read(first);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_loadedBehaviorNames, (std::vector<std::string>{"heartbeat", "spinleft"}));
    // Its owner places it: the loaded names become behaviours.
    c_CustomSpriteBehavior::m_CreateFromLoadedList(back);
    EXPECT_EQ(Write(back), first);
    // Children keep the order in which they were added: circle, picture, text. The line hangs
    // below the circle, hence the single grandchild under child 0.
    ASSERT_EQ(back->m_children.size(), 3u);
    EXPECT_EQ(back->m_children[0]->m_children.size(), 1u);
    EXPECT_EQ(back->m_children[1]->m_type, 3);
    EXPECT_FALSE(std::static_pointer_cast<c_TextSprite>(back->m_children[2])->m_centered);

    // Looks at the keys themselves, which the text comparison cannot judge: a writer and a reader
    // that agreed on a wrong key would still round-trip. Children are saved under "cld", while
    // "children" is a key that is only read.
    auto json = c_ZelSprite::m_SpriteToJson(root);
    EXPECT_TRUE(json->p_GetArray("cld"));
    EXPECT_FALSE(json->p_Contains("children"));
    EXPECT_EQ(json->p_GetString("layer"), "bodies");
    // Goes down from the root to its first child, the circle, and on to the circle's only child,
    // the line.
    auto lineJson = json->p_GetArray("cld")->p_GetObject(0)->p_GetArray("cld")->p_GetObject(0);
    for (const char* key : {"x1", "y1", "x2", "y2", "thick", "linetype", "type"})
        EXPECT_TRUE(lineJson->p_Contains(key)) << key;
    // The cache is global and outlives the test, so the entry is taken out again.
    c_Asset::m_gfxMap.erase("gfx/sprtest_json.png");
}

// Rounding works on the value times 10000: -0.00005 gives -0.5, which goes to -1 and is written as
// -0.0001, while -0.00004 gives -0.4 and becomes 0. At -1.99995 the half carries through all the
// decimals to -2.
TEST_F(SpriteJson, FloatsAreWrittenWithFourDecimalsHalvesAwayFromZero) {
    struct Case {
        float v, written;
    } cases[] = {{-0.00004f, 0.0f},  {-0.00005f, -0.0001f},  {0.00005f, 0.0001f},
                 {-1.99995f, -2.0f}, {12.345678f, 12.3457f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        auto s = Triangle();
        s->p_SetTranslate(c.v, 0);
        auto json = c_ZelSprite::m_SpriteToJson(s);
        EXPECT_EQ(json->p_GetFloat("x"), c.written) << c.v;
    }
}

TEST_F(SpriteJson, ColourAndScaleKeys) {
    auto s = Triangle();
    s->m_color->p_Set15(0.123456f, 1, 0);
    s->p_SetScale(0.5f);
    auto json = c_ZelSprite::m_SpriteToJson(s);
    EXPECT_EQ(json->p_GetFloat("r"), 0.1235f);
    EXPECT_EQ(json->p_GetFloat("g"), 1.0f);
    EXPECT_EQ(json->p_GetFloat("b"), 0.0f);
    EXPECT_FALSE(json->p_Contains("a"));
    // The node's scale is 0.5 at this point, yet 1 is written, so a saved polygon does not bring
    // its node scale back.
    EXPECT_EQ(json->p_GetFloat("scale"), 1.0f);
    EXPECT_EQ(json->p_GetInt("type"), 0);
    // The "a" key appears only once alpha differs from the value that p_Set15 leaves when called
    // with three arguments.
    s->m_color->m_alpha = 0.5f;
    EXPECT_EQ(c_ZelSprite::m_SpriteToJson(s)->p_GetFloat("a"), 0.5f);
    // The polygon's points were made at scale 1 and read back at scale 1.
    EXPECT_EQ(Read(Write(s))->p_scale(), 1.0f);

    // Colour channels are held to the range 0 to 1 on reading, so 2 becomes 1 and -1 becomes 0.
    // The empty polygon is there only to carry the colour.
    auto clamped = Read(R"({"type":0,"verts":[],"indices":[],"r":2,"g":-1,"a":3})");
    EXPECT_EQ(clamped->m_color->p_r(), 1.0f);
    EXPECT_EQ(clamped->m_color->p_g(), 0.0f);
    EXPECT_EQ(clamped->m_color->p_b(), 0.0f) << "a missing channel is 0";
    EXPECT_EQ(clamped->m_color->m_alpha, 3.0f) << "alpha is not clamped";
}

// Works out the expected pick by drawing one number from the same seed first. With two names the
// index is floor(2 * u): u = 0.3 gives 0 and "front", u = 0.7 gives 1 and "back".
TEST_F(SpriteJson, ALayerListPicksOneNameWithOneRandomNumber) {
    for (int32_t seedValue : {1, 2, 3, 4, 5, 6}) {
        bb_random_Seed = seedValue;
        const float u = bb_random_Rnd();
        const int32_t after = bb_random_Seed;
        bb_random_Seed = seedValue;
        auto s = Read(R"({"type":1,"layer":"front,back"})");
        EXPECT_EQ(s->m_layerName, std::floor(2 * u) == 0 ? "front" : "back");
        // The seed has moved on exactly as far as after one draw. A reader that drew more often
        // would shift every later random result of a seeded run.
        EXPECT_EQ(bb_random_Seed, after);
    }
    bb_random_Seed = 9;
    EXPECT_EQ(Read(R"({"type":1,"layer":"front"})")->m_layerName, "front");
    EXPECT_EQ(bb_random_Seed, 9) << "no list, no number";
}

// When both keys hold arrays only "children" is read and the lists are not merged, so there is one
// child with x = 1. A "children" value of another type does not block "cld", and the child with x
// = 2 is taken.
TEST_F(SpriteJson, ChildrenKeyWinsOverCldWhenItIsAnArray) {
    struct Case {
        const char* text;
        float firstChildX;
    } cases[] = {
        {R"({"type":1,"children":[{"type":1,"x":1}],"cld":[{"type":1,"x":2}]})", 1},
        {R"({"type":1,"children":"no","cld":[{"type":1,"x":2}]})", 2},
    };
    for (const Case& c : cases) {
        auto s = Read(c.text);
        ASSERT_EQ(s->m_children.size(), 1u) << c.text;
        EXPECT_EQ(s->m_children[0]->p_x(), c.firstChildX);
        // The link to the parent is a weak pointer, so it has to be locked for the comparison. The
        // reader must set it as well as filling m_children.
        EXPECT_EQ(s->m_children[0]->m_parent.lock(), s);
    }
}

// Reading only stores the names. Behaviours come into being when m_CreateFromLoadedList is called
// on the sprite, so code that loads a sprite and skips that call has one without behaviours.
TEST_F(SpriteJson, BehaviourNamesAreLoadedNotMade) {
    auto s = Read(R"({"type":0,"verts":[0,0,1,0,0,1],"indices":[0,1,2],"behav":["tint"]})");
    EXPECT_EQ(s->m_loadedBehaviorNames, std::vector<std::string>{"tint"});
    EXPECT_TRUE(s->m_behaviors.empty());
}

// The null entry leaves no gap in the array: three entries go in, two come out, and the message is
// printed once.
TEST_F(SpriteJson, NullEntriesOfAListAreReportedAndLeftOut) {
    testing::internal::CaptureStdout();
    auto array = c_ZelSprite::m_StackToJsonArray({Triangle(), nullptr, Triangle()});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(array->p_Length(), 2);
    EXPECT_EQ(out, "ERROR : trying to save null sprite\n");
}

// A missing "centered" key has to read as true, because the writer leaves it out for centred text.
// Changing the default on one side alone would alter saved files.
TEST_F(SpriteJson, CentredTextWritesNoKey) {
    auto text = c_TextSprite::m_new();
    text->p_Init12("x", "");
    EXPECT_FALSE(c_ZelSprite::m_SpriteToJson(text)->p_Contains("centered"));
    auto back = std::static_pointer_cast<c_TextSprite>(Read(R"({"type":4,"txt":"x"})"));
    EXPECT_TRUE(back->m_centered);
    EXPECT_EQ(back->m_text, "x");
}

TEST_F(SpriteJson, VertsHoldTheRestShape) {
    auto s = Triangle();
    // Index 2 is the x of the second corner, in the copy of the points used for drawing. Moving it
    // to 50 must not reach the file, which still gets 1.2346 from the shape at rest.
    s->m_drawPoints[2] = 50;
    auto verts = c_ZelSprite::m_SpriteToJson(s)->p_GetArray("verts");
    ASSERT_EQ(verts->p_Length(), 6);
    EXPECT_EQ(verts->p_GetFloat(2), 1.2346f);
}

TEST_F(SpriteJson, ListsReadAsStacksOrAsOneTree) {
    // Only the first and last entries are usable sprites. Their x values, 1 and 3, tell them apart
    // after the others have been dropped.
    auto array = bb_json_ParseArray(R"([{"type":1,"x":1},7,{"type":9},{"type":1,"x":3}])");
    auto stack = c_ZelSprite::m_JsonArrayToSpriteStack(array, nullptr);
    ASSERT_EQ(stack.size(), 2u) << "a number and an unknown kind are left out";
    EXPECT_EQ(stack[1]->p_x(), 3.0f);

    // Read as one tree, the first usable sprite becomes the root and those after it become its
    // children. With no usable first sprite, as in the empty array below, the result is null.
    auto tree = c_ZelSprite::m_JsonArrayToSprite(array, nullptr);
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->m_children.size(), 1u);
    EXPECT_EQ(tree->m_children[0]->p_x(), 3.0f);
    EXPECT_FALSE(c_ZelSprite::m_JsonArrayToSprite(c_JsonArray::m_new(), nullptr));
    EXPECT_FALSE(c_ZelSprite::m_JsonToSprite(nullptr, nullptr));
}

// Bad content does not make the read fail: a node of the right kind still comes back, without its
// triangles, image or font. Callers therefore get a non-null sprite that may draw nothing.
TEST_F(SpriteJson, UntrustedPolygonsImagesAndFontsAreRefused) {
    struct Case {
        const char* text;
        int32_t triangles;
    } polys[] = {
        {R"({"type":0,"verts":[0,0,1,0,0,1],"indices":[0,1,3]})", 0},
        {R"({"type":0,"verts":[0,0,1,0,0,1],"indices":[0,1,-2]})", 0},
        {R"({"type":0,"verts":[0,0,1,0,0,1],"indices":[0,1,2,2,1,0]})", 2},
        {R"({"type":0,"verts":[0,0,1,0],"indices":[0,1,2]})", 0},
        {R"({"type":0})", 0},
    };
    // Three corners allow indices 0 to 2, so 3 and -2 each refuse the whole list, as does index 2
    // when only two corners are given. Six good indices make two triangles, and the layer must
    // then hold exactly 6 vertices.
    for (const Case& c : polys) {
        auto s = std::static_pointer_cast<c_PolySprite>(Read(c.text));
        ASSERT_TRUE(s) << c.text;
        EXPECT_EQ(s->m_triangleCount, c.triangles) << c.text;
        auto layer = LoneLayer();
        s->p_Draw6(layer, true);
        EXPECT_EQ(layer->p_VertexCount(), 3 * c.triangles);
    }

    for (const char* name : {"../../etc/passwd", "/etc/passwd", "mardovan://internal/x", "gfx/../../x"}) {
        // A load that fails can also leave an entry in the cache, so an unchanged size shows that
        // the name was turned down before any load began.
        const std::string before = std::to_string(c_Asset::m_gfxMap.size());
        auto s = std::static_pointer_cast<c_GraphicSprite>(Read(std::string(R"({"type":3,"gfx":")") + name + "\"}"));
        ASSERT_TRUE(s) << name;
        EXPECT_FALSE(s->m_image) << name;
        EXPECT_EQ(std::to_string(c_Asset::m_gfxMap.size()), before) << name << " was not even tried";
    }
    // For fonts the refused name is cleared too, so it would not be written out again by a later
    // save.
    auto text = std::static_pointer_cast<c_TextSprite>(Read(R"({"type":4,"txt":"a","fnt":"../../../../tmp/evil"})"));
    EXPECT_EQ(text->m_fontName, "");
    EXPECT_FALSE(text->m_font);
}

TEST_F(SpriteJson, NestingAndChildCountsAreBounded) {
    // 100 levels deep: the tree is cut below the limit.
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += R"({"type":1,"cld":[)";
    deep += R"({"type":1})";
    for (int i = 0; i < 100; ++i) deep += "]}";
    auto root = Read(deep);
    ASSERT_TRUE(root);
    int depth = 0;
    // Counts the steps down from the root, not the nodes. The root is at depth 0, so the chain
    // that is kept has bb_spritejson_MaxDepth + 1 sprites.
    for (Ref<c_ZelSprite> n = root; !n->m_children.empty(); n = n->m_children[0]) ++depth;
    EXPECT_EQ(depth, bb_spritejson_MaxDepth);

    std::string wide = R"({"type":1,"cld":[)";
    // Ten children more than allowed. The first has no comma before it, which keeps the text valid
    // JSON.
    for (int i = 0; i < bb_spritejson_MaxChildren + 10; ++i) wide += std::string(i ? "," : "") + R"({"type":1})";
    wide += "]}";
    EXPECT_EQ(Read(wide)->m_children.size(), static_cast<size_t>(bb_spritejson_MaxChildren));
}

namespace {

// Counts the sprite itself and everything below it, so a leaf gives 1. The sprite must not be
// null.
size_t CountNodes(const Ref<c_ZelSprite>& s) {
    size_t n = 1;
    for (const auto& child : s->m_children) n += CountNodes(child);
    return n;
}

}  // namespace

TEST_F(SpriteJson, NodeAndBehaviourBoundsStopWhatExceedsThem) {
    // Roots full of children, more than the node bound in all: the read
    // stops at the bound exactly, across roots.
    std::string root = R"({"type":1,"cld":[)";
    for (int i = 0; i < bb_spritejson_MaxChildren; ++i) root += std::string(i ? "," : "") + R"({"type":1})";
    root += "]}";
    // Each root brings its children plus itself. The added 2 makes up for the integer division:
    // with a bound of 1000 and 99 children, for instance, 12 roots give 1200 nodes.
    const int roots = bb_spritejson_MaxNodes / (bb_spritejson_MaxChildren + 1) + 2;
    std::string list = "[";
    for (int i = 0; i < roots; ++i) list += (i ? "," : "") + root;
    list += "]";
    // Guards the test itself: if the limits change so that the list fits, the count below would
    // prove nothing.
    ASSERT_GT(roots * (bb_spritejson_MaxChildren + 1), bb_spritejson_MaxNodes);
    testing::internal::CaptureStdout();
    auto stack = c_ZelSprite::m_JsonArrayToSpriteStack(bb_json_ParseArray(list), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    size_t total = 0;
    for (const auto& s : stack) total += CountNodes(s);
    EXPECT_EQ(total, static_cast<size_t>(bb_spritejson_MaxNodes));
    EXPECT_NE(log.find("sprites; the rest is left out"), std::string::npos) << log.substr(0, 400);

    // One tree: children of children past the bound are left out too.
    std::string tree = R"({"type":1,"cld":[)";
    // Twenty full roots below one outer node. This reaches the bound only while 20 *
    // (bb_spritejson_MaxChildren + 1) + 1 is at least bb_spritejson_MaxNodes, so raise the 20 if
    // the limits change.
    for (int i = 0; i < 20; ++i) tree += (i ? "," : "") + root;
    tree += "]}";
    testing::internal::CaptureStdout();
    auto one = Read(tree);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(one);
    EXPECT_EQ(CountNodes(one), static_cast<size_t>(bb_spritejson_MaxNodes));

    // Behaviour names past their bound are not kept.
    std::string names;
    // The names are numbered so that the last one kept shows which were dropped: the first
    // bb_spritejson_MaxBehaviors stay, in order, and the ten at the end go.
    for (int i = 0; i < bb_spritejson_MaxBehaviors + 10; ++i)
        names += std::string(i ? "," : "") + "\"b" + std::to_string(i) + "\"";
    testing::internal::CaptureStdout();
    auto s = Read(R"({"type":1,"behav":[)" + names + "]}");
    const std::string behavLog = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->m_loadedBehaviorNames.size(), static_cast<size_t>(bb_spritejson_MaxBehaviors));
    EXPECT_EQ(s->m_loadedBehaviorNames.back(), "b" + std::to_string(bb_spritejson_MaxBehaviors - 1));
    EXPECT_NE(behavLog.find("too many sprite behaviours"), std::string::npos) << behavLog;
}
