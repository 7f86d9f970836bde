// The two panels of the file dialog (pool/filemodal.h). Neither is ever a
// modal of its own: the dialog updates one of them per update and draws its
// elements on the layer "hudmodal".
//
// c_FileModalSelector: the SAVE/LOAD toggle (crimson), the DISC/ONLINE
// toggle (sapphire) with the server button under it and the refresh button
// beside it, the title, a paged list of three columns, the name box, and the
// enter, cancel and delete buttons. The list's rows carry the full name as
// their tag and show it, or "..." and its last 19 characters from 20
// characters on; the typed name narrows the list to the rows whose full
// names begin with it, and a name is listed (OVERWRITE, "Name not
// available", a load offered) when a row of the listing carries it whole,
// whatever its caption shows and whatever the list shows now. Each update it
// sets the title ("SAVE to DISC", "LOAD from
// SERVER" ...), which also captions the enter button, and the enter rules:
// greyed for an empty name and, in LOAD, for a name no shown row carries;
// "OVERWRITE" on crimson for a listed name in SAVE on DISC; "Name not
// available" and greyed for a listed name in SAVE on ONLINE.
//
// c_FileModalResults: four centred lines for the saved (2), failed (3) and
// waiting (4) views of a pool upload or a refused name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/eggmodal.h"

class c_ZelGuiGraphic;
class c_ZelGuiLabel;
class c_ZelGuiSwitch;
class c_ZelGuiTextColumn;

class c_FileModalSelector : public c_EggModal {
public:
    static constexpr int32_t m_NAME_CHARS = 19;
    // Captions of names this long or longer show their end only.
    static constexpr size_t m_CAPTION_CHARS = 20;
    static constexpr size_t m_CAPTION_TAIL = 19;
    static constexpr float m_TOGGLE_X = 172, m_TOGGLE_Y = -102, m_TOGGLE_W = 180, m_TOGGLE_H = 44;
    // The list fills the room between the title and the name box, clear of
    // both and of the server button.
    static constexpr float m_LIST_Y = 9, m_LIST_W = 540, m_LIST_H = 120;
    static constexpr int32_t m_LIST_COLUMNS = 3;
    // The refresh icon's turn per update while the name list is fetched.
    static constexpr float m_REFRESH_TURN = -5;
    static inline const std::string m_REFRESH_ICON = "gfx/unsheeted/menupanels/icon_refresh.png";
    static inline const std::string m_PUBLIC_SERVER = "Public server";
    static inline const std::string m_NOT_AVAILABLE = "Name not available";
    static inline const std::string m_OVERWRITE = "OVERWRITE";

    Ref<c_ZelGuiSwitch> m_onlineToggle;
    Ref<c_ZelGuiSwitch> m_modeToggle;
    Ref<c_ZelGuiShape> m_serverButton;
    Ref<c_ZelGuiShape> m_refreshButton;
    Ref<c_ZelGuiLabel> m_titleLabel;
    Ref<c_ZelGuiTextColumn> m_list;
    float m_refreshAngle = 0;
    // Whether the owner lets the delete button show at all.
    bool m_deleteOffered = false;
    // The last update pressed the row that was already named in the text
    // box: the press that accepts it. A row whose own click (a tap in one
    // update included) named it is not accepted by that click.
    bool m_namedRowPressed = false;

    static Ref<c_FileModalSelector> m_new();
    // "..." and the last 19 characters from 20 characters on, else the name;
    // characters are UTF-8 code points, never cut apart.
    static std::string m_Caption(const std::string& name);
    // The public pool, named or left empty.
    static bool m_IsPublicPool(const std::string& pool);

    void p_SetForcedLoad(bool forced);
    void p_SetOnlineEnabled(bool on);
    void p_SetLockToMode(int32_t mode);
    bool p_FileOnline() const;
    bool p_FileLocally() const;
    bool p_FilesAvailableLocal() const { return true; }
    bool p_FilesAvailableOnline() const;
    void p_Reset() override;
    void p_SetNewEntryList(const std::vector<std::string>& names);
    // The shown row carrying exactly this name, or null.
    Ref<c_ZelGuiLabel> p_ShownRow(const std::string& name) const;
    // The row of the listing carrying exactly this name, shown or narrowed
    // away by the typed text, or null: the entry of that name exists.
    Ref<c_ZelGuiLabel> p_ListedRow(const std::string& name) const;
    // The list narrowed to the rows whose full names begin with the text
    // (in any case); "" shows every row.
    void p_SetNameFilter(const std::string& text);
    // The rows of the list's filter shown again, after the rows changed.
    void p_ShowFilteredRows();
    // Forgets the presses and clicks of the last update, so that a question
    // asked about one is not asked again once it is answered.
    void p_ClearButtons();
    // mode: the dialog's state, 0 SAVE or 1 LOAD.
    void p_UpdateGui(int32_t mode, const Ref<c_ZelCanvas>& canvas);
    // The name box takes what was typed since the last update, the list
    // follows it, and the title and enter button follow the name: read
    // before the dialog reads Enter, so Enter right after the last letter
    // (in the next update or the same one) takes the name typed.
    void p_FollowTypedName(int32_t mode);

private:
    // The title, the enter button's caption and whether it may be pressed,
    // for the name in the box.
    void p_UpdateEnter(int32_t mode);
};

class c_FileModalResults : public c_EggModal {
public:
    static constexpr int32_t m_VIEW_SAVED = 2;
    static constexpr int32_t m_VIEW_FAILED = 3;
    static constexpr int32_t m_VIEW_WAITING = 4;
    static inline const std::string m_CONTINUE = "Press any key to continue.";

    std::vector<Ref<c_ZelGuiLabel>> m_lines;

    static Ref<c_FileModalResults> m_new();
    // The first lines of the saved and the failed view.
    static std::string m_SavedLine(const std::string& name) { return "Saved ONLINE as '" + name + "'!"; }
    static std::string m_FailedLine(const std::string& name) { return "Failed to save as '" + name + "'."; }
    void p_Reset() override;
    void p_UpdateGui2(int32_t view, const std::string& name, bool online, const Ref<c_ZelCanvas>& canvas);
};
