#include "creature/photophore.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"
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
        Ref<c_JsonObject> o = c_JsonObject::m_new();
        if (p->m_neuron) o->p_SetInt("cell", p->m_neuron->m_id);
        Ref<c_JsonArray> ids = c_JsonArray::m_new();
        for (const Ref<c_ZelLight>& light : p->m_lights) ids->p_Push(c_JsonNumber::m_new(int64_t(light->m_id)));
        o->p_Set("lids", ids);
        a->p_Push(o);
    }
    return a;
}
