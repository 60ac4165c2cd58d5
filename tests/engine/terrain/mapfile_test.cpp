/*
 * Writes map header and light records into memory, reads them back through streams and checks what
 * the readers accept. Each test starts from a valid record, so a refusal can be put down to the
 * single change made to it. HeaderAndLight puts the two records one after the other, and a read
 * must keep that order, because ReadLight starts where ReadHeader stopped. LogCapture collects the
 * log lines, which lets the tests tell a silent refusal from an explained one.
 */
#include "engine/terrain/MapFile.h"

#include "tests/engine/terrain/MapBytes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace terrain_test;

namespace {

// The whole struct is zeroed first, so the fields not set here hold finite values and the round
// trip can be compared with memcmp.
D3DLIGHT8 SunLight() {
    D3DLIGHT8 light;
    memset(&light, 0, sizeof(light));
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 0.9f, 0.8f, 1.0f};
    light.Ambient = {0.3f, 0.3f, 0.3f, 1.0f};
    light.Direction = {0.5f, 0.5f, 0.7f};
    return light;
}

// A failed write shows up as a failed expectation, but the bytes are still returned. With a
// 20-byte header and a 104-byte light the result is 124 bytes long.
Bytes HeaderAndLight(const LevFileHeader& header, const D3DLIGHT8& light) {
    return WriteAll([&](FILE* f) {
        EXPECT_TRUE(LevFile::WriteHeader(f, header));
        EXPECT_TRUE(LevFile::WriteLight(f, light));
    });
}

}  // namespace

TEST(MapFile, HeaderAndLightRoundTripAtTheirOffsets) {
    const LevFileHeader header = LevFile::MakeHeader(0x12345678u, 8, 4, 2.0f, 0.33f);
    const Bytes bytes = HeaderAndLight(header, SunLight());
    ASSERT_EQ(bytes.size(), 124u);
    // Version 1.1f is 0x3F8CCCCD, stored low byte first, then the first argument of MakeHeader in
    // the same byte order, the two log2 sizes and two zero bytes. The two floats that follow are
    // only covered by the memcmp below.
    const uint8_t start[] = {0xCD, 0xCC, 0x8C, 0x3F, 0x78, 0x56, 0x34, 0x12, 8, 4, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(start), std::end(start), bytes.begin()));
    EXPECT_EQ(bytes[20], 3);  // the light's type opens its record

    // Both records come from one stream, so this also proves that ReadHeader consumes exactly the
    // header's 20 bytes.
    File file = ReadStream(bytes);
    LevFileHeader read;
    D3DLIGHT8 light;
    ASSERT_TRUE(LevFile::ReadHeader(file.get(), &read));
    ASSERT_TRUE(LevFile::ReadLight(file.get(), &light));
    EXPECT_EQ(memcmp(&read, &header, sizeof(header)), 0);
    const D3DLIGHT8 sun = SunLight();
    EXPECT_EQ(memcmp(&light, &sun, sizeof(sun)), 0);
}

