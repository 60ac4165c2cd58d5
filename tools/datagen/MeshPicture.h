// Pictures of meshes drawn in software, for the types' thumbnails: a
// three-quarter view from the front left and above, flat shaded under one
// light, textured by the materials' images, anti-aliased.
#pragma once

#include "tools/datagen/Dds.h"
#include "tools/datagen/XFile.h"

#include <vector>

namespace datagen {

// textures[i] is the image of material i, or null for the material's colour
// alone. The mesh is fitted into the picture with a small margin.
Image DrawMeshPicture(const MeshData& mesh, const std::vector<const Image*>& textures, int size,
                      uint32_t background);

}  // namespace datagen
