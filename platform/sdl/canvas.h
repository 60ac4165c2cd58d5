// A 32-bit ARGB picture to draw the layer's own windows into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::sdl {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_((size_t)width * height, 0) {}
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    uint32_t At(int x, int y) const { return pixels_[(size_t)y * width_ + x]; }

    void Fill(const Rect& r, uint32_t colour);
    void Frame(const Rect& r, uint32_t colour);
    // Raised (or sunken) edge of the classic dialog look.
    void Bevel(const Rect& r, bool raised);
    // Text in the bitmap font, each font pixel a scale x scale block; the
    // character at underlineIndex (if any) is underlined.
    void Text(int x, int y, const std::string& text, uint32_t colour, int scale, int underlineIndex = -1);
    static int TextWidth(const std::string& text, int scale);

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
};

}  // namespace platform::sdl
