// The save and load dialog over one folder of the data and save folders
// ("creatures/" with ".json" for the player creature, "levels/" with "/" for
// the room editor). It lists the folder's entries, or for "creatures/" the
// names of the current online pool, in its selector panel; the player types
// or picks a name, toggles SAVE/LOAD (Tab) and DISC/ONLINE, chooses another
// pool with the server button, deletes an entry and confirms overwrites and
// deletes. The dialog answers through its results when it closes: "save"
// with a name to save on the disc, "load" with a name to load, and "remote"
// = "yes" whenever ONLINE was selected. Uploads to the pool and pool deletes
// it starts itself through the owner's save and load service and shows
// their outcome in its results panel.
//
// Every name that would reach a path or the pool, typed or taken from a
// row, passes the creature-name rule first (1 to 64 of [a-z0-9._-], no part
// that is empty, "." or ".." or begins with "."; "/" only between sub-folder
// parts of a disc creature to load or delete); a refused name shows the
// failure view and nothing is read, written, sent or deleted. Names for the
// pool also pass the name filter; from the third refusal the player is
// asked to cool it, and the program keeps running. Saving to the pool under
// a name the pool lists is refused.
//
// A load the owner says would replace a creature the player has in no file
// (m_loadQuestion) asks first: yes loads, no leaves the dialog open with the
// name, and nothing is read.
//
// Opened as a forced load (a level that needs a creature before it starts)
// the toggle stays on LOAD, there is no cancel button and Escape asks to
// leave instead; a yes closes the dialog with "exit" = "yes" in its results,
// and the owner leaves the game screen (or quits when leaving a map is not
// allowed).
//
// The owner opens it with p_Open2, activates it as its modal, updates and
// draws it once per update and frame, and turns the results into requests
// of the save and load service. Delete is offered only over "creatures/"
// and only while the owner has handed over a save and load service.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/modal.h"

class c_BucketModal;
class c_FileModalResults;
class c_FileModalSelector;
class c_HttpRequest;
class c_PlayerSaveLoadHelper;
class c_Timer;
class c_ZelGuiLabel;
class c_ZelGuiTextBox;

class c_FileModal : public c_Modal {
public:
    static constexpr int32_t m_STATE_SAVE = 0;
    static constexpr int32_t m_STATE_LOAD = 1;
    static constexpr int32_t m_STATE_SAVED = 2;
    static constexpr int32_t m_STATE_FAILED = 3;
    static constexpr int32_t m_STATE_WAITING = 4;
    // After a pool delete finished, the wait before the names are fetched again.
    static constexpr int32_t m_REFETCH_DELAY_MS = 1500;
    // Refusals of the name filter after which the player is asked to cool it.
    static constexpr int32_t m_COOL_IT_CATCHES = 2;
    static inline const std::string m_CREATURE_FOLDER = "creatures/";
    static inline const std::string m_COOL_IT = "Hey, could you please cool it? Thanks.";
    static inline const std::string m_NO_POOL_OVERWRITE = "Cannot directly overwrite server creatures!";
    static inline const std::string m_SAVE_KEY = "save";
    static inline const std::string m_LOAD_KEY = "load";
    static inline const std::string m_REMOTE_KEY = "remote";

    using t_Rows = std::vector<Ref<c_ZelGuiLabel>>;

    std::string m_saveName;
    std::string m_loadName;
    // The rows last built from the pool's names and from the folder listing.
    std::optional<t_Rows> m_onlineRows;
    std::optional<t_Rows> m_localRows;
    // Relative to the data and save folders, ending with "/".
    std::string m_folder;
    // "" any entry, "/" folders, else the entries' ending (".json").
    std::string m_extension;
    Ref<c_FileModalSelector> m_selector;
    // The selector's name box; an owner may change what it takes.
    Ref<c_ZelGuiTextBox> m_textBox;
    // -1 free; 0 or 1 holds the SAVE/LOAD toggle on that side.
    int32_t m_lockMode = -1;
    bool m_forcedLoad = false;
    // 0 data and save folder, 1 only the data folder, 2 only the save folder.
    int32_t m_source = 0;
    Ref<c_FileModalResults> m_resultsPanel;
    Ref<c_ConfirmModal> m_confirm;
    Ref<c_BucketModal> m_poolDialog;
    Ref<c_Timer> m_refetchDelay;
    int32_t m_state = m_STATE_SAVE;
    Ref<c_HttpRequest> m_deleteRequest;
    Ref<c_HttpRequest> m_uploadRequest;
    // The owner's save and load service, which uploads and deletes; none in
    // the room editor.
    WeakRef<c_PlayerSaveLoadHelper> m_saveLoad;
    // The question a forced load's Escape asks, from an owner that knows
    // what leaving costs (the game screen: whether it loses the player's
    // creature); without one, m_LeaveQuestion.
    std::function<std::string()> m_leaveQuestion;
    // The question a load of the name asks first, from an owner whose
    // creature it would replace; "" or none: the load is not asked about.
    std::function<std::string(const std::string& name)> m_loadQuestion;
    // The name whose load waits for the answer to that question.
    std::string m_loadAsked;

    static Ref<c_FileModal> m_new();
    // The question a leave asks without an owner's: "Return to the main
    // menu?", or where no map may be returned to "Exit and close game?".
    static std::string m_LeaveQuestion();
    // Whether the name may reach a path or the pool; subFolders lets "/"
    // join sub-folder parts. A refused name is logged with the reason.
    static bool m_IsUsableName(const std::string& name, bool subFolders);

    // Prepares the dialog and returns it for the owner to activate.
    Ref<c_FileModal> p_Open2(const std::string& folder, const std::string& defaultName, bool forcedLoad,
                             const std::string& extension, int32_t source);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
    // Writes the results and deactivates.
    void p_Close();
    // Whether a path found under the listed root is a row: a file of the
    // extension, with "/" a folder directly in the root.
    bool p_IsPathAnEntry(const std::string& root, const std::string& path) const;
    void p_ManageAvailableFiles();
    void p_Accept(const std::string& name);
    void p_ConfirmedSave(const std::string& name, bool logRefusal);
    std::string p_GetOverwriteConfirmationText(const std::string& name, bool online) const;
    bool p_PassesProfanityCheck(const std::string& name);
    void p_UpdateSelectorGui(const Ref<c_ZelCanvas>& canvas);
    void p_UpdateExit(const Ref<c_ZelCanvas>& canvas);
    // Activates a question or the pool dialog over this one the way a game mode would.
    void p_ActivateModal(const Ref<c_Modal>& modal);

private:
    bool p_Online() const;
    // The name rule for what the dialog is doing now; a refusal shows the failure view.
    bool p_PassesNameCheck(const std::string& name, bool subFolders);
    void p_Delete(const std::string& name);
    void p_UseRows(const t_Rows& rows);
    // The paths below root, sorted, without hidden names and without the
    // refused copies kept beside a file (bb_wholefile_IsAsideCopy).
    std::vector<std::string> p_ListFolder(const std::string& root) const;
};
