#include "content/limbtypes.h"

#include <algorithm>

#include "core/printlog.h"
#include "creature/branch.h"
#include "creature/dishengine.h"
#include "creature/limb.h"

namespace {
// New limbs sit this far left of where their script placed them.
constexpr float kLimbOffsetShiftX = 1.5f;
}  // namespace

Ref<c_LimbGenerator> c_LimbGenerator::m_Get(const std::string& name) { return m_manager->p_Get(name); }

void c_LimbGenerator::m_InitializeIconPaths() {
    if (m_KnownIconPaths.empty()) m_KnownIconPaths.push_back("ball_icon");
}

bool c_LimbGenerator::p_Init9(const std::string& fileName) {
    m_host = c_LimbScriptInterface::m_CreateFromFile(fileName);
    m_prototype = c_Limb::m_new();
    if (!m_host->p_RunMetadata(m_prototype)) return false;
    if (m_host->m_checkMakeBranches) {
        // A trial build in a dish of its own, checked, so a script whose
        // "makebranches" is missing or faulty is found now and its type
        // skipped, not when the player adds the limb. The prototype itself
        // never gets parts.
        Ref<c_DishEngine> scratch = c_DishEngine::m_new();
        Ref<c_Limb> trial = p_MakeLimb(scratch.get(), 1.0f, 0);
        if (!trial) return false;
        trial->p_Destroy();
    }
    m_InitializeIconPaths();
    const std::string icon = m_prototype->m_icon;
    if (std::find(m_KnownIconPaths.begin(), m_KnownIconPaths.end(), icon) == m_KnownIconPaths.end())
        m_KnownIconPaths.push_back(icon);
    // The limb reader of creature files checks icons against this set.
    c_Limb::m_KnownIcons.insert(icon);
    return true;
}

std::string c_LimbGenerator::p_name() { return m_prototype ? m_prototype->m_name : ""; }
std::string c_LimbGenerator::p_desc() const { return m_prototype ? m_prototype->m_description : ""; }
std::string c_LimbGenerator::p_icon() const { return m_prototype ? m_prototype->m_icon : ""; }
int32_t c_LimbGenerator::p_category() const { return m_prototype ? m_prototype->m_category : 0; }

Ref<c_Limb> c_LimbGenerator::p_MakeLimb(c_DishEngine* dish, float scale, int32_t group) {
    if (!m_host || !dish) {
        bb_printlog_PrintLog("ERROR: a limb of type '" + p_name() + "' needs a dish and a script");
        return nullptr;
    }
    Ref<c_Limb> limb = c_Limb::m_new();
    limb->m_scale = scale;
    limb->m_filter.groupIndex = bb_limbscripts_CollisionGroup(group);
    if (!m_host->p_RunMetadata(limb)) return nullptr;
    if (!m_host->p_RunMakeBranches(limb, dish)) {
        // Parts made before the fault go with the limb.
        limb->p_Destroy();
        return nullptr;
    }
    for (c_Branch* part : limb->m_parts) {
        if (!part) continue;
        const float x = part->m_limbOffset ? part->m_limbOffset->p_x() : 0.0f;
        const float y = part->m_limbOffset ? part->m_limbOffset->p_y() : 0.0f;
        // Each part gets a vector of its own: parts of one drawing may share
        // one.
        part->m_limbOffset = c_Vector2::m_new2(x - kLimbOffsetShiftX, y);
    }
    return limb;
}
