/*
 * Converts texels between packed device formats and 32-bit ARGB, and resizes images held in that
 * form. Uncompressed formats go through a table of channel masks, with one pair of routines
 * scaling a channel up to 8 bits and back. Block formats are handled 4 x 4 texels at a time, and
 * encoder and decoder share the palette functions, so the encoder picks its selectors against the
 * colours a later decode will produce. Resizing works on decoded images only, so changing the size
 * of packed data means decoding, resampling and encoding again. The functions keep no state
 * between calls, and callers supply buffers large enough for the pitch and size they pass.
 */
#include "platform/d3dx/pixels.h"

#include "platform/d3dx8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace platform::d3dx {

namespace {

struct FormatEntry {
    D3DFORMAT format;
    MaskLayout layout;
};

// Masks are ordered alpha, red, green, blue, and apply to the texel read as a little-endian
// number. A zero mask marks a missing channel: a zero alpha mask decodes as opaque and makes
// FormatHasAlpha return false.
const FormatEntry kLayouts[] = {
    {D3DFMT_A8R8G8B8, {4, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF, false}},
    {D3DFMT_X8R8G8B8, {4, 0, 0xFF0000, 0xFF00, 0xFF, false}},
    {D3DFMT_R8G8B8, {3, 0, 0xFF0000, 0xFF00, 0xFF, false}},
    {D3DFMT_R5G6B5, {2, 0, 0xF800, 0x07E0, 0x001F, false}},
    {D3DFMT_X1R5G5B5, {2, 0, 0x7C00, 0x03E0, 0x001F, false}},
    {D3DFMT_A1R5G5B5, {2, 0x8000, 0x7C00, 0x03E0, 0x001F, false}},
    {D3DFMT_A4R4G4B4, {2, 0xF000, 0x0F00, 0x00F0, 0x000F, false}},
    {D3DFMT_X4R4G4B4, {2, 0, 0x0F00, 0x00F0, 0x000F, false}},
    {D3DFMT_R3G3B2, {1, 0, 0xE0, 0x1C, 0x03, false}},
    {D3DFMT_A8R3G3B2, {2, 0xFF00, 0xE0, 0x1C, 0x03, false}},
    {D3DFMT_A8, {1, 0xFF, 0, 0, 0, false}},
    {D3DFMT_L8, {1, 0, 0xFF, 0, 0, true}},
    {D3DFMT_A8L8, {2, 0xFF00, 0x00FF, 0, 0, true}},
    {D3DFMT_A4L4, {1, 0xF0, 0x0F, 0, 0, true}},
};

const FormatEntry* Find(D3DFORMAT format) {
    for (const FormatEntry& e : kLayouts)
        if (e.format == format) return &e;
    return nullptr;
}

// Counts the zero bits below the mask, so 0xF800 gives 11. The test for a zero mask keeps the loop
// from running forever.
int Shift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// A channel of `mask` in `value`, scaled to 0..255 (absent channels give `absent`).
uint32_t Extract(uint32_t value, uint32_t mask, uint32_t absent) {
    if (!mask) return absent;
    const int s = Shift(mask);
    const uint64_t max = mask >> s;
    // Adding half of max rounds to nearest, and full scale maps to exactly 255. A 5-bit value of
    // 16 becomes (16 * 255 + 15) / 31 = 132.
    return (uint32_t)((((value & mask) >> s) * 255u + max / 2) / max);
}

uint32_t Insert(uint32_t channel, uint32_t mask) {
    if (!mask) return 0;
    const int s = Shift(mask);
    const uint64_t max = mask >> s;
    // The inverse of Extract, again rounding to nearest: 132 in five bits is (132 * 31 + 127) /
    // 255 = 16, the value it came from. A missing channel contributes no bits.
    return (uint32_t)(((channel * max + 127) / 255) << s) & mask;
}

// Assembles the value byte by byte, so neither alignment nor the host's byte order matters. At
// most four bytes fit the result.
uint32_t ReadLE(const uint8_t* p, UINT bytes) {
    uint32_t v = 0;
    for (UINT i = 0; i < bytes; ++i) v |= (uint32_t)p[i] << (8 * i);
    return v;
}

void WriteLE(uint8_t* p, UINT bytes, uint32_t v) {
    for (UINT i = 0; i < bytes; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
uint32_t Chan(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// ---------------------------------------------------------------------------
// DXT blocks
// ---------------------------------------------------------------------------
uint32_t From565(uint32_t c) {
    return Argb(255, Extract(c, 0xF800, 0), Extract(c, 0x07E0, 0), Extract(c, 0x001F, 0));
}

uint32_t To565(uint32_t argb) {
    return Insert(Chan(argb, 16), 0xF800) | Insert(Chan(argb, 8), 0x07E0) | Insert(Chan(argb, 0), 0x001F);
}

// Weighted mean of the three colour channels, rounded down, with alpha forced to opaque. Channel
// values 255 and 0 with weights 2 and 1 give 170.
uint32_t Mix(uint32_t c0, uint32_t c1, uint32_t w0, uint32_t w1) {
    uint32_t out = 0xFF000000u;
    for (int s = 0; s <= 16; s += 8) out |= ((Chan(c0, s) * w0 + Chan(c1, s) * w1) / (w0 + w1)) << s;
    return out;
}

// The four colours of a colour block; three plus transparent black when
// c0 <= c1 and the block may use that mode (DXT1 only).
std::array<uint32_t, 4> Palette(uint32_t c0, uint32_t c1, bool threeColourMode) {
    const uint32_t a = From565(c0), b = From565(c1);
    // The mode depends on the raw 565 numbers, not on the expanded colours, so the order in which
    // the two end points are stored carries information.
    if (c0 > c1 || !threeColourMode) return {a, b, Mix(a, b, 2, 1), Mix(a, b, 1, 2)};
    return {a, b, Mix(a, b, 1, 1), 0};
}

void DecodeColourBlock(const uint8_t* p, bool threeColourMode, uint32_t out[16]) {
    const uint32_t c0 = ReadLE(p, 2), c1 = ReadLE(p + 2, 2), bits = ReadLE(p + 4, 4);
    const auto palette = Palette(c0, c1, threeColourMode);
    // Each texel has a 2-bit selector, lowest bits first, running along the rows of the block.
    for (int i = 0; i < 16; ++i) out[i] = palette[(bits >> (2 * i)) & 3];
}

std::array<uint32_t, 8> AlphaPalette(uint32_t a0, uint32_t a1) {
    std::array<uint32_t, 8> p{a0, a1};
    // A larger first end point selects six steps between the two; otherwise there are four steps,
    // and the last two entries are fixed at 0 and 255. End points 255 and 0 give 218 as the first
    // step, while 0 and 255 give 51.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) p[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i) p[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        p[6] = 0;
        p[7] = 255;
    }
    return p;
}

void DecodeBlock(D3DFORMAT format, const uint8_t* p, uint32_t out[16]) {
    if (format == D3DFMT_DXT1) {
        DecodeColourBlock(p, true, out);
        return;
    }
    // In the 16-byte formats the alpha data fills the first eight bytes and the colour block
    // follows, always in four-colour mode.
    DecodeColourBlock(p + 8, false, out);
    uint32_t alpha[16];
    if (format == D3DFMT_DXT3) {
        // Two texels share a byte, the even one in the low half. Multiplying by 17 spreads 0..15
        // exactly over 0..255.
        for (int i = 0; i < 16; ++i) alpha[i] = ((p[i / 2] >> (4 * (i & 1))) & 0xF) * 17;
    } else {
        const auto palette = AlphaPalette(p[0], p[1]);
        uint64_t bits = 0;
        // The sixteen 3-bit selectors cross byte boundaries, so all 48 bits are gathered into one
        // number first.
        for (int i = 0; i < 6; ++i) bits |= (uint64_t)p[2 + i] << (8 * i);
        for (int i = 0; i < 16; ++i) alpha[i] = palette[(bits >> (3 * i)) & 7];
    }
    for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (alpha[i] << 24);
}

// Squared distance over red, green and blue; alpha is left out because it is coded separately or
// by the transparent selector.
int Distance(uint32_t x, uint32_t y) {
    int d = 0;
    for (int s = 0; s <= 16; s += 8) {
        const int c = (int)Chan(x, s) - (int)Chan(y, s);
        d += c * c;
    }
    return d;
}

// Bounding-box end points and the nearest palette entry for each texel.
void EncodeColourBlock(const uint32_t in[16], bool allowTransparent, uint8_t* p) {
    bool transparent = false;
    // The bounds start inverted, so any texel that counts replaces them. If none does, lo stays
    // above hi, which is how a wholly transparent block is recognised below.
    uint32_t lo = 0x00FFFFFFu, hi = 0;
    for (int i = 0; i < 16; ++i) {
        if (allowTransparent && Chan(in[i], 24) < 128) {
            transparent = true;
            continue;
        }
        for (int s = 0; s <= 16; s += 8) {
            const uint32_t m = 0xFFu << s;
            // Comparing the masked values in place gives a minimum and maximum per channel, so the
            // corners of the box need not be colours that occur in the block.
            lo = (lo & ~m) | (std::min(lo & m, in[i] & m));
            hi = (hi & ~m) | (std::max(hi & m, in[i] & m));
        }
    }
    uint32_t c0 = To565(hi), c1 = To565(lo);
    if (lo > hi) c0 = c1 = 0;  // every texel transparent
    // Four colours need c0 > c1, three colours plus transparency c0 <= c1.
    if (transparent ? c0 > c1 : c0 < c1) std::swap(c0, c1);
    // Equal end points would select the three-colour mode in DXT1, so one is moved by a single
    // step. The original colour stays available: as c0 when c1 is lowered, or as c1 when both were
    // zero and c0 becomes 1.
    if (!transparent && c0 == c1) {
        if (c1 > 0) {
            --c1;
        } else {
            ++c0;
        }
    }
    const auto palette = Palette(c0, c1, allowTransparent);
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        if (transparent && Chan(in[i], 24) < 128) {
            best = 3;
        } else {
            // With transparency in the block, entry 3 is transparent black, so opaque texels may
            // choose only from the first three.
            const int choices = transparent ? 3 : 4;
            for (int k = 1; k < choices; ++k)
                if (Distance(in[i], palette[k]) < Distance(in[i], palette[best])) best = k;
        }
        bits |= (uint32_t)best << (2 * i);
    }
    WriteLE(p, 2, c0);
    WriteLE(p + 2, 2, c1);
    WriteLE(p + 4, 4, bits);
}

void EncodeBlock(D3DFORMAT format, const uint32_t in[16], uint8_t* p) {
    if (format == D3DFMT_DXT1) {
        EncodeColourBlock(in, true, p);
        return;
    }
    EncodeColourBlock(in, false, p + 8);
    if (format == D3DFMT_DXT3) {
        std::memset(p, 0, 8);
        // Adding 8 before dividing by 17 rounds to the nearest of the sixteen levels: 255 gives 15
        // and 128 gives 8. The bytes are cleared first because each is built from two halves.
        for (int i = 0; i < 16; ++i) p[i / 2] |= (uint8_t)(((Chan(in[i], 24) + 8) / 17) << (4 * (i & 1)));
        return;
    }
    // The largest alpha goes first and the smallest second, the order that AlphaPalette reads as
    // eight levels.
    uint32_t a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i) {
        a0 = std::max(a0, Chan(in[i], 24));
        a1 = std::min(a1, Chan(in[i], 24));
    }
    // Distinct end points keep the eight-level mode (a0 > a1).
    if (a0 == a1) {
        // Lowers the second end point where possible, so a uniform alpha stays exact: 255 is
        // stored with 254. For a uniform 0 the first becomes 1 and the second holds the exact
        // value.
        if (a0 > 0) {
            a1 = a0 - 1;
        } else {
            a0 = 1;
        }
    }
    const auto palette = AlphaPalette(a0, a1);
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        for (int k = 1; k < 8; ++k)
            if (std::abs((int)palette[k] - (int)Chan(in[i], 24)) < std::abs((int)palette[best] - (int)Chan(in[i], 24)))
                best = k;
        bits |= (uint64_t)best << (3 * i);
    }
    p[0] = (uint8_t)a0;
    p[1] = (uint8_t)a1;
    for (int i = 0; i < 6; ++i) p[2 + i] = (uint8_t)(bits >> (8 * i));
}

