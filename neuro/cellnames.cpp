/*
 * Gives an id its three-letter name by wrapping it into a fixed table of words. m_Get has m_Index
 * reduce the id to a position and returns the word found there; neither keeps any state, so an id
 * has the same name on every call. The position is what ties a word to an id, so inserting,
 * removing or moving an entry renames the ids that land on the shifted places. The number of words
 * has to match m_COUNT: surplus words do not compile, while missing ones would leave null pointers
 * at the end of the table.
 */
#include "neuro/cellnames.h"

// In table order; LOO comes before LOL.
const char* const c_CellNameData::m_data[c_CellNameData::m_COUNT] = {
    "AAH", "ABA", "ABO", "ABS", "ACE", "ACT", "ADD", "ADO", "ADS", "AFT", "AGE", "AGO", "AHA", "AHI", "AID", "AIL",
    "AIM", "AIR", "ALA", "ALE", "ALL", "ALT", "AMP", "AND", "ANT", "ANY", "APE", "APT", "ARC", "ARE", "ARF", "ARK",
    "ARM", "ART", "ASH", "ASK", "ASP", "ATE", "AWE", "AWL", "AXE", "AYE", "BAA", "BAG", "BAH", "BAM", "BAN", "BAP",
    "BAR", "BAT", "BAY", "BED", "BEE", "BEG", "BET", "BIB", "BID", "BIG", "BIN", "BIO", "BIT", "BOA", "BOG", "BOO",
    "BOP", "BOT", "BOW", "BOX", "BOY", "BRO", "BRR", "BUB", "BUD", "BUG", "BUN", "BUS", "BUT", "BUY", "BYE", "CAB",
    "CAN", "CAP", "CAR", "CAT", "CAW", "CAY", "CIS", "COD", "COG", "CON", "COO", "COT", "COW", "COY", "CRY", "CUB",
    "CUD", "CUE", "CUP", "CUT", "DAB", "DAD", "DAN", "DAP", "DAW", "DAY", "DEW", "DID", "DIE", "DIG", "DIM", "DIN",
    "DIP", "DOE", "DOG", "DOT", "DRY", "DUB", "DUD", "DUE", "DUG", "DUH", "DUN", "DUO", "DYE", "EAR", "EAT", "EBB",
    "EEK", "EEL", "EGG", "EGO", "EKE", "ELF", "ELK", "ELM", "EMU", "END", "EON", "ERA", "ERE", "ERR", "ETA", "EVE",
    "EWE", "EYE", "FAB", "FAD", "FAE", "FAN", "FAR", "FAX", "FED", "FEE", "FEH", "FEM", "FEN", "FEW", "FEZ", "FIB",
    "FIE", "FIG", "FIN", "FIR", "FIT", "FIX", "FLY", "FOB", "FOE", "FOG", "FOR", "FOX", "FRO", "FRY", "FUN", "FUR",
    "GAB", "GAG", "GAL", "GAM", "GAP", "GAS", "GAY", "GEE", "GEL", "GEM", "GET", "GIB", "GIG", "GNU", "GOB", "GOD",
    "GOO", "GOT", "GUM", "GUT", "GUY", "GYM", "HAD", "HAH", "HAM", "HAP", "HAS", "HAT", "HAW", "HAY", "HEH", "HEM",
    "HEN", "HER", "HES", "HET", "HEW", "HEX", "HEY", "HIC", "HID", "HIM", "HIP", "HIS", "HIT", "HMM", "HOG", "HOP",
    "HOT", "HOW", "HUB", "HUE", "HUG", "HUH", "HUM", "HUN", "ICE", "ICH", "ICK", "ICY", "ILK", "ILL", "IMP", "INK",
    "INN", "ION", "IRE", "IRK", "IVY", "JAB", "JAM", "JAR", "JAW", "JAY", "JEE", "JET", "JIB", "JIG", "JOB", "JOE",
    "JOG", "JOT", "JOY", "JUG", "JUT", "KAT", "KAY", "KEA", "KEN", "KEY", "KID", "KIN", "KIT", "KOI", "LAB", "LAD",
    "LAG", "LAP", "LAW", "LAX", "LAY", "LED", "LEG", "LET", "LEY", "LEZ", "LID", "LIE", "LIP", "LIT", "LOB", "LOG",
    "LOO", "LOL", "LOP", "LOT", "LOW", "LOX", "LUG", "LUV", "LUX", "LYE", "MAD", "MAN", "MAP", "MAR", "MAT", "MAW",
    "MAX", "MAY", "MEG", "MEN", "MET", "MEW", "MIC", "MID", "MOB", "MOD", "MOL", "MOM", "MOO", "MOP", "MOW", "MUD",
    "MUG", "MUM", "NAB", "NAE", "NAH", "NAP", "NAW", "NAY", "NET", "NEW", "NIB", "NIL", "NIP", "NIX", "NOD", "NOM",
    "NOO", "NOR", "NOT", "NOW", "NUB", "NUN", "NUT", "OAF", "OAK", "OAR", "OAT", "ODD", "ODE", "OFF", "OFT", "OHM",
    "OHO", "OIL", "OLD", "OLE", "ONE", "ONO", "OOH", "OPT", "ORB", "ORE", "OUR", "OUT", "OWL", "OWN", "OXO", "PAD",
    "PAL", "PAN", "PAR", "PAT", "PAW", "PAY", "PEA", "PEG", "PEN", "PER", "PET", "PEW", "PIE", "PIG", "PIN", "PIP",
    "PIT", "PLY", "POD", "POI", "POP", "POT", "POW", "POX", "PRO", "PRY", "PSI", "PUG", "PUN", "PUP", "PUS", "PUT",
    "RAD", "RAG", "RAM", "RAN", "RAP", "RAT", "RAW", "RAY", "RED", "REF", "RET", "REX", "RIB", "RID", "RIF", "RIG",
    "RIM", "RIP", "ROB", "ROD", "ROE", "ROT", "ROW", "RUE", "RUG", "RUN", "RUT", "RYE", "SAD", "SAG", "SAP", "SAT",
    "SAW", "SAY", "SEA", "SEE", "SEG", "SET", "SEW", "SHE", "SHH", "SHY", "SIN", "SIP", "SIR", "SIS", "SIT", "SIX",
    "SKA", "SKI", "SKY", "SLY", "SOB", "SOD", "SOL", "SON", "SOS", "SOW", "SOY", "SPA", "SPY", "STY", "SUB", "SUE",
    "SUM", "SUN", "TAB", "TAD", "TAG", "TAN", "TAO", "TAP", "TAR", "TAU", "TEA", "TED", "TEE", "TEN", "THE", "THO",
    "THY", "TIC", "TIE", "TIN", "TIP", "TOE", "TOG", "TOM", "TON", "TOO", "TOP", "TOW", "TOY", "TRY", "TSK", "TUB",
    "TUG", "TUX", "TWO", "UGH", "UKE", "UMM", "URN", "USE", "UWU", "VAN", "VAT", "VET", "VEX", "VIA", "VOW", "WAD",
    "WAG", "WAS", "WAX", "WAY", "WEB", "WED", "WEE", "WET", "WHO", "WHY", "WIG", "WIN", "WIT", "WOE", "WON", "WOO",
    "WOT", "WOW", "WRY", "YAH", "YAM", "YAR", "YAW", "YAY", "YEA", "YEH", "YEP", "YES", "YET", "YEW", "YOU", "YUK",
    "YUM", "YUP", "ZAG", "ZAP", "ZIG", "ZIP", "ZIT", "ZOO",
};

// Id 0 gives 0 (AAH), 551 gives 551 (ZOO), and 552 starts over at 0. On the negative side -1 gives
// 551, and -1000 leaves a remainder of -448, which becomes 104.
int32_t c_CellNameData::m_Index(int32_t id) {
    // The remainder in C++ takes the sign of the id, so r lies between -551 and 551 here and
    // cannot yet serve as an index.
    const int32_t r = id % m_COUNT;
    // One addition is enough because r is already above -552, and it cannot overflow, even for the
    // lowest int32_t. A negative multiple of 552 has remainder 0 and stays 0.
    return r < 0 ? r + m_COUNT : r;
}

// The index needs no further check, as m_Index returns a place inside the table for any id. Ids
// that are 552 apart share a word: 5 and 557 both give ACT.
std::string c_CellNameData::m_Get(int32_t id) { return m_data[m_Index(id)]; }
