// Reading whole game files (Windows-style paths, any letter case).
#pragma once

#include <vector>

namespace platform::d3dx {

// False when the file cannot be opened or read, or is too large to be one of ours.
bool ReadGameFile(const char* gamePath, std::vector<unsigned char>* bytes);

}  // namespace platform::d3dx
