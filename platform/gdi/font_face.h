// A realised font: a FreeType face at one pixel size, with the metrics GDI
// reports for it and a cache of rendered glyphs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

struct FontRequest {
    int height = 0;  // LOGFONT meaning: < 0 character height, > 0 cell height, 0 default
    int width = 0;
    int weight = 0;
    bool italic = false;
    int quality = 0;
    int pitchAndFamily = 0;
    std::string face;  // family name, or an absolute font file path
};

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 0;
    bool italic = false;
    bool fixedPitch = false;
    int height() const { return ascent + descent; }
};

struct GlyphImage {
    bool exists = false;  // the face has a glyph for the character
    uint32_t index = 0;   // the face's glyph number (0: its missing-glyph shape)
    int advance = 0;      // pixels
    int left = 0;         // from the pen to the bitmap's left column
    int top = 0;          // from the baseline up to the bitmap's top row
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;  // width x rows, 0..255
};

class FontFace {
public:
    // Null when no face can be found or the file cannot be read.
    static std::unique_ptr<FontFace> Open(const FontRequest& request);
    ~FontFace();

    const FontMetrics& Metrics() const { return metrics_; }
    const GlyphImage& Glyph(uint32_t codepoint);

private:
    struct Impl;
    FontFace() = default;
    std::unique_ptr<Impl> impl_;
    FontMetrics metrics_;
    std::unordered_map<uint32_t, GlyphImage> glyphs_;
};

}  // namespace platform::gdi
