// A seeded random walk through the workshop: the fixture that drives the
// body and brain editors, the workshop's bars, its dialogs, live play and
// quitting through the input a player gives (presses and releases, taps,
// drags, keys and chords), and the table of the walk's actions with their
// weights. Every action picks its place among the points that matter (the
// creature's parts, their edges and muscle marks, the palettes and icons,
// the brain's tiles, open water) and tells what it did in the player's
// words, so a failing walk can be read and replayed.
//
// The level is a small room of the save folder with every flag at its
// default and a capture beacon; its update lets the test have the beacon
// catch the player's creature, or kill every creature, while live.
#pragma once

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
#include "tests/support/seed_guard.h"
#include "tests/support/workshop_pictures.h"

namespace vt_test {

// The elements of a creature file that hold its metadata and its groups of
// lights.
inline constexpr int32_t kWalkMetadata = 8;
inline constexpr int32_t kWalkPhotophores = 9;

// The creature file's text as far as the creature reader reads it: without
// the reader's motor-unit marks, which change nothing of the creature, with
// the metadata element (the name, which the reader leaves to whoever builds
// the creature) emptied, and each group of lights' ids in ascending order
// (the reader takes a group's lights part by part; all shine alike); ""
// for no file.
inline std::string WalkComparable(const Ref<c_JsonArray>& file) {
    Ref<c_JsonArray> copy = file ? bb_json_ParseArray(file->p_ToJsonText()) : nullptr;
    if (!copy) return "";
    if (Ref<c_JsonArray> joints = copy->p_GetArray(c_CreatureFile::m_JOINTS))
        for (int32_t i = 0; i < joints->p_Length(); ++i)
            if (Ref<c_JsonObject> joint = joints->p_GetObject(i)) joint->p_Remove("muscle");
    if (copy->p_Length() > kWalkMetadata) copy->p_Set(kWalkMetadata, c_JsonArray::m_new());
    if (Ref<c_JsonArray> groups = copy->p_GetArray(kWalkPhotophores))
        for (int32_t i = 0; i < groups->p_Length(); ++i) {
            Ref<c_JsonObject> group = groups->p_GetObject(i);
            Ref<c_JsonArray> ids = group ? group->p_GetArray("lids") : nullptr;
            if (!ids) continue;
            std::vector<int32_t> sorted;
            for (int32_t k = 0; k < ids->p_Length(); ++k) sorted.push_back(ids->p_GetInt(k, 0));
            std::sort(sorted.begin(), sorted.end());
            Ref<c_JsonArray> inOrder = c_JsonArray::m_new();
            for (int32_t id : sorted) inOrder->p_Push(c_JsonNumber::m_new(int64_t(id)));
            group->p_Set("lids", inOrder);
        }
    return copy->p_ToJsonText();
}

// Whether two creature texts say the same, a number within a hair of the
// other: a creature built from a file settles its joints in the first
// steps of the dish by a few ten-thousandths, which the player cannot see
// (and a part's angle a hair below 0 is written a hair below 360).
inline bool WalkSame(const std::string& a, const std::string& b) {
    constexpr double kAbsolute = 0.002, kRelative = 1e-5, kFullTurn = 360;
    static const std::string kAngleKey = "\"angle\":";
    auto numberStart = [](const std::string& t, size_t i) {
        return i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '-');
    };
    size_t i = 0, j = 0;
    bool inString = false;
    while (i < a.size() && j < b.size()) {
        if (!inString && numberStart(a, i) && numberStart(b, j)) {
            char* endA = nullptr;
            char* endB = nullptr;
            const double x = std::strtod(a.c_str() + i, &endA), y = std::strtod(b.c_str() + j, &endB);
            double apart = std::fabs(x - y);
            // A part's angle is kept in [0, 360): a hair below 360 is a hair
            // below 0.
            if (i >= kAngleKey.size() && a.compare(i - kAngleKey.size(), kAngleKey.size(), kAngleKey) == 0)
                apart = std::min(apart, std::fabs(apart - kFullTurn));
            if (apart > kAbsolute + kRelative * std::max(std::fabs(x), std::fabs(y))) return false;
            i = static_cast<size_t>(endA - a.c_str());
            j = static_cast<size_t>(endB - b.c_str());
            continue;
        }
        if (a[i] != b[j]) return false;
        if (a[i] == '"' && (i == 0 || a[i - 1] != '\\')) inString = !inString;
        ++i;
        ++j;
    }
    return i == a.size() && j == b.size();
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
        rng_.seed(walkSeed());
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

