/*
 * Sorts the lines of one voice-line set into nemeses and ordinary backers, making a character for
 * each line and keeping the line itself with it.
 */
#include "shell/backers.h"

#include "core/printlog.h"
#include "core/text.h"
#include "shell/lineset.h"

Ref<c_BackerCharacter> c_BackerCharacter::m_new() { return bb_New<c_BackerCharacter>(); }

Ref<c_BackerData> c_BackerData::m_new() { return bb_New<c_BackerData>(); }

void c_BackerData::m_Load() {
    m_main = m_new();
    bb_printlog_PrintLog("loading backer data...");
    Ref<c_LineSet> set = c_LineSet::m_Load("backer");
    if (!set) return;
    for (const auto& line : set->m_lines) {
        auto character = c_BackerCharacter::m_new();
        character->m_name = line->m_name;
        character->m_line = line;
        // rfind with position 0 tests only the start: "Nemesis_2" matches, "old_nemesis" does not.
        if (bb_text_ToLower(line->m_id).rfind("nemesis", 0) == 0) {
            character->m_kind = 1;
            m_main->m_nemeses.push_back(character);
        } else {
            m_main->m_backers.push_back(character);
        }
    }
}
