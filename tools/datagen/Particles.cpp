/*
 * Builds the glow texture texel by texel in memory and writes it out as a DDS file through the
 * registered generator.
 */
#include "tools/datagen/Particles.h"

#include <algorithm>
#include <cmath>

namespace datagen {

Image MakeParticleTexture() {
    constexpr int kSize = 64;
    // The radius is 31.5, the distance from the centre to the middle of an edge texel, so r
    // reaches 1 there and alpha is 0.
    constexpr float kCentre = kSize / 2.0f, kRadius = kSize / 2.0f - 0.5f;
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = x + 0.5f - kCentre, dy = y + 0.5f - kCentre;
            const float r = std::sqrt(dx * dx + dy * dy) / kRadius;
            const float fall = std::max(0.0f, 1.0f - r * r);
            img.At(x, y) = ArgbF(fall * fall, 1, 1, 1);
        }
    return img;
}

bool GenerateParticleTexture(const Output& out) {
    return WriteDds(out, kParticleTexturePath, MakeParticleTexture(), DdsFormat::A8R8G8B8);
}

DATAGEN_GENERATOR("particles", GenerateParticleTexture);

}  // namespace datagen
