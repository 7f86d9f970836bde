/*
 * Turns the options of a piece and its synapses into small menus and carries the player's
 * selections back. A c_ChoiceMenu ties one option object to one widget; the section decides which
 * menus a piece gets, tags each with a key and places it. p_Update19 asks each menu whether its
 * widget changed, which copies the selection into the option, and then p_ImplementChangedChoice
 * picks the action by key. Building appends to the menus already held, so p_Clear7, given the same
 * list, has to run before the section is built for another piece.
 */
#include "editors/biobitoptions.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "creature/levelflags.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguislider.h"
#include "gui/zelguitooltip.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "neuro/options.h"
#include "neuro/synapse.h"
#include "scene2d/spritekinds.h"
#include "shell/globals.h"

namespace {

constexpr float kButtonAlpha = 0.1f;
constexpr int32_t kTooltipAlign = c_ZelGuiMenubar::m_ALIGN_DOWN;

// Labels and pictures of the widget and of its icons draw in the late pass,
// above the panel's shapes.
void delayMedia(c_ZelGuiMenubar& bar) {
    // The flag is set on the bar and on each icon separately, so icons added after this call would
    // not have it.
    bar.m_delayDraw = true;
    for (const Ref<c_ZelGuiElement>& icon : bar.m_icons) icon->m_delayDraw = true;
}

}  // namespace

// ---------------------------------------------------------------- menu

Ref<c_ChoiceMenu> c_ChoiceMenu::m_Create(const Ref<c_Choice>& choice, float menuWidth, bool compact, t_GuiList* list) {
    // The kind field is public: the class decides, so a menu never reads an
    // option as what it is not.
    const bool variant = std::dynamic_pointer_cast<c_ChoiceVariant>(choice) != nullptr;
    // A null option fails both casts and so also ends here. Past this line the option is one of
    // the two classes, which the static casts in the p_Init methods depend on.
    if (!variant && !std::dynamic_pointer_cast<c_ChoiceSlider>(choice)) return nullptr;
    auto menu = bb_New<c_ChoiceMenu>();
    // The option and the width must be set before the p_Init call, which reads them to build the
    // widget.
    menu->m_choice = choice;
    menu->m_menuWidth = menuWidth;
    menu->m_compact = compact;
    if (variant) menu->p_InitFromChoiceVariant();
    else menu->p_InitFromChoiceSlider();
    // The widget and its parts are built with no list, so this is the one place where the menu
    // enters it.
    if (list) list->push_back(menu->m_element);
    return menu;
}

std::vector<Ref<c_ChoiceMenu>> c_ChoiceMenu::m_CreateFromChoiceList(const std::vector<Ref<c_Choice>>& choices,
                                                                    float menuWidth, bool compact, t_GuiList* list) {
    // Options for which m_Create answers null are left out, so the result can be shorter than
    // choices and its indices need not match.
    std::vector<Ref<c_ChoiceMenu>> menus;
    for (const Ref<c_Choice>& c : choices)
        if (Ref<c_ChoiceMenu> m = m_Create(c, menuWidth, compact, list)) menus.push_back(m);
    return menus;
}

void c_ChoiceMenu::p_InitFromChoiceVariant() {
    auto& variant = static_cast<c_ChoiceVariant&>(*m_choice);
    m_element = c_ZelGuiMenubar::m_new(0, 0, m_menuWidth, m_VARIANT_HEIGHT, nullptr);
    m_element->m_iconSize = c_Vector2::m_new2(m_menuWidth, m_VARIANT_ICON_HEIGHT);
    m_element->m_color->m_alpha = 0;
    m_element->m_selectOnPress = true;
    m_element->m_busyOnHover = false;

    auto title = c_ZelGuiLabel::m_new(bb_strings_Capitalize(variant.m_optionLabel, false), m_FONT, 0, 0, nullptr);
    m_element->p_AddTextLabel(title);
    title->p_SetSnap(bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_NONE, 0);
    title->p_SetPosition2(0, m_VARIANT_HEIGHT / 2);

    for (int32_t i = 0; i < c_ChoiceVariant::m_SLOTS; ++i)
        if (!variant.m_variantNames[i].empty())
            p_AddVariantButton(bb_strings_Capitalize(variant.m_variantNames[i], false));
    // The option's slot number serves as the button number. Empty slots get no button, so the two
    // agree only while the names fill the slots from the first: with two names followed by two
    // empty ones, buttons 0 and 1 are slots 0 and 1. p_UpdateChoiceFromMenu relies on the same
    // rule when it writes the index back.
    m_element->p_SelectByIndex(variant.m_selected);
    // Building is no change of the player's.
    m_element->m_selectionChanged = false;
    p_SetMenuColor(*bb_globals_GUI_AZURE);
}

