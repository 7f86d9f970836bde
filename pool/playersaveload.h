// Saving, loading and deleting the player creature, as a creature file
// "creatures/" + name + ".json" in the save folder (read with a fall-back to
// the data folder, which holds the shipped creatures) or as an object of the
// online pool. A load only queues the creature's array; the game screen's
// per-update p_CheckSaveLoad builds it once the dish exists, and undo and
// redo hand their snapshots over the same way.
//
// The service reaches the game screen only through c_SaveLoadScreen, which
// the screen implements and hands to m_new.
//
// It also keeps what of the creature is in a file the player has: the
// creature the level gave (the screen tells it: the one the level started
// with, one the level made the player's, a blank core) and every one saved
// or loaded in this session through the file dialog or the pool (a disc
// save once it is written, a pool upload once the pool took it, a load once
// its creature was built), each under the file it is in: a later save over
// that name holds another creature, and a delete through the dialog leaves
// it in no file. p_IsKept tells whether a creature file is one of them, so
// the screen can warn before leaving or a load loses a creature of the
// player's own making.
//
// A creature file of the save folder is read from the disc at every load:
// the player may change it outside the game. The shipped creatures of the
// data folder go through the text cache.
//
// Names come from the player and from files, so they are checked before
// they become paths or pool object names: a creature name is 1 to 64 of
// [a-z0-9._-], never starting with "." (so never "." or ".."); loads and
// deletes on the disc may name a file in a sub-folder, "/" between such
// segments. Every path is made through bb_data_JoinChecked. A save is
// written whole or not at all, and only once the bytes on the disc read back
// as a creature the way a load reads them (m_ReadBack, through
// bb_wholefile_WriteChecked): a file the game would refuse at the next load
// never replaces the one saved before, and the player is told. A loaded
// file is built through the checked creature reader before the player
// creature is touched; a file it refuses is told on the level's display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/object.h"

class c_Creature;
class c_JsonArray;
class c_HttpRequest;

// What the save and load service asks of the game screen.
class c_SaveLoadScreen {
public:
    virtual ~c_SaveLoadScreen() = default;
    // Whether the screen's dish exists yet; queued creatures wait for it.
    virtual bool p_IsDishReady() = 0;
    // The player creature, or null.
    virtual c_Creature* p_GetPlayerCreature() = 0;
    // The file a save writes of the player creature: the creature as the
    // player sees it, also while an editor holds part of it off the
    // creature (a limb carried to a new place).
    virtual Ref<c_JsonArray> p_PlayerCreatureFile(c_Creature& creature) = 0;
    // Builds a creature from the array through the checked creature reader
    // and, only when it was built, replaces the player creature with it
    // (the old one dies) and returns it. A refused file leaves the player
    // creature as it was, gives null and says why in *reason.
    virtual c_Creature* p_CreateNewPlayerCreatureFromJsonArray(const Ref<c_JsonArray>& array, std::string* reason) = 0;
    // A short message on the level's display.
    virtual void p_ShowLevelText(const std::string& text) = 0;
};

class c_PlayerSaveLoadHelper : public c_Object {
public:
    static inline const std::string m_FOLDER = "creatures/";
    static inline const std::string m_EXTENSION = ".json";
    static constexpr int32_t m_MAX_NAME_CHARS = 64;
    // The creature runner's limit on a creature file: larger texts are
    // refused before they are parsed.
    static constexpr size_t m_MAX_TEXT_BYTES = size_t(64) * 1024 * 1024;
    // The texts of the files saved or loaded in this session are kept up to
    // this many bytes, the oldest files dropped first: thousands of files
    // the size of the shipped creatures, some fifty of a creature at the
    // reader's limits. The newest file stays whatever its size.
    static constexpr size_t m_MAX_KEPT_BYTES = size_t(32) * 1024 * 1024;

    // A file the player has, by where it is (its path, or the pool and the
    // object's name, m_PoolPlace), and the comparable texts
    // (c_CreatureFile::m_ComparableText) of the creature it holds: as it
    // came and as the creature built from it is written.
    struct c_KeptFile {
        std::string m_where;
        std::vector<std::string> m_texts;
    };

