// A seeded random walk through the workshop: the fixture that drives the
// body and brain editors, the workshop's bars, its dialogs, live play and
// quitting through the input a player gives (presses and releases, taps,
// drags, keys and chords), with the walks' shared dice, record and tally
// (tests/support/random_walk.h). Every action (workshop_walk_actions.h,
// workshop_walk_held.h; their table is the run's, test_workshop_random.cpp)
// picks its place among the points that matter (the creature's parts, their
// edges and muscle marks, the palettes and icons, the brain's tiles, open
// water) and tells what it did in the player's words, so a failing walk can
// be read and replayed.
//
// The level is a small room of the save folder with every flag at its
// default and a capture beacon; its update lets the test have the beacon
// catch the player's creature, or kill every creature, while live.
#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/json.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "editors/bodytoolcolor.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "editors/braintool.h"
#include "editors/braintoolconnect.h"
#include "editors/braintoolganglia.h"
#include "editors/braintoolmove.h"
#include "editors/braintoolpaint.h"
#include "editors/braintoolstimulate.h"
#include "editors/channeldot.h"
#include "editors/channelrows.h"
#include "editors/circuitwindow.h"
#include "editors/neurondetailpanel.h"
#include "engine/audio.h"
#include "engine/image2.h"
#include "gui/modal.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguishape.h"
#include "gui/zelguislider.h"
#include "gui/zelguitextbox.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "scene2d/asset.h"
#include "scene2d/timekeeper.h"
#include "screens/navimenu.h"
#include "screens/optionsmodal.h"
#include "screens/undostack.h"
#include "screens/workshopbars.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/chords.h"
#include "tests/support/gestures.h"
#include "tests/support/random_walk.h"
#include "tests/support/seed_guard.h"
#include "tests/support/workshop_pictures.h"

namespace vt_test {

// The creature file's text as far as it tells the creature the player
// sees, as the game compares it (c_CreatureFile::m_ComparableText); "" for
// no file.
inline std::string WalkComparable(const Ref<c_JsonArray>& file) {
    return file ? c_CreatureFile::m_ComparableText(*file) : "";
}

// Whether two such texts tell the same creature, every number within a
// hair of the other, as the game judges it; two empty texts are alike.
inline bool WalkSame(const std::string& a, const std::string& b) {
    return (a.empty() && b.empty()) || c_CreatureFile::m_SameCreature(a, b);
}

// Where two creature files differ: each element of the ten that differs,
// shortened to its start and the text around its first difference.
inline std::string WalkDifference(const std::string& a, const std::string& b, const char* nameA, const char* nameB) {
    constexpr size_t kAround = 160;
    Ref<c_JsonArray> x = bb_json_ParseArray(a), y = bb_json_ParseArray(b);
    auto element = [](const Ref<c_JsonArray>& file, int32_t i) -> std::string {
        if (!file || i >= file->p_Length()) return "(none)";
        Ref<c_JsonArray> e = file->p_GetArray(i);
        return e ? e->p_ToJsonText() : "(not an array)";
    };
    auto excerpt = [&](const std::string& text, size_t at) {
        const size_t from = at > kAround / 2 ? at - kAround / 2 : 0;
        return (from > 0 ? "..." : "") + text.substr(from, kAround) + (from + kAround < text.size() ? "..." : "");
    };
    std::string out;
    const int32_t n = std::max(x ? x->p_Length() : 0, y ? y->p_Length() : 0);
    for (int32_t i = 0; i < n; ++i) {
        const std::string ex = element(x, i), ey = element(y, i);
        if (ex == ey) continue;
        size_t at = 0;
        while (at < ex.size() && at < ey.size() && ex[at] == ey[at]) ++at;
        out += "\n  element " + std::to_string(i) + ":\n    " + nameA + ": " + excerpt(ex, at) + "\n    " + nameB +
               ": " + excerpt(ey, at);
    }
    if (out.empty() && a != b) out = "\n  (the texts differ but no element does)";
    if (!x || !y)
        out += "\n  " + std::string(nameA) + " " + (x ? "reads" : "does not read") + ", " + nameB + " " +
               (y ? "reads" : "does not read");
    return out;
}

// The variables that run another walk: its seed, and every walk's length.
inline constexpr const char* kWalkSeedVariable = "VT_RANDOM_SEED";
inline constexpr const char* kWalkActionsVariable = "VT_RANDOM_ACTIONS";

class WorkshopWalk : public EditorTest {
public:
    using EditorTest::body;
    using EditorTest::coreAt;
    using EditorTest::game;
    using EditorTest::hitKey;
    using EditorTest::holdKey;
    using EditorTest::kLeft;
    using EditorTest::kRight;
    using EditorTest::kSettleUpdates;
    using EditorTest::layer;
    using EditorTest::move;
    using EditorTest::press;
    using EditorTest::release;
    using EditorTest::screenOf;
    using EditorTest::workshop;

