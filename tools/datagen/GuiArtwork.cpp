// Metal panels and button symbols, drawn from noise and anti-aliased shapes.
#include "tools/datagen/GuiArtwork.h"

#include "tools/datagen/Bmp.h"
#include "tools/datagen/Colour.h"
#include "tools/datagen/Noise.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace datagen {

namespace {

// Side lengths in pixels. The rivets sit 8 pixels in from the tile's edges, so the tile must stay
// well above that size.
constexpr int kMetalSize = 128;
// Also the scale that turns unit-square distances into pixels in the shapes below, so their soft
// edges stay one pixel wide if the size changes.
constexpr int kButtonSize = 64;

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // Projects p onto the line and clamps to the ends, which gives strokes their round caps. A
    // segment of zero length takes t = 0, the distance to a, instead of dividing by zero.
    const float t = len2 > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A symbol part as coverage (0..1) over the unit square, (0, 0) at the top left.
using Shape = std::function<float(float x, float y)>;

// Coverage of a stroke of the given half-width at a distance from its middle line, a pixel soft.
float Stroke(float distance, float halfWidth) { return Clamp01((halfWidth - distance) * kButtonSize + 0.5f); }

// The default half-width of 0.05 is 3.2 pixels at size 64. Coverage is 0.5 at exactly that
// distance and reaches 0 half a pixel further out. The closure copies its arguments because it
// outlives this call.
Shape Line(float ax, float ay, float bx, float by, float w = 0.05f) {
    return [=](float x, float y) { return Stroke(SegmentDistance(x, y, ax, ay, bx, by), w); };
}
// The stroke straddles the circle: r = 0.25 with w = 0.05 inks radii from 0.20 to 0.30.
Shape Ring(float cx, float cy, float r, float w = 0.05f) {
    return [=](float x, float y) { return Stroke(std::fabs(std::hypot(x - cx, y - cy) - r), w); };
}
// Unlike a stroke, the soft pixel lies wholly inside r: coverage is 0 at the rim and full one
// pixel further in.
Shape Disc(float cx, float cy, float r) {
    return [=](float x, float y) { return Clamp01((r - std::hypot(x - cx, y - cy)) * kButtonSize); };
}
Shape Box(float x0, float y0, float x1, float y1) {
    return [=](float x, float y) {
        // Distance to the nearest side, negative outside the box. The corners must come top left
        // first, since swapped ones leave no point inside.
        const float inside = std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y));
        return Clamp01(inside * kButtonSize + 0.5f);
    };
}

