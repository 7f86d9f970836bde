// Shared set-up of the light tests: empty light caches, and fixture scripts
// put into the text cache as if they were "lights/<name>.mc" of the data
// folder.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "content/lightscripts.h"
#include "scene2d/asset.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zellight.h"

namespace vt_test {

// Every light cache emptied and the text cache cleared, so each test starts
// from the data folder as the game does.
inline void ResetLightCaches() {
    c_LightScriptInterface::m_scriptMap.reset();
    c_LightScriptInterface::m_fileHashMap.reset();
    c_LightScriptInterface::m_skipped.reset();
    c_Asset::m_ClearTXT("");
    c_LightScriptInterface::m_InitGlobals();
}

inline std::string FixtureText(const std::string& file) {
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/tests/content/lights/fixtures/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixture "<name>.mc" answers for "lights/<name>.mc"; returns its text.
inline std::string UseFixture(const std::string& name) {
    const std::string text = FixtureText(name + ".mc");
    EXPECT_FALSE(text.empty()) << name;
    c_Asset::m_txtMap["lights/" + name + ".mc"] = text;
    return text;
}

// A frame clock whose frame time the test sets.
class LightClock {
public:
    LightClock() : m_saved(c_TimeKeeper::m_main) { c_TimeKeeper::m_main = bb_New<c_TimeKeeper>(); }
    ~LightClock() { c_TimeKeeper::m_main = m_saved; }
    void Frame(float ms) { c_TimeKeeper::m_main->m_delta = ms; }

private:
    Ref<c_TimeKeeper> m_saved;
};

}  // namespace vt_test
