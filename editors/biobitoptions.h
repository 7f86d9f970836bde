// The row of small menus under a neuron's trace with which the player changes
// what the piece's scripts offer: one menu per option of the cell script,
// the neurite type of an axon or dendrite piece of a cell that simulates its
// neurites, and, for a piece with outgoing synapses, the synapse type, the
// first synapse's options and the synapse strength.
//
// Each menu (c_ChoiceMenu) shows one option either as a column of named
// variant buttons (a menubar) or as a slider of seven values, and holds the
// very option object of the piece or of its first synapse, so a changed
// selection is written into the brain before it is applied. The menu's key
// (its widget's tag) says what a change does to the piece.
//
// Every change applied marks the piece changed, so the brain editor keeps
// one undo step for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "gui/zelguielement.h"

class c_Biobit;
class c_Choice;
class c_Synapse;
class c_ZelGuiMenubar;

class c_ChoiceMenu : public c_Object {
public:
    static constexpr float m_DEFAULT_WIDTH = 70;
    static constexpr float m_VARIANT_HEIGHT = 40;
    static constexpr float m_VARIANT_ICON_HEIGHT = 36;
    static constexpr float m_SLIDER_HEIGHT = 170;
    static constexpr float m_SLIDER_DOT = 18;
    static constexpr int32_t m_SLIDER_STOPS = 7;
    static inline const std::string m_FONT = "devarorav_small";

    // A menubar for a variant option, a slider (itself a menubar) for a
    // slider option. Its tag is the menu's key.
    Ref<c_ZelGuiMenubar> m_element;
    Ref<c_Choice> m_choice;
    float m_menuWidth = m_DEFAULT_WIDTH;
    bool m_compact = false;

    // A menu for the option, appended to list when one is given; null for a
    // null option.
    static Ref<c_ChoiceMenu> m_Create(const Ref<c_Choice>& choice, float menuWidth, bool compact, t_GuiList* list);
    static std::vector<Ref<c_ChoiceMenu>> m_CreateFromChoiceList(const std::vector<Ref<c_Choice>>& choices,
                                                                 float menuWidth, bool compact, t_GuiList* list);

    void p_InitFromChoiceVariant();
    void p_InitFromChoiceSlider();
    // Copies a selection the widget changed in this update into the option.
    bool p_UpdateChoiceFromMenu();
    // Variant menus only; an index without a button changes nothing.
    void p_SetButtonContent(int32_t index, const std::string& title, const std::string& text, const std::string& image);
    void p_SetMenuColor(const c_ZelColor& colour);
    void p_AddVariantButton(const std::string& name);

    std::string p_Key() const;
    void p_SetKey(const std::string& key);
    bool p_IsSlider() const;
};

class c_BiobitOptionSection : public c_Object {
public:
    static inline const std::string m_KEY_CELL = "biobit_script";
    static inline const std::string m_KEY_NEURITE = "neurite_type";
    static inline const std::string m_KEY_SYNAPSE_TYPE = "synapse_type";
    static inline const std::string m_KEY_SYNAPSE_OPTION = "synapse_option";
    static inline const std::string m_KEY_STRENGTH = "synapse_strength";
    static constexpr float m_MENU_WIDTH = 80;
    static constexpr float m_GAP = 10;
    static constexpr float m_RIGHT_INSET = 8;
    static constexpr int32_t m_SYNAPSE_TYPES_SHOWN = 4;
    static constexpr float m_STRENGTH_LOW = 0.25f;
    static constexpr float m_STRENGTH_MID = 1.0f;
    static constexpr float m_STRENGTH_HIGH = 2.5f;

    std::vector<Ref<c_ChoiceMenu>> m_menus;
    int32_t m_width = 0;

    static Ref<c_BiobitOptionSection> m_new();

    // Builds the menus of the piece into list, placed against anchor; with
    // twoRows the menus fill columns of two. Nothing without brain editing.
    void p_InitializeForBiobit2(const Ref<c_Biobit>& piece, const Ref<c_ZelGuiElement>& anchor, bool twoRows,
                                t_GuiList* list);
    // Applies every menu's change to the piece; true when any changed. The
    // synapse is not used: synapse changes go to every outgoing synapse.
    bool p_Update19(const Ref<c_Biobit>& piece, const Ref<c_Synapse>& synapse);
    void p_Clear7(t_GuiList* list);
    int32_t p_GetWidth() const { return m_width; }
    void p_AddChoiceMenu(const Ref<c_ChoiceMenu>& menu, const Ref<c_ZelGuiElement>& anchor, bool twoRows);
    void p_ImplementChangedChoice(const Ref<c_ChoiceMenu>& menu, const Ref<c_Biobit>& piece);
};