void c_ChoiceMenu::p_AddVariantButton(const std::string& name) {
    const float w = m_element->m_iconSize->p_x(), h = m_element->m_iconSize->p_y();
    auto button = c_ZelGuiShape::m_new(0, 0, w, h, c_ZelGuiShape::m_RECT, nullptr);
    button->m_color->p_Set15(1, 1, 1, kButtonAlpha);
    button->p_AddTextLabel(c_ZelGuiLabel::m_new(bb_strings_Capitalize(name, false), m_FONT, 0, 0, nullptr));
    // p_ImplementChangedChoice reads this tag to learn which button is selected. The neurite menu
    // replaces it with a type number.
    button->m_tag = name;
    m_element->p_AddIcon(button, c_ZelGuiMenubar::m_ALIGN_DOWN, "", "");
    // Fitted after each button, so the bar grows with its column.
    m_element->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_DOWN);
}

void c_ChoiceMenu::p_InitFromChoiceSlider() {
    auto& slider = static_cast<c_ChoiceSlider&>(*m_choice);
    auto bar = c_ZelGuiSlider::m_new(0, 0, m_menuWidth, m_SLIDER_HEIGHT, nullptr);
    bar->m_iconSize = c_Vector2::m_new2(m_SLIDER_DOT, m_SLIDER_DOT);
    bar->m_color->m_alpha = 0;
    bar->p_InitSlider2(m_SLIDER_STOPS, slider.p_Minimum(), slider.p_Default(), slider.p_Maximum(),
                       bb_strings_Capitalize(slider.m_optionLabel, false), false, true);
    // The stop nearest the option's value (the first of two equally near).
    int32_t best = -1;
    float bestDistance = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(bar->m_values.size()); ++i) {
        const float d = std::fabs(bar->m_values[i] - slider.m_value);
        // The strict comparison keeps the earlier stop on a tie: for a value of 2.5 and stops 1, 2
        // and 3, the distances 1.5, 0.5 and 0.5 select 2.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // With no stops best is still -1, and the selection stays as the slider made it.
    if (best >= 0 && best < static_cast<int32_t>(bar->m_dotIcons.size())) bar->m_selected = bar->m_dotIcons[best];
    // Left set, the flag would make the first p_Update19 apply an edit the player never made.
    bar->m_selectionChanged = false;
    m_element = bar;
}

// Tests the option's class, as m_Create does, so a true answer also means that m_element is a
// c_ZelGuiSlider and may be cast to one.
bool c_ChoiceMenu::p_IsSlider() const { return std::dynamic_pointer_cast<c_ChoiceSlider>(m_choice) != nullptr; }

bool c_ChoiceMenu::p_UpdateChoiceFromMenu() {
    // The flag is read but not cleared here, so a second call before the widget resets it reports
    // the same change again.
    if (!m_element || !m_choice || !m_element->m_selectionChanged) return false;
    if (p_IsSlider()) {
        static_cast<c_ChoiceSlider&>(*m_choice).m_value = static_cast<c_ZelGuiSlider&>(*m_element).p_GetValue();
    } else {
        static_cast<c_ChoiceVariant&>(*m_choice).m_selected = m_element->p_selectedIndex();
    }
    return true;
}

