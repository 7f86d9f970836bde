/*
 * A set of told subjects gates a queue of lines, and the two are emptied separately.
 */
#include "core/playernotice.h"

#include <set>

#include "core/printlog.h"

namespace {

std::set<std::string>& told() {
    static std::set<std::string> subjects;
    return subjects;
}

std::vector<std::string>& waiting() {
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

bool bb_playernotice_Tell(const std::string& subject, const std::string& text) {
    // One insert both tests and marks the subject; second is false when it was already there.
    if (!told().insert(subject).second) return false;
    bb_printlog_PrintLog("Told the player: " + text);
    waiting().push_back(text);
    return true;
}

void bb_playernotice_Kept(const std::string& subject) { told().erase(subject); }

std::vector<std::string> bb_playernotice_Take() {
    std::vector<std::string> lines;
    // Only the queue empties; subjects stay told, so taken lines don't requeue.
    lines.swap(waiting());
    return lines;
}

void bb_playernotice_Reset() {
    told().clear();
    waiting().clear();
}
