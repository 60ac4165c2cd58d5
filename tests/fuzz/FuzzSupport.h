// What the fuzz targets share: the input written where a reader that takes a
// file name finds it, a game folder over the generated data set, the game's
// display manager with a device on the null renderer, and a log that goes
// nowhere.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//       fuzzsupport::Setup();
//       fuzzsupport::WriteInput("data\\maps\\fuzz.lev", data, size);
//       ...feed the reader, use what loaded a little...
//       return 0;
//   }
//
// Each target runs in a working folder of its own (ctest's for the replay,
// scripts/fuzz.sh's for libFuzzer), so the files written here never collide.
#pragma once

#include "engine/D3DClass.h"
#include "platform/d3d8.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// Once per process: the log opened on /dev/null (so that its formatting runs;
// $TESS_FUZZ_LOG names a file instead, to see what a target does),
// SDL's offscreen and dummy drivers unless set, and the working folder made a
// game folder: data/ and each of its folders real, every file in them a link
// into the data set ($TESS_DATA_DIR, else the build's), so that an input can be
// written beside the real files without touching them.
void Setup();

// Writes the bytes to a game path (backslashes or slashes, relative to the
// working folder), making its folder when missing and replacing whatever link
// or file stood there.
void WriteInput(const std::string& gamePath, const uint8_t* data, size_t size);

// The bytes as a string, for readers that parse text held in memory.
std::string Text(const uint8_t* data, size_t size);

// The display manager with a windowed device on adapter 0 (one 1024 x 768
// adapter, the null renderer), made on first use and kept for the process.
D3DClass* D3D();
// Its device; null when none could be made.
IDirect3DDevice8* Device();

}  // namespace fuzzsupport
