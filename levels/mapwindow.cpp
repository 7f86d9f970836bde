#include "levels/mapwindow.h"

#include <algorithm>
#include <cmath>

#include "content/scripthandler.h"
#include "core/guardedread.h"
#include "core/playernotice.h"
#include "core/printlog.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "engine/input.h"
#include "engine/savefolder.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "levels/leveldot.h"
#include "levels/maplayer.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"
#include "shell/options.h"

WeakRef<c_MapWindow> c_MapWindow::m_current;
c_MapHost* c_MapWindow::m_host = nullptr;

namespace {

constexpr int32_t kKeyM = 'M';
constexpr float kEditorButtonWidth = 200;
constexpr float kEditorButtonHeight = 32;
constexpr int32_t kEditorButtonBorder = 4;
// The scale the world picture opens from.
constexpr float kOpeningScale = 0.1f;
// The scale a submap zooms in from.
constexpr float kSubmapStartScale = 0.05f;

float tweenFactor() { return c_TimeKeeper::m_main ? c_TimeKeeper::m_Tween() : 1.0f; }

std::string unlockFilePath() { return bb_globals_PATH_SAVE + c_MapWindow::m_UNLOCK_FILE; }

// The longest unlock file the limits allow.
size_t unlockFileCap() { return c_MapWindow::m_MAX_UNLOCK_LINES * (c_MapWindow::m_MAX_UNLOCK_NAME + 2); }

// A file that cannot be read is told once when the map loads, apart from
// what an unlock then fails to keep.
std::string readSubject(const std::string& path) { return path + " (read)"; }

// What an unlock keeps, as the player reads it on screen and in the log:
// "the unlock of 'Reef'", "the unlock of 'Reef', 'Kelp' and 'Abyss'".
std::string unlockOf(const std::vector<std::string>& names) {
    std::string text = "the unlock of ";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += "'" + names[i] + "'";
    }
    return text;
}

// One coordinate in units of half the picture, to two decimals; 0 on a
// picture without size.
float mapUnits(float offset, float size) {
    if (!(size > 0)) return 0;
    return std::round(offset / (size / 2) * 100) / 100;
}

}  // namespace

int (*c_MapWindow::m_openForRead)(const char* path) = &bb_guardedread_Open;

Ref<c_MapWindow> c_MapWindow::m_new() { return bb_New<c_MapWindow>(); }

float c_MapWindow::m_Ease(float value, float target, float tween, bool snap) {
    if (snap && std::fabs(value - target) < m_SNAP) return target;
    return value + (value - target) * (-m_EASE * tween);
}

