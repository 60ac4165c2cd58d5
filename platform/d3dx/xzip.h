// Compressed .X files ("tzip", "bzip"): MSZIP blocks of deflate data, each
// using the block before it as its dictionary.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::d3dx {

bool IsCompressedX(const std::vector<uint8_t>& file);
// The same file uncompressed ("txt " or "bin "); false for damaged data.
bool ExpandCompressedX(const std::vector<uint8_t>& file, std::vector<uint8_t>* expanded);

}  // namespace platform::d3dx
