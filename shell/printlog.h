// The game's log: every line goes to standard output with the prefix "| ".
// (The log file in the save folder is added by the logging service.)
#pragma once

#include <string>

void bb_printlog_PrintLog(const std::string& text);

// Logs "ERROR: " + text when the condition holds and returns the condition,
// so callers write `if (bb_printlog_PrintError(bad, "...")) return {};`.
bool bb_printlog_PrintError(bool condition, const std::string& text);
