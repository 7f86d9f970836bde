/*
 * Edits one line of UTF-8 text at a caret counted in characters, and draws it plain or as stars,
 * with a placeholder when empty. An update blinks the caret, handles the clear button and then
 * drains the input queue through p_TakeChar, which inserts a character or carries out an editing
 * key. Byte positions are worked out by bb_utf8::Offset at the moment of each change and not kept.
 * p_Update2 lowers m_changed before it takes input, so after a direct p_TakeTyped the flag must be
 * read before the next update.
 */
#include "gui/zelguitextbox.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/random.h"
#include "engine/input.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "scene2d/drawlayer.h"
#include "scene2d/glyphfont.h"
#include "scene2d/zelcanvas.h"

namespace {

// Focus owner names of the boxes alive now: two boxes never share one, so
// handing the focus to one box never lets another type.
std::set<std::string>& liveFocusNames() {
    // Being local to the function, the set is built on first use and so exists before the first
    // box registers its name.
    static std::set<std::string> names;
    return names;
}

// In UTF-8 the second and later bytes of a character have the top bits 10: 0xA9 passes, while the
// letter 0x41 and the lead byte 0xC3 do not.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

int32_t bb_utf8::Length(const std::string& s) {
    int32_t n = 0;
    // Counts the bytes that begin a character. Byte 0 counts whatever it is, to agree with Offset,
    // which also steps over the first byte unchecked. The bytes 61 C3 A9 make two characters.
    for (size_t i = 0; i < s.size(); ++i) n += !isContinuation(static_cast<unsigned char>(s[i])) || i == 0;
    return n;
}

// Steps over whole characters from the start: in the bytes 61 C3 A9 62, index 2 gives offset 3. An
// index past the end gives the size of the text.
size_t bb_utf8::Offset(const std::string& s, int32_t index) {
    if (index <= 0) return 0;
    size_t i = 0;
    for (int32_t k = 0; k < index && i < s.size(); ++k) {
        ++i;
        while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
    }
    return i;
}

// Frees the name, so that a later box may take the same number.
c_ZelGuiTextBox::~c_ZelGuiTextBox() { liveFocusNames().erase(m_focusOwner); }

Ref<c_ZelGuiTextBox> c_ZelGuiTextBox::m_new(const std::string& fontName, float x, float y, int32_t maxChars,
                                            t_GuiList* list) {
    auto box = bb_New<c_ZelGuiTextBox>();
    box->m_fontName = fontName;
    // The font has to be loaded before p_SetMaxChars, which measures the box with it.
    box->m_font = c_ZelCanvas::m_LoadGlyphFont(fontName);
    box->p_SetMaxChars(maxChars);
    box->p_SetPosition2(x, y);
    box->p_AddButton(false, false);
    box->p_MakeClearButton();
    box->m_caretTimer = c_Timer::m_Create2(m_CARET_MS, true);
    int32_t number = static_cast<int32_t>(bb_random_Rnd2(10000, 99999));
    // A number already taken by a live box moves on to the next free one.
    for (int32_t tries = 0; tries < 90000 && liveFocusNames().count(m_FOCUS_PREFIX + std::to_string(number)); ++tries) {
        number = number >= 99999 ? 10000 : number + 1;
    }
    box->m_focusOwner = m_FOCUS_PREFIX + std::to_string(number);
    liveFocusNames().insert(box->m_focusOwner);
    if (list) list->push_back(box);
    return box;
}

int32_t c_ZelGuiTextBox::p_Width(const std::string& s) const { return m_font ? m_font->p_TextWidth(s) : 0; }

// Sizes the box for n letters W plus 4 pixels. Text already longer than n is not cut; the limit is
// applied when a character is typed.
void c_ZelGuiTextBox::p_SetMaxChars(int32_t n) {
    m_maxChars = n;
    int32_t height = 0;
    if (m_font) {
        // The line height is the lowest point reached by any of these sample letters: offset 3
        // with height 12 gives 15, offset 6 with height 12 gives 18, and 18 is kept.
        for (char c : std::string("Xjyg!")) {
            if (const c_GlyphChar* g = m_font->p_GetGlyph(c)) height = std::max(height, g->m_yoffset + g->m_height);
        }
    }
    m_lineHeight = height;
    m_size->p_Set11(static_cast<float>(p_Width(std::string(static_cast<size_t>(std::max(0, n)), 'W')) + 4),
                    static_cast<float>(m_lineHeight + 4));
}

void c_ZelGuiTextBox::p_MakeClearButton() {
    auto button = c_ZelGuiShape::m_new(-30, -4, 24, 24, c_ZelGuiShape::m_RECT, nullptr);
    button->m_centered = true;
    auto label = c_ZelGuiLabel::m_new("x", "devarorav_bold", 0, 0, nullptr);
    label->p_SetParent(button, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    label->m_centered = true;
    label->m_color->p_Set15(0.6f, 0, 0);
    button->m_label = label;
    button->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_CENTER, 0);
    button->p_AddButton(true, false);
    // The button's own square is transparent, so only the red x is seen.
    button->m_color->m_alpha = 0;
    button->m_shown = false;
    m_clearButton = button;
}

// The text is taken as it is: neither the character classes nor the length limit apply, and
// m_changed is not raised.
void c_ZelGuiTextBox::p_SetText3(const std::string& text, bool moveCaret) {
    m_text = text;
    if (moveCaret) p_MoveCaretToEnd();
}

int32_t c_ZelGuiTextBox::p_MoveCaretToEnd() {
    m_caret = p_Length();
    return m_caret;
}

int32_t c_ZelGuiTextBox::p_Length() const { return bb_utf8::Length(m_text); }

// Accepts a character found in any class that is switched on. The symbols already include minus
// and period, so m_allowMinusPeriod matters only when symbols are off. No class contains the
// space, so it is refused.
bool c_ZelGuiTextBox::p_ValidateChar(const std::string& ch) const {
    if (ch.size() != 1) return false;
    std::string allowed;
    if (m_allowUpper) allowed += m_UPPER;
    if (m_allowSymbols) allowed += m_SYMBOLS;
    if (m_allowLower) allowed += m_LOWER;
    if (m_allowDigits) allowed += m_DIGITS;
    if (m_allowMinusPeriod) allowed += m_MINUS_PERIOD;
    return allowed.find(ch) != std::string::npos;
}

// In a box 200 wide, a text 80 wide starts at 60 when centred and at 120 when set right. A text
// wider than the box gives a negative start in both cases.
int32_t c_ZelGuiTextBox::p_GetAlignX(const std::string& s) const {
    const float w = m_size->p_x(), tw = static_cast<float>(p_Width(s));
    switch (m_align) {
    case 0: return 6;
    case 2: return static_cast<int32_t>((w - tw) * 0.5f);
    case 3: return static_cast<int32_t>(w - tw);
    default: return 0;
    }
}

// Tries the code as a typed character first and as an editing key after that. Backspace (8) and
// delete (127) go through both stages, but no class contains them, so they are never inserted.
void c_ZelGuiTextBox::p_TakeChar(int32_t code) {
    if (code <= 0) return;
    if (code <= m_MAX_TYPED) {
        char c = static_cast<char>(code);
        // When only one case is allowed, a letter of the other case is converted instead of
        // refused: Q becomes q in a box for lower case.
        if (m_allowLower && !m_allowUpper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (m_allowUpper && !m_allowLower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Only codes below 128 can pass the classes, so the inserted text
        // stays whole UTF-8 characters.
        const std::string ch(1, c);
        if (code < 128 && p_ValidateChar(ch) && p_Length() < m_maxChars) {
            // p_SetText3 can leave the caret beyond the new text, so it is brought into range
            // before it is used as a position.
            m_caret = std::clamp(m_caret, 0, p_Length());
            m_text.insert(bb_utf8::Offset(m_text, m_caret), ch);
            ++m_caret;
            m_changed = true;
            if (m_unmaskOnType) m_masked = false;
        }
    }
    const int32_t length = p_Length();
    switch (code) {
    case m_CHAR_BACKSPACE:
        m_caret = std::clamp(m_caret, 0, length);
        if (m_caret > 0) {
            // Takes out the whole character before the caret: in the bytes 61 C3 A9 with the caret
            // at 2, the range is 1 to 3 and both bytes go.
            const size_t from = bb_utf8::Offset(m_text, m_caret - 1), to = bb_utf8::Offset(m_text, m_caret);
            m_text.erase(from, to - from);
        }
        // At the start of the text this gives -1. As with the arrow keys, the clamp at the end of
        // the method brings the caret back into range.
        --m_caret;
        m_changed = true;
        break;
    case m_CHAR_DELETE:
        m_caret = std::clamp(m_caret, 0, length);
        if (m_caret < length) {
            const size_t from = bb_utf8::Offset(m_text, m_caret), to = bb_utf8::Offset(m_text, m_caret + 1);
            m_text.erase(from, to - from);
        }
        m_changed = true;
        break;
    case m_CHAR_END: m_caret = length; break;
    case m_CHAR_HOME: m_caret = 0; break;
    case m_CHAR_LEFT: --m_caret; break;
    case m_CHAR_RIGHT: ++m_caret; break;
    default: break;
    }
    m_caret = std::clamp(m_caret, 0, p_Length());
}

void c_ZelGuiTextBox::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    m_caretToggled = false;
    if (m_caretTimer && m_caretTimer->p_Tick(-1)) {
        m_caretDim = !m_caretDim;
        m_caretToggled = true;
    }
    m_changed = false;
    if (m_clearButton) {
        m_clearButton->m_shown = m_showClearButton;
        const bool hot = m_clearButton->m_button && m_clearButton->m_button->m_hover;
        if (m_clearButton->m_label) {
            if (hot) m_clearButton->m_label->m_color->p_Set15(1.0f, 41.0f / 255, 41.0f / 255);
            else m_clearButton->m_label->m_color->p_Set15(0.6f, 0, 0);
        }
        m_clearButton->p_Update2(canvas);
        // Tested after the button's own update, so the press is current. The text is emptied
        // before typed characters are taken, and keys queued in the same update therefore land in
        // the empty box.
        if (m_clearButton->p_IsEnabled() && m_clearButton->m_button && m_clearButton->m_button->m_pressed) {
            m_text.clear();
            m_caret = 0;
        }
    }
    p_TakeTyped();
    c_ZelGuiElement::p_Update2(canvas);
}

bool c_ZelGuiTextBox::p_TakeTyped() {
    // A disabled or unfocused box leaves the queue untouched.
    if (!p_IsEnabled() || !m_focused || !bb_input_device) return false;
    // Every character queued since the last update, in order: the engine
    // empties the queue at the end of each update, so one left for the next
    // update would be lost.
    bool took = false;
    for (int32_t code = bb_input_device->p_GetChar(); code > 0; code = bb_input_device->p_GetChar()) {
        p_TakeChar(code);
        took = true;
    }
    return took;
}

void c_ZelGuiTextBox::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    if (p_GetFade() <= 0) return;
    Ref<c_Vector2> at = p_GetDrawPos();
    m_textPos->p_Copy(*at);
    const float x = at->p_x(), y = at->p_y();
    p_ApplyColor2(layer);
    layer->p_DrawRect(x, y - 4, m_size->p_x(), m_size->p_y() + 8);
    // The text fades with the box only in alpha mode; in other modes it is drawn at full alpha,
    // whatever m_textColor holds.
    const float alpha = m_fadeMode == bb_zelgui::FADE_ALPHA ? p_GetFade() * m_textColor->m_alpha : 1.0f;
    if (m_text.empty() && !m_placeholder.empty()) {
        layer->p_SetColor2(m_placeholderColor->p_r(), m_placeholderColor->p_g(), m_placeholderColor->p_b(), alpha);
        layer->p_DrawFont(m_placeholder, static_cast<int32_t>(x) + p_GetAlignX(m_placeholder), static_cast<int32_t>(y),
                          m_fontName, 0);
    }
    // One star for each character, not each byte, so the caret index fits the masked text too.
    const std::string shown = m_masked ? std::string(static_cast<size_t>(p_Length()), '*') : m_text;
    layer->p_SetColor2(m_textColor->p_r(), m_textColor->p_g(), m_textColor->p_b(), alpha);
    if (!shown.empty()) {
        layer->p_DrawFont(shown, static_cast<int32_t>(x) + p_GetAlignX(shown), static_cast<int32_t>(y), m_fontName, 0);
    }
    if (m_focused) {
        // In an empty box the caret stands where the placeholder begins. For centred text, the
        // alignment of the empty string would put it in the middle of the placeholder.
        const int32_t a = (shown.empty() && !m_placeholder.empty()) ? p_GetAlignX(m_placeholder) : p_GetAlignX(shown);
        const int32_t caret = std::clamp(m_caret, 0, bb_utf8::Length(shown));
        const int32_t w = p_Width(shown.substr(0, bb_utf8::Offset(shown, caret)));
        layer->p_SetColor2(m_textColor->p_r(), m_textColor->p_g(), m_textColor->p_b(), m_caretDim ? 0.1f : 1.0f);
        layer->p_DrawRect(x + static_cast<float>(a + w), y, 2, static_cast<float>(m_lineHeight));
        // Undoes the caret's alpha, which is 0.1 in the dim phase, before anything else is drawn
        // on the layer.
        layer->p_SetAlpha(1);
    }
    if (!m_text.empty() && m_clearButton) m_clearButton->p_Draw4(layer);
}