    // Owns this service, so it outlives it.
    c_SaveLoadScreen* m_screen = nullptr;
    std::string m_lastRequestedName;
    Ref<c_JsonArray> m_queuedCreature;
    // The name the queued creature takes when it is built: that of its own
    // load (downloads may arrive in any order), or for an array handed over
    // (undo, redo) the name of the last load asked when it was queued.
    std::string m_queuedName;
    // Where the queued creature was loaded from.
    std::string m_queuedWhere;
    // Pool downloads by creature name, polled in ascending name order, and
    // the place each asks for (the pool as it was asked).
    std::map<std::string, Ref<c_HttpRequest>> m_pendingLoads;
    std::map<std::string, std::string> m_pendingLoadPlaces;
    Ref<c_HttpRequest> m_pendingSave;
    // The file the pool upload sends and the place it goes, kept once the
    // pool took it.
    Ref<c_JsonArray> m_pendingSaveFile;
    std::string m_pendingSaveWhere;
    Ref<c_HttpRequest> m_pendingDelete;
    // The place the pool delete empties, forgotten once the pool says so.
    std::string m_pendingDeleteWhere;
    std::vector<std::string> m_finishedLoads;
    // The queued creature came by a load (not by an undo or a redo).
    bool m_queuedByLoad = false;
    // The comparable texts of the files the level gave, each as it came and
    // as the creature built from it is written.
    std::vector<std::string> m_givenTexts;
    // The files saved or loaded in this session, oldest first.
    std::deque<c_KeptFile> m_keptFiles;

    static Ref<c_PlayerSaveLoadHelper> m_new(c_SaveLoadScreen* screen);

    // Whether the name may be used: a creature name, or with subFolders
    // segments of creature names joined by "/". A refused name is logged
    // with the reason.
    static bool m_CheckName(const std::string& name, bool subFolders);
    // The creature file's text from the save folder, read from the disc,
    // else from the data folder through the text cache; "" when neither
    // holds text or the name is refused. *from, when given, is the path the
    // text came from; *refused, when given, says why a file that is there
    // gave no text ("" when there was no file to read).
    static std::string m_LoadLocalCreatureJson(const std::string& name, std::string* from = nullptr,
                                               std::string* refused = nullptr);
    // The save folder's file of the name ("" for a refused name).
    static std::string m_SavePath(const std::string& name);
    // Where a pool object is, as the kept files name it.
    static std::string m_PoolPlace(const std::string& pool, const std::string& name);
    // The level's line for a load the reader refused.
    static std::string m_NotLoadedText(const std::string& name) {
        return "Failed to load " + name + " (the log says why).";
    }

    void p_RequestLoad(const std::string& name, bool fromPool);
    // The pool upload's handle; null for a disc save.
    Ref<c_HttpRequest> p_RequestSave(const std::string& name, bool toPool);
    // The pool delete's handle; null for a disc delete.
    Ref<c_HttpRequest> p_RequestDelete(const std::string& name, bool fromPool);
    // Once per update: the pool requests that finished, then the queued
    // creature once the dish exists.
    void p_CheckSaveLoad();
    // Queues the creature array of a text that begins with "[" (around it
    // the white space c_CreatureFile::m_Trimmed drops), under the name of
    // the last load asked; other texts, texts over m_MAX_TEXT_BYTES and texts
    // that do not parse queue nothing (false).
    bool p_QueueCreatureJsonLoad(const std::string& text);
    // The array of a creature text as a load takes it: null for an empty
    // text, one over m_MAX_TEXT_BYTES, one not beginning with "[" once
    // trimmed and one that does not parse, with the reason in *reason.
    static Ref<c_JsonArray> m_ParseCreatureText(const std::string& text, std::string* reason);
    // A creature file's bytes read as a disc load reads them (decoded as the
    // text cache decodes a file, parsed, built by the checked creature
    // reader): "" when the load would build the creature, else why not.
    static std::string m_ReadBack(std::string_view bytes);
    // Queues the array as it is (null: nothing is queued), under the name
    // of the last load asked.
    void p_QueueCreatureJsonLoad2(const Ref<c_JsonArray>& array);
    std::string p_GetLastLoadedCreatureName() const { return m_lastRequestedName; }
    // The level gave the player this creature (its saved file and the file
    // it writes now).
    void p_NoteGiven(c_Creature& creature);
    // Whether the file holds a creature the level gave or one saved or
    // loaded in this session and still in its file, to within what the
    // player cannot tell apart (c_CreatureFile::m_SameCreature).
    bool p_IsKept(const c_JsonArray& file) const;

private:
    // The texts as the creature in the file at where; it replaces what that
    // file held, and the oldest files go past m_MAX_KEPT_BYTES.
    void p_KeepFile(const std::string& where, std::vector<std::string> texts);
    // The file at where holds no creature any more.
    void p_ForgetFile(const std::string& where);
    // Queues the array of a loaded text under the name and place of its
    // load; a text the reader refuses is logged and told on the level's
    // display, a pool's answer that is no creature text at all only logged.
    bool p_QueueLoaded(const std::string& text, const std::string& name, const std::string& where, bool fromPool);
};