    // The level of the walk, in the save folder.
    static inline const std::string kLevel = "walk";
    // Milliseconds of the frame clock per update, as the game runs at 30.
    static constexpr int32_t kFrameMs = 33;
    // Updates the pointer rests on a place before a click.
    static constexpr int kRestUpdates = 3;
    // The generator's seed for the walk's room.
    static constexpr int32_t kRoomSeed = 1;
    static inline const std::string kCallSound = "sfx/creatures/call_hum.wav";
    // Names the walk saves its creatures under: few, so saves overwrite and
    // loads find them.
    static inline const std::vector<std::string> kSaveNames = {"walker", "swimmer2", "odd.one"};
    // The shipped creatures a load may ask for.
    static inline const std::vector<std::string> kShipped = {"jetter", "drifter", "swimmer", "racer_dart"};

    // ---------------------------------------------------------------- set-up

    // The seed of the walk's choices; the game's own random numbers start
    // from it too, so a walk is the same every time it runs.
    virtual uint32_t walkSeed() = 0;

    void beforeStart() override {
        dice.Seed(walkSeed());
        record.Start(walkSeed());
        tally = WalkTally();
        finding_.clear();
        // Every walk plays in the same room.
        bb_random_Seed = kRoomSeed;
        writeWalkLevel();
        bb_random_Seed = static_cast<int32_t>(walkSeed());
        loadShippedCells();
    }
    // The brain editor's widgets that are pictures (the tool tabs, the
    // channel marks, the option icons) take their size from them, and
    // pictures load only with a GL context: stand-ins of the pictures' size
    // make them as large as the player sees them, so a click lands on them.
    static const std::vector<std::string>& standInPictures() {
        static const std::vector<std::string> paths = BrainEditorPictures();
        return paths;
    }
    static Ref<c_Image2> brainPictures(const std::string& path) {
        const std::vector<std::string>& paths = standInPictures();
        return std::find(paths.begin(), paths.end(), path) != paths.end()
                   ? c_Image2::m_StandIn(path)
                   : c_Image2::m_Load(path, 0.5f, 0.5f, 3, nullptr);
    }
    void SetUp() override {
        // A larynx knows its call by its sound loading, which needs a mixer:
        // a stand-in sound lets the palette's larynx be a larynx.
        c_Asset::m_sfxMap[kCallSound] = c_Sound::m_new(nullptr);
        savedLoader_ = c_Asset::m_imageLoader;
        c_Asset::m_imageLoader = brainPictures;
        for (const std::string& path : standInPictures()) c_Asset::m_gfxMap.erase(path);
        EditorTest::SetUp();
    }
    void TearDown() override {
        EditorTest::TearDown();
        c_Asset::m_imageLoader = savedLoader_;
        for (const std::string& path : standInPictures()) c_Asset::m_gfxMap.erase(path);
        c_Asset::m_sfxMap.erase(kCallSound);
    }
    Ref<c_Image2> (*savedLoader_)(const std::string&) = nullptr;
    std::string shippedLevel() override { return kLevel; }

    // In the walks of every kEggEvery-th seed the creature goes live as an
    // egg, which the same Space or click hatches.
    static constexpr uint32_t kEggEvery = 3;
    // The walk's level: the fixture's small room with a beacon at the start
    // marker; the level variable "act" set to "catch" has the beacon catch
    // the player's creature, "kill" kills every creature of the dish.
    void writeWalkLevel() {
        const std::string setinfo = walkSeed() % kEggEvery == 0 ? "level.disable(\"creature_is_hatched\");" : "";
        writeLevel(kLevel, setinfo, "level.act = \"\"; level.add_beacon(\"home\", 175, 125);");
        const auto path = *folder / ("levels/" + kLevel + "/level.mc");
        std::string text = ReadFile(path);
        const std::string plain = "var update = func() { };";
        const size_t at = text.find(plain);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, plain.size(),
                     "var update = func() { var level = registerlevel(); "
                     "if (level.act == \"catch\") { level.act = \"\"; level.beacon_capture(\"home\", \"player\"); } "
                     "if (level.act == \"kill\") { level.act = \"\"; level.order66(); } };");
        WriteFile(path, text);
    }

    // ---------------------------------------------------------------- the walk's dice, record and tally

    WalkDice dice;
    WalkRecord record{"the workshop's random walk",
                      {kWalkSeedVariable, kWalkActionsVariable, "WorkshopRandomWalkFromTheEnvironment.*"}};
    WalkTally tally;
    SeedGuard seedGuard_;

    // ---------------------------------------------------------------- what an action says it did

    void note(const std::string& what) { record.Note(what); }
    static std::string at(float x, float y) {
        char text[48];
        std::snprintf(text, sizeof text, "(%d, %d)", static_cast<int>(x), static_cast<int>(y));
        return text;
    }
    static std::string keyName(int32_t code) {
        if (code == kKeySpace) return "Space";
        if (code == kKeyEscape) return "Escape";
        if (code == kKeyEnter) return "Enter";
        if (code == kKeyEnd) return "End";
        return "code " + std::to_string(code);
    }
    static std::string gestureWords(Gesture g, int32_t button) {
        return (button == kRight ? "right " : "") + GestureWord(g);
    }

