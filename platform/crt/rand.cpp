// The original platform's generator, which the game's numbers depend on;
// these definitions take the place of the C library's. Both live in one file
// so that the linker takes them together.
#include "platform/crt.h"

#include <cstdint>

namespace {
thread_local uint32_t randomState = 1;
}

extern "C" int rand(void) noexcept {
    randomState = randomState * 214013u + 2531011u;
    return (int)((randomState >> 16) & 0x7FFF);
}

extern "C" void srand(unsigned int seed) noexcept { randomState = seed; }
