// Biobits: the tile-sized pieces of neurons. A neuron is a tree of biobits
// on a ganglion: one soma (type 0) and neurite bits (axon 1, dendrite 2)
// linked to it and to each other. Each biobit is one electrical piece of its
// cell: it carries ion channels, outgoing synapses, options and a voltage.
//
// Ownership: the brain's biobit list owns every biobit. Connections, the
// tile's and the cell's biobit lists and bundle member lists refer to
// biobits without owning them; a biobit that is killed leaves its tile, its
// cell and its connections, and one that is destroyed also leaves its bundle,
// so none of those lists ever holds a biobit that no longer exists. A biobit
// holds its cell, its tile and its bundle.
//
// Tree: every link is stored on both sides. The soma has distance 0; a
// neurite bit's parent is its first connection with a smaller distance.
// Every walk over the tree is bounded by the number of biobits it can reach,
// so a damaged tree (a loop, a bit without parent) cannot hang the game.
//
// Per tick: p_UpdateInTime3 (the biobit's pass step) is defined with the cell
// tick beside the solver (brainstep.cpp); everything else here is biobit.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"
#include "neuro/brain.h"
#include "neuro/options.h"

class c_Bundle;
class c_Cell;
class c_IonChannel;
class c_Synapse;
class c_Timer;
class c_VMScope;
class c_CellScript;

using t_BiobitPtrList = std::vector<c_Biobit*>;

class c_BiobitType {
public:
    static constexpr int32_t m_SOMA = 0;
    static constexpr int32_t m_AXON = 1;
    static constexpr int32_t m_DENDRITE = 2;
    static const char* const m_NAME[3];
    static const char* const m_DESCRIPTIONS[3];

    static bool m_Valid(int32_t t) { return t >= m_SOMA && t <= m_DENDRITE; }
    static std::string m_GetName(int32_t t);
    static std::string m_GetDesc(int32_t t);
    static std::string m_GetNeuriteIconPath(int32_t t);
    static std::string m_GetNeuriteScriptFile(int32_t t, bool simulated);
    static int32_t m_GetNextNeuriteType(int32_t t, int32_t step);
    // "soma" = 0, "axon" = 1, "dendrite" = 2 as script constants.
    static void m_Register(c_VMScope* scope);
};

class c_Biobit : public c_Object {
public:
    static constexpr float m_REST_VOLTAGE = -70.0f;
    static constexpr int32_t m_GROW_SOMA_MS = 200;
    static constexpr int32_t m_GROW_NEURITE_MS = 80;
    static constexpr int32_t m_CHANGE_FRAMES = 2;
    static constexpr int32_t m_SPIKE_FLASH = 7;
    // Extra conductance of manual stimulation and of a matching optogenetic light.
    static constexpr float m_STIMULUS_CONDUCTANCE = 0.25f;
    // Added to every total conductance, so none is ever 0.
    static constexpr float m_FLOOR_CONDUCTANCE = 0.000001f;
    // The most channels a cell script gives one biobit; the game's own cells
    // have at most seven.
    static constexpr int32_t m_MAX_CHANNELS = 32;

    // What every pass reads and writes comes first, together: the pass
    // walks the cell's biobits, which lie apart in memory, and each one then
    // costs a line or two of the cache instead of six.
    float m_voltage = m_REST_VOLTAGE;
    int32_t m_compartment = 0;
    int32_t m_type = c_BiobitType::m_SOMA;
    int32_t m_stimulation = 0;
    int32_t m_optogeneticKind = 0;
    int32_t m_spikeFlash = 0;
    float m_modulationNext = 0.0f;
    float m_modulation = 1.0f;
    bool m_sharesCompartment = false;
    bool m_dead = false;
    std::vector<Ref<c_Synapse>> m_synapses;
    std::vector<float> m_voltageHistory;
    // Last of these: most biobits share their compartment and never walk
    // their channels in the pass.
    std::vector<Ref<c_IonChannel>> m_channels;
    Ref<c_Cell> m_cell;
    // What the per-frame upkeep (p_Update) reads and writes besides the
    // above comes next, so that it too costs a few lines of every biobit.
    Ref<c_Timer> m_growTimer;
    Ref<c_HexTile> m_tile;
    t_BiobitPtrList m_connections;
    int32_t m_somaDistance = 0;
    int32_t m_changeCountdown = 0;
    float m_smoothedVoltage = 0.0f;
    // Left out of the brain view for this frame only (the brain editor's move
    // tool hides the piece it carries); the frame update clears it.
    bool m_hiddenThisFrame = false;
    std::vector<Ref<c_Synapse>> m_deadSynapses;
    c_Biobit* m_compartmentBit = nullptr;
    Ref<c_Bundle> m_bundle;
    bool m_canDelete = true;
    int32_t m_id = 0;
    bool m_canMove = true;
    bool m_canConnect = true;
    bool m_acceptsConnections = true;
    int32_t m_scriptHash = 0;
    float m_capacitance = 0.0f;
    float m_resistance = 0.0f;
    t_ChoiceList m_options;
    std::string m_name;
    std::string m_graphic;
    bool m_hasCustomGraphic = false;
    std::string m_description;
    std::string m_text;
    // Left out of the brain view (a level's tutorial hides cells it does not
    // want the player to see yet): neither drawn nor hovered.
    bool m_hidden = false;

