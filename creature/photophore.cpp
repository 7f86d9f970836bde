#include "creature/photophore.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "neuro/biobit.h"

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}

Ref<c_Photophore> c_Photophore::m_Create(const t_LightList& lights, const Ref<c_Brain>& brain, bool placeNeuron,
                                         const c_Vector2& creaturePosition) {
    Ref<c_Photophore> p = m_new();
    p->p_Init15(brain);
    for (const Ref<c_ZelLight>& light : lights)
        if (light) p->m_lights.push_back(light);
    if (placeNeuron) {
        float x = 0.0f, y = 0.0f;
        for (const Ref<c_ZelLight>& light : p->m_lights) {
            x += light->m_offset->p_x();
            y += light->m_offset->p_y();
        }
        const float n = p->m_lights.empty() ? 1.0f : float(p->m_lights.size());
        const float dx = x / n - creaturePosition.p_x(), dy = y / n - creaturePosition.p_y();
        p->m_neuronScript = m_NEURON_SCRIPT;
        // The same direction convention as muscles: atan2 of dx, then dy.
        p->p_CreateNeuron(std::atan2(dx, dy) * kRadToDeg);
    }
    return p;
}

float c_Photophore::m_Brightness(float voltage) {
    if (!std::isfinite(voltage) || voltage <= m_DARK_VOLTAGE) return 0.0f;
    if (voltage >= m_FULL_VOLTAGE) return 1.0f;
    const float b = (voltage - m_DARK_VOLTAGE) / (m_FULL_VOLTAGE - m_DARK_VOLTAGE);
    // To 4 decimals, halves away from zero (b is positive here).
    return float(int32_t((b + 0.00005f) * 10000.0f)) / 10000.0f;
}

void c_Photophore::p_Update() {
    m_brightness = m_neuron ? m_Brightness(m_neuron->m_voltage) : 0.0f;
    for (const Ref<c_ZelLight>& light : m_lights) light->p_Set("alpha", m_brightness);
    std::erase_if(m_lights, [](const Ref<c_ZelLight>& light) { return !light || light->m_dead; });
    if (m_lights.empty()) p_Die();
}

void c_Photophore::p_Die() {
    if (m_neuron) m_neuron->p_Kill();
    m_neuron = nullptr;
    m_dead = true;
}

Ref<c_JsonArray> c_Photophore::m_StackToJsonArray(const std::vector<Ref<c_Photophore>>& photophores) {
    Ref<c_JsonArray> a = c_JsonArray::m_new();
    for (const Ref<c_Photophore>& p : photophores) {
        if (!p) continue;
        // A dead light is on no part the file holds: it is not named, and a
        // group left without a light is not written (its next update ends it).
        Ref<c_JsonArray> ids = c_JsonArray::m_new();
        for (const Ref<c_ZelLight>& light : p->m_lights)
            if (light && !light->m_dead) ids->p_Push(c_JsonNumber::m_new(int64_t(light->m_id)));
        if (ids->p_Length() == 0) continue;
        Ref<c_JsonObject> o = c_JsonObject::m_new();
        // A dead neuron is not in the brain the file holds (see the muscles').
        if (p->m_neuron && !p->m_neuron->m_dead) o->p_SetInt("cell", p->m_neuron->m_id);
        o->p_Set("lids", ids);
        a->p_Push(o);
    }
    return a;
}

std::vector<Ref<c_Photophore>> c_Photophore::m_JsonArrayToStack(const Ref<c_JsonArray>& array,
                                                                const Ref<c_Brain>& brain,
                                                                const t_LightList& creatureLights) {
    std::vector<Ref<c_Photophore>> out;
    if (!array) return out;
    for (int32_t i = 0; i < array->p_Length(); ++i) {
        Ref<c_JsonObject> o = array->p_GetObject(i);
        Ref<c_JsonArray> ids = o ? o->p_GetArray("lids") : nullptr;
        if (!ids) {
            bb_printlog_PrintLog("ERROR: photophore " + bb_text_FromInt(i) + " has no light list; it is left out");
            continue;
        }
        // How often each id is listed; counted once, so a long list costs
        // no more than its length.
        std::map<int32_t, int32_t> listed;
        for (int32_t k = 0; k < ids->p_Length(); ++k) {
            const int32_t id = ids->p_GetInt(k, 0);
            if (id > 0) ++listed[id];
        }
        Ref<c_Photophore> p = m_new();
        p->p_Init15(brain);
        if (o->p_Contains("cell")) p->p_FindNeuron(o->p_GetInt("cell", 0));
        for (const Ref<c_ZelLight>& light : creatureLights) {
            if (!light || light->m_id <= 0) continue;
            auto it = listed.find(light->m_id);
            if (it == listed.end()) continue;
            for (int32_t n = 0; n < it->second; ++n) p->m_lights.push_back(light);
        }
        out.push_back(p);
    }
    return out;
}