void c_MapWindow::p_UpdateLoading() {
    const int32_t step = m_loadingStep++;
    switch (step) {
    case 0: {
        Ref<c_MapLayer> world = c_MapLayer::m_new(m_WORLD_PICTURE);
        m_layers.push_back(world);
        m_caption = c_ZelGuiLabel::m_new(m_CAPTION, "devarorav_bold", 0, -6, nullptr);
        m_caption->m_color->p_Set15(0.85f, 0.85f, 0.85f);
        m_caption->m_centered = true;
        m_caption->p_SetParent(world->m_image, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_BEFORE2, 0);
        // A dark plate under the caption keeps it readable over the bright
        // sunset behind the map.
        m_captionPlate =
            c_ZelGuiShape::m_new(0, 0, m_caption->m_size->p_x() + 2 * m_PLATE_MARGIN_X,
                                 m_caption->m_size->p_y() + 2 * m_PLATE_MARGIN_Y, c_ZelGuiShape::m_RECT, &m_guiList);
        m_captionPlate->m_color->p_Set15(0, 0, 0, m_PLATE_ALPHA);
        m_captionPlate->m_centered = true;
        m_captionPlate->p_SetParent(m_caption, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
        m_guiList.push_back(m_caption);
        break;
    }
    case 1:
        m_layers[static_cast<size_t>(m_activeLayer)]->m_levelList = bb_scripthandler_GetScriptFileList("levels", ".mc");
        break;
    case 2: {
        const Ref<c_MapLayer>& layer = m_layers[static_cast<size_t>(m_activeLayer)];
        layer->p_UpdateLoading();
        if (!layer->m_done) --m_loadingStep;
        break;
    }
    case 3: {
        m_editorButton =
            c_ZelGuiShape::m_new(0, 0, kEditorButtonWidth, kEditorButtonHeight, c_ZelGuiShape::m_RECT, &m_guiList);
        const c_Vector3& grey = *bb_globals_GUI_GREY_MID;
        m_editorButton->m_color->p_Set15(std::clamp(grey.p_x(), 0.0f, 1.0f), std::clamp(grey.p_y(), 0.0f, 1.0f),
                                         std::clamp(grey.p_z(), 0.0f, 1.0f), 1);
        m_editorButton->m_borderWidth = kEditorButtonBorder;
        m_editorButton->m_borderColor->p_Set17(*bb_globals_GUI_SMOKE);
        m_editorButton->p_AddTextLabel(c_ZelGuiLabel::m_new("Room Editor", "devarorav_bold", 0, 0, nullptr));
        m_editorButton->p_AddButton(true, false);
        if (!(c_Options::m_main && c_Options::m_Check("enable_map_editor"))) m_editorButton->p_Hide();
        // Levels won in earlier runs.
        const c_SavedUnlocks saved = m_ReadUnlockFile();
        if (!saved.m_readable) {
            const std::string path = unlockFilePath();
            bb_playernotice_Tell(readSubject(path), "Your unlocked levels could not be read from '" + path + "' (" +
                                                        saved.m_why + "); the game leaves the file as it is.");
        }
        p_ApplyUnlocks(saved.m_names, false);
        break;
    }
    case 4: m_loaded = true; break;
    default:
        // Stays past the last step, so the counter never wraps.
        m_loadingStep = 5;
        break;
    }
}

void c_MapWindow::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGui::m_UpdateGuiList(canvas, m_guiList);
    // A copy: a dot may open or close a submap while the layers update.
    const std::vector<Ref<c_MapLayer>> layers = m_layers;
    for (size_t i = 0; i < layers.size(); ++i) layers[i]->p_Update4(canvas, static_cast<int32_t>(i) == m_activeLayer);
    if (m_layers.empty()) return;
    m_activeLayer = std::clamp(m_activeLayer, 0, static_cast<int32_t>(m_layers.size()) - 1);

    const float tween = tweenFactor();
    const Ref<c_MapLayer> active = m_layers[static_cast<size_t>(m_activeLayer)];
    c_Vector2& at = *active->m_image->m_position;
    at.p_Set11(m_Ease(at.p_x(), 0, tween, false), m_Ease(at.p_y(), 0, tween, false));
    active->p_SetScale(m_Ease(active->p_Scale(), 1, tween, true));
    active->p_SetAlpha(m_Ease(active->p_Alpha(), 1, tween, true));

    const Ref<c_MapLayer> top = m_layers.back();
    if (top != active) {
        // A submap that was left zooms out toward its dot and fades.
        c_Vector2& position = *top->m_image->m_position;
        const c_Vector2& target = top->m_targetPosition;
        position.p_Set11(m_Ease(position.p_x(), target.p_x(), tween, false),
                         m_Ease(position.p_y(), target.p_y(), tween, false));
        top->p_SetScale(m_Ease(top->p_Scale(), m_CLOSING_SCALE, tween, true));
        top->p_SetAlpha(m_Ease(top->p_Alpha(), 0, tween, true));
        if (top->p_Scale() <= m_CLOSED_SCALE) m_layers.pop_back();
    }

    if (c_Key::m_Down(kKeyM, "")) {
        bb_printlog_PrintLog("cursor map coords : " + p_CursorMapCoords(canvas).p_ToString2(false));
    }
    if (m_editorButton && m_editorButton->m_button && m_editorButton->m_button->m_pressed && m_host) {
        m_host->p_PlayEditor();
    }
}

c_Vector2 c_MapWindow::p_CursorMapCoords(const Ref<c_ZelCanvas>& canvas) {
    if (!canvas || m_layers.empty()) return c_Vector2(0, 0);
    c_Vector2 cursor;
    if (Ref<c_DrawLayer> hud = canvas->p_GetLayer("hud")) {
        cursor.p_Copy(*canvas->p_CursorPos(hud));
    } else if (c_Cursor::m_main) {
        cursor.p_Copy(c_Cursor::m_Position());
    }
    const size_t index = static_cast<size_t>(std::clamp(m_activeLayer, 0, static_cast<int32_t>(m_layers.size()) - 1));
    const c_Vector2& size = *m_layers[index]->m_image->m_size;
    return c_Vector2(mapUnits(cursor.p_x() - canvas->m_size->p_x() / 2, size.p_x()),
                     mapUnits(cursor.p_y() - canvas->m_size->p_y() / 2, size.p_y()));
}

void c_MapWindow::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!canvas) return;
    Ref<c_DrawLayer> hud = canvas->p_GetLayer("hud");
    c_ZelGui::m_DrawGuiList(canvas, m_guiList, "hud");
    if (!hud) return;
    for (const auto& layer : m_layers) layer->p_Draw4(hud);
}

void c_MapWindow::p_StartOpenAnim() {
    if (m_layers.empty()) return;
    m_layers[static_cast<size_t>(m_activeLayer)]->p_SetScale(kOpeningScale);
}

