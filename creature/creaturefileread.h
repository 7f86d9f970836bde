// The creature file reader's first pass (creaturefile.h): every element of
// the file turned into plain records, each kind, range and reference checked,
// before anything is built. Only the creature file's own files include this
// header.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/object.h"
#include "creature/branch.h"
#include "creature/creaturefilecheck.h"

class c_JsonArray;
class c_JsonObject;

struct c_CreatureFileJoint {
    int32_t m_t = 0;
    int32_t m_a = 0, m_b = 0;
    b2Vec2 m_anchorA{0.0f, 0.0f};
    b2Vec2 m_anchorB{0.0f, 0.0f};
    float m_freedom = c_CreatureFileDefaults::m_FREEDOM;
    bool m_muscle = false;  // taken by a motor unit
};

struct c_CreatureFileSpring {
    int32_t m_id = 0;
    float m_k = 0.0f;
    float m_damp = 0.0f;
};

struct c_CreatureFileOrgan {
    std::string m_type;
    // A kind the game does not know (a file from a newer game) is left out
    // when the creature is built; the part stays.
    bool m_known = true;
    int32_t m_cell = 0;
    Ref<c_JsonObject> m_json;  // the kind reads its own members from it
};

struct c_CreatureFilePart {
    int32_t m_parent = -1;
    int32_t m_shape = k_SHAPE_POLYGON;
    float m_radius = 0.0f;
    std::vector<std::vector<b2Vec2>> m_pieces;
    std::optional<std::vector<b2Vec2>> m_hull;
    Ref<c_JsonObject> m_colour;
    bool m_invisible = false;
    float m_buoyancy = 0.0f, m_drag = 0.0f;
    float m_density = c_CreatureFileDefaults::m_DENSITY, m_friction = c_CreatureFileDefaults::m_FRICTION,
          m_restitution = c_CreatureFileDefaults::m_RESTITUTION;
    Ref<c_JsonObject> m_limb;
    float m_lx = 0.0f, m_ly = 0.0f, m_la = 0.0f, m_px = 0.0f, m_py = 0.0f, m_pa = 0.0f, m_pa0 = 0.0f, m_angle = 0.0f;
    bool m_attachable = true, m_invulnerable = false;
    std::vector<b2Vec2> m_marks;
    std::optional<c_CreatureFileOrgan> m_organ;
    int32_t m_orgid = -1;
    Ref<c_JsonArray> m_sprites, m_lights;
    std::vector<int32_t> m_lightScripts;  // the key of each light's script, in light order
    int32_t m_body = 0;
};

struct c_CreatureFileUnit {
    std::optional<float> m_dist;
    float m_hz[2] = {0.0f, 0.0f}, m_len[2] = {0.0f, 0.0f}, m_damp[2] = {0.0f, 0.0f};
    int32_t m_id = 0;
};

struct c_CreatureFileMuscle {
    int32_t m_cell = 0;
    std::vector<c_CreatureFileUnit> m_units;
};

struct c_CreatureFileScript {
    int32_t m_hash = 0;
    std::string m_source;
};

struct c_CreatureFilePhotophore {
    int32_t m_cell = 0;
};

class c_CreatureFileReader {
public:
    c_CreatureFileCheck m_check;
    std::vector<c_CreatureFileJoint> m_joints;
    std::map<int32_t, c_CreatureFileSpring> m_springs;  // by joint id; the last one wins
    std::vector<c_CreatureFilePart> m_parts;
    std::vector<c_CreatureFileMuscle> m_muscles;
    std::vector<c_CreatureFileScript> m_cellScripts, m_channelScripts, m_lightScripts;
    std::vector<int32_t> m_lightIds;  // ids above 0 of the parts' lights, sorted once all are read
    std::vector<c_CreatureFilePhotophore> m_photophores;
    Ref<c_JsonArray> m_photophoreArray;
    Ref<c_JsonArray> m_biobits;
    int32_t m_biobitCount = 0;
    int32_t m_synapseCount = 0;

    bool p_Read(const c_JsonArray& file);

private:
    bool p_ReadJoints(const Ref<c_JsonArray>& a);
    bool p_ReadSprings(const Ref<c_JsonArray>& a);
    bool p_ReadParts(const Ref<c_JsonArray>& a);
    bool p_ReadPart(const c_JsonObject& o, int32_t index, c_CreatureFilePart& p);
    bool p_ReadOrgan(const c_JsonObject& o, const std::string& where, c_CreatureFileOrgan& r);
    bool p_ReadMuscles(const Ref<c_JsonArray>& a);
    bool p_ReadScripts(const Ref<c_JsonArray>& a, const std::string& what, std::vector<c_CreatureFileScript>& out);
    bool p_ReadBiobits(const Ref<c_JsonArray>& a);
    bool p_ReadPhotophores(const Ref<c_JsonArray>& a);
    bool p_ReadLights(const Ref<c_JsonArray>& a, const std::string& where, std::vector<int32_t>& scripts);
};
