/*
 * Draws filled rectangles, frames, bevels and bitmap text into a pixel buffer. Everything goes
 * through Fill, which does the clipping, so shapes may hang over the edges.
 */
#include "platform/sdl/canvas.h"

#include "platform/sdl/bitmapfont.h"

#include <algorithm>

namespace platform::sdl {

// Clipping leaves an empty range for rectangles wholly outside: x = -2 with w = 5 fills columns 0
// to 2.
void Canvas::Fill(const Rect& r, uint32_t colour) {
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    const int x1 = std::min(width_, r.x + r.w), y1 = std::min(height_, r.y + r.h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) pixels_[(size_t)y * width_ + x] = colour;
}

void Canvas::Frame(const Rect& r, uint32_t colour) {
    Fill(Rect{r.x, r.y, r.w, 1}, colour);
    Fill(Rect{r.x, r.y + r.h - 1, r.w, 1}, colour);
    Fill(Rect{r.x, r.y, 1, r.h}, colour);
    Fill(Rect{r.x + r.w - 1, r.y, 1, r.h}, colour);
}

void Canvas::Bevel(const Rect& r, bool raised) {
    const uint32_t light = 0xFFFFFFFF, dark = 0xFF808080, darker = 0xFF404040;
    const uint32_t topLeft = raised ? light : dark, bottomRight = raised ? darker : light;
    Fill(Rect{r.x, r.y, r.w, 1}, topLeft);
    Fill(Rect{r.x, r.y, 1, r.h}, topLeft);
    // Drawn last, the bottom and right edges own the corners they share with the others.
    Fill(Rect{r.x, r.y + r.h - 1, r.w, 1}, bottomRight);
    Fill(Rect{r.x + r.w - 1, r.y, 1, r.h}, bottomRight);
}

// The gap after the last character is included: two characters at scale 2 give 24.
int Canvas::TextWidth(const std::string& text, int scale) { return (int)text.size() * (glyphWidth + 1) * scale; }

void Canvas::Text(int x, int y, const std::string& text, uint32_t colour, int scale, int underlineIndex) {
    for (size_t i = 0; i < text.size(); ++i) {
        const int cellX = x + (int)i * (glyphWidth + 1) * scale;
        const char* const* rows = GlyphRows(text[i]);
        for (int row = 0; row < glyphHeight; ++row)
            for (int col = 0; col < glyphWidth; ++col)
                if (rows[row][col] == '#') Fill(Rect{cellX + col * scale, y + row * scale, scale, scale}, colour);
        // The underline sits just below the cell, so underlined text needs glyphHeight + 1 rows.
        if ((int)i == underlineIndex) Fill(Rect{cellX, y + glyphHeight * scale, glyphWidth * scale, scale}, colour);
    }
}

}  // namespace platform::sdl
