// The save and load dialog over one folder of the data and save folders
// ("creatures/" with ".json" for the player creature). The player types a
// name, chooses SAVE or LOAD with Tab and accepts with Enter; the dialog
// answers through its results when it closes: "save" with the name to save,
// "load" with the name to load, neither when it was cancelled. Saving over
// a file of the save folder asks first. Opened as a forced load (a level
// that needs a creature before it starts) the toggle stays on LOAD, there is
// no cancel button and Escape asks to leave instead; a yes closes the dialog
// with "exit" = "yes" in its results, and the owner leaves the game screen
// (or quits when leaving a map is not allowed).
//
// The owner opens it with p_Open2, activates it as its modal, updates and
// draws it once per update and frame, and turns the results into requests
// of the save and load service.
#pragma once

#include <cstdint>
#include <string>

#include "gui/eggmodal.h"

class c_ZelGuiLabel;

class c_FileModal : public c_EggModal {
public:
    static constexpr int32_t m_STATE_SAVE = 0;
    static constexpr int32_t m_STATE_LOAD = 1;
    // Characters the name box takes.
    static constexpr int32_t m_NAME_CHARS = 19;

    std::string m_saveName;
    std::string m_loadName;
    // Relative to the data and save folders, ending with "/".
    std::string m_folder;
    // "" any entry, "/" folders, else the entries' ending (".json").
    std::string m_extension;
    // -1 free; 0 or 1 holds the SAVE/LOAD toggle on that side.
    int32_t m_lockMode = -1;
    bool m_forcedLoad = false;
    // 0 data and save folder, 1 only the data folder, 2 only the save folder.
    int32_t m_source = 0;
    Ref<c_ConfirmModal> m_confirm;
    int32_t m_state = m_STATE_SAVE;
    // The SAVE/LOAD toggle: side 0 SAVE, 1 LOAD.
    int32_t m_modeSide = m_STATE_SAVE;
    bool m_modeLocked = false;
    Ref<c_ZelGuiLabel> m_titleLabel;

    static Ref<c_FileModal> m_new();

    // Prepares the dialog and returns it for the owner to activate.
    Ref<c_FileModal> p_Open2(const std::string& folder, const std::string& defaultName, bool forcedLoad,
                             const std::string& extension, int32_t source);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
    // Writes the results ("save", "load" when chosen) and deactivates.
    void p_Close();
    void p_Accept(const std::string& name);
    void p_ConfirmedSave(const std::string& name);
    std::string p_GetOverwriteConfirmationText(const std::string& name) const;
    // Whether the save folder already holds the entry of that name.
    bool p_SavedEntryExists(const std::string& name) const;
    void p_UpdateSelectorGui(const Ref<c_ZelCanvas>& canvas);
    void p_UpdateExit(const Ref<c_ZelCanvas>& canvas);
    // Activates a question over the dialog the way a game mode would.
    void p_ActivateModal(const Ref<c_Modal>& modal);
};
