// Limb scripts written into the text cache as if they were files of the
// data folder, and the caches the limb tests start from.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "content/generatormanager.h"
#include "creature/branch.h"
#include "creature/dishengine.h"
#include "creature/limb.h"
#include "creature/limbscripts.h"
#include "creature/limbtypes.h"
#include "engine/audio.h"
#include "scene2d/asset.h"
#include "tests/support/log_capture.h"

namespace vt_test {

// Scripts put into the text cache under "limbs/" + name; removed again when
// the fixture ends.
class LimbScripts {
public:
    LimbScripts() {
        Reset();
        // A larynx knows its call by the sound loading, which needs a mixer
        // (a silent one here).
        if (!bb_audio_device) {
            setenv("ALSOFT_DRIVERS", "null", 1);
            bb_audio_device = bb_New<HostAudio>();
        }
        auto failed = c_Asset::m_sfxMap.find("sfx/creatures/call_hum.wav");
        if (failed != c_Asset::m_sfxMap.end() && !failed->second) c_Asset::m_sfxMap.erase(failed);
    }
    ~LimbScripts() {
        for (const std::string& p : m_paths) c_Asset::m_txtMap.erase(p);
        Reset();
    }
    static void Reset() {
        c_LimbScriptInterface::m_scriptMap.reset();
        c_LimbScriptInterface::m_playerBrain = nullptr;
        c_LimbDelegate::m_main.reset();
    }
    void Put(const std::string& name, const std::string& text) {
        const std::string path = "limbs/" + name;
        c_Asset::m_txtMap[path] = text;
        m_paths.push_back(path);
    }
    // A script whose metadata names the type and whose makebranches runs
    // the body given.
    void PutLimb(const std::string& name, const std::string& typeName, const std::string& makebranches,
                 const std::string& metadataExtra = "") {
        Put(name, "var metadata = func() { var limb = registerlimb(); limb.name = '" + typeName + "'; " +
                      metadataExtra + " };\nvar makebranches = func() { var limb = registerlimb(); " + makebranches +
                      " };\n");
    }

private:
    std::vector<std::string> m_paths;
};

// A dish and a limb in it on which the host has run its metadata.
struct HostRun {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Limb> limb = c_Limb::m_new();
    Ref<c_LimbScriptInterface> host;
    bool ok = false;
    explicit HostRun(const std::string& file, bool makeBranches = true) {
        host = c_LimbScriptInterface::m_CreateFromFile(file);
        ok = host->p_RunMetadata(limb);
        if (ok && makeBranches) ok = host->p_RunMakeBranches(limb, dish.get());
    }
    ~HostRun() { limb->p_Destroy(); }
    c_Branch* Part(size_t i) const { return i < limb->m_parts.size() ? limb->m_parts[i] : nullptr; }
};

}  // namespace vt_test
