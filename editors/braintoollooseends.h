// The loose-ends tool of the brain editor (see editors/braintool.h): a
// button on each of the six corner slots. An occupied one jumps to its
// neuron, an empty one lists the loose ends of the other ganglia; a chosen
// one grows on into this ganglion (one undo step). A slot and a row act when
// their click ends (the release over them), so the menu a click opened stays
// open until a row is chosen or a later press lands outside it. Its tooltip
// offers no right-click clearing: the delete tool removes pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editors/braintool.h"
#include "neuro/brain.h"

class c_ZelGuiMenubar;
class c_ZelGuiShape;
class c_ZelGuiTooltip;

class c_BrainToolLooseEnds : public c_BrainTool {
public:
    static constexpr float m_MENU_TOP = 62.0f;
    static inline const std::string m_NONE_ROW = "< no loose ends available >";

    t_GuiList m_widgets;
    std::vector<Ref<c_ZelGuiShape>> m_slotButtons;
    std::vector<Ref<c_ZelGuiTooltip>> m_slotTooltips;
    std::vector<bool> m_suppressed;
    Ref<c_ZelGuiMenubar> m_menu;
    // The rows in menu order and the loose end of each (empty for the empty
    // row). A row does not keep its loose end alive: one that dies while the
    // menu is open has the rows built anew before anything reads them.
    std::vector<Ref<c_ZelGuiShape>> m_rows;
    std::vector<WeakRef<c_Biobit>> m_rowEnds;
    int32_t m_selectedCorner = -1;
    // Hovering a row only borrows the view. Neither keeps a ganglion alive,
    // and one that is no longer of the editor's brain is never made current.
    WeakRef<c_Ganglion> m_savedGanglion;
    WeakRef<c_Ganglion> m_hoverGanglion;
    // The brain the rows were read from: a menu that outlives it (an undo
    // rebuilt the creature) closes before its rows are touched.
    WeakRef<c_Brain> m_menuBrain;

    void p_Init() override;
    // Closes the menu and gives the view back when the brain is still the
    // one it was borrowed from; keeps nothing of the brain it was used on.
    void p_Clear() override;
    void p_DeselectCorner();
    void p_ClearHoverGanglion();
    void p_RecalculateLooseEndMenu();
    // The open menu's rows belong to a brain that is no longer the editor's.
    bool p_MenuOutlivedItsBrain() const;
    // A row's loose end died (or left its tile) since the rows were built.
    bool p_RowOutlivedItsEnd() const;
    // Places the open menu beside a slot at (x, y) on screen.
    void p_PlaceMenu(float x, float y);
    // Grows a piece from the loose end on the current ganglion's corner slot.
    Ref<c_Biobit> p_PullLooseEnd(c_Biobit* looseEnd, int32_t corner);
    // A slot's tooltip: its loose end's name (or "Loose Ends") and what a click
    // and a right-click do there.
    static std::string p_SlotTitle(c_Biobit* end);
    static void p_FillSlotTooltip(const Ref<c_ZelGuiTooltip>& tip, c_Biobit* end);
    // Jumps to the soma of the loose end on a slot.
    void p_JumpToSource(c_Biobit* looseEnd);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};