    static Ref<c_Biobit> m_new();
    ~c_Biobit() override;

    // Life and properties.
    void p_InitGrowTimer();
    void p_SetType(int32_t t);
    void p_InitProperties(const t_ChoiceList* options);
    // The defaults, then the cell script (none: defaults only).
    void p_InitProperties2(c_CellScript* host, const t_ChoiceList* options);
    // The defaults, then the cell script cached under the hash (logged when
    // there is none) or the one of "cells/<file>" (c_NeuroTypes).
    void p_InitProperties3(int32_t hash, const t_ChoiceList* options);
    void p_InitProperties4(const std::string& file, const t_ChoiceList* options);
    void p_AddOption(const Ref<c_Choice>& choice);
    void p_MadeChange();
    bool p_soma() const { return m_type == c_BiobitType::m_SOMA; }
    Ref<c_Ganglion> p_ganglion() const;
    bool p_IsBundleBase() const;
    std::string p_GetNiceName(bool shortName) const;
    bool p_IsReplaceable(const std::string& name) const;
    void p_SetNeuriteTypeFromFile(int32_t t);

    // Placement.
    void p_PlaceAtTile(const Ref<c_HexTile>& t, bool force);
    void p_RemoveFromTile();

    // Tree.
    static void m_Connect(c_Biobit* a, c_Biobit* b);
    c_Biobit* p_GetParent();
    void p_CalculateSomaDistances(int32_t d, t_BiobitPtrList* visited);
    t_BiobitPtrList p_GetEntireNeurite(t_BiobitPtrList* visited, bool includeSoma);
    bool p_DoesNeuriteBranch();
    c_Biobit* p_GetBranchingParent();
    int32_t p_CountDownstreamSynapses(int32_t total);

    // Synapses.
    void p_SynapseWith(const Ref<c_Biobit>& target, const std::string& typeName);
    void p_KillSynapse(const Ref<c_Synapse>& s);
    void p_KillAllSynapses();
    void p_KillSynapseTo(const c_Biobit* target);
    void p_SetSynapseStrength(float s);
    void p_VerifySynapses();

    // Removal.
    void p_Kill();
    void p_Prune();

    // Per frame and per tick.
    void p_Update();
    void p_UpdateInTime3(float dt);  // brainstep.cpp
    float p_GetTotalConductance(int32_t ion) const;

    // Drops every link this biobit holds to others (connections, tile,
    // cell, bundle, synapses and channels); the brain calls it when it lets a
    // biobit go, so nothing it held keeps it or the others alive.
    void p_Unlink();
};

class c_Bundle : public c_Object {
public:
    t_BiobitPtrList m_members;  // the first is the base
    std::vector<Ref<c_Vector3>> m_offsets;
    std::vector<std::string> m_pendingTypes;
    std::vector<int32_t> m_pendingDirections;

    static Ref<c_Bundle> m_new();
    // A new bundle with the base as only member; the base becomes movable.
    // A base that already belongs to a bundle is refused (logged): the new
    // bundle stays empty and the base keeps its own.
    static Ref<c_Bundle> m_Create(c_Biobit* base);
    // Adds b at the offset (from its tile position when none is given);
    // false, with a logged line, when b cannot be added.
    bool p_AddBiobit2(c_Biobit* b, const c_Vector3* offset);
    c_Biobit* p_GetBaseBit() const { return m_members.empty() ? nullptr : m_members.front(); }
    int32_t p_IndexOf(const c_Biobit* b) const;
    // Takes b out of the member and offset lists.
    void p_Forget(const c_Biobit* b);
};
