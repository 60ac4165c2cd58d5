// Deterministic randomness for the data set: the same seed gives the same
// numbers on every run. Everything is integer hashing of the seed and the
// lattice point; no C library generator, no clock.
//
//   datagen::Rng rng(42);                 // a stream of numbers
//   float r = rng.Range(0.5f, 2.0f);
//   float h = datagen::Fbm(7, x / 32.0f, y / 32.0f, {.octaves = 5, .period = 8});
//
// Noise coordinates are in lattice cells. With period P > 0 the noise repeats
// every P cells on both axes, so an image of S pixels sampled at x * P / S
// tiles seamlessly; Fbm doubles the period with each octave, so it tiles too.
#pragma once

#include <cstdint>

namespace datagen {

class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint32_t Next();                  // 32 random bits
    float Unit();                     // [0, 1)
    float Range(float lo, float hi);  // [lo, hi)
    int Int(int lo, int hi);          // lo..hi, both included
    bool Chance(float p) { return Unit() < p; }

private:
    uint64_t state_;
};

// A well-mixed 32-bit value of a seed and a lattice point.
uint32_t Hash(uint32_t seed, int x, int y);
// The same as a float in [0, 1).
float Hash01(uint32_t seed, int x, int y);

// Smoothly interpolated lattice values, in [0, 1].
float ValueNoise(uint32_t seed, float x, float y, int period = 0);

struct FbmOptions {
    int octaves = 4;
    float gain = 0.5f;  // amplitude factor per octave (frequency doubles)
    int period = 0;     // of the first octave; 0 for no tiling
};
// Sum of octaves of value noise, normalised to [0, 1].
float Fbm(uint32_t seed, float x, float y, const FbmOptions& options = {});

// Cellular noise: one jittered feature point per lattice cell.
struct CellSample {
    float f1 = 0;     // distance to the nearest feature point
    float f2 = 0;     // distance to the second nearest
    uint32_t id = 0;  // hash of the nearest point's cell, the same across a tiling period
};
CellSample Cells(uint32_t seed, float x, float y, int period = 0);

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
inline float SmoothStep(float edge0, float edge1, float x) {
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

}  // namespace datagen