UINT BlockBytes(D3DFORMAT format) { return format == D3DFMT_DXT1 ? 8 : 16; }

}  // namespace

bool IsBlockFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

bool IsKnownFormat(D3DFORMAT format) { return IsBlockFormat(format) || Find(format) != nullptr; }

bool FormatHasAlpha(D3DFORMAT format) {
    // DXT1 counts as having alpha because its three-colour mode can mark texels transparent.
    if (IsBlockFormat(format)) return true;
    const FormatEntry* e = Find(format);
    return e && e->layout.a != 0;
}

MaskLayout LayoutOf(D3DFORMAT format) {
    const FormatEntry* e = Find(format);
    // A format absent from the table gets the A8R8G8B8 layout, so callers that must reject unknown
    // formats have to ask IsKnownFormat first.
    return e ? e->layout : MaskLayout{4, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF, false};
}

uint64_t RowBytes(D3DFORMAT format, uint64_t width) {
    // A partly covered block still takes its full size: a DXT1 row 5 texels wide needs two blocks,
    // or 16 bytes.
    if (IsBlockFormat(format)) return ((width + 3) / 4) * BlockBytes(format);
    return width * LayoutOf(format).bytes;
}

uint64_t RowCount(D3DFORMAT format, uint64_t height) { return IsBlockFormat(format) ? (height + 3) / 4 : height; }

