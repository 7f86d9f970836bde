// The level script host. Every level is a ZuzeV script "level.mc" in a level
// folder under "levels/"; the host compiles it four times, each copy followed
// (after a line feed, so a last line ending in a "//" comment cannot swallow
// it) by one entry call: "setinfo();", "initialize();", "update();",
// "event();". The script gets the host from "registerlevel()" and reads and
// writes its properties (name, desc, coord_x ... tileset; any other name is
// a level variable kept as text) and calls its commands, which are offered
// to the basic functions, the generation commands, the modification commands
// and the operation commands in turn (levels/levelcommands.h).
//
// An entry or sub-script that yields continues from its yield on its next
// run (the next update, the next event, the next "runscript" of the same
// name and function), with the names it had; one that ends starts from the
// top next time. The level drops what a suspended script kept when it goes.
//
// Level scripts are untrusted: a copy in the save folder's "levels/" wins
// over the shipped one, and the player may have written it. Every entry and
// every sub-script runs with the limits of untrusted scripts; a syntax error,
// a missing entry function, a wrong argument count or a runaway loop ends
// that run with one logged line naming the level and the entry (once per
// message and level), never the program. A script that does not compile runs
// nothing; the level then shows why once it is loading.
//
// Names that become paths (the level, sub-scripts, rooms, pictures,
// creatures, submaps, icons) go through bb_data_JoinChecked and resolve only
// under their folder.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"
#include "script/value.h"

class c_DishEngine;
class c_Level;
class c_Tileset;
class c_VMScope;

class c_LevelScriptInterface : public c_Object, public virtual c_IVMObjectInterface {
public:
    // Entry kinds, in the order of their scopes.
    static constexpr int32_t m_SETINFO = 0;
    static constexpr int32_t m_INITIALIZE = 1;
    static constexpr int32_t m_UPDATE = 2;
    static constexpr int32_t m_EVENT = 3;
    static inline const std::array<std::string, 4> m_ENTRY_NAMES = {"setinfo", "initialize", "update", "event"};
    // "runscript" nests at most this deep.
    static constexpr int32_t m_MAX_SUBSCRIPT_DEPTH = 16;
    // Distinct error lines one level logs; later new ones are dropped.
    static constexpr size_t m_MAX_ERROR_LINES = 64;

    // Every level and sub-script runs untrusted; the benchmarks turn this
    // off to compare with the trusted form. The game never does.
    static inline bool m_untrusted = true;

    std::string m_levelPath;
    // The level this host serves (the level holds its host).
    WeakRef<c_Level> m_level;
    std::string m_source;
    std::array<Ref<c_VMScope>, 4> m_scopes;
    // Why the script did not compile ("" when it did).
    std::string m_compileError;
    std::string m_eventName;
    Ref<c_Tileset> m_tileset;
    std::vector<std::string> m_folderStack;
    // Compiled sub-scripts by name + "," + function; a null entry is a
    // sub-script that did not compile.
    std::map<std::string, Ref<c_VMScope>> m_subScripts;
    c_Vector2 m_layerParallax{1.0f, 1.0f};
    std::vector<std::string> m_roomStamps;
    // The readable path of the room file the last "load_room" built; "" until
    // one did (the level runner reports it).
    std::string m_roomPath;
    float m_layerScaleDivisor = 1.0f;

    // Entry scopes and sub-scripts running now (none is run again inside
    // itself).
    std::set<const c_VMScope*> m_running;
    std::set<std::string> m_loggedErrors;

    static Ref<c_LevelScriptInterface> m_new(const Ref<c_Level>& level, const std::string& path);
    // Compiles a level script's text as m_new does, each entry with its
    // call, into scopes: "" when every entry compiles, else why not (scopes
    // then hold nothing). Nothing of the script runs.
    static std::string m_CompileEntries(const std::string& source, std::array<Ref<c_VMScope>, 4>& scopes);
    // Why the text would not load as a level script ("" when it would);
    // compiled and dropped, never run: the check of a level script file
    // before it is written.
    static std::string m_CompileProblem(const std::string& source);
    static Ref<c_LevelScriptInterface> m_new2();
    ~c_LevelScriptInterface() override;

    // Runs one entry; false when it did not run or ended on an error (logged).
    bool p_RunEntry(int32_t kind);

    Ref<c_VMValue> p_VMGet(c_VMScope* scope, const std::string& name) override;
    void p_VMSet(c_VMScope* scope, const std::string& name, const Ref<c_VMValue>& value) override;
    Ref<c_VMValue> p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments) override;

    // "runscript" and "print"; false for any other name.
    bool p_CallBasicFuncs(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments);
    void p_RunSubScript(const c_VMArgs& arguments);

    // The readable path of a name under "levels/": the save folder's copy
    // when it holds a regular file there, else "levels/" + name; "" (logged)
    // for a name the checked join refuses.
    std::string p_AddSourceLevelPath(const std::string& name) const;
    // A name relative to "levels/" for a name relative to the current
    // folder (the running sub-script's, else the level's); a name with a
    // folder part is taken as it is unless force.
    std::string p_AddLocalLevelPath(const std::string& name, bool force) const;

    Ref<c_Level> p_level() const { return m_level.lock(); }
    Ref<c_DishEngine> p_dish() const;

    // Logs "ERROR: level '<path>' <entry>: <message>" the first time this
    // level meets that message.
    void p_LogOnce(const std::string& entry, const std::string& message);
    // Empties every scope's names (they may hold this host) and drops what
    // a yield left to resume.
    void p_ClearScopes();
};

// The host function "registerlevel": hands the script the host of the entry
// or sub-script running now. Exactly one exists; it holds that host weakly.
class c_LevelDelegate : public c_Object, public virtual c_IVMDelegate {
public:
    WeakRef<c_LevelScriptInterface> m_current;
    static inline Ref<c_LevelDelegate> m_main;
    static Ref<c_LevelDelegate> m_Instance();
    Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) override;
};
