// Helpers shared by the path, file-search and search-path code.
#pragma once

#include <string>
#include <vector>

namespace platform::crt {

inline char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }
inline char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
bool EqualNoCase(const std::string& a, const std::string& b);
// The names in a folder ("" is the working directory), without "." and "..",
// in a fixed order (by upper-case name).
std::vector<std::string> ListFolder(const std::string& folder);
std::string JoinPath(const std::string& folder, const std::string& name);
std::string ToForwardSlashes(const char* path);

}  // namespace platform::crt