uint64_t LevelBytes(D3DFORMAT format, uint64_t width, uint64_t height) {
    return RowBytes(format, width) * RowCount(format, height);
}

// Takes the masks directly, so it also serves layouts that have no entry in the format table.
Image DecodeMasked(const MaskLayout& layout, const uint8_t* data, size_t pitch, UINT width, UINT height) {
    Image image{width, height, std::vector<uint32_t>((size_t)width * height)};
    for (UINT y = 0; y < height; ++y) {
        const uint8_t* row = data + y * pitch;
        for (UINT x = 0; x < width; ++x) {
            const uint32_t v = ReadLE(row + x * layout.bytes, layout.bytes);
            const uint32_t a = Extract(v, layout.a, 255);
            const uint32_t r = Extract(v, layout.r, 0);
            image.texels[(size_t)y * width + x] =
                layout.luminance ? Argb(a, r, r, r) : Argb(a, r, Extract(v, layout.g, 0), Extract(v, layout.b, 0));
        }
    }
    return image;
}

Image Decode(D3DFORMAT format, const uint8_t* data, size_t pitch, UINT width, UINT height) {
    if (!IsBlockFormat(format)) return DecodeMasked(LayoutOf(format), data, pitch, width, height);
    Image image{width, height, std::vector<uint32_t>((size_t)width * height)};
    uint32_t block[16];
    for (UINT by = 0; by < (height + 3) / 4; ++by) {
        for (UINT bx = 0; bx < (width + 3) / 4; ++bx) {
            // For block formats the pitch separates rows of blocks, not rows of texels.
            DecodeBlock(format, data + by * pitch + bx * BlockBytes(format), block);
            for (UINT i = 0; i < 16; ++i) {
                const UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Blocks on the right and bottom edges can reach past the image; those texels are
                // dropped.
                if (x < width && y < height) image.texels[(size_t)y * width + x] = block[i];
            }
        }
    }
    return image;
}

