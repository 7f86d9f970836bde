/*
 * Runs the save and load dialog as a small state machine that p_Update2 steps once per update. The
 * selector states read the name box, the toggles and the buttons; p_Accept checks a chosen name
 * and either closes with results, raises a question or starts an upload, and p_Delete starts a
 * removal. Pool requests put the dialog in the waiting state, where their handles are polled until
 * a result view or the selector takes over. Questions and the pool dialog lie on top and hold up
 * everything below until they close, and their answers are then picked up by key. The rows come
 * from the folder listing or from the fetched pool names, and are kept between updates until
 * something resets them.
 */
#include "pool/filemodal.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/printlog.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "engine/data.h"
#include "engine/input.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitextcolumn.h"
#include "pool/bucketmodal.h"
#include "pool/creatureserver.h"
#include "pool/filemodalpanels.h"
#include "pool/playersaveload.h"
#include "pool/profanityfilter.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"
#include "shell/options.h"

namespace {

// One m_confirm serves all the questions, so each is asked under its own key and its answer is
// looked up by that key; two questions sharing a key would take each other's answers.
const std::string kOverwriteKey = "overwrite";
const std::string kLoadKey = "load";
const std::string kDeleteKey = "delete";
const std::string kExitKey = "exit";
const std::string kShucksKey = "shucks";
const std::string kBucketKey = "bucket";
const std::string kModalLayer = "hudmodal";

// A missing or hidden shape counts as not pressed, so callers need no check of their own; released
// and clicked follow the same rule.
bool pressed(const Ref<c_ZelGuiShape>& shape) {
    return shape && shape->m_shown && shape->m_button && shape->m_button->m_pressed;
}
bool released(const Ref<c_ZelGuiShape>& shape) {
    return shape && shape->m_shown && shape->m_button && shape->m_button->m_released;
}
bool clicked(const Ref<c_ZelGuiShape>& shape) {
    return shape && shape->m_shown && shape->m_button && shape->m_button->m_clicked;
}

void drawList(const t_GuiList& list, const Ref<c_DrawLayer>& layer) {
    for (const auto& element : list) element->p_Draw4(layer);
}

}  // namespace

Ref<c_FileModal> c_FileModal::m_new() {
    auto modal = bb_New<c_FileModal>();
    modal->p_AddDarkenedScreen();
    modal->m_selector = c_FileModalSelector::m_new();
    // The same text box object as the selector's, so a change an owner makes through either handle
    // shows in both.
    modal->m_textBox = modal->m_selector->m_textBox;
    modal->m_resultsPanel = c_FileModalResults::m_new();
    modal->m_confirm = c_ConfirmModal::m_new();
    modal->m_poolDialog = c_BucketModal::m_new();
    modal->m_refetchDelay = c_Timer::m_Create2(m_REFETCH_DELAY_MS, false);
    // The delay stays paused until a pool delete has finished; p_Update2 ticks it only while it is
    // not paused, so an upload that waits never sets it off.
    modal->m_refetchDelay->m_paused = true;
    return modal;
}

std::string c_FileModal::m_LeaveQuestion() {
    return bb_globals_CAN_EXIT_MAP ? "Return to the main menu?" : "Exit and close game?";
}

