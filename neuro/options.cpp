/*
 * Builds, edits, copies and saves the options a script offers, either a choice among names or a
 * number on a slider. The JSON object is their common form: saving writes it, loading reads its
 * "t" to pick the concrete class, and copying writes it and reads it straight back. Whatever the
 * reader corrects or the writer rounds therefore applies to copies too. Flipping moves a variant
 * among its leading names and a slider among computed stops, wrapping at the ends.
 */
#include "neuro/options.h"

#include <cmath>

#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "geom/maths.h"

namespace {

// The slot keys of a variant object and the range keys of a slider object.
const char* const k_variantKeys[c_ChoiceVariant::m_SLOTS] = {"v0", "v1", "v2", "v3"};
const char* const k_rangeKeys[3] = {"r0", "r1", "r2"};

// Distance from which the nearest-stop search starts.
constexpr float k_farAway = 500000.0f;

// Comparing sizes first rejects strings of unequal length without building two lowered copies.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && bb_text_ToLower(a) == bb_text_ToLower(b);
}

}  // namespace

// ---- c_Choice ----

Ref<c_Choice> c_Choice::m_CreateFromJson(const Ref<c_JsonObject>& object) {
    if (!object) return nullptr;
    // A missing "t" reads as -1 and gives no option; a default of 0 would make it pass for a
    // slider.
    switch (object->p_GetInt("t", -1)) {
    case m_KIND_VARIANTS: return c_ChoiceVariant::m_CreateFromJson(object);
    case m_KIND_SLIDER: return c_ChoiceSlider::m_CreateFromJson(object);
    default: return nullptr;
    }
}

t_ChoiceList c_Choice::m_CreateChoiceListFromJson(const Ref<c_JsonObject>& object) {
    t_ChoiceList list;
    if (!object) return list;
    Ref<c_JsonArray> ops = object->p_GetArray("ops");
    if (!ops) return list;
    for (int32_t i = 0; i < ops->p_Length(); ++i) {
        Ref<c_JsonValue> element = ops->p_Get(i);
        // A null element stays null here, and m_CreateFromJson answers null with null, so the one
        // check below covers it together with unknown kinds.
        Ref<c_JsonObject> choiceObject = element ? element->p_AsObject() : nullptr;
        Ref<c_Choice> choice = m_CreateFromJson(choiceObject);
        if (choice) {
            list.push_back(choice);
        } else {
            bb_printlog_PrintError(true, "skipped an option that is neither variants nor a slider");
        }
    }
    return list;
}

void c_Choice::m_AddChoiceListToJson(const Ref<c_JsonObject>& object, const t_ChoiceList& list) {
    // An empty list writes no key, and m_CreateChoiceListFromJson reads a missing "ops" as an
    // empty list, so the round trip holds.
    if (!object || list.empty()) return;
    auto ops = c_JsonArray::m_new();
    for (const Ref<c_Choice>& choice : list)
        if (choice) ops->p_Push(choice->p_ToJson());
    object->p_Set("ops", ops);
}

// Copies each option through p_Copy2, so changing a copy leaves its source alone. Null entries are
// dropped, which can make the copy shorter than the list.
t_ChoiceList c_Choice::m_CopyList(const t_ChoiceList* list) {
    t_ChoiceList copy;
    if (!list) return copy;
    copy.reserve(list->size());
    for (const Ref<c_Choice>& choice : *list)
        if (choice) {
            Ref<c_Choice> c = choice->p_Copy2();
            if (c) copy.push_back(c);
        }
    return copy;
}

Ref<c_Choice> c_Choice::m_GetByLabelFromList(const std::string& label, const t_ChoiceList& list) {
    for (const Ref<c_Choice>& choice : list)
        if (choice && equalsIgnoringCase(choice->m_optionLabel, label)) return choice;
    return nullptr;
}

// ---- c_ChoiceVariant ----

