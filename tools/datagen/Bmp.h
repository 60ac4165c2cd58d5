// Windows bitmap files for the data set: 24-bit, bottom row first, each row
// padded to four bytes, as the game's picture buttons read them.
#pragma once

#include "tools/datagen/DataSet.h"
#include "tools/datagen/Dds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// The image's alpha is dropped.
std::vector<uint8_t> EncodeBmp(const Image& image);
bool WriteBmp(const Output& out, const std::string& gamePath, const Image& image);

}  // namespace datagen
