/*
 * Builds the palette in numbered loading stages, then turns icon presses and the mouse into an
 * active tool, hover lists, tool cursors and a change mark. p_UpdateLoading has to be called until
 * m_loaded is true, because later stages use the tools and bars that earlier ones made. An update
 * runs in a fixed order: the menus may switch the tool, the hover lists are refilled, and then the
 * tools run. m_category decides which sub-menu or hint shows and m_activeTool which tool draws its
 * cursor; they usually change together, but losing focus drops the tool and keeps the category.
 * Updating, drawing and clearing first go through p_FollowCreature, so the tools let go of a
 * replaced creature before they work on the new one.
 */
#include "editors/bodywindow.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/levelflags.h"
#include "creature/limb.h"
#include "creature/limbtypes.h"
#include "creature/muscle.h"
#include "editors/bodytool.h"
#include "editors/bodytoolcolor.h"
#include "editors/bodytooldelete.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguitooltip.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/sprite.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"
#include "screens/gamewindow.h"
#include "screens/teskwindow.h"
#include "shell/globals.h"
#include "shell/soundgroup.h"

namespace {

const std::string kBodyWorld = "main";
const std::string kBodyHud = "hud";
const std::string kHintFont = "devarorav_small";
constexpr float kHintRgb[3] = {0.44f, 0.59f, 0.74f};
constexpr float kHintGapX = 26;
constexpr float kHintGapY = 22;
// A provisional width for the sub-menus while icons are added; stage 13 fits each menu to its
// icons before parking it.
constexpr float kSubMenuWidth = 2000;
constexpr float kBarWidth = 100;
constexpr int32_t kCategoryTooltipWidth = 210;
// A slide offset this small counts as arrived.
constexpr float kSlideArrived = 0.0001f;

// The order is that of the limb category indices: entry i goes with c_LimbCategory::m_Name(i),
// m_categoryIcons[i] and m_subMenus[i]. Reordering the paths alone would put pictures on the wrong
// tabs.
const char* const kCategoryIcons[c_BodyWindow::m_CATEGORIES] = {"gfx/menus/icon_parts", "gfx/menus/icon_items",
                                                                "gfx/menus/icon_senses", "gfx/menus/icon_aesthetics"};
const char* const kMusclesIcon = "gfx/menus/icon_muscles";
const char* const kMusclesTitle = "Muscles";

void showNow(c_ZelGuiElement& e, bool shown) {
    if (shown) e.p_Show();
    else e.p_Hide();
}

}  // namespace

// Sets only the workshop and the two sounds. The tools and menus stay null until the loading
// stages make them, which is why many methods here test them first.
Ref<c_BodyWindow> c_BodyWindow::m_new(c_TeskWindow* workshop) {
    auto editor = bb_New<c_BodyWindow>();
    editor->m_workshop = workshop;
    editor->m_placeSound = c_Asset::m_sfx(m_PLACE_SOUND);
    editor->m_removeSound = c_Asset::m_sfx(m_REMOVE_SOUND);
    return editor;
}

// The pointer is borrowed and can be null or name another creature on a later call, so it is
// fetched anew in each method rather than stored.
c_Creature* c_BodyWindow::p_creature() const { return m_workshop ? m_workshop->p_creature() : nullptr; }

bool c_BodyWindow::p_live() const { return m_workshop && m_workshop->p_live(); }

bool c_BodyWindow::p_CanEditBody() { return bb_levelflags_IsEnabled(c_LevelFlag::m_EDIT_LIMBS); }

// ---------------------------------------------------------------- loading

