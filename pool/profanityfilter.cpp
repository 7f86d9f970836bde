/*
 * Splits the comma list when first needed, then compares the lower-cased name with the words in
 * turn; a change to m_csv takes effect only while m_split is still false.
 */
#include "pool/profanityfilter.h"

#include "core/text.h"

bool c_ProfanityFilter::m_IsOk(const std::string& name) {
    if (!m_split) {
        m_words.clear();
        size_t start = 0;
        while (true) {
            const size_t comma = m_csv.find(',', start);
            // An empty field becomes a word too.
            m_words.push_back(m_csv.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        m_split = true;
    }
    const std::string lower = bb_text_ToLower(name);
    for (const std::string& word : m_words) {
        if (word == lower) {
            ++m_catches;
            return false;
        }
    }
    return true;
}
