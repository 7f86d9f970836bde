#include "core/printlog.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/fatal.h"
#include "core/text.h"

namespace fs = std::filesystem;

void bb_printlog_PrintLog(const std::string& text) {
    if (text.empty()) return;
    // The innermost quiet scope that still holds takes the line.
    for (c_PrintLogQuiet* q = c_PrintLogQuiet::m_innermost; q; q = q->m_outer) {
        if (!q->m_holding) continue;
        if (q->m_held.size() < c_PrintLogQuiet::m_MAX_HELD) q->m_held.push_back(text);
        else ++q->m_dropped;
        return;
    }
    hostPrint("| " + text);
    if (c_PrintLogger::m_watcher) c_PrintLogger::m_watcher(text);
    c_PrintLogger* log = c_PrintLogger::m_main.get();
    if (!log || !log->m_toFile) return;
    if (log->m_reopen) log->m_stream = std::fopen((log->m_folder + log->m_fileName).c_str(), "ab");
    if (!log->m_stream) return;
    std::fwrite(text.data(), 1, text.size(), log->m_stream);
    std::fwrite(log->m_lineEnd.data(), 1, log->m_lineEnd.size(), log->m_stream);
    std::fclose(log->m_stream);
    log->m_stream = nullptr;
}

bool bb_printlog_PrintError(bool condition, const std::string& text) {
    if (condition) bb_printlog_PrintLog("ERROR: " + text);
    return condition;
}

bool bb_printlog_PrintError(bool condition, const char* text) {
    if (condition) bb_printlog_PrintLog(std::string("ERROR: ") + (text ? text : ""));
    return condition;
}

c_PrintLogQuiet::c_PrintLogQuiet() : m_outer(m_innermost) { m_innermost = this; }

c_PrintLogQuiet::~c_PrintLogQuiet() {
    // Scopes end innermost first; one that ends out of turn is unlinked
    // wherever it sits, so no line is ever handed to a scope that is gone.
    c_PrintLogQuiet** link = &m_innermost;
    while (*link && *link != this) link = &(*link)->m_outer;
    if (*link) *link = m_outer;
}

void c_PrintLogQuiet::p_Release() {
    if (!m_holding) return;
    m_holding = false;
    std::vector<std::string> lines;
    lines.swap(m_held);
    for (const std::string& line : lines) bb_printlog_PrintLog(line);
    if (m_dropped > 0)
        bb_printlog_PrintLog("(" + bb_text_FromInt(static_cast<int64_t>(m_dropped)) + " more lines not kept)");
    m_dropped = 0;
}

std::vector<std::string> c_PrintLogQuiet::p_TakeHeld() {
    std::vector<std::string> lines;
    lines.swap(m_held);
    if (m_dropped > 0)
        lines.push_back("(" + bb_text_FromInt(static_cast<int64_t>(m_dropped)) + " more lines not kept)");
    m_dropped = 0;
    return lines;
}

Ref<c_PrintLogger> c_PrintLogger::m_new() { return bb_New<c_PrintLogger>(); }

namespace {

// Moves a log file to its kept name, replacing an older file of that name.
// A rename within one folder does it in one step; a copy is the fallback for
// file systems that refuse the rename. Failures are not reported.
void keepLogAs(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) fs::remove(from, ec);
}

}  // namespace

namespace {

// The name a clean quit gives the running log: "log_" + the date name with
// "_" for "-".
std::string quitLogName(const std::string& dateName) {
    std::string name = "log_" + dateName + ".txt";
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

// Whether the file's last line is the clean quit's sign (with either line
// end).
bool endsWithCleanQuit(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const std::string sign = c_PrintLogger::m_CLEAN_END + "\n";
    // The sign, a carriage return before its line feed, and nothing else.
    std::string tail(sign.size() + 1, '\0');
    size_t got = 0;
    if (std::fseek(f, -static_cast<long>(tail.size()), SEEK_END) != 0) std::rewind(f);
    got = std::fread(tail.data(), 1, tail.size(), f);
    std::fclose(f);
    tail.resize(got);
    auto endsWith = [&tail](const std::string& end) {
        return tail.size() >= end.size() && tail.compare(tail.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith(sign) || endsWith(c_PrintLogger::m_CLEAN_END + "\r\n");
}

// The date name of the file's last change, "" when it has none.
std::string changedDateName(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    std::tm local{};
    if (!localtime_r(&st.st_mtime, &local)) return "";
    return c_PrintLogger::m_DateNameOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                       local.tm_min);
}

}  // namespace

void c_PrintLogger::m_CreatePrintLog(const std::string& folder, bool crlf) {
    Ref<c_PrintLogger> log = m_new();
    m_main = log;
    log->m_folder = folder;
    log->m_lineEnd = crlf ? "\r\n" : "\n";
    const std::string running = folder + log->m_fileName;
    std::error_code ec;
    if (fs::is_regular_file(running, ec)) {
        // A run whose quit closed the log but could not rename it (a
        // read-only disc) ended cleanly: its log gets the name that quit
        // meant to give it, dated when it was closed. Only a log without
        // that last line is a crash's.
        const std::string closedAt = endsWithCleanQuit(running) ? changedDateName(running) : "";
        if (!closedAt.empty()) {
            keepLogAs(running, folder + quitLogName(closedAt));
        } else {
            log->m_backupName = "crashlog_" + m_GetDateName() + ".txt";
            keepLogAs(running, folder + log->m_backupName);
        }
    }
    if (!folder.empty()) fs::create_directories(folder, ec);
    std::FILE* f = std::fopen(running.c_str(), "wb");
    if (f) {
        std::fclose(f);
        log->m_reopen = true;
    } else {
        log->m_toFile = false;
    }
}

void c_PrintLogger::m_ClosePrintLog() {
    c_PrintLogger* log = m_main.get();
    if (!log || !log->m_toFile) return;
    const std::string running = log->m_folder + log->m_fileName;
    // The sign of a clean quit goes in first, as the last line: when the
    // rename fails (a read-only disc), the next start still tells this run
    // from a crash.
    if (log->m_reopen) {
        if (std::FILE* f = std::fopen(running.c_str(), "ab")) {
            const std::string line = m_CLEAN_END + log->m_lineEnd;
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    }
    keepLogAs(running, log->m_folder + quitLogName(m_GetDateName()));
    // The run is over: a stray line logged after this (a destructor at exit)
    // must not leave a new "crashlog.txt" that the next start would take for
    // a crash, nor follow the sign.
    log->m_reopen = false;
}

std::string c_PrintLogger::m_DateNameOf(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
    std::string text =
        bb_text_FromInt(year) + "-" + bb_text_FromInt(month) + "-" + bb_text_FromInt(day) + "_" + bb_text_FromInt(hour);
    if (minute < 10) text += "0";
    return text + bb_text_FromInt(minute);
}

std::string c_PrintLogger::m_GetDateName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return m_DateNameOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
}
