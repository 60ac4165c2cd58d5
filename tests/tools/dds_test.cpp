// The data set's DDS writer: header fields, level layout, round trips, and
// the reader's refusal of damaged files.
#include "tools/datagen/Dds.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using datagen::DdsFile;
using datagen::DdsFormat;
using datagen::Image;
using datagen::Mips;

// Copying with memcpy allows any offset, aligned or not. The bytes are taken in the machine's own
// order, which matches the file's on a little-endian machine. The caller must make sure that at +
// 4 stays within the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

// Each channel varies across the picture, so swapped channels or rows show up. The factors keep
// the values within a byte for the 8 x 4 size used here: alpha reaches 7 * 30 = 210, red 3 * 60 =
// 180, and green falls to 255 - 140 = 115.
Image Pattern(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.At(x, y) = datagen::Argb(x * 30, y * 60, 255 - x * 20, (x * 7 + y * 13) & 0xFF);
    return img;
}

TEST(DdsWriter, HeaderFieldsForEachFormat) {
    struct Case {
        DdsFormat format;
        Mips mips;
        uint32_t bits, pfFlags, r, g, b, a, mipCount;
        size_t dataBytes;
    } cases[] = {
        // 8 x 4 with its chain: 8x4, 4x2, 2x1, 1x1 = 32 + 8 + 2 + 1 pixels.
        {DdsFormat::A8R8G8B8, Mips::Full, 32, 0x41, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 4, 43 * 4},
        {DdsFormat::X8R8G8B8, Mips::Full, 32, 0x40, 0xFF0000, 0xFF00, 0xFF, 0, 4, 43 * 4},
        {DdsFormat::R5G6B5, Mips::Full, 16, 0x40, 0xF800, 0x07E0, 0x001F, 0, 4, 43 * 2},
        {DdsFormat::A8R8G8B8, Mips::None, 32, 0x41, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, 32 * 4},
    };
    for (const Case& c : cases) {
        // Shows the case as one number: 16 bits with four levels reads 164.
        SCOPED_TRACE(c.bits * 10 + c.mipCount);
        const auto bytes = datagen::EncodeDds(Pattern(8, 4), c.format, c.mips);
        // The pixels begin at byte 128, after 4 bytes of magic and the 124-byte header.
        ASSERT_EQ(bytes.size(), 128 + c.dataBytes);
        EXPECT_EQ(memcmp(bytes.data(), "DDS ", 4), 0);
        EXPECT_EQ(U32(bytes, 4), 124u);
        const uint32_t flags = U32(bytes, 8);
        EXPECT_EQ(flags & 0x100F, 0x100Fu);  // caps, height, width, pitch, pixel format
        // The flag for a mip count goes with a full chain only. A picture without a chain leaves
        // it clear and stores a count of 0, not 1.
        EXPECT_EQ((flags & 0x20000) != 0, c.mips == Mips::Full);
        EXPECT_EQ(U32(bytes, 12), 4u);  // height
        EXPECT_EQ(U32(bytes, 16), 8u);  // width
        // The pitch is the bytes in one row of the top level: 32 for eight 32-bit pixels, 16 for
        // eight 16-bit ones.
        EXPECT_EQ(U32(bytes, 20), 8 * c.bits / 8);
        EXPECT_EQ(U32(bytes, 28), c.mipCount);
        EXPECT_EQ(U32(bytes, 76), 32u);
        EXPECT_EQ(U32(bytes, 80), c.pfFlags);
        EXPECT_EQ(U32(bytes, 84), 0u);  // no FourCC
        EXPECT_EQ(U32(bytes, 88), c.bits);
        EXPECT_EQ(U32(bytes, 92), c.r);
        EXPECT_EQ(U32(bytes, 96), c.g);
        EXPECT_EQ(U32(bytes, 100), c.b);
        EXPECT_EQ(U32(bytes, 104), c.a);
        const uint32_t caps = U32(bytes, 108);
        EXPECT_EQ(caps, c.mips == Mips::Full ? 0x401008u : 0x1000u);
    }
    EXPECT_EQ(datagen::FullMipCount(256, 256), 9);
    // The longer side decides: 512, 256 and so on down to 1 makes ten levels, while the shorter
    // side stays at 1 once it gets there.
    EXPECT_EQ(datagen::FullMipCount(512, 256), 10);
    EXPECT_EQ(datagen::FullMipCount(1, 1), 1);
}

