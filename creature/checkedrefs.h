// Checks for references read from creature and limb files before they are
// used: a part's parent index, the parts at both ends of a joint, the part an
// organ sits on. A bad reference drops that one piece with a logged line;
// the rest of the creature still loads.
#pragma once

#include <cstdint>
#include <vector>

class c_Branch;

// Links parts[i] under parts[parentIndex[i]] (-1: no parent). An index out of
// range, a part naming itself, or a chain of parents that loops drops the
// link with a logged line and the part is left out of the result. Returns
// the parts that were linked (or are roots), in their file order.
std::vector<c_Branch*> bb_checkedrefs_LinkParts(const std::vector<c_Branch*>& parts,
                                                const std::vector<int32_t>& parentIndex);

// The two parts at a joint's ends, when both indices name distinct parts
// with bodies; false with a logged line otherwise.
bool bb_checkedrefs_JointEnds(const std::vector<c_Branch*>& parts, int32_t a, int32_t b, c_Branch*& outA,
                              c_Branch*& outB);

// The part an organ sits on, or null with a logged line.
c_Branch* bb_checkedrefs_OrganPart(const std::vector<c_Branch*>& parts, int32_t index);
