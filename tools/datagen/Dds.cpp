/*
 * Turns an Image into the bytes of an uncompressed DDS file and back, and builds the smaller mip
 * levels by repeated halving. EncodeDds writes the header field by field and then the levels,
 * largest first with no gaps; DecodeDds reads the same offsets and rejects what does not add up.
 * Both take their channel masks from LayoutOf, so a format added there must also get its pixel
 * conversion in both.
 */
#include "tools/datagen/Dds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace datagen {

namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;

// Header flags.
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000, DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;

struct Layout {
    uint32_t bits, r, g, b, a;
};
// An alpha mask of 0 means no alpha channel; the header's alpha flag follows from it.
Layout LayoutOf(DdsFormat f) {
    switch (f) {
        case DdsFormat::A8R8G8B8: return {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        case DdsFormat::X8R8G8B8: return {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0};
        case DdsFormat::R5G6B5: return {16, 0xF800, 0x07E0, 0x001F, 0};
    }
    return {32, 0, 0, 0, 0};
}

// Writes the low byte first, as DDS requires, whatever the host's byte order.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The top byte is cast before the shift because it would otherwise move into the sign bit of an
// int.
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Adding half of maxIn rounds to nearest. 128 of 255 becomes 4095 / 255 = 16 of 31, and 16 comes
// back as 4095 / 31 = 132; 0 and the maximum survive the round trip exactly.
int Scale(int v, int maxIn, int maxOut) { return (v * maxOut + maxIn / 2) / maxIn; }

// Alpha is dropped here, and From565 gives back 255.
uint16_t To565(uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return static_cast<uint16_t>((Scale(r, 255, 31) << 11) | (Scale(g, 255, 63) << 5) | Scale(b, 255, 31));
}
uint32_t From565(uint16_t v) {
    return Argb(255, Scale(v >> 11, 31, 255), Scale((v >> 5) & 0x3F, 63, 255), Scale(v & 0x1F, 31, 255));
}

}  // namespace

uint32_t ArgbF(float a, float r, float g, float b) {
    // Clamping comes before rounding, so a channel of 1.43 becomes 255 instead of spilling into
    // its neighbour.
    auto c = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Argb(c(a), c(r), c(g), c(b));
}

// Averages blocks of 2 x 2 pixels, channel by channel and without weighting by alpha. An odd last
// column or row is left out: width 5 gives 2, made from columns 0 to 3.
Image HalveImage(const Image& image) {
    Image half(std::max(1, image.width / 2), std::max(1, image.height / 2));
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
            // The limits matter once a side is down to 1: the single column or row is then read
            // twice.
            const int x0 = std::min(2 * x, image.width - 1), x1 = std::min(2 * x + 1, image.width - 1);
            const int y0 = std::min(2 * y, image.height - 1), y1 = std::min(2 * y + 1, image.height - 1);
            const uint32_t p[4] = {image.At(x0, y0), image.At(x1, y0), image.At(x0, y1), image.At(x1, y1)};
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                int sum = 2;  // rounds to nearest
                for (uint32_t q : p) sum += (q >> shift) & 0xFF;
                out |= static_cast<uint32_t>(sum / 4) << shift;
            }
            half.At(x, y) = out;
        }
    return half;
}

// Must halve exactly as HalveImage does, since DecodeDds uses it as the limit for the mip count.
// 256 x 128 gives 9 levels.
int FullMipCount(int width, int height) {
    int levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++levels;
    }
    return levels;
}

std::vector<Image> MipChain(const Image& image) {
    std::vector<Image> chain{image};
    while (chain.back().width > 1 || chain.back().height > 1) chain.push_back(HalveImage(chain.back()));
    return chain;
}

std::vector<uint8_t> EncodeDds(const Image& image, DdsFormat format, Mips mips) {
    const std::vector<Image> levels = mips == Mips::Full ? MipChain(image) : std::vector<Image>{image};
    const Layout layout = LayoutOf(format);
    const uint32_t bytesPerPixel = layout.bits / 8;

    // The order of these writes is the file format: the magic and the 124 header bytes make 128,
    // and one field more or less shifts all that follow.
    std::vector<uint8_t> out;
    Put32(out, kMagic);
    Put32(out, kHeaderSize);
    uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    if (mips == Mips::Full) flags |= DDSD_MIPMAPCOUNT;
    Put32(out, flags);
    Put32(out, static_cast<uint32_t>(image.height));
    Put32(out, static_cast<uint32_t>(image.width));
    Put32(out, static_cast<uint32_t>(image.width) * bytesPerPixel);  // pitch
    Put32(out, 0);                                                    // depth
    // Without mips the count is 0 and its flag is unset, which DecodeDds reads as one level.
    Put32(out, mips == Mips::Full ? static_cast<uint32_t>(levels.size()) : 0);
    for (int i = 0; i < 11; ++i) Put32(out, 0);
    Put32(out, kPixelFormatSize);
    Put32(out, DDPF_RGB | (layout.a ? DDPF_ALPHAPIXELS : 0));
    Put32(out, 0);  // no FourCC
    Put32(out, layout.bits);
    Put32(out, layout.r);
    Put32(out, layout.g);
    Put32(out, layout.b);
    Put32(out, layout.a);
    Put32(out, DDSCAPS_TEXTURE | (mips == Mips::Full ? DDSCAPS_COMPLEX | DDSCAPS_MIPMAP : 0));
    for (int i = 0; i < 4; ++i) Put32(out, 0);  // caps 2..4, reserved

    for (const Image& level : levels)
        for (uint32_t p : level.pixels) {
            if (format == DdsFormat::R5G6B5) {
                const uint16_t v = To565(p);
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(v >> 8));
            } else {
                // The unused byte is filled with FF on writing and again on reading, so the pixels
                // come back opaque.
                Put32(out, format == DdsFormat::X8R8G8B8 ? (p | 0xFF000000) : p);
            }
        }
    return out;
}

