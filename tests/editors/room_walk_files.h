// The room walk's actions with the history, the files and the view (the
// walk is room_walk.h): undo and redo, saves (also under names the editor
// refuses) and loads of level folders (also of one no save wrote), test
// play and back, the test icon of a room it may not play, a new or resized
// room, the view zoomed and panned, and the leave question answered no.
// Each tells whether it did what it is for: a save or a load only when the
// room went into or came from the folder, a test play only when the level
// ran.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "tests/editors/room_walk.h"
#include "tests/editors/room_walk_edits.h"

namespace vt_test::room_walk {

// Tries a walk makes to reach what an action needs (a saved room, a start
// marker) before it gives up.
inline constexpr int32_t kTries = 3;
// In a hundred loads asked whether to drop the room in the editor, those
// answered yes.
inline constexpr int32_t kYesToLoad = 85;

inline bool Undo(RoomWalk& w) {
    if (w.dice.Chance(70)) {
        const ChordTiming t = w.dice.AnyTiming();
        w.Say("Ctrl+Z " + ChordWord(t));
        w.Chord({kKeyControl, c_MapEditWindow::m_KEY_Z}, t);
    } else {
        w.Click(w.icon(c_MapEditWindow::m_ICON_UNDO), "the undo icon");
    }
    return true;
}

inline bool Redo(RoomWalk& w) {
    if (w.dice.Chance(70)) {
        const ChordTiming t = w.dice.AnyTiming();
        w.Say("Ctrl+Shift+Z " + ChordWord(t));
        w.Chord({kKeyControl, kKeyShift, c_MapEditWindow::m_KEY_Z}, t);
    } else {
        w.Click(w.icon(c_MapEditWindow::m_ICON_REDO), "the redo icon");
    }
    return true;
}

inline bool Save(RoomWalk& w) { return w.SaveAs(w.dice.Pick(kFolders)); }

// A name the dialog refuses: nothing is written (the dialog's own check
// logs the names it refuses).
inline bool SaveRefused(RoomWalk& w) {
    w.hostileName = true;
    w.SaveAs(w.dice.Pick(kRefusedFolders));
    return !w.failed;
}

// A load of a folder by its name; whether the room came from that folder.
inline bool LoadFolder(RoomWalk& w, const std::string& name) {
    if (!w.OpenFileDialog()) return false;
    const std::string before = w.roomJson();
    bool declined = false;
    const Ref<c_FileModal> dialog = w.editor->m_fileDialog;
    w.DialogMode(dialog, c_FileModal::m_STATE_LOAD);
    w.NameInDialog(dialog, name);
    w.AcceptDialog(dialog, fs::is_directory(*w.folder / ("levels/" + name)));
    w.steps(2);
    // A room the editor would lose is asked about first: mostly yes.
    const Ref<c_ConfirmModal>& question = w.editor->m_confirmModal;
    if (w.editor->m_currentModal == question && question && question->m_active) {
        w.steps(RoomWalk::kFadeIn);
        const bool yes = w.dice.Chance(kYesToLoad);
        declined = !yes;
        w.Click(yes ? question->m_yesButton : question->m_noButton,
                std::string(yes ? "Yes" : "No") + " to '" + question->m_questionLabel->m_text + "'");
        w.steps(2);
    }
    if (w.editor->m_currentModal) {
        w.LeaveDialogIfOpen();
        return false;
    }
    // A no keeps the unsaved room as it was.
    if (declined) {
        if (w.roomJson() != before) w.Fail("a no to the load's question changed the room");
        return false;
    }
    const std::string file = ReadFile(*w.folder / ("levels/" + name + "/map.json"));
    if (!file.empty() && c_RoomGeneratorJson::m_CreateFromString(file) && w.roomJson() != file)
        w.Fail("the room loaded from '" + name + "' is not its file: " + FirstDifference(file, w.roomJson()));
    return w.editor->m_saved && w.editor->m_levelFolder == name;
}

// A folder a save of the walk wrote, after a save where none did yet.
inline bool Load(RoomWalk& w) {
    for (int32_t i = 0; i < kTries && w.SavedFolders().empty() && !w.failed; ++i) Save(w);
    const std::vector<std::string> saved = w.SavedFolders();
    if (saved.empty() || w.failed) return false;
    return LoadFolder(w, w.dice.Pick(saved));
}

// A folder no save wrote: the dialog does not list it and stays, and the
// room is as it was.
inline bool LoadUnknown(RoomWalk& w) {
    std::vector<std::string> unknown = {kNeverSaved};
    for (const std::string& f : kFolders)
        if (!fs::is_directory(*w.folder / ("levels/" + f))) unknown.push_back(f);
    const std::string room = w.roomJson();
    const std::string levelFolder = w.editor->m_levelFolder;
    if (LoadFolder(w, w.dice.Pick(unknown))) {
        w.Fail("a folder no save wrote was loaded");
        return false;
    }
    if (w.roomJson() != room || w.editor->m_levelFolder != levelFolder)
        w.Fail("a load of a folder no save wrote changed the room");
    return !w.failed;
}

// The file column's test icon; whether a test play ran. It runs the saved
// level, which must start in the saved room, and the editor comes back
// with its room, history and folder as they were.
inline bool TestIcon(RoomWalk& w) {
    const size_t started = w.host->started.size();
    const bool canPlay = w.editor->p_CanTestPlay();
    const std::string room = w.roomJson();
    const std::deque<std::string> history = w.editor->m_undo->m_snapshots;
    const int32_t cursor = w.editor->m_undo->m_cursor;
    const std::string levelFolder = w.editor->m_levelFolder;
    w.OpenFileColumn();
    w.Click(w.icon(c_MapEditWindow::m_ICON_TEST), "the test icon");
    if (w.host->started.size() == started) {
        if (canPlay) w.Fail("the test icon started no test play of a saved room with a start marker");
        return false;
    }
    if (!canPlay) {
        w.Fail("the test icon started a test play of a room it may not play");
        return false;
    }
    const std::string level = w.host->started.back();
    w.Say("test play of '" + level + "' and back");
    if (w.host->pushed.empty() || w.host->pushed.back() != w.editor) {
        w.Fail("test play did not keep the editor to come back to");
        return false;
    }
    // The application makes the level's screen current until the level ends.
    w.editor->m_active = false;
    const PlayRun run = w.PlaySavedLevel(level);
    w.editor->m_active = true;
    w.host->pushed.pop_back();
    w.CheckTestPlay(run, levelFolder);
    if (w.roomJson() != room) w.Fail("the room changed over the test play");
    if (w.editor->m_undo->m_snapshots != history || w.editor->m_undo->m_cursor != cursor)
        w.Fail("the history changed over the test play");
    if (w.editor->m_levelFolder != levelFolder) w.Fail("the level folder changed over the test play");
    return !w.failed;
}

// A start marker placed and the room saved where it lacks them, then the
// test icon.
inline bool TestPlay(RoomWalk& w) {
    for (int32_t i = 0; i < kTries && !w.model().p_GetMarker(c_MapEditWindow::m_START_MARKER) && !w.failed; ++i) {
        w.NameMarker(c_MapEditWindow::m_START_MARKER, true);
        w.GestureAt(w.PickPlace({{Aim::Site, 1}}), kHostKeyLmb, w.dice.AnyGesture());
        w.step();
    }
    for (int32_t i = 0; i < kTries && !w.editor->m_saved && !w.failed; ++i) {
        w.SaveAs(w.dice.Pick(kFolders));
        w.step();
    }
    if (w.failed) return false;
    return TestIcon(w);
}

// The test icon of a room it may not play (unsaved, after the walls are
// flipped where it could): no test play starts.
inline bool TestRefused(RoomWalk& w) {
    if (w.editor->p_CanTestPlay()) {
        Walls(w);
        w.step();
    }
    if (w.editor->p_CanTestPlay()) return false;
    const size_t started = w.host->started.size();
    TestIcon(w);
    return !w.failed && w.host->started.size() == started;
}

inline bool Regenerate(RoomWalk& w) {
    w.OpenFileColumn();
    w.Click(w.icon(c_MapEditWindow::m_ICON_BURN), "the new room icon");
    return true;
}

inline bool Resize(RoomWalk& w) {
    const bool width = w.dice.Chance(50);
    const Ref<c_ZelGuiSlider> slider = w.editor->m_sizeSliders[width ? 0 : 1];
    w.Say(std::string("hover the ") + (width ? "width" : "height") + " icon");
    w.mouseAtScreen(w.centreOf(w.icon(width ? c_MapEditWindow::m_ICON_WIDTH : c_MapEditWindow::m_ICON_HEIGHT)));
    w.step();
    if (slider->m_dotIcons.empty()) return false;
    // The three smallest sizes: a room of 56 tiles a side costs a run more
    // than it shows.
    const int32_t i = w.dice.Below(std::min<int32_t>(3, static_cast<int32_t>(slider->m_dotIcons.size())));
    w.Say("move to dot " + std::to_string(i + 1));
    w.mouseAtScreen(w.centreOf(slider->m_dotIcons[static_cast<size_t>(i)]));
    w.step();
    w.Say("click");
    w.click();
    return true;
}

inline bool View(RoomWalk& w) {
    const int32_t way = w.dice.Below(4);
    if (way == 0 || way == 1) {
        const int32_t key = way == 0 ? kKeyPadMinus : kKeyPadPlus;
        const int32_t updates = 1 + w.dice.Below(8);
        w.Say("hold " + KeyName(key) + " for " + std::to_string(updates) + " updates");
        w.down(key);
        w.steps(updates);
        w.up(key);
    } else if (way == 2) {
        const Place p = w.PickPlace({{Aim::Open, 1}});
        const int32_t wheel = w.dice.Chance(50) ? -1 - w.dice.Below(3) : 1 + w.dice.Below(3);
        w.Say("wheel " + std::to_string(wheel) + " at " + w.Where(p));
        bb_input_device->m_mouseZ += static_cast<float>(wheel);
        w.step();
    } else {
        const int32_t keys[] = {'W', 'A', 'S', 'D'};
        const int32_t key = keys[w.dice.Below(4)];
        const int32_t updates = 1 + w.dice.Below(10);
        w.Say("hold " + KeyName(key) + " for " + std::to_string(updates) + " updates");
        if (w.editor->p_TypingMarkerName()) {
            w.Say("press Tab");
            w.Press(kKeyTab);
        }
        w.down(key);
        w.steps(updates);
        w.up(key);
    }
    return true;
}

inline bool LeaveNo(RoomWalk& w) {
    if (w.dice.Chance(50)) {
        w.Say("press Escape");
        w.Press(kKeyEscape);
    } else {
        w.OpenFileColumn();
        w.Click(w.icon(c_MapEditWindow::m_ICON_HOME), "the home icon");
    }
    if (w.editor->m_currentModal != w.editor->m_confirmModal) {
        w.Fail("the leave question was not asked");
        return false;
    }
    if (w.dice.Chance(50)) {
        w.Say("press Escape (no)");
        w.Press(kKeyEscape);
    } else {
        w.steps(RoomWalk::kFadeIn);
        w.Click(w.editor->m_confirmModal->m_noButton, "No");
    }
    w.step();
    if (w.editor->m_endRequested) w.Fail("a no to the leave question ended the editor");
    return !w.failed;
}

}  // namespace vt_test::room_walk