void c_ChoiceMenu::p_SetButtonContent(int32_t index, const std::string& title, const std::string& text,
                                      const std::string& image) {
    if (p_IsSlider() || !m_element) return;
    Ref<c_ZelGuiElement> icon = m_element->p_GetIconByIndex(index);
    if (!icon) return;
    // The tooltip is added before the picture is looked at, so a button without a picture still
    // has one.
    m_element->p_AddTooltipForIcon(icon, kTooltipAlign, title, text);
    if (image.empty()) return;
    // A picture that is not there would leave a blank button: its name stays.
    Ref<c_ZelGuiGraphic> picture = c_ZelGuiGraphic::m_new(image, 0, 0, 1, nullptr);
    if (!picture->m_sprite || !picture->m_sprite->m_image) return;
    // The cast holds because p_AddVariantButton adds each button as a c_ZelGuiShape.
    auto button = std::static_pointer_cast<c_ZelGuiShape>(icon);
    button->p_AddGraphicIcon(picture);
    // Only hidden, as the picture takes its place; the button's tag still identifies the
    // selection.
    if (button->m_label) button->m_label->m_shown = false;
}

void c_ChoiceMenu::p_SetMenuColor(const c_ZelColor& colour) {
    if (!m_element) return;
    m_element->m_selectionColor->p_Set17(colour);
    if (m_element->m_label) m_element->m_label->m_color->p_Set17(colour);
}

// The key is stored in the widget's tag alone. A menu without a widget answers an empty key, which
// matches no action.
std::string c_ChoiceMenu::p_Key() const { return m_element ? m_element->m_tag : ""; }
void c_ChoiceMenu::p_SetKey(const std::string& key) {
    if (m_element) m_element->m_tag = key;
}

// ---------------------------------------------------------------- section

Ref<c_BiobitOptionSection> c_BiobitOptionSection::m_new() { return bb_New<c_BiobitOptionSection>(); }

void c_BiobitOptionSection::p_InitializeForBiobit2(const Ref<c_Biobit>& piece, const Ref<c_ZelGuiElement>& anchor,
                                                   bool twoRows, t_GuiList* list) {
    m_width = 0;
    if (!piece || !bb_levelflags_IsEnabled(c_LevelFlag::m_EDIT_BRAIN)) return;
    // Remembers how many menus were there before, so that the loop at the end changes only the new
    // ones.
    const size_t first = m_menus.size();
    auto add = [&](const Ref<c_ChoiceMenu>& menu, const std::string& key) {
        menu->p_SetKey(key);
        p_AddChoiceMenu(menu, anchor, twoRows);
    };

    for (const Ref<c_ChoiceMenu>& m : c_ChoiceMenu::m_CreateFromChoiceList(piece->m_options, m_MENU_WIDTH, false, list))
        add(m, m_KEY_CELL);

    const bool neurite = piece->m_type == c_BiobitType::m_AXON || piece->m_type == c_BiobitType::m_DENDRITE;
    // The type can be chosen only for an axon or dendrite whose cell simulates its neurites; other
    // pieces get no such menu.
    if (neurite && piece->m_cell && piece->m_cell->m_simulateAxons) {
        const std::string current = c_BiobitType::m_GetName(piece->m_type);
        auto choice = c_ChoiceVariant::m_new(current, c_BiobitType::m_GetName(c_BiobitType::m_AXON),
                                             c_BiobitType::m_GetName(c_BiobitType::m_DENDRITE), "", "", 0);
        choice->p_SetByName(current);
        Ref<c_ChoiceMenu> menu = c_ChoiceMenu::m_Create(choice, m_MENU_WIDTH, false, list);
        menu->p_SetMenuColor(*bb_globals_GUI_GREEN_DENDRITE);
        for (int32_t i = 0; i < 2; ++i) {
            // Button 0 is the axon and button 1 the type numbered one higher, so this needs
            // m_DENDRITE to follow m_AXON directly and the names above to be in the same order.
            const int32_t type = c_BiobitType::m_AXON + i;
            menu->p_SetButtonContent(i, c_BiobitType::m_GetName(type), c_BiobitType::m_GetDesc(type),
                                     c_BiobitType::m_GetNeuriteIconPath(type));
            // The number replaces the button's name as its tag, because p_ImplementChangedChoice
            // converts the tag back to a type with bb_text_ToInt.
            if (Ref<c_ZelGuiElement> icon = menu->m_element->p_GetIconByIndex(i)) icon->m_tag = bb_text_FromInt(type);
        }
        add(menu, m_KEY_NEURITE);
    }

    // The first synapse stands for all of them in the menus, while a change is applied to each
    // one.
    if (!piece->m_synapses.empty() && piece->m_synapses.front()) {
        const Ref<c_Synapse>& s = piece->m_synapses.front();
        // The first types in registry order; a synapse of a later type takes
        // the last place, so its selection shows.
        std::vector<Ref<c_Synapse>> types;
        for (int32_t i = 0; i < std::min(c_SynapseType::m_Count(), m_SYNAPSE_TYPES_SHOWN); ++i)
            types.push_back(c_SynapseType::m_GetByIndex(i));
        const int32_t own = c_SynapseType::m_GetIndex(s.get());
        // With four places and a synapse of type 6, the menu offers types 0, 1, 2 and 6. Without
        // this the synapse's own type would have no button to show as selected.
        if (own >= m_SYNAPSE_TYPES_SHOWN) types.back() = c_SynapseType::m_GetByIndex(own);
        // Places without a type keep an empty name and so get no button. The array is filled by
        // type position, so m_SYNAPSE_TYPES_SHOWN must not exceed m_SLOTS.
        std::string names[c_ChoiceVariant::m_SLOTS];
        for (size_t i = 0; i < types.size(); ++i) names[i] = types[i] ? types[i]->m_name : "";
        auto choice = c_ChoiceVariant::m_new("Synapse", names[0], names[1], names[2], names[3], 0);
        choice->p_SetByName(s->m_name);
        Ref<c_ChoiceMenu> menu = c_ChoiceMenu::m_Create(choice, m_MENU_WIDTH, false, list);
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i])
                menu->p_SetButtonContent(static_cast<int32_t>(i), types[i]->m_name, types[i]->m_description,
                                         types[i]->m_icon);
        add(menu, m_KEY_SYNAPSE_TYPE);

        for (const Ref<c_ChoiceMenu>& m : c_ChoiceMenu::m_CreateFromChoiceList(s->m_options, m_MENU_WIDTH, false, list))
            add(m, m_KEY_SYNAPSE_OPTION);

        // Clamped for display only: a strength of 3 shows as 2.5, and the synapse keeps its 3
        // until the player moves the slider. The option object belongs to the menu, not to the
        // synapse.
        auto strength = c_ChoiceSlider::m_new("Strength", m_STRENGTH_LOW, m_STRENGTH_MID, m_STRENGTH_HIGH,
                                              std::clamp(s->m_strength, m_STRENGTH_LOW, m_STRENGTH_HIGH));
        add(c_ChoiceMenu::m_Create(strength, m_MENU_WIDTH, false, list), m_KEY_STRENGTH);
    }

    for (size_t i = first; i < m_menus.size(); ++i) delayMedia(*m_menus[i]->m_element);
}

