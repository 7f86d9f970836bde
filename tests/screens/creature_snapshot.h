// The smallest creature file the creature reader builds, one square part,
// for tests of the workshop's history and autosave: the autosave keeps only
// what the next level's start builds, so its snapshots must be creatures.
// The name the file carries (which the reader does not read) tells
// snapshots apart; partMembers ("\"dens\":1000.0,") go into the part before
// its own members.
#pragma once

#include <string>

#include "core/json.h"

namespace vt_test {

inline Ref<c_JsonArray> OnePartCreature(const std::string& name, const std::string& partMembers = "") {
    return bb_json_ParseArray(
        R"([[],[],[{)" + partMembers +
        R"("branch":0,"verts":[[-10.0,-10.0,10.0,-10.0,10.0,10.0,-10.0,10.0]],"parent":-1,"body":0}],)"
        R"([],[],[],[],[],[{"version":"0.7.16"},{"name":)" +
        bb_json_Print(c_JsonString::m_new(name)) + R"(}],[]])");
}

// The name a snapshot of OnePartCreature carries; "-" for none.
inline std::string OnePartCreatureName(const Ref<c_JsonArray>& file) {
    Ref<c_JsonArray> metadata = file ? file->p_GetArray(8) : nullptr;
    Ref<c_JsonObject> name = metadata ? metadata->p_GetObject(1) : nullptr;
    return name ? name->p_GetString("name") : "-";
}

}  // namespace vt_test
