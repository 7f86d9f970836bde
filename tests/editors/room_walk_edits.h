// The room walk's actions with the editing tools (the walk is room_walk.h):
// terrain strokes and brush sizes, cells, drags and points of the tile tool,
// marker names, markers placed and removed, water current paths, drags and
// removals, creatures chosen, placed and removed, objects chosen, placed
// and removed, stamps ticked, the walls flipped and the cell mesh remade.
// Each tells whether it did what it is for.
#pragma once

#include <string>
#include <vector>

#include "tests/editors/room_walk.h"

namespace vt_test::room_walk {

// ---------------------------------------------------------------- terrain and tiles

inline bool TerrainStroke(RoomWalk& w) {
    // The tool is chosen first in each action, because places, buttons and widgets used afterwards
    // belong to the tool in hand.
    w.UseTerrain();
    const Place p = w.PickPlace(
        {{Aim::Open, 4}, {Aim::Site, 2}, {Aim::Edge, 4}, {Aim::Corner, 2}, {Aim::NearPoint, 1}, {Aim::Outside, 1}});
    // The radius is noted before the stroke, so the walk's record tells how wide the brush was
    // when the gesture began.
    w.Say("brush " + std::to_string(w.editor->m_terrainTool->m_brushRadius));
    w.GestureAt(p, w.AnyButton(), w.dice.AnyGesture());
    return true;
}

inline bool BrushSize(RoomWalk& w) {
    w.UseTerrain();
    const auto& dots = w.editor->m_terrainTool->m_brushSlider->m_dotIcons;
    if (dots.empty()) return false;
    // Below(n) yields 0 to n - 1, so the draw is a valid index once the empty slider has been
    // turned away. The spoken number counts from one: index 0 is "brush dot 1".
    const int32_t i = w.dice.Below(static_cast<int32_t>(dots.size()));
    w.Click(dots[static_cast<size_t>(i)], "brush dot " + std::to_string(i + 1));
    return true;
}

inline bool TileCell(RoomWalk& w) {
    w.UseTiles();
    // Either cell mode will do here. The third mode, points, is left to TilePoint.
    w.TileMode({c_MapToolTile::m_MODE_SOLID, c_MapToolTile::m_MODE_BACKGROUND});
    const Place p = w.PickPlace({{Aim::Site, 5}, {Aim::Open, 3}, {Aim::Edge, 2}, {Aim::BorderSite, 1}});
    w.GestureAt(p, w.AnyButton(), w.dice.AnyGesture());
    return true;
}

inline bool TileDrag(RoomWalk& w) {
    w.UseTiles();
    w.TileMode({c_MapToolTile::m_MODE_SOLID, c_MapToolTile::m_MODE_BACKGROUND});
    std::vector<Place> path;
    // Two to five places, as Below(4) yields 0 to 3: a drag needs at least a start and an end.
    const int32_t n = 2 + w.dice.Below(4);
    for (int32_t i = 0; i < n; ++i) path.push_back(w.PickPlace({{Aim::Site, 3}, {Aim::Open, 3}, {Aim::Edge, 1}}));
    w.DragThrough(path, w.AnyButton());
    return true;
}

inline bool TileModeChange(RoomWalk& w) {
    w.UseTiles();
    // Tab is pressed only while no marker name is being typed, and then in 30 of 100 cases. While
    // a name is typed the test stops at its first half, so the dice are not thrown for it and the
    // mode is changed through TileMode.
    if (!w.editor->p_TypingMarkerName() && w.dice.Chance(30)) {
        w.Say("press Tab");
        w.Press(kKeyTab);
    } else {
        const int32_t mode = w.editor->m_tileTool->p_Mode();
        // The modes are 0, 1 and 2, and the present one is left out so that the walk asks for a
        // real change: from mode 1 the choice is 0 or 2.
        std::vector<int32_t> others;
        for (int32_t m = 0; m < 3; ++m)
            if (m != mode) others.push_back(m);
        w.TileMode(others);
    }
    return true;
}

inline bool TilePoint(RoomWalk& w) {
    w.UseTiles();
    w.TileMode({c_MapToolTile::m_MODE_POINTS});
    const Place p =
        w.PickPlace({{Aim::Open, 3}, {Aim::NearPoint, 3}, {Aim::Site, 2}, {Aim::Edge, 2}, {Aim::Corner, 1}});
    w.GestureAt(p, w.AnyButton(), w.dice.AnyGesture());
    return true;
}

// ---------------------------------------------------------------- markers and currents

inline bool MarkerName(RoomWalk& w) {
    w.NameMarker(w.dice.Pick(kMarkerNames), w.dice.Chance(50));
    return true;
}

inline bool MarkerPlace(RoomWalk& w) {
    w.UseMarkers();
    // A place that already holds a marker is among the aims, so placing one over another is tried
    // too.
    const Place p = w.PickPlace({{Aim::Site, 6}, {Aim::Open, 2}, {Aim::Marker, 1}, {Aim::Edge, 1}});
    w.GestureAt(p, kHostKeyLmb, w.dice.AnyGesture());
    return true;
}

inline bool MarkerRemove(RoomWalk& w) {
    w.UseMarkers();
    const Place p = w.PickPlace({{Aim::Marker, 6}, {Aim::Site, 2}});
    // The same tool removes with the right button what MarkerPlace puts down with the left one.
    // The aim at a site lets the click also fall where no marker need be.
    w.GestureAt(p, kHostKeyRmb, w.dice.AnyGesture());
    return true;
}

inline bool CurrentClicks(RoomWalk& w) {
    w.UseCurrents();
    const int32_t n = 1 + w.dice.Below(4);
    // One to four points, each picked after the one before it was made, so a later pick can aim at
    // a point of this same round. The round ends early once the walk has failed.
    for (int32_t i = 0; i < n && !w.failed; ++i) {
        const Place p = w.PickPlace({{Aim::Open, 6}, {Aim::Site, 1}, {Aim::Edge, 1}, {Aim::CurrentPoint, 1}});
        if (w.dice.Chance(30)) {
            // Click and hold: the new point sized by the drag.
            const float angle = w.dice.Between(0, 6.2831853f), r = w.dice.Between(4, 60);
            // The drag ends r away from its start in the direction of the angle, in room units:
            // from (100, 50) with angle 0 and r 20 it ends at (120, 50). With r at least 4, the
            // two places differ.
            const Place to{c_Vector2(p.room.p_x() + std::cos(angle) * r, p.room.p_y() + std::sin(angle) * r),
                           "dragged " + Whole(r) + " away"};
            w.DragThrough({p, to}, kHostKeyLmb);
        } else {
            w.GestureAt(p, kHostKeyLmb, w.dice.AnyGesture());
        }
    }
    return true;
}

inline bool CurrentDrag(RoomWalk& w) {
    w.UseCurrents();
    // Both ends are picked before the drag starts, so the target is chosen from the path as it
    // stood then. It may be another point of the path, which tries dropping one point onto
    // another.
    const Place from = w.PickPlace({{Aim::CurrentPoint, 5}, {Aim::CurrentRim, 4}, {Aim::Open, 1}});
    const Place to = w.PickPlace({{Aim::Open, 4}, {Aim::CurrentPoint, 1}, {Aim::Edge, 1}});
    w.DragThrough({from, to}, kHostKeyLmb);
    return true;
}

inline bool CurrentRemove(RoomWalk& w) {
    w.UseCurrents();
    const Place p = w.PickPlace({{Aim::CurrentPoint, 8}, {Aim::Open, 1}});
    w.GestureAt(p, kHostKeyRmb, w.dice.AnyGesture());
    return true;
}

// ---------------------------------------------------------------- creatures and objects

// The creature dialog opened by the creature button: left at once now and
// then, else a creature's name typed (the last one of no file) and taken.
inline bool CreatureChoose(RoomWalk& w) {
    w.UseCreatures();
    w.Click(w.editor->m_creaturesTool->m_selectButton, "the creature button");
    // The creature button uses the same file dialog as the level loads, so it is recognised by
    // being the current modal. Without it the name below would be typed into nothing, hence the
    // failure and the early end.
    if (w.editor->m_currentModal != w.editor->m_fileDialog) {
        w.Fail("the creature dialog did not open");
        return false;
    }
    if (w.dice.Chance(15)) {
        w.LeaveDialogIfOpen();
        return true;
    }
    const std::string creature = w.dice.Pick(kCreatures);
    w.NameInDialog(w.editor->m_fileDialog, creature);
    // The flag tells AcceptDialog whether the name should be taken: true for each creature but the
    // last, which has no file.
    w.AcceptDialog(w.editor->m_fileDialog, creature != kCreatures.back());
    w.steps(2);
    // A refused name leaves the dialog standing, and an open modal would get in the way of the
    // walk's next action, so it is closed here if it is still there.
    w.LeaveDialogIfOpen();
    return true;
}

inline bool CreatureEgg(RoomWalk& w) {
    w.UseCreatures();
    w.Click(w.editor->m_creaturesTool->m_eggCheckbox, "the egg box");
    return true;
}

inline bool CreaturePlace(RoomWalk& w) {
    w.UseCreatures();
    const Place p = w.PickPlace({{Aim::Open, 6}, {Aim::Site, 2}, {Aim::Edge, 1}});
    w.GestureAt(p, kHostKeyLmb, w.dice.AnyGesture());
    return true;
}

inline bool CreatureRemove(RoomWalk& w) {
    w.UseCreatures();
    const Place p = w.PickPlace({{Aim::Creature, 8}, {Aim::Open, 1}});
    w.GestureAt(p, kHostKeyRmb, w.dice.AnyGesture());
    return true;
}

inline bool ObjectChoose(RoomWalk& w) {
    w.UseObjects();
    c_MapToolObjects& tool = *w.editor->m_objectsTool;
    if (tool.m_tilesetBar->m_icons.empty()) return false;
    const Ref<c_ZelGuiElement> letter = w.dice.Pick(tool.m_tilesetBar->m_icons);
    w.Click(letter, "the tileset '" + letter->m_tag + "'");
    // The batch bar belongs to the tileset just clicked, so the fade is waited out and the
    // selected tileset is read only afterwards.
    w.steps(RoomWalk::kFadeIn);
    const auto bar = tool.m_batchBars.find(tool.p_SelectedTileset());
    // A tileset without a bar or with an empty one still counts as done, since the tileset itself
    // was chosen. Only a tool with no tilesets at all gives false.
    if (bar == tool.m_batchBars.end() || bar->second->m_icons.empty()) return true;
    const Ref<c_ZelGuiElement> batch = w.dice.Pick(bar->second->m_icons);
    w.Click(batch, "the batch '" + batch->m_tag + "'");
    return true;
}

inline bool ObjectPlace(RoomWalk& w) {
    w.UseObjects();
    const Place p = w.PickPlace({{Aim::Open, 6}, {Aim::Site, 2}, {Aim::Edge, 1}, {Aim::Object, 1}});
    w.GestureAt(p, kHostKeyLmb, w.dice.AnyGesture());
    return true;
}

inline bool ObjectRemove(RoomWalk& w) {
    w.UseObjects();
    const Place p = w.PickPlace({{Aim::Object, 8}, {Aim::Open, 1}});
    w.GestureAt(p, kHostKeyRmb, w.dice.AnyGesture());
    return true;
}

// ---------------------------------------------------------------- stamps, walls and the mesh

inline bool StampToggle(RoomWalk& w) {
    w.UseStamps();
    c_MapToolStamps& tool = *w.editor->m_stampsTool;
    if (tool.m_stampList->m_entries.empty()) return false;
    const int32_t i = w.dice.Below(static_cast<int32_t>(tool.m_stampList->m_entries.size()));
    const Ref<c_ZelGuiLabel>& entry = tool.m_stampList->m_entries[static_cast<size_t>(i)];
    // A stamp is clicked on its box or on its name, half and half. An entry whose index lies past
    // the end of the boxes is clicked on its name.
    if (w.dice.Chance(50) && static_cast<size_t>(i) < tool.m_checkboxes.size())
        w.Click(tool.m_checkboxes[static_cast<size_t>(i)], "the box of stamp '" + entry->m_text + "'");
    else w.Click(entry, "the stamp '" + entry->m_text + "'");
    return true;
}

inline bool StampsIcon(RoomWalk& w) {
    w.Click(w.icon(c_MapEditWindow::m_ICON_STAMPS), "the stamps icon");
    w.steps(RoomWalk::kFadeIn);
    return true;
}

inline bool Walls(RoomWalk& w) {
    // X is pressed only while no marker name is typed, else the icon is clicked. TestRefused calls
    // this to turn a playable room into one that may not be tested, so both ways have to flip the
    // walls.
    if (!w.editor->p_TypingMarkerName() && w.dice.Chance(60)) {
        w.Say("press X");
        w.Press(c_MapEditWindow::m_KEY_X);
    } else {
        w.Click(w.icon(c_MapEditWindow::m_ICON_ENCLOSED), "the walls icon");
    }
    return true;
}

inline bool Remesh(RoomWalk& w) {
    // The result tells only that the key was pressed; the new mesh is not looked at here.
    w.Say("press Space");
    w.Press(kKeySpace);
    return true;
}

}  // namespace vt_test::room_walk
