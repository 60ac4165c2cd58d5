// A small bitmap font of our own: 5 x 8 cells (7 rows above the base line,
// one for descenders), printable ASCII.
#pragma once

namespace platform::sdl {

constexpr int glyphWidth = 5;
constexpr int glyphHeight = 8;

// Eight rows of five characters, '#' for ink; characters outside printable
// ASCII get the question mark's rows.
const char* const* GlyphRows(char c);

}  // namespace platform::sdl
