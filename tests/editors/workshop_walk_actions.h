// The workshop walk's actions (the walk is workshop_walk.h, its run and
// the table of its kinds test_workshop_random.cpp): body and brain tool
// actions through the tools' own input, undo and redo, live round trips
// (stopped, caught by the level's beacon, taken out of the dish, killed),
// saves, loads, dialogs and quits. Each aims at the points that matter,
// tells what it did in the player's words and whether it did what it is
// for (a muscle made, a limb carried and put down); the roads of edits
// held while a carry or a quit ends them are in workshop_walk_held.h.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/editors/workshop_walk.h"

namespace vt_test::walk {

// The states an action is taken in.
inline bool editing(WorkshopWalk& w) { return !w.live() && !w.modalOpen() && w.player(); }
inline bool editingBody(WorkshopWalk& w) { return editing(w) && !w.brainFocused(); }
inline bool brainShown(WorkshopWalk& w) { return !w.modalOpen() && w.player() && w.brainFocused() && w.ganglion(); }
inline bool anyState(WorkshopWalk& w) { return !w.modalOpen(); }
inline bool isLive(WorkshopWalk& w) { return w.live() && !w.modalOpen(); }
inline bool isLiveWithCreature(WorkshopWalk& w) { return isLive(w) && w.player(); }
// The states an action reaches on its own, as a player does: the brain
// view by its button, play by Space.
inline bool brainReachable(WorkshopWalk& w) { return brainShown(w) || editing(w); }
inline bool liveReachable(WorkshopWalk& w) { return isLive(w) || editing(w); }
inline bool liveWithCreatureReachable(WorkshopWalk& w) { return isLiveWithCreature(w) || editing(w); }
// In the brain view, opened where it is not; whether it shows.
inline bool inBrain(WorkshopWalk& w) {
    if (!brainShown(w)) w.openBrain();
    return brainShown(w);
}

inline bool category(WorkshopWalk& w) {
    w.chooseCategory(w.dice.Below(c_BodyWindow::m_CATEGORIES + 1));
    return true;
}

// A limb of the palette taken and put on the creature by a click or by a
// drag that aims it.
inline bool paletteLimb(WorkshopWalk& w) {
    w.takeLimbTool();
    const int32_t index = w.body().m_category;
    if (index < 0 || index >= c_BodyWindow::m_CATEGORIES) return false;
    const Ref<c_ZelGuiMenubar>& menu = w.body().m_subMenus[index];
    if (menu->m_icons.empty()) return false;
    const Ref<c_ZelGuiElement> icon = w.dice.Pick(menu->m_icons);
    w.clickOn(w.widgetPlace(icon, "the palette limb '" + icon->m_tag + "'"));
    const size_t before = w.player()->m_branches.size();
    const WorkshopWalk::Place where = w.bodyPlace();
    // Ctrl held takes the limb off the grid and aims it freely.
    const bool ctrl = w.dice.Chance(20);
    if (ctrl) {
        w.holdKey(kKeyControl, true);
        w.note("Ctrl held");
    }
    if (w.dice.Chance(50)) {
        w.clickOn(where);
    } else {
        const float angle = w.dice.Between(0, 6.2831853f), reach = w.dice.Between(20, 60);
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
    return w.player() && w.player()->m_branches.size() > before;
}

// A limb of the creature pressed, carried to another place and let go
// there; whether it was carried.
inline bool carryLimb(WorkshopWalk& w) {
    w.takeLimbToolOrNone();
    const std::vector<c_Branch*> limbs = w.limbRoots();
    if (limbs.empty()) return false;
    std::vector<WorkshopWalk::Place> path;
    if (w.dice.Chance(50)) path.push_back(w.inWater());
    path.push_back(w.bodyPlace());
    const bool carried = w.pickUp(w.dice.Pick(limbs), path);
    w.letGo();
    return carried;
}

// A click on a part under whatever tool is in hand.
inline bool clickPart(WorkshopWalk& w) {
    const std::vector<c_Branch*> all = w.parts();
    if (all.empty()) return false;
    w.clickOn(w.onPart(w.dice.Pick(all)));
    return true;
}

inline bool clickWater(WorkshopWalk& w) {
    w.clickOn(w.inWater(), w.dice.Chance(30) ? WorkshopWalk::kRight : WorkshopWalk::kLeft);
    return true;
}

// A right click on a part: the delete tool takes it off.
inline bool deletePart(WorkshopWalk& w) {
    const std::vector<c_Branch*> all = w.parts();
    if (all.empty()) return false;
    w.clickOn(w.onPart(w.dice.Pick(all)), WorkshopWalk::kRight);
    return true;
}

// A muscle swiped from one mark across the marks of other parts; now and
// then released on its first mark, which leaves click mode for the next.
inline bool swipeMuscle(WorkshopWalk& w) {
    if (w.body().m_activeTool != w.body().m_muscleTool.get()) w.chooseCategory(c_BodyWindow::m_CATEGORIES);
    const std::vector<WorkshopWalk::Mark> all = w.marks();
    if (all.size() < 2) return false;
    const size_t before = w.player()->m_muscles.size();
    std::vector<WorkshopWalk::Place> path = {w.onMark(w.dice.Pick(all))};
    const int32_t more = 1 + w.dice.Below(3);
    for (int32_t i = 0; i < more; ++i) path.push_back(w.onMark(w.dice.Pick(all)));
    if (w.dice.Chance(20)) path.push_back(path.front());
    w.dragThrough(path);
    return w.muscleMade(before);
}

// A muscle made by clicks on marks, ended by a click off the body or not.
inline bool clickMuscle(WorkshopWalk& w) {
    if (w.body().m_activeTool != w.body().m_muscleTool.get()) w.chooseCategory(c_BodyWindow::m_CATEGORIES);
    const std::vector<WorkshopWalk::Mark> all = w.marks();
    if (all.size() < 2) return false;
    const size_t before = w.player()->m_muscles.size();
    const int32_t clicks = 2 + w.dice.Below(3);
    for (int32_t i = 0; i < clicks; ++i) w.clickOn(w.onMark(w.dice.Pick(all)));
    if (w.dice.Chance(70)) w.clickOn(w.inWater());
    return w.muscleMade(before);
}

// A stroke of paint across parts, in a colour and brush chosen or not.
inline bool paint(WorkshopWalk& w) {
    w.takeColourTool(c_BodyToolColor::m_MODE_PAINT);
    c_BodyToolColor& colour = *w.body().m_colorTool;
    if (w.dice.Chance(50) && !colour.m_colorMenu->m_icons.empty()) {
        w.waitShown(colour.m_colorMenu);
        w.clickOn(w.widgetPlace(w.dice.Pick(colour.m_colorMenu->m_icons), "a colour swatch"));
    }
    if (w.dice.Chance(30) && !colour.m_brushMenu->m_icons.empty()) {
        w.waitShown(colour.m_brushMenu);
        w.clickOn(w.widgetPlace(w.dice.Pick(colour.m_brushMenu->m_icons), "a brush size"));
    }
    const std::vector<c_Branch*> all = w.parts();
    if (all.empty()) return false;
    if (w.dice.Chance(30)) {
        w.clickOn(w.onPart(w.dice.Pick(all)));
        return false;
    }
    std::vector<WorkshopWalk::Place> path;
    const int32_t n = 2 + w.dice.Below(3);
    for (int32_t i = 0; i < n; ++i) path.push_back(w.onPart(w.dice.Pick(all)));
    w.dragThrough(path);
    return true;
}

// A light put on a part.
inline bool light(WorkshopWalk& w) {
    w.takeColourTool(c_BodyToolColor::m_MODE_LIGHTS);
    c_BodyToolColor& colour = *w.body().m_colorTool;
    if (w.dice.Chance(30) && !colour.m_brushMenu->m_icons.empty()) {
        w.waitShown(colour.m_brushMenu);
        w.clickOn(w.widgetPlace(w.dice.Pick(colour.m_brushMenu->m_icons), "a light size"));
    }
    const std::vector<c_Branch*> all = w.parts();
    if (all.empty()) return false;
    w.clickOn(w.onPart(w.dice.Pick(all)));
    return true;
}

inline bool symmetry(WorkshopWalk& w) {
    if (w.dice.Chance(50)) w.key(c_EditorControlsMenu::m_KEY_SYMMETRY, "X");
    else w.clickOn(w.widgetPlace(w.nav().m_editorControls->m_symmetryIcon, "the symmetry icon"));
    return true;
}

inline bool brainButton(WorkshopWalk& w) {
    w.clickOn(w.widgetPlace(w.brain().m_brainIcon, "the Brain button"));
    w.ticks(10);
    return true;
}

// A cell type of the palette chosen and painted on a tile (an empty one
// mostly, else over a neuron).
inline bool paintCell(WorkshopWalk& w) {
    w.openBrain();
    if (!w.brain().p_PaletteOpen() || w.brain().m_paletteIcons.empty()) return false;
    const Ref<c_ZelGuiSVG> icon = w.dice.Pick(w.brain().m_paletteIcons);
    w.clickOn(w.widgetPlace(icon, "the cell '" + icon->m_tag + "'"));
    const std::vector<Ref<c_HexTile>> empty = w.tiles(false), somata = w.somaTiles();
    if (!somata.empty() && (empty.empty() || w.dice.Chance(25))) w.clickOn(w.onTile(w.dice.Pick(somata)));
    else if (!empty.empty()) w.clickOn(w.onTile(w.dice.Pick(empty)));
    else return false;
    return true;
}

inline bool clickTile(WorkshopWalk& w) {
    if (!inBrain(w)) return false;
    const Ref<c_HexTile> t = w.anyTile();
    if (!t) return false;
    w.clickOn(w.onTile(t));
    return true;
}

// A neurite grown from a neuron across tiles to another tile.
inline bool connect(WorkshopWalk& w) {
    if (!inBrain(w)) return false;
    if (w.somaTiles().empty()) paintCell(w);
    const std::vector<Ref<c_HexTile>> somata = w.somaTiles();
    if (somata.empty()) return false;
    std::vector<WorkshopWalk::Place> path = {w.onTile(w.dice.Pick(somata))};
    const int32_t n = 1 + w.dice.Below(3);
    for (int32_t i = 0; i < n; ++i)
        if (Ref<c_HexTile> t = w.anyTile()) path.push_back(w.onTile(t));
    w.dragThrough(path);
    return true;
}

// A neuron dragged to another tile with Ctrl held.
inline bool moveNeuron(WorkshopWalk& w) {
    if (!inBrain(w)) return false;
    if (w.somaTiles().empty()) paintCell(w);
    const std::vector<Ref<c_HexTile>> somata = w.somaTiles(), empty = w.tiles(false);
    if (somata.empty() || empty.empty()) return false;
    w.holdKey(kKeyControl, true);
    w.tick();
    w.note("Ctrl held");
    w.dragThrough({w.onTile(w.dice.Pick(somata)), w.onTile(w.dice.Pick(empty))});
    w.holdKey(kKeyControl, false);
    w.tick();
    w.note("Ctrl let go");
    return true;
}

inline bool deletePiece(WorkshopWalk& w) {
    if (!inBrain(w)) return false;
    const std::vector<Ref<c_HexTile>> pieces = w.tiles(true);
    if (pieces.empty()) return false;
    w.clickOn(w.onTile(w.dice.Pick(pieces)), WorkshopWalk::kRight);
    return true;
}

// A tool tab of the brain view clicked, then a tile.
inline bool toolTab(WorkshopWalk& w) {
    if (!inBrain(w)) return false;
    c_CircuitWindow& b = w.brain();
    // The tabs of a level where the brain is edited; select and ablate are
    // those of a level where it is not.
    const std::vector<std::pair<c_BrainTool*, const char*>> tools = {
        {b.m_stimulateTool.get(), "stimulate"}, {b.m_moveTool.get(), "move"}, {b.m_connectTool.get(), "connect"}};
    const auto& [tool, name] = w.dice.Pick(tools);
    if (!tool || !tool->m_tab || !tool->m_tab->m_base) return false;
    w.clickOn(w.widgetPlace(tool->m_tab->m_base, std::string("the '") + name + "' tab"));
    return clickTile(w);
}

// A ganglion's icon (or the "+") around the view, clicked or right-clicked.
inline bool ganglionIcon(WorkshopWalk& w) {
    if (!inBrain(w)) return false;
    const std::vector<Ref<c_GanglionIcon>>& icons = w.brain().m_gangliaMenu->m_icons;
    if (icons.empty()) return false;
    const Ref<c_GanglionIcon>& icon = w.dice.Pick(icons);
    w.clickOn(w.widgetPlace(icon->m_button, icon->m_ganglion ? "a ganglion's icon" : "the new ganglion icon"),
              w.dice.Chance(30) ? WorkshopWalk::kRight : WorkshopWalk::kLeft);
    return true;
}

// A neuron selected by a tap, then a mark of its panel clicked: a channel
// of a row (switched off or on), a button of an option's menu or a dot of
// an option's slider; now and then with Shift held.
inline bool neuronPanel(WorkshopWalk& w) {
    if (!inBrain(w)) return false;
    c_CircuitWindow& b = w.brain();
    if (w.somaTiles().empty()) paintCell(w);
    const std::vector<Ref<c_HexTile>> somata = w.somaTiles();
    if (b.m_selectedBits.size() != 1 && !somata.empty()) w.gestureAt(w.onTile(w.dice.Pick(somata)), Gesture::Tap);
    if (b.m_selectedBits.size() != 1 || !b.m_detailPanel) return false;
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
    if (marks.empty()) return false;
    const auto& [mark, what] = w.dice.Pick(marks);
    const bool shift = w.dice.Chance(20);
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
    return true;
}

inline bool brainKey(WorkshopWalk& w) {
    if (!inBrain(w)) return false;
    switch (w.dice.Below(4)) {
    case 0: w.key(kKeyEscape, "Escape"); break;
    case 1: w.key(kKeyDelete, "Delete"); break;
    case 2: w.key(c_BrainToolStimulate::m_KEY_Z, "Z"); break;
    default: w.key(kKeyTab, "Tab"); break;
    }
    return true;
}

inline bool undo(WorkshopWalk& w) {
    if (w.dice.Chance(50)) w.chord({kKeyControl, c_EditorControlsMenu::m_KEY_UNDO}, "Ctrl+Z");
    else w.clickOn(w.widgetPlace(w.nav().m_editorControls->m_undoIcon, "the undo icon"));
    w.ticks(2);
    return true;
}

inline bool redo(WorkshopWalk& w) {
    if (w.dice.Chance(50)) w.chord({kKeyControl, kKeyShift, c_EditorControlsMenu::m_KEY_UNDO}, "Ctrl+Shift+Z");
    else w.clickOn(w.widgetPlace(w.nav().m_editorControls->m_redoIcon, "the redo icon"));
    w.ticks(2);
    return true;
}

// Going live by Space or the play icon.
inline bool goLive(WorkshopWalk& w) {
    const std::string had = w.playerHas();
    if (w.dice.Chance(60)) w.key(kKeySpace, "Space");
    else w.clickOn(w.widgetPlace(w.nav().m_playPauseMenu->m_playIcon, "the play icon"));
    w.expectKeptGoingLive(had);
    // A creature of too few parts stays in the workshop.
    const bool wentLive = w.live();
    if (!wentLive) w.note("still editing");
    w.ticks(2 + w.dice.Below(20));
    return wentLive;
}

// Live, gone live where the creature is in the workshop (a fin put on a
// creature of too few parts to play); whether it plays.
inline bool intoPlay(WorkshopWalk& w) {
    if (!w.live()) goLive(w);
    if (!w.live() && editing(w)) {
        w.leaveBrain();
        if (editingBody(w) && w.putOn(WorkshopWalk::kBasic, "fin")) goLive(w);
    }
    return isLive(w);
}

// Play goes on, its speed changed or not; an undo asked for while live
// does nothing.
inline bool whileLive(WorkshopWalk& w) {
    if (!intoPlay(w)) return false;
    switch (w.dice.Below(5)) {
    case 0: w.key(c_TimeMenu::m_KEY_SLOWER, "["); break;
    case 1: w.key(c_TimeMenu::m_KEY_FASTER, "]"); break;
    case 2: w.chord({kKeyControl, c_EditorControlsMenu::m_KEY_UNDO}, "Ctrl+Z"); break;
    default: break;
    }
    if (w.game->m_dish->p_TimeModifier() <= 0 && w.dice.Chance(50)) w.key(kKeyEnter, "Enter");
    const int32_t n = 5 + w.dice.Below(40);
    w.ticks(n);
    w.note(std::to_string(n) + " updates of play");
    return true;
}

// Updates a beacon's catch may take: its beam reaches out, then the caught
// creature dies 1.7 seconds later.
inline constexpr int kCatchUpdates = 150;

// Back to editing by Space, Escape (outside the brain view, where it
// leaves the view) or the stop icon.
inline bool stopPlay(WorkshopWalk& w) {
    const int32_t stop = w.dice.Below(3);
    if (stop == 0) w.key(kKeySpace, "Space");
    else if (stop == 1 && !w.brainFocused()) w.key(kKeyEscape, "Escape");
    else w.clickOn(w.widgetPlace(w.nav().m_playPauseMenu->m_playIcon, "the stop icon"));
    w.ticks(3);
    return true;
}

// Going live and straight back.
inline bool stopped(WorkshopWalk& w) {
    if (!intoPlay(w)) return false;
    return stopPlay(w);
}

// The level's beacon catches the creature, then the player stops play.
inline bool caught(WorkshopWalk& w) {
    if (!intoPlay(w) || !w.player()) return false;
    w.game->m_level->m_variables["act"] = "catch";
    int updates = 0;
    for (; updates < kCatchUpdates && w.player(); ++updates) w.tick();
    const bool caughtIt = !w.player();
    w.note(caughtIt ? "the level's beacon catches the creature in " + std::to_string(updates) + " updates"
                    : "the level's beacon reaches for the creature, which is still free after " +
                          std::to_string(updates) + " updates");
    stopPlay(w);
    return caughtIt;
}

// The level kills every creature, then the player stops play.
inline bool killed(WorkshopWalk& w) {
    if (!intoPlay(w)) return false;
    w.game->m_level->m_variables["act"] = "kill";
    w.note("the level kills every creature");
    w.ticks(2);
    stopPlay(w);
    return true;
}

// The creature leaves the dish (as a level's script may take it), then the
// player stops play.
inline bool takenOut(WorkshopWalk& w) {
    if (!intoPlay(w) || !w.player()) return false;
    if (c_Creature* c = w.player()) w.game->m_dish->p_RemoveCreature(bb_Self(c));
    w.note("the creature is taken out of the dish");
    w.tick();
    stopPlay(w);
    return true;
}

// The file dialog's question (an overwrite, a load over a creature in no
// file) answered, mostly yes.
inline void answerTheDialog(WorkshopWalk& w, c_FileModal& dialog) {
    if (!dialog.m_confirm->m_active) return;
    w.ticks(10);
    const bool yes = w.dice.Chance(80);
    const Ref<c_ZelGuiShape>& button = yes ? dialog.m_confirm->m_yesButton : dialog.m_confirm->m_noButton;
    w.clickOn(w.widgetPlace(button, yes ? "YES" : "NO"));
}

// The creature saved under one of a few names, an overwrite confirmed or
// refused.
inline bool save(WorkshopWalk& w) {
    w.openFileDialog();
    c_FileModal& dialog = *w.nav().m_fileDialog;
    if (!dialog.m_active) return false;
    if (dialog.m_selector->m_modeToggle->m_state != c_FileModal::m_STATE_SAVE) w.key(kKeyTab, "Tab");
    w.typeText(w.dice.Pick(WorkshopWalk::kSaveNames));
    if (w.dice.Chance(70)) w.key(kKeyEnter, "Enter");
    else w.clickOn(w.widgetPlace(dialog.m_selector->m_enterButton, "the dialog's enter button"));
    answerTheDialog(w, dialog);
    w.closeDialogs();
    w.ticks(2);
    return true;
}

// A creature loaded: one the walk saved or a shipped one; over a creature
// in no file the load asked about and confirmed or refused.
inline bool load(WorkshopWalk& w) {
    w.openFileDialog();
    c_FileModal& dialog = *w.nav().m_fileDialog;
    if (!dialog.m_active) return false;
    if (dialog.m_selector->m_modeToggle->m_state != c_FileModal::m_STATE_LOAD) w.key(kKeyTab, "Tab");
    w.typeText(w.dice.Chance(50) ? w.dice.Pick(WorkshopWalk::kSaveNames) : w.dice.Pick(WorkshopWalk::kShipped));
    w.key(kKeyEnter, "Enter");
    answerTheDialog(w, dialog);
    w.closeDialogs();
    w.ticks(3);
    return true;
}

// A dialog or panel opened and closed again.
inline bool dialog(WorkshopWalk& w) {
    c_NaviMenu& n = w.nav();
    switch (w.dice.Below(6)) {
    case 0:
        w.openFileMenu();
        w.waitShown(n.m_hamburgerMenu->m_optionsIcon);
        w.clickOn(w.widgetPlace(n.m_hamburgerMenu->m_optionsIcon, "the options icon"));
        w.ticks(10);
        // Escape leaves the options open; only their close button closes them.
        if (w.dice.Chance(30)) w.key(kKeyEscape, "Escape");
        break;
    case 1:
        if (w.brainFocused()) w.key(kKeyEscape, "Escape");
        w.key(kKeyEscape, "Escape");
        w.ticks(10);
        if (w.game->m_confirmModal->m_active) {
            if (w.dice.Chance(50)) w.key(kKeyEscape, "Escape");
            else w.clickOn(w.widgetPlace(w.game->m_confirmModal->m_noButton, "NO"));
        }
        break;
    case 2:
        w.openFileDialog();
        w.ticks(5);
        if (w.dice.Chance(50) || !n.m_fileDialog->m_selector->m_closeButton) w.key(kKeyEscape, "Escape");
        else w.clickOn(w.widgetPlace(n.m_fileDialog->m_selector->m_closeButton, "the dialog's close button"));
        break;
    case 3:
        w.key(c_HamburgerMenu::m_KEY_PATTERNS, "H");
        w.ticks(10);
        w.key(w.dice.Chance(50) ? kKeyEscape : c_HamburgerMenu::m_KEY_PATTERNS, "to close the book");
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
        if (w.dice.Chance(50))
            w.clickOn(w.widgetPlace(w.dice.Pick(n.m_timeMenu->m_speedSlider->m_dotIcons), "a speed"));
        w.clickOn(w.inWater(), WorkshopWalk::kRight);
        break;
    }
    w.closeDialogs();
    w.ticks(2);
    return true;
}

// Clear: the creature burnt and a blank one made.
inline bool clear(WorkshopWalk& w) {
    w.openFileMenu();
    w.waitShown(w.nav().m_hamburgerMenu->m_burnIcon);
    w.clickOn(w.widgetPlace(w.nav().m_hamburgerMenu->m_burnIcon, "Clear"));
    w.ticks(2);
    return true;
}

// The pointer resting somewhere, now and then with the workshop's End
// (the camera follows the creature or not) or F2 (its file in the log).
inline bool idle(WorkshopWalk& w) {
    const WorkshopWalk::Place p = w.dice.Chance(50) ? w.inWater() : w.bodyPlace();
    w.pointAt(p);
    const int32_t n = 1 + w.dice.Below(10);
    w.ticks(n);
    w.note("the pointer rests on " + p.what + " for " + std::to_string(n) + " updates");
    if (w.dice.Chance(30)) w.key(kKeyEnd, "End");
    else if (w.dice.Chance(30)) w.key(c_TeskWindow::m_KEY_LOG_CREATURE, "F2");
    return true;
}

// Delete over a part (or about its edge): the delete tool takes what is
// under the pointer, as a right click does.
inline bool deleteKey(WorkshopWalk& w) {
    const std::vector<c_Branch*> all = w.parts();
    if (all.empty()) return false;
    const WorkshopWalk::Place at = w.dice.Chance(70) ? w.onPart(w.dice.Pick(all)) : w.atEdge(w.dice.Pick(all));
    w.pointAt(at);
    w.note("the pointer on " + at.what);
    w.key(kKeyDelete, "Delete");
    w.tick();
    return true;
}

// A right tap that deletes something, the quit coming in the very next
// breath: the update of the tap is the last one before it.
inline bool deleteAtOnce(WorkshopWalk& w) {
    WorkshopWalk::Place at;
    if (brainShown(w)) {
        const std::vector<Ref<c_HexTile>> pieces = w.tiles(true);
        if (pieces.empty()) return false;
        at = w.onTile(w.dice.Pick(pieces));
    } else {
        std::vector<c_Branch*> limbs;
        for (c_Branch* b : w.parts())
            if (b->m_parent) limbs.push_back(b);
        if (limbs.empty()) return false;
        at = w.onPart(w.dice.Pick(limbs));
    }
    w.pointAt(at);
    w.press(WorkshopWalk::kRight);
    w.release(WorkshopWalk::kRight);
    w.tick();
    w.note("right tap on " + at.what);
    return true;
}

// Quitting, now and then straight after edits: one the autosave may still
// wait to write, one the history has not taken yet.
inline bool quit(WorkshopWalk& w) {
    if (editing(w) && w.dice.Chance(60)) {
        const std::vector<bool (*)(WorkshopWalk&)> edits = {paletteLimb, deletePart, swipeMuscle, clickMuscle, paint};
        if (brainShown(w)) paintCell(w);
        else w.dice.Pick(edits)(w);
        deleteAtOnce(w);
    }
    w.quitAndStartAgain();
    return true;
}

}  // namespace vt_test::walk
