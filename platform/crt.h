// C runtime services whose behaviour the game's numbers depend on, and the
// opening of game paths (Windows-style, matched without regard to case).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The original platform's generator: 15 bits, state kept per thread, seed 1
// by default. These definitions replace the C library's for the whole program.
#undef RAND_MAX
#define RAND_MAX 0x7fff
extern "C" int rand(void) noexcept;
extern "C" void srand(unsigned int seed) noexcept;

namespace platform {

// Maps a game path ("data\Maps\One.lev") to a path on this system: backslashes
// become slashes and each component that exists is matched without regard to
// case; missing components keep the case given (so files can be created).
std::string ResolveGamePath(const char* gamePath);

// True when the path is relative and has no ".." component, so that it stays
// inside the game's folder. File names read from data or saved games go
// through this before they are opened.
bool IsSafeGamePath(const char* gamePath);

// fopen of a game path after ResolveGamePath.
FILE* OpenGameFile(const char* gamePath, const char* mode);

// Writes out what the stream holds and has the system put it on the disk, so
// that a file renamed over another afterwards survives a crash whole. False
// when either step fails (a full disk).
bool FlushGameFile(FILE* file);

struct GameFileCloser {
    void operator()(FILE* file) const noexcept {
        if (file) std::fclose(file);
    }
};
using GameFile = std::unique_ptr<FILE, GameFileCloser>;

// The one door for names read from data or saved games: a name that would
// leave the game's folders (IsSafeGamePath) is refused with an empty handle;
// otherwise the resolved path is opened and closes itself.
GameFile OpenDataFile(const char* gamePath, const char* mode);

}  // namespace platform
