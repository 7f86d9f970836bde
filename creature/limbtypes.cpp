#include "creature/limbtypes.h"

#include <algorithm>

#include "content/scripthandler.h"
#include "core/printlog.h"
#include "core/text.h"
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

Ref<c_GeneratorManager> c_GeneratorManager::m_new() { return bb_New<c_GeneratorManager>(); }

void c_GeneratorManager::p_UpdateLoading2(const std::string& folder) {
    m_folder = folder;
    ++m_step;
    if (m_step == 1) {
        m_toLoad.clear();
        m_builtNames.clear();
        m_listEmptied = false;
        for (const std::string& name : bb_scripthandler_GetScriptFileList(folder, ".mc")) m_toLoad.push_back(name);
        return;
    }
    if (!m_toLoad.empty()) {
        const std::string name = m_toLoad.front();
        m_toLoad.pop_front();
        bb_printlog_PrintLog("loading limb script '" + name + "'");
        Ref<c_LimbGenerator> type = p_Create(name);
        if (type) m_builtNames.push_back(type->p_name());
        return;
    }
    if (!m_listEmptied) {
        m_listEmptied = true;
        return;
    }
    m_loaded = true;
}

Ref<c_LimbGenerator> c_GeneratorManager::p_Create(const std::string& fileName) {
    Ref<c_LimbGenerator> type = c_LimbGenerator::m_new();
    if (!type->p_Init9(fileName)) {
        bb_printlog_PrintLog("ERROR: limb type '" + fileName + "' skipped");
        return nullptr;
    }
    m_generators.emplace(bb_text_ToLower(type->p_name()), type);
    return type;
}

Ref<c_LimbGenerator> c_GeneratorManager::p_Get(const std::string& name) {
    const std::string key = bb_text_ToLower(name);
    auto it = m_generators.find(key);
    if (it != m_generators.end()) return it->second;
    return p_Create(key);
}

std::vector<std::string> c_GeneratorManager::p_GetLoadedFiles() const {
    std::vector<std::string> names;
    names.reserve(m_generators.size());
    for (const auto& entry : m_generators) names.push_back(entry.first);
    return names;
}

void c_GeneratorManager::p_Reload() {
    m_generators.clear();
    c_GeneratorRegistry::p_Reload();
}
