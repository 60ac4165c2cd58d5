/*
 * Paints two pictures in code and writes them as DDS files. The splash is built on one
 * floating-point Canvas by four painters that run back to front, sky, planet, land, then title,
 * and blend over what is already there, so their order decides what hides what. The font grid goes
 * another way: glyphs are drawn one at a time on a TextCanvas, measured, and copied as alpha into
 * fixed cells. GenerateArtwork runs both and is registered on the last line, so GenerateAll
 * reaches it through the generator list.
 */
#include "tools/datagen/Artwork.h"

#include "tools/datagen/Colour.h"
#include "tools/datagen/Noise.h"
#include "tools/datagen/TextCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace datagen {

namespace {

// A picture being composed in floating point, 0..1 per channel.
struct Canvas {
    int width, height;
    std::vector<Rgb> px;
    Canvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h, Rgb{0, 0, 0}) {}
    // Unchecked: callers must stay inside the picture. Over is the clipped way in.
    Rgb& At(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
    // Blends c over the pixel and ignores positions outside the canvas, so a painter may spill
    // over the border, as the arms of a star's cross do at column 0. Alpha is clamped, so callers
    // may pass sums that leave 0..1.
    void Over(int x, int y, const Rgb& c, float alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        Rgb& p = At(x, y);
        p = Mix(p, c, Clamp01(alpha));
    }
};

using Mask = std::vector<float>;  // 0..1 per pixel

// Grows a mask: a pixel takes the largest value found within radius of it, which keeps the soft
// edges of the text soft.
Mask Dilate(const Mask& m, int w, int h, int radius) {
    Mask out(m.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    // The extra radius in the limit rounds the disc out. For radius 2 the limit is
                    // 6, so the offset (2, 1) with 5 is in and the corner (2, 2) with 8 is out.
                    if (dx * dx + dy * dy > radius * radius + radius) continue;
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    best = std::max(best, m[static_cast<size_t>(sy) * w + sx]);
                }
            out[static_cast<size_t>(y) * w + x] = best;
        }
    return out;
}

// Box blur, moved by (ox, oy).
Mask BlurShift(const Mask& m, int w, int h, int radius, int ox, int oy) {
    Mask out(m.size(), 0);
    // The divisor is the full window, 49 pixels for radius 3, even where part of it lies off the
    // picture. Missing pixels count as 0 and the mask fades towards the border.
    const float norm = 1.0f / static_cast<float>((2 * radius + 1) * (2 * radius + 1));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    // The offset is subtracted because this looks up the source of an output
                    // pixel: with (4, 5) the pixel (x, y) reads around (x - 4, y - 5), which moves
                    // the result right and down.
                    const int sx = x - ox + dx, sy = y - oy + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    sum += m[static_cast<size_t>(sy) * w + sx];
                }
            out[static_cast<size_t>(y) * w + x] = sum * norm;
        }
    return out;
}

