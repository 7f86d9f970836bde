// The dialog that picks the online pool the file dialog works with. The
// player types a pool name (shown in capitals, at most 20 characters); Enter
// asks the pool client whether that pool exists and, when it does, the
// dialog closes with "bucket" = the name in lower case. Enter with an empty
// box chooses the public pool at once, without asking. Escape and Cancel
// close it with no result, also while it is asking, so the current pool
// stays.
//
// A pool exists only for a 200 answer whose JSON member "kind" is
// "storage#bucket"; any other answer, a name the save and load service's
// name rule refuses (checked before anything is sent), no pool client, or
// no answer within m_TIMEOUT_MS shows the failure prompt, and the player may
// try again.
//
// The owner opens it with p_Open3, activates it as its modal, updates and
// draws it once per update and frame, and reads "bucket" from its results.
#pragma once

#include <cstdint>
#include <string>

#include "gui/eggmodal.h"

class c_HttpRequest;
class c_Timer;
class c_ZelGuiLabel;

class c_BucketModal : public c_EggModal {
public:
    static constexpr int32_t m_STATUS_READY = 0;
    static constexpr int32_t m_STATUS_CHECKING = 1;
    static constexpr int32_t m_STATUS_FAILED = 2;
    static constexpr int32_t m_STATUS_FOUND = 3;
    static constexpr int32_t m_TIMEOUT_MS = 16000;
    static constexpr int32_t m_NAME_CHARS = 20;
    static constexpr int32_t m_WRAP = 544;
    static constexpr float m_BOX_W = 616, m_BOX_H = 141, m_BOX_Y = -12;
    static constexpr float m_PROMPT_Y = -18;
    static constexpr int32_t m_BOX_BORDER = 4;
    static inline const std::string m_RESULT_KEY = "bucket";
    static inline const std::string m_HINT = "server name";
    static inline const std::string m_READY_PROMPT =
        "Enter a server name to save/load from a private pool of creatures.";
    static inline const std::string m_FAILED_PROMPT = "Something went wrong. Please try again or email ";
    // The two faces of the prompt while asking, swapped with the global
    // flash toggle.
    static inline const std::string m_CHECKING_ON = ">_-";
    static inline const std::string m_CHECKING_OFF = "-_<";
    static inline const std::string m_BUCKET_KIND = "storage#bucket";

    Ref<c_ZelGuiShape> m_promptBox;
    Ref<c_ZelGuiLabel> m_prompt;
    int32_t m_status = m_STATUS_READY;
    // The pool check under way; null when none.
    Ref<c_HttpRequest> m_existsRequest;
    Ref<c_Timer> m_timeout;

    static Ref<c_BucketModal> m_new();

    // Status 0 with the pool's name in the box (in capitals), caret at its
    // end; a check still running is abandoned. Returns the dialog for the
    // owner to activate.
    Ref<c_BucketModal> p_Open3(const std::string& poolName);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_SetStatus(int32_t status);
    // Asks whether the pool exists; a name the name rule refuses fails at
    // once with nothing sent.
    void p_SubmitBucketRequest(const std::string& name);
    void p_HandleBucketResponse();
    // "" closes with no result, another name with "bucket" = it in lower case.
    void p_Close2(const std::string& name);
    // The box's text in lower case.
    std::string p_GetPoolName() const;
    // Gives the box the typing and the dialog the keyboard focus, which it
    // keeps until it closes.
    void p_FocusOnPoolName();
    // The name the dialog reads keys under.
    std::string p_KeyOwner() const;
    // The failure prompt with the contact setting.
    static std::string m_FailedPrompt();
};