void c_BodyWindow::p_UpdateLoading() {
    // The counter moves on before the stage runs, so a stage that wants to be repeated has to step
    // it back. Numbers without a case, such as 1, 2 and 14, just use up a call.
    const int32_t stage = m_loadStage++;
    switch (stage) {
    case 0: {
        bb_printlog_PrintLog("                            &&&&&&&&&& editor load &&&&&&&&&&");
        m_colorTool = c_BodyToolColor::m_new(this);
        m_muscleTool = c_BodyToolMuscle::m_new(this);
        m_limbTool = c_BodyToolLimb::m_new(this);
        m_deleteTool = c_BodyToolDelete::m_new(this);
        m_tools = {m_colorTool, m_muscleTool, m_limbTool, m_deleteTool};
        // p_Init waits until m_tools holds all four, so no tool is initialised while another is
        // still missing.
        for (const Ref<c_BodyTool>& tool : m_tools) tool->p_Init();
        break;
    }
    case 3: {
        m_categoryBar = c_ZelGuiMenubar::m_new(0, -m_BAR_HEIGHT, kBarWidth, m_BAR_HEIGHT, nullptr);
        m_categoryBar->p_SetVertSnap(bb_zelgui::SNAP_SCREEN);
        m_categoryBar->m_iconSize = c_Vector2::m_new2(m_BAR_HEIGHT, m_BAR_HEIGHT);
        const c_Vector3& salmon = *bb_globals_GUI_HIGHLIGHT_SALMON;
        m_categoryBar->m_selectionColor = c_ZelColor::m_new(salmon.p_x(), salmon.p_y(), salmon.p_z(), 1);
        m_categoryBar->m_color->p_Set19(*bb_globals_GUI_GREY_MID);
        m_categoryBar->m_tooltipWidth = kCategoryTooltipWidth;
        m_categoryBar->m_selectOnPress = true;
        m_categoryBar->m_delayDraw = true;
        break;
    }
    case 4:
    case 5:
    case 6:
    case 7: {
        // Stages 4 to 7 add one tab each for categories 0 to 3; stage 6, for example, adds
        // category 2. The bar comes from stage 3, so that stage must run first.
        const int32_t index = stage - 4;
        const std::string name = c_LimbCategory::m_Name(index);
        auto icon = c_ZelGuiGraphic::m_new(kCategoryIcons[index], 0, 0, 1, nullptr);
        m_categoryIcons[index] = icon;
        m_categoryBar->p_AddIcon(icon, c_ZelGuiMenubar::m_ALIGN_LEFT, name, "category");
        icon->m_tag = bb_text_ToLower(name);
        break;
    }
    case 8: {
        auto icon = c_ZelGuiGraphic::m_new(kMusclesIcon, 0, 0, 1, nullptr);
        // The muscles tab has to be the last icon on the bar: p_UpdateMenus and p_PointerPlace
        // find it with p_LastIcon, not by its tag. A tab added after it would be taken for the
        // muscles tab.
        m_categoryBar->p_AddIcon(icon, c_ZelGuiMenubar::m_ALIGN_LEFT, kMusclesTitle, "");
        icon->m_tag = "muscles";
        m_categoryBar->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_LEFT);
        const Ref<c_Sound> open = c_Asset::m_sfx(m_OPEN_SOUND);
        // Runs after all five tabs are on the bar, so the muscles tab gets the opening sound as
        // well.
        for (const Ref<c_ZelGuiElement>& e : m_categoryBar->m_icons)
            if (e->m_button) e->m_button->m_sfxPress = open;
        break;
    }
    // Needs the colour tool of stage 0 and the bar of stage 3.
    case 9: m_colorTool->m_toolMenu->p_SetParent(m_categoryBar, bb_zelgui::SNAP_AFTER, -1, 0); break;
    case 10:
        for (int32_t i = 0; i < m_CATEGORIES; ++i) {
            auto menu = c_ZelGuiMenubar::m_new(0, 0, kSubMenuWidth, m_BAR_HEIGHT, nullptr);
            menu->p_SetParent(m_categoryBar, bb_zelgui::SNAP_AFTER, -1, 0);
            menu->m_iconSize = c_Vector2::m_new2(m_BAR_HEIGHT, m_BAR_HEIGHT);
            menu->m_color->p_Set15(0, 0, 0, 0);
            menu->m_selectOnPress = true;
            menu->m_selectionColor->p_Set19(*bb_globals_GUI_HIGHLIGHT_SALMON);
            menu->m_delayDraw = true;
            m_subMenus[i] = menu;
        }
        // The last category's sub-menu is attached again, this time behind the colour tool's menu,
        // so that the two stand side by side instead of both starting at the end of the category
        // bar.
        m_subMenus[3]->p_SetParent(m_colorTool->m_toolMenu, bb_zelgui::SNAP_AFTER, -1, 0);
        break;
    case 11:
        m_pendingLimbNames.clear();
        for (const std::string& name : c_LimbGenerator::m_manager->p_GetLoadedFiles())
            m_pendingLimbNames.push_back(name);
        break;
    case m_FILL_STAGE: {
        if (m_pendingLimbNames.empty()) break;
        // Names are taken from the back, so the palette lists them in the reverse of the order in
        // which stage 11 collected them.
        const std::string name = m_pendingLimbNames.back();
        m_pendingLimbNames.pop_back();
        // Steps back from 13 to 12 so that the next call fills in another name. With three names
        // the stage runs four times; the fourth finds the list empty and leaves the counter at 13.
        // The name is already popped, so a type skipped below is not tried again.
        --m_loadStage;
        Ref<c_LimbGenerator> type = c_LimbGenerator::m_Get(name);
        if (!type || !type->m_prototype) break;
        const int32_t category = type->p_category();
        // The category indexes m_subMenus directly below, so anything outside 0 to 3 has to stop
        // here.
        if (category < 0 || category >= m_CATEGORIES) {
            bb_printlog_PrintLog("limb type '" + name + "' has no palette category (" + std::to_string(category) +
                                 "); it is left out of the palette");
            break;
        }
        auto icon = c_ZelGuiGraphic::m_new("limbs/" + type->p_icon(), 0, 0, 1, nullptr);
        // Tags are stored in lower case because p_ChangeToLimb lowers the name it is given before
        // comparing.
        icon->m_tag = bb_text_ToLower(type->p_name());
        m_subMenus[category]->p_AddIcon(icon, c_ZelGuiMenubar::m_ALIGN_LEFT, type->p_name(), type->p_desc());
        break;
    }
    case 13:
        for (const Ref<c_ZelGuiMenubar>& menu : m_subMenus) {
            menu->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_LEFT);
            // Parks the menu to the left by twice its fitted width: a menu 300 wide starts at -600
            // and later slides to 0. The fitting must come first, or the offset would use the
            // provisional width.
            menu->m_position->p_x2(-2 * menu->m_size->p_x());
        }
        break;
    case m_LAST_STAGE: m_loaded = true; break;
    default: break;
    }
}