bool WriteDds(const Output& out, const std::string& gamePath, const Image& image, DdsFormat format, Mips mips) {
    return out.WriteBytes(gamePath, EncodeDds(image, format, mips));
}

// error may be null, file may not. On failure file can already hold a new format or some of the
// levels, so use it only after true.
bool DecodeDds(const std::vector<uint8_t>& bytes, DdsFile* file, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < 128) return fail("shorter than the header");
    // Offsets from h count from the size field, just past the magic.
    const uint8_t* h = bytes.data() + 4;
    if (Get32(bytes.data()) != kMagic) return fail("no DDS magic");
    if (Get32(h) != kHeaderSize || Get32(h + 72) != kPixelFormatSize) return fail("header sizes wrong");
    const uint32_t flags = Get32(h + 4), height = Get32(h + 8), width = Get32(h + 12), pitch = Get32(h + 16);
    const uint32_t pfFlags = Get32(h + 76), bits = Get32(h + 84);
    const uint32_t masks[4] = {Get32(h + 88), Get32(h + 92), Get32(h + 96), Get32(h + 100)};
    const uint32_t caps = Get32(h + 104);
    if (!(flags & DDSD_PIXELFORMAT) || !(caps & DDSCAPS_TEXTURE)) return fail("missing flags");
    // The upper limit also keeps the sizes within int and the largest level at 2^30 bytes.
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return fail("bad size");
    if ((pfFlags & DDPF_FOURCC) || !(pfFlags & DDPF_RGB)) return fail("not an RGB layout");

    bool found = false;
    for (DdsFormat f : {DdsFormat::A8R8G8B8, DdsFormat::X8R8G8B8, DdsFormat::R5G6B5}) {
        const Layout l = LayoutOf(f);
        // The alpha flag must agree with the mask, so a file claiming alpha without a mask for it
        // is refused.
        if (l.bits == bits && l.r == masks[0] && l.g == masks[1] && l.b == masks[2] && l.a == masks[3] &&
            ((pfFlags & DDPF_ALPHAPIXELS) != 0) == (l.a != 0)) {
            file->format = f;
            found = true;
        }
    }
    if (!found) return fail("unknown pixel layout");
    if (pitch != width * (bits / 8)) return fail("pitch does not match the width");

    uint32_t count = 1;
    if (flags & DDSD_MIPMAPCOUNT) {
        count = Get32(h + 24);
        if (count == 0 || count > static_cast<uint32_t>(FullMipCount(width, height))) return fail("bad mip count");
        if (count > 1 && !(caps & DDSCAPS_MIPMAP)) return fail("mip count without mipmap caps");
    }
    file->levels.clear();
    size_t offset = 128;
    int w = static_cast<int>(width), hgt = static_cast<int>(height);
    for (uint32_t level = 0; level < count; ++level) {
        const size_t size = static_cast<size_t>(w) * hgt * (bits / 8);
        // offset starts at 128, which the first test assured, and grows by sizes checked here, so
        // the subtraction cannot wrap.
        if (bytes.size() - offset < size) return fail("data shorter than its levels");
        Image img(w, hgt);
        const uint8_t* p = bytes.data() + offset;
        for (size_t i = 0; i < img.pixels.size(); ++i) {
            if (bits == 16)
                img.pixels[i] = From565(static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
            else
                img.pixels[i] = Get32(p + 4 * i) | (file->format == DdsFormat::X8R8G8B8 ? 0xFF000000 : 0);
        }
        file->levels.push_back(std::move(img));
        offset += size;
        w = std::max(1, w / 2);
        hgt = std::max(1, hgt / 2);
    }
    // Leftover bytes mean the header and data disagree, for instance a count lower than the levels
    // stored.
    if (offset != bytes.size()) return fail("bytes after the last level");
    return true;
}

}  // namespace datagen