void c_BiobitOptionSection::p_AddChoiceMenu(const Ref<c_ChoiceMenu>& menu, const Ref<c_ZelGuiElement>& anchor,
                                            bool twoRows) {
    if (!menu || !menu->m_element) return;
    const Ref<c_ZelGuiMenubar>& e = menu->m_element;
    const size_t n = m_menus.size();
    if (n == 0) {
        e->p_SetParent(anchor, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
        // The first menu stands at the right end and later ones line up to its left. At 80 wide
        // its offset is -8 - 80 = -88, which leaves the inset free at the edge.
        e->p_SetPosition2(-m_RIGHT_INSET - e->m_size->p_x(), 0);
    } else if (!twoRows) {
        e->p_SetParent(m_menus[n - 1]->m_element, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_NONE, 0);
        e->p_SetPosition2(-m_GAP, 0);
    } else if (n % 2 == 1) {
        // In two rows an odd menu hangs below the one before it, and an even one starts a column
        // to the left of the menu two back: 1 is below 0, 2 left of 0, 3 below 2.
        e->p_SetParent(m_menus[n - 1]->m_element, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
        e->p_SetPosition2(0, m_GAP);
    } else {
        e->p_SetParent(m_menus[n - 2]->m_element, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_NONE, 0);
        e->p_SetPosition2(-m_GAP, 0);
    }
    // Counts a width once per column: five menus take 5 * 80 = 400 in one row, but in two rows
    // only menus 0, 2 and 4 count, giving 240. The gaps are not included.
    if (!twoRows || n % 2 == 0) m_width += static_cast<int32_t>(m_MENU_WIDTH);
    m_menus.push_back(menu);
}

bool c_BiobitOptionSection::p_Update19(const Ref<c_Biobit>& piece, const Ref<c_Synapse>&) {
    bool changed = false;
    // Loops over a copy that holds its own references, so a change that rebuilds m_menus cannot
    // upset the loop.
    for (const Ref<c_ChoiceMenu>& menu : std::vector<Ref<c_ChoiceMenu>>(m_menus)) {
        if (!menu->p_UpdateChoiceFromMenu()) continue;
        p_ImplementChangedChoice(menu, piece);
        // Set even if p_ImplementChangedChoice returns early, so true says that a selection
        // changed, not that the piece did.
        changed = true;
    }
    return changed;
}

void c_BiobitOptionSection::p_ImplementChangedChoice(const Ref<c_ChoiceMenu>& menu, const Ref<c_Biobit>& piece) {
    if (!menu || !piece) return;
    const std::string key = menu->p_Key();
    bb_printlog_PrintLog("Implementing change for : " + key);
    const Ref<c_ZelGuiElement> selected = menu->m_element ? menu->m_element->m_selected : nullptr;
    const std::string selectedName = selected ? selected->m_tag : "";
    // A snapshot: re-creating a synapse never changes the list, but a script may.
    const std::vector<Ref<c_Synapse>> synapses = piece->m_synapses;

    if (key == m_KEY_CELL) {
        // The piece is set up anew from its own options, so they are passed as a copy. The list
        // being read then stays whole even if the piece refills its own.
        const t_ChoiceList options = piece->m_options;
        piece->p_InitProperties3(piece->m_scriptHash, &options);
    } else if (key == m_KEY_NEURITE) {
        // This return and the ones like it skip p_MadeChange, so a selection that cannot be
        // applied leaves no undo step.
        if (selectedName.empty()) return;
        piece->p_SetNeuriteTypeFromFile(bb_text_ToInt(selectedName));
    } else if (key == m_KEY_SYNAPSE_TYPE) {
        Ref<c_Synapse> type = selectedName.empty() ? nullptr : c_SynapseType::m_GetDummy(selectedName);
        if (!type) return;
        // No options are passed along, since those at hand belong to the type being replaced.
        for (const Ref<c_Synapse>& s : synapses)
            if (s) s->p_Replace(type->m_scriptName, nullptr);
    } else if (key == m_KEY_SYNAPSE_OPTION) {
        for (const Ref<c_Synapse>& s : synapses) {
            if (!s) continue;
            // The first synapse's option already holds the new value, as the menu shares that
            // object. The others are matched by label, and a synapse without such an option is
            // left alone.
            Ref<c_Choice> option = c_Choice::m_GetByLabelFromList(menu->m_choice->m_optionLabel, s->m_options);
            if (!option) continue;
            // Another synapse's option of that label may be of the other kind.
            auto* variant = dynamic_cast<c_ChoiceVariant*>(option.get());
            auto* slider = dynamic_cast<c_ChoiceSlider*>(option.get());
            if (variant && !menu->p_IsSlider()) variant->p_SetByName(selectedName);
            else if (slider && menu->p_IsSlider())
                slider->p_SetValue2(static_cast<c_ChoiceSlider&>(*menu->m_choice).m_value);
            else continue;
            // Copied for the same reason as the cell's options: p_Replace works on the synapse
            // that owns the list.
            const t_ChoiceList options = s->m_options;
            s->p_Replace(s->m_scriptName, &options);
        }
    } else if (key == m_KEY_STRENGTH) {
        // The value comes from the widget and goes to the piece, because the strength option
        // exists only inside the menu.
        piece->p_SetSynapseStrength(menu->p_IsSlider() ? static_cast<c_ZelGuiSlider&>(*menu->m_element).p_GetValue()
                                                       : 0.0f);
    } else {
        return;
    }
    // One undo step for the edit.
    piece->p_MadeChange();
}

void c_BiobitOptionSection::p_Clear7(t_GuiList* list) {
    // Has to be the list the menus were built into. With a null list the menus are forgotten here,
    // but their widgets are not removed from any list.
    if (list)
        for (const Ref<c_ChoiceMenu>& m : m_menus) list->remove(m->m_element);
    m_menus.clear();
    m_width = 0;
}
