// The workshop's picture books and its control sheet, as draggable panels.
//
// c_InstructionManual is a panel of pages with arrow buttons at both sides,
// a toggle that rolls it up to a small bar and back, and paging by the arrow
// keys, the arrow buttons and the wheel. It comes in two kinds: the index
// (m_CreateSelectionMenu), four manuals to a page, each a name button over
// an animated preview, with the "open on start:" box; and one manual
// (m_CreateManual), a title page followed by its picture pages.
//
// Manuals are listed by the ".gif" lines of manuals/scripts.txt. A manual
// named "name_N.gif" has N picture pages "manuals/name_1.png" ...
// "manuals/name_N.png" and the GIF as its preview. Names are taken only when
// made of a-z, 0-9, ".", "_" and "-", and reach paths only through the
// checked join.
//
// c_ControlCheatsheet is one picture of the keys and mouse controls.
#pragma once

#include <string>
#include <vector>

#include "gui/eggmodal.h"
#include "gui/zelguicheckbox.h"

class c_ZelGuiGraphic;
class c_ZelGuiGif;

// A page that holds entry widgets of its own, updated and drawn after it.
class c_PageWithEntries : public c_ZelGuiShape {
public:
    static constexpr float m_ENTRY_W = 200, m_ENTRY_H = 30;

    t_GuiList m_entries;

    static Ref<c_PageWithEntries> m_new(float x, float y, float width, float height, int32_t kind, t_GuiList* list);
    // A name button for the manual's GIF file name with its animated preview
    // under it; both carry the file name as their tag. Returns the button.
    Ref<c_ZelGuiShape> p_AddEntry2(const std::string& fileName);
    // The tag of an entry clicked in this update, else "".
    std::string p_ClickedTag() const;

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;
};

// The "open on start:" box, bound to the setting "open_patterns_on_start";
// a click saves the settings file at once.
class c_OpenOnStartBox : public c_ZelGuiCheckbox {
public:
    static inline const std::string m_KEY = "open_patterns_on_start";

    static Ref<c_OpenOnStartBox> m_new(float x, float y, t_GuiList* list);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};

class c_InstructionManual : public c_DraggablePanel {
public:
    static inline const std::string m_FOLDER = "manuals";
    static inline const std::string m_ARROW_ICON = "gfx/menus/icon_arrow";
    static constexpr float m_PANEL_X = 280, m_PANEL_Y = 110;
    static constexpr float m_PANEL_W = 580, m_BAR_H = 24;
    static constexpr float m_MINIMISED_W = 220;
    static constexpr float m_ARROW_W = 40;
    static constexpr float m_PAGE_W = 500;
    static constexpr float m_INDEX_PAGE_H = 510, m_TITLE_PAGE_H = 400;
    static constexpr float m_MARGIN = 20;
    // Room left under an index entry for its preview.
    static constexpr float m_PREVIEW_H = 200;
    static constexpr int32_t m_ENTRIES_PER_PAGE = 4;
    // A manual with more picture pages than this is refused.
    static constexpr int32_t m_MAX_PAGES = 50;

    // The accepted ".gif" file names of the index file, read once per run.
    static inline std::vector<std::string> m_ManualList;
    static inline bool m_manualListRead = false;

    Ref<c_ZelGuiShape> m_prevArrow;
    Ref<c_ZelGuiShape> m_nextArrow;
    Ref<c_ZelGuiShape> m_sizeToggle;
    Ref<c_ZelGuiShape> m_minimisedBar;
    std::vector<Ref<c_ZelGuiElement>> m_pages;
    int32_t m_currentPage = 0;
    // The file name of the index entry clicked in this update, else "".
    std::string m_selected;
    bool m_minimised = false;

    static void m_InitManualList();
    // Forgets the list, so the next use reads the index file again.
    static void m_ForgetManualList();
    // A GIF file name is taken only when made of a-z, 0-9, ".", "_", "-".
    static bool m_IsManualName(const std::string& fileName);
    // The page count of "name_N.gif": N, or 0 without a whole number after
    // the first "_" (and without any "_").
    static int32_t m_PageCountOf(const std::string& fileName);

    // The index panel, hidden.
    static Ref<c_InstructionManual> m_CreateSelectionMenu(t_GuiList* list);
    // One manual's panel; none (logged) when the name has no page count
    // above 0 or more than m_MAX_PAGES.
    static Ref<c_InstructionManual> m_CreateManual(const std::string& fileName, t_GuiList* list);
    static Ref<c_InstructionManual> m_Create(const std::vector<Ref<c_ZelGuiElement>>& pages, t_GuiList* list);

    void p_SetCurrentPage(int32_t index);
    void p_MinimizePage();
    void p_MaximizePage();
    Ref<c_ZelGuiElement> p_CurrentPage() const;

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;

private:
    void p_ColourBars(bool minimised);
};

class c_ControlCheatsheet : public c_DraggablePanel {
public:
    static inline const std::string m_PICTURE = "gfx/unsheeted/menupanels/cheatsheet";

    Ref<c_ZelGuiGraphic> m_picture;

    static Ref<c_ControlCheatsheet> m_Create(t_GuiList* list);
    // The panel's update; the pointer over the picture counts as over the
    // panel, so the world under it ignores the click.
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};
