/*
 * Maps the program's own paths to real files, loads bytes, text and images from them, and starts
 * desktop programs. File access goes through bb_data_OpenFile, which hands the path to
 * bb_data_hostFiles if that is set and otherwise maps it and calls fopen. The loaders read a file
 * whole and report failure as false or an empty string. Desktop programs are started by one
 * helper, and their callers wait for the child, at once or on a thread of its own, so that none is
 * left as a zombie.
 */
#include "engine/data.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <stb/stb_image.h>

#include "core/fatal.h"
#include "core/printlog.h"
#include "core/text.h"

extern char** environ;

// While this is null, paths are resolved against the application folder; once set, it takes over
// both path mapping and file opening.
HostFiles* bb_data_hostFiles = nullptr;

// ---------------------------------------------------------------------------
// Paths

std::string bb_data_AppFolderFromExePath(std::string exePath) {
    // Each search resumes at the slash just put back, since that slash may start the next match:
    // "/a/././b" becomes "/a/./b" and then "/a/b".
    for (size_t at = exePath.find("/./"); at != std::string::npos; at = exePath.find("/./", at))
        exePath.replace(at, 3, "/");
    size_t slash = exePath.rfind('/');
    if (slash == std::string::npos) return "";
    std::string folder = exePath.substr(0, slash);
    // In a macOS bundle the files lie beside the program's folder: the last 5 characters, "MacOS",
    // are replaced, so "/x/Game.app/Contents/MacOS" gives "/x/Game.app/Contents/Resources".
    const std::string bundle = ".app/Contents/MacOS";
    if (folder.size() >= bundle.size() && folder.compare(folder.size() - bundle.size(), bundle.size(), bundle) == 0)
        folder = folder.substr(0, folder.size() - 5) + "Resources";
    return folder;
}

std::string bb_data_AppFolder() {
    // Worked out on the first call and kept; the language makes this initialization run once even
    // if several threads call at the same time.
    static const std::string folder = [] {
        char buf[1025];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        std::string f = bb_data_AppFolderFromExePath(exe);
        // An empty folder alone is no error: a program at "/run" gives "", and adding "/data/"
        // still forms a valid path. It is fatal only if the path holds no slash, which includes a
        // failed readlink.
        if (f.empty() && exe.find('/') == std::string::npos) {
            hostPrint("Cannot work out the application folder from the executable path '" + exe + "'");
            std::abort();
        }
        return f;
    }();
    return folder;
}

std::string bb_data_MapPath(const std::string& path, const std::string& appFolder, const std::string& internalFolder) {
    if (path.rfind("mardovan:", 0) != 0) return path;
    if (path.rfind("mardovan://data/", 0) == 0) return appFolder + "/data/" + path.substr(16);
    if (path.rfind("mardovan://internal/", 0) == 0)
        return (internalFolder.empty() ? appFolder + "/internal" : internalFolder) + "/" + path.substr(20);
    if (path.rfind("mardovan://external/", 0) == 0) return appFolder + "/external/" + path.substr(20);
    return "";
}

std::string bb_data_PathToFilePath(const std::string& path) {
    if (HostFiles* host = bb_data_hostFiles) return host->PathToFilePath(path);
    std::string app = bb_data_AppFolder();
    return bb_data_MapPath(path, app, app + "/internal");
}

std::string bb_data_FixDataPath(const std::string& path) {
    size_t colon = path.find(":/");
    size_t slash = path.find('/');
    // A scheme counts only if its "/" is the first slash of the path, so "a/b:/c" has none and
    // gets the data prefix.
    bool hasScheme = colon != std::string::npos && slash == colon + 1;
    if (hasScheme) return path;
    if (path.rfind("./", 0) == 0 || path.rfind("/", 0) == 0) return path;
    return "mardovan://data/" + path;
}