void Encode(const Image& image, D3DFORMAT format, uint8_t* data, size_t pitch) {
    if (IsBlockFormat(format)) {
        uint32_t block[16];
        for (UINT by = 0; by < (image.height + 3) / 4; ++by) {
            for (UINT bx = 0; bx < (image.width + 3) / 4; ++bx) {
                // Texels past the edge repeat the last row and column.
                for (UINT i = 0; i < 16; ++i) {
                    // At width 5 the second block reads column 4 four times, so the padding adds
                    // no new colours to the block's palette.
                    const UINT x = std::min(bx * 4 + i % 4, image.width - 1);
                    const UINT y = std::min(by * 4 + i / 4, image.height - 1);
                    block[i] = image.texels[(size_t)y * image.width + x];
                }
                EncodeBlock(format, block, data + by * pitch + bx * BlockBytes(format));
            }
        }
        return;
    }
    const MaskLayout layout = LayoutOf(format);
    for (UINT y = 0; y < image.height; ++y) {
        uint8_t* row = data + y * pitch;
        for (UINT x = 0; x < image.width; ++x) {
            const uint32_t c = image.texels[(size_t)y * image.width + x];
            // Formats without alpha get zero in their unused bits, because Insert returns 0 for an
            // empty mask.
            uint32_t v = Insert(Chan(c, 24), layout.a);
            if (layout.luminance) {
                // Rec. 601 weights, as a grey level of the colour.
                v |= Insert((Chan(c, 16) * 299 + Chan(c, 8) * 587 + Chan(c, 0) * 114 + 500) / 1000, layout.r);
            } else {
                v |= Insert(Chan(c, 16), layout.r) | Insert(Chan(c, 8), layout.g) | Insert(Chan(c, 0), layout.b);
            }
            WriteLE(row + x * layout.bytes, layout.bytes, v);
        }
    }
}