void c_MapWindow::p_ActivateSubmap(c_LevelDot& dot) {
    if (!dot.m_submap) {
        bb_printlog_PrintError(true, "'" + dot.m_name + "' dot has null submap, can't activate!");
        return;
    }
    const Ref<c_MapLayer> submap = dot.m_submap;
    // Opened again while it still zooms out: it leaves the stack first.
    const auto closing = std::find(m_layers.begin() + std::min<ptrdiff_t>(m_activeLayer + 1, std::ssize(m_layers)),
                                   m_layers.end(), submap);
    if (closing != m_layers.end()) m_layers.erase(closing);
    submap->m_targetPosition.p_Copy(*dot.m_position);
    submap->m_image->m_position->p_Copy(*dot.m_position);
    submap->p_SetScale(kSubmapStartScale);
    submap->p_ShowDots(true);
    m_layers.insert(m_layers.begin() + m_activeLayer + 1, submap);
    ++m_activeLayer;
}

void c_MapWindow::p_DeactivateSubMap() {
    if (m_layers.empty()) return;
    m_layers[static_cast<size_t>(m_activeLayer)]->p_ShowDots(false);
    if (m_activeLayer > 0) --m_activeLayer;
}

void c_MapWindow::p_ApplyUnlocks(const std::vector<std::string>& names, bool log) {
    if (m_layers.empty() || names.empty()) return;
    for (const auto& layer : m_layers.front()->p_AllLayers()) {
        for (const auto& dot : layer->m_dots) {
            if (std::find(names.begin(), names.end(), bb_text_ToLower(dot->m_name)) == names.end()) continue;
            dot->m_unlocked = true;
            if (log) bb_printlog_PrintLog("UNLOCKED LEVEL : " + dot->m_name);
        }
    }
}

void c_MapWindow::m_UnlockLevel(const std::string& levelName) {
    const std::string name = bb_text_ToLower(levelName);
    if (name.empty()) return;
    if (Ref<c_MapWindow> map = m_current.lock()) map->p_ApplyUnlocks({name}, true);
    m_KeepUnlocks({levelName});
}

void c_MapWindow::m_KeepUnlocks(const std::vector<std::string>& levelNames) {
    if (bb_globals_PATH_SAVE.empty()) return;
    // The names to keep, lower-cased, each once, beside the names the
    // player knows them by.
    std::vector<c_WaitingUnlock> won;
    for (const std::string& levelName : levelNames) {
        const std::string name = bb_text_ToLower(levelName);
        if (name.empty() || std::any_of(won.begin(), won.end(), [&](const auto& w) { return w.m_name == name; }))
            continue;
        if (name.size() > m_MAX_UNLOCK_NAME || name.find_first_of("\r\n") != std::string::npos) {
            bb_printlog_PrintError(true, "unlocked level name too long or not one line; not kept: '" +
                                             name.substr(0, m_MAX_UNLOCK_NAME) + "'");
            continue;
        }
        won.push_back({name, levelName});
    }
    if (won.empty()) return;
    // Unlocks wait for the save folder they were won in.
    if (m_waitingFolder != bb_globals_PATH_SAVE) {
        m_waitingUnlocks.clear();
        m_waitingFolder = bb_globals_PATH_SAVE;
    }
    std::vector<std::string> shown;
    for (const c_WaitingUnlock& w : won) {
        shown.push_back(w.m_shown);
        // Every win of the run waits until a write keeps it, so the next
        // write that works keeps what the map shows, not only the newest.
        if (std::none_of(m_waitingUnlocks.begin(), m_waitingUnlocks.end(),
                         [&](const auto& waiting) { return waiting.m_name == w.m_name; }))
            m_waitingUnlocks.push_back(w);
    }
    m_WriteWaitingUnlocks(shown);
}

void c_MapWindow::m_KeepWaitingUnlocks() {
    if (bb_globals_PATH_SAVE.empty() || m_waitingFolder != bb_globals_PATH_SAVE || m_waitingUnlocks.empty()) return;
    std::vector<std::string> shown;
    for (const c_WaitingUnlock& w : m_waitingUnlocks) shown.push_back(w.m_shown);
    m_WriteWaitingUnlocks(shown);
}

