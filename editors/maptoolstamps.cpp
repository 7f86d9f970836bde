// The stamp tool: a panel listing every stamp script of the content, on
// which the user ticks the scripts that populate the room. Every toggle
// stamps the live room anew and is one undo step.
#include <algorithm>

#include "content/scripthandler.h"
#include "core/printlog.h"
#include "core/text.h"
#include "editors/mapeditutil.h"
#include "editors/mapeditwindow.h"
#include "editors/maptool.h"
#include "engine/app.h"
#include "gui/zelguibutton.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguitextcolumn.h"
#include "levels/roomgenerator.h"
#include "shell/globals.h"

using bb_mapedit::Pressed;

namespace {

// Also named in the log line about unknown stamps, so the message follows a change of folder.
const std::string kStampFolder = "stamps";
const std::string kStampScript = ".mc";

}  // namespace

Ref<c_MapToolStamps> c_MapToolStamps::m_new() { return bb_New<c_MapToolStamps>(); }

// Builds the tool's own icon bar and, under the screen's right edge, the panel with its caption
// and list. The order matters: the list's height is worked out from the finished sizes of panel
// and caption.
void c_MapToolStamps::p_Init22(c_MapEditWindow* window) {
    c_MapTool::p_Init22(window);
    const float icon = c_MapEditWindow::m_ICON;
    m_stampsBar = c_ZelGuiMenubar::m_new(-icon, 0, icon, icon, &p_guiList());
    m_stampsBar->m_snap->p_Set11(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_NONE);
    m_stampsBar->m_snapRatio->p_Set11(1, 0);
    m_stampsBar->m_margin = 0;
    m_stampsBar->m_spacing = 0;
    m_stampsBar->m_iconSize = c_Vector2::m_new2(icon, icon);
    const c_Vector3& grey = *bb_globals_GUI_GREY_MID;
    m_stampsBar->m_color->p_Set15(std::clamp(grey.p_x(), 0.0f, 1.0f), std::clamp(grey.p_y(), 0.0f, 1.0f),
                                  std::clamp(grey.p_z(), 0.0f, 1.0f), 1);
    Ref<c_ZelGuiGraphic> scripts = c_ZelGuiGraphic::m_new(m_IMAGE, 0, 0, 1, nullptr);
    m_stampsBar->p_AddIcon(scripts, c_ZelGuiMenubar::m_ALIGN_LEFT, m_TITLE, "");
    // Registered by key so that other code can find the icon, as the marker tool does with its
    // own.
    window->m_iconsByKey[c_MapEditWindow::m_ICON_STAMPS] = scripts;

    m_stampPanel =
        c_ZelGuiShape::m_new(-m_PANEL_WIDTH, m_PANEL_GAP, m_PANEL_WIDTH, 0, c_ZelGuiShape::m_RECT, &p_guiList());
    m_stampPanel->m_snap->p_Set11(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_NONE);
    m_stampPanel->m_snapRatio->p_Set11(1, 0);
    m_stampPanel->m_heightFromScreen = true;
    m_stampPanel->m_screenRatio->p_Set11(1, 1);
    m_stampPanel->m_sizeOffset->p_Set11(0, -2 * m_PANEL_GAP);
    // The height is set here as well as through the screen ratio, because the list below needs it
    // now. A screen 720 high with a gap of 10 gives 700.
    m_stampPanel->m_size->p_y2(static_cast<float>(bb_app_DeviceHeight()) - 2 * m_PANEL_GAP);
    m_stampPanel->m_color->p_Set15(0, 0, 0, 0.75f);
    // Clicks on the panel stay off the room.
    m_stampPanel->p_AddButton(false, true);
    m_stampPanel->m_button->m_sounds = false;

    Ref<c_ZelGuiLabel> caption = c_ZelGuiLabel::m_new(m_CAPTION, "devarorav", m_INSET, m_INSET, &p_guiList());
    caption->p_SetParent(m_stampPanel, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    caption->p_SetPosition2(m_INSET, m_INSET);

    // The floor of 40 keeps the list usable on a low screen: 700 less a caption of 20 and 60 gives
    // 620, but a panel of 90 would give only 10.
    const float height = std::max(m_stampPanel->m_size->p_y() - caption->m_size->p_y() - 60, 40.0f);
    m_stampList = c_ZelGuiTextColumn::m_new(m_INSET, 0, m_PANEL_WIDTH - 2 * m_INSET, height, 1, &p_guiList());
    m_stampList->p_SetParent(caption, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER, static_cast<int32_t>(m_INSET));
    m_stampList->p_SetPosition2(0, 0);
    m_stampList->m_color->m_alpha = 0;
    // Each entry gets one checkbox in the same pass, so m_checkboxes[i] belongs to m_entries[i].
    // p_Update7 pairs them by index; adding or sorting one list alone would break that.
    for (const std::string& file : bb_scripthandler_GetScriptFileList(kStampFolder, kStampScript)) {
        const std::string name = bb_functions_StripExt(bb_functions_StripDir(file));
        if (name.empty()) continue;
        Ref<c_ZelGuiLabel> entry = m_stampList->p_AddEntry(name, name);
        entry->m_color->p_Set15(0.9f, 0.9f, 0.9f);
        entry->m_marked = false;
        Ref<c_ZelGuiCheckbox> box = c_ZelGuiCheckbox::m_new(0, -m_BOX / 2, &p_guiList());
        box->p_SetParent(entry, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_CENTER, 3);
        box->p_SetPosition2(0, -m_BOX / 2);
        box->p_SetSize2(m_BOX);
        // The tool sets the tick from the entry's mark.
        box->m_clickable = false;
        // The box stands on the column's edge, and the column marks the
        // cursor busy while hovered: the box still takes its clicks.
        box->m_button->m_respectBusy = false;
        m_checkboxes.push_back(box);
    }
    m_stampPanel->p_Hide();
}

bool c_MapToolStamps::p_IsKnown(const std::string& name) const {
    return std::any_of(m_stampList->m_entries.begin(), m_stampList->m_entries.end(),
                       [&](const Ref<c_ZelGuiLabel>& e) { return e->m_text == name; });
}

// Sets and clears the marks to match the given names; names without an entry are passed over. The
// marks must agree with the room before the user toggles anything, as p_StampNames drops listed
// stamps that are unmarked.
void c_MapToolStamps::p_ChooseFromModel(const std::vector<std::string>& stamps) {
    for (const auto& entry : m_stampList->m_entries)
        entry->m_marked = std::find(stamps.begin(), stamps.end(), entry->m_text) != stamps.end();
}

// Keeps the room's order, drops unticked and repeated names, then appends newly ticked ones in
// list order. With a and c ticked, b unticked and x not listed, {b, x, a, b} becomes {x, a, c}.
std::vector<std::string> c_MapToolStamps::p_StampNames(const std::vector<std::string>& current) const {
    std::vector<std::string> names;
    for (const std::string& name : current) {
        // A stamp the index lacks stays: the tool cannot show it, so it
        // cannot have been unticked.
        const auto entry = std::find_if(m_stampList->m_entries.begin(), m_stampList->m_entries.end(),
                                        [&](const Ref<c_ZelGuiLabel>& e) { return e->m_text == name; });
        const bool keep = entry == m_stampList->m_entries.end() || (*entry)->m_marked;
        if (keep && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    for (const auto& entry : m_stampList->m_entries)
        if (entry->m_marked && std::find(names.begin(), names.end(), entry->m_text) == names.end())
            names.push_back(entry->m_text);
    return names;
}

void c_MapToolStamps::p_Update7(bool active) {
    if (!active) {
        m_stampPanel->p_Hide();
        return;
    }
    m_stampPanel->p_Show();
    c_RoomGenerator* model = p_roomGenerator();
    if (!model) return;
    for (const std::string& name : model->m_stamps) {
        // The insert fails for a name already reported, so each unknown stamp is logged once and
        // not on every update. Known names stop at the first test and never enter the set.
        if (p_IsKnown(name) || !m_reportedUnknown.insert(name).second) continue;
        bb_printlog_PrintLog("Stamp '" + name + "' of this room is not in " + kStampFolder +
                             "/scripts.txt; the room keeps it");
    }
    // Collects the toggles of entries and boxes, so several in one update still make one change
    // and one new stamping.
    bool flipped = false;
    for (const auto& entry : m_stampList->m_entries) {
        if (!Pressed(entry)) continue;
        entry->m_marked = !entry->m_marked;
        flipped = true;
    }
    for (size_t i = 0; i < m_checkboxes.size() && i < m_stampList->m_entries.size(); ++i) {
        const Ref<c_ZelGuiLabel>& entry = m_stampList->m_entries[i];
        if (Pressed(m_checkboxes[i])) {
            entry->m_marked = !entry->m_marked;
            flipped = true;
        }
        // Copied on every update, not just after a click, so marks set by p_ChooseFromModel show
        // up too.
        m_checkboxes[i]->m_ticked = entry->m_marked;
    }
    if (!flipped) return;
    // The old list goes in because the marks alone know nothing of unlisted stamps, which would
    // otherwise be lost.
    model->m_stamps = p_StampNames(model->m_stamps);
    m_window->p_MarkChanged();
    m_window->p_RegenerateStamps();
}

// Nothing to draw in the room: the panel, list and boxes are widgets of p_guiList().
void c_MapToolStamps::p_Draw10(bool) {}
