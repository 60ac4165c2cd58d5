/*
 * Paints the terrain's ground tiles and the water tile from seeded noise and writes them as DDS
 * files. Each painter gives Paint a function that colours one pixel: base colours varied by smooth
 * noise, then features such as pebbles, cracks or veins, and on the ground tiles per-pixel grain.
 * GenerateGroundTextures writes the list first, then one texture per type in the same order, then
 * the water.
 */
#include "tools/datagen/GroundTextures.h"

#include "tools/datagen/Colour.h"
#include "tools/datagen/Noise.h"

#include <cmath>
#include <functional>

namespace datagen {

namespace {

constexpr float kTwoPi = 6.2831853f;

Rgb C(int r, int g, int b) { return RgbBytes(r, g, b); }

// Paints a square tile: the function gets u, v in [0, 1) and the pixel.
// Noise sampled at u * P with period P (an integer) makes the tile seamless.
Image Paint(const std::function<Rgb(float u, float v, int x, int y)>& shade) {
    const int n = kGroundTextureSize;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Dividing by n, not n - 1, keeps u and v at or below 255 / 256, so the last column
            // does not repeat the first when tiles meet.
            const Rgb c = shade(static_cast<float>(x) / n, static_cast<float>(y) / n, x, y);
            img.At(x, y) = ToArgb(c);
        }
    return img;
}

// The scale and the wrap length must be the same whole number, or opposite edges would not match.
// Period 4 makes base cells 64 pixels wide, period 32 makes them 8.
float Tiled(uint32_t seed, float u, float v, int period, int octaves, float gain = 0.5f) {
    return Fbm(seed, u * period, v * period, {.octaves = octaves, .gain = gain, .period = period});
}

// Per-pixel grain, repeating with the tile.
float Grain(uint32_t seed, int x, int y) { return Hash01(seed, x % kGroundTextureSize, y % kGroundTextureSize); }

Image Grass() {
    return Paint([](float u, float v, int x, int y) {
        const float patches = Tiled(101, u, v, 4, 6, 0.55f);
        const float dry = Tiled(102, u, v, 3, 6, 0.65f);
        const float detail = Tiled(103, u, v, 32, 3);
        Rgb c = Mix(C(46, 88, 28), C(98, 150, 54), patches);
        // Squaring keeps the dry tint faint except at high noise: 0.5 blends in 0.15, 1.0 blends
        // in 0.6.
        c = Mix(c, C(138, 136, 64), dry * dry * 0.6f);
        // Blades: bright and dark single pixels over the fine detail.
        const float blade = Grain(104, x, y);
        const float k = 0.78f + 0.34f * detail + (blade > 0.9f ? 0.12f : blade < 0.1f ? -0.14f : 0.0f);
        return Scaled(c, k);
    });
}

Image Dirt() {
    return Paint([](float u, float v, int x, int y) {
        const float body = Tiled(201, u, v, 4, 6, 0.6f);
        Rgb c = Mix(C(76, 54, 36), C(122, 90, 60), body);
        // Pebbles of varied size in some of the cells, scattered more where the soil is coarse.
        const CellSample s = Cells(202, u * 24, v * 24, 24);
        // Different parts of the id make the choices: bits 8 to 15 the pebble's size, the low byte
        // its shade, divisibility by 3 whether there is one. Size runs from 0.1 to 0.3 of a cell,
        // and a cell is about 10.7 pixels wide.
        const float size = 0.1f + 0.2f * (static_cast<float>((s.id >> 8) & 0xFF) / 255.0f);
        if ((s.id % 3) == 0 && s.f1 < size && body > 0.35f) {
            const float shade = 0.7f + 0.4f * (static_cast<float>(s.id & 0xFF) / 255.0f);
            c = Mix(c, Scaled(C(150, 132, 108), shade), SmoothStep(size, size * 0.6f, s.f1));
        }
        return Scaled(c, 0.9f + 0.2f * Grain(203, x, y));
    });
}

Image Sand() {
    return Paint([](float u, float v, int x, int y) {
        const float body = Tiled(301, u, v, 3, 5);
        Rgb c = Mix(C(182, 156, 108), C(218, 196, 146), body);
        // Wind ripples: whole waves across the tile, bent by noise.
        const float warp = Tiled(302, u, v, 4, 3);
        // The factors 7 and 2 must stay whole numbers; a fraction would leave the wave out of step
        // at the tile's edge.
        const float ripple = std::sin(kTwoPi * (u * 7 + v * 2) + warp * 5.0f);
        return Scaled(c, 0.95f + 0.05f * ripple + 0.1f * (Grain(303, x, y) - 0.5f));
    });
}

Image Rock() {
    return Paint([](float u, float v, int x, int y) {
        const float body = Tiled(401, u, v, 4, 6, 0.6f);
        Rgb c = Mix(C(84, 80, 78), C(142, 136, 128), body);
        const float strata = std::sin(kTwoPi * v * 5 + Tiled(402, u, v, 3, 4) * 6.0f);
        c = Scaled(c, 0.93f + 0.07f * strata);
        // Cracks along the borders of large cells.
        const CellSample s = Cells(403, u * 6, v * 6, 6);
        // f2 - f1 falls to 0 on the border between two cells, so the first factor draws the lines;
        // the second breaks them up, leaving none where its noise is below 0.4.
        const float crack = (1.0f - SmoothStep(0.0f, 0.05f, s.f2 - s.f1)) * SmoothStep(0.4f, 0.65f, Tiled(405, u, v, 4, 4));
        c = Scaled(c, 1.0f - 0.5f * crack);
        return Scaled(c, 0.92f + 0.16f * Grain(404, x, y));
    });
}

// The Energium ground: dark stone split into crystal facets whose cores glow
// and whose edges shine, with bright veins winding between them.
Image Energium() {
    return Paint([](float u, float v, int x, int y) {
        const Rgb stone = Scaled(C(34, 28, 48), 0.7f + 0.6f * Tiled(601, u, v, 4, 5));
        const CellSample s = Cells(602, u * 7, v * 7, 7);
        const float facet = 0.35f + 0.65f * (static_cast<float>(s.id & 0xFF) / 255.0f);
        const float core = SmoothStep(0.05f, 0.45f, s.f2 - s.f1);
        const float edge = 1.0f - SmoothStep(0.0f, 0.07f, s.f2 - s.f1);
        Rgb c = Mix(stone, Scaled(C(30, 190, 160), facet), 0.35f + 0.5f * core);
        c = Add(c, Scaled(C(150, 255, 225), edge * 0.6f));
        const float n = Tiled(603, u, v, 3, 5);
        // The base peaks at 1 where n is 0.5, so veins follow that contour of the noise. The tenth
        // power thins them: n = 0.45 leaves about 0.35, n = 0.4 about 0.11.
        const float vein = std::pow(1.0f - std::fabs(2.0f * n - 1.0f), 10.0f);
        c = Add(c, Scaled(C(170, 255, 120), vein * 0.8f));
        return Scaled(c, 0.94f + 0.12f * Grain(604, x, y));
    });
}

}  // namespace