// The general name rule comes first, then each part between slashes is tested for a leading dot.
// For "pets/.bob" the first part starts at 0 with 'p', the slash at 4 moves the start to 5, and
// the '.' there refuses the name.
bool c_FileModal::m_IsUsableName(const std::string& name, bool subFolders) {
    if (!c_PlayerSaveLoadHelper::m_CheckName(name, subFolders)) return false;
    // Hidden names stay hidden: no part may begin with a dot.
    for (size_t at = 0;;) {
        if (name[at] == '.') {
            bb_printlog_PrintError(true, "refused creature name '" + name + "' (a part begins with '.')");
            return false;
        }
        const size_t slash = name.find('/', at);
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return true;
}

// Clears what the last opening left behind before the new folder and lock are set. Both row caches
// are dropped because they may belong to another folder, and both names because p_Close reports
// whichever is not empty.
Ref<c_FileModal> c_FileModal::p_Open2(const std::string& folder, const std::string& defaultName, bool forcedLoad,
                                      const std::string& extension, int32_t source) {
    bb_printlog_PrintLog("opening file window for folder '" + folder + "' and extension '" + extension + "'");
    p_ActivateModal(bb_Self<c_Modal>(this));
    m_saveName.clear();
    m_loadName.clear();
    m_onlineRows.reset();
    m_localRows.reset();
    // A request left behind by Escape is not this opening's to report.
    m_uploadRequest = nullptr;
    m_deleteRequest = nullptr;
    // A delay still running from an earlier delete would otherwise count on in this opening.
    m_refetchDelay->m_paused = true;
    m_folder = folder;
    m_extension = extension;
    m_textBox->p_SetText3(defaultName, true);
    // p_Update2 puts the toggle back on LOAD in each update while this holds 1; -1 leaves it to
    // the player.
    m_lockMode = forcedLoad ? m_STATE_LOAD : -1;
    m_forcedLoad = forcedLoad;
    m_selector->m_modeToggle->m_locked = false;
    // The click that closed the dialog last time (its enter button) closed it
    // before the button's next update let the click go: it is no answer to
    // this opening.
    m_selector->p_ClearButtons();
    m_selector->p_SetForcedLoad(forcedLoad);
    m_source = source;
    const bool creatures = folder == m_CREATURE_FOLDER;
    // Only the creature folder has a pool behind it, so other folders neither fetch names nor
    // offer ONLINE.
    if (creatures) c_CreatureEntryHelper::m_Refetch();
    m_selector->p_SetOnlineEnabled(creatures);
    return bb_Self(this);
}

bool c_FileModal::p_Online() const { return m_selector->p_FileOnline(); }

bool c_FileModal::p_IsPathAnEntry(const std::string& root, const std::string& path) const {
    if (m_extension.empty()) return true;
    if (m_extension == "/") {
        // The folders of the listed folder, by their whole names: a level
        // folder may hold a dot.
        std::error_code ec;
        // The path is relative to the root, so a slash in it means the entry lies deeper than one
        // level and is no row.
        return path.find('/') == std::string::npos &&
               std::filesystem::is_directory(std::filesystem::path(root) / path, ec);
    }
    // The length test must come first: the sizes are unsigned, and for "bob" with ".json" 3 - 5
    // would wrap to a huge offset. For "bob.json" the last 5 characters are compared from offset
    // 3.
    return path.size() >= m_extension.size() &&
           path.compare(path.size() - m_extension.size(), m_extension.size(), m_extension) == 0;
}

// Walks the tree with the error-code forms of the filesystem calls, so an unreadable folder ends
// the walk with a log line instead of an exception, and the names found so far are still returned.
// An empty or missing root gives an empty list.
std::vector<std::string> c_FileModal::p_ListFolder(const std::string& root) const {
    std::vector<std::string> out;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base(root);
    if (root.empty() || !fs::is_directory(base, ec)) return out;
    fs::recursive_directory_iterator it(base, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        if (!leaf.empty() && leaf[0] == '.') {
            // Must happen before the next increment, which would otherwise step into the hidden
            // folder and list its contents under names that do not themselves begin with a dot.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // A refused copy keeps a text the game's reader refused beside its
        // file: no creature, room or racer to offer.
        std::error_code typeError;
        if (!it->is_directory(typeError) && bb_wholefile_IsAsideCopy(leaf)) continue;
        // Relative and with "/" on every platform, as in "pets/bob.json", because the name rule
        // and p_IsPathAnEntry look for that slash.
        out.push_back(it->path().lexically_relative(base).generic_string());
    }
    if (ec) bb_printlog_PrintError(true, "could not list all of '" + root + "': " + ec.message());
    // The order in which a directory is walked is unspecified, so sorting keeps the rows steady
    // from one listing to the next.
    std::sort(out.begin(), out.end());
    return out;
}

// Called in each update with the kept rows; the comparison makes it do nothing unless the list
// holds other rows, as after a switch between DISC and ONLINE.
void c_FileModal::p_UseRows(const t_Rows& rows) {
    if (m_selector->m_list->m_entries == rows) return;
    m_selector->m_list->m_entries = rows;
    m_selector->p_ShowFilteredRows();
}

// Fills the list for the side the toggle shows. Online rows wait for a successful fetch, and until
// then the list stays as it is; disc rows are read once and kept until m_localRows is reset, so
// the folders are not walked in each update.
void c_FileModal::p_ManageAvailableFiles() {
    const bool online = p_Online();
    const Ref<c_CreatureEntryHelper>& fetcher = c_CreatureEntryHelper::m_main;
    if (online && m_folder == m_CREATURE_FOLDER && c_CreatureEntryHelper::m_IsFetchSuccessful()) {
        // Only the counts are compared, so a change that may keep the count must reset
        // m_onlineRows itself. A delete that takes the listing from 12 names to 11 rebuilds the
        // rows without that.
        if (m_onlineRows && m_onlineRows->size() == fetcher->m_names.size()) {
            p_UseRows(*m_onlineRows);
        } else {
            m_selector->p_SetNewEntryList(fetcher->m_names);
            m_onlineRows = m_selector->m_list->m_entries;
            std::string listed;
            for (const std::string& n : fetcher->m_names) listed += (listed.empty() ? "" : ", ") + n;
            bb_printlog_PrintLog("listing the pool's creature names: " + c_CreatureEntryHelper::m_LogSafe(listed));
        }
    }
    if (online) return;
    if (m_localRows) {
        p_UseRows(*m_localRows);
        return;
    }
    std::vector<std::string> names;
    std::vector<std::string> roots;
    // Source 0 takes both roots, data folder first; 1 takes only this one and 2 only the save
    // folder, which is skipped while no save path is set.
    if (m_source == 0 || m_source == 1) roots.push_back(bb_data_PathToFilePath(bb_data_FixDataPath(m_folder)));
    if ((m_source == 0 || m_source == 2) && !bb_globals_PATH_SAVE.empty())
        roots.push_back(bb_globals_PATH_SAVE + m_folder);
    for (const std::string& root : roots) {
        // Folder rows keep their whole name, since stripping would cut a folder called "cave.2";
        // files lose their ending, so "bob.json" is offered as "bob".
        for (const std::string& path : p_ListFolder(root))
            if (p_IsPathAnEntry(root, path)) names.push_back(m_extension == "/" ? path : bb_functions_StripExt(path));
    }
    m_selector->p_SetNewEntryList(names);
    m_localRows = m_selector->m_list->m_entries;
}

// An open question or pool dialog gets the update to itself. In the update in which it closes, the
// code below runs on, so its answer is read at once.
void c_FileModal::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!m_active) return;
    if (m_confirm->m_active) {
        m_confirm->p_Update2(canvas);
        if (m_confirm->m_active) return;
    }
    if (m_poolDialog->m_active) {
        m_poolDialog->p_Update2(canvas);
        if (m_poolDialog->m_active) return;
    }
    // Comes before the selector reads Tab and the toggle, so a forced load is on its side by then.
    if (m_lockMode == m_STATE_SAVE || m_lockMode == m_STATE_LOAD) m_selector->p_SetLockToMode(m_lockMode);
    p_ManageAvailableFiles();
    // The key or click that brought up a results view does not also leave it.
    const int32_t stateBefore = m_state;
    const std::string name = m_textBox->m_text;
    switch (m_state) {
    case m_STATE_SAVE:
    case m_STATE_LOAD:
        p_UpdateSelectorGui(canvas);
        // The selector is not updated while another view shows, so a click left standing would act
        // when the player comes back to it.
        if (m_state != m_STATE_SAVE && m_state != m_STATE_LOAD) m_selector->p_ClearButtons();
        break;
    case m_STATE_SAVED:
    case m_STATE_FAILED: m_resultsPanel->p_UpdateGui2(m_state, name, p_Online(), canvas); break;
    case m_STATE_WAITING:
        m_resultsPanel->p_UpdateGui2(m_state, name, p_Online(), canvas);
        // The delete's status is not looked at: once the request is complete the delay starts, and
        // when it runs out the names are fetched again and the selector returns to show what the
        // pool then lists.
        if (m_deleteRequest && c_CreatureServer::m_IsRequestComplete(m_deleteRequest)) {
            m_refetchDelay->m_paused = false;
            m_refetchDelay->p_Reset2(1, true);
            m_deleteRequest = nullptr;
        }
        if (!m_refetchDelay->m_paused && m_refetchDelay->p_Tick(-1)) {
            m_refetchDelay->m_paused = true;
            c_CreatureEntryHelper::m_Refetch();
            m_state = m_selector->m_modeToggle->m_state;
        }
        if (m_uploadRequest && c_CreatureServer::m_IsRequestComplete(m_uploadRequest)) {
            // Any status but 200 shows the failure view. Dropping the handle afterwards makes the
            // outcome count once.
            m_state = m_uploadRequest->m_status == c_CreatureServer::m_STATUS_OK ? m_STATE_SAVED : m_STATE_FAILED;
            m_uploadRequest = nullptr;
            bb_printlog_PrintLog(m_state == m_STATE_SAVED ? c_FileModalResults::m_SavedLine(name)
                                                          : c_FileModalResults::m_FailedLine(name));
        }
        break;
    default: break;
    }
    if (!m_active) return;
    // An upload that just finished goes from 4 to 2, so the exit check is skipped; in the next
    // update the state is 2 before and after, and a key or click may dismiss the view.
    if (stateBefore == m_state || (m_state != m_STATE_SAVED && m_state != m_STATE_FAILED)) p_UpdateExit(canvas);
    if (!m_active) return;
    c_Modal::p_Update2(canvas);
}

