// The creature file reader's second pass (creaturefile.h): a creature built
// into the dish from the records of a file that passed every check, and
// taken apart again when a script it carries is refused or fails. Only the
// creature file's own files include this header.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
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

class c_BiobitScriptInterface;
class c_IonChannelScriptInterface;
class c_LightScriptInterface;
class c_Polygon;

// The script caches as they were, given back when a refused file or a
// read-back is done: what the file added is taken out, and a script a run
// of it dropped (a script that fails once is dropped) is put back, so a
// refused creature or a check leaves the caches as it found them.
class c_CreatureFileScriptMark {
public:
    c_CreatureFileScriptMark();
    void p_Rollback() const;

private:
    std::map<int32_t, Ref<c_BiobitScriptInterface>> m_cells;
    std::map<int32_t, Ref<c_IonChannelScriptInterface>> m_channels;
    std::map<int32_t, Ref<c_LightScriptInterface>> m_lights;
};

// What a build does that can refuse a file, and the reasons it gives: the
// builder and the read-back (creaturefilereadback.h) take these steps and
// texts from here, so both refuse a file alike.
struct c_CreatureFileSteps {
    static inline const std::string m_LIGHT = "light script";
    static inline const std::string m_CHANNEL = "ion channel script";
    static inline const std::string m_CELL = "cell script";
    static inline const std::string m_BRAIN_PART_LOST = "a brain part could not be built";
    static inline const std::string m_SYNAPSE_LOST = "a synapse could not be built";
    // How the cell checks name a photophore.
    static inline const std::string m_PHOTOPHORE = "a photophore";

    // A carried script its cache would not take, and one a run dropped.
    static std::string m_Refused(const std::string& kind, int32_t hash);
    static std::string m_Failed(const std::string& kind, int32_t hash);
    static std::string m_MissingCell(const std::string& where, int32_t cell);
    static std::string m_RoundWithoutDrawing(const std::string& where);
    static std::string m_OutlineMakesNoBody(const std::string& where);
    static std::string m_HullMakesNoOutline(const std::string& where);
    static std::string m_LightMissingOrFailing(const std::string& where);

    // The carried light scripts, then the channel and cell scripts (cell
    // scripts name channels by key), into their caches: "" when all are
    // taken, else the first refusal.
    static std::string m_CacheLightScripts(const c_CreatureFileReader& r);
    static std::string m_CacheBrainScripts(const c_CreatureFileReader& r);
    // After the brain is made: a carried channel or cell script that is no
    // longer cached failed in a run ("" when none did); after the parts,
    // the same for the light scripts.
    static std::string m_BrainScriptsStand(const c_CreatureFileReader& r);
    static std::string m_LightScriptsStand(const c_CreatureFileReader& r);

    // The outline of a part as the builder gives it to the physics: its
    // pieces, or the core drawing at the scale of an old round part (empty
    // when the drawing is missing).
    static std::vector<Ref<c_Polygon>> m_Outline(const c_CreatureFilePart& p);
    // The hull a part's hull corners make: the first convex piece they break
    // into (null when none); the part keeps it only when it makes a physics
    // shape (c_Branch::m_ConvexShape).
    static Ref<c_Polygon> m_Hull(const std::vector<b2Vec2>& corners);
    static Ref<c_Polygon> m_PolygonOf(const std::vector<b2Vec2>& pts);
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
    // True for a step that went well (""), else fails with its reason.
    bool p_Step(const std::string& reason);
};