// ---------------------------------------------------------------- change mark, tools and focus

void c_BodyWindow::p_MadeChange() {
    m_changed = true;
    m_changeUnread = true;
}

bool c_BodyWindow::p_Changed() {
    // Either flag is enough. Only the unread one is taken here; m_changed stays up until the next
    // p_Update2, so a second question within the same update still gets true.
    const bool changed = m_changed || m_changeUnread;
    m_changeUnread = false;
    return changed;
}

void c_BodyWindow::p_ShowMessage(const std::string& text) {
    if (m_workshop && m_workshop->m_game) m_workshop->m_game->p_ShowLevelText(text);
}

// True means that a muscle was ended without raising the change mark, so the caller has to record
// it.
bool c_BodyWindow::p_EndOpenEdit() { return m_muscleTool && m_muscleTool->p_EndOpenMuscle(); }

Ref<c_JsonArray> c_BodyWindow::p_FileWhileCarrying() {
    return m_limbTool ? m_limbTool->p_FileWhileCarrying() : nullptr;
}

Ref<c_JsonArray> c_BodyWindow::p_TakeCarriedBack() { return m_limbTool ? m_limbTool->p_TakeCarriedBack() : nullptr; }

void c_BodyWindow::p_FollowCreature() {
    c_Creature* creature = p_creature();
    // Locking the weak reference gives null once the old creature is gone, so a new creature that
    // happens to get the same address is still seen as a different one.
    if (m_editedCreature.lock().get() == creature) return;
    m_editedCreature = creature ? bb_Self(creature) : nullptr;
    m_hovered.m_branches.clear();
    m_hovered.m_muscles.clear();
    m_hovered.m_lights.clear();
    for (const Ref<c_BodyTool>& tool : m_tools) tool->p_CreatureReplaced();
}

void c_BodyWindow::p_ClearTools() {
    p_FollowCreature();
    for (const Ref<c_BodyTool>& tool : m_tools) tool->p_Clear();
    m_activeTool = nullptr;
}

void c_BodyWindow::p_SetActiveTool(c_BodyTool* tool) {
    // Clearing comes first because p_ClearTools also resets m_activeTool. It clears the chosen
    // tool too, so calling this for the tool already in use drops its unfinished work.
    p_ClearTools();
    m_activeTool = tool;
}

