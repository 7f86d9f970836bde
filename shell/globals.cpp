/*
 * Defines the process-wide flags and shared palette objects, and the helpers that read version
 * texts, convert between physics and game vectors, and register the sound channel ranges. The
 * vectors and colours are built during static initialisation, whose order across source files is
 * not fixed, so another file's static initialiser must not rely on them.
 */
#include "shell/globals.h"

#include "core/printlog.h"
#include "core/text.h"
#include "shell/soundgroup.h"

int32_t bb_globals_framerate = 60;
bool bb_globals_CAN_EXIT_MAP = true;
bool bb_globals_RANDOMIZE_CHANNEL_TIMERS = false;
Ref<c_Vector2> bb_globals_TIME_MOD_LIMIT = c_Vector2::m_new2(0, 4);

int32_t bb_globals_GUI_TRANS_PINK = 0xF7A8B8;
int32_t bb_globals_GUI_TRANS_BLUE = 0x55CDFC;
int32_t bb_globals_GUI_TRANS_WHITE = 0xFFFFFF;
int32_t bb_globals_GUI_OPTO_BLUE = 0x1F2DF2;
int32_t bb_globals_GUI_OPTO_YELLOW = 0xCD980A;
int32_t bb_globals_GUI_BRAIN_GREY = 0x242633;

Ref<c_Vector3> bb_globals_GUI_HIGHLIGHT_SALMON = c_Vector3::m_new2(0.65f, 0.18f, 0.18f);
Ref<c_Vector3> bb_globals_GUI_HIGHLIGHT_DARKSALMON = c_Vector3::m_new2(0.37f, 0.12f, 0.12f);
Ref<c_Vector3> bb_globals_GUI_GREY_DARK = c_Vector3::m_new2(0.1f, 0.1f, 0.1f);
Ref<c_Vector3> bb_globals_GUI_GREY_MID = c_Vector3::m_new2(0.3f, 0.3f, 0.3f);
Ref<c_Vector3> bb_globals_GUI_GREY_LIGHT = c_Vector3::m_new2(0.6f, 0.6f, 0.6f);

namespace {

// A palette colour given as 0..255 channels.
Ref<c_ZelColor> rgb(int32_t r, int32_t g, int32_t b) {
    // The division has to be done in float: as integers 205 / 255 would be 0, while here it gives
    // about 0.804.
    return c_ZelColor::m_new(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

}  // namespace

Ref<c_ZelColor> bb_globals_GUI_SALMON = rgb(205, 59, 47);
Ref<c_ZelColor> bb_globals_GUI_GOLD = rgb(232, 171, 49);
Ref<c_ZelColor> bb_globals_GUI_GOLD_LIGHT = rgb(248, 217, 90);
Ref<c_ZelColor> bb_globals_GUI_BLACK = c_ZelColor::m_new(0, 0, 0);
Ref<c_ZelColor> bb_globals_GUI_WHITE = c_ZelColor::m_new(1, 1, 1);
Ref<c_ZelColor> bb_globals_GUI_SMOKE = c_ZelColor::m_new(0, 0, 0, 0.95f);
Ref<c_ZelColor> bb_globals_GUI_CLOUD = c_ZelColor::m_new(0.9f, 0.9f, 0.9f);
Ref<c_ZelColor> bb_globals_GUI_GREEN_CALORIE = rgb(91, 173, 77);
Ref<c_ZelColor> bb_globals_GUI_RED_CALORIE = rgb(154, 90, 90);
Ref<c_ZelColor> bb_globals_GUI_SKYBLUE = rgb(94, 191, 216);
Ref<c_ZelColor> bb_globals_GUI_AZURE = rgb(37, 147, 239);
Ref<c_ZelColor> bb_globals_GUI_SAPPHIRE = rgb(16, 89, 181);
Ref<c_ZelColor> bb_globals_GUI_DARKBLUE = rgb(5, 13, 19);
Ref<c_ZelColor> bb_globals_GUI_CRIMSON = rgb(167, 30, 57);
Ref<c_ZelColor> bb_globals_GUI_LIME = rgb(145, 203, 55);
Ref<c_ZelColor> bb_globals_GUI_GREEN_GREY = rgb(148, 174, 81);
Ref<c_ZelColor> bb_globals_GUI_GREEN_MOSS = rgb(23, 63, 23);
Ref<c_ZelColor> bb_globals_GUI_GREEN_DENDRITE = rgb(67, 202, 65);

// "0.7.16" gives {0, 7, 16} and "1.2" gives {1, 2, 0}; a fourth part is not looked at.
std::vector<int32_t> bb_globals_GetVersionValues(const std::string& version) {
    std::vector<int32_t> values(3, 0);
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t dot = version.find('.', start);
        std::string part = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        values[size_t(i)] = bb_text_ToInt(part.substr(0, 63));
        if (dot == std::string::npos) break;
        // After a trailing dot, as in "1.", start equals the text's length. substr still accepts
        // that position and returns "", so the part counts as empty.
        start = dot + 1;
    }
    return values;
}

Ref<c_Vector2> bb_globals_b2ToVector2(const Ref<c_b2Vec2>& v) {
    if (!v) return nullptr;
    return c_Vector2::m_new2(v->x, v->y);
}

Ref<c_b2Vec2> bb_globals_b2FromVector2(const Ref<c_Vector2>& v) {
    if (!v) return nullptr;
    return bb_New<c_b2Vec2>(v->p_x(), v->p_y());
}

// The ranges follow one another from 0 to 18 without overlapping. Widening one therefore means
// moving its neighbours as well, or two groups would share a channel.
void bb_globals_InitSoundGroups() {
    c_SoundGroup::m_AddGroup("buttons", 0, 1);
    c_SoundGroup::m_AddGroup("gui", 2, 3);
    c_SoundGroup::m_AddGroup("brain", 4, 4);
    c_SoundGroup::m_AddGroup("lines", 5, 5);
    c_SoundGroup::m_AddGroup("biology", 6, 11);
    c_SoundGroup::m_AddGroup("environment", 12, 18);
}
