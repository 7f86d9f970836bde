// The name filter for the online pool: a name that equals one of the listed
// words once lower-cased may not go to the pool. It is a whole-name match,
// so "assassin" passes where "ass" is listed. Refusals are counted for the
// whole run; the file dialog scolds from the third on.
//
// The list is one text of lower-case entries separated by "," with no
// blanks; it is split on the first check and never again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class c_ProfanityFilter {
public:
    // Our own short list.
    static inline const std::string m_LIST =
        "arse,arsehole,ass,asshole,bastard,bitch,bollocks,bullshit,crap,cunt,dick,dickhead,fuck,fucker,"
        "motherfucker,nazi,nigger,piss,prick,pussy,retard,shit,slut,twat,wanker,whore";

    static inline std::string m_csv = m_LIST;
    static inline bool m_split = false;
    static inline std::vector<std::string> m_words;
    static inline int32_t m_catches = 0;

    // True when the name may be used; a refusal adds 1 to m_catches.
    static bool m_IsOk(const std::string& name);
};