// Builds a symbol's parts by exact name. Parts may overlap, as the caller keeps the strongest
// coverage at each pixel. y grows downwards, so the arrow of "move" runs from lower left to upper
// right.
std::vector<Shape> Symbol(const std::string& name) {
    if (name == "move") return {Line(0.2f, 0.8f, 0.75f, 0.25f), Line(0.75f, 0.25f, 0.45f, 0.25f), Line(0.75f, 0.25f, 0.75f, 0.55f)};
    if (name == "attack")
        return {Ring(0.5f, 0.5f, 0.25f), Line(0.5f, 0.12f, 0.5f, 0.38f), Line(0.5f, 0.62f, 0.5f, 0.88f),
                Line(0.12f, 0.5f, 0.38f, 0.5f), Line(0.62f, 0.5f, 0.88f, 0.5f)};
    if (name == "patrol")
        return {Line(0.2f, 0.38f, 0.8f, 0.38f), Line(0.8f, 0.38f, 0.65f, 0.25f), Line(0.8f, 0.62f, 0.2f, 0.62f),
                Line(0.2f, 0.62f, 0.35f, 0.75f)};
    if (name == "cancel") return {Line(0.25f, 0.25f, 0.75f, 0.75f, 0.07f), Line(0.75f, 0.25f, 0.25f, 0.75f, 0.07f)};
    if (name == "suicide") {
        std::vector<Shape> burst = {Disc(0.5f, 0.5f, 0.14f)};
        for (int i = 0; i < 8; ++i) {
            // Eight rays 45 degrees apart. They start at 0.2 with caps of 0.04, so ink begins at
            // 0.16 and leaves a thin gap around the disc of 0.14.
            const float a = 3.14159265f * i / 4;
            burst.push_back(Line(0.5f + 0.2f * std::cos(a), 0.5f + 0.2f * std::sin(a), 0.5f + 0.38f * std::cos(a),
                                 0.5f + 0.38f * std::sin(a), 0.04f));
        }
        return burst;
    }
    if (name == "pause") return {Box(0.3f, 0.25f, 0.43f, 0.75f), Box(0.57f, 0.25f, 0.7f, 0.75f)};
    if (name == "view") return {Ring(0.5f, 0.5f, 0.3f, 0.04f), Disc(0.5f, 0.5f, 0.12f)};
    if (name == "new") return {Line(0.5f, 0.22f, 0.5f, 0.78f, 0.07f), Line(0.22f, 0.5f, 0.78f, 0.5f, 0.07f)};
    if (name == "disband") return {Line(0.22f, 0.5f, 0.78f, 0.5f, 0.07f), Ring(0.5f, 0.5f, 0.36f, 0.03f)};
    if (name == "toggle")
        return {Line(0.32f, 0.18f, 0.32f, 0.46f), Line(0.18f, 0.32f, 0.46f, 0.32f), Line(0.54f, 0.68f, 0.82f, 0.68f),
                Line(0.25f, 0.8f, 0.75f, 0.2f, 0.03f)};
    if (name == "paths")
        return {Disc(0.2f, 0.75f, 0.07f), Disc(0.4f, 0.45f, 0.07f), Disc(0.62f, 0.6f, 0.07f), Disc(0.82f, 0.25f, 0.07f),
                Line(0.2f, 0.75f, 0.4f, 0.45f, 0.02f), Line(0.4f, 0.45f, 0.62f, 0.6f, 0.02f),
                Line(0.62f, 0.6f, 0.82f, 0.25f, 0.02f)};
    if (name == "buildings")
        return {Box(0.2f, 0.45f, 0.55f, 0.8f), Box(0.6f, 0.3f, 0.8f, 0.8f), Line(0.15f, 0.45f, 0.375f, 0.25f),
                Line(0.375f, 0.25f, 0.6f, 0.45f)};
    if (name == "squadrons")
        return {Line(0.2f, 0.35f, 0.5f, 0.2f), Line(0.5f, 0.2f, 0.8f, 0.35f), Line(0.2f, 0.55f, 0.5f, 0.4f),
                Line(0.5f, 0.4f, 0.8f, 0.55f), Line(0.2f, 0.75f, 0.5f, 0.6f), Line(0.5f, 0.6f, 0.8f, 0.75f)};
    return {};
}

}  // namespace

Image MakeMetal() {
    Image img(kMetalSize, kMetalSize);
    const Rgb base = RgbBytes(118, 122, 128);
    for (int y = 0; y < kMetalSize; ++y)
        for (int x = 0; x < kMetalSize; ++x) {
            // Runs from 0 up to just below 1, so fx * 4 spans one noise period of 4 and fy * 64
            // spans sixteen; opposite edges therefore meet.
            const float fx = static_cast<float>(x) / kMetalSize, fy = static_cast<float>(y) / kMetalSize;
            // Brushing: noise stretched along x, tiling with the image.
            const float brush = Fbm(21, fx * 4, fy * 64, {.octaves = 3, .period = 4});
            const float mottle = Fbm(22, fx * 4, fy * 4, {.octaves = 4, .period = 4});
            float k = 0.82f + 0.18f * brush + 0.12f * (mottle - 0.5f);
            // A plate seam along the image's edges (so every tile is one plate),
            // lit from the top left.
            const int edgeX = std::min(x, kMetalSize - 1 - x), edgeY = std::min(y, kMetalSize - 1 - y);
            // The outermost pixel is dark on all four sides, so two neighbouring tiles form a seam
            // two pixels wide. The highlight is tested before the shadow and wins where they
            // cross, as at (1, 126).
            if (edgeX == 0 || edgeY == 0) k *= 0.55f;
            else if (x == 1 || y == 1) k *= 1.25f;
            else if (x == kMetalSize - 2 || y == kMetalSize - 2) k *= 0.75f;
            // Rivets a little in from each corner.
            for (int cy : {8, kMetalSize - 9})
                for (int cx : {8, kMetalSize - 9}) {
                    const float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy));
                    // Replaces k, so no brushing shows on a rivet head. Two pixels left of and
                    // above the centre the sum is 4, giving 0.95 + 0.25 * 0.8 = 1.15; the lower
                    // right half stays at 0.95. The next branch darkens a rim around the head.
                    if (d < 3.5f) k = 0.95f + 0.25f * Clamp01((cx - x + cy - y) / 5.0f);
                    else if (d < 4.5f) k *= 0.6f;
                }
            img.At(x, y) = ToArgb(Scaled(base, k));
        }
    return img;
}