    // ---------------------------------------------------------------- one update

    // One update as the application runs it, the frame clock a thirtieth of
    // a second on, and the brain view's layer placed as its drawing places
    // it (the drawing itself needs a GL context for its text).
    void tick() {
        c_TimeKeeper::m_main->m_time += kFrameMs;
        step();
        if (!game || !workshop || !workshop->m_brainEditor) return;
        Ref<c_DrawLayer> view = layer(c_CircuitWindow::m_BRAIN_LAYER);
        if (!view) return;
        view->m_position->p_Set11(brain().m_viewPosition->p_x(), brain().m_viewPosition->p_y());
        view->p_SetZoom(brain().m_viewScale);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }

    // ---------------------------------------------------------------- the game's parts

    c_CircuitWindow& brain() { return static_cast<c_CircuitWindow&>(*workshop->m_brainEditor); }
    c_NaviMenu& nav() { return *workshop->m_navigation; }
    c_UndoStack& history() { return *workshop->m_undoStack; }
    c_Creature* player() { return game ? game->m_playerCreature.get() : nullptr; }
    bool live() { return game && game->m_live; }
    bool modalOpen() { return game && game->m_currentModal && game->m_currentModal->m_active; }
    bool brainFocused() { return workshop && workshop->m_focus == c_TeskWindow::m_FOCUS_BRAIN; }
    Ref<c_Ganglion> ganglion() {
        c_Creature* c = player();
        return c && c->m_brain ? c->m_brain->m_currentGanglion : nullptr;
    }

    // ---------------------------------------------------------------- places

