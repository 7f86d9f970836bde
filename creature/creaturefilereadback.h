// The creature file's read-back (creaturefile.h, c_CreatureFile::m_ReadBack):
// whether a build would take a file that passed the reader's first pass,
// and the build's reason when it would not, found without building the
// creature. Only the creature file's own files include this header.
//
// What in a build can refuse a file is judged as the build judges it, in
// the build's order, through the build's own steps and reasons
// (c_CreatureFileSteps). What cannot refuse is not made: no physics world,
// body or joint (after the first pass every hinge, weld and motor unit is
// made; a part's pieces and hull are judged by the physics shapes they
// make), no creature and no brain of biobits.
//
// A brain part whose cell script is the game's own runs unchecked and cannot
// fail, and no refusal reads what it makes (channels it adds by name, its
// options and kind), so that run is left out. A carried cell script runs
// checked and may fail, and a run leaves the cell settings the runs after it
// read, so a file whose brain runs one is built whole instead (p_Settles
// says which). So is a file with an organ that makes a neuron of its own:
// its id is chosen by the brain of that moment, and a later part may name
// it. A light script, and a carried channel script a synapse uses, runs
// once for the whole file, on a light or channel of its own: a run sees
// nothing of the file but the script's key, and a script that fails once is
// dropped, so the first run tells for every use.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "core/object.h"

class c_CreatureFileReader;
class c_JsonArray;
class c_JsonObject;

class c_CreatureFileReadBack {
public:
    explicit c_CreatureFileReadBack(const c_CreatureFileReader& r) : m_r(r) {}

    // Whether the file can be judged without building it (see above).
    bool p_Settles() const;
    // "" when a build would take the file, else the reason a build gives.
    // Carried scripts go into their caches as a build puts them there: the
    // caller gives the caches back (c_CreatureFileScriptMark).
    std::string p_Judge();

private:
    const c_CreatureFileReader& m_r;
    std::set<int32_t> m_cells;            // ids of the brain parts a build keeps
    std::map<int32_t, bool> m_lightRuns;  // by light script key: whether it makes a light
    std::set<int32_t> m_channelRuns;      // carried channel scripts that made a channel

    std::string p_JudgeBrain();
    std::string p_JudgeParts();
    std::string p_JudgeCells() const;
    bool p_SynapseMade(const Ref<c_JsonObject>& synapse);
    bool p_ChannelsMade(const Ref<c_JsonArray>& keys);
    bool p_ChannelMade(int32_t key);
    bool p_LightMade(int32_t key);
    bool p_CellKept(int32_t cell) const { return cell == 0 || m_cells.count(cell) > 0; }
};