void c_MapWindow::m_WriteWaitingUnlocks(const std::vector<std::string>& shown) {
    const std::string path = unlockFilePath();
    // Each win (and the quit's try) is told and logged when it is not kept,
    // not only the first of a run of failures: each is a level the player
    // would find locked again.
    bb_playernotice_Kept(path);
    const c_SavedUnlocks saved = m_ReadUnlockFile();
    if (!saved.m_readable) {
        bb_playernotice_Tell(path, bb_strings_Capitalize(unlockOf(shown), false) + " was not kept: '" + path +
                                       "' could not be read (" + saved.m_why +
                                       "), and the game does not write over it.");
        return;
    }
    std::vector<std::string> names = saved.m_names, added, lost;
    for (const c_WaitingUnlock& w : m_waitingUnlocks) {
        if (std::find(names.begin(), names.end(), w.m_name) != names.end()) continue;
        if (names.size() >= m_MAX_UNLOCK_LINES) {
            lost.push_back(w.m_shown);
            continue;
        }
        names.push_back(w.m_name);
        added.push_back(w.m_shown);
    }
    if (!lost.empty()) {
        bb_printlog_PrintError(true, m_UNLOCK_FILE + " is full; " + unlockOf(lost) + " not kept");
        bb_playernotice_Tell(path, bb_strings_Capitalize(unlockOf(lost), false) + " was not kept: '" + path +
                                       "' already holds " + bb_text_FromInt(static_cast<int64_t>(m_MAX_UNLOCK_LINES)) +
                                       " levels.");
    }
    if (added.empty()) {
        if (lost.empty()) m_waitingUnlocks.clear();
        return;
    }
    std::string text;
    for (const auto& n : names) text += n + "\n";
    // What lands in the file must read back, through the reader the map
    // uses at the next start, as exactly the names meant.
    const c_WholeFileCheck check{unlockOf(shown), [names](std::string_view bytes) -> std::string {
                                     int32_t ignored = 0;
                                     const std::vector<std::string> read = m_ReadUnlockText(bytes, &ignored);
                                     if (read == names && ignored == 0) return "";
                                     return "it reads as " + bb_text_FromInt(static_cast<int64_t>(read.size())) +
                                            " level name(s) where " +
                                            bb_text_FromInt(static_cast<int64_t>(names.size())) + " were written";
                                 }};
    if (bb_wholefile_WriteChecked(path, text, check) != c_WholeFileResult::m_WRITTEN) return;
    bb_playernotice_Kept(readSubject(path));
    if (lost.empty()) m_waitingUnlocks.clear();
}

std::vector<std::string> c_MapWindow::m_ReadUnlockText(std::string_view text, int32_t* ignored) {
    int32_t skipped = 0;
    // No more than the longest file the limits allow is read; the rest of a
    // larger one is ignored like any other excess line.
    const size_t cap = unlockFileCap();
    const bool cut = text.size() > cap;
    if (cut) {
        text = text.substr(0, cap);
        ++skipped;
    }
    std::vector<std::string> lines = bb_text_Split(text, '\n');
    // A cut text's last line is a piece of a line.
    if (cut && !lines.empty()) lines.pop_back();
    std::vector<std::string> names;
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.size() > m_MAX_UNLOCK_NAME || names.size() >= m_MAX_UNLOCK_LINES) {
            ++skipped;
            continue;
        }
        std::string name = bb_text_ToLower(line);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    if (ignored) *ignored = skipped;
    return names;
}

c_MapWindow::c_SavedUnlocks c_MapWindow::m_ReadUnlockFile() {
    c_SavedUnlocks saved;
    if (bb_globals_PATH_SAVE.empty()) return saved;
    const std::string path = unlockFilePath();
    std::string text;
    // One byte past the limits tells a file that is longer. No file yet:
    // nothing was unlocked.
    switch (bb_guardedread_Read(path, text, saved.m_why, unlockFileCap() + 1, m_openForRead)) {
    case c_GuardedRead::m_MISSING: return saved;
    case c_GuardedRead::m_UNREADABLE: saved.m_readable = false; break;
    case c_GuardedRead::m_READ: break;
    }
    if (!saved.m_readable) {
        bb_printlog_PrintError(true, "could not read '" + path + "': " + saved.m_why);
        return saved;
    }
    int32_t ignored = 0;
    saved.m_names = m_ReadUnlockText(text, &ignored);
    if (ignored > 0) {
        bb_printlog_PrintLog(m_UNLOCK_FILE + ": " + bb_text_FromInt(ignored) + " line(s) ignored (longer than " +
                             bb_text_FromInt(static_cast<int64_t>(m_MAX_UNLOCK_NAME)) +
                             " characters or past the first " +
                             bb_text_FromInt(static_cast<int64_t>(m_MAX_UNLOCK_LINES)) + ")");
    }
    return saved;
}

std::vector<std::string> c_MapWindow::m_SavedUnlocks() { return m_ReadUnlockFile().m_names; }

void c_MapWindow::m_ForgetUnlocks() {
    m_waitingUnlocks.clear();
    if (bb_globals_PATH_SAVE.empty()) return;
    if (!bb_wholefile_Write(unlockFilePath(), "")) {
        bb_printlog_PrintError(true, "could not write '" + unlockFilePath() + "'");
    }
}
