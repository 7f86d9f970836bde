// Options that cell and synapse scripts offer the player about the object
// they build: either a set of up to four named variants of which one is
// selected (c_ChoiceVariant), or a number slider between a minimum and a
// maximum through a default (c_ChoiceSlider). Option lists live on biobits
// and synapses, are flipped by the brain editor, read by the scripts, and
// saved as the "ops" array of a biobit or synapse object in the creature
// file. Copies go through the JSON form, so a copy carries exactly what a
// saved file carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_JsonObject;
class c_Choice;

using t_ChoiceList = std::vector<Ref<c_Choice>>;

class c_Choice : public c_Object {
public:
    static constexpr int32_t m_KIND_SLIDER = 0;
    static constexpr int32_t m_KIND_VARIANTS = 1;

    int32_t m_kind = m_KIND_SLIDER;  // written as "t"
    std::string m_optionLabel;       // shown to the player; the key scripts find it by

    // An independent copy.
    virtual Ref<c_Choice> p_Copy2() = 0;
    virtual Ref<c_JsonObject> p_ToJson() = 0;
    virtual std::string p_ToString() = 0;
    // One step forward when up, else one step back.
    virtual void p_Flip3(bool up) = 0;

    // "t" 1 gives variants, 0 a slider, anything else (or a value that is
    // not an object) no option.
    static Ref<c_Choice> m_CreateFromJson(const Ref<c_JsonObject>& object);
    // The options of the "ops" array of the object, in order; elements that
    // make no option are left out. A missing "ops" (or object) gives an empty list.
    static t_ChoiceList m_CreateChoiceListFromJson(const Ref<c_JsonObject>& object);
    // Sets "ops" of the object when the list is not empty.
    static void m_AddChoiceListToJson(const Ref<c_JsonObject>& object, const t_ChoiceList& list);
    static t_ChoiceList m_CopyList(const t_ChoiceList* list);
    static t_ChoiceList m_CopyList(const t_ChoiceList& list) { return m_CopyList(&list); }
    // The first option whose label equals label ignoring case; null when none.
    static Ref<c_Choice> m_GetByLabelFromList(const std::string& label, const t_ChoiceList& list);
};

class c_ChoiceVariant : public c_Choice {
public:
    static constexpr int32_t m_SLOTS = 4;

    std::string m_variantNames[m_SLOTS];  // empty strings mark free slots
    int32_t m_selected = 0;

    c_ChoiceVariant() { m_kind = m_KIND_VARIANTS; }

    // One compaction pass closes single gaps in the names. A selection
    // outside the four slots (a damaged file) selects the first slot.
    static Ref<c_ChoiceVariant> m_new(const std::string& label, const std::string& name1, const std::string& name2,
                                      const std::string& name3, const std::string& name4, int32_t selected);
    static Ref<c_ChoiceVariant> m_CreateFromJson(const Ref<c_JsonObject>& object);

    // Index of the first empty name, or 4.
    int32_t p_Count() const;
    // The selected name; "" when the selection names no slot.
    std::string p_GetSelectedName() const;
    void p_SetByName(const std::string& name);

    Ref<c_Choice> p_Copy2() override;
    Ref<c_JsonObject> p_ToJson() override;
    std::string p_ToString() override;
    // Wraps within the named slots; an option without names stays at 0.
    void p_Flip3(bool up) override;
};

class c_ChoiceSlider : public c_Choice {
public:
    // The value that marks "no value given" to m_new.
    static constexpr float m_NOT_GIVEN = -255.0f;
    static constexpr int32_t m_STOPS = 7;

    Ref<c_Vector3> m_range = c_Vector3::m_new();  // (minimum, default, maximum)
    float m_value = 0.0f;

    c_ChoiceSlider() { m_kind = m_KIND_SLIDER; }

    static Ref<c_ChoiceSlider> m_new(const std::string& label, float minimum, float def, float maximum, float value);
    static Ref<c_ChoiceSlider> m_CreateFromJson(const Ref<c_JsonObject>& object);

    float p_Minimum() const { return m_range->p_x(); }
    float p_Default() const { return m_range->p_y(); }
    float p_Maximum() const { return m_range->p_z(); }
    // Clamped to [minimum, maximum]; a range whose maximum lies below its
    // minimum (or a NaN) leaves the value at the minimum.
    void p_SetValue2(float value);
    // The seven stops between minimum and maximum through the default.
    std::vector<float> p_Stops() const;

    Ref<c_Choice> p_Copy2() override;
    Ref<c_JsonObject> p_ToJson() override;
    std::string p_ToString() override;
    void p_Flip3(bool up) override;
};
