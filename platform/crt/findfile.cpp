// File search over a folder with a wildcard last component ("save\*.sav"),
// matched without regard to case; the folder is found as game paths are.
#include "platform/crt.h"
#include "platform/crt/filetime_internal.h"
#include "platform/crt/gamepath_internal.h"
#include "platform/crt/handles.h"
#include "platform/win32.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <mutex>

namespace platform::crt {

namespace {

// FindFirstFile fills the list once, so files added or deleted later do not change a running
// search. The mutex guards it when two threads step through the same handle.
struct FindObject : HandleObject {
    std::mutex mutex;
    std::deque<WIN32_FIND_DATA> rest;
};

bool WildcardMatch(const char* pattern, const char* name) {
    // Iterative match with one back-tracking point for the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && ToLowerAscii(*pattern) == ToLowerAscii(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Lets the last '*' take one more character and tries again. For "*ab" against "aab",
            // 'b' fails at the second 'a', so resume moves to index 1 and "ab" then matches. An
            // earlier '*' never needs revisiting, since the last one can absorb whatever it would
            // have.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == 0;
}

// A name without a dot gets a second try with one appended: "README" fails "*.*" but "README."
// passes. Names that already hold a dot are left out, or "a.b" would match "*.b.*".
bool MatchesPattern(const std::string& pattern, const std::string& name) {
    if (WildcardMatch(pattern.c_str(), name.c_str())) return true;
    // "*.*" and "name.*" also take names without an extension, as on the original.
    return pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
           name.find('.') == std::string::npos && WildcardMatch(pattern.c_str(), (name + ".").c_str());
}

bool FillRecord(const std::string& path, const std::string& name, WIN32_FIND_DATA* data) {
    struct stat st;
    // stat follows links, so a link is described by its target; a dangling one, or a file deleted
    // since the listing, returns false and the caller leaves it out.
    if (stat(path.c_str(), &st) != 0) return false;
    *data = WIN32_FIND_DATA{};
    if (S_ISDIR(st.st_mode)) data->dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR)) data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (data->dwFileAttributes == 0) data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = FileTimeOf(st.st_ctim);
    data->ftLastAccessTime = FileTimeOf(st.st_atim);
    data->ftLastWriteTime = FileTimeOf(st.st_mtim);
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
    data->nFileSizeHigh = (DWORD)(size >> 32);
    data->nFileSizeLow = (DWORD)size;
    // Fits because FindFirstFile has already skipped names of MAX_PATH or more; the extra byte is
    // the terminator.
    memcpy(data->cFileName, name.c_str(), name.size() + 1);
    return true;
}

}  // namespace

}  // namespace platform::crt

using namespace platform::crt;

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = ToForwardSlashes(pattern);
    const size_t slash = path.rfind('/');
    const std::string folderPart = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
    const std::string namePart = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = folderPart.empty() ? "" : platform::ResolveGamePath(folderPart.c_str());
    struct stat st;
    if (!folder.empty() && (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto object = std::make_shared<FindObject>();
    if (!namePart.empty()) {
        for (const std::string& name : ListFolder(folder)) {
            // A name the record cannot hold whole is not handed out cut short.
            if (name.size() >= MAX_PATH || !MatchesPattern(namePart, name)) continue;
            WIN32_FIND_DATA record;
            if (FillRecord(JoinPath(folder, name), name, &record)) object->rest.push_back(record);
        }
    }
    if (object->rest.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = object->rest.front();
    // No lock is needed yet: other threads can reach the object only after AddHandle.
    object->rest.pop_front();
    return AddHandle(object);
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data) {
    // The shared pointer keeps the search alive to the end of this call, even if another thread
    // closes the handle meanwhile.
    auto object = FindHandleOf<FindObject>(find);
    if (!object || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(object->mutex);
    if (object->rest.empty()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = object->rest.front();
    object->rest.pop_front();
    return TRUE;
}

BOOL FindClose(HANDLE find) { return CloseHandleOf<FindObject>(find); }
