// Modal dialogs: a group of widgets that takes over a game mode until it
// answers, handing the answer back as a map of texts the mode polls.
// c_ConfirmModal is the yes/no question every game mode owns: it answers by
// its YES and NO buttons (on release over them) and by the Escape key.
#pragma once

#include <map>
#include <string>

#include "gui/zelguielement.h"

class c_ZelGuiShape;
class c_ZelGuiLabel;

using t_ResultMap = std::map<std::string, std::string>;

class c_Modal : public c_Object {
public:
    // The key code of Escape, the key that answers a question by default.
    static constexpr int32_t m_KEY_ESCAPE = 27;

    t_GuiList m_guiList;
    Ref<c_ZelGuiShape> m_darkenedScreen;
    bool m_active = false;
    Ref<t_ResultMap> m_results;

    virtual ~c_Modal() = default;

    static Ref<c_Modal> m_new();
    void p_AddDarkenedScreen();

    virtual void p_Update2(const Ref<c_ZelCanvas>& canvas);
    virtual void p_Reset();
    // Draws every widget on the canvas's layer "hudmodal".
    virtual void p_Draw5(const Ref<c_ZelCanvas>& canvas);
    virtual void p_Deactivate(const Ref<t_ResultMap>& results);

    void p_Activate();
    bool p_HasResults() const;
    Ref<t_ResultMap> p_GetResults();
    bool p_HasResult(const std::string& key) const;
};

class c_ConfirmModal : public c_Modal {
public:
    Ref<c_ZelGuiLabel> m_questionLabel;
    Ref<c_ZelGuiShape> m_yesButton;
    Ref<c_ZelGuiShape> m_noButton;
    std::string m_resultKey;
    bool m_escapeAnswer = false;

    static Ref<c_ConfirmModal> m_new();
    // Sets up the question; returns the dialog for p_ActivateModal.
    Ref<c_ConfirmModal> p_Ask(const std::string& question, const std::string& key, bool escapeAnswer);
    void p_Answer(bool yes);
    // Consumes the answer under key: true when it is "yes".
    bool p_GetAnswer(const std::string& key);

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};
