// Cell types. A cell type is built once per cell script file of "cells/" and
// kept in a registry by name; it makes biobits of its kind in a brain: a
// soma in a new cell, or a neurite bit grown from a parent in the parent's
// cell, with the options its script offers and whatever its script sets.
// A type whose script cannot be found still makes plain biobits (with the
// defaults every biobit starts from), so a brain never lacks a neuron
// because of a missing file; the missing script is logged once.
//
// The registry's loading manager (m_manager) lists the cell scripts during
// start-up, one per update.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/generatormanager.h"
#include "core/object.h"
#include "neuro/options.h"

class c_Biobit;
class c_BiobitScriptInterface;
class c_Brain;
class c_Ganglion;
class c_HexTile;
class c_Vector3;

class c_BiobitGenerator : public c_Object {
public:
    static inline Ref<c_GeneratorManager2> m_manager = c_GeneratorManager2::m_new();
    // Cell types by lower-cased file name.
    static inline std::map<std::string, Ref<c_BiobitGenerator>> m_types;
    // How deep bundle members may themselves build bundles: a cell script
    // that puts its own kind into its bundle cannot build for ever.
    static constexpr int32_t m_MAX_BUNDLE_DEPTH = 6;
    // How many members one cell script may queue for its bundle.
    static constexpr int32_t m_MAX_BUNDLE_MEMBERS = 24;

    std::string m_name;
    // The name the script gives its cells (the prototype's name).
    std::string m_typeName;
    Ref<c_BiobitScriptInterface> m_host;
    // The options the script offers, taken from a prototype run; every
    // biobit of the type starts from a copy.
    t_ChoiceList m_options;

    // The cell type of a cell script file name or type name, built from the
    // file of that name when not yet known. A type is kept under the name it
    // was asked for and, when still free, under its type name too, so a
    // relay asking for "soma_default.mc" does not build the type anew on
    // every call.
    static Ref<c_BiobitGenerator> m_Get(const std::string& name);
    // Forgets every cell type (the registry reload).
    static void m_Clear();

    // One biobit of this type in the brain (see the header comment); null,
    // with a logged line, when the brain can take no further biobit.
    // Every biobit made (bundle members included) is appended to list when
    // one is given.
    Ref<c_Biobit> p_MakeBiobit(const Ref<c_Brain>& brain, const Ref<c_HexTile>& tile, const Ref<c_Biobit>& parent,
                               std::vector<Ref<c_Biobit>>* list);

    // Whether a new cell of this type has room on the tile: the tile and the
    // tile of every member its bundle grows (members' own bundles included)
    // lie in the tile's ganglion, are free and are not shared. A bundle
    // built where it does not fit would leave members on taken tiles or
    // without any tile, so the editor asks this before it paints. The soma
    // a repaint would turn into this type (replacing) leaves its own tile
    // free for the base.
    bool p_FitsAt(const c_HexTile* tile, const c_Biobit* replacing = nullptr) const;

    // Whether new cells of these types, made one after another as relay
    // neurons are made (c_Relay), each find room in the ganglion: a tile
    // that p_FitsAt would take, corner slots included, not taken by the
    // cells before it. A relay takes the first such tile nearest its
    // direction; this takes the first in the ganglion's tile order, the
    // same count for cells without a bundle.
    static bool m_RoomFor(const c_Ganglion& g, const std::vector<std::string>& types);

    // Turns an existing soma into one of this type in place: the defaults,
    // then this type's script with its options; the cell's solver is set up
    // again. A neurite piece or a missing biobit is left alone. The members
    // the script queues for a bundle are not grown (see p_Repaint).
    void p_ImprintBiobitProperties(const Ref<c_Biobit>& soma);

    // Turns a soma of the brain into one of this type with its whole
    // bundle: p_ImprintBiobitProperties, then the members grown on the
    // tiles around it where a new cell of this type painted on its tile
    // would grow them. A bundle is made whole or not at all: where p_FitsAt
    // of the soma's tile does not hold, false and nothing changes.
    bool p_Repaint(const Ref<c_Brain>& brain, const Ref<c_Biobit>& soma);

private:
    bool p_ClaimTiles(const c_Ganglion& g, const c_Vector3& at, int32_t depth, const c_Biobit* replacing,
                      std::vector<const c_HexTile*>& claimed) const;
    // Grows the members the biobit's bundle still queues, last queued first.
    void p_GrowBundle(const Ref<c_Brain>& brain, const Ref<c_Biobit>& b, std::vector<Ref<c_Biobit>>* list,
                      int32_t depth);
    Ref<c_Biobit> p_Make(const Ref<c_Brain>& brain, const Ref<c_HexTile>& tile, const Ref<c_Biobit>& parent,
                         std::vector<Ref<c_Biobit>>* list, int32_t depth);
};
