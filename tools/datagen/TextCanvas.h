// Text rasterised with the platform's GDI calls, read back as coverage: the
// tool draws white on black into a DIB section and takes one channel.
#pragma once

#include "platform/gdi.h"

#include <cstdint>
#include <string>

namespace datagen {

// Fixed font files, so that the data set does not depend on font matching.
inline constexpr const char* kSansBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kMonoBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

class TextCanvas {
public:
    TextCanvas(int width, int height);
    ~TextCanvas();
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    // False until a font is set, and when the font cannot be made.
    bool Ready() const { return font_ != nullptr && bits_ != nullptr; }
    // lfHeight meaning: negative = character height in pixels.
    bool SetFont(const char* face, int height, int weight);

    SIZE Extent(const std::string& text) const;
    TEXTMETRIC Metrics() const;
    bool HasGlyph(unsigned char c) const;

    void Clear();
    // Draws with the top of the text cell at y.
    void Draw(int x, int y, const std::string& text);
    uint8_t Coverage(int x, int y) const;
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    uint32_t* bits_ = nullptr;
};

}  // namespace datagen
