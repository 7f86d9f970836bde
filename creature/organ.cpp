#include "creature/organ.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/printlog.h"
#include "creature/branch.h"
#include "creature/dishengine.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/asset.h"

namespace {
constexpr float k_RAD_TO_DEG = 57.29577951f;
}

bool c_OrganLarynx::m_ValidLarynx(const std::string& name) {
    if (name.rfind("larynx", 0) != 0 || name.size() <= 5 || name.size() < 8) return false;
    const std::string call = name.substr(7);
    // The call name is a plain word: it becomes part of a file name.
    for (char c : call)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return c_Asset::m_sfx("sfx/creatures/call_" + call + ".wav") != nullptr;
}

Ref<c_Organ> c_Organ::m_Create(c_DishEngine* dish, c_Branch* branch, const std::string& rawName,
                               const Ref<c_Brain>& brain, int32_t cellId) {
    std::string name = rawName;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Ref<c_Organ> organ;
    if (name == "aesthetic") organ = bb_New<c_OrganAesthetic>();
    else if (name == "touch" || name == "touchsensor") {
        auto t = bb_New<c_OrganTouch>();
        t->m_intangible = name == "touchsensor";
        organ = t;
    } else if (name == "sight") organ = bb_New<c_OrganSight>();
    else if (name == "orientation") organ = bb_New<c_OrganOrientation>();
    else if (name == "balloon") organ = bb_New<c_OrganBalloon>();
    else if (name == "sucker") organ = bb_New<c_OrganSucker>();
    else if (name == "harpoon") organ = bb_New<c_OrganHarpoon>();
    else if (name == "jet") organ = bb_New<c_OrganJet>();
    else if (name == "tooth") organ = bb_New<c_OrganTooth>();
    else if (c_OrganLarynx::m_ValidLarynx(name)) {
        auto l = bb_New<c_OrganLarynx>();
        l->m_call = name.substr(7);
        organ = l;
    } else if (name == "eat" || name == "eatveggie") {
        auto m = bb_New<c_OrganMouth>();
        if (name == "eatveggie") m->m_biteDamage = 0.0f;
        organ = m;
    }
    if (!organ) {
        bb_printlog_PrintLog("ERROR : on organ creation, UNRECOGNIZED organ name '" + name + "'");
        return nullptr;
    }
    organ->m_dish = dish;
    organ->m_organBranches.clear();
    organ->m_organBranches.reserve(6);
    organ->m_organName = name;
    float angle = 0.0f;
    if (branch) {
        organ->p_AddBranch(branch);
        if (branch->m_body) {
            const b2Vec2 p = branch->m_body->GetPosition();
            angle = std::atan2(p.x, p.y) * k_RAD_TO_DEG;
            if (!std::isfinite(angle)) angle = 0.0f;
        }
    }
    if (organ->m_hasNeuron) {
        organ->p_Init15(brain);
        if (cellId > 0) organ->p_FindNeuron(cellId);
        else if (cellId == 0) organ->p_CreateNeuron(angle);
        if (organ->m_neuron) organ->m_neuron->m_canDelete = false;
    }
    organ->p_InitializeSelf();
    return organ;
}

float c_Organ::p_Activation(float restMv, float fullMv) const {
    if (!m_neuron) return 0.0f;
    const float v = m_neuron->m_voltage;
    if (!std::isfinite(v) || fullMv == restMv) return 0.0f;
    return std::clamp((v - restMv) / (fullMv - restMv), 0.0f, 1.0f);
}

void c_Organ::p_AddBranch(c_Branch* branch) {
    if (!branch || std::find(m_organBranches.begin(), m_organBranches.end(), branch) != m_organBranches.end()) return;
    m_organBranches.push_back(branch);
    if (!branch->m_organ || branch->m_organ.get() != this) {
        // The branch holds its organ; an organ made for a branch is attached
        // by the caller keeping the returned reference in the branch.
    }
    p_OnAddBranch(branch);
}

void c_Organ::p_Destroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    p_DestroySelf();
    m_organBranches.clear();
}

void c_OrganJet::p_UpdateSelf() {
    const float a = p_Activation();
    if (a <= 0.0f) return;
    for (c_Branch* b : m_organBranches) {
        if (!b || !b->m_body || b->m_destroyed) continue;
        // The jet pushes toward the part's facing (up when unturned).
        const float angle = b->m_body->GetAngle();
        b->m_pendingForces.push_back(b2Vec2(std::sin(angle) * m_thrust * a, -std::cos(angle) * m_thrust * a));
    }
}
