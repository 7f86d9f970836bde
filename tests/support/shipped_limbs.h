// The shipped limb types and cell types, each loaded as the game's start-up
// loads them, for a headless test that builds the workshop: the registry
// before them comes back when this goes. The workshop's icons and the palette's limb
// pictures need a GL context, so they are entered as missing and never
// tried.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/biobitgenerator.h"
#include "content/generatormanager.h"
#include "creature/limbtypes.h"
#include "tests/support/no_pictures.h"

namespace vt_test {

class ShippedLimbs {
public:
    ShippedLimbs() : saved_(c_LimbGenerator::m_manager) {
        c_LimbGenerator::m_manager = c_GeneratorManager::m_new();
        for (int i = 0; i < kLoadingSteps && !c_LimbGenerator::m_manager->m_loaded; ++i)
            c_LimbGenerator::m_manager->p_UpdateLoading2("limbs");
        std::vector<std::string> pictures;
        for (const char* icon :
             {"parts", "items", "senses", "aesthetics", "muscles", "paintbrush", "lights", "rainbow"})
            pictures.push_back("gfx/menus/icon_" + std::string(icon));
        for (const std::string& name : c_LimbGenerator::m_manager->p_GetLoadedFiles())
            pictures.push_back("limbs/" + c_LimbGenerator::m_Get(name)->p_icon());
        for (size_t i = 0, n = pictures.size(); i < n; ++i) pictures.push_back(pictures[i] + ".png");
        pictures_ = std::make_unique<NoPictures>(pictures);
    }
    ~ShippedLimbs() { c_LimbGenerator::m_manager = saved_; }
    ShippedLimbs(const ShippedLimbs&) = delete;
    ShippedLimbs& operator=(const ShippedLimbs&) = delete;

private:
    // Far more steps than the registry takes to load every shipped limb.
    static constexpr int kLoadingSteps = 500;
    Ref<c_GeneratorManager> saved_;
    std::unique_ptr<NoPictures> pictures_;
};

// The cell palette's shipped cell types.
class ShippedCells {
public:
    ShippedCells() : saved_(c_BiobitGenerator::m_manager) {
        c_BiobitGenerator::m_manager = c_GeneratorManager2::m_new();
        for (int i = 0; i < kLoadingSteps && !c_BiobitGenerator::m_manager->m_loaded; ++i)
            c_BiobitGenerator::m_manager->p_UpdateLoading2("cells");
    }
    ~ShippedCells() { c_BiobitGenerator::m_manager = saved_; }
    ShippedCells(const ShippedCells&) = delete;
    ShippedCells& operator=(const ShippedCells&) = delete;

private:
    // Far more steps than the registry takes to load every shipped cell.
    static constexpr int kLoadingSteps = 500;
    Ref<c_GeneratorManager2> saved_;
};

}  // namespace vt_test