void PaintSky(Canvas& c) {
    const Rgb zenith = RgbBytes(6, 8, 30), high = RgbBytes(32, 24, 78), low = RgbBytes(120, 52, 96),
              horizon = RgbBytes(250, 150, 80);
    for (int y = 0; y < c.height; ++y) {
        const float t = static_cast<float>(y) / (c.height - 1);
        // Three joined gradients from top to bottom. The last one reaches the horizon colour at t
        // = 0.82, row 209 of 256, and min holds it there for the rows below.
        Rgb sky = t < 0.45f   ? Mix(zenith, high, t / 0.45f)
                  : t < 0.7f  ? Mix(high, low, (t - 0.45f) / 0.25f)
                              : Mix(low, horizon, std::min(1.0f, (t - 0.7f) / 0.12f));
        for (int x = 0; x < c.width; ++x) {
            // A faint nebula in the upper sky.
            const float n = Fbm(11, x / 64.0f, y / 48.0f, {.octaves = 5});
            // Noise below 0.5 gives no nebula at all, and the factor 1 - t fades it out towards
            // the bottom row.
            const float band = SmoothStep(0.5f, 0.75f, n) * (1.0f - t) * 0.35f;
            c.At(x, y) = Add(sky, Scaled(Mix(RgbBytes(90, 40, 160), RgbBytes(40, 130, 170), ValueNoise(3, x / 90.0f, y / 60.0f)), band));
        }
    }
    // Stars, thinning towards the horizon.
    Rng rng(1701);
    for (int i = 0; i < 260; ++i) {
        const int x = rng.Int(0, c.width - 1), y = rng.Int(0, c.height * 2 / 3);
        // Brightness falls with height on the picture: at row 128 it is halved. A star can pass
        // the 0.75 test below only in the top quarter, above row 64, so the crosses stay high in
        // the sky.
        const float bright = rng.Range(0.3f, 1.0f) * (1.0f - static_cast<float>(y) / c.height);
        const Rgb tint = Mix(RgbBytes(255, 255, 255), RgbBytes(170, 200, 255), rng.Unit());
        c.Over(x, y, tint, bright);
        if (bright > 0.75f) {  // a few larger ones with a cross
            c.Over(x - 1, y, tint, bright * 0.4f);
            c.Over(x + 1, y, tint, bright * 0.4f);
            c.Over(x, y - 1, tint, bright * 0.4f);
            c.Over(x, y + 1, tint, bright * 0.4f);
        }
    }
    // The sun's glow low on the horizon.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // Distances are scaled separately, 260 across and 90 down, so the glow is a wide
            // ellipse centred on (150, 212).
            const float dx = (x - 150.0f) / 260.0f, dy = (y - 212.0f) / 90.0f;
            const float glow = std::exp(-(dx * dx + dy * dy) * 3.0f);
            // This adds light instead of blending, so a channel can pass 1: horizon red of 0.98
            // plus 0.45 is 1.43. The canvas keeps such values, and they are clamped when
            // MakeSplash converts to bytes.
            c.At(x, y) = Add(c.At(x, y), Scaled(RgbBytes(255, 170, 90), glow * 0.45f));
        }
}

// Handles a pixel in depth order: far half of the ring, globe, atmosphere, near half of the ring.
// Moving one of these blends changes what passes in front of the planet.
void PaintPlanet(Canvas& c) {
    const float cx = 418, cy = 58, radius = 40;
    const float tilt = -0.35f, ringIn = 1.35f, ringOut = 1.95f, flatten = 0.28f;
    const float ct = std::cos(tilt), st = std::sin(tilt);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // Offsets from the centre in planet radii, taken at the pixel's middle, so d2 < 1 is
            // the disc whatever the radius.
            const float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
            const float d2 = dx * dx + dy * dy;
            // Ring coordinates: the ring plane seen nearly edge on.
            const float rx = dx * ct + dy * st, ry = (-dx * st + dy * ct) / flatten;
            const float rr = std::sqrt(rx * rx + ry * ry);
            const bool ringHere = rr > ringIn && rr < ringOut;
            // y grows downwards, so positive ry is the lower half of the ellipse, taken as the
            // side nearer the viewer.
            const bool ringInFront = ry > 0;
            const float ringBand = 0.55f + 0.45f * std::sin(rr * 23.0f);
            const Rgb ringColor = Mix(RgbBytes(150, 120, 110), RgbBytes(230, 200, 170), ringBand);
            const float ringAlpha = SmoothStep(ringIn, ringIn + 0.08f, rr) * (1 - SmoothStep(ringOut - 0.1f, ringOut, rr)) * 0.75f;

            if (ringHere && !ringInFront) c.Over(x, y, ringColor, ringAlpha);
            if (d2 < 1.0f) {
                // (dx, dy, z) is the unit normal of the sphere at this pixel, recovered from the
                // flat disc.
                const float z = std::sqrt(1.0f - d2);
                // Lit from the lower left, where the sun sets.
                const float lx = -0.55f, ly = 0.45f, lz = 0.7f;
                // The squares of the light vector sum to 0.995, near enough to unit length that it
                // is not normalised. The side facing away would be negative and is cut to 0; the
                // 0.08 below keeps it from going fully black.
                const float lit = std::max(0.0f, dx * lx + dy * ly + z * lz);
                const float lat = dy * 6.0f + Fbm(21, dx * 3 + 10, dy * 9, {.octaves = 4}) * 2.5f;
                const float bands = 0.5f + 0.5f * std::sin(lat * 2.1f);
                Rgb surface = Mix(RgbBytes(70, 120, 150), RgbBytes(170, 210, 200), bands);
                surface = Scaled(surface, 0.08f + 0.95f * lit);
                // The outer 3 percent of the radius, a little over one pixel at radius 40, fades
                // out to smooth the edge of the globe.
                const float edge = SmoothStep(0.97f, 1.0f, std::sqrt(d2));
                c.Over(x, y, surface, 1.0f - edge);
            }
            // Thin atmosphere around the lit side.
            const float rim = std::sqrt(d2);
            if (rim > 0.9f && rim < 1.15f) {
                // A bell curve around the edge of the disc: full at rim = 1 and down to 0.37 at
                // 1.06. The second factor grows to the left and downwards, matching the light
                // direction.
                const float a = std::exp(-std::pow((rim - 1.0f) / 0.06f, 2.0f)) * Clamp01(0.4f - dx * 0.6f + dy * 0.5f);
                c.Over(x, y, RgbBytes(140, 210, 255), a * 0.6f);
            }
            if (ringHere && ringInFront) c.Over(x, y, ringColor, ringAlpha);
        }
}

