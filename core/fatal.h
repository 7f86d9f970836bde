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

// The fatal end for an exception that escaped a call into the application:
// "Mardovan Runtime Error : Uncaught Mardovan Exception", an empty line, and
// exit status -1 (255) at once, without the debugger stop.
[[noreturn]] void hostDieUncaught();

// Installs the handler that reports illegal instruction, floating point
// exception, bus error and segmentation violation by name as fatal runtime
// errors (with the debugger stop), using async-signal-safe calls only.
void hostInstallSignalHandlers();
