// Data paths and file access.
//
// Paths may carry the scheme "mardovan:":
//   "mardovan://data/..."     -> <app folder>/data/...      (read-only game data)
//   "mardovan://internal/..." -> <app folder>/internal/...  (screenshots)
//   "mardovan://external/..." -> <app folder>/external/...
//   any other "mardovan:" path -> "" (no file)
//   no scheme                  -> unchanged (absolute, or relative to the
//                                 working directory)
// The app folder is the executable's folder (a bundle's Contents/Resources
// when the executable lies in ".app/Contents/MacOS").
//
// Every operation here reports failure by its result (null, "", false); the
// callers decide what to log. Names taken from files are joined to folders
// only through bb_data_JoinChecked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How the host maps paths and opens files. The host installs itself as
// bb_data_hostFiles while it exists, so bb_data_PathToFilePath and
// bb_data_OpenFile follow its rules (a test's fake host can change them);
// without one the plain mapping of this program holds.
class HostFiles {
public:
    virtual ~HostFiles() = default;
    virtual std::string PathToFilePath(const std::string& path) = 0;
    virtual std::FILE* OpenFile(const std::string& path, const char* mode) = 0;
};
extern HostFiles* bb_data_hostFiles;

// The application folder, worked out on first use.
std::string bb_data_AppFolder();
// The folder of an executable path: "/./" collapsed, cut at the last "/",
// ".app/Contents/MacOS" turned into ".app/Contents/Resources". "" when the
// path holds no "/".
std::string bb_data_AppFolderFromExePath(std::string exePath);
// The scheme mapping for a given app folder and internal folder.
std::string bb_data_MapPath(const std::string& path, const std::string& appFolder, const std::string& internalFolder);
// The scheme mapping for this program (through the host when there is one).
std::string bb_data_PathToFilePath(const std::string& path);

// Makes a path without a scheme a data path: "gfx/a.png" becomes
// "mardovan://data/gfx/a.png"; "./x", "/x" and paths with a scheme ("x:/...",
// where the first "/" follows the colon) stay as they are.
std::string bb_data_FixDataPath(const std::string& path);

// folder + "/" + name, for a name that comes from a file or a player. Refuses
// (returns "" and logs an error) an empty name, an absolute name, a name
// with a ".." component, a name with a scheme and a name with a NUL byte, so
// such names never leave their folder.
std::string bb_data_JoinChecked(const std::string& folder, const std::string& name);

// Opens the mapped path with the C file mode ("rb", "wb", ...); null when the
// path maps to nothing or the open fails. The caller closes the file.
std::FILE* bb_data_OpenFile(const std::string& path, const char* mode);
// The whole file decoded as text (see bb_data_DecodeText); "" when it cannot
// be opened or is empty.
std::string bb_data_LoadString(const std::string& path);
// The whole file's bytes; false when it cannot be opened or read.
bool bb_data_LoadData(const std::string& path, std::vector<uint8_t>& out);
// Decodes file bytes to UTF-8 text by their start: FE FF UTF-16 big-endian,
// FF FE UTF-16 little-endian, EF BB BF UTF-8 after the mark, otherwise
// UTF-8; bytes that are not valid UTF-8 are taken one character per byte.
std::string bb_data_DecodeText(std::string_view bytes);

// Decodes an image file with stb_image keeping its own number of components
// (1 grey, 2 grey+alpha, 3 RGB, 4 RGBA). False when it cannot be opened or
// decoded.
bool LoadImageData(const std::string& path, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height,
                   int32_t& components);
// Loads an image as RGBA8 into an empty buffer (rows from the top, not
// premultiplied); info[0] = width and, when info has room, info[1] = height.
// False (buffer untouched) when loading fails or the buffer is not empty.
bool HostLoadImageData(std::vector<uint8_t>& buffer, const std::string& path, std::span<int32_t> info);

// The desktop's choose-folder dialog (zenity), starting in folder when not
// "", titled title when not "". The chosen folder, or "" when cancelled or
// when no dialog program is installed (logged).
std::string hostRequestDir(const std::string& title, const std::string& folder);
// Hands an address to the desktop (xdg-open). False when it could not be
// started or the address is refused.
bool bb_data_OpenUrl(const std::string& url);
