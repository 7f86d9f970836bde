// Applying settings to the running game. Only the keys below have an effect
// of their own; every other key is read where it is used.
#include <algorithm>

#include "app/applysettings.h"
#include "app/quorvelind.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "geom/vector.h"
#include "gui/zelguielement.h"
#include "scene2d/timekeeper.h"
#include "shell/globals.h"
#include "shell/options.h"
#include "shell/soundgroup.h"

namespace {

void applyFramerate() {
    bb_globals_framerate = c_Options::m_FramerateInForce(c_Options::m_CheckFloat("framerate"));
    bb_app_SetUpdateRate(bb_globals_framerate);
    if (c_TimeKeeper::m_main) c_TimeKeeper::m_main->m_framerate = bb_globals_framerate;
}

void applyResolution() {
    auto size = c_Vector2::m_new2(c_Options::m_CheckFloat("resolution_x"), c_Options::m_CheckFloat("resolution_y"));
    bool fullscreen = c_Options::m_Check("fullscreen");
    if (c_Options::m_Check("half_resolution") && fullscreen) {
        size->p_Set11(std::max(1024.0f, 0.5f * size->p_x()), std::max(768.0f, 0.5f * size->p_y()));
    }
    int32_t antialias = static_cast<int32_t>(c_Options::m_CheckFloat("antialias"));
    if (bb_vellamartesk_mainapp) bb_vellamartesk_mainapp->p_ResizeScreen(*size, fullscreen, antialias);
}

void applyTransPride() {
    bool on = c_Options::m_Check("trans_pride");
    c_ZelGui::m_TRANS_PRIDE_EASTER_EGG = on;
    if (!on) return;
    // The change stays for the run: turning the setting off again leaves
    // the shared colours as they are now.
    auto pink = c_ZelColor::m_new5(bb_globals_GUI_TRANS_PINK);
    if (bb_globals_GUI_HIGHLIGHT_SALMON) {
        bb_globals_GUI_HIGHLIGHT_SALMON->m_v[0] = pink->p_r();
        bb_globals_GUI_HIGHLIGHT_SALMON->m_v[1] = pink->p_g();
        bb_globals_GUI_HIGHLIGHT_SALMON->m_v[2] = pink->p_b();
    }
    if (bb_globals_GUI_SALMON) {
        bb_globals_GUI_SALMON->p_r2(pink->p_r());
        bb_globals_GUI_SALMON->p_g2(pink->p_g());
        bb_globals_GUI_SALMON->p_b2(pink->p_b());
    }
}

void applyKey(const std::string& key) {
    std::string k = bb_text_ToLower(key);
    if (k == "framerate") {
        applyFramerate();
    } else if (k == "volume_music") {
        bb_audio_SetMusicVolume(c_Options::m_CheckFloat("volume_music"));
    } else if (k == "volume_sound") {
        c_SoundGroup::m_SetVolume(c_Options::m_CheckFloat("volume_sound"), "");
    } else if (k == "resolution") {
        applyResolution();
    } else if (k == "print_to_log") {
        // Once stopped, file logging stays off for the run.
        if (!c_Options::m_Check("print_to_log") && c_PrintLogger::m_main) c_PrintLogger::m_main->m_toFile = false;
    } else if (k == "trans_pride") {
        applyTransPride();
    }
}

}  // namespace

void bb_applysettings_Install() { c_Options::m_applier = &applyKey; }