// Joins a name to a folder, refusing names that could point elsewhere. A refusal is logged and
// gives "", which callers must check before using the result.
std::string bb_data_JoinChecked(const std::string& folder, const std::string& name) {
    const char* why = nullptr;
    if (name.empty()) why = "empty name";
    else if (name.find('\0') != std::string::npos) why = "NUL byte in name";
    else if (name[0] == '/' || name[0] == '\\') why = "absolute name";
    else if (name.find(':') != std::string::npos && name.find(":/") != std::string::npos) why = "name with a scheme";
    else {
        // Any ".." component, with either kind of slash as a separator.
        size_t start = 0;
        // Looks at whole components, so "a..b" and "..." pass while "a/../b" is refused.
        while (start <= name.size()) {
            size_t end = name.find_first_of("/\\", start);
            if (end == std::string::npos) end = name.size();
            if (name.compare(start, end - start, "..") == 0 && end - start == 2) {
                why = "name leaves its folder";
                break;
            }
            start = end + 1;
        }
    }
    if (why) {
        bb_printlog_PrintError(true, std::string("refused file name '") + name + "' (" + why + ")");
        return "";
    }
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// ---------------------------------------------------------------------------
// Files

std::FILE* bb_data_OpenFile(const std::string& path, const char* mode) {
    if (HostFiles* host = bb_data_hostFiles) return host->OpenFile(path, mode);
    std::string real = bb_data_PathToFilePath(path);
    if (real.empty()) return nullptr;
    return std::fopen(real.c_str(), mode);
}

namespace {

bool readAll(std::FILE* f, std::string& out) {
    char block[4096];
    for (;;) {
        size_t n = std::fread(block, 1, sizeof block, f);
        out.append(block, n);
        // A short block means end of file or an error; ferror below tells the two apart.
        if (n < sizeof block) break;
    }
    return std::ferror(f) == 0;
}

// Appends the code points of UTF-8 text; false at the first invalid sequence
// (bad lead or continuation byte, overlong form, surrogate, above U+10FFFF,
// or cut short).
bool decodeUtf8(std::string_view in, std::string& out) {
    size_t i = 0, n = in.size();
    while (i < n) {
        uint8_t c = static_cast<uint8_t>(in[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            uint8_t d = static_cast<uint8_t>(in[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. C0 AF decodes to
        // 0x2F, which is below 0x80 and so is refused as overlong.
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        // The bytes are already valid, so they are copied as they stand. After a failure out keeps
        // what came before the bad sequence, and the caller has to clear it.
        out.append(in.substr(i, len));
        i += len;
    }
    return true;
}

std::string decodeUtf16(std::string_view in, bool bigEndian) {
    std::string out;
    // An odd last byte is dropped.
    size_t pairs = in.size() / 2;
    auto unit = [&](size_t k) -> uint32_t {
        uint8_t a = static_cast<uint8_t>(in[2 * k]), b = static_cast<uint8_t>(in[2 * k + 1]);
        return bigEndian ? (uint32_t(a) << 8 | b) : (uint32_t(b) << 8 | a);
    };
    for (size_t k = 0; k < pairs; ++k) {
        uint32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < pairs) {
            uint32_t lo = unit(k + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // The high half gives the upper ten bits and the low half the lower ten: D83D DE00
                // is 0x10000 + 0xF400 + 0x200 = 0x1F600.
                bb_text_AppendChar(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++k;
                continue;
            }
        }
        // A lone surrogate has no UTF-8 form.
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        bb_text_AppendChar(out, u);
    }
    return out;
}

}  // namespace

// Converts text of unknown encoding to UTF-8. A byte order mark decides first and is removed;
// without a UTF-16 mark the bytes are tried as UTF-8, and if one sequence is invalid the whole
// text is read again byte by byte.
std::string bb_data_DecodeText(std::string_view bytes) {
    auto starts = [&](const char* mark, size_t len) {
        return bytes.size() >= len && std::memcmp(bytes.data(), mark, len) == 0;
    };
    if (starts("\xFE\xFF", 2)) return decodeUtf16(bytes.substr(2), true);
    if (starts("\xFF\xFE", 2)) return decodeUtf16(bytes.substr(2), false);
    if (starts("\xEF\xBB\xBF", 3)) bytes = bytes.substr(3);
    std::string out;
    out.reserve(bytes.size());
    if (decodeUtf8(bytes, out)) return out;
    // Not UTF-8: one character per byte.
    out.clear();
    // The cast matters where char is signed: 0xE9 must become U+00E9, not a negative number
    // widened to a huge one.
    for (char c : bytes) bb_text_AppendChar(out, static_cast<uint8_t>(c));
    return out;
}

// An empty file, a missing one and a failed read all give "", so the result cannot tell them
// apart.
std::string bb_data_LoadString(const std::string& path) {
    std::FILE* f = bb_data_OpenFile(path, "rb");
    if (!f) return "";
    std::string bytes;
    bool ok = readAll(f, bytes);
    std::fclose(f);
    if (!ok) return "";
    return bb_data_DecodeText(bytes);
}

// out is replaced only after the whole file has been read; on failure it keeps its old contents.
bool bb_data_LoadData(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = bb_data_OpenFile(path, "rb");
    if (!f) return false;
    std::string bytes;
    bool ok = readAll(f, bytes);
    std::fclose(f);
    if (!ok) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// ---------------------------------------------------------------------------
// Images

bool LoadImageData(const std::string& path, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height,
                   int32_t& components) {
    std::FILE* f = bb_data_OpenFile(path, "rb");
    if (!f) return false;
    int w = 0, h = 0, c = 0;
    // The final 0 asks for the file's own number of components, reported in c, without conversion.
    unsigned char* data = stbi_load_from_file(f, &w, &h, &c, 0);
    std::fclose(f);
    if (!data) return false;
    width = w;
    height = h;
    components = c;
    pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(c));
    stbi_image_free(data);
    return true;
}

// Loads an image as RGBA with 4 bytes a pixel, whatever the file holds. buffer must be empty on
// entry, or the call returns false. info receives the width and then the height, as far as it has
// room.
bool HostLoadImageData(std::vector<uint8_t>& buffer, const std::string& path, std::span<int32_t> info) {
    std::vector<uint8_t> src;
    int32_t w = 0, h = 0, c = 0;
    if (!LoadImageData(path, src, w, h, c)) return false;
    if (c < 1 || c > 4 || !buffer.empty()) return false;
    size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    buffer.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = &src[i * static_cast<size_t>(c)];
        uint8_t* d = &buffer[i * 4];
        // One component is grey, two are grey and alpha, three are RGB; where the file has no
        // alpha, the pixel is made opaque with 255.
        switch (c) {
        case 1:
            d[0] = d[1] = d[2] = s[0];
            d[3] = 255;
            break;
        case 2:
            d[0] = d[1] = d[2] = s[0];
            d[3] = s[1];
            break;
        case 3:
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
            break;
        default:
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = s[3];
            break;
        }
    }
    if (!info.empty()) info[0] = w;
    if (info.size() >= 2) info[1] = h;
    return true;
}

// ---------------------------------------------------------------------------
// Desktop programs: always an argument vector, never a shell, so nothing in
// a title, folder or address can turn into a command.

namespace {

// Starts program with args; its standard output goes to outFd when >= 0.
// Returns the child's pid, or -1 with errno set.
pid_t spawnProgram(const std::vector<std::string>& args, int outFd) {
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which therefore has to stay unchanged until the
    // spawn returns.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) {
        // The child gets outFd as its standard output and then closes the spare descriptor.
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, outFd);
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawnp returns its error number instead of setting errno, so it is stored there
        // for the caller.
        errno = rc;
        return -1;
    }
    return pid;
}

}  // namespace

// Shows a folder chooser and blocks until it closes. Gives the chosen path, or "" if the user
// cancels or the chooser fails.
std::string hostRequestDir(const std::string& title, const std::string& folder) {
    std::vector<std::string> args = {"zenity", "--file-selection", "--directory"};
    if (!title.empty()) args.push_back("--title=" + title);
    if (!folder.empty()) args.push_back("--filename=" + (folder.back() == '/' ? folder : folder + "/"));
    int fds[2];
    if (::pipe(fds) != 0) {
        bb_printlog_PrintError(true, "cannot open the folder chooser");
        return "";
    }
    // The parent closes its copy of the write end right after this; while that stayed open, the
    // read loop would never see the end of the output.
    pid_t pid = spawnProgram(args, fds[1]);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        bb_printlog_PrintError(true, "no folder chooser: the program 'zenity' is not installed");
        return "";
    }
    std::string out;
    char buf[4096];
    // The output is drained before waiting for the child, which could otherwise block on a full
    // pipe and never exit.
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A chooser ended by a signal has no exit status to look at and counts as no choice.
    if (!WIFEXITED(status)) return "";
    // 127 is the exit status of a program that could not be run at all.
    if (WEXITSTATUS(status) == 127) {
        bb_printlog_PrintError(true, "no folder chooser: the program 'zenity' could not be run");
        return "";
    }
    if (WEXITSTATUS(status) != 0) return "";  // cancelled
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// True means that the helper program was started, not that the address was opened; its exit status
// is not looked at.
bool bb_data_OpenUrl(const std::string& url) {
    // An address starting with "-" would be read as an option.
    if (url.empty() || url[0] == '-') {
        bb_printlog_PrintError(true, "refused to open the address '" + url + "'");
        return false;
    }
    pid_t pid = spawnProgram({"xdg-open", url}, -1);
    if (pid < 0) {
        bb_printlog_PrintError(true, "cannot open '" + url + "': the program 'xdg-open' is not installed");
        return false;
    }
    // Reap the child without holding up the main loop.
    std::thread([pid] {
        // pid is captured by value because this function returns while the thread may still be
        // waiting.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}
