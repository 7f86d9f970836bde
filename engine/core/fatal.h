// Console output and the ways the process ends.
#pragma once

#include <string>

// Writes one line (UTF-8 text plus a line end) to standard output and flushes.
void hostPrint(const std::string& text);

// Ends the program. An empty message exits normally with status 0 and prints
// nothing; any other message is a fatal runtime error: "Mardovan Runtime
// Error : " and the message, an empty call-stack line, then the debugger stop
// that reads commands from standard input.
[[noreturn]] void hostError(const std::string& message);

// The fatal end for an exception that escaped a call into the application.
[[noreturn]] void hostDieUncaught();

// Reports a fatal signal by name and ends the process; async-signal-safe.
void hostInstallSignalHandlers();