// One update of the selector. Anything that opens another modal, closes the dialog or leaves the
// SAVE and LOAD states returns early, so that later steps do not act on a state that no longer
// holds.
void c_FileModal::p_UpdateSelectorGui(const Ref<c_ZelCanvas>& canvas) {
    c_FileModalSelector& selector = *m_selector;
    // What was typed since the last update counts before Enter is read.
    selector.p_FollowTypedName(m_state);
    const std::string name = m_textBox->m_text;
    const bool online = p_Online();

    if (clicked(selector.m_serverButton)) {
        const std::string pool = c_Options::m_CheckString(c_Options::m_POOL);
        p_ActivateModal(m_poolDialog->p_Open3(c_FileModalSelector::m_IsPublicPool(pool) ? "" : pool));
        return;
    }
    if (m_poolDialog->p_HasResult(kBucketKey)) {
        const Ref<t_ResultMap> results = m_poolDialog->p_GetResults();
        const std::string pool = results->at(kBucketKey);
        // The pool name becomes part of a bucket name, so it must pass the name rule without
        // slashes. A refused one leaves the setting and the current rows alone and shows no
        // failure view.
        if (m_IsUsableName(pool, false)) {
            c_Options::m_Set2(c_Options::m_POOL, pool, false);
            c_CreatureEntryHelper::m_Refetch();
            // Another pool may list as many names as the last one: its rows are built anew.
            m_onlineRows.reset();
            selector.m_onlineToggle->m_state = 1;
        }
    }
    if (c_Key::m_Hit(kKeyTab, "") > 0 && !selector.m_modeToggle->m_locked) selector.m_modeToggle->p_Toggle();
    // The toggle's positions 0 and 1 are used directly as m_STATE_SAVE and m_STATE_LOAD, so these
    // values must stay equal.
    m_state = selector.m_modeToggle->m_state;

    if (pressed(selector.m_refreshButton) && selector.m_refreshButton->m_button->m_enabled) {
        c_CreatureEntryHelper::m_Refetch();
        m_onlineRows.reset();
        selector.m_onlineToggle->m_state = 1;
    }
    if (pressed(selector.m_deleteButton)) {
        // The answer comes in a later update, and p_Delete then takes the name that stands in the
        // box; only the load question keeps its name, in m_loadAsked.
        p_ActivateModal(m_confirm->p_Ask("Delete creature " + name + " from the " + (online ? "server?" : "disc?"),
                                         kDeleteKey, false));
        return;
    }
    if (m_confirm->p_GetAnswer(kDeleteKey)) {
        p_Delete(name);
        // A disc delete stays in the selector and goes on; a pool delete or a refused name has
        // changed the view.
        if (m_state != m_STATE_SAVE && m_state != m_STATE_LOAD) return;
    }

    const Ref<c_ZelGuiShape>& enter = selector.m_enterButton;
    const bool enterEnabled = enter && enter->m_button && enter->m_button->m_enabled;
    bool accept = enterEnabled && (c_Key::m_Hit(kKeyEnter, "") > 0 || enter->m_button->m_clicked);
    // Pressing a named row accepts even while the enter button is disabled; the Enter key and the
    // click need it enabled.
    accept = accept || selector.m_namedRowPressed;
    if (accept && !name.empty()) {
        p_Accept(name);
        if (!m_active || m_confirm->m_active || (m_state != m_STATE_SAVE && m_state != m_STATE_LOAD)) return;
    }
    if (m_confirm->p_GetAnswer(kOverwriteKey)) {
        p_ConfirmedSave(name, true);
        if (!m_active || (m_state != m_STATE_SAVE && m_state != m_STATE_LOAD)) return;
    }
    // The result is tested before the answer because a "no" matters too: it has to clear the kept
    // name and log that nothing was loaded.
    if (m_confirm->p_HasResult(kLoadKey)) {
        const std::string asked = std::exchange(m_loadAsked, "");
        if (m_confirm->p_GetAnswer(kLoadKey)) {
            m_loadName = asked;
            p_Close();
            return;
        }
        bb_printlog_PrintLog("'" + asked + "' is not loaded; the creature on screen stays");
    }

    // Set before p_UpdateGui so that the panel works with this update's value; the weak handle
    // expires with the owner's service, and the offer goes with it.
    selector.m_deleteOffered = m_folder == m_CREATURE_FOLDER && !m_saveLoad.expired();
    selector.p_UpdateGui(m_state, canvas);
}

