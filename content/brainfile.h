// The brain elements of the creature file: element [4], one object per live
// biobit; element [5], the cell scripts its biobits use; element [6], the
// ion channel scripts of all their channels. The script elements make a
// saved creature independent of the content folders.
//
// Files are untrusted. The reader drops, each with one logged line, every
// biobit whose cell script the file does not carry (or whose script fails),
// every connection, bundle member and synapse that names a biobit that is
// not there, and every synapse whose channel scripts are missing; the rest
// of the brain loads. Every biobit needs an id of its own, a whole number
// above 0: one without, or repeating an id an earlier one has, is dropped
// the same way (the brain runner reads these elements without the creature
// reader's checks). Ganglion indexes (below m_MAX_GANGLIA) and the number of
// biobits are bounded. Scripts carried by a file only ever run untrusted.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/object.h"
#include "neuro/brain.h"

class c_Cell;
class c_JsonArray;
class c_JsonObject;

// A brain part made from its object, as reading places it: its id, the
// index of its ganglion and the tile of that ganglion it stands on (null
// when the ganglion has none at its place).
struct c_BrainFilePart {
    int32_t m_id = 0;
    int32_t m_ganglion = 0;
    const c_HexTile* m_tile = nullptr;
    Ref<c_JsonObject> m_object;
};

class c_BrainFile {
public:
    // Ganglia a file may ask for.
    static constexpr int32_t m_MAX_GANGLIA = 64;

    // Element [4]: first removes every dead biobit from the list itself.
    static Ref<c_JsonArray> m_StackToJsonArray(t_BiobitList& list);
    static Ref<c_JsonObject> m_BiobitToJson(const c_Biobit& b);
    // Element [5]: removes dead biobits from the list, then one item per
    // distinct cell script hash, its text with the channel file names of
    // "add_channel(" replaced by the channel script hashes.
    static Ref<c_JsonArray> m_BioListToScriptArray(t_BiobitList& list);
    // Element [6]: removes dead biobits from the list, then one item per
    // distinct channel script hash of their channels, ascending by hash.
    static Ref<c_JsonArray> m_ChannelScriptArray(t_BiobitList& list);
    // The rewrite of element [5]: every channel file name passed as the
    // first argument of "add_channel(" becomes the hash of that channel
    // script (0 for a name the channel cache does not know). Only that
    // argument changes; a name that is not made of [a-z0-9_] (after the
    // extension is dropped and letters lowered) is left as it is.
    static std::string m_RewriteChannelNames(const std::string& text);

    // Caches the channel scripts of element [6], then the cell scripts of
    // element [5], by hash (untrusted). Either may be null.
    static void m_CacheScripts(const Ref<c_JsonArray>& cellScripts, const Ref<c_JsonArray>& channelScripts);
    // Rebuilds the brain from element [4] and installs the new biobit list
    // as the brain's (also returned). A null array changes nothing and gives
    // an empty list.
    static t_BiobitList m_JsonToBiobitList(const Ref<c_JsonArray>& array, const Ref<c_Brain>& brain);

    // The steps of m_JsonToBiobitList that decide which parts a brain keeps.
    // The creature file's check takes them too, so it keeps what a load
    // keeps without building the brain.
    //
    // The objects of element [4] reading takes, in order (each one it leaves
    // out with its logged line), and the highest ganglion index they name.
    static std::vector<Ref<c_JsonObject>> m_TakenParts(const c_JsonArray& array, int32_t* highestGanglion);
    // The biobit of a part object as reading makes it before its cell
    // script runs on it: its id, its cell (which it joins), its flags and
    // options from the object, its properties reset. The run that follows
    // (the script cached under the object's "script") decides whether the
    // part is made.
    static Ref<c_Biobit> m_PreparePart(const Ref<c_JsonObject>& object, const Ref<c_Cell>& cell);
    // The tile of the ganglion at the part object's place ("x", "y", "z"),
    // null when there is none.
    static Ref<c_HexTile> m_TileOf(const c_Ganglion& ganglion, const c_JsonObject& object);
    // The parts made, in order: each bundle member ("bundle" of its base)
    // that has no tile of its own, with its base's id, in the order the
    // bases name them. Reading leaves them out, each leaving its tile.
    static std::vector<std::pair<int32_t, int32_t>> m_MembersWithoutATile(const std::vector<c_BrainFilePart>& made);
};
