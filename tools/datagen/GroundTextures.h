// The terrain's ground textures with their list file, and the water texture.
//
// The list names one texture per ground type of GroundTypes.h, in that order;
// the last is the Energium ground.
#pragma once

#include "tools/datagen/DataSet.h"
#include "tools/datagen/Dds.h"
#include "tools/datagen/GroundTypes.h"

#include <string>

namespace datagen {

inline constexpr const char* kGroundTextureListPath = "data\\Textures\\Game Textures.dat";
inline constexpr const char* kWaterTexturePath = "data\\textures\\water.dds";
inline constexpr int kGroundTextureSize = 256;

// The game path of a ground type's texture, as the list names it
// ("data\Textures\grass.dds").
std::string GroundTexturePath(GroundType type);
// The list file's text: the count, then one path a line.
std::string GroundTextureList();

// Tileable 256 x 256 pictures; written as R5G6B5 with mip chains (the terrain
// takes its alpha from the vertices, not the texture).
Image MakeGroundTexture(GroundType type);
// Tileable water, 256 x 256, R5G6B5 with mips: a mid-blue that the water pass
// doubles against the light's colour; no alpha (the blend's comes from the vertices).
Image MakeWaterTexture();

bool GenerateGroundTextures(const Output& out);

}  // namespace datagen
