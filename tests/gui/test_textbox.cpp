// The text box without a window: every editing key, the character classes,
// the length limit, masking, the clear button, characters that arrive
// together in one update, whole UTF-8 characters, and the keyboard focus
// handed between boxes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/random.h"
#include "gui/modal.h"
#include "gui/zelguibutton.h"
#include "gui/zelguishape.h"
#include "gui/zelguitextbox.h"
#include "gui_util.h"

namespace {

// Drives a text box through host key events and checks its text, caret and flags. A typed
// character waits in the input device until update(list_) hands it to the box, so tests either
// update after each one or queue several for one update. The parameterized fixtures add a table of
// cases to the shared box. The focus tests ask the key state directly, by owner name, because the
// focus is one global state shared by boxes and dialogs; TearDown therefore clears it.
class TextBox : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        savedFontPath_ = c_ZelCanvas::m_fontPath;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        box_ = c_ZelGuiTextBox::m_new("devarorav", 100, 100, 32, &list_);
    }
    void TearDown() override {
        // The focus holder is static: left set, it would keep key presses from everyone else in
        // the tests that follow.
        c_Key::m_ClearFocus();
        c_ZelCanvas::m_fontPath = savedFontPath_;
        GuiTest::TearDown();
    }
    // Only queues the character; the text stays as it is until the next update.
    void typeChar(int32_t code) { bb_input_device->p_KeyEvent(kHostEventKeyChar, code); }
    // Each character in its own update.
    void type(const std::string& text) {
        // Unsigned, so that a byte above 127 would not turn into a negative code where char is
        // signed.
        for (unsigned char c : text) {
            typeChar(c);
            update(list_);
        }
    }
    t_GuiList list_;
    Ref<c_ZelGuiTextBox> box_;
    std::string savedFontPath_;
};

struct EditCase {
    const char* name;
    const char* text;
    int32_t caret;
    int32_t code;
    const char* after;
    int32_t caretAfter;
    bool changed;
};
// Has to stay in the namespace of EditCase, where GoogleTest looks for it to name a failing case.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The shared fixture is not parameterized, so the parameter comes in through WithParamInterface.
class TextBoxEdit : public TextBox, public testing::WithParamInterface<EditCase> {};

TEST_P(TextBoxEdit, KeyEditsAtTheCaret) {
    const EditCase& c = GetParam();
    box_->p_SetText3(c.text, false);
    // Set directly and after the text, so that the case decides where the caret stands, even past
    // the end.
    box_->m_caret = c.caret;
    typeChar(c.code);
    update(list_);
    EXPECT_EQ(box_->m_text, c.after);
    EXPECT_EQ(box_->m_caret, c.caretAfter);
    // The flag follows the kind of key, not the outcome: Backspace at the start and Delete at the
    // end set it though the text stays the same, while caret moves and ignored keys leave it
    // false.
    EXPECT_EQ(box_->m_changed, c.changed);
}

constexpr int32_t kBs = c_ZelGuiTextBox::m_CHAR_BACKSPACE, kDel = c_ZelGuiTextBox::m_CHAR_DELETE;
constexpr int32_t kEnd = c_ZelGuiTextBox::m_CHAR_END, kHome = c_ZelGuiTextBox::m_CHAR_HOME;
constexpr int32_t kLeft = c_ZelGuiTextBox::m_CHAR_LEFT, kRight = c_ZelGuiTextBox::m_CHAR_RIGHT;

