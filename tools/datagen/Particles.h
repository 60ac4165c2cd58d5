// What the particle effects draw with.
#pragma once

#include "tools/datagen/DataSet.h"
#include "tools/datagen/Dds.h"

namespace datagen {

inline constexpr const char* kParticleTexturePath = "data\\GFX\\Part.dds";

// A soft round glow, 64 x 64, A8R8G8B8: white, with alpha 255 at the centre
// falling smoothly to 0 at the rim (and 0 along every edge texel). The effect
// takes its colour from the vertices and multiplies its opacity by this alpha.
Image MakeParticleTexture();

bool GenerateParticleTexture(const Output& out);

}  // namespace datagen