void c_BodyWindow::p_ActivateLimbTool() {
    if (m_limbTool) p_SetActiveTool(m_limbTool.get());
}

void c_BodyWindow::p_ClearSelection() {
    if (m_limbTool) m_limbTool->p_Clear();
    if (m_muscleTool) m_muscleTool->p_Clear();
}

void c_BodyWindow::p_LoseFocus() {
    // m_category is kept, so the editor still knows which sub-menu to show after it has lost its
    // tool.
    p_ClearTools();
    if (m_categoryBar && m_categoryBar->m_selected) {
        m_categoryBar->m_selected = nullptr;
        m_categoryBar->m_selectionChanged = true;
    }
}

void c_BodyWindow::p_ToggleSymmetry() {
    // The limb tool remakes its part below, so it must first have let go of a creature that was
    // replaced.
    p_FollowCreature();
    m_symmetry = !m_symmetry;
    if (m_limbTool) m_limbTool->p_RemakePart();
}

void c_BodyWindow::p_BrainLosesTool() {
    if (m_workshop && m_workshop->m_brainEditor) m_workshop->m_brainEditor->p_LoseFocus();
}

bool c_BodyWindow::p_BrainPaletteClosed() const {
    return !m_workshop || !m_workshop->m_brainEditor || !m_workshop->m_brainEditor->p_PaletteOpen();
}

void c_BodyWindow::p_PlaySound(const Ref<c_Sound>& sound, bool steal) {
    if (sound) c_SoundGroup::m_Play(sound, m_SOUND_GROUP, 1, false, steal);
}

void c_BodyWindow::p_ChangeToLimbCategory(int32_t index) {
    // The brain editor gives up its tool even when the index is out of range or the category is
    // already open.
    p_BrainLosesTool();
    if (index < 0 || index >= m_CATEGORIES) return;
    // Choosing the open category again while the limb tool is active changes nothing; going on
    // would clear the tool and whatever it holds.
    if (index == m_category && m_activeTool == m_limbTool.get()) return;
    p_SetActiveTool(m_limbTool.get());
    m_category = index;
}

void c_BodyWindow::p_ChangeToMuscles() {
    p_BrainLosesTool();
    if (m_activeTool == m_muscleTool.get()) return;
    p_SetActiveTool(m_muscleTool.get());
    // The value -1 matches no sub-menu, so p_UpdateMenus parks all four and p_Draw5 shows the
    // swipe hint instead.
    m_category = m_CATEGORY_MUSCLES;
}

void c_BodyWindow::p_ChangeToLimb(const std::string& name) {
    if (c_Cursor::m_main) c_Cursor::m_Flush();
    // Switches to the limb tool before the search, so an unknown name still leaves that tool
    // active, though with no new limb chosen.
    p_SetActiveTool(m_limbTool.get());
    const std::string lower = bb_text_ToLower(name);
    // An empty name skips the search and reaches p_SwitchToLimb as it is, with the category
    // unchanged. Otherwise the first category that has the tag wins.
    if (!lower.empty()) {
        int32_t found = -1;
        for (int32_t i = 0; i < m_CATEGORIES && found < 0; ++i) {
            if (!m_subMenus[i]) continue;
            for (const Ref<c_ZelGuiElement>& icon : m_subMenus[i]->m_icons)
                if (icon->m_tag == lower) {
                    found = i;
                    break;
                }
        }
        if (found < 0) {
            bb_printlog_PrintError(true, "could not select limb icon '" + lower + "'");
            return;
        }
        p_ChangeToLimbCategory(found);
    }
    m_limbTool->p_SwitchToLimb(lower);
}

std::string c_BodyWindow::p_GetCurrentCategory() {
    if (!m_categoryBar || !m_categoryBar->m_selected) return m_NO_CATEGORY;
    Ref<c_ZelGuiTooltip> tip = m_categoryBar->p_GetToolTipForIcon(m_categoryBar->m_selected);
    // The name is the tab's tooltip title in lower case, so rewording a tab also changes what
    // callers compare against.
    return tip ? bb_text_ToLower(tip->p_GetTitleString()) : m_NO_CATEGORY;
}

float c_BodyWindow::p_CategoryBarWidth() { return m_categoryBar ? m_categoryBar->m_size->p_x() : 0; }