    struct Place {
        float x = 0, y = 0;
        std::string what;
    };
    Place screenPlace(const c_Vector2& world, const std::string& what) {
        const c_Vector2 s = screenOf(world);
        return {s.p_x(), s.p_y(), what + " at " + at(s.p_x(), s.p_y())};
    }
    // The middle of a widget on the screen: a widget of the brain view (a
    // tool's tab, a ganglion's icon) stands on that view's layer, which the
    // view's scroll and zoom move.
    Place widgetPlace(const Ref<c_ZelGuiElement>& e, const std::string& what) {
        const Ref<c_Vector2> p = e->p_GetDrawPos();
        const c_Vector2 middle(p->p_x() + e->m_size->p_x() / 2, p->p_y() + e->m_size->p_y() / 2);
        const Ref<c_DrawLayer> on = e->m_layerName.empty() ? nullptr : layer(e->m_layerName);
        const Ref<c_Vector2> s = on ? game->m_canvas->p_LayerToScreen(middle, on) : bb_New<c_Vector2>(middle);
        return {s->p_x(), s->p_y(), what + " at " + at(s->p_x(), s->p_y())};
    }
    // The parts of the player's creature that show.
    std::vector<c_Branch*> parts() {
        std::vector<c_Branch*> out;
        if (c_Creature* c = player())
            for (const Ref<c_Branch>& b : c->m_branches)
                if (b && !b->m_destroyed && !b->m_invisible && b->m_body) out.push_back(b.get());
        return out;
    }
    std::string partName(const c_Branch* b) {
        const std::vector<c_Branch*> all = parts();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == b) return b->m_parent ? "part " + std::to_string(i) : "the core";
        return "a part";
    }
    static float radiusOf(const c_Branch* b) {
        const Ref<c_Vector2> size = b->p_GetSize();
        return std::max(size->p_x(), size->p_y()) / 2;
    }
    // A point on a part, near its middle.
    Place onPart(c_Branch* b) {
        const Ref<c_Vector2> p = b->p_GetPosition();
        const float r = radiusOf(b) * 0.4f;
        return screenPlace(c_Vector2(p->p_x() + dice.Between(-r, r), p->p_y() + dice.Between(-r, r)), partName(b));
    }
    // A point about the part's outline, where a new limb snaps on.
    Place atEdge(c_Branch* b) {
        const Ref<c_Vector2> p = b->p_GetPosition();
        const float angle = dice.Between(0, 6.2831853f), r = radiusOf(b) * dice.Between(0.9f, 1.4f) + 4;
        return screenPlace(c_Vector2(p->p_x() + r * std::cos(angle), p->p_y() + r * std::sin(angle)),
                           "the edge of " + partName(b));
    }
    // Water about the player's creature, or, while there is none (an egg
    // still waiting live, every creature killed), about the middle of the
    // view.
    Place inWater() {
        c_Vector2 c;
        if (player()) {
            c = coreAt();
        } else {
            const Ref<c_Vector2> middle = game->m_canvas->p_ScreenToLayer(
                c_Vector2(game->m_canvas->m_size->p_x() / 2, game->m_canvas->m_size->p_y() / 2), layer("main"));
            c = c_Vector2(middle->p_x(), middle->p_y());
        }
        const float angle = dice.Between(0, 6.2831853f), r = dice.Between(70, 150);
        return screenPlace(c_Vector2(c.p_x() + r * std::cos(angle), c.p_y() + r * std::sin(angle)), "open water");
    }
    // Somewhere a body edit may land: a part, its edge or open water.
    Place bodyPlace() {
        const std::vector<c_Branch*> all = parts();
        if (all.empty()) return inWater();
        const int32_t roll = dice.Below(10);
        if (roll < 4) return onPart(dice.Pick(all));
        if (roll < 9) return atEdge(dice.Pick(all));
        return inWater();
    }
    struct Mark {
        c_Branch* part = nullptr;
        Ref<c_MuscleMark> mark;
    };
    std::vector<Mark> marks() {
        std::vector<Mark> out;
        for (c_Branch* b : parts())
            for (const Ref<c_MuscleMark>& m : b->m_muscleMarks) out.push_back({b, m});
        return out;
    }
    Place onMark(const Mark& m) {
        return screenPlace(*m.mark->m_worldPosition, "the muscle mark of " + partName(m.part));
    }
    Place onTile(const Ref<c_HexTile>& t) {
        const Ref<c_Vector2> p = game->m_canvas->p_LayerToScreen(*c_Ganglion::m_TilePixelPosition(*t->m_position),
                                                                 layer(c_CircuitWindow::m_BRAIN_LAYER));
        std::string what = "tile (" + std::to_string(t->p_x()) + ", " + std::to_string(t->p_y()) + ")";
        if (!t->m_biobits.empty()) what += t->m_biobits.front()->p_soma() ? " with a neuron" : " with a neurite";
        return {p->p_x(), p->p_y(), what + " at " + at(p->p_x(), p->p_y())};
    }
    std::vector<Ref<c_HexTile>> tiles(bool withPieces) {
        std::vector<Ref<c_HexTile>> out;
        if (Ref<c_Ganglion> g = ganglion())
            for (const Ref<c_HexTile>& t : g->m_tiles)
                if (t->m_biobits.empty() != withPieces) out.push_back(t);
        return out;
    }
    std::vector<Ref<c_HexTile>> somaTiles() {
        std::vector<Ref<c_HexTile>> out;
        for (const Ref<c_HexTile>& t : tiles(true))
            for (c_Biobit* b : t->m_biobits)
                if (b->p_soma() && !b->m_dead) {
                    out.push_back(t);
                    break;
                }
        return out;
    }
    // A tile of the current ganglion: one with a piece or an empty one.
    Ref<c_HexTile> anyTile() {
        std::vector<Ref<c_HexTile>> withPieces = tiles(true);
        if (!withPieces.empty() && dice.Chance(50)) return dice.Pick(withPieces);
        std::vector<Ref<c_HexTile>> empty = tiles(false);
        if (empty.empty()) return withPieces.empty() ? nullptr : dice.Pick(withPieces);
        return dice.Pick(empty);
    }

    // ---------------------------------------------------------------- input

    // The pointer moved onto the place and resting there a moment, as a
    // player's does before a click (a bar's icon lights up under it after
    // two updates).
    void pointAt(const Place& p) {
        move(p.x, p.y);
        ticks(kRestUpdates);
    }
    // A click of the button at the place, given as the gesture says.
    void gestureAt(const Place& p, Gesture g, int32_t button = kLeft) {
        pointAt(p);
        Perform(
            g, [&] { press(button); }, [&] { release(button); }, [&] { tick(); });
        tick();
        note(gestureWords(g, button) + " on " + p.what);
    }
    void clickOn(const Place& p, int32_t button = kLeft) { gestureAt(p, dice.AnyGesture(), button); }
    // The pointer carried to the place over a few updates, the buttons as
    // they are.
    void glideTo(const Place& p) {
        const float x0 = mx_, y0 = my_;
        const int substeps = 2 + dice.Below(3);
        for (int s = 1; s <= substeps; ++s) {
            const float f = static_cast<float>(s) / static_cast<float>(substeps);
            move(x0 + (p.x - x0) * f, y0 + (p.y - y0) * f);
            tick();
        }
    }
    // The button held from the first place through the others, a few
    // updates between each, and let go at the last.
    // keyBeforeRelease: a key hit while the button is still held at the end
    // (beforeKey runs just before it).
    void dragThrough(const std::vector<Place>& places, int32_t button = kLeft, int32_t keyBeforeRelease = 0,
                     const std::function<void()>& beforeKey = nullptr) {
        if (places.empty()) return;
        pointAt(places.front());
        press(button);
        tick();
        std::string path = "drag from " + places.front().what;
        for (size_t i = 1; i < places.size(); ++i) {
            glideTo(places[i]);
            path += (i + 1 == places.size() ? " to " : " through ") + places[i].what;
        }
        if (keyBeforeRelease) {
            if (beforeKey) beforeKey();
            hitKey(keyBeforeRelease);
            tick();
            path += ", key " + keyName(keyBeforeRelease) + " with the button still held";
        }
        release(button);
        tick();
        tick();
        note(path);
    }
    void key(int32_t code, const std::string& name) {
        hitKey(code);
        tick();
        note("key " + name);
    }
    void chord(std::initializer_list<int32_t> codes, const std::string& name) {
        const ChordTiming t = dice.AnyTiming();
        PerformChord(
            t, codes, [&](int32_t code, bool down) { holdKey(code, down); }, [&] { tick(); });
        tick();
        note("chord " + name + " (" + ChordWord(t) + ")");
    }
    void typeText(const std::string& text) {
        for (char ch : text) {
            bb_input_device->p_KeyEvent(kHostEventKeyChar, ch);
            tick();
        }
        note("type \"" + text + "\"");
    }
    // Updates until the element is shown and faded in far enough to take a
    // click, at most a second's worth.
    void waitShown(const Ref<c_ZelGuiElement>& e) {
        for (int i = 0; i < 30 && e && (!e->m_shown || e->m_fade < 1 - e->m_fadeMargin); ++i) tick();
    }

    // ---------------------------------------------------------------- what actions share

    // The body editor's category icon (0 to 3 the limb categories, 4 the
    // muscles) clicked, and the sub-menu given time to slide in.
    void chooseCategory(int32_t index) {
        Ref<c_ZelGuiElement> icon =
            index < c_BodyWindow::m_CATEGORIES ? body().m_categoryIcons[index] : body().m_categoryBar->p_LastIcon();
        if (!icon) return;
        clickOn(widgetPlace(icon, "the body category '" + icon->m_tag + "'"));
        ticks(6);
    }
    // The limb tool in hand, with the category shown now or another.
    void takeLimbTool() {
        if (body().m_activeTool == body().m_limbTool.get() && body().m_category >= 0) return;
        chooseCategory(dice.Below(c_BodyWindow::m_CATEGORIES));
    }
    // The colour tool in the mode given: the decoration category, then the
    // mode's icon.
    void takeColourTool(int32_t mode) {
        if (body().m_category != 3 || body().m_activeTool != body().m_limbTool.get()) chooseCategory(3);
        c_BodyToolColor& colour = *body().m_colorTool;
        const std::string key = mode == c_BodyToolColor::m_MODE_PAINT ? "paint" : "lights";
        if (colour.m_icons.count(key)) clickOn(widgetPlace(colour.m_icons[key], "the colour tool's '" + key + "'"));
        ticks(4);
    }
    // A file dialog opened by its chord or through the File menu.
    void openFileDialog() {
        if (dice.Chance(50)) {
            chord({kKeyControl, c_HamburgerMenu::m_KEY_SAVE}, "Ctrl+S");
        } else {
            openFileMenu();
            c_HamburgerMenu& menu = *nav().m_hamburgerMenu;
            waitShown(menu.m_saveIcon);
            clickOn(widgetPlace(menu.m_saveIcon, "the File menu's save and load"));
        }
        ticks(2);
    }
    void openFileMenu() {
        c_HamburgerMenu& menu = *nav().m_hamburgerMenu;
        if (!menu.p_IsOpen()) clickOn(widgetPlace(menu.m_hamburgerIcon, "the File menu"));
        ticks(4);
    }
    // The edits a body tool still holds ("" for none): a muscle in click
    // mode, a carried limb, a stroke.
    std::string bodyEditsOpen() {
        std::string out;
        if (body().m_muscleTool->m_muscle) out += " an open muscle";
        if (body().m_limbTool->m_heldIsCut) out += " a carried limb";
        if (body().m_colorTool->m_strokeChanged) out += " a paint stroke";
        return out;
    }
    // The edits a tool still holds between actions ("" for none): those of
    // the body, a dragged neuron, a neurite being grown.
    std::string openEdits() {
        std::string out = bodyEditsOpen();
        if (brain().m_moveTool->m_draggedBit) out += " a dragged neuron";
        if (brain().m_connectTool->m_startBit) out += " a neurite being grown";
        return out;
    }
    bool editOpen() { return !openEdits().empty(); }

    // Quitting as the game quits (the screen's last chance to keep what the
    // player did), then a new game screen of the same save folder, which
    // starts from the autosave. Whatever the player held at the quit (an
    // open muscle, a stroke, a carried limb, a dragged neuron) is kept as
    // going live keeps it: after the quit's recording no body tool holds an
    // edit, the workshop holds the creature the player had (a carried limb's
    // creature as before the pick-up, muscles included), the history's
    // current step and the autosave are that creature, and the new game
    // starts with it. Buttons and keys held at the quit go with the old
    // game, as they go with a program that ends.
    void quitAndStartAgain() {
        const std::string had = playerHas();
        const std::string open = openEdits();
        const bool editingAtQuit = !live();
        game->p_BeforeQuit();
        note("the game quits" + (open.empty() ? std::string() : " with" + open));
        const std::string held = bodyEditsOpen();
        const std::string kept =
            !had.empty() && player() ? WalkComparable(c_CreatureFile::m_SaveToJsonObject(*player())) : "";
        const std::string current = WalkComparable(history().p_Current());
        const std::string autosaved = WalkComparable(bb_json_ParseArray(ReadFile(autosavePath())));
        if (!held.empty()) finding_ = "the quit left an edit open:" + held;
        else if (editingAtQuit && !had.empty() && !WalkSame(kept, had))
            finding_ = "after the quit's recording the workshop does not hold the creature the player had" +
                       WalkDifference(had, kept, "had", "workshop");
        else if (!had.empty() && !WalkSame(current, had))
            finding_ = "the quit did not record the creature the player had as the history's current step" +
                       WalkDifference(had, current, "had", "current");
        else if (!had.empty() && !WalkSame(autosaved, had))
            finding_ = "the autosave written at the quit is not the creature the player had" +
                       WalkDifference(had, autosaved, "had", "autosave");
        bb_input_device->p_Reset();
        game.reset();
        bb_gamewindows_game.reset();
        c_Key::m_Make();
        c_Cursor::m_Make();
        start(kLevel);
        ASSERT_TRUE(game->m_loaded);
        game->m_canvas->p_SetSize(1024, 768);
        workshop = game->m_workshop.get();
        ticks(kSettleUpdates);
        note("a new game starts");
        if (!finding_.empty() || had.empty()) return;
        const std::string back = player() ? WalkComparable(c_CreatureFile::m_SaveToJsonObject(*player())) : "";
        if (!WalkSame(back, had))
            finding_ = "the new game did not start with the creature the player had" +
                       WalkDifference(had, back, "had", "back");
    }
    // What an action found wrong on its own road (the quit's, going live),
    // else "".
    std::string finding_;

    // The creature as the player has it: in the workshop as a save writes
    // it (a limb being carried where it was, an open muscle on it), while
    // live the history's current step; "" without either.
    std::string playerHas() {
        if (!live() && player() && !player()->m_branches.empty())
            return WalkComparable(game->p_PlayerCreatureFile(*player()));
        if (Ref<c_JsonArray> current = history().p_Current()) return WalkComparable(current);
        return "";
    }
    // Going live records what the player had, whatever a tool still held:
    // the history's current step is that creature.
    void expectKeptGoingLive(const std::string& had) {
        if (!live() || had.empty() || !finding_.empty()) return;
        const std::string current = WalkComparable(history().p_Current());
        if (!WalkSame(current, had))
            finding_ = "going live, the history's current step is not the creature the player had" +
                       WalkDifference(had, current, "had", "current");
    }

    // Whatever dialog is open closed: the options by their close button,
    // the others by Escape.
    void closeDialogs() {
        for (int i = 0; i < 5 && modalOpen(); ++i) {
            const Ref<c_OptionsModal>& options = nav().m_optionsDialog;
            if (game->m_currentModal == options && options->m_closeButton) {
                waitShown(options->m_closeButton);
                clickOn(widgetPlace(options->m_closeButton, "the options' close button"));
            } else {
                key(kKeyEscape, "Escape");
            }
        }
    }
    // The brain view opened by its button, with the palette out.
    void openBrain() {
        for (int i = 0; i < 2 && !(brainFocused() && brain().p_PaletteOpen()); ++i) {
            clickOn(widgetPlace(brain().m_brainIcon, "the Brain button"));
            ticks(20);
        }
    }

    // ---------------------------------------------------------------- limbs, muscles and carries

    // The limbs of the creature, by their roots (the part a press picks a
    // limb by).
    std::vector<c_Branch*> limbRoots() {
        std::vector<c_Branch*> out;
        for (c_Branch* b : parts())
            if (b->m_parent && b->p_GetLimbBaseBranch() == b) out.push_back(b);
        return out;
    }
    // The parts a carry of the limb takes with it: the limb and what hangs
    // on it.
    std::vector<c_Branch*> carriedWith(c_Branch* root) {
        return root->p_GetAllChildren(player()->p_BranchPointers(), true, false);
    }
    // The muscles that reach the parts.
    int32_t musclesReaching(const std::vector<c_Branch*>& on) {
        int32_t n = 0;
        for (const Ref<c_Muscle>& m : player()->m_muscles) {
            bool reaches = false;
            for (const Ref<c_MotorUnit>& u : m->m_units)
                for (c_Branch* b : on)
                    if (u->m_joint && b->m_body &&
                        (u->m_joint->GetBodyA() == b->m_body || u->m_joint->GetBodyB() == b->m_body))
                        reaches = true;
            n += reaches ? 1 : 0;
        }
        return n;
    }
    // A limb of the palette, by its name, put on at the edge of the core;
    // whether the creature took it.
    bool putOn(int32_t category, const std::string& name) {
        if (!player() || player()->m_branches.empty()) return false;
        chooseCategory(category);
        const Ref<c_ZelGuiMenubar>& menu = body().m_subMenus[category];
        Ref<c_ZelGuiElement> icon;
        for (const Ref<c_ZelGuiElement>& i : menu->m_icons)
            if (i->m_tag == name) icon = i;
        if (!icon) return false;
        waitShown(menu);
        clickOn(widgetPlace(icon, "the palette limb '" + name + "'"));
        c_Branch* core = player()->m_core;
        for (int32_t tries = 0; tries < kTries; ++tries) {
            const size_t before = player()->m_branches.size();
            clickOn(atEdge(core));
            ticks(2);
            if (player()->m_branches.size() > before) return true;
        }
        return false;
    }
    // The limb tool in hand, or no body tool at all where none is (at a
    // level's start the limb tool still picks limbs up).
    void takeLimbToolOrNone() {
        if (!body().m_activeTool && dice.Chance(50)) return;
        takeLimbTool();
    }
    // The limbs whose carry takes muscles off with them.
    std::vector<c_Branch*> limbsWithMuscles() {
        std::vector<c_Branch*> out;
        for (c_Branch* root : limbRoots())
            if (musclesReaching(carriedWith(root)) > 0) out.push_back(root);
        return out;
    }
    // A limb to carry whose carry takes muscles off with it, where the
    // creature can be given one: a fin put on when no limb has muscle
    // marks, a muscle swiped to it from a mark off it when none reaches
    // it. Null without a limb.
    c_Branch* limbWithMuscles() {
        auto marked = [&] {
            std::vector<c_Branch*> out;
            for (c_Branch* root : limbRoots())
                for (c_Branch* b : carriedWith(root))
                    if (!b->m_muscleMarks.empty()) {
                        out.push_back(root);
                        break;
                    }
            return out;
        };
        if (const std::vector<c_Branch*> ready = limbsWithMuscles(); !ready.empty()) return dice.Pick(ready);
        if (marked().empty()) putOn(kBasic, dice.Chance(50) ? "fin" : "arm");
        const std::vector<c_Branch*> candidates = marked();
        if (candidates.empty()) {
            const std::vector<c_Branch*> any = limbRoots();
            return any.empty() ? nullptr : dice.Pick(any);
        }
        c_Branch* root = dice.Pick(candidates);
        const std::vector<c_Branch*> on = carriedWith(root);
        std::vector<Mark> inside, outside;
        for (const Mark& m : marks())
            (std::find(on.begin(), on.end(), m.part) != on.end() ? inside : outside).push_back(m);
        if (inside.empty() || outside.empty()) return root;
        if (body().m_activeTool != body().m_muscleTool.get()) chooseCategory(c_BodyWindow::m_CATEGORIES);
        // The marks move as the creature settles: found again by their parts.
        const Mark from = dice.Pick(inside), to = dice.Pick(outside);
        dragThrough({onMark(from), onMark(to)});
        // A swipe that ends on a mark leaves no muscle open.
        if (body().m_muscleTool->m_muscle) clickOn(inWater());
        return root;
    }
    // The part of the limb farthest from the core, where a press takes the
    // limb (its root may lie over the part it hangs on).
    c_Branch* outermost(c_Branch* root) {
        const Ref<c_Vector2> core = player()->m_core->p_GetPosition();
        c_Branch* out = root;
        float farthest = -1;
        for (c_Branch* b : root->p_GetLimbBranchList(player()->p_BranchPointers())) {
            const Ref<c_Vector2> p = b->p_GetPosition();
            const float d = std::hypot(p->p_x() - core->p_x(), p->p_y() - core->p_y());
            if (d > farthest) {
                farthest = d;
                out = b;
            }
        }
        return out;
    }
    // The limb pressed and carried along the places with the button still
    // held; whether it is carried (cut off the creature).
    bool pickUp(c_Branch* root, const std::vector<Place>& through) {
        // A point of the limb's outer part that the pointer finds the limb
        // at: its middle, else about it.
        c_Branch* part = outermost(root);
        const Ref<c_Vector2> middle = part->p_GetPosition();
        Place from = screenPlace(*middle, partName(part));
        for (int32_t tries = 0; tries < kTries; ++tries) {
            pointAt(from);
            const std::vector<Ref<c_Branch>>& hovered = body().m_hovered.m_branches;
            if (!hovered.empty() && hovered.front()->p_GetLimbBaseBranch() == root) break;
            from = onPart(part);
        }
        press(kLeft);
        tick();
        std::string path = "press on " + from.what;
        for (const Place& p : through) {
            glideTo(p);
            path += ", carried to " + p.what;
        }
        note(path + ", the button still held");
        return body().m_limbTool->m_heldIsCut;
    }
    // A limb with muscles on it picked up and carried off with the button
    // held (with no body tool in hand where none is, when asked): the
    // creature the player had before the pick-up, "" when no limb was
    // picked up (and the button is let go).
    std::string carryOff(bool keepNoTool = false) {
        c_Branch* root = limbWithMuscles();
        if (!root) return "";
        // After a muscle's swipe, the limb tool is taken again.
        if (!keepNoTool || body().m_activeTool) takeLimbToolOrNone();
        const std::string had = playerHas();
        const int32_t muscles = musclesReaching(carriedWith(root));
        std::vector<Place> path;
        if (dice.Chance(50)) path.push_back(inWater());
        path.push_back(inWater());
        if (!pickUp(root, path)) {
            letGo();
            return "";
        }
        note("the carry took " + std::to_string(muscles) + " muscle" + (muscles == 1 ? "" : "s") + " off");
        return had;
    }
    // A carry ended without the limb put down (by the road named): the
    // workshop gives the creature back as the player had it before the
    // pick-up, muscles included; whether the carry ended so.
    bool expectGivenBack(const std::string& had, const std::string& road) {
        if (body().m_limbTool->m_heldIsCut) {
            note(road + " left the limb carried");
            return false;
        }
        if (!finding_.empty() || live() || !player()) return true;
        const std::string now = WalkComparable(c_CreatureFile::m_SaveToJsonObject(*player()));
        if (!WalkSame(now, had))
            finding_ = "the carry ended by " + road + " did not give the creature back as before the pick-up" +
                       WalkDifference(had, now, "had", "workshop");
        return true;
    }
    // Going live with an edit held, the creature that plays has the parts
    // and muscles of the creature the player had.
    void expectPlaysAsHad(const std::string& had) {
        if (!live() || !player() || player()->m_branches.empty() || !finding_.empty()) return;
        const Ref<c_JsonArray> was = bb_json_ParseArray(had);
        const Ref<c_JsonArray> plays = c_CreatureFile::m_SaveToJsonObject(*player());
        for (const auto& [element, what] :
             {std::pair{c_CreatureFile::m_PARTS, "parts"}, std::pair{c_CreatureFile::m_MUSCLES, "muscles"}}) {
            const int32_t want = lengthOf(was, element), got = lengthOf(plays, element);
            if (want != got)
                finding_ = std::string("going live, the creature that plays has ") + std::to_string(got) + " " + what +
                           " where the creature the player had has " + std::to_string(want);
        }
    }
    static int32_t lengthOf(const Ref<c_JsonArray>& file, int32_t element) {
        Ref<c_JsonArray> list = file ? file->p_GetArray(element) : nullptr;
        return list ? list->p_Length() : -1;
    }
    void letGo() {
        release(kLeft);
        tick();
        tick();
        note("let go");
    }
    // A limb carried and put down where it takes: the tool after a carry's
    // end; whether it was put down.
    bool carryAndPutDown() {
        const std::vector<c_Branch*> roots = limbRoots();
        if (roots.empty()) return false;
        takeLimbToolOrNone();
        c_Branch* root = dice.Pick(roots);
        if (!pickUp(root, {inWater()})) {
            letGo();
            return false;
        }
        c_Branch* core = player()->m_core;
        glideTo(atEdge(core));
        letGo();
        return !body().m_limbTool->m_heldIsCut;
    }
    // The parts of the creature that take no limbs (a stub, a tooth, a
    // whisker).
    std::vector<c_Branch*> refusingParts() {
        std::vector<c_Branch*> out;
        for (c_Branch* b : parts())
            if (b->m_parent && !b->m_attachable && b->m_acceptsLimbs) out.push_back(b);
        return out;
    }
    // A tooth or a whisker put on where no part refuses limbs.
    void needRefusingPart() {
        if (!refusingParts().empty()) return;
        if (dice.Chance(50)) putOn(kOrgans, "tooth");
        else putOn(kSenses, "whisker");
    }
    // Out of the brain view, by its button.
    void leaveBrain() {
        for (int i = 0; i < 2 && brainFocused(); ++i) {
            clickOn(widgetPlace(brain().m_brainIcon, "the Brain button"));
            ticks(20);
        }
    }
    // With a limb carried, the pointer on places about the part until the
    // carried limb would latch onto it; whether it does.
    bool aimAt(c_Branch* target) {
        c_BodyToolLimb& tool = *body().m_limbTool;
        for (int32_t tries = 0; tries < kAimTries; ++tries) {
            const Ref<c_Vector2> p = target->p_GetPosition();
            const Ref<c_Vector2> q = target->m_parent->p_GetPosition();
            // Beyond the part, away from the part it hangs on.
            const float dx = p->p_x() - q->p_x(), dy = p->p_y() - q->p_y();
            const float length = std::max(1.0f, std::hypot(dx, dy));
            const float reach = radiusOf(target) * dice.Between(0.5f, 2.5f) + dice.Between(0, 6);
            const float side = dice.Between(-0.6f, 0.6f);
            const c_Vector2 at(p->p_x() + (dx - side * dy) / length * reach,
                               p->p_y() + (dy + side * dx) / length * reach);
            glideTo(screenPlace(at, "beyond " + partName(target)));
            if (tool.m_heldPart && tool.p_Latched(tool.m_heldPart.get()) == target) {
                note("carried over " + partName(target) + ", which takes no limbs");
                return true;
            }
        }
        return false;
    }
    // A muscle was made since the creature had that many, or one is open.
    bool muscleMade(size_t before) {
        return player() && (player()->m_muscles.size() > before || body().m_muscleTool->m_muscle);
    }
    // The body editor's limb categories the walk puts limbs on from.
    static constexpr int32_t kBasic = 0;
    static constexpr int32_t kOrgans = 1;
    static constexpr int32_t kSenses = 2;
    // Tries at what needs a few (a limb put on, a carried limb aimed).
    static constexpr int32_t kTries = 3;
    static constexpr int32_t kAimTries = 8;
};

}  // namespace vt_test
