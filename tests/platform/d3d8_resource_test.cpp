// Textures, surface levels and buffers: level chains, rectangle locks and
// pitch, whole-buffer locks for size 0, and the checks that keep locks inside.
#include "platform/d3d8.h"
#include "tests/support/HeadlessDevice.h"

#include <gtest/gtest.h>

namespace {

// The device is a member, so it is built anew for each test and no texture, lock or buffer state
// carries over from one test to the next.
class D3D8Resources : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, which is why the tests use d.device
    // without checking it first.
    void SetUp() override { ASSERT_TRUE(d.Ready()) << d.Error(); }
    HeadlessDevice d;
};

// One texture to create and what must come back. A levelsAsked of 0 requests the full chain down
// to 1 x 1; lastWidth and lastHeight describe the smallest level, and topPitch is the bytes per
// row of level 0.
struct ChainCase {
    UINT width, height, levelsAsked;
    D3DFORMAT format;
    UINT levels;
    UINT lastWidth, lastHeight;
    UINT topPitch;
};

TEST_F(D3D8Resources, LevelChains) {
    // Each side halves, rounding down, and stops at 1. So 256 x 64 needs 9 levels for its width
    // while its height stays at 1 from level 6 on, and 5 x 3 goes 5 x 3, 2 x 1, 1 x 1. The pitch
    // of 15 for five 3-byte texels shows that rows are not padded to four bytes.
    const ChainCase cases[] = {
        {256, 64, 0, D3DFMT_A8R8G8B8, 9, 1, 1, 1024},
        {256, 64, 3, D3DFMT_R5G6B5, 3, 64, 16, 512},
        {5, 3, 0, D3DFMT_R8G8B8, 3, 1, 1, 15},
        {64, 64, 0, D3DFMT_DXT1, 7, 1, 1, 16 * 8},   // pitch of one row of 4 x 4 blocks
        {64, 64, 1, D3DFMT_DXT5, 1, 64, 64, 16 * 16},
        {1, 1, 0, D3DFMT_A8, 1, 1, 1, 1},
    };
    for (const ChainCase& c : cases) {
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(d.device->CreateTexture(c.width, c.height, c.levelsAsked, 0, c.format, D3DPOOL_MANAGED, &t), D3D_OK);
        EXPECT_EQ(t->GetLevelCount(), c.levels) << c.width << "x" << c.height;
        D3DSURFACE_DESC desc;
        ASSERT_EQ(t->GetLevelDesc(c.levels - 1, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.lastWidth);
        EXPECT_EQ(desc.Height, c.lastHeight);
        EXPECT_EQ(desc.Format, c.format);
        // Levels count from 0, so the level count itself is the first index past the end.
        EXPECT_EQ(t->GetLevelDesc(c.levels, &desc), D3DERR_INVALIDCALL);
        D3DLOCKED_RECT r;
        ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        EXPECT_EQ(UINT(r.Pitch), c.topPitch);
        t->UnlockRect(0);
        t->Release();
    }
}

TEST_F(D3D8Resources, TexturesThatCannotExistAreRefused) {
    // A non-null start value, so the null check below proves that a refused call clears its
    // output.
    IDirect3DTexture8* t = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_EQ(d.device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(t, nullptr);
    // 8 x 8 has four levels (8, 4, 2, 1), so five is one too many.
    EXPECT_EQ(d.device->CreateTexture(8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.device->CreateTexture(8, 8, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.device->CreateTexture(8192, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.device->CreateTexture(8, 8, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D16, D3DPOOL_DEFAULT, &t),
              D3DERR_INVALIDCALL);
}

TEST_F(D3D8Resources, RectangleLocksPointAtTheRectangle) {
    IDirect3DTexture8* t = nullptr;
    // Level 1 is 8 x 4 texels of 2 bytes, which gives the pitch of 16 used throughout this test.
    ASSERT_EQ(d.device->CreateTexture(16, 8, 2, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(t->LockRect(1, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(whole.Pitch, 16);
    t->UnlockRect(1);
    ASSERT_EQ(t->LockRect(1, &whole, nullptr, 0), D3D_OK);
    // Kept after the unlock as the base for later comparisons; the test requires a level to stay
    // at one address between locks.
    BYTE* start = static_cast<BYTE*>(whole.pBits);
    t->UnlockRect(1);
    RECT r{3, 2, 8, 4};
    ASSERT_EQ(t->LockRect(1, &part, &r, 0), D3D_OK);
    // Two rows down and three texels across: 2 * 16 + 3 * 2 = 38 bytes. The pitch remains that of
    // the full level, not of the rectangle.
    EXPECT_EQ(static_cast<BYTE*>(part.pBits), start + 2 * 16 + 3 * 2);
    EXPECT_EQ(part.Pitch, 16);
    // One lock per level at a time.
    EXPECT_EQ(t->LockRect(1, &part, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->UnlockRect(1), D3D_OK);
    EXPECT_EQ(t->UnlockRect(1), D3DERR_INVALIDCALL);
    // In turn: right edge past width 8, no width, negative left edge, bottom edge past height 4.
    for (RECT bad : {RECT{0, 0, 9, 4}, RECT{2, 0, 2, 4}, RECT{-1, 0, 2, 2}, RECT{0, 3, 4, 5}})
        EXPECT_EQ(t->LockRect(1, &part, &bad, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->LockRect(2, &part, nullptr, 0), D3DERR_INVALIDCALL);

    // Through the surface level, the same memory.
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(1, &level), D3D_OK);
    D3DSURFACE_DESC desc;
    level->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Size, 16u * 4);
    ASSERT_EQ(level->LockRect(&part, nullptr, 0), D3D_OK);
    EXPECT_EQ(part.pBits, start);
    level->UnlockRect();
    level->Release();
    t->Release();
}

TEST_F(D3D8Resources, CompressedRectangleLocksMoveByBlocks) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(d.device->CreateTexture(16, 16, 1, 0, D3DFMT_DXT3, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT whole, part;
    t->LockRect(0, &whole, nullptr, 0);
    t->UnlockRect(0);
    // In 4 x 4 blocks this starts at column 1, row 2. A row holds four 16-byte blocks, so the
    // offset is 2 * 64 + 16 = 144 bytes.
    RECT r{4, 8, 12, 16};
    ASSERT_EQ(t->LockRect(0, &part, &r, 0), D3D_OK);
    EXPECT_EQ(static_cast<BYTE*>(part.pBits), static_cast<BYTE*>(whole.pBits) + 2 * 64 + 1 * 16);
    t->UnlockRect(0);
    t->Release();
}

TEST_F(D3D8Resources, BufferLocks) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(d.device->CreateVertexBuffer(100, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    BYTE* whole = nullptr;
    BYTE* part = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &whole, D3DLOCK_DISCARD), D3D_OK);
    whole[99] = 0x5A;  // size 0 is the whole buffer
    vb->Unlock();
    // 40 + 60 ends exactly at the buffer's 100 bytes, the largest range allowed from there;
    // part[59] is the byte written as whole[99].
    ASSERT_EQ(vb->Lock(40, 60, &part, D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE), D3D_OK);
    EXPECT_EQ(part, whole + 40);
    EXPECT_EQ(part[59], 0x5A);  // a discarding lock never moves data the device still holds
    vb->Unlock();
    ASSERT_EQ(vb->Lock(60, 0, &part, 0), D3D_OK);  // offset with size 0: the rest
    EXPECT_EQ(part, whole + 60);
    vb->Unlock();
    // One byte more would end at 101. The pointer still holds the last lock's address, so the null
    // check shows that it is cleared.
    EXPECT_EQ(vb->Lock(40, 61, &part, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(vb->Lock(101, 0, &part, 0), D3DERR_INVALIDCALL);
    // Neither refused lock may leave the buffer locked, so there is nothing to unlock.
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    D3DVERTEXBUFFER_DESC desc;
    vb->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 100u);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    EXPECT_EQ(desc.Type, D3DRTYPE_VERTEXBUFFER);
    vb->Release();

    IDirect3DIndexBuffer8* ib = nullptr;
    // Index buffers refuse a colour format.
    EXPECT_EQ(d.device->CreateIndexBuffer(60, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &ib), D3DERR_INVALIDCALL);
    ASSERT_EQ(d.device->CreateIndexBuffer(60, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib), D3D_OK);
    D3DINDEXBUFFER_DESC idesc;
    ib->GetDesc(&idesc);
    EXPECT_EQ(idesc.Format, D3DFMT_INDEX32);
    EXPECT_EQ(idesc.Size, 60u);
    ib->Release();
    // A vertex buffer smaller than one vertex of its format.
    EXPECT_EQ(d.device->CreateVertexBuffer(20, 0, 0x144, D3DPOOL_DEFAULT, &vb), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.device->CreateVertexBuffer(0, 0, 0, D3DPOOL_DEFAULT, &vb), D3DERR_INVALIDCALL);
}

}  // namespace
