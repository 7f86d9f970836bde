// The creature file reader's second pass (creaturefile.h): a creature built
// into the dish from the records of a file that passed every check, and
// taken apart again when a script it carries is refused or fails. Only the
// creature file's own files include this header.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/object.h"
#include "creature/creaturefileread.h"

class c_Branch;
class c_Creature;
class c_DishEngine;
class c_JsonArray;
class c_JsonObject;
class c_JsonValue;

// The script cache entries a refused file added are taken out again, so a
// refused creature leaves none of its scripts behind.
class c_CreatureFileScriptMark {
public:
    c_CreatureFileScriptMark();
    void p_Rollback() const;

private:
    std::set<int32_t> m_cells, m_channels, m_lights;
};

class c_CreatureFileBuilder {
public:
    c_CreatureFileReader& m_r;
    c_DishEngine* m_dish;
    Ref<c_Creature> m_creature;
    std::vector<Ref<c_Branch>> m_made;
    // Joint objects given "muscle": true, each with the value it had before
    // (null when it had none).
    std::vector<std::pair<Ref<c_JsonObject>, Ref<c_JsonValue>>> m_marked;
    std::string m_reason;

    c_CreatureFileBuilder(c_CreatureFileReader& r, c_DishEngine* dish) : m_r(r), m_dish(dish) {}

    bool p_Fail(const std::string& why) {
        if (m_reason.empty()) m_reason = why;
        return false;
    }
    bool p_Build(const Ref<c_JsonArray>& array);
    // Takes apart everything built so far.
    void p_Discard();

private:
    bool p_BuildBrain();
    bool p_BuildParts();
    bool p_BuildMuscles(const Ref<c_JsonArray>& jointObjects);
    bool p_BuildJoints();
    bool p_CellExists(int32_t cell, const std::string& where);
};
