// The game's own cursor pictures (resources 102, 103, 104 and 107): an arrow
// with a mark of its own each, drawn here as pixel arrays.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::sdl {

struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;  // ARGB, top row first
};

// False for resource numbers that are not cursors of ours.
bool MakeCursorImage(int resource, CursorImage* image);

}  // namespace platform::sdl
