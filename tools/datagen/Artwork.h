// The front end's pictures: the title splash and the glyph grid of the
// loading screen's text.
#pragma once

#include "tools/datagen/DataSet.h"
#include "tools/datagen/Dds.h"

namespace datagen {

inline constexpr const char* kSplashPath = "data\\artwork\\splash1.dds";
inline constexpr const char* kFontPath = "data\\artwork\\font1.dds";

// 512 x 256 (drawn into a 2:1 rectangle), A8R8G8B8, opaque.
Image MakeSplash();

// The glyph grid: 16 x 8 cells of 16 x 16 texels (256 x 128), characters 32 to
// 159 in order, 16 to a row. Glyphs are white, alpha = coverage; each glyph's
// ink is centred across its cell on a baseline shared by all cells, and stays
// inside the cell's inner 14 x 14 texels so that filtering at the cell edges
// never picks up a neighbour.
inline constexpr int kFontCell = 16;
inline constexpr int kFontColumns = 16;
inline constexpr int kFontRows = 8;
inline constexpr int kFontFirstChar = 32;
inline constexpr int kFontMargin = 1;  // empty texels along each side of a cell
Image MakeFontGrid();

// Writes both files (A8R8G8B8 with their mip chains).
bool GenerateArtwork(const Output& out);

}  // namespace datagen
