// The developer hotkeys, read once per update after the current mode's own
// update. Keys are asked for with the empty owner, so none acts while a
// widget holds the keyboard focus; every key hit in one update acts, in the
// order below.
#include "app/quorvelind.h"
#include "content/generatormanager.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/limbtypes.h"
#include "engine/input.h"
#include "levels/level.h"
#include "pool/creatureserver.h"
#include "scene2d/asset.h"
#include "scene2d/key.h"
#include "screens/gamewindow.h"
#include "shell/globals.h"
#include "shell/options.h"

namespace {

bool hit(int32_t key) { return c_Key::m_Hit(key, "") > 0; }

// The running level shows the text, when there is one.
void showDebugText(const std::string& text) {
    if (bb_gamewindows_game && bb_gamewindows_game->m_level) bb_gamewindows_game->m_level->p_ShowDebugText(text);
}

}  // namespace

// Every press of P read counts, with Ctrl or without: one whose Ctrl was
// forgotten (a dialog that closed between the two), or that came while a
// mode loaded, is told as read as well, by the next picture's line.
int32_t c_Quorvelind::p_CountScreenshotPresses() {
    const int32_t presses = c_Key::m_Hit('P', "");
    m_screenshotPresses += presses;
    return presses;
}

void c_Quorvelind::p_UpdateCommands() {
    if (hit(kKeyF1)) {
        c_Options::m_Set3("volume_music", 0, false);
        c_Options::m_Set3("volume_sound", 0, false);
    }
    if (hit(kKeyF6)) {
        const int32_t old = bb_globals_framerate;
        c_Options::m_Set4("framerate", old == 60 ? 30 : 60, false);
        c_Options::m_UpdateGameVMValue("framerate");
        c_Options::m_UpdateGameVMValue("resolution");
        showDebugText("Set framerate from " + bb_text_FromInt(old) + " to " + bb_text_FromInt(bb_globals_framerate));
    }
    if (hit(kKeyF12)) c_Options::m_UpdateGameVMValue("resolution");
    if (hit(kKeyF4)) {
        bb_printlog_PrintLog("--CLEARING CACHES--");
        c_Asset::m_ClearSVG();
        c_Asset::m_ClearTXT("");
        c_Asset::m_ClearGFX();
        c_CreatureServer::m_ClearCache();
        if (c_LimbScriptInterface::m_scriptMap) c_LimbScriptInterface::m_scriptMap->clear();
        c_LimbGenerator::m_manager->p_Reload();
        if (c_BiobitScriptInterface::m_fileHashMap) c_BiobitScriptInterface::m_fileHashMap->clear();
        if (c_IonChannelScriptInterface::m_fileHashMap) c_IonChannelScriptInterface::m_fileHashMap->clear();
        c_BiobitGenerator::m_Clear();
        c_BiobitGenerator::m_manager->p_Reload();
        showDebugText("Cleared asset cache.");
    }
    if (hit(kKeyF3)) {
        c_Asset::m_cachingEnabled = !c_Asset::m_cachingEnabled;
        if (c_Asset::m_cachingEnabled) {
            showDebugText("Enabled asset caching.");
            bb_printlog_PrintLog("--ENABLING ASSET CACHING--");
        } else {
            showDebugText("Disabled asset caching.");
            bb_printlog_PrintLog("--DISABLING ASSET CACHING--");
        }
    }
    if (p_CountScreenshotPresses() > 0 && c_Key::m_Down(kKeyControl, "")) m_screenshotRequested = true;
    if (c_Key::m_Down(kKeyControl, "") && hit('Q')) p_Quit();
}