void PaintLand(Canvas& c) {
    // Listed from far to near. Later layers paint over earlier ones, so the order must stay, with
    // bases further down and colours darker towards the viewer.
    struct Layer {
        float base, amplitude, scale;
        uint32_t seed;
        Rgb color;
        float haze;
    } layers[] = {
        {198, 24, 70, 31, RgbBytes(78, 52, 96), 0.35f},
        {222, 20, 40, 32, RgbBytes(30, 20, 46), 0.18f},
        {240, 12, 25, 33, RgbBytes(9, 7, 15), 0.0f},
    };
    for (const Layer& l : layers)
        for (int x = 0; x < c.width; ++x) {
            const float n = Fbm(l.seed, x / l.scale, 0.5f, {.octaves = 5, .gain = 0.55f});
            // Noise above 0.3 lifts the ridge, since smaller y is higher. In the first layer n =
            // 0.8 gives 198 - 24 * 0.5 * 2 = row 174.
            const float ridge = l.base - l.amplitude * (n - 0.3f) * 2.0f;
            for (int y = 0; y < c.height; ++y) {
                const float cover = Clamp01(y + 1.0f - ridge);  // anti-aliased ridge line
                if (cover <= 0) continue;
                // Haze: the far slopes catch the sunset, fading with depth below the peaks.
                const float haze = l.haze * Clamp01(1.0f - (y - (l.base - l.amplitude)) / 60.0f);
                // The layer is filled from its ridge down to the bottom edge. In the first layer
                // the haze is at its full 0.35 down to row 174 and gone at row 234.
                c.Over(x, y, Mix(l.color, RgbBytes(250, 150, 80), haze), cover);
            }
        }
}

