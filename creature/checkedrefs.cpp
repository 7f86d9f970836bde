/*
 * Turns the part numbers of a creature being put together into c_Branch pointers, refusing a
 * number that is out of range or whose slot is null. Parents are first gathered and checked as
 * numbers, so no part is linked until every loop has been found. The joint and organ lookups use
 * the same index test and leave the caller's list as it was.
 */
#include "creature/checkedrefs.h"

#include <string>

#include "core/printlog.h"
#include "creature/branch.h"

namespace {
bool inRange(const std::vector<c_Branch*>& parts, int32_t i) {
    // The sign is tested before the cast, because -1 as a size_t would be a huge index.
    return i >= 0 && static_cast<size_t>(i) < parts.size() && parts[static_cast<size_t>(i)];
}
}  // namespace

std::vector<c_Branch*> bb_checkedrefs_LinkParts(const std::vector<c_Branch*>& parts,
                                                const std::vector<int32_t>& parentIndex) {
    const size_t n = parts.size();
    std::vector<int32_t> parent(n, -1);
    std::vector<bool> bad(n, false);
    for (size_t i = 0; i < n; ++i) {
        // A part beyond the end of parentIndex counts as a root, just like one given -1.
        const int32_t p = i < parentIndex.size() ? parentIndex[i] : -1;
        if (!parts[i]) {
            bad[i] = true;
            continue;
        }
        if (p == -1) continue;
        if (!inRange(parts, p) || static_cast<size_t>(p) == i) {
            bb_printlog_PrintLog("ERROR: body part " + std::to_string(i) + " names a missing parent " +
                                 std::to_string(p) + "; part dropped");
            bad[i] = true;
            continue;
        }
        parent[i] = p;
    }
    // A chain of parents that never reaches a root is a loop: drop its parts.
    for (size_t i = 0; i < n; ++i) {
        if (bad[i]) continue;
        int32_t at = static_cast<int32_t>(i);
        size_t steps = 0;
        // With n parts, a chain without a loop ends after at most n steps, so step n + 1 proves a
        // loop. For two parts naming each other, part 0 takes three steps and is dropped; part 1
        // then stops at part 0 and is dropped as hanging below it.
        while (at != -1 && !bad[static_cast<size_t>(at)] && steps <= n) {
            at = parent[static_cast<size_t>(at)];
            ++steps;
        }
        if (steps > n) {
            bb_printlog_PrintLog("ERROR: body part " + std::to_string(i) + " is its own ancestor; part dropped");
            bad[i] = true;
        } else if (at != -1) {
            bb_printlog_PrintLog("ERROR: body part " + std::to_string(i) + " hangs below a dropped part; part dropped");
            bad[i] = true;
        }
    }
    std::vector<c_Branch*> kept;
    for (size_t i = 0; i < n; ++i) {
        if (bad[i]) continue;
        parts[i]->p_SetParent2(parent[i] >= 0 ? parts[static_cast<size_t>(parent[i])] : nullptr, false);
        kept.push_back(parts[i]);
    }
    return kept;
}

bool bb_checkedrefs_JointEnds(const std::vector<c_Branch*>& parts, int32_t a, int32_t b, c_Branch*& outA,
                              c_Branch*& outB) {
    // Cleared first, so a refused joint leaves both outputs null.
    outA = outB = nullptr;
    if (!inRange(parts, a) || !inRange(parts, b) || a == b || !parts[static_cast<size_t>(a)]->m_body ||
        !parts[static_cast<size_t>(b)]->m_body) {
        bb_printlog_PrintLog("ERROR: joint between body parts " + std::to_string(a) + " and " + std::to_string(b) +
                             " does not join two parts; joint dropped");
        return false;
    }
    outA = parts[static_cast<size_t>(a)];
    outB = parts[static_cast<size_t>(b)];
    return true;
}

c_Branch* bb_checkedrefs_OrganPart(const std::vector<c_Branch*>& parts, int32_t index) {
    if (!inRange(parts, index)) {
        bb_printlog_PrintLog("ERROR: organ on missing body part " + std::to_string(index) + "; organ dropped");
        return nullptr;
    }
    return parts[static_cast<size_t>(index)];
}
