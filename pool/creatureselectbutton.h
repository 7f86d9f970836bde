// A button that picks one creature file: a click opens the owner's file
// dialog over "creatures/" as a forced load (disc or pool), and the name the
// dialog answers with becomes the button's creature. A creature of the disc
// is read at once; one of the pool is downloaded, and the caption flashes
// ">_-" / "-_<" until the answer is in. The button shows the name on a green
// fill once the creature is ready, "< load creature >" while empty, a failed
// caption when the creature cannot be had, and a small "X" that empties it.
//
// A creature is ready only with a text the creature file reader accepts
// (built once in a scratch dish), so nobody ever gets an error page or a
// damaged file from it. A download that answers anything but 200, a pool
// without a client, a missing or refused disc file, and a name the save and
// load service's name rule refuses (checked before anything is read or
// sent) all leave the button failed, not ready, until it is cleared or
// another creature is chosen. An answer without "load" (the dialog left
// some other way) keeps the creature and where it came from.
//
// With m_dataFolderOnly (the room editor, whose rooms name creature files of
// the data folder) the dialog lists only the data folder's creatures, offers
// no pool, and a chosen creature is read from the data folder alone, never
// from a saved creature of the same name.
#pragma once

#include <cstdint>
#include <string>

#include "gui/zelguishape.h"

class c_FileModal;
class c_HttpRequest;
class c_ZelGuiLabel;

class c_CreatureSelectButton : public c_ZelGuiShape {
public:
    static inline const std::string m_FOLDER = "creatures/";
    static inline const std::string m_EXTENSION = ".json";
    static inline const std::string m_EMPTY_CAPTION = "< load creature >";
    static inline const std::string m_FAILED_PREFIX = "could not load ";
    static inline const std::string m_LOADING_ON = ">_-";
    static inline const std::string m_LOADING_OFF = "-_<";
    static constexpr int32_t m_BORDER = 3;
    static constexpr float m_CLEAR_SIZE = 24.0f;
    static constexpr float m_CLEAR_INSET = 30.0f;

    // Packed RGB fills and border.
    int32_t m_idleColour = (228 << 16) | (228 << 8) | 228;
    int32_t m_borderColour = (64 << 16) | (61 << 8) | 57;
    int32_t m_readyColour = (155 << 16) | (197 << 8) | 61;
    Ref<c_ZelGuiShape> m_clearButton;
    Ref<c_ZelGuiLabel> m_caption;
    std::string m_emptyCaption = m_EMPTY_CAPTION;
    // Shared with the owner's other widgets; the owner activates it.
    Ref<c_FileModal> m_fileDialog;
    std::string m_creatureName;
    // The pool download under way; null for a disc creature and once the
    // download has been judged.
    Ref<c_HttpRequest> m_request;
    bool m_waitingForDialog = false;
    // The creature comes from the pool.
    bool m_remote = false;
    // The creature's text, once accepted by the creature file reader.
    std::string m_json;
    bool m_failed = false;
    // Only the data folder's creatures are listed and read.
    bool m_dataFolderOnly = false;

    static Ref<c_CreatureSelectButton> m_new(float x, float y, float width, float height, int32_t kind,
                                             t_GuiList* list);
    void p_InitializeModal(const Ref<c_FileModal>& dialog);
    // Opens the dialog over the creature files as a forced load and returns
    // it for the owner to activate; null without a dialog.
    Ref<c_FileModal> p_OpenFileModal();
    // Takes the creature of that name from the pool (remote) or the disc:
    // the disc file is read and judged at once, the download is sent.
    void p_Choose(const std::string& name, bool remote);
    // Empties the button; a running download is abandoned.
    void p_Clear();
    // A creature is chosen, its text is in and accepted.
    bool p_IsReady() const;
    // A creature is chosen and its download still runs.
    bool p_IsLoading() const;
    // The chosen creature's accepted text; "" when not ready.
    std::string p_GetCreatureJson() const;
    // Whether the creature file reader builds a creature from the text
    // (in a dish of its own, dropped again); why not in *reason.
    static bool m_IsCreatureText(const std::string& text, std::string* reason);

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;

private:
    void p_TakeText(const std::string& text);
    void p_Fail(const std::string& why);
};