// The target is compared as given with tags stored in lower case, so a limb name has to arrive in
// lower case to be found.
c_LevelPointerPlace c_BodyWindow::p_PointerPlace(const std::string& target) {
    if (!m_categoryBar) return c_LevelPointerPlace::m_None();
    if (target == m_POINTER_MUSCLE) {
        Ref<c_ZelGuiElement> muscles = m_categoryBar->p_LastIcon();
        return muscles ? bb_workshopeditors_PlaceOf(*muscles) : c_LevelPointerPlace::m_None();
    }
    if (target == m_POINTER_PAINT) {
        if (!m_colorTool || !m_colorTool->m_toolMenu || m_colorTool->m_toolMenu->m_icons.empty())
            return c_LevelPointerPlace::m_None();
        return bb_workshopeditors_PlaceOf(*m_colorTool->m_toolMenu->m_icons.front());
    }
    // A limb: its icon while its sub-menu is the one on show in the focused
    // editor, else the tab of its category, which brings that sub-menu out.
    // The last icon of the name decides.
    Ref<c_ZelGuiElement> chosen;
    for (int32_t i = 0; i < m_CATEGORIES; ++i) {
        if (!m_subMenus[i]) continue;
        for (const Ref<c_ZelGuiElement>& icon : m_subMenus[i]->m_icons) {
            if (icon->m_tag != target) continue;
            // Looked up with find because indexing the map would add an empty entry for a missing
            // tab.
            auto tab = m_categoryIcons.find(i);
            chosen = m_focused && m_category == i ? icon : tab != m_categoryIcons.end() ? tab->second : nullptr;
        }
    }
    return chosen ? bb_workshopeditors_PlaceOf(*chosen) : c_LevelPointerPlace::m_None();
}

// ---------------------------------------------------------------- symmetry

c_Vector2 c_BodyWindow::m_Mirror(const c_Vector2& point, float mirrorY) {
    // Keeps x and puts y as far on the other side of the line: with mirrorY 10, a point at y 7
    // goes to 20 - 7 = 13.
    return c_Vector2(point.p_x(), 2 * mirrorY - point.p_y());
}

c_Vector2 c_BodyWindow::p_GetSymmetryPos(const Ref<c_ZelCanvas>& canvas, const std::string& layerName) {
    c_Creature* creature = p_creature();
    Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(layerName) : nullptr;
    Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer(kBodyWorld) : nullptr;
    if (!creature || !layer || !main) return c_Vector2(0, 0);
    const c_Vector2 mouse(*canvas->p_CursorPos(layer));
    Ref<c_Vector2> centre = creature->p_GetPosition();
    // The creature's position is in world units. For another layer it is first turned into screen
    // coordinates, so that the line and the mouse are measured in the same space.
    if (layerName != kBodyWorld) centre = canvas->p_LayerToScreen(*centre, main);
    return m_Mirror(mouse, centre->p_y());
}

std::vector<c_Vector2> c_BodyWindow::p_GetMouseSymmetryPoints(const Ref<c_ZelCanvas>& canvas,
                                                              const std::string& layerName) {
    std::vector<c_Vector2> points;
    Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(layerName) : nullptr;
    if (!layer) return points;
    // The real mouse position comes first; p_Draw5 relies on this to tell the mirrored cursor from
    // the plain one.
    points.emplace_back(*canvas->p_CursorPos(layer));
    if (m_symmetry && p_creature()) points.push_back(p_GetSymmetryPos(canvas, layerName));
    return points;
}

// ---------------------------------------------------------------- per update

float c_BodyWindow::m_SlideStep(float x, float tween) {
    // Toward 0 from either side, by a share of what is left.
    const float next = x - m_SLIDE * tween * x;
    return std::fabs(next) < kSlideArrived ? 0 : next;
}

void c_BodyWindow::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // Cleared before anything else runs, so a mark raised during this update, even by the clearing
    // at its end, can still be read afterwards.
    m_changed = false;
    p_FollowCreature();
    if (p_creature()) {
        p_UpdateMenus(canvas);
        p_UpdateMouseover(canvas);
        p_UpdateTools2(canvas);
    }
    // While live the menus and tools return early, so half-made work is cleared here, on each live
    // update and even without a creature. The hover lists are still refilled.
    if (p_live()) p_ClearSelection();
}