// Each symbol must match a name in Symbol exactly: a mismatch still writes a picture, only without
// ink, and reports no failure.
const std::vector<ButtonPicture>& ButtonPictures() {
    static const std::vector<ButtonPicture> pictures = {
        {"data\\artwork\\move.bmp", "move"},
        {"data\\artwork\\attack.bmp", "attack"},
        {"data\\artwork\\patrol.bmp", "patrol"},
        {"data\\artwork\\cancel.bmp", "cancel"},
        {"data\\artwork\\suicide.bmp", "suicide"},
        {"data\\artwork\\pause.bmp", "pause"},
        {"data\\artwork\\viewsquadron.bmp", "view"},
        {"data\\artwork\\newsquadron.bmp", "new"},
        {"data\\artwork\\disbandsquadron.bmp", "disband"},
        {"data\\artwork\\togglesquadronmembership.bmp", "toggle"},
        {"data\\artwork\\showpaths.bmp", "paths"},
        {"data\\artwork\\showbselector.bmp", "buildings"},
        {"data\\artwork\\showsquadrons.bmp", "squadrons"},
    };
    return pictures;
}

Image MakeButtonPicture(const std::string& symbol) {
    Image img(kButtonSize, kButtonSize);
    const Rgb plate = RgbBytes(38, 46, 58), lit = RgbBytes(84, 96, 112), shade = RgbBytes(16, 20, 26);
    const Rgb ink = RgbBytes(210, 226, 140);
    // Built once, before the pixel loops, as the parts do not depend on the pixel.
    const std::vector<Shape> shapes = Symbol(symbol);
    for (int y = 0; y < kButtonSize; ++y)
        for (int x = 0; x < kButtonSize; ++x) {
            // Samples at pixel centres, so columns 31 and 32 lie equally far from the middle at
            // 0.5 and symmetric symbols come out symmetric.
            const float fx = (x + 0.5f) / kButtonSize, fy = (y + 0.5f) / kButtonSize;
            Rgb c = Mix(plate, lit, 0.35f * (1.0f - fy));
            // A two-pixel bevel: light top and left, dark bottom and right.
            if (x < 2 || y < 2) c = lit;
            // Runs after the light edge, so the dark one takes the top right and bottom left
            // corners.
            if (x >= kButtonSize - 2 || y >= kButtonSize - 2) c = shade;
            float cover = 0;
            // The maximum, not the sum, keeps soft edges from thickening where strokes join.
            for (const Shape& s : shapes) cover = std::max(cover, Clamp01(s(fx, fy)));
            // Ink goes over the bevel too, so a symbol has to keep clear of the outer 2/64 of the
            // square to leave it visible.
            img.At(x, y) = ToArgb(Mix(c, ink, cover));
        }
    return img;
}

bool GenerateGuiArtwork(const Output& out) {
    bool ok = WriteDds(out, kMetalPath, MakeMetal(), DdsFormat::X8R8G8B8, Mips::None);
    // The write stands before "&& ok", so one failure does not stop the remaining pictures but
    // still makes the result false.
    for (const ButtonPicture& picture : ButtonPictures())
        ok = WriteBmp(out, picture.path, MakeButtonPicture(picture.symbol)) && ok;
    return ok;
}

// Defines a static object whose constructor receives the name and function at start-up, so no code
// here calls the generator directly.
DATAGEN_GENERATOR("gui artwork", GenerateGuiArtwork);

}  // namespace datagen
