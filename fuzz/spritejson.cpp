// The sprite JSON form: a tree read from any JSON is written as text that
// reads back to a tree written with the same text.
#include "core/json.h"
#include "engine/image2.h"
#include "fuzz_support.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"
#include "scene2d/sprite.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/timekeeper.h"

namespace {

// Images need a GL context to load; here every image a node names is found
// in the image cache as a stand-in of 8 by 8 pixels, as the first load of a
// placed tree would leave it.
void standInImages(const Ref<c_JsonValue>& value) {
    if (Ref<c_JsonObject> object = value ? value->p_AsObject() : nullptr) {
        for (const auto& [key, member] : object->m_data) {
            if (key == "gfx" && member && member->p_IsString()) {
                auto image = bb_New<c_Image2>();
                image->m__width = 8;
                image->m__height = 8;
                c_Asset::m_gfxMap[bb_functions_StripExt(member->p_StringValue()) + ".png"] = image;
            }
            standInImages(member);
        }
    } else if (Ref<c_JsonArray> array = value ? value->p_AsArray() : nullptr) {
        for (const auto& element : array->m_data) standInImages(element);
    }
}

// The owner of a placed tree turns the loaded behaviour names into
// behaviours; only those are written again.
void placeTree(const Ref<c_ZelSprite>& sprite) {
    if (!sprite) return;
    c_CustomSpriteBehavior::m_CreateFromLoadedList(sprite);
    for (const Ref<c_ZelSprite>& child : sprite->m_children) placeTree(child);
}

// Written text read again, with stand-ins for the images it names.
Ref<c_JsonObject> readWrittenObject(const std::string& text) {
    Ref<c_JsonObject> object = bb_json_ParseObject(text);
    standInImages(object);
    return object;
}

Ref<c_JsonArray> readWrittenArray(const std::string& text) {
    Ref<c_JsonArray> array = bb_json_ParseArray(text);
    standInImages(array);
    return array;
}

std::string writeTree(const Ref<c_ZelSprite>& sprite) { return bb_json_Print(c_ZelSprite::m_SpriteToJson(sprite)); }

std::string writeStack(const std::vector<Ref<c_ZelSprite>>& stack) {
    return bb_json_Print(c_ZelSprite::m_StackToJsonArray(stack));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!c_TimeKeeper::m_main) c_TimeKeeper::m_main = c_TimeKeeper::m_new();
    const std::string text = vt_fuzz::Text(data, size);
    Ref<c_JsonValue> value = bb_json_Parse(text);
    if (!value) return 0;
    c_Asset::m_gfxMap.clear();
    standInImages(value);

    if (Ref<c_JsonObject> object = value->p_AsObject()) {
        Ref<c_ZelSprite> sprite = c_ZelSprite::m_JsonToSprite(object, nullptr);
        if (sprite) {
            placeTree(sprite);
            const std::string first = writeTree(sprite);
            Ref<c_ZelSprite> back = c_ZelSprite::m_JsonToSprite(readWrittenObject(first), nullptr);
            FUZZ_CHECK(back, "written tree does not read again: " + first);
            placeTree(back);
            const std::string second = writeTree(back);
            FUZZ_CHECK(first == second, first + "\n--- written again as ---\n" + second);
        }
    }
    if (Ref<c_JsonArray> array = value->p_AsArray()) {
        std::vector<Ref<c_ZelSprite>> stack = c_ZelSprite::m_JsonArrayToSpriteStack(array, nullptr);
        for (const auto& s : stack) placeTree(s);
        const std::string first = writeStack(stack);
        std::vector<Ref<c_ZelSprite>> back = c_ZelSprite::m_JsonArrayToSpriteStack(readWrittenArray(first), nullptr);
        FUZZ_CHECK(back.size() == stack.size(), first);
        for (const auto& s : back) placeTree(s);
        const std::string second = writeStack(back);
        FUZZ_CHECK(first == second, first + "\n--- written again as ---\n" + second);

        // The same list read as one tree: the first node takes the others.
        if (Ref<c_ZelSprite> joined = c_ZelSprite::m_JsonArrayToSprite(array, nullptr)) {
            placeTree(joined);
            const std::string tree = writeTree(joined);
            Ref<c_ZelSprite> joinedBack = c_ZelSprite::m_JsonToSprite(readWrittenObject(tree), nullptr);
            FUZZ_CHECK(joinedBack, tree);
            placeTree(joinedBack);
            FUZZ_CHECK(writeTree(joinedBack) == tree, tree);
        }
    }
    c_Asset::m_gfxMap.clear();
    return 0;
}
