// DirectDraw surface files, as every texture of the game is read.
#include "tests/fuzz/TextureInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzsupport::FuzzTexture("fuzz.dds", data, size);
}
