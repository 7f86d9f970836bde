// Limb types: one kind of limb the player can add to a creature (a fin, a
// mouth, an eye), made from one limb script of "limbs/" and kept in the limb
// registry under its type name. A type keeps a prototype limb on which only
// the script's "metadata" has run (the editor shows its name, description,
// category and icon) and builds new limbs of its kind in a dish.
//
// A type is made only when its script works: its first "metadata" run and a
// trial "makebranches" run in a scratch dish are checked, so a missing
// script, a missing function or a wrong argument count skips the type with a
// logged line instead of ending the game.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "content/generatormanager.h"
#include "core/object.h"
#include "creature/limbscripts.h"

class c_DishEngine;
class c_Limb;
class c_LimbGenerator;

// The limb registry.
class c_GeneratorManager : public c_GeneratorRegistry {
public:
    std::deque<std::string> m_toLoad;
    // Limb types by lower-cased type name; the first type of a name stays.
    std::map<std::string, Ref<c_LimbGenerator>> m_generators;

    static Ref<c_GeneratorManager> m_new();
    void p_UpdateLoading2(const std::string& folder) override;
    void p_Reload() override;
    // Builds a limb type from the file and registers it under its type name
    // (a name already taken keeps its type). Null, with a logged line, when
    // the script cannot make the type.
    Ref<c_LimbGenerator> p_Create(const std::string& fileName);
    // The type registered under the name (any letter case), else one built
    // from the lower-cased name taken as a file name of the limb folder.
    Ref<c_LimbGenerator> p_Get(const std::string& name);
    // The registered type names (lower-cased), ascending.
    std::vector<std::string> p_GetLoadedFiles() const;
};

class c_LimbGenerator : public c_Generator {
public:
    // The limb registry.
    static inline Ref<c_GeneratorManager> m_manager = c_GeneratorManager::m_new();
    // The icons of the known limb types, "ball_icon" first; each once.
    static inline std::vector<std::string> m_KnownIconPaths;

    Ref<c_Limb> m_prototype;
    Ref<c_LimbScriptInterface> m_host;

    static Ref<c_LimbGenerator> m_new() { return bb_New<c_LimbGenerator>(); }
    // The registered type of that name in any letter case, else one built
    // from the lower-cased name as a file of "limbs/"; null when it cannot
    // be built.
    static Ref<c_LimbGenerator> m_Get(const std::string& name);
    static void m_InitializeIconPaths();

    bool p_Init9(const std::string& fileName) override;
    std::string p_name() override;
    std::string p_desc() const;
    std::string p_icon() const;
    int32_t p_category() const;
    // A new limb of this type with its body parts made in the dish's
    // physics world, at the scale (unless the script sets its own) and with
    // the collision group; not attached to any creature. Null without a
    // dish or when the type's script fails.
    Ref<c_Limb> p_MakeLimb(c_DishEngine* dish, float scale, int32_t group);
};
