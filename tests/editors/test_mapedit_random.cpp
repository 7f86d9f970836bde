// A seeded random player of the room editor. Each seed plays a run of
// actions as a player makes them, through the editor's own input only
// (presses and releases, taps, drags held over several updates, keys,
// chords and typed text): terrain strokes and brush sizes, cells, drags and
// points of the tile tool, marker names, markers placed and removed, water
// current paths, drags and removals, creatures chosen, placed and removed,
// objects chosen, placed and removed, stamps ticked, the walls flipped, the
// cell mesh remade, undo and redo, saves (also under names the editor
// refuses) and loads of level folders, test play and back, a new or
// resized room, the view zoomed and panned, and the leave question answered
// no. A run plays every kind once first, in an order of its own, then draws
// kinds by weight; each action aims at places that matter: cell sites, the
// room's edges and corners, the cells' points, the markers, creatures,
// objects and current points placed (their centres and rims), open water,
// and just outside the room, never at a place a widget covers.
//
// After every action: no error line was logged, no dialog is left open, no
// point of the room's cells lies outside the room, the room as a save writes
// it is read back by the room reader and writes the same text again, it is
// the history's current step, a room marked saved is its folder's "map.json",
// and undo then redo (Ctrl+Z, Ctrl+Shift+Z, the marker name box left by Tab
// first) gives back the step before and then the same room and history. A
// test play runs the saved folder's level with the level runner
// (tools/levelrun: the game's level code on a headless stand-in of the game
// screen, which reads and builds the room as the game's test play does,
// physics included); the level must start in that room with no error line,
// and the editor comes back unchanged.
//
// A failure names the seed and lists the actions that led to it, numbered as
// a player would read them; a crash prints that list too. The test command
// plays the seeds of kSeeds with kActions actions each. Another run:
//   VT_ROOM_RANDOM_SEED=<n>     plays that seed alone
//   VT_ROOM_RANDOM_ACTIONS=<n>  plays that many actions per seed
// for example
//   VT_ROOM_RANDOM_SEED=7 VT_ROOM_RANDOM_ACTIONS=2000 build/bin/test_editors --gtest_filter='Seeds/MapEditRandom.*'
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editors/maptool.h"
#include "gui/modal.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguislider.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitextcolumn.h"
#include "levels/delaunay.h"
#include "levels/roomrecords.h"
#include "mapedit_fixture.h"
#include "pool/creatureselectbutton.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "tests/support/chords.h"
#include "tests/support/gestures.h"
#include "tests/support/run_command.h"
#include "tests/support/sanitized.h"
#include "tests/support/scratch_folder.h"

#ifdef VT_TEST_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

namespace fs = std::filesystem;
using vt_test::ChordTiming;
using vt_test::Gesture;
using vt_test::MapEditTest;

// ---------------------------------------------------------------- the run

// The seeds of the test command's run and the actions each plays: every
// kind once and then more drawn by weight, 400 actions in all, which one
// core of the normal build plays in under 10 seconds when the machine is
// otherwise idle. The sanitizer build plays about ten times slower; it
// plays two of the seeds, every kind once and a few more, in some 30
// seconds, enough for the memory checks it is there for.
#ifdef VT_TEST_SANITIZED
constexpr uint32_t kSeeds[] = {23, 42};
constexpr int32_t kActions = 40;
#else
constexpr uint32_t kSeeds[] = {5, 11, 23, 42, 77};
constexpr int32_t kActions = 80;
#endif
constexpr const char* kSeedVariable = "VT_ROOM_RANDOM_SEED";
constexpr const char* kActionsVariable = "VT_ROOM_RANDOM_ACTIONS";

// Updates a test play runs its level for.
constexpr int32_t kPlaySteps = 30;
// Updates the view may take to come to rest after it moved; only a view
// gone wrong takes that many.
constexpr int32_t kViewSettleUpdates = 600;
// Places tried before the middle of the screen is taken.
constexpr int32_t kPlaceTries = 16;
// Level folders the runs save into and load from, and names the editor
// refuses to save under.
const std::vector<std::string> kFolders = {"room-a", "room-b", "room.c"};
const std::vector<std::string> kRefusedFolders = {"Room", "shallows", "a..b", ".hidden"};
// Marker names typed (capitals come out lower case).
const std::vector<std::string> kMarkerNames = {"start", "start", "goal", "a", "b-2", "x.y", "START", "exit9"};
// Creature files chosen; the last one does not exist.
const std::vector<std::string> kCreatures = {"drifter", "jetter", "swimmer", "nobody"};
// The folder the level runner's test play is started in.
constexpr const char* kPlayFolder = "mapedit_random_play";

std::vector<uint32_t> SeedsToPlay() {
    if (const char* seed = std::getenv(kSeedVariable); seed && *seed)
        return {static_cast<uint32_t>(std::strtoul(seed, nullptr, 10))};
    return std::vector<uint32_t>(std::begin(kSeeds), std::end(kSeeds));
}

int32_t ActionsToPlay() {
    if (const char* count = std::getenv(kActionsVariable); count && *count)
        return std::max(1, static_cast<int32_t>(std::strtol(count, nullptr, 10)));
    return kActions;
}

// The test's own dice, apart from the game's random generator; the same seed
// gives the same throws on every machine.
class Dice {
public:
    explicit Dice(uint32_t seed) : gen_(seed) {}
    int32_t Below(int32_t n) { return n <= 1 ? 0 : static_cast<int32_t>(gen_() % static_cast<uint32_t>(n)); }
    float Between(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(gen_() >> 8) / 16777216.0f; }
    bool Chance(float p) { return Between(0.0f, 1.0f) < p; }
    template <class Container>
    const typename Container::value_type& Pick(const Container& c) {
        return *std::next(c.begin(), Below(static_cast<int32_t>(c.size())));
    }
    // An index drawn by the weights.
    int32_t ByWeight(const std::vector<int32_t>& weights) {
        int32_t total = 0;
        for (int32_t w : weights) total += w;
        int32_t roll = Below(total);
        for (size_t i = 0; i < weights.size(); ++i) {
            if (roll < weights[i]) return static_cast<int32_t>(i);
            roll -= weights[i];
        }
        return 0;
    }

private:
    std::mt19937 gen_;
};

// ---------------------------------------------------------------- kinds of action

enum class Kind {
    TerrainStroke,
    BrushSize,
    TileCell,
    TileDrag,
    TileMode,
    TilePoint,
    MarkerName,
    MarkerPlace,
    MarkerRemove,
    CurrentClicks,
    CurrentDrag,
    CurrentRemove,
    CreatureChoose,
    CreatureEgg,
    CreaturePlace,
    CreatureRemove,
    ObjectChoose,
    ObjectPlace,
    ObjectRemove,
    StampToggle,
    StampsIcon,
    Walls,
    Remesh,
    Undo,
    Redo,
    Save,
    SaveRefused,
    Load,
    TestPlay,
    Regenerate,
    Resize,
    View,
    LeaveNo,
};

struct KindInfo {
    Kind kind;
    const char* name;
    int32_t weight;
};