std::string GroundTexturePath(GroundType type) {
    // The count is not a type and has no entry in the name table, so it must not reach the lookup.
    if (type >= GROUND_TYPE_COUNT) return "";
    return std::string("data\\Textures\\") + GROUND_TYPE_NAMES[type] + ".dds";
}

std::string GroundTextureList() {
    std::string text = std::to_string(GROUND_TYPE_COUNT) + "\n";
    for (int t = 0; t < GROUND_TYPE_COUNT; ++t) text += GroundTexturePath(static_cast<GroundType>(t)) + "\n";
    return text;
}

Image MakeGroundTexture(GroundType type) {
    switch (type) {
        case GROUND_SAND: return Sand();
        case GROUND_GRASS: return Grass();
        case GROUND_DIRT: return Dirt();
        case GROUND_ROCK: return Rock();
        case GROUND_ENERGIUM: return Energium();
        default: return Image();
    }
}

Image MakeWaterTexture() {
    return Paint([](float u, float v, int, int) {
        // Broad swells first: on small maps only a corner of the tile shows.
        const float swell = Tiled(701, u, v, 2, 6, 0.55f);
        Rgb c = Mix(C(38, 82, 128), C(66, 120, 164), swell);
        const float warp = Tiled(702, u, v, 4, 3);
        // Shifting both coordinates by noise bends the cell borders; the shift itself tiles, so
        // the wrap at 8 still holds.
        const CellSample s = Cells(703, u * 8 + warp * 0.6f, v * 8 + warp * 0.6f, 8);
        const float caustic = (1.0f - SmoothStep(0.0f, 0.16f, s.f2 - s.f1)) * Tiled(704, u, v, 4, 4);
        c = Add(c, Scaled(C(60, 90, 100), caustic * 0.35f));
        return c;
    });
}

bool GenerateGroundTextures(const Output& out) {
    bool ok = out.WriteText(kGroundTextureListPath, GroundTextureList());
    for (int t = 0; t < GROUND_TYPE_COUNT; ++t) {
        const auto type = static_cast<GroundType>(t);
        // The call stands left of && so that a failed file does not stop the later ones; the
        // result still reports the failure.
        ok = WriteDds(out, GroundTexturePath(type), MakeGroundTexture(type), DdsFormat::R5G6B5) && ok;
    }
    return WriteDds(out, kWaterTexturePath, MakeWaterTexture(), DdsFormat::R5G6B5) && ok;
}

DATAGEN_GENERATOR("ground", GenerateGroundTextures);

}  // namespace datagen
