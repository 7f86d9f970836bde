/*
 * Hands each line to hostPrint; an error goes through bb_printlog_PrintLog too, giving "| ERROR:
 * ...".
 */
#include "shell/printlog.h"

#include "engine/core/fatal.h"

void bb_printlog_PrintLog(const std::string& text) {
    hostPrint("| " + text);
}

bool bb_printlog_PrintError(bool condition, const std::string& text) {
    if (condition) bb_printlog_PrintLog("ERROR: " + text);
    return condition;
}
