// SearchPath: a file looked for in the folders given (or the working
// directory, then the program's own folder), found as game paths are.
#include "platform/crt.h"
#include "platform/crt/gamepath_internal.h"
#include "platform/win32.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the text is built from the returned count; an error or an
    // empty result gives an empty folder name.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, (size_t)n);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    std::string out = cwd;
    std::string rest = path;
    while (rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
    // A leading "./" is stripped first, so that "./data/a.txt" in /home/g is handed on as
    // "/home/g" and "data/a.txt".
    return platform::crt::JoinPath(out, rest);
}

}  // namespace

DWORD SearchPath(LPCSTR path, LPCSTR fileName, LPCSTR extension, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = platform::crt::ToForwardSlashes(fileName);
    const size_t lastSlash = name.rfind('/');
    const std::string lastPart = lastSlash == std::string::npos ? name : name.substr(lastSlash + 1);
    // Only the last part is searched for a dot: "maps.v2/level" with ".map" becomes
    // "maps.v2/level.map", while "level.dat" keeps its name.
    if (extension && lastPart.find('.') == std::string::npos) name += extension;

    std::vector<std::string> folders;
    if (name[0] == '/') {
        // An absolute name is not joined to any folder; the empty entry makes the loop below use
        // the name as it stands.
        folders.push_back("");
    } else if (path) {
        const std::string list = path;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            // Empty entries are skipped, so "a;;b" gives a and b. An empty list gives no folders
            // and ends in ERROR_FILE_NOT_FOUND.
            if (end > start) folders.push_back(platform::crt::ToForwardSlashes(list.substr(start, end - start).c_str()));
            start = end + 1;
        }
    } else {
        folders.push_back(".");
        folders.push_back(ProgramFolder());
    }
    for (const std::string& folder : folders) {
        const std::string candidate = folder.empty() ? name : platform::crt::JoinPath(folder, name);
        const std::string resolved = platform::ResolveGamePath(candidate.c_str());
        struct stat st;
        if (resolved.empty() || stat(resolved.c_str(), &st) != 0) continue;
        const std::string full = Absolute(resolved);
        // The size returned here counts the terminator, the one returned on success does not: a
        // 10-character path with bufferLength 10 returns 11 and writes nothing.
        if (full.size() >= bufferLength || !buffer) return (DWORD)full.size() + 1;
        memcpy(buffer, full.c_str(), full.size() + 1);
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the file part is then the
        // whole text.
        if (filePart) *filePart = buffer + (full.rfind('/') + 1);
        return (DWORD)full.size();
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}
