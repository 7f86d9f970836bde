// The setting-up commands of level scripts: the map dot, flags and room of
// the generation commands, and the markers, beacons, creatures and camera of
// the modification commands, with their edge cases.
#include <gtest/gtest.h>

#include "creature/camera.h"
#include "creature/item.h"
#include "engine/image2.h"
#include "gui/zelguilabel.h"
#include "level_fixture.h"
#include "levels/maplayer.h"
#include "scene2d/drawlayer.h"
#include "scene2d/sprite.h"

namespace {

using vt_test::LevelTest;

class LevelCommands : public LevelTest {
protected:
    // A level in a folder of its own whose initialize loads "room" (10 by 6,
    // the marker "spot" at (125, 75)) and then runs the statements.
    Ref<c_Level> roomLevel(const std::string& setinfo, const std::string& initialize) {
        const std::string folder = "c" + std::to_string(++levels);
        writeRoom(folder + "/room", 10, 6, {{"spot", c_Vector2(125.0f, 75.0f)}});
        write(folder + "/level.mc", Script(setinfo, "level.load_room(\"room\");\n  " + initialize));
        Ref<c_Level> level = make(folder + "/level.mc");
        load(level);
        return level;
    }
    int levels = 0;
};

TEST_F(LevelCommands, MapDotCommandsFillTheDot) {
    write("d/level.mc", Script(R"(level.start_locked(); level.start_highlight(); level.scenic(); level.zooms_out();
  level.submap("sub.png"); level.submap_levels("x/level.mc"); level.submap_levels("a/level.mc", "b/level.mc");
  level.disable("creature_at_start"); level.disable("my_flag"); level.enable("other");)"));
    Ref<c_Level> level = make("d/level.mc");
    c_LevelDot& dot = *level->m_mapDot;
    EXPECT_TRUE(dot.m_lockedAtStart);
    EXPECT_FALSE(dot.m_unlocked);
    EXPECT_TRUE(dot.m_highlighted);
    EXPECT_TRUE(dot.m_scenic);
    EXPECT_TRUE(dot.m_zoomsOut);
    ASSERT_NE(dot.m_submap, nullptr);
    // The second list replaces the first; every name is taken in the level's folder.
    EXPECT_EQ(dot.m_submap->m_levelList, (std::vector<std::string>{"d/a/level.mc", "d/b/level.mc"}));
    // A flag disabled in setinfo is off when loading begins.
    EXPECT_FALSE(level->p_IsEnabled2(c_LevelFlag::m_CREATURE_AT_START));
    EXPECT_FALSE(level->p_IsEnabled2("my_flag"));
    EXPECT_TRUE(level->p_IsEnabled2("other"));
}

TEST_F(LevelCommands, SubmapLevelsBeforeASubmapChangeNothing) {
    write("e/level.mc", Script(R"(level.submap_levels("a/level.mc");)"));
    std::string log;
    Ref<c_Level> level = make("e/level.mc", &log);
    EXPECT_EQ(level->m_mapDot->m_submap, nullptr);
    EXPECT_NE(log.find("ERROR: need to add a submap before adding levels to that submap"), std::string::npos);
}

TEST_F(LevelCommands, RoomStampsAreCountedAndRoomsReadWithOrWithoutTheirExtension) {
    writeRoom("shared/hall", 8, 5);
    Ref<c_Level> level = roomLevel("", R"(level.add_room_stamp("reef", 3); level.add_room_stamp("ocean");
  level.load_room("room.json"); level.hall = "no";)");
    EXPECT_EQ(level->m_host->m_roomStamps, (std::vector<std::string>{"reef", "reef", "reef", "ocean"}));
    EXPECT_EQ(count(all, " adding room stamp reef : 3"), 1);
    ASSERT_NE(level->p_room(), nullptr);
    EXPECT_FLOAT_EQ(level->p_room()->m_size.p_x(), 10.0f);
    // A name with a folder part is taken relative to "levels/".
    Ref<c_Level> other = roomLevel("", R"(level.load_room("shared/hall");)");
    EXPECT_FLOAT_EQ(other->p_room()->m_size.p_x(), 8.0f);
}

TEST_F(LevelCommands, ARoomThatCannotBeReadKeepsTheDishsRoom) {
    Ref<c_Level> level = roomLevel("", R"(level.load_room("missing"); level.load_room("../escape");)");
    c_Room* room = level->p_room();
    ASSERT_NE(room, nullptr);
    EXPECT_FLOAT_EQ(room->m_size.p_x(), 10.0f);
    EXPECT_NE(all.find("is missing or empty; the dish keeps its room"), std::string::npos);
    EXPECT_NE(all.find("the room name is refused; the dish keeps its room"), std::string::npos);
}

TEST_F(LevelCommands, WorkshopAndEndScreenCommandsNeedTheirParts) {
    write("w/level.mc", Script(R"(level.hide_pattern_window(); level.set_complete_message("early");)",
                               R"(level.hide_pattern_window(); level.set_complete_message("Done!");)"));
    std::string log;
    Ref<c_Level> level = make("w/level.mc", &log);
    EXPECT_NE(log.find("hide_pattern_window: needs the game screen"), std::string::npos) << log;
    EXPECT_NE(log.find("set_complete_message: needs the end screen"), std::string::npos);
    load(level);
    EXPECT_EQ(screen->patternHides, 1);
    level->p_CompleteLevel("");
    EXPECT_EQ(level->m_endScreen->m_messageLabel->m_text, "- Done! -");
}

TEST_F(LevelCommands, MarkersAndBeaconsArePlacedInTheRoom) {
    Ref<c_Level> level = roomLevel("", R"(level.add_marker("", 1, 1); level.add_marker("gate", 2, 3);
  level.add_beacon("Spot"); level.add_beacon("two", 5); level.add_beacon("three", 40, 60);)");
    c_Room* room = level->p_room();
    ASSERT_TRUE(room->p_HasMarker("gate"));
    EXPECT_FLOAT_EQ(room->p_GetMarker("gate")->p_x(), 100.0f);
    EXPECT_FLOAT_EQ(room->p_GetMarker("gate")->p_y(), 150.0f);
    EXPECT_FALSE(room->p_HasMarker(""));
    EXPECT_NE(all.find("manually adding marker gate at tiles 2.0, 3.0"), std::string::npos);
    ASSERT_EQ(level->m_beacons.size(), 3u);
    const float want[3][2] = {{125, 75}, {0, 0}, {40, 60}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(level->m_beacons[i]->m_position.p_x(), want[i][0]) << i;
        EXPECT_FLOAT_EQ(level->m_beacons[i]->m_position.p_y(), want[i][1]) << i;
    }
    EXPECT_NE(all.find("Making beacon at 40, 60"), std::string::npos);

    write("m/level.mc", Script("", R"(level.add_marker("gate", 1, 1);)"));
    Ref<c_Level> roomless = make("m/level.mc");
    screen->dish = c_DishEngine::m_new();
    const std::string log = load(roomless);
    EXPECT_NE(log.find("ERROR: could not make marker; there are no rooms!"), std::string::npos) << log;
}

TEST_F(LevelCommands, CreaturesTakeTheirTagsAndGiveTheirId) {
    Ref<c_Level> level = roomLevel("", R"(level.a = level.add_creature("drifter", "pos:30,40", "SPOT");
  level.b = level.add_creature("drifter", "pos:7,8", "pos:9");
  level.c = level.add_creature("jetter", "EGG", "player", "pos:300,50");
  level.d = level.add_creature("drifter", "player");
  level.e = level.add_creature("", "egg");)");
    c_DishEngine& dish = *screen->dish;
    // A marker tag after a position wins; a "pos:" tag without two parts is
    // left out.
    c_Creature* a = dish.p_GetCreatureByID(bb_text_ToInt(level->m_variables["a"]));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_name, "drifter");
    EXPECT_NEAR(a->p_GetPosition()->p_x(), 125.0f, 0.5f);
    c_Creature* b = dish.p_GetCreatureByID(bb_text_ToInt(level->m_variables["b"]));
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->p_GetPosition()->p_x(), 7.0f, 0.5f);
    auto* egg = dynamic_cast<c_ItemEgg*>(dish.p_GetItemByID(bb_text_ToInt(level->m_variables["c"])));
    ASSERT_NE(egg, nullptr);
    EXPECT_TRUE(egg->m_playerEgg);
    EXPECT_EQ(egg->m_eggName, "jetter");
    // The last player creature is the player's, and the start moved to it
    // (the room centre, 250 by 150).
    ASSERT_NE(screen->player, nullptr);
    EXPECT_EQ(screen->player->m_id, bb_text_ToInt(level->m_variables["d"]));
    EXPECT_EQ(level->m_variables["e"], "");
    EXPECT_NE(all.find("Level script tried to add blank creature!"), std::string::npos);
    EXPECT_NE(all.find("Created creature with ID " + level->m_variables["a"]), std::string::npos);
    EXPECT_EQ(count(all, "            pos:9"), 1);
}

