/*
 * Loads a level's script, compiles it once per entry call and answers the property reads, writes
 * and commands the script makes. m_new reads and compiles; p_RunEntry runs one scope by index, and
 * during the run the shared delegate points at this host, so "registerlevel()" can hand it to the
 * script. Property access goes through the level, held weakly and looked up at each access; names
 * without a branch of their own become text variables of the level. Sub-scripts run the same way
 * from a cache, with a folder stack deciding where their relative names start.
 */
#include "levels/levelscript.h"

#include <sys/stat.h>

#include <cmath>

#include "content/hostutil.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "engine/data.h"
#include "engine/savefolder.h"
#include "levels/level.h"
#include "levels/levelcommands.h"
#include "levels/leveldot.h"
#include "levels/levelhooks.h"
#include "levels/tileset.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/functions.h"
#include "script/mathlib.h"
#include "script/scope.h"
#include "script/vm.h"

namespace {

const std::string kLevels = "levels";
const std::string kIconFolder = "gfx/unsheeted/map";
// Level variables a level keeps, counted in bytes of names and texts: an
// update entry runs every frame, and what one run may make is bounded, but
// not what all of them keep.
constexpr size_t kMaxVariableBytes = 16u << 20;
// And at most this many variables, each text at most this long.
constexpr size_t kMaxVariables = 10000;
// 1u << 20 is 1,048,576 bytes and the total above is sixteen times that. Names count too, so
// fifteen texts of full length can fit, but a sixteenth passes the total as soon as the names add
// a byte.
constexpr size_t kMaxVariableText = 1u << 20;

// stat follows links, so a link to a regular file counts; a folder, a missing path or any stat
// failure gives false.
bool regularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder part of a path: the text before its last "/", else before its
// last "\", else "".
std::string folderOf(const std::string& path) {
    // A backslash counts only when there is no "/" at all: "a\b/c" gives "a\b". A name with no
    // separator, or with its only one in front, gives "".
    size_t at = path.rfind('/');
    if (at == std::string::npos) at = path.rfind('\\');
    return at == std::string::npos ? "" : path.substr(0, at);
}

// Either separator counts here, matching the two that folderOf looks for.
bool hasFolder(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

Ref<c_VMValue> number(float x) { return c_VMValue::m_CreateFloat(x); }

// The value's number part, or nothing (logged) when it is not finite.
bool finiteNumber(const Ref<c_VMValue>& value, const std::string& what, float* out) {
    // A null value or one that is not a number counts as 0, which is finite, so it is accepted as
    // 0. Only an infinity or a NaN is refused, and then *out keeps what it had.
    const float x = value && value->m_kind == c_VMValue::m_Float ? value->m_number : 0.0f;
    if (!std::isfinite(x)) {
        bb_printlog_PrintLog("ERROR: level property '" + what + "' refused the number " + bb_zuzev_NumberText(x));
        return false;
    }
    *out = x;
    return true;
}

// Restores what a run changed however it ends (an untrusted run can unwind
// through the host's own frames).
struct RunGuard {
    c_LevelScriptInterface& host;
    const c_VMScope* scope;
    // The host that was current when this run began. Nested runs each hold their own guard and
    // undo in reverse order, so the outer script finds its host again once the inner run ends.
    WeakRef<c_LevelScriptInterface> previous;
    RunGuard(c_LevelScriptInterface& h, const c_VMScope* s) : host(h), scope(s) {
        Ref<c_LevelDelegate> delegate = c_LevelDelegate::m_Instance();
        previous = delegate->m_current;
        delegate->m_current = bb_Self(&host);
        // Callers check m_running before making a guard. The set holds a scope once, so a second
        // guard for the same scope would erase the mark while the outer run still needs it.
        host.m_running.insert(scope);
    }
    ~RunGuard() {
        host.m_running.erase(scope);
        c_LevelDelegate::m_Instance()->m_current = previous;
    }
    // A copied guard would erase the scope and put back the previous host a second time.
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

}  // namespace

// ---------------------------------------------------------------- delegate

Ref<c_LevelDelegate> c_LevelDelegate::m_Instance() {
    // Made on first use and kept by the static reference, so every scope is given the same
    // delegate.
    if (!m_main) m_main = bb_New<c_LevelDelegate>();
    return m_main;
}

// The script gets a null value when no run has set a host or when that host is gone, since
// m_current does not keep it alive.
Ref<c_VMValue> c_LevelDelegate::p_Exec2(c_VMScope*, const c_VMArgs&) {
    Ref<c_LevelScriptInterface> host = m_current.lock();
    if (!host) return c_VMValue::m_CreateNull();
    return c_VMValue::m_CreateObject(host);
}

// ---------------------------------------------------------------- creation

Ref<c_LevelScriptInterface> c_LevelScriptInterface::m_new2() { return bb_New<c_LevelScriptInterface>(); }

// The host is returned even when loading fails. Callers tell by m_compileError, and p_RunEntry
// then returns false because all four scopes are null.
Ref<c_LevelScriptInterface> c_LevelScriptInterface::m_new(const Ref<c_Level>& level, const std::string& path) {
    auto host = bb_New<c_LevelScriptInterface>();
    host->m_levelPath = path;
    host->m_level = level;
    c_ScriptVM::m_Init();
    bb_printlog_PrintLog("MAKING LEVEL FROM SCRIPT : " + path);
    // The path is relative to "levels/"; its extension gives way to ".mc" before the save folder's
    // copy is looked for.
    const std::string readable = host->p_AddSourceLevelPath(bb_functions_StripExt(path) + ".mc");
    bb_printlog_PrintLog("   path:(" + readable + ")");
    if (readable.empty()) {
        host->m_compileError = "the level's path is refused";
    } else {
        // A missing file and an empty one are not told apart: empty text is the failure in both
        // cases.
        host->m_source = c_Asset::m_txt(readable);
        if (host->m_source.empty()) host->m_compileError = "the level script is missing or empty";
    }
    if (host->m_compileError.empty()) host->m_compileError = m_CompileEntries(host->m_source, host->m_scopes);
    if (!host->m_compileError.empty()) {
        // Keeps the rule that a host with a compile error holds no scope, so no entry of a
        // half-loaded level can run.
        host->m_scopes = {};
        bb_printlog_PrintLog("ERROR: level '" + path + "' could not be loaded: " + host->m_compileError);
    }
    return host;
}

// All or nothing: the whole source is compiled once per entry name, and scopes[k] belongs to
// m_ENTRY_NAMES[k], the order the entry constants rely on. For k = 2 the text ends in a line feed
// and "update();". If that copy fails, the two compiled before it are dropped as well.
std::string c_LevelScriptInterface::m_CompileEntries(const std::string& source, std::array<Ref<c_VMScope>, 4>& scopes) {
    for (size_t k = 0; k < m_ENTRY_NAMES.size(); ++k) {
        std::string error;
        // The entry call follows a line feed: a last line that is a "//"
        // comment would otherwise hide it.
        Ref<c_VMScope> scope = bb_contenthost_Compile(source + "\n" + m_ENTRY_NAMES[k] + "();", m_untrusted, &error);
        // Success is told by the scope, not by the error text. Callers read "" as success, so a
        // failure without a message needs a text of its own.
        if (!scope) {
            scopes = {};
            return error.empty() ? "it does not compile" : error;
        }
        scopes[k] = scope;
    }
    return "";
}

std::string c_LevelScriptInterface::m_CompileProblem(const std::string& source) {
    if (source.empty()) return "the level script is empty";
    std::array<Ref<c_VMScope>, 4> scopes;
    const std::string problem = m_CompileEntries(source, scopes);
    // The scopes live only in this function, so they are forgotten before they go. After a failure
    // the array holds nulls and the loop does nothing.
    for (const Ref<c_VMScope>& scope : scopes)
        if (scope) bb_contenthost_Forget(*scope);
    return problem;
}

c_LevelScriptInterface::~c_LevelScriptInterface() { p_ClearScopes(); }

// Null entries are entries that did not compile and sub-scripts that failed to load. The
// references themselves stay in m_scopes and m_subScripts.
void c_LevelScriptInterface::p_ClearScopes() {
    for (const Ref<c_VMScope>& scope : m_scopes)
        if (scope) bb_contenthost_Forget(*scope);
    for (auto& [key, scope] : m_subScripts)
        if (scope) bb_contenthost_Forget(*scope);
}

// Lines are compared whole, entry name included, so the same message from "update()" and "event()"
// is logged once for each.
void c_LevelScriptInterface::p_LogOnce(const std::string& entry, const std::string& message) {
    const std::string line = "ERROR: level '" + m_levelPath + "' " + entry + ": " + message;
    if (m_loggedErrors.count(line)) return;
    // Bounds both the log and the set, as a script that fails every frame with changing messages
    // would otherwise grow them without end.
    if (m_loggedErrors.size() >= m_MAX_ERROR_LINES) return;
    m_loggedErrors.insert(line);
    bb_printlog_PrintLog(line);
    // True only right after the 64th distinct line went in. Later calls return above, so this
    // notice appears once.
    if (m_loggedErrors.size() == m_MAX_ERROR_LINES)
        bb_printlog_PrintLog("ERROR: level '" + m_levelPath + "' logs no further errors");
}

// Takes one of the entry constants. An index out of range or a missing scope gives false without a
// log line.
bool c_LevelScriptInterface::p_RunEntry(int32_t kind) {
    if (kind < 0 || kind >= static_cast<int32_t>(m_scopes.size())) return false;
    // The copied reference keeps the scope alive until the run has ended, whatever happens to
    // m_scopes meanwhile.
    const Ref<c_VMScope> scope = m_scopes[static_cast<size_t>(kind)];
    if (!scope) return false;
    const std::string entry = m_ENTRY_NAMES[static_cast<size_t>(kind)] + "()";
    if (m_running.count(scope.get())) {
        p_LogOnce(entry, "runs already; it is not run again inside itself");
        return false;
    }
    // A run that ends leaves no names behind (one that yielded keeps them
    // for its next run, which continues from the yield), so the host
    // function is bound again before every run.
    scope->p_Register("registerlevel", c_LevelDelegate::m_Instance());
    std::string error;
    bool ok = false;
    {
        // The guard ends with this block, so the scope is unmarked and the former host is current
        // again before the error is logged.
        RunGuard guard(*this, scope.get());
        ok = bb_contenthost_RunResumable(scope, m_untrusted, &error);
    }
    if (!ok) p_LogOnce(entry, error);
    return ok;
}

// Null when the level is gone or has no dish, so callers check before using it.
Ref<c_DishEngine> c_LevelScriptInterface::p_dish() const {
    Ref<c_Level> level = p_level();
    return level ? level->p_dish() : nullptr;
}

// ---------------------------------------------------------------- paths

std::string c_LevelScriptInterface::p_AddSourceLevelPath(const std::string& name) const {
    // An empty join means the name was refused, and "" is passed on so that nothing is read.
    const std::string path = bb_data_JoinChecked(kLevels, name);
    if (path.empty()) return "";
    // The two parts are joined without a separator, so PATH_SAVE has to end in one. With no save
    // folder the check is skipped and the plain path is returned, whether or not a file is there.
    if (!bb_globals_PATH_SAVE.empty() && regularFile(bb_globals_PATH_SAVE + path)) return bb_globals_PATH_SAVE + path;
    return path;
}

// For the level "forest/level.mc", "boss" becomes "forest/boss" while "caves/boss" stays as it is;
// with force it becomes "forest/caves/boss".
std::string c_LevelScriptInterface::p_AddLocalLevelPath(const std::string& name, bool force) const {
    if (hasFolder(name) && !force) return name;
    // The top of the stack wins even when it is "", which stands for a sub-script directly under
    // "levels/".
    const std::string folder = m_folderStack.empty() ? folderOf(m_levelPath) : m_folderStack.back();
    // A level directly under "levels/" has no folder: "/" + name would be
    // an absolute name, which the checked join refuses.
    return folder.empty() ? name : folder + "/" + name;
}

// ---------------------------------------------------------------- properties

Ref<c_VMValue> c_LevelScriptInterface::p_VMGet(c_VMScope*, const std::string& name) {
    // The local reference keeps the level alive while the raw pointers taken from it below are
    // used. Dot, screen, dish and player may each be missing, and the properties then read as "",
    // 0 or false.
    Ref<c_Level> level = p_level();
    if (!level) return c_VMValue::m_CreateNull();
    c_LevelDot* dot = level->m_mapDot.get();
    c_LevelScreen* screen = level->p_screen();
    Ref<c_DishEngine> dish = level->p_dish();
    Ref<c_Creature> player = screen ? screen->p_LevelPlayerCreature() : nullptr;
    if (name == "name") return c_VMValue::m_CreateString(dot ? dot->m_name : "");
    if (name == "desc") return c_VMValue::m_CreateString(dot ? dot->m_description : "");
    if (name == "coord_x") return number(dot ? dot->m_mapCoords.p_x() : 0.0f);
    if (name == "coord_y") return number(dot ? dot->m_mapCoords.p_y() : 0.0f);
    if (name == "icon") return c_VMValue::m_CreateString(dot ? dot->m_iconFile : "");
    if (name == "event_name") return c_VMValue::m_CreateString(m_eventName);
    if (name == "live") return c_VMValue::m_CreateFloat2(screen && screen->p_LevelLive());
    // A tap (pressed and released between two updates) reads as held for its
    // update, so a script that waits for the button to go down and up again
    // sees it as a slower click.
    if (name == "cursor_down")
        return c_VMValue::m_CreateFloat2(c_Cursor::m_main && c_Cursor::m_left().p_HeldOrTapped());
    // m_main is tested first, so the cursor is not asked before it exists.
    if (name == "cursor_busy") return c_VMValue::m_CreateFloat2(c_Cursor::m_main && c_Cursor::m_IsBusy());
    if (name == "completed") return c_VMValue::m_CreateFloat2(level->m_completed);
    if (name == "creature_x") return number(player ? player->p_GetPosition()->p_x() : 0.0f);
    if (name == "creature_y") return number(player ? player->p_GetPosition()->p_y() : 0.0f);
    if (name == "creature_calories") return number(player ? player->m_calories : 0.0f);
    if (name == "gravity") {
        // The dish, its physics and the world are tested in that order, as each is reached through
        // the one before.
        const bool world = dish && dish->m_physics && dish->m_physics->m_world;
        return number(world ? dish->m_physics->m_world->GetGravity().y : 0.0f);
    }
    if (name == "enable_waveforce") return c_VMValue::m_CreateFloat2(dish && dish->m_waveForceOn);
    if (name == "maximum_zoom") return number(dish && dish->m_camera ? dish->m_camera->m_maxZoom : 0.0f);
    if (name == "tileset") return c_VMValue::m_CreateString(m_tileset ? m_tileset->m_name : "");
    // Reached only by names without a branch above. Variables are kept as text, so one that was
    // set to a number reads back as a string.
    auto it = level->m_variables.find(name);
    if (it == level->m_variables.end()) {
        // The language reads an assignment's target first; only a real read
        // of a name never set is the script's mistake.
        if (bb_zuzev_memberForAssignment) return c_VMValue::m_CreateString("");
        bb_printlog_PrintError(true, " level trying to get variable " + name + " without it having been set!");
        return c_VMValue::m_CreateString("");
    }
    return c_VMValue::m_CreateString(it->second);
}

// Names with a branch are handled there; the rest become level variables. The empty branch for the
// cursor and creature position names matters: without it, writing them would store variables that
// p_VMGet could not reach.
void c_LevelScriptInterface::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    Ref<c_Level> level = p_level();
    if (!level) return;
    c_LevelDot* dot = level->m_mapDot.get();
    c_LevelScreen* screen = level->p_screen();
    Ref<c_DishEngine> dish = level->p_dish();
    // Anything but a string gives "", so assigning a number to a text property such as "desc"
    // empties it.
    const std::string text = value && value->m_kind == c_VMValue::m_String ? value->m_text : "";
    // Logs when the needed part is missing and returns the condition, so it can sit inside the
    // tests below. It logs at each attempt, not once per level.
    const auto needsScreen = [&](bool has) {
        if (!has) bb_printlog_PrintLog("ERROR: level property '" + name + "' needs the game screen; nothing set");
        return has;
    };
    float x = 0.0f;
    if (name == "name" || name == "desc" || name == "coord_x" || name == "coord_y" || name == "icon") {
        if (!dot) {
            bb_printlog_PrintLog("ERROR: level property '" + name + "' needs the level's map dot; nothing set");
            return;
        }
        if (name == "name") {
            dot->m_name = text;
            // The level keeps its own copy of the name, so both change together.
            level->m_name = text;
        } else if (name == "desc") {
            dot->m_description = text;
        } else if (name == "icon") {
            // The icon names a drawing of the map's folder.
            if (!bb_data_JoinChecked(kIconFolder, text).empty()) dot->m_iconFile = text;
        } else if (finiteNumber(value, name, &x)) {
            // Reached only with a finite number; a refused one leaves the old coordinate.
            if (name == "coord_x") dot->m_mapCoords.p_x2(x);
            else dot->m_mapCoords.p_y2(x);
        }
    } else if (name == "event_name") {
        m_eventName = text;
    } else if (name == "live") {
        // Any number above zero switches it on; zero, a negative number or a null value switches
        // it off.
        if (needsScreen(screen != nullptr)) screen->p_LevelSetLive(value && value->m_number > 0.0f);
    } else if (name == "cursor_down" || name == "cursor_busy" || name == "creature_x" || name == "creature_y") {
        // Read-only.
    } else if (name == "creature_calories") {
        // The number is checked before the player is looked up, so a bad one is logged even with
        // no creature. Without a creature a good number changes nothing.
        if (!finiteNumber(value, name, &x)) return;
        bb_printlog_PrintLog("Level setting creature's calories to: " + bb_zuzev_NumberText(x));
        if (Ref<c_Creature> player = screen ? screen->p_LevelPlayerCreature() : nullptr) player->m_calories = x;
    } else if (name == "gravity") {
        // The world is tested first: || stops there when it is missing, and past this line the
        // pointers can be followed.
        if (!needsScreen(dish && dish->m_physics && dish->m_physics->m_world) || !finiteNumber(value, name, &x)) return;
        // Only the vertical part comes from the script; the sideways part is set to 0 each time.
        dish->m_physics->m_world->SetGravity(b2Vec2(0.0f, x));
    } else if (name == "enable_waveforce") {
        if (needsScreen(dish != nullptr)) dish->m_waveForceOn = value && value->m_number > 0.0f;
    } else if (name == "maximum_zoom") {
        if (!needsScreen(dish && dish->m_camera) || !finiteNumber(value, name, &x)) return;
        dish->m_camera->m_maxZoom = x;
    } else if (name == "line_folder") {
        // A set name names a file of the line folder.
        if (!text.empty() && bb_data_JoinChecked("lines", text + ".csv").empty()) return;
        // The lines object is held weakly; when there is none, the new set name is dropped.
        if (Ref<c_LevelLines> lines = c_LevelHooks::m_lines.lock()) lines->p_LinesSetDefaultSet(text);
    } else if (name == "tileset") {
        // Kept by this host, not by the level. If this leaves null, p_VMGet reads the property as
        // "".
        m_tileset = c_Tileset::m_Get(text);
    } else {
        // The value is wrapped as a one-item argument list so that the helper for command
        // arguments can turn it into text.
        const std::string stored = bb_levelargs::TextForm({value}, 0);
        if (stored.size() > kMaxVariableText) {
            p_LogOnce("variable", "a variable's text is longer than " +
                                      bb_text_FromInt(static_cast<int64_t>(kMaxVariableText)) +
                                      " bytes; such texts are not kept");
            return;
        }
        // At the limit only new names are refused; a variable that exists can still be given
        // another text.
        if (level->m_variables.size() >= kMaxVariables && !level->m_variables.count(name)) {
            p_LogOnce("variable", "the level keeps " + bb_text_FromInt(static_cast<int64_t>(kMaxVariables)) +
                                      " variables already; no more are made");
            return;
        }
        bb_printlog_PrintLog("set level var '" + name + "' to '" + stored + "'");
        // Adds up what the level would hold after the assignment. The old text under this name is
        // left out because it is replaced: if "a" held 10 bytes and gets 4, it counts as 1 + 4 =
        // 5. The sum is made afresh each time, so there is no running total to keep in step.
        size_t bytes = name.size() + stored.size();
        for (const auto& [key, held] : level->m_variables)
            if (key != name) bytes += key.size() + held.size();
        if (bytes > kMaxVariableBytes) {
            bb_printlog_PrintLog("ERROR: level '" + m_levelPath + "' keeps too much in its variables; '" + name +
                                 "' not set");
            return;
        }
        // Counted before the store, so if counting ends the run, the variable keeps its old text.
        bb_contenthost_CountMade(name.size() + stored.size());
        level->m_variables[name] = stored;
    }
}

// ---------------------------------------------------------------- calls

Ref<c_VMValue> c_LevelScriptInterface::p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& a) {
    // The first group that knows a name wins. The basic and generation commands answer with null;
    // the other two answer only when they set a result. A modification command that sets none is
    // offered to the operation commands as well, so a name known to both would run twice.
    Ref<c_VMValue> result;
    if (p_CallBasicFuncs(scope, name, a)) return c_VMValue::m_CreateNull();
    if (c_LevelScriptGeneration::m_VMCall(this, scope, name, a, result)) return c_VMValue::m_CreateNull();
    if (c_LevelScriptModification::m_VMCall(this, scope, name, a, result) && result) return result;
    if (c_LevelScriptOperation::m_VMCall(this, scope, name, a, result) && result) return result;
    return c_VMValue::m_CreateNull();
}