// Another version and a short header are refused without a word, as the
// game always did; a field the game cannot use is named in the log.
TEST(MapFile, HeadersTheGameCannotUseAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::function<void(LevFileHeader&)> damage;
        const char* line;  // null: refused silently
    } cases[] = {
        {"version 1.0", [](LevFileHeader& h) { h.version = 1.0f; }, nullptr},
        {"version 1.1000001", [](LevFileHeader& h) { h.version = std::nextafter(1.1f, 2.0f); }, nullptr},
        {"leaf of 8 steps", [](LevFileHeader& h) { h.log2LeafSize = 3; },
         "LevFile::CheckHeader : leaf size 2^3 is not 16, 32 or 64"},
        {"leaf of 128 steps", [](LevFileHeader& h) { h.log2LeafSize = 7; h.log2MapSize = 9; },
         "LevFile::CheckHeader : leaf size 2^7 is not 16, 32 or 64"},
        {"map the size of one leaf", [](LevFileHeader& h) { h.log2MapSize = 4; },
         "LevFile::CheckHeader : map size 2^4 must hold at least two leaves of 2^4 per side and be at most 2^12"},
        {"map smaller than a leaf", [](LevFileHeader& h) { h.log2MapSize = 2; },
         "LevFile::CheckHeader : map size 2^2 must hold at least two leaves of 2^4 per side and be at most 2^12"},
        {"map past 16 bits", [](LevFileHeader& h) { h.log2MapSize = 16; },
         "LevFile::CheckHeader : map size 2^16 must hold at least two leaves of 2^4 per side and be at most 2^12"},
        {"zero vertex spacing", [](LevFileHeader& h) { h.vertexSpacing = 0.0f; },
         "LevFile::CheckHeader : vertex spacing 0 is not a positive distance"},
        {"vertex spacing not a number", [nan](LevFileHeader& h) { h.vertexSpacing = nan; },
         "LevFile::CheckHeader : vertex spacing nan is not a positive distance"},
        {"negative texture scale", [](LevFileHeader& h) { h.textureScale = -1.0f; },
         "LevFile::CheckHeader : texture scale -1 is not a positive factor"},
    };
    // The undamaged header describes a 64-step map with 16-step leaves, which passes the checks.
    // The 128-step leaf case raises the map to 2^9 as well, so that the leaf size stays the only
    // thing wrong.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LevFileHeader header = LevFile::MakeHeader(7, 6, 4, 1.0f, 0.33f);
        c.damage(header);
        File file = ReadStream(HeaderAndLight(header, SunLight()));
        // Zero differs from every map size the cases store in the file, so a zero afterwards
        // proves that the refused header was not copied out.
        LevFileHeader read = LevFile::MakeHeader(0, 0, 0, 0, 0);
        EXPECT_FALSE(LevFile::ReadHeader(file.get(), &read));
        EXPECT_EQ(read.log2MapSize, 0);  // left as it was
        if (c.line) {
            EXPECT_TRUE(log.Has(c.line));
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
    }

    LogCapture log;
    Bytes bytes = HeaderAndLight(LevFile::MakeHeader(7, 6, 4, 1.0f, 0.33f), SunLight());
    // One byte less than the 20-byte header, although every field that is present is valid.
    bytes.resize(19);
    File file = ReadStream(bytes);
    LevFileHeader read;
    EXPECT_FALSE(LevFile::ReadHeader(file.get(), &read));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(MapFile, LightsTheDeviceWouldRefuseAreRefused) {
    const struct {
        const char* name;
        uint32_t type;
        std::function<void(D3DLIGHT8&)> damage;
        const char* line;
    } cases[] = {
        {"type 0", 0, nullptr, "LevFile::CheckLight : unknown light type 0"},
        {"type 4", 4, nullptr, "LevFile::CheckLight : unknown light type 4"},
        {"type all ones", 0xFFFFFFFFu, nullptr, "LevFile::CheckLight : unknown light type 4294967295"},
        {"diffuse not a number", 3, [](D3DLIGHT8& l) { l.Diffuse.g = std::numeric_limits<float>::quiet_NaN(); },
         "LevFile::CheckLight : the light holds a value that is not a number"},
        {"infinite range", 3, [](D3DLIGHT8& l) { l.Range = std::numeric_limits<float>::infinity(); },
         "LevFile::CheckLight : the light holds a value that is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        D3DLIGHT8 light = SunLight();
        // The type cases have no damage function, and calling an empty std::function would throw.
        if (c.damage) c.damage(light);
        Bytes bytes = WriteAll([&](FILE* f) { EXPECT_TRUE(LevFile::WriteLight(f, light)); });
        // The type is the record's first four bytes, so it is patched in after writing. For the
        // two cases with damaged floats this stores the directional type 3 again, which leaves the
        // float as the only reason to refuse.
        memcpy(bytes.data(), &c.type, sizeof(c.type));
        File file = ReadStream(bytes);
        D3DLIGHT8 read;
        EXPECT_FALSE(LevFile::ReadLight(file.get(), &read));
        EXPECT_TRUE(log.Has(c.line));
    }

    Bytes bytes = WriteAll([&](FILE* f) { LevFile::WriteLight(f, SunLight()); });
    // The light is valid but its last byte is gone, leaving 103 of 104 bytes.
    bytes.pop_back();
    File file = ReadStream(bytes);
    D3DLIGHT8 read;
    EXPECT_FALSE(LevFile::ReadLight(file.get(), &read));
}
