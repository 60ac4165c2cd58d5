// Bitmaps, through the same texture loader as DDS files.
#include "tests/fuzz/TextureInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzsupport::FuzzTexture("fuzz.bmp", data, size);
}