// Carets count characters: "a\xC3\xA9z" is four bytes but three characters, so Backspace at caret
// 2 removes both bytes of the middle one. A caret of 9 in "abc" is first brought to 3, then
// Backspace leaves "ab" and caret 2. The literal ending in \xA9 is split before the "a" because a
// hex escape takes in every hex digit that follows, and the two would otherwise be read as one
// escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextBoxEdit,
    testing::Values(
        EditCase{"TypeInTheMiddle", "ac", 1, 'b', "abc", 2, true},
        EditCase{"TypeAtTheEnd", "ab", 2, 'c', "abc", 3, true},
        EditCase{"BackspaceInTheMiddle", "abc", 2, kBs, "ac", 1, true},
        EditCase{"BackspaceAtTheStart", "abc", 0, kBs, "abc", 0, true},
        EditCase{"DeleteInTheMiddle", "abc", 1, kDel, "ac", 1, true},
        EditCase{"DeleteAtTheEnd", "abc", 3, kDel, "abc", 3, true}, EditCase{"Home", "abc", 2, kHome, "abc", 0, false},
        EditCase{"End", "abc", 1, kEnd, "abc", 3, false}, EditCase{"Left", "abc", 2, kLeft, "abc", 1, false},
        EditCase{"LeftAtTheStart", "abc", 0, kLeft, "abc", 0, false},
        EditCase{"Right", "abc", 1, kRight, "abc", 2, false},
        EditCase{"RightAtTheEnd", "abc", 3, kRight, "abc", 3, false},
        EditCase{"CaretBeyondTheTextIsClamped", "abc", 9, kBs, "ab", 2, true},
        EditCase{"Up", "abc", 1, 0x10000 + 38, "abc", 1, false},
        EditCase{"PageUp", "abc", 1, 0x10000 + 33, "abc", 1, false},
        EditCase{"Insert", "abc", 1, 0x10000 + 45, "abc", 1, false}, EditCase{"Enter", "abc", 1, 13, "abc", 1, false},
        EditCase{"Tab", "abc", 1, 9, "abc", 1, false}, EditCase{"Escape", "abc", 1, 27, "abc", 1, false},
        // UTF-8 text: the caret counts characters, edits take whole ones.
        EditCase{"BackspaceTakesAWholeCharacter", "a\xC3\xA9z", 2, kBs, "az", 1, true},
        EditCase{"BackspaceAfterAWideCharacterLeavesItWhole",
                 "\xC3\xA9"
                 "a",
                 2, kBs, "\xC3\xA9", 1, true},
        EditCase{"DeleteTakesAWholeCharacter",
                 "a\xE2\x82\xAC"
                 "z",
                 1, kDel, "az", 1, true},
        EditCase{"TypeAfterAWideCharacter", "\xC3\xA9", 1, 'x', "\xC3\xA9x", 2, true},
        EditCase{"EndCountsCharacters", "\xC3\xA9\xC3\xA9", 0, kEnd, "\xC3\xA9\xC3\xA9", 2, false}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

struct ClassCase {
    const char* name;
    // The cases fill these five by position, so two flags in the wrong order would still compile;
    // keep the order in step with the table.
    bool upper, lower, digits, symbols, minusPeriod;
    const char* typed;
    const char* result;
};

class TextBoxClasses : public TextBox, public testing::WithParamInterface<ClassCase> {};

TEST_P(TextBoxClasses, TypedCharactersPassTheirClasses) {
    const ClassCase& c = GetParam();
    box_->m_allowUpper = c.upper;
    box_->m_allowLower = c.lower;
    box_->m_allowDigits = c.digits;
    box_->m_allowSymbols = c.symbols;
    box_->m_allowMinusPeriod = c.minusPeriod;
    // One character per update; the result is what remains after each was kept, changed to the
    // allowed case or dropped.
    type(c.typed);
    EXPECT_EQ(box_->m_text, c.result);
}

// With one letter case allowed, letters of the other are converted rather than refused: "AbC!"
// becomes "abc". With neither allowed they are dropped, as in "a1-2.3", which leaves "123". Minus
// and period pass through their own flag, so numbers such as -1.5 can be typed while other symbols
// stay out.
INSTANTIATE_TEST_SUITE_P(
    Classes, TextBoxClasses,
    testing::Values(ClassCase{"LowerOnlyLowersCapitals", false, true, false, false, false, "AbC!", "abc"},
                    ClassCase{"UpperOnlyRaisesSmallLetters", true, false, false, false, false, "aBc1", "ABC"},
                    ClassCase{"DigitsOnly", false, false, true, false, false, "a1-2.3", "123"},
                    ClassCase{"MinusAndPeriod", false, false, true, false, true, "-1.5e", "-1.5"},
                    ClassCase{"Symbols", false, false, false, true, false, "!a/{", "!/{"},
                    // Never typed, whatever the flags: space, quote, backslash,
                    // backquote, tilde, bar.
                    ClassCase{"OutsideEveryClass", true, true, true, true, true, " \"\\`~|", ""},
                    ClassCase{"DialogBoxKeepsLettersDigitsMinusPeriod", false, true, true, false, true, "Ab-1.!/",
                              "ab-1."}),
    [](const testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

TEST_F(TextBox, AccentedAndWideCharactersAreNeverInserted) {
    // Only typing refuses these; p_SetText3 accepts text with such characters, as the length limit
    // test relies on.
    for (int32_t code : {233, 254, 255, 0x20AC, 0x1F600}) typeChar(code);
    update(list_);
    EXPECT_EQ(box_->m_text, "");
    EXPECT_FALSE(box_->m_changed);
}

TEST_F(TextBox, LengthLimitStopsTheNextCharacterUntilOneIsDeleted) {
    // Fills the box exactly to the limit of 32 given in SetUp, so the next character is the first
    // one refused.
    type(std::string(32, 'a'));
    EXPECT_EQ(box_->p_Length(), 32);
    type("b");
    EXPECT_EQ(box_->m_text, std::string(32, 'a'));
    typeChar(kBs);
    update(list_);
    type("b");
    EXPECT_EQ(box_->m_text, std::string(31, 'a') + "b");
    // The limit counts characters, not bytes.
    box_->p_SetMaxChars(3);
    // Two characters in four bytes. Under a limit of 3, x still fits and y does not; a limit
    // counted in bytes would have refused x as well.
    box_->p_SetText3("\xC3\xA9\xC3\xA9", true);
    type("xy");
    EXPECT_EQ(box_->m_text, "\xC3\xA9\xC3\xA9x");
}

TEST_F(TextBox, CharactersTypedWithinOneUpdateAllArriveInOrder) {
    for (char c : std::string("abc")) typeChar(c);
    // The Backspace sits in the same queue, so "abd" comes out only if all five codes are handled
    // in the order they were sent: abc, ab, abd.
    typeChar(kBs);
    typeChar('d');
    update(list_);
    EXPECT_EQ(box_->m_text, "abd");
    update(list_);
    EXPECT_EQ(box_->m_text, "abd") << "nothing taken twice";
}

TEST_F(TextBox, MaskedTextAndUnmaskingOnType) {
    box_->p_SetText3("abcd", true);
    box_->m_masked = true;
    EXPECT_TRUE(box_->m_masked);
    box_->m_unmaskOnType = true;
    type("!");  // symbols are allowed by default
    EXPECT_EQ(box_->m_text, "abcd!");
    EXPECT_FALSE(box_->m_masked);
    // m_unmaskOnType is still on here, so it is the refusal of the space alone that keeps the
    // mask.
    box_->m_masked = true;
    type(" ");
    EXPECT_TRUE(box_->m_masked) << "a refused character does not unmask";
}

TEST_F(TextBox, UnfocusedOrHiddenBoxTakesNothing) {
    box_->m_focused = false;
    type("a");
    EXPECT_EQ(box_->m_text, "");
    // The focus is given back so that the second half tests hiding by itself.
    box_->m_focused = true;
    box_->p_Hide();
    type("a");
    EXPECT_EQ(box_->m_text, "");
}

TEST_F(TextBox, ClearButtonEmptiesTheText) {
    box_->m_showClearButton = true;
    box_->p_SetText3("abc", true);
    // The button is created and placed during updates, so its position is read only after these
    // two.
    update(list_);
    update(list_);
    ASSERT_TRUE(box_->m_clearButton);
    Ref<c_Vector2> at = box_->m_clearButton->p_GetDrawPos();
    const float right = box_->p_GetDrawPos()->p_x() + box_->m_size->p_x();
    // Adding 12, half of the button's 24 pixels, turns its left edge into its centre.
    EXPECT_FLOAT_EQ(at->p_x() + 12, right - 30) << "its centre 30 pixels left of the box's right edge";
    for (int i = 0; i < 12; ++i) update(list_);  // fully faded in
    move(at->p_x() + 12, at->p_y() + 12);
    // The cursor has to rest on the button for one update before the press, so that the hover is
    // known when the press arrives.
    update(list_);
    press();
    update(list_);
    EXPECT_EQ(box_->m_text, "");
    EXPECT_EQ(box_->m_caret, 0);
    // Ends the press, so that the mouse button is not left down when the test finishes.
    release();
    update(list_);
}

TEST_F(TextBox, TwoBoxesNeverShareAFocusName) {
    // The same generator state for both: the second name must still differ.
    const int32_t seed = bb_random_Seed;
    auto a = c_ZelGuiTextBox::m_new("devarorav", 0, 0, 8, nullptr);
    bb_random_Seed = seed;
    auto b = c_ZelGuiTextBox::m_new("devarorav", 0, 0, 8, nullptr);
    EXPECT_NE(a->m_focusOwner, b->m_focusOwner);
    // rfind with position 0 tests for a prefix. The size check adds that exactly five characters
    // follow it: 14 + 5 = 19.
    EXPECT_EQ(a->m_focusOwner.rfind("ZelGuiTextBox ", 0), 0u);
    EXPECT_EQ(b->m_focusOwner.rfind("ZelGuiTextBox ", 0), 0u);
    EXPECT_EQ(a->m_focusOwner.size(), std::string("ZelGuiTextBox 12345").size());
    // Typing into one never shows in the other.
    t_GuiList both{a};
    bb_input_device->p_KeyEvent(kHostEventKeyChar, 'q');
    update(both);
    EXPECT_EQ(a->m_text, "q");
    EXPECT_EQ(b->m_text, "");
}

// The focus handed between two boxes: who hears Enter.
struct FocusCase {
    const char* name;
    int holder;  // 0 nobody, 1 the first box, 2 the second
    // What asking for the key with an empty name, the first box's name and the second box's name
    // should return.
    bool heardByNobodyName, heardByFirst, heardBySecond;
};

class TextBoxFocus : public TextBox, public testing::WithParamInterface<FocusCase> {};

TEST_P(TextBoxFocus, OnlyTheHolderHearsKeys) {
    const FocusCase& c = GetParam();
    auto second = c_ZelGuiTextBox::m_new("devarorav", 100, 200, 8, nullptr);
    if (c.holder == 1) c_Key::m_FocusOn(box_->m_focusOwner);
    if (c.holder == 2) c_Key::m_FocusOn(second->m_focusOwner);
    bb_input_device->p_KeyEvent(kHostEventKeyDown, 13);
    // While someone holds the focus, the empty name is refused like any other name that does not
    // match. Asking does not use the press up: with no holder, all three questions about one key
    // press are answered with yes.
    EXPECT_EQ(c_Key::m_Hit(13, "") > 0, c.heardByNobodyName);
    EXPECT_EQ(c_Key::m_Hit(13, box_->m_focusOwner) > 0, c.heardByFirst);
    EXPECT_EQ(c_Key::m_Hit(13, second->m_focusOwner) > 0, c.heardBySecond);
}

INSTANTIATE_TEST_SUITE_P(Handover, TextBoxFocus,
                         testing::Values(FocusCase{"Nobody", 0, true, true, true},
                                         FocusCase{"FirstBox", 1, false, true, false},
                                         FocusCase{"SecondBox", 2, false, false, true}),
                         [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

TEST_F(TextBox, FocusHandedOnAndClearedReachesEveryoneAgain) {
    auto second = c_ZelGuiTextBox::m_new("devarorav", 100, 200, 8, nullptr);
    c_Key::m_FocusOn(box_->m_focusOwner);
    // Taking the focus replaces the earlier holder without any release by it.
    c_Key::m_FocusOn(second->m_focusOwner);
    bb_input_device->p_KeyEvent(kHostEventKeyDown, 65);
    EXPECT_EQ(c_Key::m_Hit(65, box_->m_focusOwner), 0);
    EXPECT_EQ(c_Key::m_Hit(65, second->m_focusOwner), 1);
    c_Key::m_ClearFocus();
    // No new key event is sent: the press refused to others a moment ago is heard once the focus
    // is cleared, so the holder is compared when a key is asked for, not when it arrives.
    EXPECT_EQ(c_Key::m_Hit(65, ""), 1);
}

TEST_F(TextBox, WhileABoxHoldsTheFocusEscapeDoesNotAnswerADialog) {
    auto dialog = c_ConfirmModal::m_new();
    // Activated before the key is sent, so that the focus is the only thing standing between
    // Escape and an answer.
    dialog->p_Ask("Quit?", "exit", true)->p_Activate();
    c_Key::m_FocusOn(box_->m_focusOwner);
    bb_input_device->p_KeyEvent(kHostEventKeyDown, c_Modal::m_KEY_ESCAPE);
    c_Cursor::m_Update();
    dialog->p_Update2(canvas_);
    EXPECT_TRUE(dialog->m_active);
    EXPECT_FALSE(dialog->p_HasResult("exit"));
    c_Key::m_ClearFocus();
    // The same Escape press still counts, and with the focus gone this second update closes the
    // dialog and records true under "exit".
    dialog->p_Update2(canvas_);
    EXPECT_FALSE(dialog->m_active);
    EXPECT_TRUE(dialog->p_GetAnswer("exit"));
}

}  // namespace
