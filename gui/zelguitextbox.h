// The single-line text input: a box with the text, an optional grey
// placeholder and a blinking caret. It takes typed characters from the
// engine's character queue, edits at the caret, filters characters by five
// classes, limits the length, can mask its text with stars, and carries a
// small clear button that empties it.
//
// The text is UTF-8; the caret and the length limit count characters, and
// every edit removes or inserts whole characters, so the text is never cut
// inside one.
//
// Each box has its own keyboard focus owner name ("ZelGuiTextBox " and a
// number, unique among the boxes of the run). An owner that wants exclusive
// typing hands the program-wide focus to that name (c_Key::m_FocusOn), so
// hotkeys and game keys tested under "" answer nothing meanwhile.
#pragma once

#include <string>

#include "gui/zelguielement.h"

class c_GlyphFont;
class c_Timer;
class c_ZelGuiShape;

class c_ZelGuiTextBox : public c_ZelGuiElement {
public:
    // Character codes of the editing keys as the engine queues them.
    static constexpr int32_t m_CHAR_BACKSPACE = 8;
    static constexpr int32_t m_CHAR_DELETE = 127;
    static constexpr int32_t m_CHAR_END = 0x10000 + 35;
    static constexpr int32_t m_CHAR_HOME = 0x10000 + 36;
    static constexpr int32_t m_CHAR_LEFT = 0x10000 + 37;
    static constexpr int32_t m_CHAR_RIGHT = 0x10000 + 39;
    // Highest code tried as a typed character.
    static constexpr int32_t m_MAX_TYPED = 254;
    static constexpr int32_t m_CARET_MS = 400;

    static inline const std::string m_UPPER = "ABCDEFGHIJKLMONPQRSTUVWXYZ";
    static inline const std::string m_SYMBOLS = "!@#$%^&*()-=_+/*{}[];:'<,>.?/";
    static inline const std::string m_LOWER = "abcdefghijklmnopqrstuvwxyz";
    static inline const std::string m_DIGITS = "1234567890";
    static inline const std::string m_MINUS_PERIOD = "-.";
    static inline const std::string m_FOCUS_PREFIX = "ZelGuiTextBox ";

    std::string m_text;
    std::string m_fontName;
    Ref<c_GlyphFont> m_font;
    int32_t m_maxChars = 32;
    int32_t m_lineHeight = 0;
    Ref<c_ZelGuiShape> m_clearButton;
    Ref<c_Timer> m_caretTimer;
    std::string m_focusOwner;
    bool m_allowUpper = true;
    bool m_allowSymbols = true;
    bool m_showClearButton = false;
    std::string m_placeholder;
    bool m_allowLower = true;
    // 0 left with 6 pixels of room, 2 centred, 3 right; others at the edge.
    int32_t m_align = 0;
    bool m_allowDigits = true;
    bool m_masked = false;
    bool m_unmaskOnType = false;
    Ref<c_ZelColor> m_textColor = c_ZelColor::m_new(0, 0, 0, 1);
    bool m_focused = true;
    bool m_allowMinusPeriod = true;
    // In characters, 0 .. length of m_text.
    int32_t m_caret = 0;
    bool m_changed = false;
    bool m_caretToggled = false;
    bool m_caretDim = false;
    Ref<c_Vector2> m_textPos = c_Vector2::m_new2(0, 0);
    Ref<c_ZelColor> m_placeholderColor = c_ZelColor::m_new(0.5f, 0.5f, 0.5f, 1);

    ~c_ZelGuiTextBox() override;

    static Ref<c_ZelGuiTextBox> m_new(const std::string& fontName, float x, float y, int32_t maxChars, t_GuiList* list);

    void p_SetMaxChars(int32_t n);
    void p_MakeClearButton();
    // The caret is not clamped unless moveCaret puts it at the end; the next
    // edit clamps it.
    void p_SetText3(const std::string& text, bool moveCaret);
    int32_t p_MoveCaretToEnd();
    bool p_ValidateChar(const std::string& ch) const;
    int32_t p_GetAlignX(const std::string& s) const;
    // One character code of the queue: typed character or editing key.
    void p_TakeChar(int32_t code);
    // Takes every character queued since the last update while the box is
    // enabled and focused (its update does it too); whether it took any.
    // An owner that reads the text before its widgets update calls it first,
    // so a key read in the same update follows what was typed before it.
    bool p_TakeTyped();
    // The length of m_text in characters.
    int32_t p_Length() const;

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;

private:
    int32_t p_Width(const std::string& s) const;
};

namespace bb_utf8 {
// Characters of a UTF-8 text (a stray byte counts as one character).
int32_t Length(const std::string& s);
// The byte offset of character index (clamped to 0 .. length).
size_t Offset(const std::string& s, int32_t index);
}  // namespace bb_utf8