bool c_FileModal::p_PassesNameCheck(const std::string& name, bool subFolders) {
    if (m_IsUsableName(name, subFolders)) return true;
    m_state = m_STATE_FAILED;
    return false;
}

// Checks run from the name rule to the name filter, and each refusal has already set the failure
// view when it returns. After them a load closes the dialog or asks first, and a save depends on
// whether the name is listed.
void c_FileModal::p_Accept(const std::string& name) {
    if (name.empty()) {
        p_Close();
        return;
    }
    const bool online = p_Online();
    // Only loads from the disc reach into sub-folders; saves go to the folder itself.
    const bool subFolders = !online && m_folder == m_CREATURE_FOLDER && m_state == m_STATE_LOAD;
    if (!p_PassesNameCheck(name, subFolders)) return;
    if (!p_PassesProfanityCheck(name)) return;
    if (m_state == m_STATE_LOAD) {
        // The owner's creature, in no file, would be lost to the load.
        const std::string question = m_loadQuestion ? m_loadQuestion(name) : "";
        if (!question.empty()) {
            m_loadAsked = name;
            bb_printlog_PrintLog("asking before the load: " + question);
            p_ActivateModal(m_confirm->p_Ask(question, kLoadKey, false));
            return;
        }
        m_loadName = name;
        p_Close();
        return;
    }
    if (m_state != m_STATE_SAVE) return;
    // Whether the name exists is read from the whole listing by full names:
    // what the list shows now may be narrowed, and shows long names by
    // their ends only.
    if (!m_selector->p_ListedRow(name)) {
        p_ConfirmedSave(name, false);
    } else if (online) {
        // A pool creature is never replaced by another player's save.
        p_ConfirmedSave(name, true);
    } else {
        p_ActivateModal(m_confirm->p_Ask(p_GetOverwriteConfirmationText(name, false), kOverwriteKey, false));
    }
}