TEST_F(LevelCommands, ContestantsComeFromTheRaceDialogsResults) {
    const std::string jetter = c_Asset::m_txt("creatures/jetter.json");
    screen->results = {
        {"contestant1", "Speedy"}, {"contestantjson1", jetter}, {"contestant2", "Broken"}, {"contestantjson2", "[1]"}};
    Ref<c_Level> level = roomLevel("", R"(level.one = level.add_contestant_creature("1", "spot");
  level.none = level.add_contestant_creature(3, "spot");
  level.broken = level.add_contestant_creature(2, "spot");)");
    auto* egg = dynamic_cast<c_ItemEgg*>(screen->dish->p_GetItemByID(bb_text_ToInt(level->m_variables["one"])));
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(egg->m_eggName, "Speedy");
    EXPECT_FALSE(egg->m_playerEgg);
    EXPECT_EQ(level->m_variables["none"], "0");
    EXPECT_EQ(level->m_variables["broken"], "");
}

TEST_F(LevelCommands, TheCameraFollowsEveryLivingCreatureAndEgg) {
    Ref<c_Level> level = roomLevel("", R"(level.add_creature("drifter", "spot"); level.add_creature("jetter", "egg");
  level.camera_follows_everything();)");
    EXPECT_EQ(screen->dish->m_camera->m_follow.size(), 2u);
}