void PaintTitle(Canvas& c) {
    const std::string title = "TESSARANDEL";
    TextCanvas text(c.width, c.height);
    // The largest size whose width leaves a margin on both sides.
    int size = 90;
    for (; size > 12; --size) {
        // Without the font the title is left out and the splash is kept as painted so far. The
        // negative size asks Windows for a character height rather than a cell height.
        if (!text.SetFont(kSansBoldFont, -size, FW_BOLD)) return;
        if (text.Extent(title).cx <= c.width - 44) break;
    }
    const SIZE extent = text.Extent(title);
    const TEXTMETRIC tm = text.Metrics();
    const int x = (c.width - extent.cx) / 2;
    // Takes capitals to be 72 percent of the size. At size 50 the baseline falls on 118 + 18 =
    // 136, and half a capital's 36 rows above it is 118.
    const int top = 118 - tm.tmAscent + size * 36 / 100;  // cap middle near y = 118
    text.Draw(x, top, title);

    const int w = c.width, h = c.height;
    Mask fill(static_cast<size_t>(w) * h);
    // The rows that really hold ink bound the colour gradient, so it spans the letters and not the
    // taller font cell. The start values are reversed so that the first inked pixel sets both.
    int inkTop = h, inkBottom = 0;
    for (int y = 0; y < h; ++y)
        for (int px = 0; px < w; ++px) {
            const float v = text.Coverage(px, y) / 255.0f;
            fill[static_cast<size_t>(y) * w + px] = v;
            if (v > 0) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    const Mask outline = Dilate(fill, w, h, 2);
    // Cast from the outline rather than the bare letters, so the shadow shows beyond the dark
    // edge.
    const Mask shadow = BlurShift(outline, w, h, 3, 4, 5);
    const Rgb light = RgbBytes(255, 246, 210), dark = RgbBytes(226, 124, 34), edge = RgbBytes(20, 12, 34);
    for (int y = 0; y < h; ++y)
        for (int px = 0; px < w; ++px) {
            const size_t i = static_cast<size_t>(y) * w + px;
            // Shadow, edge and face go down in this order, as each would otherwise cover the next.
            c.Over(px, y, RgbBytes(0, 0, 0), shadow[i] * 0.65f);
            c.Over(px, y, edge, outline[i]);
            // The test also covers a title without ink, where inkBottom stays 0 and inkTop stays
            // h, and one of a single row, which would divide by zero.
            const float t = inkBottom > inkTop ? Clamp01(static_cast<float>(y - inkTop) / (inkBottom - inkTop)) : 0;
            // Metal-like: bright above the middle, a sharp step to orange below it.
            const Rgb metal = t < 0.5f ? Mix(light, RgbBytes(255, 214, 120), t * 2) : Mix(dark, RgbBytes(255, 190, 90), (t - 0.5f) * 2);
            c.Over(px, y, metal, fill[i]);
        }
}

}  // namespace

// The painters place the sun, planet, ridges and title by fixed pixel positions, so another canvas
// size needs those numbers changed too.
Image MakeSplash() {
    Canvas c(512, 256);
    PaintSky(c);
    PaintPlanet(c);
    PaintLand(c);
    PaintTitle(c);
    Image img(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // ToArgb's default alpha of 1 makes the picture opaque.
            img.At(x, y) = ToArgb(c.At(x, y));
        }
    return img;
}

namespace {

// A glyph's ink as drawn by the canvas's current font.
struct Ink {
    // Stays false when the glyph left no pixel, as a space does; the other fields then mean
    // nothing.
    bool present = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // relative to the pen (x) and the baseline (y)
    std::vector<uint8_t> coverage;                 // (right - left) x (bottom - top)
    int Width() const { return right - left; }
};

// Draws one character on a cleared canvas with the font set by the caller and finds the box around
// its nonzero pixels. The right and bottom bounds are exclusive.
Ink MeasureGlyph(TextCanvas& canvas, unsigned char ch) {
    // The pen starts this far in, so ink that reaches left of it is still on the canvas and gives
    // a negative left.
    constexpr int kPad = 24;  // room around the glyph on the canvas
    Ink ink;
    canvas.Clear();
    canvas.Draw(kPad, kPad, std::string(1, static_cast<char>(ch)));
    int l = canvas.Width(), t = canvas.Height(), r = -1, b = -1;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.Coverage(x, y)) {
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
            }
    if (r < 0) return ink;
    const int ascent = canvas.Metrics().tmAscent;
    ink.present = true;
    ink.left = l - kPad;
    ink.right = r - kPad;
    // The baseline is at row kPad + ascent, so ink above it has a negative top. With an ascent of
    // 12 it is row 36, and ink starting at row 27 has top -9.
    ink.top = t - kPad - ascent;
    ink.bottom = b - kPad - ascent;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) ink.coverage.push_back(canvas.Coverage(x, y));
    return ink;
}

// 127 is the control code DEL; its cell stays empty whatever the font holds.
bool Drawable(const TextCanvas& canvas, unsigned char ch) { return ch != 127 && canvas.HasGlyph(ch); }

}  // namespace