// On the disc this only hands the name to the owner through the results. Online it starts the
// upload, unless logRefusal is set, by which the caller says the name is already known to be
// taken, or the fetched names hold it.
void c_FileModal::p_ConfirmedSave(const std::string& name, bool logRefusal) {
    if (!p_Online()) {
        m_saveName = name;
        p_Close();
        return;
    }
    if (!p_PassesNameCheck(name, false)) return;
    const Ref<c_CreatureEntryHelper>& fetcher = c_CreatureEntryHelper::m_main;
    const bool listed =
        fetcher && std::find(fetcher->m_names.begin(), fetcher->m_names.end(), name) != fetcher->m_names.end();
    if (logRefusal || listed) {
        bb_printlog_PrintError(true, m_NO_POOL_OVERWRITE);
        m_state = m_STATE_FAILED;
        return;
    }
    const Ref<c_PlayerSaveLoadHelper> service = m_saveLoad.lock();
    // Without a living service, or when it returns no request, there is nothing to poll, so the
    // failure view is shown instead of a wait that could not end by itself.
    m_uploadRequest = service ? service->p_RequestSave(name, true) : nullptr;
    m_state = m_uploadRequest ? m_STATE_WAITING : m_STATE_FAILED;
}

// The name is checked again here because it comes from the box and would reach a path or the pool;
// only disc names may hold sub-folders.
void c_FileModal::p_Delete(const std::string& name) {
    const Ref<c_PlayerSaveLoadHelper> service = m_saveLoad.lock();
    if (!service || m_folder != m_CREATURE_FOLDER) return;
    const bool online = p_Online();
    if (!p_PassesNameCheck(name, !online)) return;
    if (!online) {
        service->p_RequestDelete(name, false);
        // Back to the selector with the folder listed anew.
        m_localRows.reset();
        return;
    }
    m_deleteRequest = service->p_RequestDelete(name, true);
    m_state = m_deleteRequest ? m_STATE_WAITING : m_STATE_FAILED;
    c_CreatureEntryHelper::m_Refetch();
}

