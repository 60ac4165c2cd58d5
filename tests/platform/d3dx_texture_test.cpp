// DDS and BMP files written by the tests, loaded through
// D3DXCreateTextureFromFile(Ex) onto a null-renderer device; texels are
// checked through LockRect.
#include "platform/d3dx/texture_format.h"
#include "platform/d3dx8.h"
#include "tests/support/HeadlessDevice.h"
#include "tests/support/Mutation.h"
#include "tests/support/TextureLoads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Copies the value's bytes as they lie in memory. DDS and BMP are little-endian, so the files come
// out right on a little-endian host.
void Put32(std::string* s, uint32_t v) { s->append(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::string* s, uint16_t v) { s->append(reinterpret_cast<const char*>(&v), 2); }

// The members stand in the order in which Dds writes them after the pixel format's own size. Masks
// are given for a texel read as a little-endian number, so a mask of 0xFF means the first byte in
// the file.
struct PixelFormat {
    uint32_t flags, fourCC, bits, r, g, b, a;
};
// In these layouts 0x41 goes with a non-zero alpha mask and 0x40 with none. k1555 and kX1555
// differ in just those two members, so the loader must look at them to tell A1R5G5B5 from
// X1R5G5B5.
const PixelFormat k565{0x40, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
const PixelFormat k1555{0x41, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
const PixelFormat kX1555{0x40, 0, 16, 0x7C00, 0x03E0, 0x001F, 0};
const PixelFormat k4444{0x41, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
const PixelFormat kX4444{0x40, 0, 16, 0x0F00, 0x00F0, 0x000F, 0};
const PixelFormat k888{0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
const PixelFormat k8888{0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
const PixelFormat kX888{0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
const PixelFormat kABGR{0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u};
PixelFormat FourCC(const char* code) { return {0x4, MAKEFOURCC(code[0], code[1], code[2], code[3]), 0, 0, 0, 0, 0}; }

// Builds the 4-byte magic, a 124-byte description and then the data, so texels start at byte 128.
// Sizes and level count are written as given and not checked against the data, which lets the
// tests describe files that lie. Tests that patch bytes count on these offsets: the description's
// size is at 4, and the word after the first capabilities word is at 4 + 108.
std::string Dds(uint32_t w, uint32_t h, uint32_t mips, const PixelFormat& pf, const std::string& data) {
    std::string s = "DDS ";
    Put32(&s, 124);
    // Having more than one level is announced here and again in the capabilities below, besides
    // the count itself.
    Put32(&s, 0x1 | 0x2 | 0x4 | 0x1000 | (mips > 1 ? 0x20000 : 0));
    Put32(&s, h);
    Put32(&s, w);
    Put32(&s, 0);  // pitch: not trusted
    Put32(&s, 0);
    Put32(&s, mips);
    for (int i = 0; i < 11; ++i) Put32(&s, 0);
    Put32(&s, 32);
    for (uint32_t v : {pf.flags, pf.fourCC, pf.bits, pf.r, pf.g, pf.b, pf.a}) Put32(&s, v);
    Put32(&s, 0x1000 | (mips > 1 ? 0x400008 : 0));
    for (int i = 0; i < 4; ++i) Put32(&s, 0);
    return s + data;
}

std::string Texels16(std::initializer_list<uint16_t> v) {
    std::string s;
    for (uint16_t t : v) Put16(&s, t);
    return s;
}

std::string Texels32(std::initializer_list<uint32_t> v) {
    std::string s;
    for (uint32_t t : v) Put32(&s, t);
    return s;
}

std::string Repeat32(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) Put32(&s, v);
    return s;
}

// A BMP with a 40-byte info header: the palette (0xRRGGBB), bit-field masks
// (BI_BITFIELDS) and pixel bytes go in as given. A negative height is top-down.
std::string BmpFile(int w, int h, int bits, uint32_t compression, const std::vector<uint32_t>& palette,
                    const std::vector<uint32_t>& masks, const std::string& pixels) {
    // Pixels follow the 14-byte file header, the 40-byte info header and four bytes for each mask
    // or palette entry: with four palette entries that is 14 + 40 + 16 = 70.
    const uint32_t offset = 14 + 40 + (uint32_t)(masks.size() + palette.size()) * 4;
    std::string s = "BM";
    Put32(&s, offset + (uint32_t)pixels.size());
    Put32(&s, 0);
    Put32(&s, offset);
    Put32(&s, 40);
    Put32(&s, (uint32_t)w);
    // The cast keeps the bits of a negative height, so -2 is stored as 0xFFFFFFFE and reads back
    // as a signed -2.
    Put32(&s, (uint32_t)h);
    Put16(&s, 1);
    Put16(&s, (uint16_t)bits);
    for (uint32_t v : {compression, (uint32_t)pixels.size(), 2835u, 2835u, (uint32_t)palette.size(), 0u}) Put32(&s, v);
    for (uint32_t m : masks) Put32(&s, m);
    // The fourth byte of a palette entry is stored as 0, so an entry given as 0xFFFF00FF lands in
    // the file as 0x00FF00FF.
    for (uint32_t c : palette) Put32(&s, c & 0xFFFFFF);
    return s + pixels;
}

// Uncompressed BMP rows, bottom row first unless top-down: texels of 24 or 32
// bits given as 0xRRGGBB, 16-bit texels as they are stored, or palette indices
// packed at 1, 4 or 8 bits.
std::string Bmp(int w, int h, int bits, const std::vector<uint32_t>& texels, const std::vector<uint32_t>& palette = {},
                bool topDown = false) {
    // Rows are padded to whole 32-bit words: three texels of 24 bits need 9 bytes and take 12,
    // nine of 4 bits need 5 and take 8.
    const int rowBytes = ((w * bits + 31) / 32) * 4;
    std::string pixels;
    for (int i = 0; i < h; ++i) {
        const int y = topDown ? i : h - 1 - i;
        std::string row(rowBytes, '\0');
        for (int x = 0; x < w; ++x) {
            // Texels are given top row first whichever way the rows are stored. The list must hold
            // at least w * h values; further ones are ignored.
            const uint32_t t = texels[y * w + x];
            if (bits >= 16) {
                // The low byte goes first, so 0xRRGGBB is stored as blue, green, red, and at 32
                // bits the fourth byte is 0.
                for (int b = 0; b < bits / 8; ++b) row[x * bits / 8 + b] = (char)(t >> (8 * b));
            } else {
                const int bit = x * bits;
                // The leftmost texel takes the high bits of its byte. At 4 bits, x = 0 is shifted
                // by 8 - 4 - 0 = 4 and x = 1 by 8 - 4 - 4 = 0.
                row[bit / 8] = (char)(row[bit / 8] | (t << (8 - bits - bit % 8)));
            }
        }
        pixels += row;
    }
    return BmpFile(w, topDown ? -h : h, bits, 0, palette, {}, pixels);
}

// Tests run side by side in one working directory; each writes into a folder of its own.
std::string TestFolder() {
    // Works only while a test is running, since there is no current test info outside one.
    return std::string("d3dx_") + testing::UnitTest::GetInstance()->current_test_info()->name();
}

class D3DXTextureTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dev.Ready()) << dev.Error();
        // The result is not checked, so a folder left by an earlier run is used again.
        mkdir(TestFolder().c_str(), 0755);
    }
    void TearDown() override { Drop(); }
    // Load, LoadEx and ExpectRefused call this before making a new texture, so that the previous
    // one is not leaked. Clearing the pointer makes a second call harmless and keeps TearDown from
    // releasing twice.
    void Drop() {
        if (texture) texture->Release();
        texture = nullptr;
    }
    void Write(const std::string& name, const std::string& bytes) {
        FILE* f = std::fopen((TestFolder() + "/" + name).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    HRESULT Load(const std::string& name) {
        Drop();
        // The folder is joined with a backslash, and some tests ask for another case than they
        // wrote, so loading also relies on the path being matched to the names on disk.
        return D3DXCreateTextureFromFileA(dev.device, (TestFolder() + "\\" + name).c_str(), &texture);
    }
    // Sides of 0 and D3DX_DEFAULT both take the file's size in these tests, and a key of 0 means
    // no colour key. The filter given is for scaling the image; mip levels keep the default one.
    // Each call also fills info, which describes the file and not the texture made from it.
    HRESULT LoadEx(const std::string& name, UINT w, UINT h, UINT mips, D3DFORMAT format, DWORD filter = D3DX_DEFAULT,
                   D3DCOLOR key = 0, D3DPOOL pool = D3DPOOL_MANAGED) {
        Drop();
        return D3DXCreateTextureFromFileExA(dev.device, (TestFolder() + "\\" + name).c_str(), w, h, mips, 0, format, pool,
                                            filter, D3DX_DEFAULT, key, &info, nullptr, &texture);
    }
    // A broken file is refused as invalid data, and no texture comes back.
    void ExpectRefused(const std::string& name, const std::string& bytes) {
        Write(name, bytes);
        Drop();
        // A non-null marker that is never dereferenced: the loader has to overwrite it with
        // nullptr even though it fails.
        IDirect3DTexture8* const unset = reinterpret_cast<IDirect3DTexture8*>(1);
        IDirect3DTexture8* made = unset;
        EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileA(dev.device, (TestFolder() + "\\" + name).c_str(), &made));
        EXPECT_EQ(nullptr, made);
        // If a texture does come back, the fixture takes it over for release. The marker must not
        // get there, because Drop would call Release through it.
        if (made != unset) texture = made;
    }
    D3DSURFACE_DESC Desc(UINT level = 0) {
        D3DSURFACE_DESC d{};
        EXPECT_EQ(D3D_OK, texture->GetLevelDesc(level, &d));
        return d;
    }
    // Texel (x, y) of a level, as the format's own bits.
    uint32_t Texel(UINT level, UINT x, UINT y) {
        const D3DSURFACE_DESC d = Desc(level);
        // Knows the 24-bit and 32-bit formats and takes everything else as 16-bit, so
        // block-compressed levels have to be read with LevelBytes.
        const UINT bytes = d.Format == D3DFMT_R8G8B8 ? 3 : (d.Format == D3DFMT_A8R8G8B8 || d.Format == D3DFMT_X8R8G8B8) ? 4 : 2;
        D3DLOCKED_RECT r{};
        EXPECT_EQ(D3D_OK, texture->LockRect(level, &r, nullptr, D3DLOCK_READONLY));
        uint32_t v = 0;
        // Rows are found through Pitch because they may be longer than their texels. The bytes
        // land in the low end of a zeroed value: 03 02 01 from a 24-bit level gives 0x010203.
        std::memcpy(&v, static_cast<const BYTE*>(r.pBits) + y * r.Pitch + x * bytes, bytes);
        texture->UnlockRect(level);
        return v;
    }
    // Copies count bytes from the start of the level without regard to Pitch, so it suits data
    // that lies in one row, such as the single block of a 4 x 4 texture.
    std::string LevelBytes(UINT level, size_t count) {
        D3DLOCKED_RECT r{};
        EXPECT_EQ(D3D_OK, texture->LockRect(level, &r, nullptr, D3DLOCK_READONLY));
        std::string s(static_cast<const char*>(r.pBits), count);
        texture->UnlockRect(level);
        return s;
    }

    HeadlessDevice dev;
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO info{};
};

TEST_F(D3DXTextureTest, UncompressedLayoutsKeepTheirFormatAndTexels) {
    const struct {
        const char* name;
        PixelFormat pf;
        std::string texels;
        D3DFORMAT format;
        uint32_t first, last;
    } cases[] = {
        {"r5g6b5", k565, Texels16({0xF800, 0x07E0, 0x001F, 0xFFFF}), D3DFMT_R5G6B5, 0xF800, 0xFFFF},
        {"a1r5g5b5", k1555, Texels16({0xFC00, 0x7C00, 0x801F, 0x0000}), D3DFMT_A1R5G5B5, 0xFC00, 0x0000},
        {"x1r5g5b5", kX1555, Texels16({0x7C00, 0x03E0, 0x001F, 0x7FFF}), D3DFMT_X1R5G5B5, 0x7C00, 0x7FFF},
        {"a4r4g4b4", k4444, Texels16({0xF00F, 0x80F0, 0x0F00, 0x1234}), D3DFMT_A4R4G4B4, 0xF00F, 0x1234},
        {"x4r4g4b4", kX4444, Texels16({0x0F00, 0x00F0, 0x000F, 0x0ABC}), D3DFMT_X4R4G4B4, 0x0F00, 0x0ABC},
        {"r8g8b8", k888, std::string("\x03\x02\x01\x06\x05\x04\x09\x08\x07\x0C\x0B\x0A", 12), D3DFMT_R8G8B8,
         0x010203, 0x0A0B0C},
        {"a8r8g8b8", k8888, Texels32({0x80112233, 1, 2, 0xFF445566}), D3DFMT_A8R8G8B8, 0x80112233, 0xFF445566},
        {"x8r8g8b8", kX888, Texels32({0x00112233, 1, 2, 0x00445566}), D3DFMT_X8R8G8B8, 0x00112233, 0x00445566},
        // Red in the low byte: the channels are put in ARGB order.
        {"a8b8g8r8", kABGR, Texels32({0x80332211, 1, 2, 0xFF665544}), D3DFMT_A8R8G8B8, 0x80112233, 0xFF445566},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string(c.name) + ".dds", Dds(2, 2, 1, c.pf, c.texels));
        // One level is asked for, so nothing is generated, and the unknown format leaves the
        // choice to the file's masks.
        ASSERT_EQ(D3D_OK, LoadEx(std::string(c.name) + ".dds", D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN));
        EXPECT_EQ(c.format, Desc().Format);
        EXPECT_EQ(2u, Desc().Width);
        EXPECT_EQ(2u, Desc().Height);
        EXPECT_EQ(c.first, Texel(0, 0, 0));
        // Texel (1, 1) is the fourth in the file. In the 24-bit case it comes out right only if
        // rows are read without padding, 6 bytes each, unlike in a BMP.
        EXPECT_EQ(c.last, Texel(0, 1, 1));
        EXPECT_EQ(c.format, info.Format);
        EXPECT_EQ(D3DXIFF_DDS, info.ImageFileFormat);
        EXPECT_EQ(1u, info.MipLevels);
    }
}

// In the 1 x 1 level each channel is full in two of the four texels, so the mean is 127.5, rounded
// to 128. That is 16 of 31 in five bits and 32 of 63 in six: 0x8000 + 0x0400 + 0x0010 = 0x8410.
TEST_F(D3DXTextureTest, DefaultsGiveAFullChainGeneratedWithABoxFilter) {
    Write("quad.dds", Dds(2, 2, 1, k565, Texels16({0xF800, 0x07E0, 0x001F, 0xFFFF})));
    ASSERT_EQ(D3D_OK, Load("QUAD.dds"));
    ASSERT_EQ(2u, texture->GetLevelCount());
    EXPECT_EQ(D3DPOOL_MANAGED, Desc().Pool);
    EXPECT_EQ(1u, Desc(1).Width);
    // The mean of red, green, blue and white: 128 in each channel.
    EXPECT_EQ(0x8410u, Texel(1, 0, 0));
}

TEST_F(D3DXTextureTest, AMipChainInTheFileIsUsedAndCompleted) {
    // 8 x 8 with three of its four levels, each one colour.
    const std::string levels = Repeat32(0xFF0000FF, 64) + Repeat32(0xFF00FF00, 16) + Repeat32(0x80FF0000, 4);
    // The levels hold 8 x 8, 4 x 4 and 2 x 2 texels. Their different colours show which level a
    // texel came from: had level 1 been made from level 0, it would be blue and not green.
    Write("chain.dds", Dds(8, 8, 3, k8888, levels));
    ASSERT_EQ(D3D_OK, LoadEx("chain.dds", 0, 0, D3DX_DEFAULT, D3DFMT_UNKNOWN));
    EXPECT_EQ(3u, info.MipLevels);
    ASSERT_EQ(4u, texture->GetLevelCount());
    EXPECT_EQ(0xFF0000FFu, Texel(0, 7, 7));
    EXPECT_EQ(0xFF00FF00u, Texel(1, 3, 3));
    EXPECT_EQ(0x80FF0000u, Texel(2, 1, 1));
    EXPECT_EQ(0x80FF0000u, Texel(3, 0, 0));  // generated from the 2 x 2 level

    // Asking for fewer levels than the file has gives just that many.
    ASSERT_EQ(D3D_OK, LoadEx("chain.dds", 0, 0, 2, D3DFMT_UNKNOWN));
    EXPECT_EQ(2u, texture->GetLevelCount());
}

TEST_F(D3DXTextureTest, BlockFormatsAreKeptOrDecoded) {
    // DXT1: red and blue end points, every texel index 0 except the last (3: two thirds blue).
    const std::string dxt1 = std::string("\x00\xF8\x1F\x00\x00\x00\x00\xC0", 8);
    // DXT3: alpha nibbles 0..15 in texel order, colour block all white.
    std::string dxt3 = "\x10\x32\x54\x76\x98\xBA\xDC\xFE";
    // Both index words are 0, so every texel takes the first end point, 0xFFFF. The length is
    // passed because the block contains zero bytes, which would end a plain literal.
    dxt3 += std::string("\xFF\xFF\x00\x00\x00\x00\x00\x00", 8);
    // DXT5: alpha end points 255 and 0, first texel index 1 (alpha 0), the rest index 0.
    std::string dxt5 = std::string("\xFF\x00\x01\x00\x00\x00\x00\x00", 8);
    dxt5 += std::string("\xE0\x07\x00\x00\x00\x00\x00\x00", 8);
    // The last DXT1 texel has index 3, one third of red and two thirds of blue: 255 / 3 = 0x55 and
    // 510 / 3 = 0xAA. In DXT3 the first alpha nibble is 0 and the last 15, which widens to 0xFF.
    // In DXT5 the two texels differ in alpha alone.
    const struct {
        const char* code;
        std::string block;
        uint32_t first, last;
    } cases[] = {
        {"DXT1", dxt1, 0xFFFF0000, 0xFF5500AA},
        {"DXT3", dxt3, 0x00FFFFFF, 0xFFFFFFFF},
        {"DXT5", dxt5, 0x0000FF00, 0xFF00FF00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string name = std::string(c.code) + ".dds";
        Write(name, Dds(4, 4, 1, FourCC(c.code), c.block));
        ASSERT_EQ(D3D_OK, LoadEx(name, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN));
        EXPECT_EQ((D3DFORMAT)MAKEFOURCC(c.code[0], c.code[1], c.code[2], c.code[3]), Desc().Format);
        // With no format asked for, the block must arrive byte for byte; a decode and a new
        // compression could change it. The second load asks for 32 bits and so tests the decoder.
        EXPECT_EQ(c.block, LevelBytes(0, c.block.size()));
        ASSERT_EQ(D3D_OK, LoadEx(name, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8));
        EXPECT_EQ(c.first, Texel(0, 0, 0));
        EXPECT_EQ(c.last, Texel(0, 3, 3));
    }
}

TEST_F(D3DXTextureTest, AnExplicitFormatOrSizeConverts) {
    Write("quad.dds", Dds(2, 2, 1, k565, Texels16({0xF800, 0x07E0, 0x001F, 0xFFFF})));
    ASSERT_EQ(D3D_OK, LoadEx("quad.dds", 0, 0, 1, D3DFMT_A8R8G8B8));
    EXPECT_EQ(D3DFMT_A8R8G8B8, Desc().Format);
    // info goes on reporting the file's own format when the texture has been converted.
    EXPECT_EQ(D3DFMT_R5G6B5, info.Format);
    EXPECT_EQ(0xFFFF0000u, Texel(0, 0, 0));
    EXPECT_EQ(0xFF00FF00u, Texel(0, 1, 0));
    EXPECT_EQ(0xFF0000FFu, Texel(0, 0, 1));

    // Point sampling doubles each texel: (1, 1) still shows source texel (0, 0), (2, 0) shows (1,
    // 0) and (3, 3) shows (1, 1).
    ASSERT_EQ(D3D_OK, LoadEx("quad.dds", 4, 4, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_POINT));
    EXPECT_EQ(4u, Desc().Width);
    EXPECT_EQ(0xFFFF0000u, Texel(0, 1, 1));
    EXPECT_EQ(0xFF00FF00u, Texel(0, 2, 0));
    EXPECT_EQ(0xFFFFFFFFu, Texel(0, 3, 3));

    // Without a filter the image is copied unscaled into the top left corner, so (1, 1) is now the
    // source's own (1, 1), which is white.
    ASSERT_EQ(D3D_OK, LoadEx("quad.dds", 4, 4, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE));
    EXPECT_EQ(0xFFFFFFFFu, Texel(0, 1, 1));
    EXPECT_EQ(0x00000000u, Texel(0, 2, 0));  // outside the image: transparent black
    EXPECT_EQ(0x00000000u, Texel(0, 3, 3));

    ASSERT_EQ(D3D_OK, LoadEx("quad.dds", 0, 0, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT, 0, D3DPOOL_SYSTEMMEM));
    EXPECT_EQ(D3DPOOL_SYSTEMMEM, Desc().Pool);
}

TEST_F(D3DXTextureTest, AColourKeyMakesMatchingTexelsTransparentBlack) {
    Write("key32.dds", Dds(2, 1, 1, kX888, Texels32({0x00FF00FF, 0x00123456})));
    // The file has no alpha, so its texels count as opaque and match the opaque key. The result
    // needs somewhere to keep transparency, hence the change to the related format with alpha.
    ASSERT_EQ(D3D_OK, LoadEx("key32.dds", 0, 0, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT, 0xFFFF00FF));
    EXPECT_EQ(D3DFMT_A8R8G8B8, Desc().Format);
    EXPECT_EQ(0x00000000u, Texel(0, 0, 0));
    EXPECT_EQ(0xFF123456u, Texel(0, 1, 0));

    Write("key16.dds", Dds(2, 1, 1, k565, Texels16({0xF81F, 0x07E0})));
    ASSERT_EQ(D3D_OK, LoadEx("key16.dds", 0, 0, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT, 0xFFFF00FF));
    EXPECT_EQ(D3DFMT_A1R5G5B5, Desc().Format);
    EXPECT_EQ(0x0000u, Texel(0, 0, 0));
    // Green 0x07E0 becomes 0x03E0 in five bits, plus 0x8000 for the alpha bit of a texel that does
    // not match.
    EXPECT_EQ(0x83E0u, Texel(0, 1, 0));

    // Alpha counts: an opaque texel does not match a key with alpha 0.
    ASSERT_EQ(D3D_OK, LoadEx("key32.dds", 0, 0, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT, 0x00FF00FF));
    EXPECT_EQ(0xFFFF00FFu, Texel(0, 0, 0));
}

TEST_F(D3DXTextureTest, BrokenDdsFilesAreRefusedBeforeAnyRead) {
    // A 4 x 4 image with its full chain of 16 + 4 + 1 texels, 128 + 84 = 212 bytes. Several cases
    // below are this file with one thing changed.
    const std::string good = Dds(4, 4, 3, k8888, Repeat32(0xFFFFFFFF, 16 + 4 + 1));
    std::string badSize = good;
    badSize[4] = 100;  // the description's own size
    std::string huge = Dds(16384, 16384, 1, k8888, Repeat32(0, 4));
    std::string tooLarge = Dds(65536, 4, 1, k8888, Repeat32(0, 4));
    // The data is one whole 16-byte block, so the file can be refused only for its code and not
    // for its length.
    std::string wrongFourCC = Dds(4, 4, 1, FourCC("ATI2"), std::string(16, '\0'));
    std::string noBits = Dds(4, 4, 1, PixelFormat{0x40, 0, 12, 0xF00, 0xF0, 0xF, 0}, std::string(32, '\0'));
    std::string cube = good;
    cube[4 + 108] = 0x00;
    cube[4 + 109] = 0x02;  // cube map
    // A chain from 4 x 4 has three levels, so five are refused although the data would be long
    // enough. The cut files end one byte early, right after the header and inside it, and each has
    // to be noticed from the length.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"one byte short", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 128)},
        {"cut in the header", good.substr(0, 60)},
        {"more levels than the data", Dds(4, 4, 3, k8888, Repeat32(0, 16 + 4))},
        {"more levels than a full chain", Dds(4, 4, 5, k8888, Repeat32(0, 100))},
        {"sides larger than the data", huge},
        {"sides larger than any texture", tooLarge},
        {"zero width", Dds(0, 4, 1, k8888, Repeat32(0, 16))},
        {"wrong description size", badSize},
        {"unknown block format", wrongFourCC},
        // Once cast to the format enumeration, whose largest value this is past.
        {"file code with the top bit set", Dds(4, 4, 1, PixelFormat{0x4, 0x80000000u, 0, 0, 0, 0, 0}, "")},
        {"odd bit count", noBits},
        {"cube map", cube},
        {"not a DDS file", "DDT " + good.substr(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused("broken.dds", c.bytes);
    }
    // The undamaged file loads, which shows that the refusals above come from the changes made to
    // it.
    Write("good.dds", good);
    EXPECT_EQ(D3D_OK, Load("good.dds"));
    EXPECT_TRUE(FAILED(Load("missing.dds")));
    // Load has dropped the previous texture first, so a failed load must leave the pointer null.
    EXPECT_EQ(nullptr, texture);
}

TEST_F(D3DXTextureTest, BitmapsLoadThroughSDL) {
    // 3 x 2, so that each 9-byte row is padded to 12.
    Write("tiny.bmp", Bmp(3, 2, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000}));
    ASSERT_EQ(D3D_OK, LoadEx("Tiny.BMP", D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN));
    EXPECT_EQ(3u, info.Width);
    EXPECT_EQ(2u, info.Height);
    EXPECT_EQ(D3DFMT_R8G8B8, info.Format);
    EXPECT_EQ(D3DXIFF_BMP, info.ImageFileFormat);
    EXPECT_EQ(D3DFMT_R8G8B8, Desc().Format);
    EXPECT_EQ(2u, texture->GetLevelCount());
    // The first row of the list is the top of the picture but is stored last in the file, so red
    // at (0, 0) shows that the loader turned the rows round.
    EXPECT_EQ(0xFF0000u, Texel(0, 0, 0));
    EXPECT_EQ(0x0000FFu, Texel(0, 2, 0));
    EXPECT_EQ(0x123456u, Texel(0, 0, 1));
    EXPECT_EQ(0x000000u, Texel(0, 2, 1));

    // Palettised: the device takes no palettes, so the nearest format is 32-bit.
    Write("palette.bmp", Bmp(2, 2, 8, {0, 1, 1, 0}, {0x102030, 0xFFFF00FF}));
    ASSERT_EQ(D3D_OK, LoadEx("palette.bmp", 0, 0, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT, 0xFFFF00FF));
    EXPECT_EQ(D3DFMT_P8, info.Format);
    EXPECT_EQ(D3DFMT_A8R8G8B8, Desc().Format);
    // Indices are looked up before the key is applied: index 0 becomes opaque 0xFF102030, while
    // index 1 is the magenta entry that matches the key.
    EXPECT_EQ(0xFF102030u, Texel(0, 0, 0));
    EXPECT_EQ(0x00000000u, Texel(0, 1, 0));
}

// A bitmap with the old 12-byte core header: 16-bit sides, no compression field.
std::string CoreBmp(uint16_t w, uint16_t h, const std::string& pixels) {
    // The pixels start at 14 + 12 = 26. They are appended as given, so the caller supplies the row
    // padding.
    std::string s = "BM";
    Put32(&s, 26 + (uint32_t)pixels.size());
    Put32(&s, 0);
    Put32(&s, 26);
    Put32(&s, 12);
    for (uint16_t v : {w, h, (uint16_t)1, (uint16_t)24}) Put16(&s, v);
    return s + pixels;
}

TEST_F(D3DXTextureTest, BrokenBitmapsAreRefusedBeforeTheirSidesAreAllocated) {
    // Twenty-four bytes of pixels, far too few for the sides that the cases claim. At 262144 x
    // 262144 and four bytes a texel the size is 2^38, whose low 32 bits are all 0, so a size
    // worked out in 32 bits would look like nothing at all.
    const std::string six = Texels32({0, 0, 0, 0, 0, 0});
    // Some cases carry all their data and can be refused only for their sides: 4097 texels at 8
    // bits pad to the 4100 bytes given, and 16384 at 1 bit take 2048 bytes for each of the 4097
    // rows. In run-length files the data says nothing about the sides, because an end-of-bitmap
    // code alone is valid.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut in the header", Bmp(3, 2, 24, {0, 0, 0, 0, 0, 0}).substr(0, 40)},
        // Sides taken from the header alone once had SDL ask for a 256 GiB surface.
        {"262144 x 262144 over six texels", BmpFile(262144, 262144, 32, 0, {}, {}, six)},
        {"top-down 262144 x 262144", BmpFile(262144, -262144, 32, 0, {}, {}, six)},
        {"core header 65535 x 65535", CoreBmp(65535, 65535, six)},
        // SDL made and cleared these 1 GiB surfaces before it found the rows missing.
        {"16384 x 16384 over six texels", BmpFile(16384, 16384, 32, 0, {}, {}, six)},
        {"16384 x 16384 marked as JPEG", BmpFile(16384, 16384, 32, 4, {}, {}, six)},
        // 56 bytes that once cost 2.3 GB: run-length coding claimed for 24 bits,
        // its data only the end-of-bitmap code.
        {"16384 x 16384 run-length at 24 bits", BmpFile(16384, 16384, 24, 2, {}, {}, std::string("\0\x01", 2))},
        {"run-length 4 at 8 bits", BmpFile(4, 2, 8, 2, {0, 0}, {}, std::string("\0\x01", 2))},
        {"run-length 8 at 4 bits", BmpFile(4, 2, 4, 1, {0, 0}, {}, std::string("\0\x01", 2))},
        // Sound coding, but sides beyond what the device takes.
        {"16384 x 8192 run-length at 8 bits", BmpFile(16384, 8192, 8, 1, {0, 0}, {}, std::string("\0\x01", 2))},
        {"16384 x 4097 at 1 bit", BmpFile(16384, 4097, 1, 0, {0, 0}, {}, std::string(16384 / 8 * 4097, '\0'))},
        // 60 bytes that cost 2 s and 750 MB: a side beyond the device's own
        // limit, which run-length coding can claim in a few bytes.
        {"8192 x 8192 run-length at 8 bits", BmpFile(8192, 8192, 8, 1, {0}, {}, std::string("\0\x01", 2))},
        {"4097 x 1 run-length at 8 bits", BmpFile(4097, 1, 8, 1, {0}, {}, std::string("\0\x01", 2))},
        {"1 x 4097 run-length at 4 bits", BmpFile(1, 4097, 4, 2, {0}, {}, std::string("\0\x01", 2))},
        {"4097 x 1 at 8 bits", BmpFile(4097, 1, 8, 0, {0}, {}, std::string(4100, '\0'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused("broken.bmp", c.bytes);
    }
    // Up to the device's limit, run-length coding is taken.
    for (const auto& [w, h] : {std::pair{4096, 1}, std::pair{1, 4096}}) {
        // The same end-of-bitmap code as in the refused cases, with the longer side at 4096
        // instead of 4097, so the limit is tested from both sides.
        Write("edge.bmp", BmpFile(w, h, 8, 1, {0x102030}, {}, std::string("\0\x01", 2)));
        EXPECT_EQ(D3D_OK, LoadEx("edge.bmp", 0, 0, 1, D3DFMT_UNKNOWN)) << w << " x " << h;
    }
    // Two 3-byte texels and two bytes of padding. The stored order is blue, green, red, so 01 02
    // 03 reads as 0x030201.
    Write("core.bmp", CoreBmp(2, 1, std::string("\x01\x02\x03\x04\x05\x06\0\0", 8)));
    ASSERT_EQ(D3D_OK, LoadEx("core.bmp", 0, 0, 1, D3DFMT_UNKNOWN));
    EXPECT_EQ(0x030201u, Texel(0, 0, 0));
    EXPECT_EQ(0x060504u, Texel(0, 1, 0));
}

TEST_F(D3DXTextureTest, ImageInfoWithoutATexture) {
    // Two levels of 16-bit texels: 8 x 4 takes 64 bytes and 4 x 2 takes 16. The information is
    // read without a device.
    Write("chain.dds", Dds(8, 4, 2, k565, std::string(8 * 4 * 2 + 4 * 2 * 2, '\0')));
    D3DXIMAGE_INFO i{};
    ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileA((TestFolder() + "\\chain.dds").c_str(), &i));
    EXPECT_EQ(8u, i.Width);
    EXPECT_EQ(4u, i.Height);
    EXPECT_EQ(1u, i.Depth);
    EXPECT_EQ(2u, i.MipLevels);
    EXPECT_EQ(D3DFMT_R5G6B5, i.Format);
    EXPECT_EQ(D3DRTYPE_TEXTURE, i.ResourceType);
}

TEST(D3DXTextureFormat, NearestFormatTheDeviceAccepts) {
    using platform::d3dx::NearestAccepted;
    // The wanted format wins if it is accepted; otherwise the choice keeps what the format could
    // hold. DXT1 goes to one bit of alpha, DXT5 to eight, and 24-bit colour to X8R8G8B8 since it
    // has no alpha to keep. A palette format is passed over even when the device accepts it, and a
    // block format does not stand in for an uncompressed one.
    const struct {
        const char* name;
        D3DFORMAT wanted;
        std::set<D3DFORMAT> accepted;
        D3DFORMAT chosen;
    } cases[] = {
        {"accepted as it is", D3DFMT_R8G8B8, {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}, D3DFMT_R8G8B8},
        {"24-bit without 24-bit", D3DFMT_R8G8B8, {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}, D3DFMT_X8R8G8B8},
        {"32-bit alpha on a 16-bit device", D3DFMT_A8R8G8B8, {D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4},
         D3DFMT_A4R4G4B4},
        {"565 without 565", D3DFMT_R5G6B5, {D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}, D3DFMT_X1R5G5B5},
        {"DXT1 without blocks", D3DFMT_DXT1, {D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5}, D3DFMT_A1R5G5B5},
        {"DXT5 without blocks", D3DFMT_DXT5, {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8}, D3DFMT_A8R8G8B8},
        {"palette", D3DFMT_P8, {D3DFMT_P8, D3DFMT_R5G6B5}, D3DFMT_R5G6B5},
        {"nothing fits", D3DFMT_A8R8G8B8, {D3DFMT_DXT1}, D3DFMT_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.chosen, NearestAccepted(c.wanted, [&](D3DFORMAT f) { return c.accepted.count(f) > 0; })) << c.name;
    // Each format goes to one that has alpha at a similar size, giving up some colour if need be:
    // R5G6B5 loses a bit of green. DXT1 stays, as its blocks can already mark texels transparent.
    EXPECT_EQ(D3DFMT_A8R8G8B8, platform::d3dx::WithAlpha(D3DFMT_R8G8B8));
    EXPECT_EQ(D3DFMT_A1R5G5B5, platform::d3dx::WithAlpha(D3DFMT_R5G6B5));
    EXPECT_EQ(D3DFMT_A4R4G4B4, platform::d3dx::WithAlpha(D3DFMT_X4R4G4B4));
    EXPECT_EQ(D3DFMT_DXT1, platform::d3dx::WithAlpha(D3DFMT_DXT1));
}

// Good files of every layout the loader takes: the data set's textures and
// small ones of each pixel format, mip chain, odd size and bitmap layout.
std::vector<std::pair<std::string, std::string>> GoodImageFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"artwork/splash1.dds", "artwork/font1.dds", "Textures/water.dds", "GFX/Part.dds",
                             "Textures/sand.dds", "artwork/human_camo.dds", "artwork/thumbnails/human_hq.dds"}) {
        // A file that cannot be opened gives an empty string here. It is noticed later, when the
        // test loads each file undamaged.
        std::ifstream in(std::string(TESS_DATA_SET_DIR) + "/data/" + name, std::ios::binary);
        files.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    const PixelFormat kL8{0x20000, 0, 8, 0xFF, 0, 0, 0}, kA8L8{0x20001, 0, 16, 0xFF, 0, 0, 0xFF00},
        kA4L4{0x20001, 0, 8, 0x0F, 0, 0, 0xF0}, kA8{0x2, 0, 8, 0, 0, 0, 0xFF}, kR3G3B2{0x40, 0, 8, 0xE0, 0x1C, 0x03, 0},
        kBGR{0x40, 0, 24, 0xFF, 0xFF00, 0xFF0000, 0};
    // The texels' values do not matter, so every DDS takes its data from the front of this string.
    // A size above 4096 would be cut short by substr and give a broken file; the largest used here
    // is 340.
    const std::string bytes(4096, '\x5A');
    auto dds = [&](const char* name, uint32_t w, uint32_t h, uint32_t mips, const PixelFormat& pf, size_t size) {
        files.emplace_back(name, Dds(w, h, mips, pf, bytes.substr(0, size)));
    };
    dds("565", 2, 2, 1, k565, 8);
    // Each side halves and rounds down, but not below 1: 3 x 5, 1 x 2 and 1 x 1 make 15 + 2 + 1
    // texels.
    dds("1555 chain 3x5", 3, 5, 3, k1555, 2 * (15 + 2 + 1));
    dds("4444", 4, 2, 1, k4444, 16);
    dds("x4444 chain", 4, 4, 2, kX4444, 2 * (16 + 4));
    dds("888 odd", 5, 3, 1, k888, 45);
    dds("8888 full chain", 8, 8, 4, k8888, 4 * (64 + 16 + 4 + 1));
    dds("x888", 3, 3, 1, kX888, 36);
    dds("abgr chain", 4, 4, 2, kABGR, 4 * (16 + 4));
    dds("bgr", 3, 2, 1, kBGR, 18);
    dds("l8", 4, 4, 1, kL8, 16);
    dds("a8l8", 2, 3, 1, kA8L8, 12);
    dds("a4l4", 4, 1, 1, kA4L4, 4);
    dds("a8", 4, 4, 1, kA8, 16);
    dds("r3g3b2", 3, 3, 1, kR3G3B2, 9);
    // A level takes at least one block however small it is: 8 x 8 needs four, and 4 x 4, 2 x 2 and
    // 1 x 1 need one each. In the same way 5 x 5 below rounds up to 2 x 2 blocks.
    dds("dxt1 chain", 8, 8, 4, FourCC("DXT1"), 8 * (4 + 1 + 1 + 1));
    dds("dxt3 odd", 5, 5, 1, FourCC("DXT3"), 16 * 4);
    dds("dxt5 chain", 4, 4, 3, FourCC("DXT5"), 16 * 3);
    const std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000,
                                           0x7F7F7F, 0x808080, 0x010203, 0xFEFDFC, 0xABCDEF, 0x00FFFF,
                                           0xFF00FF, 0x102030, 0x405060};
    const std::vector<uint32_t> indices = {0, 1, 2, 3, 1, 0, 3, 2, 1, 1, 0, 0, 2, 3, 1, 0, 1, 0};
    files.emplace_back("bmp 24", Bmp(3, 2, 24, colours));
    files.emplace_back("bmp 24 top-down", Bmp(5, 3, 24, colours, {}, true));
    files.emplace_back("bmp 32", Bmp(2, 2, 32, colours));
    files.emplace_back("bmp 16", Bmp(3, 2, 16, {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x1234, 0}));
    files.emplace_back("bmp 565 bit fields",
                       BmpFile(2, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, Texels16({0xF800, 0x07E0, 0x001F, 0xFFFF})));
    files.emplace_back("bmp 8 palette", Bmp(5, 3, 8, indices, {0x102030, 0xFF00FF, 0x00FF00, 0xFFFFFF}));
    files.emplace_back("bmp 4 palette top-down", Bmp(9, 2, 4, indices, {0x102030, 0xFF00FF, 0x00FF00, 0xFFFFFF}, true));
    files.emplace_back("bmp core header", CoreBmp(3, 2, std::string(24, '\x33')));
    // Two rows of nine 4-bit texels take 8 bytes each after 54 bytes of headers and 16 of palette.
    // Only the 5 bytes in use are kept of the last row, and the file must still load without its
    // final padding.
    files.emplace_back("bmp 4 last row unpadded",
                       Bmp(9, 2, 4, indices, {0x102030, 0xFF00FF, 0x00FF00, 0xFFFFFF}).substr(0, 54 + 16 + 8 + 5));
    files.emplace_back("bmp 1 palette", Bmp(9, 2, 1, indices, {0x000000, 0xFFFFFF}));
    // 4 x 2 in run-length 8-bit: a run, a literal run, end of line; a run, end of bitmap.
    files.emplace_back("bmp rle8", BmpFile(4, 2, 8, 1, {0x102030, 0xFF00FF, 0x00FF00}, {},
                                           std::string("\x02\x01\x00\x02\x00\x01\x00\x00\x04\x02\x00\x01", 12)));
    // The same in run-length 4-bit: runs alternate the two indices of their byte.
    files.emplace_back("bmp rle4", BmpFile(4, 2, 4, 2, {0x102030, 0xFF00FF, 0x00FF00}, {},
                                           std::string("\x04\x12\x00\x00\x04\x02\x00\x01", 8)));
    return files;
}

// A damaged file either loads into a texture whose every level can be read,
// or fails and gives no texture; nothing in between, and no sanitizer report.
TEST_F(D3DXTextureTest, DamagedFilesLoadOrAreRefused) {
    const auto files = GoodImageFiles();
    for (const auto& [name, good] : files) {
        // Each file has to load undamaged first. Otherwise a later refusal could come from the
        // file itself and the rounds would say little.
        Write("good.img", good);
        EXPECT_EQ(D3D_OK, Load("good.img")) << name;
    }
    // The fixed seed gives the same damage on every run, so the round number in a failure message
    // is enough to find the case again. Adding or removing a draw, or a file in the list, changes
    // all rounds after it.
    std::mt19937 rng(1219);
    const int rounds = testsupport::MutationRounds(450);
    for (int round = 0; round < rounds; ++round) {
        const auto& [name, good] = files[rng() % files.size()];
        ASSERT_FALSE(good.empty()) << name;
        testsupport::Bytes bytes(good.begin(), good.end());
        // The rounds take turns between three kinds of damage: anywhere in the file, in its first
        // 256 bytes, and in a few header fields.
        if (round % 3 == 0) {
            bytes = testsupport::Mutate(bytes, rng);
        } else if (round % 3 == 1) {
            // Large files: damage the headers and the first texels, keep the rest.
            const size_t cut = std::min<size_t>(bytes.size(), 256);
            testsupport::Bytes head = testsupport::Mutate(testsupport::Bytes(bytes.begin(), bytes.begin() + cut), rng);
            head.insert(head.end(), bytes.begin() + cut, bytes.end());
            bytes = std::move(head);
        } else {
            // One or two header fields (sides, counts, flags, masks, offsets) at values near their limits.
            static const uint32_t edges[] = {0, 1, 2, 3, 4, 5, 8, 12, 15, 16, 24, 32, 40, 255, 256, 4095, 4096, 4097,
                                             16383, 16384, 16385, 65535, 65536, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE,
                                             0xFFFFFFFF};
            // The condition draws a new random number at each check. The first pass always runs,
            // the second runs half the time and a third cannot, so there are one or two changes.
            for (int k = 0; k < 1 + (int)(rng() % 2); ++k) {
                // An even offset among the first 128 bytes, the whole header of a DDS file. A file
                // needs at least two bytes here, or the remainder would be taken by 0.
                const size_t at = 2 * (rng() % (std::min<size_t>(bytes.size(), 128) / 2));
                const uint32_t value = edges[rng() % std::size(edges)];
                const size_t width = rng() % 2 ? 2 : 4;
                // Writes the low byte first, as the files store their fields, and stops at the end
                // of a short file.
                for (size_t i = 0; i < width && at + i < bytes.size(); ++i)
                    bytes[at + i] = (unsigned char)(value >> (8 * i));
            }
        }
        SCOPED_TRACE(name + " round " + std::to_string(round));
        Write("damaged.img", std::string(bytes.begin(), bytes.end()));
        Drop();
        // Starts from a non-null marker, so the check after a failure proves that the loader
        // cleared it.
        IDirect3DTexture8* made = reinterpret_cast<IDirect3DTexture8*>(1);
        const HRESULT hr = testsupport::LoadAnyWay(dev.device, TestFolder() + "\\damaged.img", round, &made);
        if (FAILED(hr)) {
            ASSERT_EQ(nullptr, made);
            continue;
        }
        // The assignment inside the check hands the texture to the fixture at once, so TearDown
        // releases it even if a later ASSERT leaves the test.
        ASSERT_NE(nullptr, texture = made);
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC d{};
            ASSERT_EQ(D3D_OK, texture->GetLevelDesc(level, &d));
            // However the header was damaged, no side may pass 4096, the limit that the bitmap
            // tests probe.
            ASSERT_LE(d.Width, 4096u);
            ASSERT_LE(d.Height, 4096u);
            D3DLOCKED_RECT r{};
            // Locks every level, not just the first, since damage to the level count or the
            // offsets may show only further down the chain.
            ASSERT_EQ(D3D_OK, texture->LockRect(level, &r, nullptr, D3DLOCK_READONLY));
            texture->UnlockRect(level);
        }
    }
}

}  // namespace
