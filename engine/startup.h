// Process start-up: the arguments, signal handlers and locale, the
// initialiser pass over the engine's modules, the windowing library, then
// the host and its main loop. The top of the engine: it knows every module.
#pragma once

#include <string>
#include <vector>

// The start-up sequence: installs the error callback and starts the
// windowing library ("glfwInit failed" and exit status -1 (255) when it
// cannot), makes the host, runs bb_std_main with hostMain (which makes and
// registers the application object), then the main loop when a delegate was
// registered. Returns 0.
int hostStartup(int argc, char** argv, int (*hostMain)());

// The global initialiser pass: every engine module's globals to their
// start-up values (the host object must exist).
void hostInit();
// Process-level start-up between the host and the initialiser pass: keeps
// the arguments, installs the signal handlers (the fatal signals' and the
// polite end signals') and the character locale.
// Then hostInit and hostMain; returns 0.
int bb_std_main(int argc, char** argv, int (*hostMain)());
// The process arguments kept by bb_std_main.
extern std::vector<std::string> bb_std_args;
