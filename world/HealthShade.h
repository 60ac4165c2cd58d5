// The colour of a health bar: green at full health, yellow at half, red near
// none. Both the selection boxes over the world and the panel's thumbnails
// use it, so the two always agree.
#pragma once

#include <algorithm>

struct HealthShade {
    int red;
    int green;
};

// health / hp held to 0 .. 1; a type of no hit points counts as empty, so a
// bad unit file can give neither an endless bar nor a colour past the byte.
inline float HealthFraction(int health, int hp) {
    if (hp <= 0) return 0.0f;
    return std::clamp(static_cast<float>(health) / static_cast<float>(hp), 0.0f, 1.0f);
}

// Red is full below half, green above half; at exactly half both are.
inline HealthShade HealthShadeOf(float f) {
    const int red = f < 0.5f ? 255 : static_cast<int>((1.0f - f) * 510.0f);
    const int green = f > 0.5f ? 255 : static_cast<int>(f * 510.0f);
    return HealthShade{std::clamp(red, 0, 255), std::clamp(green, 0, 255)};
}
