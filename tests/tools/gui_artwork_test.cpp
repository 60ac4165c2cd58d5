// The interface's pictures: every picture button the screens name is made,
// each shows its own symbol, the metal tiles, and all of them load as the
// windows load them (one level, managed) with the texels the tool drew.
#include "platform/d3dx8.h"
#include "tests/support/HeadlessDevice.h"
#include "tests/support/PngFile.h"
#include "tests/tools/art_output.h"
#include "tools/datagen/GuiArtwork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

std::vector<uint32_t> Texels(IDirect3DTexture8* texture, const D3DSURFACE_DESC& desc) {
    std::vector<uint32_t> out;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return out;
    for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
            uint32_t v = 0;
            if (desc.Format == D3DFMT_R8G8B8)
                memcpy(&v, row + 3 * x, 3);
            else
                memcpy(&v, row + 4 * x, 4);
            out.push_back(v | 0xFF000000);
        }
    texture->UnlockRect(0);
    return out;
}

TEST(GuiArtwork, EveryPictureLoadsAsTheWindowsLoadItWithTheTexelsDrawn) {
    ArtOutput dir;
    const datagen::Output out = dir.Out();
    ASSERT_TRUE(datagen::GenerateGuiArtwork(out));
    HeadlessDevice d;
    ASSERT_TRUE(d.Ready()) << d.Error();

    std::vector<std::pair<std::string, datagen::Image>> pictures = {{datagen::kMetalPath, datagen::MakeMetal()}};
    for (const datagen::ButtonPicture& p : datagen::ButtonPictures())
        pictures.emplace_back(p.path, datagen::MakeButtonPicture(p.symbol));
    for (auto& [path, image] : pictures) {
        SCOPED_TRACE(path);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileExA(d.device, out.PathFor(path).c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                               D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_FILTER_NONE, 0,
                                               nullptr, nullptr, &texture),
                  D3D_OK);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(int(desc.Width), image.width);
        EXPECT_EQ(int(desc.Height), image.height);
        ASSERT_TRUE(desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_R8G8B8)
            << desc.Format;
        std::vector<uint32_t> expected = image.pixels;
        for (uint32_t& p : expected) p |= 0xFF000000;
        EXPECT_EQ(Texels(texture, desc), expected);
        texture->Release();
    }
}

TEST(GuiArtwork, TheScreensPictureButtonsEachShowASymbolOfTheirOwn) {
    const auto& pictures = datagen::ButtonPictures();
    EXPECT_EQ(pictures.size(), 13u);
    const datagen::Image blank = datagen::MakeButtonPicture("");
    std::set<std::vector<uint32_t>> seen;
    // A contact sheet for people to look at: the metal, then the pictures.
    const int cell = 64, columns = 7;
    std::vector<uint32_t> sheet(size_t(columns * cell) * 2 * cell, 0xFF000000);
    auto paste = [&](const datagen::Image& img, int index) {
        const int ox = (index % columns) * cell, oy = (index / columns) * cell;
        for (int y = 0; y < cell && y < img.height; ++y)
            for (int x = 0; x < cell && x < img.width; ++x) sheet[size_t(oy + y) * columns * cell + ox + x] = img.At(x, y);
    };
    paste(datagen::MakeMetal(), 0);
    int index = 1;
    for (const datagen::ButtonPicture& p : pictures) {
        const datagen::Image img = datagen::MakeButtonPicture(p.symbol);
        EXPECT_NE(img.pixels, blank.pixels) << p.path << " shows no symbol";
        EXPECT_TRUE(seen.insert(img.pixels).second) << p.path << " looks like another";
        paste(img, index++);
    }
    testsupport::SavePng(testsupport::PictureFolder() + "/gui-artwork.png", sheet, columns * cell, 2 * cell);
}

TEST(GuiArtwork, TheMetalIsOnePlateATileWithItsSeamOnEveryEdge) {
    const datagen::Image metal = datagen::MakeMetal();
    ASSERT_EQ(metal.width, 128);
    auto grey = [&](int x, int y) { return int((metal.At(x, y) >> 8) & 0xFF); };
    long edges = 0, inside = 0;
    for (int i = 16; i < 112; ++i) {
        edges += grey(0, i) + grey(127, i) + grey(i, 0) + grey(i, 127);
        inside += grey(64, i) + grey(i, 64) + grey(32, i) + grey(i, 96);
    }
    // Tiles meet dark seam to dark seam, so the panel reads as plates.
    EXPECT_LT(edges * 10, inside * 7);
}

}  // namespace