Ref<c_ChoiceVariant> c_ChoiceVariant::m_new(const std::string& label, const std::string& name1,
                                            const std::string& name2, const std::string& name3,
                                            const std::string& name4, int32_t selected) {
    auto c = bb_New<c_ChoiceVariant>();
    c->m_optionLabel = label;
    std::string n[m_SLOTS] = {name1, name2, name3, name4};
    // One compaction pass: each empty slot takes the names after it once.
    if (n[0].empty()) {
        // The names "", "A", "", "B" become "A", "", "B", "" in this step, and the next step
        // closes the second gap, leaving "A", "B", "", "".
        n[0] = n[1];
        n[1] = n[2];
        n[2] = n[3];
        n[3].clear();
    }
    if (n[1].empty()) {
        n[1] = n[2];
        n[2] = n[3];
        n[3].clear();
    }
    if (n[2].empty()) {
        n[2] = n[3];
        n[3].clear();
    }
    for (int32_t i = 0; i < m_SLOTS; ++i) c->m_variantNames[i] = n[i];
    // The selection indexes the name slots; one from a damaged file that
    // lies outside them selects the first slot.
    c->m_selected = (selected >= 0 && selected < m_SLOTS) ? selected : 0;
    return c;
}

Ref<c_ChoiceVariant> c_ChoiceVariant::m_CreateFromJson(const Ref<c_JsonObject>& object) {
    if (!object) return nullptr;
    return m_new(object->p_GetString("l"), object->p_GetString(k_variantKeys[0]), object->p_GetString(k_variantKeys[1]),
                 object->p_GetString(k_variantKeys[2]), object->p_GetString(k_variantKeys[3]),
                 object->p_GetInt("cur", 0));
}

// Counts the names before the first gap, which is the range p_Flip3 moves in: "A", "B", "", ""
// gives 2.
int32_t c_ChoiceVariant::p_Count() const {
    for (int32_t i = 0; i < m_SLOTS; ++i)
        if (m_variantNames[i].empty()) return i;
    return m_SLOTS;
}

std::string c_ChoiceVariant::p_GetSelectedName() const {
    if (m_selected < 0 || m_selected >= m_SLOTS) return "";
    return m_variantNames[m_selected];
}

// Takes the first name that matches ignoring case. An empty name is not searched for, because it
// would match a free slot. When nothing matches, the selection stays as it was and the option's
// state is logged.
void c_ChoiceVariant::p_SetByName(const std::string& name) {
    if (!name.empty()) {
        for (int32_t i = 0; i < m_SLOTS; ++i) {
            if (equalsIgnoringCase(m_variantNames[i], name)) {
                m_selected = i;
                return;
            }
        }
    }
    bb_printlog_PrintLog("ERROR: could not select variant '" + name + "' for option '" + m_optionLabel + "'");
    bb_printlog_PrintLog(p_ToString());
}

// The copy passes through m_new, so its names are compacted and its selection is checked again.
Ref<c_Choice> c_ChoiceVariant::p_Copy2() { return m_CreateFromJson(p_ToJson()); }

Ref<c_JsonObject> c_ChoiceVariant::p_ToJson() {
    auto o = c_JsonObject::m_new();
    o->p_SetInt("t", m_KIND_VARIANTS);
    o->p_SetString("l", m_optionLabel);
    // Each name keeps the key of its own slot, so the index written as "cur" fits the names beside
    // it.
    for (int32_t i = 0; i < m_SLOTS; ++i)
        if (!m_variantNames[i].empty()) o->p_SetString(k_variantKeys[i], m_variantNames[i]);
    o->p_SetInt("cur", m_selected);
    return o;
}

std::string c_ChoiceVariant::p_ToString() {
    std::string s = m_optionLabel + " | ";
    for (int32_t i = 0; i < m_SLOTS; ++i) s += bb_text_FromInt(i) + ")'" + m_variantNames[i] + "' ";
    s += " | selected : " + bb_text_FromInt(m_selected);
    return s;
}

void c_ChoiceVariant::p_Flip3(bool up) {
    const int32_t count = p_Count();
    // An option without names has nothing to wrap into.
    if (count <= 0) {
        m_selected = 0;
        return;
    }
    // With three names the range is 0 to 2: a step up from 2 gives 0, and a step down from 0 gives
    // 2.
    m_selected = bb_maths_Wrap(m_selected + (up ? 1 : -1), 0, count - 1);
}

