// The tileset script host: runs "tilesets/<name>.mc" once, when its tileset
// is first asked for, and hands every tile the script adds to the tileset
// being built.
//
// A script takes its host object from registertileset(), assigns placement
// properties to it (any name; names and text values are kept lower-cased),
// starts named batches with newTileBatch(name) and adds tile files with
// add(file) or add(file, scale). A property holds for every later add of
// the batch until the next newTileBatch, which clears them all; the scale
// argument of add holds for that one tile only.
//
// Tilesets live with the rooms, a layer above this one, so the host knows
// them only through the narrow c_TileCollector interface.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/object.h"
#include "script/value.h"

class c_VMScope;

// What a tileset script builds into: one call per added tile.
class c_TileCollector {
public:
    virtual ~c_TileCollector() = default;
    // The tileset's name, lower case, without extension.
    virtual std::string p_TilesetName() const = 0;
    virtual void p_CollectTile(const std::string& batch, const std::string& file,
                               const std::map<std::string, std::string>& properties) = 0;
};

class c_TilesetScriptInterface : public c_Object, public virtual c_IVMObjectInterface {
public:
    c_TileCollector* m_tileset = nullptr;  // only during the run
    std::string m_source;
    Ref<c_VMScope> m_scope;
    std::map<std::string, std::string> m_currentProperties;
    std::string m_currentBatch;
    // Whether the script was found and ran to its end.
    bool m_ok = false;

    // Reads, compiles and runs the tileset's script against the collector.
    // A missing or empty script is logged ("ERROR: tileset '...' not
    // found!") and not run; a script that fails to compile or to run is
    // logged and stops where it failed. Either way m_ok is false, and the
    // caller skips the tileset.
    static Ref<c_TilesetScriptInterface> m_new(c_TileCollector* tileset);

    Ref<c_VMValue> p_VMGet(c_VMScope* scope, const std::string& name) override;
    Ref<c_VMValue> p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments) override;
    void p_VMSet(c_VMScope* scope, const std::string& name, const Ref<c_VMValue>& value) override;

private:
    void p_Add(const c_VMArgs& arguments);
};

// The host function registertileset: answers the host being run.
class c_TilesetDelegate : public c_Object, public virtual c_IVMDelegate {
public:
    static inline Ref<c_TilesetDelegate> m_main;
    Ref<c_TilesetScriptInterface> m_host;

    static Ref<c_TilesetDelegate> m_Instance();
    Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) override;
};
