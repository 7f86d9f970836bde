// The limb script host. A limb script ("limbs/<name>.mc") describes one kind
// of limb: its function "metadata" sets the type name, description,
// category, icon and scale; its function "makebranches" builds the limb's
// body parts in a dish's physics world (polygons, SVG drawings, organs,
// drag, density, buoyancy and collision filtering). Scripts get the host
// object from "registerlimb" and see the limb categories as the constants
// basic, organs, senses and decoration.
//
// Each script is compiled once per file name into two scopes (the file text
// with "metadata();" or "makebranches();" appended) and run against one limb
// at a time. The first run of each scope is checked: a fault in it (a
// missing function, a wrong argument count, a syntax error) marks the host
// broken with a logged line, and a broken host runs no more.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/object.h"
#include "script/value.h"

class c_Brain;
class c_DishEngine;
class c_Limb;
class c_VMScope;

class c_LimbScriptInterface : public c_Object, public virtual c_IVMObjectInterface {
public:
    // Lower-cased file name (as passed to m_CreateFromFile) → host.
    static inline Ref<std::map<std::string, Ref<c_LimbScriptInterface>>> m_scriptMap;
    // The brain organs made by limb scripts belong to: the player creature's
    // brain, which the game screen answers once it has one; none until then
    // (the organs get their neurons when the limb is latched on).
    static inline std::function<Ref<c_Brain>()> m_playerBrain;

    std::string m_fileName;
    Ref<c_VMScope> m_makeBranchesScope;
    Ref<c_VMScope> m_metadataScope;
    Ref<c_Limb> m_limb;  // the limb of the run in progress
    bool m_checkMetadata = true;
    bool m_checkMakeBranches = true;
    // Set when the script did not compile or a checked run failed.
    bool m_broken = false;

    static void m_InitGlobals();
    // The host of the file, compiled once per lower-cased name; never null
    // (a missing file or a script that does not compile gives a broken host,
    // with a logged line).
    static Ref<c_LimbScriptInterface> m_CreateFromFile(const std::string& name);

    // Run "metadata" / "makebranches" on the limb; false when the host is
    // broken or the run failed (the host is then broken).
    bool p_RunMetadata(const Ref<c_Limb>& limb);
    bool p_RunMakeBranches(const Ref<c_Limb>& limb, c_DishEngine* dish);

    Ref<c_VMValue> p_VMGet(c_VMScope* scope, const std::string& name) override;
    Ref<c_VMValue> p_VMCall(c_VMScope* scope, const std::string& name, const c_VMArgs& arguments) override;
    void p_VMSet(c_VMScope* scope, const std::string& name, const Ref<c_VMValue>& value) override;

private:
    bool p_Run(const Ref<c_VMScope>& scope, bool* check, const Ref<c_Limb>& limb, const char* what);
    std::string p_Folder() const;
};

// "registerlimb": hands the script the host that is running it.
class c_LimbDelegate : public c_Object, public virtual c_IVMDelegate {
public:
    WeakRef<c_LimbScriptInterface> m_host;
    static inline Ref<c_LimbDelegate> m_main;
    static Ref<c_LimbDelegate> m_Instance();
    Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) override;
};

// A collision group as the physics library keeps it (16 bits): a number
// beyond that range is held at its nearest end.
int16_t bb_limbscripts_CollisionGroup(int32_t group);