// ---- c_ChoiceSlider ----

Ref<c_ChoiceSlider> c_ChoiceSlider::m_new(const std::string& label, float minimum, float def, float maximum,
                                          float value) {
    auto c = bb_New<c_ChoiceSlider>();
    c->m_optionLabel = label;
    c->m_range->p_Set20(minimum, def, maximum);
    // The marker is compared exactly, so passing -255 leaves the field at its initial 0. Other
    // values are stored as given; clamping happens in p_SetValue2.
    if (value != m_NOT_GIVEN) c->m_value = value;
    return c;
}

Ref<c_ChoiceSlider> c_ChoiceSlider::m_CreateFromJson(const Ref<c_JsonObject>& object) {
    if (!object) return nullptr;
    return m_new(object->p_GetString("l"), object->p_GetFloat(k_rangeKeys[0], 0.0f),
                 object->p_GetFloat(k_rangeKeys[1], 0.0f), object->p_GetFloat(k_rangeKeys[2], 0.0f),
                 object->p_GetFloat("cur", 0.0f));
}

// The range test is a negated >= because comparisons with NaN are false: a NaN maximum then takes
// the minimum branch too, which a plain "maximum < minimum" would miss.
void c_ChoiceSlider::p_SetValue2(float value) {
    // An inverted range or a NaN still gives one defined value, the minimum,
    // instead of an undefined clamp.
    if (!(p_Maximum() >= p_Minimum()) || std::isnan(value)) {
        m_value = p_Minimum();
        return;
    }
    m_value = value < p_Minimum() ? p_Minimum() : (value > p_Maximum() ? p_Maximum() : value);
}

// The positions run from 0 to 6/7 in steps of 1/7, with the minimum, default and maximum anchored
// at 0, 0.5 and 1. Positions up to 3/7 thus lie on the default's lower side, and those from 4/7 on
// its upper side.
std::vector<float> c_ChoiceSlider::p_Stops() const {
    std::vector<float> stops(m_STOPS);
    for (int32_t i = 0; i < m_STOPS; ++i)
        stops[i] = bb_maths_ThreePartInterpolate(static_cast<float>(i) / static_cast<float>(m_STOPS), 0.0f, 0.5f, 1.0f,
                                                 p_Minimum(), p_Default(), p_Maximum());
    return stops;
}

Ref<c_Choice> c_ChoiceSlider::p_Copy2() { return m_CreateFromJson(p_ToJson()); }

Ref<c_JsonObject> c_ChoiceSlider::p_ToJson() {
    auto o = c_JsonObject::m_new();
    o->p_SetInt("t", m_KIND_SLIDER);
    o->p_SetString("l", m_optionLabel);
    for (int32_t i = 0; i < 3; ++i) o->p_SetFloat(k_rangeKeys[i], bb_maths_Roundf(m_range->m_v[i], 4));
    o->p_SetFloat("cur", bb_maths_Roundf(m_value, 4));
    return o;
}

std::string c_ChoiceSlider::p_ToString() {
    return m_optionLabel + " | range : " + m_range->p_ToString2(false) + " | current : " + bb_text_FromFloat(m_value);
}

// Finds the stop nearest to the value, then moves one step from there. With the range 0, 0.5, 1
// and a value of 0.6, the nearest stop is 4/7 (0.571), so up gives 5/7 (0.714) and down gives 3/7
// (0.429).
void c_ChoiceSlider::p_Flip3(bool up) {
    const std::vector<float> stops = p_Stops();
    // Stays 0 when the value is NaN or no stop is closer than k_farAway, so the step then starts
    // from the first stop.
    int32_t nearest = 0;
    float best = k_farAway;
    for (int32_t i = 0; i < m_STOPS; ++i) {
        const float d = std::fabs(stops[i] - m_value);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    m_value = stops[bb_maths_Wrap(nearest + (up ? 1 : -1), 0, m_STOPS - 1)];
}
