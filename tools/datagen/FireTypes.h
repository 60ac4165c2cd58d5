// The weapons' shot kinds. Each name is the particle effect that a weapon's
// fire_type names in the unit definitions; the particle settings are written
// from the same list, so every shot has its effect.
#pragma once

#include <cstdint>

namespace datagen {

struct FireType {
    const char* name;
    uint32_t colour;  // ARGB of the shot's particles
};

inline constexpr FireType kFireTypes[] = {
    {"Laser", 0xFFFF4040},    // thin fast beam pulses
    {"Plasma", 0xFF60FF90},   // glowing green bolts
    {"Cannon", 0xFFFFD060},   // shell with a muzzle flash
    {"Missile", 0xFFE0E0FF},  // smoke trail
};

}  // namespace datagen
