// The game's log. Every line goes to standard output with the prefix "| "
// and, once the logger exists and file logging is on, to "crashlog.txt" in
// the save folder's "logs/". The file is opened, appended to and closed for
// every line, so it is complete up to the last line before a crash. A clean
// quit ends it with the line m_CLEAN_END and renames it to "log_<date>.txt";
// a "crashlog.txt" found at the next start is kept as "crashlog_<date>.txt"
// (that run did not quit), or, when its last line is m_CLEAN_END (the quit
// could not rename it: a read-only disc), under the "log_" name of the time
// it was closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/object.h"

void bb_printlog_PrintLog(const std::string& text);

// Logs "ERROR: " + text when the condition holds and returns the condition,
// so callers write `if (bb_printlog_PrintError(bad, "...")) return {};`.
bool bb_printlog_PrintError(bool condition, const std::string& text);
// The same for a fixed message: the text is copied only when the condition
// holds, so a check on a path run thousands of times a frame costs nothing.
bool bb_printlog_PrintError(bool condition, const char* text);

// Holds back every line logged while it lives, for work whose lines would
// tell of something that did not happen (a check that builds a creature
// only to see whether a load would take it). The lines are dropped when the
// scope ends, unless p_Release writes them out first, as they were logged:
// what went wrong is told when it matters. Scopes nest, the innermost one
// holding; a scope ends however the work ends, so logging is never left
// held. A scope holds the lines of its own thread: on a worker, which must
// never log, it takes what the work would have logged (a file reader run
// beside the game), for the main thread to log (p_TakeHeld).
class c_PrintLogQuiet {
public:
    // Lines kept for p_Release; past these only their count is kept.
    static constexpr size_t m_MAX_HELD = 1000;

    c_PrintLogQuiet();
    ~c_PrintLogQuiet();
    c_PrintLogQuiet(const c_PrintLogQuiet&) = delete;
    c_PrintLogQuiet& operator=(const c_PrintLogQuiet&) = delete;

    // Writes the lines held so far (to an enclosing scope, if any), with
    // one line telling how many more were not kept, and holds no more.
    void p_Release();
    // How many lines it held back so far (also those not kept).
    size_t p_HeldCount() const { return m_held.size() + m_dropped; }
    // The lines it holds, as they were logged.
    const std::vector<std::string>& p_Held() const { return m_held; }
    // The lines held so far, handed over rather than logged; the scope
    // holds on, empty.
    std::vector<std::string> p_TakeHeld();

private:
    friend void bb_printlog_PrintLog(const std::string& text);
    static inline thread_local c_PrintLogQuiet* m_innermost = nullptr;
    c_PrintLogQuiet* m_outer;
    std::vector<std::string> m_held;
    size_t m_dropped = 0;
    bool m_holding = true;
};

class c_PrintLogger : public c_Object {
public:
    bool m_toFile = true;   // lines are appended to the log file
    bool m_reopen = false;  // the log file exists; each line appends to it
    std::string m_folder;   // folder of the log files, ending with "/"
    std::string m_fileName = "crashlog.txt";
    std::FILE* m_stream = nullptr;  // open only while one line is written
    std::string m_lineEnd;          // appended to every line in the file
    std::string m_backupName;       // name under which a left-over crash log was kept

    // The last line of a log a clean quit closed.
    static inline const std::string m_CLEAN_END = "~~~~~ log closed by a clean quit ~~~~~";

    static inline Ref<c_PrintLogger> m_main;
    // Hears every line after it is written (its text, without the prefix).
    // Programs that judge a run by its log put a watcher here (the level
    // runner counts the error lines); the game leaves it empty.
    static inline void (*m_watcher)(const std::string& text) = nullptr;

    static Ref<c_PrintLogger> m_new();
    // Makes the logger for the folder (created with its parents when missing);
    // crlf ends the file's lines with CR LF instead of LF.
    static void m_CreatePrintLog(const std::string& folder, bool crlf);
    // At a clean quit: the running log gets its last line, m_CLEAN_END, and
    // its dated "log_" name.
    static void m_ClosePrintLog();
    // year-month-day_hour + two-digit minute of the local time, e.g. 2026-2-3_905.
    static std::string m_GetDateName();
    static std::string m_DateNameOf(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
};