// Needs an image with at least one texel, since the edge clamps subtract one from each side. An
// odd side rounds down: width 5 becomes 2, and the last column does not contribute.
Image HalfSize(const Image& image) {
    const UINT w = std::max(1u, image.width / 2), h = std::max(1u, image.height / 2);
    Image out{w, h, std::vector<uint32_t>((size_t)w * h)};
    for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x) {
            // Once a side is 1, both coordinates clamp to 0 and each texel counts twice, which
            // leaves the mean of the remaining pair unchanged.
            const UINT x0 = std::min(2 * x, image.width - 1), x1 = std::min(2 * x + 1, image.width - 1);
            const UINT y0 = std::min(2 * y, image.height - 1), y1 = std::min(2 * y + 1, image.height - 1);
            const uint32_t t[4] = {image.texels[(size_t)y0 * image.width + x0], image.texels[(size_t)y0 * image.width + x1],
                                   image.texels[(size_t)y1 * image.width + x0], image.texels[(size_t)y1 * image.width + x1]};
            uint32_t c = 0;
            for (int s = 0; s <= 24; s += 8)
                c |= ((Chan(t[0], s) + Chan(t[1], s) + Chan(t[2], s) + Chan(t[3], s) + 2) / 4) << s;
            out.texels[(size_t)y * w + x] = c;
        }
    }
    return out;
}

namespace {

// One axis of a tent filter: for each destination index, source indices and weights.
struct Tap {
    UINT index;
    float weight;
};

// When enlarging, the radius of 1 gives linear interpolation; when shrinking, it widens with the
// scale so that no source texel is skipped.
std::vector<std::vector<Tap>> TentTaps(UINT from, UINT to) {
    std::vector<std::vector<Tap>> taps(to);
    const float scale = (float)from / (float)to;
    const float radius = std::max(1.0f, scale);
    for (UINT d = 0; d < to; ++d) {
        // Aligns texel centres rather than corners. Going from 4 to 2, destination 0 is centred at
        // 0.5, halfway between sources 0 and 1.
        const float centre = (d + 0.5f) * scale - 0.5f;
        float total = 0.0f;
        const int first = (int)std::floor(centre - radius), last = (int)std::ceil(centre + radius);
        for (int s = first; s <= last; ++s) {
            const float w = 1.0f - std::fabs(s - centre) / radius;
            if (w <= 0.0f) continue;
            // Positions outside the image count towards the edge texel, which may then appear more
            // than once. In the 4 to 2 case, sources -1 to 2 weigh 0.25, 0.75, 0.75 and 0.25.
            taps[d].push_back({(UINT)std::clamp(s, 0, (int)from - 1), w});
            total += w;
        }
        // Dividing by the total makes the weights sum to one, so flat areas keep their value.
        for (Tap& t : taps[d]) t.weight /= total;
    }
    return taps;
}

}  // namespace

Image Resample(const Image& image, UINT width, UINT height, DWORD filter) {
    Image out{width, height, std::vector<uint32_t>((size_t)width * height, 0)};
    // The low byte holds the filter kind; the flag bits above it have no effect here.
    const DWORD kind = filter & 0xFF;
    if (kind == D3DX_FILTER_NONE) {
        for (UINT y = 0; y < std::min(height, image.height); ++y)
            for (UINT x = 0; x < std::min(width, image.width); ++x)
                out.texels[(size_t)y * width + x] = image.texels[(size_t)y * image.width + x];
        return out;
    }
    if (kind == D3DX_FILTER_POINT) {
        // Integer division rounds down, so going from 4 to 2 takes source columns 0 and 2. Sides
        // up to kMaxImageSide keep the products within 32 bits.
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x)
                out.texels[(size_t)y * width + x] =
                    image.texels[(size_t)(y * image.height / height) * image.width + x * image.width / width];
        return out;
    }
    // The filter is separable, so the taps are worked out once per axis and a texel's weight is
    // the product of its two.
    const auto xTaps = TentTaps(image.width, width), yTaps = TentTaps(image.height, height);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& ty : yTaps[y]) {
                for (const Tap& tx : xTaps[x]) {
                    const uint32_t c = image.texels[(size_t)ty.index * image.width + tx.index];
                    for (int k = 0; k < 4; ++k) sum[k] += Chan(c, 8 * k) * ty.weight * tx.weight;
                }
            }
            uint32_t c = 0;
            // Rounds each channel on its own, alpha included, and clamps so that float error
            // cannot spill into the neighbouring channel.
            for (int k = 0; k < 4; ++k) c |= (uint32_t)std::clamp((int)std::lround(sum[k]), 0, 255) << (8 * k);
            out.texels[(size_t)y * width + x] = c;
        }
    }
    return out;
}

}  // namespace platform::d3dx
