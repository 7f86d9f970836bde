/*
 * Reads a whole file, or its first maxBytes, through one descriptor and sorts the outcome into
 * read, missing or unreadable, so that a caller can tell an absent file from one it failed to
 * read.
 */
#include "core/guardedread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

int bb_guardedread_Open(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

c_GuardedRead bb_guardedread_Read(const std::string& path, std::string& bytes, std::string& why, size_t maxBytes,
                                  int (*open)(const char* path)) {
    bytes.clear();
    const int fd = open(path.c_str());
    if (fd < 0) {
        // A missing folder on the way is a missing file too: nothing of the
        // player's is there.
        if (errno == ENOENT || errno == ENOTDIR) return c_GuardedRead::m_MISSING;
        why = std::strerror(errno);
        return c_GuardedRead::m_UNREADABLE;
    }
    c_GuardedRead read = c_GuardedRead::m_READ;
    struct stat info {};
    // Asking the open descriptor, not the path again, makes sure that what is checked is also what
    // gets read.
    if (::fstat(fd, &info) != 0) {
        why = std::strerror(errno);
        read = c_GuardedRead::m_UNREADABLE;
    } else if (S_ISDIR(info.st_mode)) {
        why = std::strerror(EISDIR);
        read = c_GuardedRead::m_UNREADABLE;
    } else if (!S_ISREG(info.st_mode)) {
        why = "it is not a regular file";
        read = c_GuardedRead::m_UNREADABLE;
    }
    char buffer[1 << 16];
    while (read == c_GuardedRead::m_READ && bytes.size() < maxBytes) {
        // The smaller size keeps the total within maxBytes: with a limit of 100000, full reads ask
        // for 65536 and then 34464 bytes.
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - bytes.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::strerror(errno);
            read = c_GuardedRead::m_UNREADABLE;
        }
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    // A read error may come after some blocks arrived, and half a file must not pass for its
    // content.
    if (read != c_GuardedRead::m_READ) bytes.clear();
    return read;
}
