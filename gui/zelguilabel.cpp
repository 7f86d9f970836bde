/*
 * Splits a label's text into lines, measures them and draws them. The font has to be set before
 * the text, because wrapping and measuring read their widths from it. Setting new text refills the
 * line slots and then recomputes the size, and the draw relies on the line count, line height and
 * width left by that. A delayed label goes through its draw twice, first to queue itself and then
 * to paint.
 */
#include "gui/zelguilabel.h"

#include <algorithm>

#include "core/text.h"
#include "scene2d/drawlayer.h"
#include "scene2d/glyphfont.h"
#include "scene2d/zelcanvas.h"

Ref<c_ZelGuiLabel> c_ZelGuiLabel::m_new(const std::string& text, const std::string& fontName, float x, float y,
                                        t_GuiList* list) {
    auto label = bb_New<c_ZelGuiLabel>();
    label->p_SetFont2(fontName);
    label->p_SetText2(text, -1);
    label->p_UpdateSize();
    label->p_SetPosition2(x, y);
    if (list) list->push_back(label);
    return label;
}

void c_ZelGuiLabel::p_SetFont2(const std::string& name) {
    m_fontName = name;
    m_font = c_ZelCanvas::m_LoadGlyphFont(name);
}

int32_t c_ZelGuiLabel::p_TextWidth(const std::string& text) const { return m_font ? m_font->p_TextWidth(text) : 0; }

void c_ZelGuiLabel::p_StoreLine(const std::string& line) {
    m_lines[static_cast<size_t>(std::min(m_lineCount, m_SLOTS - 1))] = line;
    if (m_lineCount < m_MAX_LINES) ++m_lineCount;
}

void c_ZelGuiLabel::p_SetText2(const std::string& text, int32_t width) {
    // The line count test lets a new label through: its text already equals an empty argument, but
    // it has no line yet.
    if (text == m_text && (width == -1 || width == m_wrapWidth) && m_lineCount > 0) return;
    m_text = text;
    m_lineCount = 0;
    if (width > 0) m_wrapWidth = width;
    m_lines.fill("");
    if (m_wrapWidth <= 0 || text.empty() || !m_font) {
        m_lines[0] = text;
        m_lineCount = 1;
    } else {
        // Character indexes; the text is split only at spaces, so a word
        // wider than the wrap width stays whole.
        std::vector<uint32_t> codes = bb_text_Decode(text);
        auto piece = [&](size_t from, size_t to) {
            std::string out;
            for (size_t k = from; k < to && k < codes.size(); ++k) bb_text_AppendChar(out, codes[k]);
            return out;
        };
        size_t start = 0, lastBreak = 0;
        // lastBreak is the character after the latest space; the line is cut there once the text
        // before i reaches the wrap width. With 10-pixel characters and a width of 50, "ab cd e"
        // measures 50 at i = 5, so "ab" is stored and start becomes 3; "cd e" follows at the last
        // index.
        for (size_t i = 0; i < codes.size(); ++i) {
            if (i > start && codes[i - 1] == ' ') lastBreak = i;
            if (lastBreak != start && p_TextWidth(piece(start, i)) >= m_wrapWidth) {
                p_StoreLine(piece(start, lastBreak - 1));
                start = lastBreak;
            }
            if (i == codes.size() - 1) p_StoreLine(piece(start, codes.size()));
        }
    }
    p_UpdateSize();
}

void c_ZelGuiLabel::p_UpdateSize() {
    if (!m_font) return;
    // Measured from fixed letters, three of them with descenders, so the height depends on the
    // font and not on the text.
    int32_t height = 0;
    for (uint32_t c : {'X', 'j', 'y', 'g'}) {
        if (const c_GlyphChar* g = m_font->p_GetGlyph(static_cast<int32_t>(c))) {
            height = std::max(height, g->m_height + g->m_yoffset);
        }
    }
    m_lineHeight = height;
    m_lineCount = std::clamp(m_lineCount, 1, m_MAX_LINES);
    const float h = static_cast<float>(m_lineHeight);
    if (m_lineCount == 1) {
        m_size->p_Set11(static_cast<float>(p_TextWidth(m_lines[0])), h);
    } else {
        const float n = static_cast<float>(m_lineCount);
        // Three lines of height 20 at spacing 1.1 give 60 + 2 * 20 * 0.1 = 64. This agrees with
        // the draw step of 22: the third line starts at 44 and ends at 64.
        m_size->p_Set11(static_cast<float>(m_wrapWidth), n * h + (n - 1) * h * (m_lineSpacing - 1));
    }
}

void c_ZelGuiLabel::p_Update2(const Ref<c_ZelCanvas>& canvas) { c_ZelGuiElement::p_Update2(canvas); }

void c_ZelGuiLabel::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    // Delayed labels queue at the front, so the delayed pass draws them
    // before the images (which queue at the back).
    if (m_delayDraw && !m_deferred) {
        c_ZelGui::m_AddToDelayedMediaList(bb_Self<c_ZelGuiElement>(this), true);
        m_deferred = true;
        return;
    }
    // Reset before the fade test, so a delayed label that is invisible in this pass can still
    // queue itself on the next draw.
    m_deferred = false;
    if (p_GetFade() <= 0) return;
    Ref<c_Vector2> at = p_GetDrawPos();
    layer->p_PushMatrix();
    p_ApplyColor2(layer);
    float y = at->p_y();
    const float width = m_size->p_x();
    for (int32_t i = 0; i < m_lineCount; ++i) {
        const std::string& t = m_lines[static_cast<size_t>(i)];
        if (m_font) {
            float x = at->p_x();
            const float tw = static_cast<float>(p_TextWidth(t));
            if (m_align == 2 || (m_lineCount >= 2 && m_centerLines)) {
                x += (width - tw) * 0.5f;
            } else if (m_align == 3) {
                x += width - tw;
            }
            layer->p_DrawFont(t, static_cast<int32_t>(x), static_cast<int32_t>(y), m_fontName, 0);
        } else {
            layer->p_DrawText(t, at->p_x(), y);
        }
        y += static_cast<float>(m_lineHeight) * m_lineSpacing;
    }
    layer->p_PopMatrix();
}