TEST(DdsWriter, RoundTripsEveryLevel) {
    const Image img = Pattern(8, 4);
    const auto chain = datagen::MipChain(img);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[3].width, 1);
    EXPECT_EQ(chain[3].height, 1);

    DdsFile argb;
    // With no third argument the encoder writes the full chain, so each decoded level can be
    // checked against MipChain.
    ASSERT_TRUE(datagen::DecodeDds(datagen::EncodeDds(img, DdsFormat::A8R8G8B8), &argb));
    ASSERT_EQ(argb.levels.size(), chain.size());
    for (size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(argb.levels[i].pixels, chain[i].pixels) << i;

    DdsFile x8;
    ASSERT_TRUE(datagen::DecodeDds(datagen::EncodeDds(img, DdsFormat::X8R8G8B8, Mips::None), &x8));
    EXPECT_EQ(x8.format, DdsFormat::X8R8G8B8);
    ASSERT_EQ(x8.levels.size(), 1u);
    // The X8 layout carries no alpha, so the reader reports every pixel as opaque although the
    // pattern's own alpha varies.
    for (size_t i = 0; i < img.pixels.size(); ++i) EXPECT_EQ(x8.levels[0].pixels[i], img.pixels[i] | 0xFF000000);

    DdsFile rgb;
    ASSERT_TRUE(datagen::DecodeDds(datagen::EncodeDds(img, DdsFormat::R5G6B5, Mips::None), &rgb));
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        const uint32_t a = img.pixels[i], b = rgb.levels[0].pixels[i];
        // Five bits give steps of 255 / 31, about 8.2, so rounding can be off by up to 4. Green
        // has six bits, steps of about 4, and an error of up to 2.
        EXPECT_NEAR(int((a >> 16) & 0xFF), int((b >> 16) & 0xFF), 4);
        EXPECT_NEAR(int((a >> 8) & 0xFF), int((b >> 8) & 0xFF), 2);
        EXPECT_NEAR(int(a & 0xFF), int(b & 0xFF), 4);
        EXPECT_EQ(b >> 24, 0xFFu);
    }
    // Pure colours survive the 16-bit layout exactly.
    Image pure(2, 1);
    // A channel of 0xFF becomes the highest code, 31 or 63, which expands back to 255, and 0 stays
    // 0.
    pure.At(0, 0) = 0xFFFF0000;
    pure.At(1, 0) = 0xFF00FF00;
    ASSERT_TRUE(datagen::DecodeDds(datagen::EncodeDds(pure, DdsFormat::R5G6B5, Mips::None), &rgb));
    EXPECT_EQ(rgb.levels[0].pixels, pure.pixels);
}

TEST(DdsWriter, HalvingAveragesEachChannelAndKeepsTiling) {
    Image img(2, 2);
    img.At(0, 0) = 0x00000000;
    img.At(1, 0) = 0xFF102030;
    img.At(0, 1) = 0xFF102030;
    img.At(1, 1) = 0x02030405;
    const Image half = datagen::HalveImage(img);
    ASSERT_EQ(half.width, 1);
    // Each channel is the sum of four texels plus 2, divided by 4, which rounds to nearest. Red is
    // 0 + 16 + 16 + 3 = 35, and 37 / 4 gives 9 where plain division would give 8. Averaging the
    // packed 32-bit values instead would let channels carry into each other.
    EXPECT_EQ(half.At(0, 0), datagen::Argb((255 * 2 + 2 + 2) / 4, (32 + 3 + 2) / 4, (64 + 4 + 2) / 4, (96 + 5 + 2) / 4));

    // A picture that repeats every 4 texels still repeats every 2 one level down.
    Image tile(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tile.At(x, y) = datagen::Argb(255, (x % 4) * 60, (y % 4) * 60, 0);
    // Halving averages columns 0 with 1 and 2 with 3, so an even period of 4 becomes exactly 2.
    // Pairs would straddle the repeat if the period were odd.
    const Image down = datagen::HalveImage(tile);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(down.At(x, y), down.At(x % 2, y % 2));
}

TEST(DdsReader, RefusesDamagedFiles) {
    // This file is 300 bytes: 128 of header and 43 pixels of 4 bytes. The cases below rely on
    // those sizes: its pitch is 32, so 33 is wrong, and its chain has four levels, so a count of 5
    // is too many.
    const auto good = datagen::EncodeDds(Pattern(8, 4), DdsFormat::A8R8G8B8);
    struct Case {
        const char* what;
        size_t offset;  // byte to change, or the new size when truncating
        uint32_t value;
        bool truncate;
    } cases[] = {
        {"short header", 100, 0, true},
        {"last level cut", good.size() - 1, 0, true},
        {"magic", 0, 0x20534443, false},
        {"header size", 4, 100, false},
        {"mip count above the chain", 28, 5, false},
        {"zero width", 16, 0, false},
        {"odd pixel layout", 92, 0x0000FF, false},
        {"pitch", 20, 33, false},
    };
    for (const Case& c : cases) {
        // Each case damages a new copy, so a refusal can come only from that one change.
        auto bytes = good;
        if (c.truncate)
            bytes.resize(c.offset);
        else
            memcpy(bytes.data() + c.offset, &c.value, 4);
        DdsFile file;
        std::string why;
        EXPECT_FALSE(datagen::DecodeDds(bytes, &file, &why)) << c.what;
        // A refusal must also say why, since callers print the reason in their messages.
        EXPECT_FALSE(why.empty()) << c.what;
    }
    auto extra = good;
    extra.push_back(0);
    DdsFile file;
    // Bytes left over after the last level are refused too. The reason argument may be omitted.
    EXPECT_FALSE(datagen::DecodeDds(extra, &file));
}

}  // namespace