const std::vector<KindInfo> kKinds = {
    {Kind::TerrainStroke, "terrain stroke", 12},
    {Kind::BrushSize, "brush size", 2},
    {Kind::TileCell, "tile cell", 6},
    {Kind::TileDrag, "tile drag", 4},
    {Kind::TileMode, "tile mode", 2},
    {Kind::TilePoint, "tile point", 5},
    {Kind::MarkerName, "marker name", 3},
    {Kind::MarkerPlace, "marker place", 4},
    {Kind::MarkerRemove, "marker remove", 2},
    {Kind::CurrentClicks, "current clicks", 5},
    {Kind::CurrentDrag, "current drag", 4},
    {Kind::CurrentRemove, "current remove", 2},
    {Kind::CreatureChoose, "creature choice", 1},
    {Kind::CreatureEgg, "creature egg box", 1},
    {Kind::CreaturePlace, "creature place", 2},
    {Kind::CreatureRemove, "creature remove", 2},
    {Kind::ObjectChoose, "object choice", 2},
    {Kind::ObjectPlace, "object place", 4},
    {Kind::ObjectRemove, "object remove", 2},
    {Kind::StampToggle, "stamp toggle", 3},
    {Kind::StampsIcon, "stamps icon", 1},
    {Kind::Walls, "walls", 2},
    {Kind::Remesh, "cell mesh remade", 2},
    {Kind::Undo, "undo", 6},
    {Kind::Redo, "redo", 4},
    {Kind::Save, "save", 3},
    {Kind::SaveRefused, "save refused", 1},
    {Kind::Load, "load", 3},
    {Kind::TestPlay, "test play", 3},
    {Kind::Regenerate, "new room", 1},
    {Kind::Resize, "room size", 1},
    {Kind::View, "view", 4},
    {Kind::LeaveNo, "leave question", 1},
};

// ---------------------------------------------------------------- a crash's report

// What a crash prints: the seed and the actions so far.
std::string& CrashNote() {
    static std::string note;
    return note;
}

void WriteCrashNote() {
    const std::string& note = CrashNote();
    if (note.empty()) return;
    const ssize_t written = ::write(STDERR_FILENO, note.data(), note.size());
    (void)written;
}

#ifndef VT_TEST_SANITIZED
extern "C" void OnCrashSignal(int sig) {
    WriteCrashNote();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
#endif

// ---------------------------------------------------------------- text

std::string Whole(float v) { return std::to_string(static_cast<int64_t>(std::lround(v))); }
std::string Xy(const c_Vector2& v) { return "(" + Whole(v.p_x()) + ", " + Whole(v.p_y()) + ")"; }
std::string ButtonName(int32_t button) { return button == kHostKeyLmb ? "left" : "right"; }
std::string GestureWord(Gesture g) {
    switch (g) {
    case Gesture::Tap: return "tap";
    case Gesture::SlowClick: return "click";
    case Gesture::HeldPress: return "held press";
    }
    return "?";
}
std::string ChordWord(ChordTiming t) {
    switch (t) {
    case ChordTiming::OneUpdate: return "within one update";
    case ChordTiming::TwoUpdates: return "over two updates";
    case ChordTiming::Held: return "held";
    }
    return "?";
}
std::string KeyName(int32_t key) {
    switch (key) {
    case kKeyTab: return "Tab";
    case kKeyEnter: return "Enter";
    case kKeyEscape: return "Escape";
    case kKeySpace: return "Space";
    case kKeyBackspace: return "Backspace";
    case kKeyPadPlus: return "keypad +";
    case kKeyPadMinus: return "keypad -";
    default: break;
    }
    return std::string(1, static_cast<char>(key));
}

// Where two texts first differ, with a little of each around it.
std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const size_t from = at > 40 ? at - 40 : 0;
    return "at character " + std::to_string(at) + ":\n  " + a.substr(from, 100) + "\n  " + b.substr(from, 100);
}

// ---------------------------------------------------------------- places

// A place of the room, and what it is to the player.
struct Place {
    c_Vector2 room;
    std::string what;
};

enum class Aim {
    Open,
    Site,
    BorderSite,
    Edge,
    Corner,
    NearPoint,
    Outside,
    Marker,
    Creature,
    Object,
    CurrentPoint,
    CurrentRim,
};

using t_Aims = std::vector<std::pair<Aim, int32_t>>;

// A test play's outcome: the level runner's status, its table and its log.
struct PlayRun {
    int status = -1;
    std::string rows;
    std::string log;
};

// ---------------------------------------------------------------- the player

class MapEditRandom : public MapEditTest, public testing::WithParamInterface<uint32_t> {
public:
    void SetUp() override {
        MapEditTest::SetUp();
#ifdef VT_TEST_SANITIZED
        // The sanitizers keep their own signal handlers and report first.
        __sanitizer_set_death_callback(WriteCrashNote);
#else
        for (int sig : kCrashSignals) savedHandlers_.push_back(std::signal(sig, OnCrashSignal));
#endif
    }
    void TearDown() override {
        CrashNote().clear();
#ifdef VT_TEST_SANITIZED
        __sanitizer_set_death_callback(nullptr);
#else
        for (size_t i = 0; i < savedHandlers_.size(); ++i) std::signal(kCrashSignals[i], savedHandlers_[i]);
#endif
        MapEditTest::TearDown();
    }

    // ---------------------------------------------------------------- the record

    // Adds a part to the action being played (the last one of the record).
    void Say(const std::string& part) {
        std::string& doing = played_.back();
        doing += (doing.back() == ':' ? " " : ", ") + part;
        CrashNote() = "\nThe room editor's random player crashed: " + Replay();
    }
    std::string Replay() const {
        std::string text = "seed " + std::to_string(seed_) + " (replay: " + kSeedVariable + "=" +
                           std::to_string(seed_) + " " + kActionsVariable + "=" + std::to_string(played_.size()) +
                           "), the actions:\n";
        for (size_t i = 0; i < played_.size(); ++i) text += std::to_string(i + 1) + ": " + played_[i] + "\n";
        return text;
    }
    void Fail(const std::string& what) {
        if (failed_) return;
        failed_ = true;
        ADD_FAILURE() << "action " << played_.size() << " of seed " << seed_ << ": " << what << "\n" << Replay();
    }

    // ---------------------------------------------------------------- input