    // ---------------------------------------------------------------- random choices

    std::mt19937 rng_;
    SeedGuard seedGuard_;
    int32_t below(int32_t n) { return n <= 1 ? 0 : static_cast<int32_t>(rng_() % static_cast<uint32_t>(n)); }
    float between(float a, float b) { return a + (b - a) * static_cast<float>(rng_() % 10001u) / 10000.0f; }
    bool chance(int32_t percent) { return below(100) < percent; }
    // One element of a list that is not empty.
    template <class List>
    const typename List::value_type& pick(const List& list) {
        return *std::next(list.begin(), below(static_cast<int32_t>(list.size())));
    }
    Gesture anyGesture() { return kGestures[below(3)]; }
    ChordTiming anyTiming() { return kChordTimings[below(3)]; }

    // ---------------------------------------------------------------- what an action says it did

    std::string doing_;
    void note(const std::string& what) { doing_ += (doing_.empty() ? "" : ", then ") + what; }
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
        const std::string side = button == kRight ? "right " : "";
        switch (g) {
        case Gesture::Tap: return side + "tap";
        case Gesture::SlowClick: return side + "click";
        case Gesture::HeldPress: return side + "held press";
        }
        return side + "click";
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
        return screenPlace(c_Vector2(p->p_x() + between(-r, r), p->p_y() + between(-r, r)), partName(b));
    }
    // A point about the part's outline, where a new limb snaps on.
    Place atEdge(c_Branch* b) {
        const Ref<c_Vector2> p = b->p_GetPosition();
        const float angle = between(0, 6.2831853f), r = radiusOf(b) * between(0.9f, 1.4f) + 4;
        return screenPlace(c_Vector2(p->p_x() + r * std::cos(angle), p->p_y() + r * std::sin(angle)),
                           "the edge of " + partName(b));
    }
    Place inWater() {
        const c_Vector2 c = coreAt();
        const float angle = between(0, 6.2831853f), r = between(70, 150);
        return screenPlace(c_Vector2(c.p_x() + r * std::cos(angle), c.p_y() + r * std::sin(angle)), "open water");
    }
    // Somewhere a body edit may land: a part, its edge or open water.
    Place bodyPlace() {
        const std::vector<c_Branch*> all = parts();
        if (all.empty()) return inWater();
        const int32_t roll = below(10);
        if (roll < 4) return onPart(pick(all));
        if (roll < 9) return atEdge(pick(all));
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
        if (!withPieces.empty() && chance(50)) return pick(withPieces);
        std::vector<Ref<c_HexTile>> empty = tiles(false);
        if (empty.empty()) return withPieces.empty() ? nullptr : pick(withPieces);
        return pick(empty);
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
    void clickOn(const Place& p, int32_t button = kLeft) { gestureAt(p, anyGesture(), button); }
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
            const float x0 = mx_, y0 = my_;
            const int substeps = 2 + below(3);
            for (int s = 1; s <= substeps; ++s) {
                const float f = static_cast<float>(s) / static_cast<float>(substeps);
                move(x0 + (places[i].x - x0) * f, y0 + (places[i].y - y0) * f);
                tick();
            }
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
        const ChordTiming t = anyTiming();
        PerformChord(
            t, codes, [&](int32_t code, bool down) { holdKey(code, down); }, [&] { tick(); });
        tick();
        note("chord " + name + " (" + ChordTimingName(t) + ")");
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
        chooseCategory(below(c_BodyWindow::m_CATEGORIES));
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
        if (chance(50)) {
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
    // Quitting as the game quits (the screen's last chance to keep what the
    // player did), then a new game screen of the same save folder, which
    // starts from the autosave: both must hold the creature the player had.
    void quitAndStartAgain() {
        const std::string had = playerHas();
        game->p_BeforeQuit();
        note("the game quits");
        const std::string autosaved = WalkComparable(bb_json_ParseArray(ReadFile(autosavePath())));
        if (!had.empty() && !WalkSame(autosaved, had))
            finding_ = "the autosave written at the quit is not the creature the player had" +
                       WalkDifference(had, autosaved, "had", "autosave");
        game.reset();
        bb_gamewindows_game.reset();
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
};

// ------------------------------------------------------------------ the actions

struct WalkAction {
    const char* name;
    int32_t weight;
    bool (*when)(WorkshopWalk&);
    void (*act)(WorkshopWalk&);
};

namespace walk {

inline bool editing(WorkshopWalk& w) { return !w.live() && !w.modalOpen() && w.player(); }
inline bool editingBody(WorkshopWalk& w) { return editing(w) && !w.brainFocused(); }
inline bool brainShown(WorkshopWalk& w) { return !w.modalOpen() && w.player() && w.brainFocused() && w.ganglion(); }
inline bool anyState(WorkshopWalk& w) { return !w.modalOpen(); }
inline bool isLive(WorkshopWalk& w) { return w.live() && !w.modalOpen(); }

// In a hundred limb carries, those in which Space goes live before the
// button is let go.
inline constexpr int32_t kSpaceWhileCarrying = 10;

inline void category(WorkshopWalk& w) { w.chooseCategory(w.below(c_BodyWindow::m_CATEGORIES + 1)); }

// A limb of the palette taken and put on the creature by a click or by a
// drag that aims it.
inline void paletteLimb(WorkshopWalk& w) {
    w.takeLimbTool();
    const int32_t index = w.body().m_category;
    if (index < 0 || index >= c_BodyWindow::m_CATEGORIES) return;
    const Ref<c_ZelGuiMenubar>& menu = w.body().m_subMenus[index];
    if (menu->m_icons.empty()) return;
    const Ref<c_ZelGuiElement> icon = w.pick(menu->m_icons);
    w.clickOn(w.widgetPlace(icon, "the palette limb '" + icon->m_tag + "'"));
    const WorkshopWalk::Place where = w.bodyPlace();
    // Ctrl held takes the limb off the grid and aims it freely.
    const bool ctrl = w.chance(20);
    if (ctrl) {
        w.holdKey(kKeyControl, true);
        w.note("Ctrl held");
    }
    if (w.chance(50)) {
        w.clickOn(where);
    } else {
        const float angle = w.between(0, 6.2831853f), reach = w.between(20, 60);
        w.dragThrough(
            {where,
             {where.x + reach * std::cos(angle), where.y + reach * std::sin(angle),
              "aimed to " + WorkshopWalk::at(where.x + reach * std::cos(angle), where.y + reach * std::sin(angle))}});
    }
    if (ctrl) {
        w.holdKey(kKeyControl, false);
        w.tick();
        w.note("Ctrl let go");
    }
}

// A limb of the creature pressed and carried to another place.
inline void carryLimb(WorkshopWalk& w) {
    w.takeLimbTool();
    std::vector<c_Branch*> limbs;
    for (c_Branch* b : w.parts())
        if (b->m_parent) limbs.push_back(b);
    if (limbs.empty()) return;
    c_Branch* b = w.pick(limbs);
    std::vector<WorkshopWalk::Place> path = {w.onPart(b)};
    if (w.chance(50)) path.push_back(w.inWater());
    path.push_back(w.bodyPlace());
    // Now and then Space takes the creature live while the limb is carried.
    if (!w.chance(kSpaceWhileCarrying)) {
        w.dragThrough(path);
        return;
    }
    std::string had;
    w.dragThrough(path, WorkshopWalk::kLeft, kKeySpace, [&] { had = w.playerHas(); });
    w.expectKeptGoingLive(had);
}

// A click on a part under whatever tool is in hand.
inline void clickPart(WorkshopWalk& w) {
    const std::vector<c_Branch*> all = w.parts();
    if (!all.empty()) w.clickOn(w.onPart(w.pick(all)));
}

inline void clickWater(WorkshopWalk& w) {
    w.clickOn(w.inWater(), w.chance(30) ? WorkshopWalk::kRight : WorkshopWalk::kLeft);
}

// A right click on a part: the delete tool takes it off.
inline void deletePart(WorkshopWalk& w) {
    const std::vector<c_Branch*> all = w.parts();
    if (!all.empty()) w.clickOn(w.onPart(w.pick(all)), WorkshopWalk::kRight);
}

// A muscle swiped from one mark across the marks of other parts; now and
// then released on its first mark, which leaves click mode for the next.
inline void swipeMuscle(WorkshopWalk& w) {
    if (w.body().m_activeTool != w.body().m_muscleTool.get()) w.chooseCategory(c_BodyWindow::m_CATEGORIES);
    const std::vector<WorkshopWalk::Mark> all = w.marks();
    if (all.size() < 2) return;
    std::vector<WorkshopWalk::Place> path = {w.onMark(w.pick(all))};
    const int32_t more = 1 + w.below(3);
    for (int32_t i = 0; i < more; ++i) path.push_back(w.onMark(w.pick(all)));
    if (w.chance(20)) path.push_back(path.front());
    w.dragThrough(path);
}

// A muscle made by clicks on marks, ended by a click off the body or not.
inline void clickMuscle(WorkshopWalk& w) {
    if (w.body().m_activeTool != w.body().m_muscleTool.get()) w.chooseCategory(c_BodyWindow::m_CATEGORIES);
    const std::vector<WorkshopWalk::Mark> all = w.marks();
    if (all.size() < 2) return;
    const int32_t clicks = 2 + w.below(3);
    for (int32_t i = 0; i < clicks; ++i) w.clickOn(w.onMark(w.pick(all)));
    if (w.chance(70)) w.clickOn(w.inWater());
}

// A stroke of paint across parts, in a colour and brush chosen or not.
inline void paint(WorkshopWalk& w) {
    w.takeColourTool(c_BodyToolColor::m_MODE_PAINT);
    c_BodyToolColor& colour = *w.body().m_colorTool;
    if (w.chance(50) && !colour.m_colorMenu->m_icons.empty()) {
        w.waitShown(colour.m_colorMenu);
        w.clickOn(w.widgetPlace(w.pick(colour.m_colorMenu->m_icons), "a colour swatch"));
    }
    if (w.chance(30) && !colour.m_brushMenu->m_icons.empty()) {
        w.waitShown(colour.m_brushMenu);
        w.clickOn(w.widgetPlace(w.pick(colour.m_brushMenu->m_icons), "a brush size"));
    }
    const std::vector<c_Branch*> all = w.parts();
    if (all.empty()) return;
    if (w.chance(30)) {
        w.clickOn(w.onPart(w.pick(all)));
        return;
    }
    std::vector<WorkshopWalk::Place> path;
    const int32_t n = 2 + w.below(3);
    for (int32_t i = 0; i < n; ++i) path.push_back(w.onPart(w.pick(all)));
    w.dragThrough(path);
}

// A light put on a part.
inline void light(WorkshopWalk& w) {
    w.takeColourTool(c_BodyToolColor::m_MODE_LIGHTS);
    c_BodyToolColor& colour = *w.body().m_colorTool;
    if (w.chance(30) && !colour.m_brushMenu->m_icons.empty()) {
        w.waitShown(colour.m_brushMenu);
        w.clickOn(w.widgetPlace(w.pick(colour.m_brushMenu->m_icons), "a light size"));
    }
    const std::vector<c_Branch*> all = w.parts();
    if (!all.empty()) w.clickOn(w.onPart(w.pick(all)));
}

inline void symmetry(WorkshopWalk& w) {
    if (w.chance(50)) w.key(c_EditorControlsMenu::m_KEY_SYMMETRY, "X");
    else w.clickOn(w.widgetPlace(w.nav().m_editorControls->m_symmetryIcon, "the symmetry icon"));
}

inline void brainButton(WorkshopWalk& w) {
    w.clickOn(w.widgetPlace(w.brain().m_brainIcon, "the Brain button"));
    w.ticks(10);
}

// A cell type of the palette chosen and painted on a tile (an empty one
// mostly, else over a neuron).
inline void paintCell(WorkshopWalk& w) {
    w.openBrain();
    if (!w.brain().p_PaletteOpen() || w.brain().m_paletteIcons.empty()) return;
    const Ref<c_ZelGuiSVG> icon = w.pick(w.brain().m_paletteIcons);
    w.clickOn(w.widgetPlace(icon, "the cell '" + icon->m_tag + "'"));
    const std::vector<Ref<c_HexTile>> empty = w.tiles(false), somata = w.somaTiles();
    if (!somata.empty() && (empty.empty() || w.chance(25))) w.clickOn(w.onTile(w.pick(somata)));
    else if (!empty.empty()) w.clickOn(w.onTile(w.pick(empty)));
}

inline void clickTile(WorkshopWalk& w) {
    if (Ref<c_HexTile> t = w.anyTile()) w.clickOn(w.onTile(t));
}

// A neurite grown from a neuron across tiles to another tile.
inline void connect(WorkshopWalk& w) {
    const std::vector<Ref<c_HexTile>> somata = w.somaTiles();
    if (somata.empty()) return;
    std::vector<WorkshopWalk::Place> path = {w.onTile(w.pick(somata))};
    const int32_t n = 1 + w.below(3);
    for (int32_t i = 0; i < n; ++i)
        if (Ref<c_HexTile> t = w.anyTile()) path.push_back(w.onTile(t));
    w.dragThrough(path);
}

// A neuron dragged to another tile with Ctrl held.
inline void moveNeuron(WorkshopWalk& w) {
    const std::vector<Ref<c_HexTile>> somata = w.somaTiles(), empty = w.tiles(false);
    if (somata.empty() || empty.empty()) return;
    w.holdKey(kKeyControl, true);
    w.tick();
    w.note("Ctrl held");
    w.dragThrough({w.onTile(w.pick(somata)), w.onTile(w.pick(empty))});
    w.holdKey(kKeyControl, false);
    w.tick();
    w.note("Ctrl let go");
}

inline void deletePiece(WorkshopWalk& w) {
    const std::vector<Ref<c_HexTile>> pieces = w.tiles(true);
    if (!pieces.empty()) w.clickOn(w.onTile(w.pick(pieces)), WorkshopWalk::kRight);
}

// A tool tab of the brain view clicked, then a tile.
inline void toolTab(WorkshopWalk& w) {
    c_CircuitWindow& b = w.brain();
    // The tabs of a level where the brain is edited; select and ablate are
    // those of a level where it is not.
    const std::vector<std::pair<c_BrainTool*, const char*>> tools = {
        {b.m_stimulateTool.get(), "stimulate"}, {b.m_moveTool.get(), "move"}, {b.m_connectTool.get(), "connect"}};
    const auto& [tool, name] = w.pick(tools);
    if (!tool || !tool->m_tab || !tool->m_tab->m_base) return;
    w.clickOn(w.widgetPlace(tool->m_tab->m_base, std::string("the '") + name + "' tab"));
    clickTile(w);
}

// A ganglion's icon (or the "+") around the view, clicked or right-clicked.
inline void ganglionIcon(WorkshopWalk& w) {
    const std::vector<Ref<c_GanglionIcon>>& icons = w.brain().m_gangliaMenu->m_icons;
    if (icons.empty()) return;
    const Ref<c_GanglionIcon>& icon = w.pick(icons);
    w.clickOn(w.widgetPlace(icon->m_button, icon->m_ganglion ? "a ganglion's icon" : "the new ganglion icon"),
              w.chance(30) ? WorkshopWalk::kRight : WorkshopWalk::kLeft);
}

// A neuron selected by a tap, then a mark of its panel clicked: a channel
// of a row (switched off or on), a button of an option's menu or a dot of
// an option's slider; now and then with Shift held.
inline void neuronPanel(WorkshopWalk& w) {
    c_CircuitWindow& b = w.brain();
    const std::vector<Ref<c_HexTile>> somata = w.somaTiles();
    if (b.m_selectedBits.size() != 1 && !somata.empty()) w.gestureAt(w.onTile(w.pick(somata)), Gesture::Tap);
    if (b.m_selectedBits.size() != 1 || !b.m_detailPanel) return;
    // The panel slides in.
    w.ticks(10);
    std::vector<std::pair<Ref<c_ZelGuiElement>, std::string>> marks;
    for (const Ref<c_ZelGuiElement>& e : b.m_detailPanel->m_guiList) {
        if (!e->m_shown) continue;
        if (auto row = std::dynamic_pointer_cast<c_ChannelRow>(e)) {
            for (const Ref<c_ChannelDot>& dot : row->p_ChannelDots()) marks.push_back({dot, "a channel of a row"});
        } else if (auto slider = std::dynamic_pointer_cast<c_ZelGuiSlider>(e)) {
            for (const Ref<c_ZelGuiElement>& dot : slider->m_dotIcons)
                marks.push_back({dot, "a dot of an option's slider"});
        } else if (auto menu = std::dynamic_pointer_cast<c_ZelGuiMenubar>(e)) {
            for (const Ref<c_ZelGuiElement>& icon : menu->m_icons)
                marks.push_back({icon, "a button of an option's menu"});
        }
    }
    if (marks.empty()) return;
    const auto& [mark, what] = w.pick(marks);
    const bool shift = w.chance(20);
    if (shift) {
        w.holdKey(kKeyShift, true);
        w.note("Shift held");
    }
    w.clickOn(w.widgetPlace(mark, what));
    if (shift) {
        w.holdKey(kKeyShift, false);
        w.tick();
        w.note("Shift let go");
    }
}

inline void brainKey(WorkshopWalk& w) {
    switch (w.below(4)) {
    case 0: w.key(kKeyEscape, "Escape"); break;
    case 1: w.key(kKeyDelete, "Delete"); break;
    case 2: w.key(c_BrainToolStimulate::m_KEY_Z, "Z"); break;
    default: w.key(kKeyTab, "Tab"); break;
    }
}

inline void undo(WorkshopWalk& w) {
    if (w.chance(50)) w.chord({kKeyControl, c_EditorControlsMenu::m_KEY_UNDO}, "Ctrl+Z");
    else w.clickOn(w.widgetPlace(w.nav().m_editorControls->m_undoIcon, "the undo icon"));
    w.ticks(2);
}

inline void redo(WorkshopWalk& w) {
    if (w.chance(50)) w.chord({kKeyControl, kKeyShift, c_EditorControlsMenu::m_KEY_UNDO}, "Ctrl+Shift+Z");
    else w.clickOn(w.widgetPlace(w.nav().m_editorControls->m_redoIcon, "the redo icon"));
    w.ticks(2);
}

// Going live by Space or the play icon.
inline void goLive(WorkshopWalk& w) {
    const std::string had = w.playerHas();
    if (w.chance(60)) w.key(kKeySpace, "Space");
    else w.clickOn(w.widgetPlace(w.nav().m_playPauseMenu->m_playIcon, "the play icon"));
    w.expectKeptGoingLive(had);
    // A creature of too few parts stays in the workshop.
    if (!w.live()) w.note("still editing");
    w.ticks(2 + w.below(20));
}

// Play goes on, its speed changed or not; an undo asked for while live
// does nothing.
inline void whileLive(WorkshopWalk& w) {
    switch (w.below(5)) {
    case 0: w.key(c_TimeMenu::m_KEY_SLOWER, "["); break;
    case 1: w.key(c_TimeMenu::m_KEY_FASTER, "]"); break;
    case 2: w.chord({kKeyControl, c_EditorControlsMenu::m_KEY_UNDO}, "Ctrl+Z"); break;
    default: break;
    }
    if (w.game->m_dish->p_TimeModifier() <= 0 && w.chance(50)) w.key(kKeyEnter, "Enter");
    const int32_t n = 5 + w.below(40);
    w.ticks(n);
    w.note(std::to_string(n) + " updates of play");
}

// Updates a beacon's catch may take: its beam reaches out, then the caught
// creature dies 1.7 seconds later.
inline constexpr int kCatchUpdates = 150;

// Back to editing by Space, Escape (outside the brain view, where it
// leaves the view) or the stop icon.
inline void stopPlay(WorkshopWalk& w) {
    const int32_t stop = w.below(3);
    if (stop == 0) w.key(kKeySpace, "Space");
    else if (stop == 1 && !w.brainFocused()) w.key(kKeyEscape, "Escape");
    else w.clickOn(w.widgetPlace(w.nav().m_playPauseMenu->m_playIcon, "the stop icon"));
    w.ticks(3);
}

// The level's beacon catches the creature, then the player stops play.
inline void caught(WorkshopWalk& w) {
    w.game->m_level->m_variables["act"] = "catch";
    int updates = 0;
    for (; updates < kCatchUpdates && w.player(); ++updates) w.tick();
    w.note(w.player() ? "the level's beacon reaches for the creature, which is still free after " +
                            std::to_string(updates) + " updates"
                      : "the level's beacon catches the creature in " + std::to_string(updates) + " updates");
    stopPlay(w);
}

// The level kills every creature, then the player stops play.
inline void killed(WorkshopWalk& w) {
    w.game->m_level->m_variables["act"] = "kill";
    w.note("the level kills every creature");
    w.ticks(2);
    stopPlay(w);
}

// The creature leaves the dish (as a level's script may take it), then the
// player stops play.
inline void takenOut(WorkshopWalk& w) {
    if (c_Creature* c = w.player()) w.game->m_dish->p_RemoveCreature(bb_Self(c));
    w.note("the creature is taken out of the dish");
    w.tick();
    stopPlay(w);
}

inline bool isLiveWithCreature(WorkshopWalk& w) { return isLive(w) && w.player(); }

// The creature saved under one of a few names, an overwrite confirmed or
// refused.
inline void save(WorkshopWalk& w) {
    w.openFileDialog();
    c_FileModal& dialog = *w.nav().m_fileDialog;
    if (!dialog.m_active) return;
    if (dialog.m_selector->m_modeToggle->m_state != c_FileModal::m_STATE_SAVE) w.key(kKeyTab, "Tab");
    w.typeText(w.pick(WorkshopWalk::kSaveNames));
    if (w.chance(70)) w.key(kKeyEnter, "Enter");
    else w.clickOn(w.widgetPlace(dialog.m_selector->m_enterButton, "the dialog's enter button"));
    if (dialog.m_confirm->m_active) {
        w.ticks(10);
        const bool yes = w.chance(80);
        const Ref<c_ZelGuiShape>& button = yes ? dialog.m_confirm->m_yesButton : dialog.m_confirm->m_noButton;
        w.clickOn(w.widgetPlace(button, yes ? "YES" : "NO"));
    }
    w.closeDialogs();
    w.ticks(2);
}

// A creature loaded: one the walk saved or a shipped one.
inline void load(WorkshopWalk& w) {
    w.openFileDialog();
    c_FileModal& dialog = *w.nav().m_fileDialog;
    if (!dialog.m_active) return;
    if (dialog.m_selector->m_modeToggle->m_state != c_FileModal::m_STATE_LOAD) w.key(kKeyTab, "Tab");
    w.typeText(w.chance(50) ? w.pick(WorkshopWalk::kSaveNames) : w.pick(WorkshopWalk::kShipped));
    w.key(kKeyEnter, "Enter");
    w.closeDialogs();
    w.ticks(3);
}

// A dialog or panel opened and closed again.
inline void dialog(WorkshopWalk& w) {
    c_NaviMenu& n = w.nav();
    switch (w.below(6)) {
    case 0:
        w.openFileMenu();
        w.waitShown(n.m_hamburgerMenu->m_optionsIcon);
        w.clickOn(w.widgetPlace(n.m_hamburgerMenu->m_optionsIcon, "the options icon"));
        w.ticks(10);
        // Escape leaves the options open; only their close button closes them.
        if (w.chance(30)) w.key(kKeyEscape, "Escape");
        break;
    case 1:
        if (w.brainFocused()) w.key(kKeyEscape, "Escape");
        w.key(kKeyEscape, "Escape");
        w.ticks(10);
        if (w.game->m_confirmModal->m_active) {
            if (w.chance(50)) w.key(kKeyEscape, "Escape");
            else w.clickOn(w.widgetPlace(w.game->m_confirmModal->m_noButton, "NO"));
        }
        break;
    case 2:
        w.openFileDialog();
        w.ticks(5);
        if (w.chance(50) || !n.m_fileDialog->m_selector->m_closeButton) w.key(kKeyEscape, "Escape");
        else w.clickOn(w.widgetPlace(n.m_fileDialog->m_selector->m_closeButton, "the dialog's close button"));
        break;
    case 3:
        w.key(c_HamburgerMenu::m_KEY_PATTERNS, "H");
        w.ticks(10);
        w.key(w.chance(50) ? kKeyEscape : c_HamburgerMenu::m_KEY_PATTERNS, "to close the book");
        break;
    case 4:
        w.openFileMenu();
        w.waitShown(n.m_hamburgerMenu->m_controlsIcon);
        w.clickOn(w.widgetPlace(n.m_hamburgerMenu->m_controlsIcon, "the controls icon"));
        w.ticks(10);
        w.openFileMenu();
        w.clickOn(w.widgetPlace(n.m_hamburgerMenu->m_controlsIcon, "the controls icon"));
        break;
    default:
        w.clickOn(w.widgetPlace(n.m_timeMenu->m_clockIcon, "the clock"));
        w.ticks(10);
        if (w.chance(50)) w.clickOn(w.widgetPlace(w.pick(n.m_timeMenu->m_speedSlider->m_dotIcons), "a speed"));
        w.clickOn(w.inWater(), WorkshopWalk::kRight);
        break;
    }
    w.closeDialogs();
    w.ticks(2);
}

// Clear: the creature burnt and a blank one made.
inline void clear(WorkshopWalk& w) {
    w.openFileMenu();
    w.waitShown(w.nav().m_hamburgerMenu->m_burnIcon);
    w.clickOn(w.widgetPlace(w.nav().m_hamburgerMenu->m_burnIcon, "Clear"));
    w.ticks(2);
}

// The pointer resting somewhere, now and then with the workshop's End
// (the camera follows the creature or not) or F2 (its file in the log).
inline void idle(WorkshopWalk& w) {
    const WorkshopWalk::Place p = w.chance(50) ? w.inWater() : w.bodyPlace();
    w.pointAt(p);
    const int32_t n = 1 + w.below(10);
    w.ticks(n);
    w.note("the pointer rests on " + p.what + " for " + std::to_string(n) + " updates");
    if (w.chance(30)) w.key(kKeyEnd, "End");
    else if (w.chance(30)) w.key(c_TeskWindow::m_KEY_LOG_CREATURE, "F2");
}

// Delete over a part (or about its edge): the delete tool takes what is
// under the pointer, as a right click does.
inline void deleteKey(WorkshopWalk& w) {
    const std::vector<c_Branch*> all = w.parts();
    if (all.empty()) return;
    const WorkshopWalk::Place at = w.chance(70) ? w.onPart(w.pick(all)) : w.atEdge(w.pick(all));
    w.pointAt(at);
    w.note("the pointer on " + at.what);
    w.key(kKeyDelete, "Delete");
    w.tick();
}

// A right tap that deletes something, the quit coming in the very next
// breath: the update of the tap is the last one before it.
inline void deleteAtOnce(WorkshopWalk& w) {
    WorkshopWalk::Place at;
    if (brainShown(w)) {
        const std::vector<Ref<c_HexTile>> pieces = w.tiles(true);
        if (pieces.empty()) return;
        at = w.onTile(w.pick(pieces));
    } else {
        std::vector<c_Branch*> limbs;
        for (c_Branch* b : w.parts())
            if (b->m_parent) limbs.push_back(b);
        if (limbs.empty()) return;
        at = w.onPart(w.pick(limbs));
    }
    w.pointAt(at);
    w.press(WorkshopWalk::kRight);
    w.release(WorkshopWalk::kRight);
    w.tick();
    w.note("right tap on " + at.what);
}

// Quitting, now and then straight after edits: one the autosave may still
// wait to write, one the history has not taken yet.
inline void quit(WorkshopWalk& w) {
    if (editing(w) && w.chance(60)) {
        const std::vector<void (*)(WorkshopWalk&)> edits = {paletteLimb, deletePart, swipeMuscle, clickMuscle, paint};
        if (brainShown(w)) paintCell(w);
        else w.pick(edits)(w);
        deleteAtOnce(w);
    }
    w.quitAndStartAgain();
}

}  // namespace walk

// The walk's actions with their weights; an action is chosen among those
// whose state holds, in proportion to its weight. Quitting is the test's.
inline const std::vector<WalkAction> kWalkActions = {
    {"body category", 4, walk::editingBody, walk::category},
    {"limb from the palette", 10, walk::editingBody, walk::paletteLimb},
    {"limb carried", 6, walk::editingBody, walk::carryLimb},
    {"click on a part", 4, walk::editingBody, walk::clickPart},
    {"click in the water", 2, walk::editingBody, walk::clickWater},
    {"part deleted", 3, walk::editingBody, walk::deletePart},
    {"Delete key", 1, walk::editingBody, walk::deleteKey},
    {"muscle swiped", 6, walk::editingBody, walk::swipeMuscle},
    {"muscle by clicks", 3, walk::editingBody, walk::clickMuscle},
    {"paint", 5, walk::editingBody, walk::paint},
    {"light", 3, walk::editingBody, walk::light},
    {"symmetry", 2, walk::editing, walk::symmetry},
    {"Brain button", 3, walk::anyState, walk::brainButton},
    {"cell painted", 8, walk::brainShown, walk::paintCell},
    {"tile clicked", 4, walk::brainShown, walk::clickTile},
    {"neurite grown", 5, walk::brainShown, walk::connect},
    {"neuron moved", 3, walk::brainShown, walk::moveNeuron},
    {"piece deleted", 2, walk::brainShown, walk::deletePiece},
    {"tool tab", 3, walk::brainShown, walk::toolTab},
    {"ganglion icon", 1, walk::brainShown, walk::ganglionIcon},
    {"neuron panel", 3, walk::brainShown, walk::neuronPanel},
    {"brain key", 2, walk::brainShown, walk::brainKey},
    {"undo", 6, walk::editing, walk::undo},
    {"redo", 4, walk::editing, walk::redo},
    {"go live", 3, walk::editing, walk::goLive},
    {"play on", 4, walk::isLive, walk::whileLive},
    {"stopped", 4, walk::isLive, walk::stopPlay},
    {"caught", 2, walk::isLiveWithCreature, walk::caught},
    {"killed", 1, walk::isLive, walk::killed},
    {"taken out", 1, walk::isLiveWithCreature, walk::takenOut},
    {"save", 2, walk::editing, walk::save},
    {"load", 2, walk::editing, walk::load},
    {"dialog", 2, walk::editing, walk::dialog},
    {"clear", 1, walk::editing, walk::clear},
    {"idle", 1, walk::anyState, walk::idle},
    {"quit", 1, walk::anyState, walk::quit},
};

}  // namespace vt_test