void c_BodyWindow::p_UpdateMenus(const Ref<c_ZelCanvas>& canvas) {
    if (p_live() || !m_categoryBar) return;
    const bool panelOpen = m_workshop && m_workshop->m_brainEditor && m_workshop->m_brainEditor->p_IsDetailPanelOpen();
    // The palette hides when the level forbids limb edits or while the brain editor's detail panel
    // is open.
    const bool enabled = p_CanEditBody() && !panelOpen;
    showNow(*m_categoryBar, enabled);
    for (const Ref<c_ZelGuiMenubar>& menu : m_subMenus) showNow(*menu, enabled);
    m_categoryBar->p_Update2(canvas);

    const bool slideIn = m_focused || p_BrainPaletteClosed();
    const float tween = c_TimeKeeper::m_main ? c_TimeKeeper::m_Tween() : 1;
    for (int32_t i = 0; i < m_CATEGORIES; ++i) {
        c_ZelGuiMenubar& menu = *m_subMenus[i];
        // Only the chosen menu eases in; the others jump straight back to their parked place, so a
        // newly chosen menu starts its slide from there. Positions are set before the menus update
        // below, so presses are tested where the menus now stand.
        if (i == m_category && slideIn) menu.m_position->p_x2(m_SlideStep(menu.m_position->p_x(), tween));
        else menu.m_position->p_x2(-2 * menu.m_size->p_x());
    }
    for (int32_t i = 0; i < m_CATEGORIES; ++i) {
        m_subMenus[i]->p_Update2(canvas);
        const Ref<c_ZelGuiElement>& icon = m_categoryIcons[i];
        if (icon && icon->m_button && icon->m_button->m_pressed) p_ChangeToLimbCategory(i);
    }
    Ref<c_ZelGuiElement> muscles = m_categoryBar->p_LastIcon();
    if (muscles && muscles->m_button && muscles->m_button->m_pressed) p_ChangeToMuscles();

    if (m_category >= 0 && m_category < m_CATEGORIES) {
        c_ZelGuiMenubar& menu = *m_subMenus[m_category];
        // Works on a copy of the list because p_ChangeToLimb runs inside the loop. That call can
        // also change m_category, while menu goes on naming the sub-menu that was open before; the
        // tab selected below follows the new value.
        const t_GuiList icons = menu.m_icons;
        for (const Ref<c_ZelGuiElement>& icon : icons)
            if (icon->m_button && icon->m_button->m_pressed) p_ChangeToLimb(icon->m_tag);
        if (m_activeTool != m_limbTool.get()) menu.m_selected = nullptr;
        m_categoryBar->p_SelectIcon(m_categoryIcons[m_category]);
    }
    // Runs after the category tab was selected above, so that choice is overruled: the muscle tool
    // takes the highlight, and an unfocused editor without a tool shows none.
    if (m_activeTool == m_muscleTool.get()) {
        m_categoryBar->p_SelectIcon(muscles);
    } else if (!m_activeTool && !m_focused && m_categoryBar->m_selected) {
        m_categoryBar->m_selected = nullptr;
        m_categoryBar->m_selectionChanged = true;
    }
}