Image MakeFontGrid() {
    constexpr int kCount = kFontColumns * kFontRows;
    constexpr int kInner = kFontCell - 2 * kFontMargin;
    // Empty texels are white with alpha 0, not black, so filtering between ink and background does
    // not darken the glyph edges.
    Image grid(kFontColumns * kFontCell, kFontRows * kFontCell, 0x00FFFFFF);
    TextCanvas canvas(96, 96);

    // The printable ASCII set decides the size and the shared baseline: the
    // largest size at which all of it fits the inner square on one baseline.
    int size = 20, unionTop = 0, unionBottom = 0;
    // If no size fits, the loop ends with size 5, the glyph loop below draws nothing, and
    // GenerateArtwork fails on the blank grid. A font that cannot be set ends the same way through
    // the early return.
    for (; size >= 6; --size) {
        if (!canvas.SetFont(kMonoBoldFont, -size, FW_BOLD)) return grid;
        unionTop = unionBottom = 0;
        bool fits = true;
        for (int ch = kFontFirstChar; ch < 127 && fits; ++ch) {
            if (!Drawable(canvas, static_cast<unsigned char>(ch))) continue;
            const Ink ink = MeasureGlyph(canvas, static_cast<unsigned char>(ch));
            if (!ink.present) continue;
            unionTop = std::min(unionTop, ink.top);
            unionBottom = std::max(unionBottom, ink.bottom);
            // The height test uses the union of the glyphs so far, not this glyph alone, because a
            // tall one and a deep one must share the baseline.
            fits = ink.Width() <= kInner && unionBottom - unionTop <= kInner;
        }
        if (fits) break;
    }
    // Centres the union in the inner square. With unionTop -10 and unionBottom 3 the spare row
    // rounds down to 0 and the baseline is 1 + 0 + 10 = 11, so ink covers rows 1 to 13 of the
    // cell.
    const int baseline = kFontMargin + (kInner - (unionBottom - unionTop)) / 2 - unionTop;

    // Every glyph at that size on that baseline, or a little smaller where it
    // would not fit (accented capitals).
    for (int i = 0; i < kCount; ++i) {
        const unsigned char ch = static_cast<unsigned char>(kFontFirstChar + i);
        Ink ink;
        // Tries smaller sizes until one fits around the fixed baseline. A character that is
        // missing or has no ink breaks out at once, and its cell stays empty.
        for (int s = size; s >= 6 && !ink.present; --s) {
            if (!canvas.SetFont(kMonoBoldFont, -s, FW_BOLD) || !Drawable(canvas, ch)) break;
            Ink candidate = MeasureGlyph(canvas, ch);
            if (!candidate.present) break;
            if (candidate.Width() <= kInner && baseline + candidate.top >= kFontMargin &&
                baseline + candidate.bottom <= kFontCell - kFontMargin)
                ink = std::move(candidate);
        }
        if (!ink.present) continue;
        const int w = ink.Width();
        // For 'A', i = 33 gives column 1, row 2. Ink 8 wide then starts at x = 16 + 1 + 3 = 20.
        const int x0 = (i % kFontColumns) * kFontCell + kFontMargin + (kInner - w) / 2;
        const int y0 = (i / kFontColumns) * kFontCell + baseline + ink.top;
        for (int y = 0; y < ink.bottom - ink.top; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t a = ink.coverage[static_cast<size_t>(y) * w + x];
                grid.At(x0 + x, y0 + y) = (static_cast<uint32_t>(a) << 24) | 0x00FFFFFF;
            }
    }
    return grid;
}

// The grid is checked before anything is written, so a missing font leaves neither file behind. A
// failed splash write also skips the font file.
bool GenerateArtwork(const Output& out) {
    const Image grid = MakeFontGrid();
    bool inked = false;
    for (uint32_t p : grid.pixels) inked = inked || (p >> 24) != 0;
    if (!inked) {
        fprintf(stderr, "datagen: no glyphs from %s\n", kMonoBoldFont);
        return false;
    }
    return WriteDds(out, kSplashPath, MakeSplash(), DdsFormat::A8R8G8B8) &&
           WriteDds(out, kFontPath, grid, DdsFormat::A8R8G8B8);
}

// Registers during static initialisation; nothing calls GenerateArtwork by name.
DATAGEN_GENERATOR("artwork", GenerateArtwork);

}  // namespace datagen