// True means the name belongs here, even if the call itself failed, so no other group is asked.
bool c_LevelScriptInterface::p_CallBasicFuncs(c_VMScope*, const std::string& name, const c_VMArgs& a) {
    if (name == "runscript") {
        p_RunSubScript(a);
        return true;
    }
    if (name == "print") {
        if (a.empty()) {
            bb_printlog_PrintLog("ERROR: level '" + m_levelPath + "' print() without an argument");
            return true;
        }
        const std::string text = bb_levelargs::Text(a, 0);
        // An argument without text is printed in its number form, which also applies to an empty
        // string.
        bb_printlog_PrintLog(!text.empty() ? text : bb_zuzev_NumberText(bb_levelargs::StoredNumber(a, 0)));
        return true;
    }
    return false;
}

// Resolves the name, takes the compiled scope from the cache or makes it, then checks for re-entry
// and depth before running. Every failure returns to the calling script, which goes on.
void c_LevelScriptInterface::p_RunSubScript(const c_VMArgs& a) {
    bb_mcbfunc_EnsureParamLength(a, 1, 2, "level.runscript");
    std::string name = bb_functions_StripExt(bb_levelargs::Text(a, 0));
    const std::string function = a.size() > 1 ? bb_levelargs::Text(a, 1) : "";
    // Built before the name is resolved, so log lines show the call nearly as the script wrote it.
    const std::string entry = "runscript('" + name + "'" + (function.empty() ? "" : ", '" + function + "'") + ")";
    name = p_AddLocalLevelPath(name, false);
    // The resolved name keeps equal names in different folders apart. From "forest/level.mc",
    // "door" with "open" gives "forest/door,open", and without a function "forest/door,".
    const std::string key = name + "," + function;
    auto cached = m_subScripts.find(key);
    if (cached == m_subScripts.end()) {
        const std::string path = p_AddSourceLevelPath(name + ".mc");
        const std::string text = path.empty() ? "" : c_Asset::m_txt(path);
        Ref<c_VMScope> scope;
        if (text.empty()) {
            p_LogOnce(entry, "the sub-script is missing, empty or refused");
        } else {
            std::string error;
            scope =
                bb_contenthost_Compile(text + (function.empty() ? "" : "\n" + function + "();"), m_untrusted, &error);
            if (!scope) p_LogOnce(entry, "does not compile: " + error);
        }
        // A failure is cached as null too, so a script that calls it every frame does not read and
        // compile the file again. A file changed later is not picked up by this host.
        cached = m_subScripts.emplace(key, scope).first;
    }
    // A copy, so the scope outlives the run even if the cache entry changes.
    const Ref<c_VMScope> scope = cached->second;
    if (!scope) {
        bb_printlog_PrintLog("NULL subscript??? " + name + " " + function);
        return;
    }
    // Catches a sub-script that comes back to itself through another one. The same file with
    // another function is a different scope and passes, leaving the depth limit below to stop it.
    if (m_running.count(scope.get())) {
        p_LogOnce(entry, "runs already; it is not run again inside itself");
        return;
    }
    // The stack holds one folder per running sub-script, so with 16 of them running a seventeenth
    // is refused.
    if (m_folderStack.size() >= static_cast<size_t>(m_MAX_SUBSCRIPT_DEPTH)) {
        p_LogOnce(entry, "sub-scripts nest deeper than " + bb_text_FromInt(m_MAX_SUBSCRIPT_DEPTH) + "; not run");
        return;
    }
    // The folder stack is put back however the run ends.
    struct FolderGuard {
        std::vector<std::string>& stack;
        // Taken before the push below, so shrinking to it removes exactly what this call added.
        size_t depth;
        ~FolderGuard() { stack.resize(depth); }
    } folders{m_folderStack, m_folderStack.size()};
    // Relative names inside the sub-script start from its own folder: "forest/rooms/door" pushes
    // "forest/rooms".
    m_folderStack.push_back(folderOf(name));
    scope->p_Register("registerlevel", c_LevelDelegate::m_Instance());
    // Bound before each run like "registerlevel", because a run that ends leaves no names behind.
    bb_mcbvostle_MCRegisterVostleMath(scope.get());
    bb_mcbvostle_MCRegisterVostleRandom(scope.get());
    std::string error;
    bool ok = false;
    {
        RunGuard guard(*this, scope.get());
        ok = bb_contenthost_RunResumable(scope, m_untrusted, &error);
    }
    if (!ok) p_LogOnce(entry, error);
}
