// Game paths are Windows paths whose letter case the data does not keep
// consistently; each component is matched without regard to case.
#include "platform/crt.h"
#include "platform/crt/gamepath_internal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace crt {

// Only A to Z are folded, so accented letters must match byte for byte. Checking the sizes first
// keeps b[i] in range.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}

// A folder that cannot be opened gives the same empty list as an empty one.
std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        names.push_back(entry->d_name);
    }
    closedir(dir);
    // Directory order differs between file systems; a fixed order keeps runs alike.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Comparing in upper case puts "ab" before "a_", since 'B' is 0x42 and '_' is 0x5F.
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const char x = ToUpperAscii(a[i]), y = ToUpperAscii(b[i]);
            // Without the casts, bytes from 0x80 up would sort first wherever char is signed.
            if (x != y) return (unsigned char)x < (unsigned char)y;
        }
        if (a.size() != b.size()) return a.size() < b.size();
        // Names that differ only in case fall back to byte order: "A.txt" precedes "a.txt", so
        // ResolveGamePath finds it first.
        return a < b;
    });
    return names;
}

// An empty folder must not add a slash, which would turn a relative path into an absolute one.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ToForwardSlashes(const char* path) {
    std::string s = path ? path : "";
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

}  // namespace crt

// With data/maps on disk, "Data\MAPS\New.map" becomes "data/maps/New.map": found components take
// the disk's spelling, a missing one stays as given.
std::string ResolveGamePath(const char* gamePath) {
    const std::string path = crt::ToForwardSlashes(gamePath);
    if (path.empty()) return {};
    std::string out = path[0] == '/' ? "/" : "";
    bool matching = true;
    size_t start = 0;
    // The last component sets start to size + 1, which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        if (matching && part != "." && part != "..") {
            struct stat st;
            // An exact name wins over a case-insensitive match and saves reading the folder. lstat
            // also accepts a link whose target is missing.
            if (lstat(crt::JoinPath(out, part).c_str(), &st) != 0) {
                // Once a component is missing, the rest keeps the case given.
                matching = false;
                for (const std::string& name : crt::ListFolder(out))
                    if (crt::EqualNoCase(name, part)) {
                        part = name;
                        matching = true;
                        break;
                    }
            }
        }
        out = crt::JoinPath(out, part);
    }
    // Empty parts were skipped above, so a trailing slash has to be put back here.
    if (path.size() > 1 && path.back() == '/' && !out.empty() && out.back() != '/') out += '/';
    return out;
}

bool IsSafeGamePath(const char* gamePath) {
    if (!gamePath || !*gamePath) return false;
    const std::string path = crt::ToForwardSlashes(gamePath);
    if (path[0] == '/') return false;
    // Drive letters ("C:") and the original's stream names ("a:b") alike.
    if (path.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Only a whole component of two dots is refused; "a..b" passes.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

FILE* OpenGameFile(const char* gamePath, const char* mode) {
    if (!gamePath || !mode) return nullptr;
    return fopen(ResolveGamePath(gamePath).c_str(), mode);
}

// fflush must come first: fsync sees only what has already left the stdio buffer.
bool FlushGameFile(FILE* file) {
    if (!file || fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

// A refused path returns before anything on disk is looked up.
GameFile OpenDataFile(const char* gamePath, const char* mode) {
    if (!IsSafeGamePath(gamePath)) return GameFile();
    return GameFile(OpenGameFile(gamePath, mode));
}

}  // namespace platform
