// Colours being composed in floating point (0..1 a channel) before they go
// into an Image.
#pragma once

#include "tools/datagen/Dds.h"
#include "tools/datagen/Noise.h"

namespace datagen {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb RgbBytes(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }
inline Rgb Mix(const Rgb& a, const Rgb& b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)}; }
inline Rgb Scaled(const Rgb& a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb Add(const Rgb& a, const Rgb& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
// Rounded and clamped to 0xAARRGGBB.
inline uint32_t ToArgb(const Rgb& c, float alpha = 1.0f) { return ArgbF(alpha, c.r, c.g, c.b); }

}  // namespace datagen