std::string c_FileModal::p_GetOverwriteConfirmationText(const std::string& name, bool online) const {
    if (online) {
        return "Overwrite '" + name + "' on server '" + bb_text_ToUpper(c_Options::m_CheckString(c_Options::m_POOL)) +
               "'?";
    }
    return "Overwrite '" + name + "' on disc?";
}

// Disc names skip the filter. With m_COOL_IT_CATCHES at 2, a count of 3 is the first to bring up
// the question, over the failure view.
bool c_FileModal::p_PassesProfanityCheck(const std::string& name) {
    if (!p_Online() || c_ProfanityFilter::m_IsOk(name)) return true;
    m_state = m_STATE_FAILED;
    // However often the player tries, the game keeps running; the question stays.
    if (c_ProfanityFilter::m_catches > m_COOL_IT_CATCHES)
        p_ActivateModal(m_confirm->p_Ask(m_COOL_IT, kShucksKey, true));
    return false;
}

// Closing for any reason but a forced load's leave ends here. Loading "bob" online gives "load" =
// "bob" and "remote" = "yes"; a cancel sets neither name, so the owner finds no "save" or "load"
// to act on.
void c_FileModal::p_Close() {
    m_state = m_STATE_SAVE;
    m_selector->p_Reset();
    m_resultsPanel->p_Reset();
    auto results = bb_New<t_ResultMap>();
    if (!m_saveName.empty()) (*results)[m_SAVE_KEY] = m_saveName;
    if (!m_loadName.empty()) (*results)[m_LOAD_KEY] = m_loadName;
    if (p_Online()) (*results)[m_REMOTE_KEY] = "yes";
    p_Deactivate(results);
}

// A result view leaves on any key or left click, a saved one by closing and a failed one by
// returning to the selector. The other states leave by Escape or the close button, also during a
// wait, whose request then runs on without the dialog.
void c_FileModal::p_UpdateExit(const Ref<c_ZelCanvas>&) {
    if (m_state == m_STATE_SAVED || m_state == m_STATE_FAILED) {
        bool any = false;
        // Reads the queue until it is empty, so the key that dismisses the view is not typed into
        // the name box afterwards.
        if (bb_input_device)
            for (int32_t code = bb_input_device->p_GetChar(); code > 0; code = bb_input_device->p_GetChar()) any = true;
        if (c_Cursor::m_main && c_Cursor::m_left().p_WentUp()) any = true;
        if (!any) return;
        if (m_state == m_STATE_SAVED) {
            p_Close();
        } else {
            m_state = m_selector->m_modeToggle->m_state;
        }
        return;
    }
    if (m_forcedLoad) {
        if (m_confirm->p_GetAnswer(kExitKey)) {
            // Only "exit" is reported, without the names or "remote", so the owner cannot take a
            // leave for a load.
            auto results = bb_New<t_ResultMap>();
            (*results)[kExitKey] = "yes";
            m_state = m_STATE_SAVE;
            m_selector->p_Reset();
            p_Deactivate(results);
            return;
        }
        if (c_Key::m_Hit(m_KEY_ESCAPE, "") > 0) {
            const std::string question = m_leaveQuestion ? m_leaveQuestion() : m_LeaveQuestion();
            p_ActivateModal(m_confirm->p_Ask(question, kExitKey, false));
        }
        // A forced load stops here, so neither Escape nor the close button can reach the plain
        // p_Close below.
        return;
    }
    if (c_Key::m_Hit(m_KEY_ESCAPE, "") > 0 || released(m_selector->m_closeButton)) p_Close();
}

// The pool dialog is drawn in place of this one, while a question is drawn last, over the panel it
// asks about.
void c_FileModal::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!m_active) return;
    if (m_poolDialog->m_active) {
        m_poolDialog->p_Draw5(canvas);
        return;
    }
    c_Modal::p_Draw5(canvas);
    if (Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(kModalLayer) : nullptr) {
        if (m_state == m_STATE_SAVE || m_state == m_STATE_LOAD) drawList(m_selector->m_guiList, layer);
        else drawList(m_resultsPanel->m_guiList, layer);
    }
    if (m_confirm->m_active) m_confirm->p_Draw5(canvas);
}

void c_FileModal::p_ActivateModal(const Ref<c_Modal>& modal) {
    if (!modal) return;
    modal->p_Activate();
    // The selector gets no updates while another modal is open, so the click that opened it would
    // still stand afterwards and open it again. For the dialog itself p_Open2 clears the buttons.
    if (modal.get() != this) m_selector->p_ClearButtons();
}
