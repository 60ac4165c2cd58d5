// The generated textures load through the game's own texture loader with the
// size, levels and texels the tool wrote.
#include "platform/d3dx8.h"
#include "tests/support/HeadlessDevice.h"
#include "tests/tools/art_output.h"
#include "tools/datagen/Artwork.h"
#include "tools/datagen/GroundTextures.h"
#include "tools/datagen/Particles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Level 0 of a texture as 0xAARRGGBB (32-bit formats) or expanded R5G6B5.
std::vector<uint32_t> LevelZero(IDirect3DTexture8* texture, const D3DSURFACE_DESC& desc) {
    // An empty result means that the lock failed. It cannot equal the texels of a real file, so
    // the comparison in the test reports it.
    std::vector<uint32_t> out;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return out;
    for (UINT y = 0; y < desc.Height; ++y) {
        // Pitch is the distance between rows in bytes and may be larger than the width needs, so
        // each row is found through it rather than by reading on from the last.
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (UINT x = 0; x < desc.Width; ++x) {
            if (desc.Format == D3DFMT_R5G6B5) {
                uint16_t v;
                // Copying the bytes avoids reading through a pointer whose type and alignment the
                // row does not guarantee.
                memcpy(&v, row + 2 * x, 2);
                // Scales 5 and 6 bits to 0..255 with rounding: a red of 16 becomes (16 * 255 + 15)
                // / 31 = 132, a green of 32 becomes (32 * 255 + 31) / 63 = 130, and the highest
                // values reach 255. The DDS reader has to round the same way, as the test compares
                // for equality.
                out.push_back(datagen::Argb(255, ((v >> 11) * 255 + 15) / 31, (((v >> 5) & 63) * 255 + 31) / 63,
                                            ((v & 31) * 255 + 15) / 31));
            } else {
                uint32_t v;
                memcpy(&v, row + 4 * x, 4);
                // The top byte of X8R8G8B8 has no defined content, so it is set to opaque before
                // comparing.
                out.push_back(desc.Format == D3DFMT_X8R8G8B8 ? (v | 0xFF000000) : v);
            }
        }
    }
    texture->UnlockRect(0);
    return out;
}

TEST(GeneratedTextures, LoadThroughTheGameTextureLoader) {
    ArtOutput dir;
    const datagen::Output out = dir.Out();
    ASSERT_TRUE(datagen::GenerateArtwork(out));
    ASSERT_TRUE(datagen::GenerateGroundTextures(out));
    ASSERT_TRUE(datagen::GenerateParticleTexture(out));
    HeadlessDevice d;
    ASSERT_TRUE(d.Ready()) << d.Error();

    struct Case {
        std::string path;
        D3DFORMAT format;
        UINT width, height, levels;
    };
    // The level counts are full chains down to 1 by 1, set by the longer side: 512 takes 10
    // levels, 256 takes 9 and 64 takes 7.
    std::vector<Case> cases = {
        {datagen::kSplashPath, D3DFMT_A8R8G8B8, 512, 256, 10},
        {datagen::kFontPath, D3DFMT_A8R8G8B8, 256, 128, 9},
        {datagen::kParticleTexturePath, D3DFMT_A8R8G8B8, 64, 64, 7},
        {datagen::kWaterTexturePath, D3DFMT_R5G6B5, 256, 256, 9},
    };
    for (int t = 0; t < datagen::GROUND_TYPE_COUNT; ++t)
        cases.push_back({datagen::GroundTexturePath(static_cast<datagen::GroundType>(t)), D3DFMT_R5G6B5, 256, 256, 9});

    for (const Case& c : cases) {
        // Adds the path to every failure reported in this round, since the checks below do not
        // name the file.
        SCOPED_TRACE(c.path);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(d.device, out.PathFor(c.path).c_str(), &texture), D3D_OK);
        ASSERT_NE(texture, nullptr);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Height, c.height);
        EXPECT_EQ(texture->GetLevelCount(), c.levels);
        const datagen::DdsFile file = dir.Dds(c.path);
        // Texels are compared only in the expected format. LevelZero treats everything except
        // R5G6B5 as four bytes per pixel and would misread other layouts, so a different format is
        // reported as a failure instead.
        if (desc.Format == c.format) {
            EXPECT_EQ(LevelZero(texture, desc), file.levels[0].pixels);
        } else {
            ADD_FAILURE() << "loaded as format " << desc.Format;
        }
        texture->Release();
    }

    // The water as the level asks for it first.
    IDirect3DTexture8* water = nullptr;
    // Asks for R5G6B5 outright instead of leaving the choice to the loader, and without filtering
    // the top level. The result must still have all nine levels.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(d.device, out.PathFor(datagen::kWaterTexturePath).c_str(), D3DX_DEFAULT,
                                           D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED,
                                           D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &water),
              D3D_OK);
    D3DSURFACE_DESC desc{};
    water->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(water->GetLevelCount(), 9u);
    water->Release();
}

}  // namespace
