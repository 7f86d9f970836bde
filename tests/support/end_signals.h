// The polite ends a process is asked for from outside, as the game's tests
// send them: a log-out's or a shutdown's SIGTERM, Ctrl+C's SIGINT in the
// terminal that started the game, and SIGHUP as that terminal closes.
#pragma once

#include <csignal>
#include <ostream>
#include <string>

namespace vt_test {

struct EndSignalCase {
    std::string name;
    int sig;
};
inline void PrintTo(const EndSignalCase& c, std::ostream* os) { *os << c.name; }

inline const EndSignalCase kEndSignalCases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

// The line the game logs as it answers one.
inline std::string EndSignalLine(const EndSignalCase& c) { return c.name + " asked the game to end"; }

}  // namespace vt_test