TEST_F(LevelCommands, ParallaxSettingsAreKeptForLaterLayers) {
    Ref<c_Level> level = roomLevel("", R"(level.set_parallax(0.5, 0.25); level.set_parallax_zoom(2);
  level.load_room("room");)");
    // A new room resets the parallax but not the divisor.
    EXPECT_FLOAT_EQ(level->m_host->m_layerParallax.p_x(), 1.0f);
    EXPECT_FLOAT_EQ(level->m_host->m_layerScaleDivisor, 2.0f);
    Ref<c_Level> later = roomLevel("", R"(level.set_parallax(0.5, 0.25); level.add_layer("bg.svg", "far");)");
    EXPECT_FLOAT_EQ(later->m_host->m_layerParallax.p_y(), 0.25f);
    // An SVG layer's depth is its third argument.
    EXPECT_NE(all.find("add_layer: needs 3 argument(s)"), std::string::npos);
}

// A background picture (a stand-in of a real picture) gets a static layer
// named after it at the depth's priority, the distance max(-depth, 0.1) and
// the parallax and divisor set before the layer was made; its sprite sits at
// its place with the distance times the scale asked for, so the layer's
// division by its distance leaves the picture at that scale. A second
// picture of the same name shares the layer as it was made.
TEST_F(LevelCommands, ABackgroundPictureGetsALayerOfItsOwnAtItsDistance) {
    const std::string folder = "levels/c" + std::to_string(levels + 1) + "/";
    for (const char* name : {"far.png", "near.png"})
        c_Asset::m_gfxMap[folder + name] = c_Image2::m_StandIn("gfx/unsheeted/light/light.png");
    Ref<c_Level> level = roomLevel("", R"(level.set_parallax(0.5, 0.25); level.set_parallax_zoom(2);
  level.add_layer("far.png", -4, 30, 40, 1.5); level.add_layer("near.png", 2);
  level.set_parallax(0.9, 0.9); level.set_parallax_zoom(3); level.add_layer("far.png", -1);)");
    for (const char* name : {"far.png", "near.png"}) c_Asset::m_gfxMap.erase(folder + name);
    Ref<c_DrawLayer> far = screen->canvas->p_GetLayer(folder + "far.png");
    Ref<c_DrawLayer> near = screen->canvas->p_GetLayer(folder + "near.png");
    ASSERT_TRUE(far && near);
    EXPECT_EQ(far->m_priority, -4);
    EXPECT_TRUE(far->m_static);
    EXPECT_FLOAT_EQ(far->m_dist, 4.0f);
    EXPECT_FLOAT_EQ(far->m_parallax->p_x(), 0.5f);
    EXPECT_FLOAT_EQ(far->m_parallax->p_y(), 0.25f);
    EXPECT_FLOAT_EQ(far->m_scaleDivisor, 2.0f);
    EXPECT_EQ(near->m_priority, 2);
    EXPECT_FLOAT_EQ(near->m_dist, 0.1f) << "a depth of 0 or more";
    std::vector<c_ZelSprite*> onFar, onNear;
    for (const Ref<c_ZelSprite>& sprite : level->p_room()->m_staticSprites) {
        if (sprite->m_layer.lock() == far) onFar.push_back(sprite.get());
        if (sprite->m_layer.lock() == near) onNear.push_back(sprite.get());
    }
    ASSERT_EQ(onFar.size(), 2u);
    ASSERT_EQ(onNear.size(), 1u);
    EXPECT_EQ(onFar[0]->m_type, c_ZelSprite::m_GRAPHIC);
    EXPECT_FLOAT_EQ(onFar[0]->m_size->p_x(), 192.0f) << "the picture's own size";
    EXPECT_FLOAT_EQ(onFar[0]->p_x(), 30.0f);
    EXPECT_FLOAT_EQ(onFar[0]->p_y(), 40.0f);
    EXPECT_FLOAT_EQ(onFar[0]->p_scale(), 4.0f * 1.5f);
    EXPECT_FLOAT_EQ(onFar[1]->p_x(), 0.0f);
    EXPECT_FLOAT_EQ(onFar[1]->p_scale(), 4.0f) << "the shared layer's distance";
    EXPECT_FLOAT_EQ(onNear[0]->p_scale(), 0.1f);
    EXPECT_EQ(all.find("gave no picture"), std::string::npos) << all;
}

// Without a room a picture is refused with a line for each of its sprites.
TEST_F(LevelCommands, ABackgroundPictureNeedsARoom) {
    const std::string picture = "levels/bare/far.png";
    c_Asset::m_gfxMap[picture] = c_Image2::m_StandIn("gfx/unsheeted/light/light.png");
    write("bare/level.mc", Script("", R"(level.add_layer("far.png", -4);)"));
    Ref<c_Level> level = make("bare/level.mc");
    const std::string log = load(level);
    c_Asset::m_gfxMap.erase(picture);
    EXPECT_EQ(count(log, "ERROR: must load a room before adding background layers."), 1) << log;
    EXPECT_EQ(level->p_room(), nullptr);
}

}  // namespace
