// The ground types of every generated map: the ground bytes of the maps are
// these numbers, and the ground-texture list ("data\Textures\Game Textures.dat")
// names one texture per type in this order. The game takes the last type as
// the Energium (resource) ground.
#pragma once

#include <cstdint>

namespace datagen {

enum GroundType : uint8_t {
    GROUND_SAND = 0,  // beaches and the beds of water basins
    GROUND_GRASS,
    GROUND_DIRT,
    GROUND_ROCK,  // steep slopes and hill tops
    GROUND_ENERGIUM,
    GROUND_TYPE_COUNT
};
static_assert(GROUND_ENERGIUM == GROUND_TYPE_COUNT - 1, "Energium must be the last ground type");

// A short name per type, in list order, for the textures' file names.
inline constexpr const char* GROUND_TYPE_NAMES[GROUND_TYPE_COUNT] = {"sand", "grass", "dirt", "rock", "energium"};

}  // namespace datagen
