// The generated maps: a .lev file (header, light, terrain quadtree) and a
// .col colour map each, under "data\maps\". Terrain is made from noise: hills,
// water basins (world z points down, so a vertex above height 0 lies under
// water), flat dry start areas and Energium fields.
#pragma once

#include "tools/datagen/DataSet.h"

#include <cstdint>
#include <string>
#include <vector>

class GameLevelBase;

namespace datagen {

// A round area of a map, in tiles.
struct MapSite {
    int x;
    int y;
    int radius;
};

struct MapDescription {
    std::string name;  // "data\maps\" + name + ".lev" / ".col"
    uint32_t key;
    uint8_t log2MapSize;
    uint8_t log2LeafSize;
    float vertexSpacing;
    float textureScale;
    uint32_t seed;
    std::vector<MapSite> starts;    // flat dry ground for a base
    std::vector<MapSite> energium;  // Energium ground
    std::vector<MapSite> basins;    // water
    int MapSize() const { return 1 << log2MapSize; }
};

// The maps of the data set: "small" (64 x 64 tiles) and "large" (256 x 256).
const std::vector<MapDescription>& GeneratedMaps();

// Heights (world z, down) and ground types of the (size + 1)^2 vertices of a
// map, row-major.
struct MapTerrain {
    int size = 0;
    std::vector<float> z;
    std::vector<uint8_t> ground;
    float Z(int x, int y) const { return z[static_cast<size_t>(y) * (size + 1) + x]; }
    uint8_t Ground(int x, int y) const { return ground[static_cast<size_t>(y) * (size + 1) + x]; }
};
MapTerrain MakeTerrain(const MapDescription& map);

// Fills an initialised level's tree with the terrain: leaves quantise the
// heights per leaf, sample every level and carry each level's error.
void BuildTree(GameLevelBase& level, const MapTerrain& terrain);

bool WriteMap(const Output& out, const MapDescription& map);

}  // namespace datagen
