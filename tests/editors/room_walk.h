// The seeded random player of the room editor (its actions are in
// room_walk_edits.h and room_walk_files.h, its run in
// test_mapedit_random.cpp): the walk's dice and record, the input a player
// gives (presses and releases, taps, drags held over several updates, keys,
// chords and typed text), the places an action aims at (cell sites, the
// room's edges and corners, the cells' points, the markers, creatures,
// objects and current points placed, their centres and rims, open water and
// just outside the room, never a place a widget covers), the tools and
// dialogs reached as a player reaches them, and the checks made after every
// action.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editors/maptool.h"
#include "gui/modal.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguislider.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitextcolumn.h"
#include "levels/delaunay.h"
#include "levels/roomrecords.h"
#include "pool/creatureselectbutton.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "tests/editors/mapedit_fixture.h"
#include "tests/support/chords.h"
#include "tests/support/gestures.h"
#include "tests/support/random_walk.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_folder.h"

namespace vt_test {

namespace room_walk {

namespace fs = std::filesystem;

inline constexpr const char* kSeedVariable = "VT_ROOM_RANDOM_SEED";
inline constexpr const char* kActionsVariable = "VT_ROOM_RANDOM_ACTIONS";
inline constexpr const char* kFilter = "Seeds/MapEditRandom.*";

// Updates a test play runs its level for.
inline constexpr int32_t kPlaySteps = 30;
// Updates the view may take to come to rest after it moved; only a view
// gone wrong takes that many.
inline constexpr int32_t kViewSettleUpdates = 600;
// Places tried before the middle of the screen is taken.
inline constexpr int32_t kPlaceTries = 16;
// Level folders the runs save into and load from, and names the editor
// refuses to save under.
inline const std::vector<std::string> kFolders = {"room-a", "room-b", "room.c"};
inline const std::vector<std::string> kRefusedFolders = {"Room", "shallows", "a..b", ".hidden"};
// A folder no run saves into, which a load does not find.
inline const std::string kNeverSaved = "never-saved";
// Marker names typed (capitals come out lower case).
inline const std::vector<std::string> kMarkerNames = {"start", "start", "goal", "a", "b-2", "x.y", "START", "exit9"};
// Creature files chosen; the last one does not exist.
inline const std::vector<std::string> kCreatures = {"drifter", "jetter", "swimmer", "nobody"};
// The folder the level runner's test play is started in.
inline constexpr const char* kPlayFolder = "mapedit_random_play";

// ---------------------------------------------------------------- text

inline std::string Whole(float v) { return std::to_string(static_cast<int64_t>(std::lround(v))); }
inline std::string Xy(const c_Vector2& v) { return "(" + Whole(v.p_x()) + ", " + Whole(v.p_y()) + ")"; }
inline std::string ButtonName(int32_t button) { return button == kHostKeyLmb ? "left" : "right"; }
inline std::string KeyName(int32_t key) {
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
inline std::string FirstDifference(const std::string& a, const std::string& b) {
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

}  // namespace room_walk

class RoomWalk : public MapEditTest {
public:
    using Place = room_walk::Place;
    using Aim = room_walk::Aim;
    using t_Aims = room_walk::t_Aims;

    WalkDice dice;
    WalkRecord record{"the room editor's random walk",
                      {room_walk::kSeedVariable, room_walk::kActionsVariable, room_walk::kFilter}};
    WalkTally tally;
    bool failed = false;
    // The action typed a name the save dialog refuses.
    bool hostileName = false;

    // ---------------------------------------------------------------- the record

    void Say(const std::string& part) { record.Note(part); }
    void Fail(const std::string& what) {
        if (failed) return;
        failed = true;
        ADD_FAILURE() << record.Report(what);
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
        PerformChord(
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
        const Gesture g = dice.AnyGesture();
        Say(GestureWord(g) + " " + name);
        mouseAtScreen(centreOf(widget));
        step();
        Perform(
            g, [&] { down(kHostKeyLmb); }, [&] { up(kHostKeyLmb); }, [&] { step(); });
    }
    c_Vector2 ScreenPoint(const c_Vector2& room) const {
        const c_Vector2 s = screenOf(room);
        return c_Vector2(std::round(s.p_x()), std::round(s.p_y()));
    }
    std::string Where(const Place& p) const {
        return "room " + room_walk::Xy(p.room) + " (" + p.what + ") = screen " + room_walk::Xy(ScreenPoint(p.room));
    }
    // The mouse over the place for an update.
    void Hover(const Place& p) {
        mouseAtScreen(ScreenPoint(p.room));
        step();
    }
    void GestureAt(const Place& p, int32_t button, Gesture g) {
        Say(GestureWord(g) + " " + room_walk::ButtonName(button) + " at " + Where(p));
        Hover(p);
        Perform(
            g, [&] { down(button); }, [&] { up(button); }, [&] { step(); });
    }
    int32_t AnyButton() { return dice.Chance(60) ? kHostKeyLmb : kHostKeyRmb; }
    // Presses at the first place, moves through the others a few updates
    // each, and lets go at the last.
    void DragThrough(const std::vector<Place>& path, int32_t button) {
        std::string route;
        for (const Place& p : path) route += (route.empty() ? "" : " -> ") + Where(p);
        Say(room_walk::ButtonName(button) + " drag " + route);
        Hover(path.front());
        down(button);
        step();
        for (size_t i = 1; i < path.size(); ++i) {
            const c_Vector2 from = ScreenPoint(path[i - 1].room), to = ScreenPoint(path[i].room);
            const int32_t updates = 1 + dice.Below(3);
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
        WalkDice& d = dice;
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
            if (d.Chance(50)) return {site, aim == Aim::Site ? "a cell's site" : "a border cell's site"};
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
            const bool right = d.Chance(50), bottom = d.Chance(50);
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
        for (int32_t t = 0; t < room_walk::kPlaceTries; ++t) {
            const Place p = Candidate(aims[static_cast<size_t>(dice.ByWeight(weights))].first);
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
        if (!editor->p_TypingMarkerName() && dice.Chance(60)) {
            Say("press " + room_walk::KeyName(key) + " (" + name + " tool)");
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
        const int32_t mode = dice.Pick(modes);
        const int32_t keys[] = {c_MapToolTile::m_KEY_1, c_MapToolTile::m_KEY_2, c_MapToolTile::m_KEY_3};
        const Ref<c_ZelGuiElement> icons[] = {tool.m_solidIcon, tool.m_backgroundIcon, tool.m_pointsIcon};
        const char* names[] = {"solid", "background", "points"};
        if (!editor->p_TypingMarkerName() && dice.Chance(60)) {
            Say("press " + room_walk::KeyName(keys[mode]) + " (" + names[mode] + ")");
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
        if (dice.Chance(60)) {
            const ChordTiming t = dice.AnyTiming();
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
        if (const int32_t pause = dice.Below(3); pause > 0) {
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
        if (dice.Chance(70) || !dialog->m_selector || !dialog->m_selector->m_enterButton) {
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

    // The marker tool's name box taking typed text (a click on it or on the
    // markers icon, or Tab), emptied first by its x when asked, and the name
    // typed.
    void NameMarker(const std::string& name, bool emptied) {
        UseMarkers();
        c_MapToolMarkers& tool = *editor->m_markersTool;
        if (emptied && !tool.m_nameBox->m_text.empty()) Click(tool.m_nameBox->m_clearButton, "the name box's x");
        if (!tool.p_Typing()) {
            const int32_t way = dice.Below(3);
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
    // leaving the dialog); whether the room was saved into that folder.
    bool SaveAs(const std::string& name) {
        if (!OpenFileDialog()) return false;
        const Ref<c_FileModal> dialog = editor->m_fileDialog;
        const std::string before = roomJson();
        const bool refused =
            !c_MapEditWindow::m_FolderNameProblem(name).empty() || c_MapEditWindow::m_IsShippedLevelName(name);
        const room_walk::fs::path file = *folder / ("levels/" + name + "/map.json");
        const std::string fileBefore = ReadFile(file);
        DialogMode(dialog, c_FileModal::m_STATE_SAVE);
        NameInDialog(dialog, name);
        AcceptDialog(dialog, c_FileModal::m_IsUsableName(name, false));
        if (dialog->m_confirm && dialog->m_confirm->m_active) {
            steps(kFadeIn);
            if (dice.Chance(85)) {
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
            return false;
        }
        if (refused) {
            if (ReadFile(file) != fileBefore) Fail("a save under the refused name '" + name + "' wrote");
            return false;
        }
        const bool saved = editor->m_saved && editor->m_levelFolder == name;
        if (saved && ReadFile(file) != before)
            Fail("the save into '" + name +
                 "' wrote another room than the editor's: " + room_walk::FirstDifference(before, ReadFile(file)));
        return saved;
    }
    // The level folders a save of this walk wrote.
    std::vector<std::string> SavedFolders() const {
        std::vector<std::string> saved;
        for (const std::string& f : room_walk::kFolders)
            if (room_walk::fs::is_directory(*folder / ("levels/" + f))) saved.push_back(f);
        return saved;
    }

    // ---------------------------------------------------------------- test play

    // The saved level run headless by the level runner, as the game's test
    // play runs it.
    room_walk::PlayRun PlaySavedLevel(const std::string& level) {
        namespace fs = room_walk::fs;
        const fs::path scratch = ScratchFolder(room_walk::kPlayFolder);
        fs::create_directories(scratch / "home");
        fs::create_directories(scratch / "tmp");
        const auto quoted = [](const std::string& s) { return "'" + s + "'"; };
        const fs::path err = scratch / "log.txt";
        const std::string command =
            "cd " + quoted(scratch.string()) + " && HOME=" + quoted((scratch / "home").string()) +
            " TMPDIR=" + quoted((scratch / "tmp").string()) + " " +
            quoted((fs::path(VT_BINARY_DIR) / "bin" / "levelrun").string()) + " --steps " +
            std::to_string(room_walk::kPlaySteps) + " --seed " + std::to_string(record.Seed()) + " --save-folder " +
            quoted(folder->Root().string()) + " " + quoted(level) + " 2>" + quoted(err.string());
        const CommandRun ran = RunCommand(command);
        return {ran.status, ran.out, ReadFile(err)};
    }

    void CheckTestPlay(const room_walk::PlayRun& run, const std::string& levelFolder) {
        if (run.status != 0) {
            Fail("the test play's level did not run (status " + std::to_string(run.status) + "):\n" + run.log);
            return;
        }
        const c_Vector2 size = editor->p_room()->m_size;
        const std::string roomRow = "0,room,save:levels/" + levelFolder + "/map.json " + room_walk::Whole(size.p_x()) +
                                    "x" + room_walk::Whole(size.p_y()) + "\n";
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
        for (int32_t i = 0; i < room_walk::kViewSettleUpdates; ++i) {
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
        record.KeepLog(log);
        std::istringstream lines(log);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("ERROR") == std::string::npos) continue;
            if (hostileName && line.find("refused creature name") != std::string::npos) continue;
            Fail("an error line was logged " + when + ": " + line + "\n" + PointsDiagnosis());
            return;
        }
    }

    // What the points of the room's cells look like: those outside the room
    // and the two nearest each other.
    std::string PointsDiagnosis() const {
        const c_Vector2 size = RoomPixels();
        const auto& points = editor->m_roomModel->m_points;
        std::string out =
            "the room is " + room_walk::Xy(size) + " pixels with " + std::to_string(points.size()) + " points";
        for (const auto& p : points)
            if (p && (p->m_x < 0 || p->m_y < 0 || p->m_x > size.p_x() || p->m_y > size.p_y()))
                out += "; outside: " + room_walk::Xy(c_Vector2(p->m_x, p->m_y));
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

    // The points of the room's cells and where they were before the action.
    void RememberPoints() {
        pointsBefore_.clear();
        for (const Ref<c_DelaunayPoint>& p : model().m_points)
            if (p) pointsBefore_.emplace_back(p, c_Vector2(p->m_x, p->m_y));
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
                if (before == p) return "the point at " + room_walk::Xy(at) + " moved to " + room_walk::Xy(now);
            return "a point the action made at " + room_walk::Xy(now);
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
        if (failed) return;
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
            Fail("the room read back is another room: " + room_walk::FirstDifference(room, again));
            return;
        }
        const c_UndoStack& undo = *editor->m_undo;
        if (undo.m_cursor < 0 || undo.m_cursor >= undo.p_Count() ||
            undo.m_snapshots[static_cast<size_t>(undo.m_cursor)] != room) {
            Fail("the room is not the history's current step" +
                 (undo.m_cursor >= 0 && undo.m_cursor < undo.p_Count()
                      ? ": " + room_walk::FirstDifference(undo.m_snapshots[static_cast<size_t>(undo.m_cursor)], room)
                      : std::string()));
            return;
        }
        if (editor->m_saved) {
            const std::string file = ReadFile(*folder / ("levels/" + editor->m_levelFolder + "/map.json"));
            if (file != room) {
                Fail("the room is marked saved but '" + editor->m_levelFolder +
                     "/map.json' holds another: " + room_walk::FirstDifference(file, room));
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
            Chord({kKeyControl, c_MapEditWindow::m_KEY_Z}, dice.AnyTiming());
            step();
        };
        const std::function<void()> redoKeys = [this] {
            Chord({kKeyControl, kKeyShift, c_MapEditWindow::m_KEY_Z}, dice.AnyTiming());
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
                 (by == 1 ? "before" : "after") + ": " + room_walk::FirstDifference(neighbour, roomJson()));
            return;
        }
        (by == 1 ? redoKeys : undoKeys)();
        if (undo.m_cursor != cursor || roomJson() != room || undo.m_snapshots != history) {
            Fail(std::string(by == 1 ? "undo then redo" : "redo then undo") + " did not give back the same room" +
                 (roomJson() != room ? ": " + room_walk::FirstDifference(room, roomJson())
                                     : std::string(" and history")));
            return;
        }
        ScanLog(takeLog(), "during the undo and redo after the action");
    }

private:
    std::vector<std::pair<Ref<c_DelaunayPoint>, c_Vector2>> pointsBefore_;
};

}  // namespace vt_test