    void Key(int32_t code, bool isDown) { isDown ? down(code) : up(code); }
    // A key pressed and let go within one update, with the character the
    // window system sends with it.
    void Press(int32_t key, std::initializer_list<int32_t> held = {}) {
        for (int32_t k : held) down(k);
        down(key);
        if (const int32_t c = KeyToChar(key)) bb_input_device->p_KeyEvent(kHostEventKeyChar, c);
        step();
        up(key);
        for (int32_t k : held) up(k);
    }
    void Chord(std::initializer_list<int32_t> codes, ChordTiming t) {
        vt_test::PerformChord(
            t, codes, [this](int32_t code, bool d) { Key(code, d); }, [this] { step(); });
    }
    // Backspace, n times, within one update.
    void Erase(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            down(kKeyBackspace);
            bb_input_device->p_KeyEvent(kHostEventKeyChar, kKeyBackspace);
            up(kKeyBackspace);
        }
        step();
    }
    // A widget taken by a tap, a click or a held press on its centre.
    void Click(const Ref<c_ZelGuiElement>& widget, const std::string& name) {
        const Gesture g = AnyGesture();
        Say(GestureWord(g) + " " + name);
        mouseAtScreen(centreOf(widget));
        step();
        vt_test::Perform(
            g, [&] { down(kHostKeyLmb); }, [&] { up(kHostKeyLmb); }, [&] { step(); });
    }
    c_Vector2 ScreenPoint(const c_Vector2& room) const {
        const c_Vector2 s = screenOf(room);
        return c_Vector2(std::round(s.p_x()), std::round(s.p_y()));
    }
    std::string Where(const Place& p) const {
        return "room " + Xy(p.room) + " (" + p.what + ") = screen " + Xy(ScreenPoint(p.room));
    }
    // The mouse over the place for an update.
    void Hover(const Place& p) {
        mouseAtScreen(ScreenPoint(p.room));
        step();
    }
    void GestureAt(const Place& p, int32_t button, Gesture g) {
        Say(GestureWord(g) + " " + ButtonName(button) + " at " + Where(p));
        Hover(p);
        vt_test::Perform(
            g, [&] { down(button); }, [&] { up(button); }, [&] { step(); });
    }
    Gesture AnyGesture() { return vt_test::kGestures[dice_->Below(3)]; }
    ChordTiming AnyTiming() { return vt_test::kChordTimings[dice_->Below(3)]; }
    int32_t AnyButton() { return dice_->Chance(0.6f) ? kHostKeyLmb : kHostKeyRmb; }
    // Presses at the first place, moves through the others a few updates
    // each, and lets go at the last.
    void DragThrough(const std::vector<Place>& path, int32_t button) {
        std::string route;
        for (const Place& p : path) route += (route.empty() ? "" : " -> ") + Where(p);
        Say(ButtonName(button) + " drag " + route);
        Hover(path.front());
        down(button);
        step();
        for (size_t i = 1; i < path.size(); ++i) {
            const c_Vector2 from = ScreenPoint(path[i - 1].room), to = ScreenPoint(path[i].room);
            const int32_t updates = 1 + dice_->Below(3);
            for (int32_t k = 1; k <= updates; ++k) {
                const float f = static_cast<float>(k) / static_cast<float>(updates);
                mouseAtScreen(c_Vector2(std::round(from.p_x() + (to.p_x() - from.p_x()) * f),
                                        std::round(from.p_y() + (to.p_y() - from.p_y()) * f)));
                step();
            }
        }
        up(button);
        step();
    }

    // ---------------------------------------------------------------- places

    c_RoomGenerator& model() { return *editor->m_roomModel; }
    c_Vector2 RoomPixels() const {
        c_Room* room = editor->p_room();
        return room ? c_Vector2(room->m_size.p_x() * c_MapEditWindow::m_TILE,
                                room->m_size.p_y() * c_MapEditWindow::m_TILE)
                    : c_Vector2(0, 0);
    }
    Place Candidate(Aim aim) {
        const c_Vector2 size = RoomPixels();
        const float w = size.p_x(), h = size.p_y();
        Dice& d = *dice_;
        auto jitter = [&](const c_Vector2& at, float r) {
            return c_Vector2(at.p_x() + d.Between(-r, r), at.p_y() + d.Between(-r, r));
        };
        switch (aim) {
        case Aim::Site:
        case Aim::BorderSite: {
            std::vector<Ref<c_VoronoiPolygon>> cells;
            for (const auto& c : model().m_cells)
                if (c && c->m_border == (aim == Aim::BorderSite)) cells.push_back(c);
            if (cells.empty()) break;
            const c_Vector2 site = d.Pick(cells)->m_site;
            if (d.Chance(0.5f)) return {site, aim == Aim::Site ? "a cell's site" : "a border cell's site"};
            return {jitter(site, 6), aim == Aim::Site ? "beside a cell's site" : "beside a border cell's site"};
        }
        case Aim::Edge: {
            const int32_t side = d.Below(4);
            const float inset = d.Between(-6, 40);
            const float along = d.Between(0, side % 2 == 0 ? w : h);
            const char* names[] = {"top", "right", "bottom", "left"};
            const std::string what = std::string(inset < 0 ? "just outside the " : "near the ") + names[side] + " edge";
            switch (side) {
            case 0: return {c_Vector2(along, inset), what};
            case 1: return {c_Vector2(w - inset, along), what};
            case 2: return {c_Vector2(along, h - inset), what};
            default: return {c_Vector2(inset, along), what};
            }
        }
        case Aim::Corner: {
            const bool right = d.Chance(0.5f), bottom = d.Chance(0.5f);
            const float dx = d.Between(-6, 60), dy = d.Between(-6, 60);
            return {c_Vector2(right ? w - dx : dx, bottom ? h - dy : dy), "near a corner"};
        }
        case Aim::NearPoint: {
            if (model().m_points.empty()) break;
            const Ref<c_DelaunayPoint>& p = d.Pick(model().m_points);
            return {jitter(c_Vector2(p->m_x, p->m_y), 14), "near a cell's point"};
        }
        case Aim::Outside: {
            const int32_t side = d.Below(4);
            const float out = d.Between(6, 80);
            switch (side) {
            case 0: return {c_Vector2(d.Between(0, w), -out), "outside the room"};
            case 1: return {c_Vector2(w + out, d.Between(0, h)), "outside the room"};
            case 2: return {c_Vector2(d.Between(0, w), h + out), "outside the room"};
            default: return {c_Vector2(-out, d.Between(0, h)), "outside the room"};
            }
        }
        case Aim::Marker: {
            std::vector<c_Vector2> at;
            for (const auto& [name, marker] : model().m_markers)
                if (marker) at.push_back(marker->m_position);
            if (at.empty()) break;
            return {jitter(d.Pick(at), 2), "a marker"};
        }
        case Aim::Creature: {
            if (model().m_creatures.empty()) break;
            return {jitter(d.Pick(model().m_creatures)->m_position, 10), "a placed creature"};
        }
        case Aim::Object: {
            if (model().m_tiles.empty()) break;
            return {jitter(d.Pick(model().m_tiles)->m_position, 10), "a placed object"};
        }
        case Aim::CurrentPoint:
        case Aim::CurrentRim: {
            std::vector<Ref<c_RoomCurrentPoint>> points;
            for (const auto& current : model().m_currents)
                if (current)
                    for (const auto& p : current->m_points)
                        if (p) points.push_back(p);
            if (points.empty()) break;
            const Ref<c_RoomCurrentPoint>& p = d.Pick(points);
            if (aim == Aim::CurrentPoint) return {jitter(p->m_position, p->m_width * 0.4f), "a current's point"};
            const float angle = d.Between(0, 6.2831853f), r = p->m_width * d.Between(0.8f, 1.0f);
            return {c_Vector2(p->m_position.p_x() + std::cos(angle) * r, p->m_position.p_y() + std::sin(angle) * r),
                    "a current point's rim"};
        }
        case Aim::Open: break;
        }
        return {c_Vector2(d.Between(0, w), d.Between(0, h)), "open room"};
    }
    // A place of the kinds, by weight, that the player can reach: on the
    // screen and under no widget (the mouse goes there to see).
    Place PickPlace(const t_Aims& aims) {
        std::vector<int32_t> weights;
        for (const auto& [aim, weight] : aims) weights.push_back(weight);
        const float sw = static_cast<float>(bb_app__devWidth), sh = static_cast<float>(bb_app__devHeight);
        for (int32_t t = 0; t < kPlaceTries; ++t) {
            const Place p = Candidate(aims[static_cast<size_t>(dice_->ByWeight(weights))].first);
            const c_Vector2 s = ScreenPoint(p.room);
            if (s.p_x() < 1 || s.p_y() < 1 || s.p_x() > sw - 2 || s.p_y() > sh - 2) continue;
            mouseAtScreen(s);
            step();
            if (!c_Cursor::m_IsBusy()) return p;
        }
        Ref<c_Vector2> middle =
            editor->m_canvas->p_ScreenToLayer(c_Vector2(sw * 0.5f, sh * 0.5f), editor->m_canvas->p_GetLayer("main"));
        return {c_Vector2(middle->p_x(), middle->p_y()), "the middle of the screen"};
    }

    // ---------------------------------------------------------------- tools and widgets

    // Makes the tool current as a player does: its key, or its icon (the
    // key is no command while the marker name box takes typed text).
    void UseTool(const Ref<c_MapTool>& tool, int32_t key, const std::string& iconKey, const std::string& name) {
        if (editor->m_currentTool == tool) return;
        if (!editor->p_TypingMarkerName() && dice_->Chance(0.6f)) {
            Say("press " + KeyName(key) + " (" + name + " tool)");
            Press(key);
        } else {
            Click(icon(iconKey), "the " + name + " icon");
        }
        // Its bars fade in.
        steps(kFadeIn);
    }
    void UseTerrain() { UseTool(editor->m_terrainTool, 'Q', c_MapEditWindow::m_ICON_TERRAIN, "terrain"); }
    void UseTiles() { UseTool(editor->m_tileTool, 'E', c_MapEditWindow::m_ICON_TILES, "tiles"); }
    void UseMarkers() { UseTool(editor->m_markersTool, 'R', c_MapEditWindow::m_ICON_MARKERS, "markers"); }
    void UseCurrents() { UseTool(editor->m_currentsTool, 'F', c_MapEditWindow::m_ICON_CURRENTS, "currents"); }
    void UseCreatures() { UseTool(editor->m_creaturesTool, 'C', c_MapEditWindow::m_ICON_CREATURES, "creatures"); }
    void UseObjects() { UseTool(editor->m_objectsTool, 'V', c_MapEditWindow::m_ICON_OBJECTS, "objects"); }
    void UseStamps() {
        if (editor->m_currentTool == editor->m_stampsTool) return;
        Click(icon(c_MapEditWindow::m_ICON_STAMPS), "the stamps icon");
        steps(kFadeIn);
    }
    // The tile tool in one of the modes, through its keys or icons.
    void TileMode(const std::vector<int32_t>& modes) {
        c_MapToolTile& tool = *editor->m_tileTool;
        if (std::find(modes.begin(), modes.end(), tool.p_Mode()) != modes.end()) return;
        const int32_t mode = dice_->Pick(modes);
        const int32_t keys[] = {c_MapToolTile::m_KEY_1, c_MapToolTile::m_KEY_2, c_MapToolTile::m_KEY_3};
        const Ref<c_ZelGuiElement> icons[] = {tool.m_solidIcon, tool.m_backgroundIcon, tool.m_pointsIcon};
        const char* names[] = {"solid", "background", "points"};
        if (!editor->p_TypingMarkerName() && dice_->Chance(0.6f)) {
            Say("press " + KeyName(keys[mode]) + " (" + names[mode] + ")");
            Press(keys[mode]);
        } else {
            Click(icons[mode], std::string("the ") + names[mode] + " icon");
        }
    }
    // The file column open, as the hamburger icon opens it.
    void OpenFileColumn() {
        if (editor->m_hamburgerBar->m_selected) return;
        Click(icon(c_MapEditWindow::m_ICON_HAMBURGER), "the file icon");
        steps(kFadeIn);
    }
    // The save and load dialog, through Ctrl+S or the save icon; false when
    // it did not open.
    bool OpenFileDialog() {
        if (dice_->Chance(0.6f)) {
            const ChordTiming t = AnyTiming();
            Say("Ctrl+S " + ChordWord(t));
            Chord({kKeyControl, c_MapEditWindow::m_KEY_S}, t);
        } else {
            OpenFileColumn();
            Click(icon(c_MapEditWindow::m_ICON_SAVE), "the save icon");
        }
        if (editor->m_currentModal != editor->m_fileDialog) {
            Fail("the save and load dialog did not open");
            return false;
        }
        return true;
    }
    // The dialog in save (0) or load (1) mode: it keeps the mode it was
    // left in, and Tab turns it.
    void DialogMode(const Ref<c_FileModal>& dialog, int32_t mode) {
        if (!dialog->m_selector || dialog->m_selector->m_modeToggle->m_state == mode) return;
        Say(std::string("press Tab (") + (mode == 0 ? "save" : "load") + ")");
        Press(kKeyTab);
        if (dialog->m_selector->m_modeToggle->m_state != mode) Fail("Tab did not turn the dialog's mode");
    }
    // The dialog's name box emptied and the name typed.
    void NameInDialog(const Ref<c_FileModal>& dialog, const std::string& name) {
        const int32_t length = static_cast<int32_t>(dialog->m_textBox->m_text.size());
        if (length > 0) {
            Say("Backspace x" + std::to_string(length));
            Erase(length);
        }
        Say("type '" + name + "'");
        type(name);
        // Enter comes in the next update, or after a pause.
        if (const int32_t pause = dice_->Below(3); pause > 0) {
            Say("wait " + std::to_string(pause) + " update" + (pause > 1 ? "s" : ""));
            steps(pause);
        }
    }
    // A dialog Enter did not close (a name it does not list for loading, a
    // name it refuses): Escape leaves it, and a question it asks then (the
    // creature dialog asks whether to leave) is answered yes.
    void LeaveDialogIfOpen() {
        for (int32_t i = 0; i < 4 && editor->m_currentModal; ++i) {
            const Ref<c_FileModal>& dialog = editor->m_fileDialog;
            if (editor->m_currentModal == dialog && dialog->m_confirm && dialog->m_confirm->m_active) {
                steps(kFadeIn);
                Click(dialog->m_confirm->m_yesButton, "Yes to '" + dialog->m_confirm->m_questionLabel->m_text + "'");
            } else {
                Say("the dialog stays, press Escape");
                Press(kKeyEscape);
            }
            steps(2);
        }
    }
    // Enter, or the dialog's enter button once it has faded in. A name the
    // dialog takes (one it would load must be listed) closes it or brings
    // the question whether to replace the file.
    void AcceptDialog(const Ref<c_FileModal>& dialog, bool taken) {
        if (dice_->Chance(0.7f) || !dialog->m_selector || !dialog->m_selector->m_enterButton) {
            Say("press Enter");
            Press(kKeyEnter);
        } else {
            steps(kFadeIn);
            Click(dialog->m_selector->m_enterButton, "the dialog's enter button");
            // The click is read in the update after its release.
            step();
        }
        if (taken && dialog->m_active && !(dialog->m_confirm && dialog->m_confirm->m_active))
            Fail("the dialog did not take the name '" + dialog->m_textBox->m_text + "'");
    }

    // ---------------------------------------------------------------- actions

    void Act(Kind kind) {
        Dice& d = *dice_;
        switch (kind) {
        case Kind::TerrainStroke: {
            UseTerrain();
            const Place p = PickPlace({{Aim::Open, 4},
                                       {Aim::Site, 2},
                                       {Aim::Edge, 4},
                                       {Aim::Corner, 2},
                                       {Aim::NearPoint, 1},
                                       {Aim::Outside, 1}});
            Say("brush " + std::to_string(editor->m_terrainTool->m_brushRadius));
            GestureAt(p, AnyButton(), AnyGesture());
            break;
        }
        case Kind::BrushSize: {
            UseTerrain();
            const auto& dots = editor->m_terrainTool->m_brushSlider->m_dotIcons;
            if (dots.empty()) break;
            const int32_t i = d.Below(static_cast<int32_t>(dots.size()));
            Click(dots[static_cast<size_t>(i)], "brush dot " + std::to_string(i + 1));
            break;
        }
        case Kind::TileCell: {
            UseTiles();
            TileMode({c_MapToolTile::m_MODE_SOLID, c_MapToolTile::m_MODE_BACKGROUND});
            const Place p = PickPlace({{Aim::Site, 5}, {Aim::Open, 3}, {Aim::Edge, 2}, {Aim::BorderSite, 1}});
            GestureAt(p, AnyButton(), AnyGesture());
            break;
        }
        case Kind::TileDrag: {
            UseTiles();
            TileMode({c_MapToolTile::m_MODE_SOLID, c_MapToolTile::m_MODE_BACKGROUND});
            std::vector<Place> path;
            const int32_t n = 2 + d.Below(4);
            for (int32_t i = 0; i < n; ++i) path.push_back(PickPlace({{Aim::Site, 3}, {Aim::Open, 3}, {Aim::Edge, 1}}));
            DragThrough(path, AnyButton());
            break;
        }
        case Kind::TileMode: {
            UseTiles();
            if (!editor->p_TypingMarkerName() && d.Chance(0.3f)) {
                Say("press Tab");
                Press(kKeyTab);
            } else {
                const int32_t mode = editor->m_tileTool->p_Mode();
                std::vector<int32_t> others;
                for (int32_t m = 0; m < 3; ++m)
                    if (m != mode) others.push_back(m);
                TileMode(others);
            }
            break;
        }
        case Kind::TilePoint: {
            UseTiles();
            TileMode({c_MapToolTile::m_MODE_POINTS});
            const Place p =
                PickPlace({{Aim::Open, 3}, {Aim::NearPoint, 3}, {Aim::Site, 2}, {Aim::Edge, 2}, {Aim::Corner, 1}});
            GestureAt(p, AnyButton(), AnyGesture());
            break;
        }
        case Kind::MarkerName: NameMarker(d.Pick(kMarkerNames), d.Chance(0.5f)); break;
        case Kind::MarkerPlace: {
            UseMarkers();
            const Place p = PickPlace({{Aim::Site, 6}, {Aim::Open, 2}, {Aim::Marker, 1}, {Aim::Edge, 1}});
            GestureAt(p, kHostKeyLmb, AnyGesture());
            break;
        }
        case Kind::MarkerRemove: {
            UseMarkers();
            const Place p = PickPlace({{Aim::Marker, 6}, {Aim::Site, 2}});
            GestureAt(p, kHostKeyRmb, AnyGesture());
            break;
        }
        case Kind::CurrentClicks: {
            UseCurrents();
            const int32_t n = 1 + d.Below(4);
            for (int32_t i = 0; i < n && !failed_; ++i) {
                const Place p = PickPlace({{Aim::Open, 6}, {Aim::Site, 1}, {Aim::Edge, 1}, {Aim::CurrentPoint, 1}});
                if (d.Chance(0.3f)) {
                    // Click and hold: the new point sized by the drag.
                    const float angle = d.Between(0, 6.2831853f), r = d.Between(4, 60);
                    const Place to{c_Vector2(p.room.p_x() + std::cos(angle) * r, p.room.p_y() + std::sin(angle) * r),
                                   "dragged " + Whole(r) + " away"};
                    DragThrough({p, to}, kHostKeyLmb);
                } else {
                    GestureAt(p, kHostKeyLmb, AnyGesture());
                }
            }
            break;
        }
        case Kind::CurrentDrag: {
            UseCurrents();
            const Place from = PickPlace({{Aim::CurrentPoint, 5}, {Aim::CurrentRim, 4}, {Aim::Open, 1}});
            const Place to = PickPlace({{Aim::Open, 4}, {Aim::CurrentPoint, 1}, {Aim::Edge, 1}});
            DragThrough({from, to}, kHostKeyLmb);
            break;
        }
        case Kind::CurrentRemove: {
            UseCurrents();
            const Place p = PickPlace({{Aim::CurrentPoint, 8}, {Aim::Open, 1}});
            GestureAt(p, kHostKeyRmb, AnyGesture());
            break;
        }
        case Kind::CreatureChoose: {
            UseCreatures();
            Click(editor->m_creaturesTool->m_selectButton, "the creature button");
            if (editor->m_currentModal != editor->m_fileDialog) {
                Fail("the creature dialog did not open");
                break;
            }
            if (d.Chance(0.15f)) {
                LeaveDialogIfOpen();
                break;
            }
            const std::string creature = d.Pick(kCreatures);
            NameInDialog(editor->m_fileDialog, creature);
            AcceptDialog(editor->m_fileDialog, creature != kCreatures.back());
            steps(2);
            LeaveDialogIfOpen();
            break;
        }
        case Kind::CreatureEgg:
            UseCreatures();
            Click(editor->m_creaturesTool->m_eggCheckbox, "the egg box");
            break;
        case Kind::CreaturePlace: {
            UseCreatures();
            const Place p = PickPlace({{Aim::Open, 6}, {Aim::Site, 2}, {Aim::Edge, 1}});
            GestureAt(p, kHostKeyLmb, AnyGesture());
            break;
        }
        case Kind::CreatureRemove: {
            UseCreatures();
            const Place p = PickPlace({{Aim::Creature, 8}, {Aim::Open, 1}});
            GestureAt(p, kHostKeyRmb, AnyGesture());
            break;
        }
        case Kind::ObjectChoose: {
            UseObjects();
            c_MapToolObjects& tool = *editor->m_objectsTool;
            if (tool.m_tilesetBar->m_icons.empty()) break;
            const Ref<c_ZelGuiElement> letter = d.Pick(tool.m_tilesetBar->m_icons);
            Click(letter, "the tileset '" + letter->m_tag + "'");
            steps(kFadeIn);
            const auto bar = tool.m_batchBars.find(tool.p_SelectedTileset());
            if (bar == tool.m_batchBars.end() || bar->second->m_icons.empty()) break;
            const Ref<c_ZelGuiElement> batch = d.Pick(bar->second->m_icons);
            Click(batch, "the batch '" + batch->m_tag + "'");
            break;
        }
        case Kind::ObjectPlace: {
            UseObjects();
            const Place p = PickPlace({{Aim::Open, 6}, {Aim::Site, 2}, {Aim::Edge, 1}, {Aim::Object, 1}});
            GestureAt(p, kHostKeyLmb, AnyGesture());
            break;
        }
        case Kind::ObjectRemove: {
            UseObjects();
            const Place p = PickPlace({{Aim::Object, 8}, {Aim::Open, 1}});
            GestureAt(p, kHostKeyRmb, AnyGesture());
            break;
        }
        case Kind::StampToggle: {
            UseStamps();
            c_MapToolStamps& tool = *editor->m_stampsTool;
            if (tool.m_stampList->m_entries.empty()) break;
            const int32_t i = d.Below(static_cast<int32_t>(tool.m_stampList->m_entries.size()));
            const Ref<c_ZelGuiLabel>& entry = tool.m_stampList->m_entries[static_cast<size_t>(i)];
            if (d.Chance(0.5f) && static_cast<size_t>(i) < tool.m_checkboxes.size())
                Click(tool.m_checkboxes[static_cast<size_t>(i)], "the box of stamp '" + entry->m_text + "'");
            else Click(entry, "the stamp '" + entry->m_text + "'");
            break;
        }
        case Kind::StampsIcon:
            Click(icon(c_MapEditWindow::m_ICON_STAMPS), "the stamps icon");
            steps(kFadeIn);
            break;
        case Kind::Walls:
            if (!editor->p_TypingMarkerName() && d.Chance(0.6f)) {
                Say("press X");
                Press(c_MapEditWindow::m_KEY_X);
            } else {
                Click(icon(c_MapEditWindow::m_ICON_ENCLOSED), "the walls icon");
            }
            break;
        case Kind::Remesh:
            Say("press Space");
            Press(kKeySpace);
            break;
        case Kind::Undo:
            if (d.Chance(0.7f)) {
                const ChordTiming t = AnyTiming();
                Say("Ctrl+Z " + ChordWord(t));
                Chord({kKeyControl, c_MapEditWindow::m_KEY_Z}, t);
            } else {
                Click(icon(c_MapEditWindow::m_ICON_UNDO), "the undo icon");
            }
            break;
        case Kind::Redo:
            if (d.Chance(0.7f)) {
                const ChordTiming t = AnyTiming();
                Say("Ctrl+Shift+Z " + ChordWord(t));
                Chord({kKeyControl, kKeyShift, c_MapEditWindow::m_KEY_Z}, t);
            } else {
                Click(icon(c_MapEditWindow::m_ICON_REDO), "the redo icon");
            }
            break;
        case Kind::Save: SaveAs(d.Pick(kFolders)); break;
        case Kind::SaveRefused:
            // The dialog's own check logs the names it refuses.
            hostileName_ = true;
            SaveAs(d.Pick(kRefusedFolders));
            break;
        case Kind::Load: {
            if (!OpenFileDialog()) break;
            const Ref<c_FileModal> dialog = editor->m_fileDialog;
            DialogMode(dialog, c_FileModal::m_STATE_LOAD);
            // Mostly a folder saved before.
            std::vector<std::string> saved;
            for (const std::string& f : kFolders)
                if (fs::is_directory(*folder / ("levels/" + f))) saved.push_back(f);
            const std::string name = d.Chance(0.1f)                    ? std::string("never-saved")
                                     : saved.empty() || d.Chance(0.2f) ? d.Pick(kFolders)
                                                                       : d.Pick(saved);
            NameInDialog(dialog, name);
            AcceptDialog(dialog, fs::is_directory(*folder / ("levels/" + name)));
            steps(2);
            if (editor->m_currentModal) {
                LeaveDialogIfOpen();
                break;
            }
            const std::string file = vt_test::ReadFile(*folder / ("levels/" + name + "/map.json"));
            if (editor->m_saved && editor->m_levelFolder == name) ++loads_;
            if (!file.empty() && c_RoomGeneratorJson::m_CreateFromString(file) && roomJson() != file)
                Fail("the room loaded from '" + name + "' is not its file: " + FirstDifference(file, roomJson()));
            break;
        }
        case Kind::TestPlay: TestPlay(); break;
        case Kind::Regenerate:
            OpenFileColumn();
            Click(icon(c_MapEditWindow::m_ICON_BURN), "the new room icon");
            break;
        case Kind::Resize: {
            const bool width = d.Chance(0.5f);
            const Ref<c_ZelGuiSlider> slider = editor->m_sizeSliders[width ? 0 : 1];
            Say(std::string("hover the ") + (width ? "width" : "height") + " icon");
            mouseAtScreen(centreOf(icon(width ? c_MapEditWindow::m_ICON_WIDTH : c_MapEditWindow::m_ICON_HEIGHT)));
            step();
            if (slider->m_dotIcons.empty()) break;
            // The three smallest sizes: a room of 56 tiles a side costs a run
            // more than it shows.
            const int32_t i = d.Below(std::min<int32_t>(3, static_cast<int32_t>(slider->m_dotIcons.size())));
            Say("move to dot " + std::to_string(i + 1));
            mouseAtScreen(centreOf(slider->m_dotIcons[static_cast<size_t>(i)]));
            step();
            Say("click");
            click();
            break;
        }
        case Kind::View: {
            const int32_t way = d.Below(4);
            if (way == 0 || way == 1) {
                const int32_t key = way == 0 ? kKeyPadMinus : kKeyPadPlus;
                const int32_t updates = 1 + d.Below(8);
                Say("hold " + KeyName(key) + " for " + std::to_string(updates) + " updates");
                down(key);
                steps(updates);
                up(key);
            } else if (way == 2) {
                const Place p = PickPlace({{Aim::Open, 1}});
                const int32_t wheel = d.Chance(0.5f) ? -1 - d.Below(3) : 1 + d.Below(3);
                Say("wheel " + std::to_string(wheel) + " at " + Where(p));
                bb_input_device->m_mouseZ += static_cast<float>(wheel);
                step();
            } else {
                const int32_t keys[] = {'W', 'A', 'S', 'D'};
                const int32_t key = keys[d.Below(4)];
                const int32_t updates = 1 + d.Below(10);
                Say("hold " + KeyName(key) + " for " + std::to_string(updates) + " updates");
                if (editor->p_TypingMarkerName()) {
                    Say("press Tab");
                    Press(kKeyTab);
                }
                down(key);
                steps(updates);
                up(key);
            }
            break;
        }
        case Kind::LeaveNo: {
            if (d.Chance(0.5f)) {
                Say("press Escape");
                Press(kKeyEscape);
            } else {
                OpenFileColumn();
                Click(icon(c_MapEditWindow::m_ICON_HOME), "the home icon");
            }
            if (editor->m_currentModal != editor->m_confirmModal) {
                Fail("the leave question was not asked");
                break;
            }
            if (d.Chance(0.5f)) {
                Say("press Escape (no)");
                Press(kKeyEscape);
            } else {
                steps(kFadeIn);
                Click(editor->m_confirmModal->m_noButton, "No");
            }
            step();
            if (editor->m_endRequested) Fail("a no to the leave question ended the editor");
            break;
        }
        }
    }

    // The marker tool's name box taking typed text (a click on it or on the
    // markers icon, or Tab), emptied first by its x when asked, and the name
    // typed.
    void NameMarker(const std::string& name, bool emptied) {
        UseMarkers();
        c_MapToolMarkers& tool = *editor->m_markersTool;
        if (emptied && !tool.m_nameBox->m_text.empty()) Click(tool.m_nameBox->m_clearButton, "the name box's x");
        if (!tool.p_Typing()) {
            const int32_t way = dice_->Below(3);
            if (way == 0) {
                Click(tool.m_nameBox, "the marker name box");
            } else if (way == 1) {
                Click(icon(c_MapEditWindow::m_ICON_MARKERS), "the markers icon");
            } else {
                Say("press Tab");
                Press(kKeyTab);
            }
        }
        Say("type '" + name + "'");
        type(name);
    }

    // Saves under the folder name through the dialog, answering yes to the
    // question whether to replace a folder's room (now and then no, and then
    // leaving the dialog).
    void SaveAs(const std::string& name) {
        if (!OpenFileDialog()) return;
        const Ref<c_FileModal> dialog = editor->m_fileDialog;
        const std::string before = roomJson();
        const bool refused =
            !c_MapEditWindow::m_FolderNameProblem(name).empty() || c_MapEditWindow::m_IsShippedLevelName(name);
        const fs::path file = *folder / ("levels/" + name + "/map.json");
        const std::string fileBefore = vt_test::ReadFile(file);
        DialogMode(dialog, c_FileModal::m_STATE_SAVE);
        NameInDialog(dialog, name);
        AcceptDialog(dialog, c_FileModal::m_IsUsableName(name, false));
        if (dialog->m_confirm && dialog->m_confirm->m_active) {
            steps(kFadeIn);
            if (dice_->Chance(0.85f)) {
                Click(dialog->m_confirm->m_yesButton, "Yes (replace)");
            } else {
                Click(dialog->m_confirm->m_noButton, "No");
                Say("press Escape");
                Press(kKeyEscape);
            }
        }
        steps(2);
        if (editor->m_currentModal) {
            LeaveDialogIfOpen();
            return;
        }
        if (refused) {
            if (vt_test::ReadFile(file) != fileBefore) Fail("a save under the refused name '" + name + "' wrote");
            return;
        }
        if (editor->m_saved && editor->m_levelFolder == name) ++saves_;
        if (editor->m_saved && editor->m_levelFolder == name && vt_test::ReadFile(file) != before)
            Fail("the save into '" + name +
                 "' wrote another room than the editor's: " + FirstDifference(before, vt_test::ReadFile(file)));
    }

    // The file column's test icon, after a start marker and a save where the
    // room lacks them; a test play runs the saved level and comes back.
    void TestPlay() {
        if (!model().p_GetMarker(c_MapEditWindow::m_START_MARKER) && dice_->Chance(0.8f)) {
            NameMarker(c_MapEditWindow::m_START_MARKER, true);
            GestureAt(PickPlace({{Aim::Site, 1}}), kHostKeyLmb, AnyGesture());
            step();
        }
        if (!editor->m_saved && dice_->Chance(0.8f)) {
            SaveAs(dice_->Pick(kFolders));
            step();
        }
        if (failed_) return;
        const size_t started = host->started.size();
        const bool canPlay = editor->p_CanTestPlay();
        const std::string room = roomJson();
        const std::deque<std::string> history = editor->m_undo->m_snapshots;
        const int32_t cursor = editor->m_undo->m_cursor;
        const std::string levelFolder = editor->m_levelFolder;
        OpenFileColumn();
        Click(icon(c_MapEditWindow::m_ICON_TEST), "the test icon");
        if (host->started.size() == started) {
            if (canPlay) Fail("the test icon started no test play of a saved room with a start marker");
            return;
        }
        if (!canPlay) {
            Fail("the test icon started a test play of a room it may not play");
            return;
        }
        const std::string level = host->started.back();
        Say("test play of '" + level + "' and back");
        ++testPlays_;
        if (host->pushed.empty() || host->pushed.back() != editor) {
            Fail("test play did not keep the editor to come back to");
            return;
        }
        // The application makes the level's screen current until the level ends.
        editor->m_active = false;
        const PlayRun run = PlaySavedLevel(level);
        editor->m_active = true;
        host->pushed.pop_back();
        CheckTestPlay(run, levelFolder);
        if (roomJson() != room) Fail("the room changed over the test play");
        if (editor->m_undo->m_snapshots != history || editor->m_undo->m_cursor != cursor)
            Fail("the history changed over the test play");
        if (editor->m_levelFolder != levelFolder) Fail("the level folder changed over the test play");
    }

    // The saved level run headless by the level runner, as the game's test
    // play runs it.
    PlayRun PlaySavedLevel(const std::string& level) {
        const fs::path scratch = vt_test::ScratchFolder(kPlayFolder);
        fs::create_directories(scratch / "home");
        fs::create_directories(scratch / "tmp");
        const auto quoted = [](const std::string& s) { return "'" + s + "'"; };
        const fs::path err = scratch / "log.txt";
        const std::string command =
            "cd " + quoted(scratch.string()) + " && HOME=" + quoted((scratch / "home").string()) +
            " TMPDIR=" + quoted((scratch / "tmp").string()) + " " +
            quoted((fs::path(VT_BINARY_DIR) / "bin" / "levelrun").string()) + " --steps " + std::to_string(kPlaySteps) +
            " --seed " + std::to_string(seed_) + " --save-folder " + quoted(folder->Root().string()) + " " +
            quoted(level) + " 2>" + quoted(err.string());
        const vt_test::CommandRun ran = vt_test::RunCommand(command);
        return {ran.status, ran.out, vt_test::ReadFile(err)};
    }

    void CheckTestPlay(const PlayRun& run, const std::string& levelFolder) {
        if (run.status != 0) {
            Fail("the test play's level did not run (status " + std::to_string(run.status) + "):\n" + run.log);
            return;
        }
        const c_Vector2 size = editor->p_room()->m_size;
        const std::string roomRow =
            "0,room,save:levels/" + levelFolder + "/map.json " + Whole(size.p_x()) + "x" + Whole(size.p_y()) + "\n";
        if (run.rows.find(roomRow) == std::string::npos)
            Fail("the test play did not start in the saved room (no row '" + roomRow + "'):\n" + run.rows);
        if (run.rows.find("\n0,start,") == std::string::npos)
            Fail("the test play's creature had no start:\n" + run.rows);
        ScanLog(run.log, "during the test play");
    }

    // ---------------------------------------------------------------- checks

    // The view at rest: the camera and its distance stop moving.
    void WaitForTheView() {
        const Ref<c_ZelCanvas>& canvas = editor->m_canvas;
        for (int32_t i = 0; i < kViewSettleUpdates; ++i) {
            const float x = canvas->m_camera->p_x(), y = canvas->m_camera->p_y(), dist = canvas->m_cameraDist;
            step();
            if (std::fabs(canvas->m_camera->p_x() - x) < 0.01f && std::fabs(canvas->m_camera->p_y() - y) < 0.01f &&
                std::fabs(canvas->m_cameraDist - dist) < 0.001f)
                return;
        }
        Fail("the view never came to rest");
    }

    // Error lines in the log fail the run.
    void ScanLog(const std::string& log, const std::string& when) {
        std::istringstream lines(log);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("ERROR") == std::string::npos) continue;
            if (hostileName_ && line.find("refused creature name") != std::string::npos) continue;
            Fail("an error line was logged " + when + ": " + line + "\n" + PointsDiagnosis());
            return;
        }
    }

    // What the points of the room's cells look like: those outside the room
    // and the two nearest each other.
    std::string PointsDiagnosis() const {
        const c_Vector2 size = RoomPixels();
        const auto& points = editor->m_roomModel->m_points;
        std::string out = "the room is " + Xy(size) + " pixels with " + std::to_string(points.size()) + " points";
        for (const auto& p : points)
            if (p && (p->m_x < 0 || p->m_y < 0 || p->m_x > size.p_x() || p->m_y > size.p_y()))
                out += "; outside: " + Xy(c_Vector2(p->m_x, p->m_y));
        float best = 1e30f;
        c_Vector2 a, b;
        for (size_t i = 0; i < points.size(); ++i)
            for (size_t j = i + 1; j < points.size(); ++j) {
                const float dx = points[i]->m_x - points[j]->m_x, dy = points[i]->m_y - points[j]->m_y;
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    a = c_Vector2(points[i]->m_x, points[i]->m_y);
                    b = c_Vector2(points[j]->m_x, points[j]->m_y);
                }
            }
        char nearest[160];
        std::snprintf(nearest, sizeof nearest, "; nearest two points %.4f apart: (%.3f, %.3f) and (%.3f, %.3f)",
                      std::sqrt(best), a.p_x(), a.p_y(), b.p_x(), b.p_y());
        return out + nearest;
    }

    // A point of the room's cells out of the room, which the room reader
    // refuses (one that was there and moved, or one the action made); a
    // description, or "".
    std::string PointOutside() const {
        const c_Vector2 size = RoomPixels();
        for (const Ref<c_DelaunayPoint>& p : editor->m_roomModel->m_points) {
            if (!p) continue;
            const int32_t x = bb_roomrecords_RoundHalfUp(p->m_x), y = bb_roomrecords_RoundHalfUp(p->m_y);
            if (x >= 0 && y >= 0 && x <= static_cast<int32_t>(size.p_x()) && y <= static_cast<int32_t>(size.p_y()))
                continue;
            const c_Vector2 now(p->m_x, p->m_y);
            for (const auto& [before, at] : pointsBefore_)
                if (before == p) return "the point at " + Xy(at) + " moved to " + Xy(now);
            return "a point the action made at " + Xy(now);
        }
        return "";
    }

    void CheckAfter() {
        // The update after the action: a change ends the saved mark.
        step();
        WaitForTheView();
        if (const std::string outside = PointOutside(); !outside.empty()) {
            Fail("a point of the room's cells is outside the room (" + outside + "), " + PointsDiagnosis());
            return;
        }
        ScanLog(takeLog(), "during the action");
        if (failed_) return;
        if (editor->m_currentModal) {
            Fail("a dialog was left open");
            return;
        }
        const std::string room = roomJson();
        Ref<c_RoomGenerator> read = c_RoomGeneratorJson::m_CreateFromString(room);
        const std::string readLog = takeLog();
        if (!read) {
            Fail("the room reader refuses the room:\n" + readLog + PointsDiagnosis());
            return;
        }
        const std::string again = c_RoomGeneratorJson::m_ToString(*read);
        if (again != room) {
            Fail("the room read back is another room: " + FirstDifference(room, again));
            return;
        }
        const c_UndoStack& undo = *editor->m_undo;
        if (undo.m_cursor < 0 || undo.m_cursor >= undo.p_Count() ||
            undo.m_snapshots[static_cast<size_t>(undo.m_cursor)] != room) {
            Fail("the room is not the history's current step" +
                 (undo.m_cursor >= 0 && undo.m_cursor < undo.p_Count()
                      ? ": " + FirstDifference(undo.m_snapshots[static_cast<size_t>(undo.m_cursor)], room)
                      : std::string()));
            return;
        }
        if (editor->m_saved) {
            const std::string file = vt_test::ReadFile(*folder / ("levels/" + editor->m_levelFolder + "/map.json"));
            if (file != room) {
                Fail("the room is marked saved but '" + editor->m_levelFolder +
                     "/map.json' holds another: " + FirstDifference(file, room));
                return;
            }
        }
        CheckUndoThenRedo(room);
    }

    // Undo and then redo (or, at the oldest step, redo and then undo) give
    // the neighbouring step and then the same room and history back.
    void CheckUndoThenRedo(const std::string& room) {
        if (editor->p_TypingMarkerName()) Press(kKeyTab);
        c_UndoStack& undo = *editor->m_undo;
        const std::deque<std::string> history = undo.m_snapshots;
        const int32_t cursor = undo.m_cursor;
        const std::function<void()> undoKeys = [this] {
            Chord({kKeyControl, c_MapEditWindow::m_KEY_Z}, AnyTiming());
            step();
        };
        const std::function<void()> redoKeys = [this] {
            Chord({kKeyControl, kKeyShift, c_MapEditWindow::m_KEY_Z}, AnyTiming());
            step();
        };
        int32_t by = 0;
        if (undo.p_UndoAvailable()) {
            by = 1;
        } else if (undo.p_RedoAvailable()) {
            by = -1;
        } else {
            return;
        }
        (by == 1 ? undoKeys : redoKeys)();
        const std::string& neighbour = history[static_cast<size_t>(cursor + by)];
        if (undo.m_cursor != cursor + by || roomJson() != neighbour) {
            Fail(std::string(by == 1 ? "Ctrl+Z" : "Ctrl+Shift+Z") + " after the action did not give the step " +
                 (by == 1 ? "before" : "after") + ": " + FirstDifference(neighbour, roomJson()));
            return;
        }
        (by == 1 ? redoKeys : undoKeys)();
        if (undo.m_cursor != cursor || roomJson() != room || undo.m_snapshots != history) {
            Fail(std::string(by == 1 ? "undo then redo" : "redo then undo") + " did not give back the same room" +
                 (roomJson() != room ? ": " + FirstDifference(room, roomJson()) : std::string(" and history")));
            return;
        }
        ScanLog(takeLog(), "during the undo and redo after the action");
    }

    // ---------------------------------------------------------------- the run

    void Play(uint32_t seed, int32_t actions) {
        seed_ = seed;
        Dice dice(seed);
        dice_ = &dice;
        // The game's own random draws (the first room, the brush's ring) follow
        // the seed too.
        bb_random_Seed = static_cast<int32_t>(seed);
        open();
        settle();
        takeLog();
        std::vector<Kind> order;
        for (const KindInfo& k : kKinds) order.push_back(k.kind);
        for (size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[static_cast<size_t>(dice.Below(static_cast<int32_t>(i)))]);
        std::vector<int32_t> weights;
        for (const KindInfo& k : kKinds) weights.push_back(k.weight);
        std::map<Kind, int32_t> tally;
        const auto started = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < actions && !failed_; ++i) {
            const Kind kind = static_cast<size_t>(i) < order.size()
                                  ? order[static_cast<size_t>(i)]
                                  : kKinds[static_cast<size_t>(dice.ByWeight(weights))].kind;
            ++tally[kind];
            hostileName_ = false;
            pointsBefore_.clear();
            for (const Ref<c_DelaunayPoint>& p : model().m_points)
                if (p) pointsBefore_.emplace_back(p, c_Vector2(p->m_x, p->m_y));
            const auto info =
                std::find_if(kKinds.begin(), kKinds.end(), [&](const KindInfo& k) { return k.kind == kind; });
            played_.push_back(std::string(info->name) + ":");
            Act(kind);
            if (failed_) break;
            CheckAfter();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "room editor random run, seed %u: %zu actions in %.1f s (%.1f actions a second)\n", seed,
                     played_.size(), seconds, static_cast<double>(played_.size()) / std::max(seconds, 1e-6));
        std::fprintf(stderr, "  %d saves written, %d loads read, %d test plays run\n", saves_, loads_, testPlays_);
        std::string kinds;
        for (const KindInfo& k : kKinds)
            kinds += std::string(kinds.empty() ? "" : ", ") + k.name + " " + std::to_string(tally[k.kind]);
        std::fprintf(stderr, "  played: %s\n", kinds.c_str());
        dice_ = nullptr;
    }

protected:
    uint32_t seed_ = 0;
    Dice* dice_ = nullptr;
    bool failed_ = false;
    int32_t saves_ = 0;
    int32_t loads_ = 0;
    int32_t testPlays_ = 0;
    // The action typed a name the save dialog refuses.
    bool hostileName_ = false;
    std::vector<std::string> played_;
    std::vector<std::pair<Ref<c_DelaunayPoint>, c_Vector2>> pointsBefore_;
    std::vector<void (*)(int)> savedHandlers_;
};

TEST_P(MapEditRandom, EveryActionLeavesARoomTheGameReadsAndUndoAndRedoGiveBack) { Play(GetParam(), ActionsToPlay()); }

INSTANTIATE_TEST_SUITE_P(Seeds, MapEditRandom, testing::ValuesIn(SeedsToPlay()),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

}  // namespace
