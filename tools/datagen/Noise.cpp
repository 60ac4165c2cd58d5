/*
 * Turns seeds and lattice points into repeatable random values by mixing 64-bit integers. The
 * stream generator mixes a counter, while the noise functions hash lattice corners or cells, so
 * they keep no state and may be called in any order. Tiling comes from wrapping lattice
 * coordinates before they are hashed.
 */
#include "tools/datagen/Noise.h"

#include <cmath>

namespace datagen {

namespace {

uint64_t Mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Brings negative cells into range too: with period 4, -1 becomes 3. A period of 0 or less leaves
// the coordinate alone.
int Wrap(int v, int period) {
    if (period <= 0) return v;
    const int m = v % period;
    return m < 0 ? m + period : m;
}

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without visible creases.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

uint32_t Rng::Next() {
    state_ += 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(Mix64(state_) >> 32);
}

// Keeps 24 bits, which a float holds exactly, so the largest result is 16777215/16777216 and never
// rounds up to 1.
float Rng::Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

int Rng::Int(int lo, int hi) {
    // Returns without drawing a number, so the stream does not advance.
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Scales 32 bits onto the span: for 1..6, a draw of 0x80000000 gives 3 and the result 4.
    return static_cast<int>(lo + static_cast<int64_t>((Next() * span) >> 32));
}

uint32_t Hash(uint32_t seed, int x, int y) {
    // Going through uint32_t stops a negative y from spreading its sign bits over x.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    return static_cast<uint32_t>(Mix64(key ^ Mix64(seed + 0x9E3779B97F4A7C15ull)) >> 32);
}

float Hash01(uint32_t seed, int x, int y) { return static_cast<float>(Hash(seed, x, y) >> 8) * (1.0f / 16777216.0f); }

float ValueNoise(uint32_t seed, float x, float y, int period) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = Fade(x - fx), ty = Fade(y - fy);
    const int x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
    const int y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
    const float top = Lerp(Hash01(seed, x0, y0), Hash01(seed, x1, y0), tx);
    const float bottom = Lerp(Hash01(seed, x0, y1), Hash01(seed, x1, y1), tx);
    return Lerp(top, bottom, ty);
}

float Fbm(uint32_t seed, float x, float y, const FbmOptions& o) {
    float sum = 0, norm = 0, amplitude = 1, scale = 1;
    int period = o.period;
    for (int k = 0; k < o.octaves; ++k) {
        sum += amplitude * ValueNoise(seed + 1013u * static_cast<uint32_t>(k), x * scale, y * scale, period);
        norm += amplitude;
        amplitude *= o.gain;
        scale *= 2;
        period *= 2;
    }
    return norm > 0 ? sum / norm : 0;
}

CellSample Cells(uint32_t seed, float x, float y, int period) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    CellSample s;
    s.f1 = s.f2 = 1e9f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            const int wx = Wrap(cx, period), wy = Wrap(cy, period);
            const uint32_t h = Hash(seed, wx, wy);
            // The position uses the unwrapped cell and the hash the wrapped one, so distances stay
            // right across a tile's edge.
            const float px = cx + static_cast<float>(h & 0xFFFF) / 65536.0f;
            const float py = cy + static_cast<float>(h >> 16) / 65536.0f;
            const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < s.f1) {
                s.f2 = s.f1;
                s.f1 = d;
                s.id = h;
            } else if (d < s.f2) {
                s.f2 = d;
            }
        }
    return s;
}

}  // namespace datagen
