// A button that picks one creature file: a click opens the owner's file
// dialog over "creatures/" as a forced load, and the name the dialog answers
// with becomes the button's creature. The button shows the name on a green
// fill once chosen, "< load creature >" while empty, and a small "X" that
// empties it.
//
// This is the least form the room editor's creature tool needs: creatures
// from the disc only. Downloads from the online pool and the race set-up
// dialog that holds four of these come with the pool's dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "gui/zelguishape.h"

class c_FileModal;
class c_ZelGuiLabel;

class c_CreatureSelectButton : public c_ZelGuiShape {
public:
    static inline const std::string m_FOLDER = "creatures/";
    static inline const std::string m_EXTENSION = ".json";
    static inline const std::string m_EMPTY_CAPTION = "< load creature >";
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
    bool m_waitingForDialog = false;

    static Ref<c_CreatureSelectButton> m_new(float x, float y, float width, float height, int32_t kind,
                                             t_GuiList* list);
    void p_InitializeModal(const Ref<c_FileModal>& dialog);
    // Opens the dialog over the creature files as a forced load and returns
    // it for the owner to activate; null without a dialog.
    Ref<c_FileModal> p_OpenFileModal();
    bool p_IsReady() const;
    // The chosen creature file's text; "" when none is chosen or it cannot
    // be read.
    std::string p_GetCreatureJson() const;

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;
};
