// The creature file's read-back (creaturefile.h, c_CreatureFile::m_ReadBack):
// whether a build would take a file that passed the reader's first pass,
// and the build's reason when it would not, found without building the
// creature. Only the creature file's own files include this header.
//
// What in a build can refuse a file is judged as the build judges it, in
// the build's order, through the build's own steps and reasons
// (c_CreatureFileSteps, and the brain file's and the synapses' reading
// steps: c_BrainFile, c_Synapse). What cannot refuse is not made: no
// physics world, body or joint (after the first pass every hinge, weld and
// motor unit is made; a part's pieces and hull are judged by the physics
// shapes they make), no creature, no brain.
//
// A brain part is made when its cell script is cached and its run on the
// part does not fail. A run of one of the game's own scripts cannot fail,
// and no refusal reads what it makes (channels it adds by name, its options
// and kind), so a brain that runs only the game's own scripts runs none.
// A brain that runs a script the file carries has every part's run judged,
// in the build's order, on a stand-in part prepared as the build prepares
// it, in a stand-in cell of the part's cell id (a run reads and sets its
// cell's "simulate_axons", which the runs after it on that cell read), with
// the budget of a file's script. What a run came to is kept by what decides
// it: the script's text and trust, what the run can read of its part
// (c_BiobitScriptInterface::m_RunInputs) and the channel scripts cached for
// it to run; so one run stands for every part alike, and a file that
// differs from one judged before only in its body runs no cell script
// again. A run that caches a channel script of the game's own (one it names
// by file) is not kept: a later run could find it cached only so.
//
// An organ that makes a neuron of its own (it names none) cannot refuse a
// file: its neuron's id is drawn from the game's dice when the build makes
// it, so no part of the file can name it. A light script, and a carried
// channel script a synapse uses, runs once for the whole file, on a light
// or channel of its own: a run sees nothing of the file but the script's
// key, and a script that fails once is dropped, so the first run tells for
// every use.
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

    // "" when a build would take the file, else the reason a build gives.
    // Carried scripts go into their caches as a build puts them there, and
    // a run that fails drops its script as a build's does: the caller gives
    // the caches back (c_CreatureFileScriptMark).
    std::string p_Judge();
    // Forgets what the runs of cell scripts came to (c_CreatureFile::
    // m_ForgetCellScriptRuns).
    static void m_ForgetRuns();

private:
    const c_CreatureFileReader& m_r;
    std::set<int32_t> m_cells;            // ids of the brain parts a build keeps
    std::map<int32_t, bool> m_lightRuns;  // by light script key: whether it makes a light
    std::set<int32_t> m_channelRuns;      // carried channel scripts that made a channel

    std::string p_JudgeBrain();
    std::string p_JudgeParts();
    std::string p_JudgeCells() const;
    bool p_SynapseMade(const Ref<c_JsonObject>& synapse);
    bool p_ChannelMade(int32_t key);
    bool p_LightMade(int32_t key);
    bool p_CellKept(int32_t cell) const { return cell == 0 || m_cells.count(cell) > 0; }
};