void c_BodyWindow::p_UpdateMouseover(const Ref<c_ZelCanvas>& canvas) {
    // Emptied before the early return, so a missing creature or layer leaves nothing hovered.
    m_hovered.m_branches.clear();
    m_hovered.m_muscles.clear();
    m_hovered.m_lights.clear();
    c_Creature* creature = p_creature();
    Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer(kBodyWorld) : nullptr;
    if (!creature || !main) return;
    const c_Vector2 mouse(*canvas->p_CursorPos(main));
    const b2Vec2 at(mouse.p_x(), mouse.p_y());
    for (const Ref<c_Branch>& branch : creature->m_branches) {
        // An invisible part is skipped together with its lights.
        if (branch->m_invisible) continue;
        if (branch->p_PositionIsWithin(at, false)) m_hovered.m_branches.push_back(branch);
        const Ref<c_Vector2> centre = branch->p_GetPosition();
        for (const Ref<c_ZelLight>& light : branch->m_lights) {
            const Ref<c_Vector2> offset = light->p_GetOffset(nullptr, branch->p_GetAngle(), creature->m_size);
            // The light's offset is worked out for the part's current angle and the creature's
            // size, then added to the part's centre to give a world position comparable with the
            // mouse.
            const c_Vector2 lightAt(centre->p_x() + offset->p_x(), centre->p_y() + offset->p_y());
            if (bb_maths_DistanceApproximate3(lightAt, mouse) < m_LIGHT_HOVER) m_hovered.m_lights.push_back(light);
        }
    }
    for (const Ref<c_Muscle>& muscle : creature->m_muscles) {
        // Each motor unit is tested as a segment between its joint's anchors. A muscle is added
        // once for every unit near the mouse, so two close units list it twice.
        for (const Ref<c_MotorUnit>& unit : muscle->m_units) {
            if (!unit->m_joint) continue;
            const b2Vec2 a = unit->m_joint->GetAnchorA(), b = unit->m_joint->GetAnchorB();
            const Ref<c_Vector2> near = bb_maths_ClosestPointOnSegment(mouse, c_Vector2(a.x, a.y), c_Vector2(b.x, b.y));
            if (bb_maths_DistanceApproximate3(*near, mouse) < m_MUSCLE_HOVER) m_hovered.m_muscles.push_back(muscle);
        }
    }
}

void c_BodyWindow::p_UpdateTools2(const Ref<c_ZelCanvas>& canvas) {
    if (p_live()) return;
    c_Creature* creature = p_creature();
    if (creature && !m_hovered.m_branches.empty()) {
        // The glow covers the whole limb: from the first hovered part up to the limb's root, then
        // over the root's children. The alpha moves with c_Rotator::m_medium around 0.5; a value
        // of 1 there gives 0.7.
        c_Branch* root = bb_bodytool_LimbRootOf(m_hovered.m_branches.front().get());
        const float alpha = c_Rotator::m_medium * 0.2f + 0.5f;
        if (root && alpha >= 0) {
            for (c_Branch* b : root->p_GetAllChildren(creature->p_BranchPointers(), true, true))
                for (const Ref<c_ZelSprite>& sprite : b->m_bodySprites) sprite->m_tint->p_Set15(1, 1, 1, alpha);
        }
    }
    // The copy keeps the loop and its tools valid whatever a tool's update does to m_tools.
    const std::vector<Ref<c_BodyTool>> tools = m_tools;
    for (const Ref<c_BodyTool>& tool : tools) tool->p_Update2(canvas);
}

// ---------------------------------------------------------------- drawing

void c_BodyWindow::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    p_FollowCreature();
    if (!p_creature() || p_live() || !canvas) return;
    for (const Ref<c_BodyTool>& tool : m_tools) tool->p_Draw5(canvas);
    Ref<c_DrawLayer> hud = canvas->p_GetLayer(kBodyHud);
    if (!hud || !m_categoryBar) return;
    // The same condition lets the sub-menu slide in during p_UpdateMenus; if one changes, the
    // other has to follow.
    if (m_focused || p_BrainPaletteClosed()) {
        if (m_category >= 0 && m_category < m_CATEGORIES) {
            m_subMenus[m_category]->p_Draw4(hud);
        } else if (m_category == m_CATEGORY_MUSCLES) {
            const Ref<c_Vector2> at = m_categoryBar->p_pos();
            hud->p_SetColor(kHintRgb[0], kHintRgb[1], kHintRgb[2]);
            hud->p_SetAlpha(1);
            hud->p_DrawFont(m_SWIPE_HINT, static_cast<int32_t>(at->p_x() + m_categoryBar->m_size->p_x() + kHintGapX),
                            static_cast<int32_t>(at->p_y() + kHintGapY), kHintFont, 0);
        }
    }
    // Drawn after the sub-menu, so the bar covers a menu still sliding out from behind it.
    m_categoryBar->p_Draw4(hud);
    if (!m_activeTool) return;
    // The first point is the mouse itself and the second, present only in symmetry mode, its
    // mirror image, so the flag turns true after the first cursor.
    bool mirrored = false;
    for (const c_Vector2& p : p_GetMouseSymmetryPoints(canvas, kBodyHud)) {
        m_activeTool->p_DrawCursor(canvas, static_cast<int32_t>(p.p_x()), static_cast<int32_t>(p.p_y()), mirrored);
        mirrored = true;
    }
}
