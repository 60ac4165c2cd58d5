// Drawing the level: the terrain chunk pool and the passes over the null
// renderer's counters, and one real OpenGL frame of a generated map whose
// pixels are read back.
#include "tests/world/level_fixture.h"

#include "engine/Camera.h"
#include "engine/terrain/QuadTree.h"
#include "particles/cParticleEngine.h"
#include "particles/cParticleSystem.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/TypeInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace leveltest;

namespace {

constexpr D3DCOLOR kClear = 0xFF000000;
constexpr UINT kScreen = 128;

// Flat land of ground type 0 in leaves of the given size.
terrain_test::MapShape FlatMap(unsigned int log2Map, unsigned int log2Leaf) {
    terrain_test::MapShape shape;
    shape.log2Map = log2Map;
    shape.log2Leaf = log2Leaf;
    shape.minZ = [](unsigned int, unsigned int) { return -5.0f; };
    return shape;
}

class LevelRender : public LevelTest {
protected:
    // A 128 x 128 windowed device with a depth buffer, and a level on it.
    bool MakeLevelOn(platform::testing::Renderer renderer, const char* list) {
        platform::testing::AdapterDesc adapter;
        adapter.modes = {enginetest::Mode(kScreen, kScreen, D3DFMT_X8R8G8B8)};
        adapter.desktop = enginetest::Mode(kScreen, kScreen, D3DFMT_X8R8G8B8);
        adapter.workArea = RECT{0, 0, static_cast<LONG>(kScreen), static_cast<LONG>(kScreen)};
        Open({adapter}, renderer);
        if (d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f) != 0 || !d3d->GetDevice(0))
            return false;
        device = d3d->GetDevice(0);
        level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
        return level->D3DInit(d3d.get(), list, nullptr);
    }

    // The camera straight above (x, y) at the height, looking down; the
    // device's view and projection follow it, as the in-game state sets them.
    void LookDown(float x, float y, float height, float fovy = D3DX_PI / 2) {
        const D3DXVECTOR3 eye(x, y, -height), at(x, y, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
        camera.SetProjectionParameters(fovy, 1.0f, 1.0f, 2000.0f);
        device->SetTransform(D3DTS_VIEW, &camera.view);
        device->SetTransform(D3DTS_PROJECTION, &camera.projection);
    }

    struct Counts {
        int triangles = 0;
        int built = 0;
        uint64_t draws = 0;
    };

    Counts Frame(bool water = false) {
        Counts counts;
        platform::testing::ResetDeviceCounters(device);
        d3d->BeginScene(0);
        d3d->Clear(0, kClear);
        level->Render(&camera, 0, counts.triangles, counts.built);
        if (water) {
            EXPECT_EQ(level->RenderWater(&camera, 0), 2);
        }
        d3d->EndScene(0);
        counts.draws = platform::testing::GetDeviceCounters(device).drawIndexedPrimitive;
        return counts;
    }

    // The pixel where a world point lands on the screen.
    POINT ScreenOf(const D3DXVECTOR3& world) {
        D3DVIEWPORT8 viewport{0, 0, kScreen, kScreen, 0.0f, 1.0f};
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DXVECTOR3 out;
        D3DXVec3Project(&out, &world, &viewport, &camera.projection, &camera.view, &identity);
        return POINT{static_cast<LONG>(out.x), static_cast<LONG>(out.y)};
    }

    IDirect3DDevice8* device = nullptr;
    Camera camera;
};

}  // namespace

TEST_F(LevelRender, ChunksAreBuiltOnceAndEveryPassDraws) {
    folder.Write("one.dat", "1\ndata\\Textures\\sand.dds\n");
    ASSERT_TRUE(MakeLevelOn(platform::testing::Renderer::Null, "one.dat"));
    ASSERT_TRUE(LoadShape(FlatMap(5, 4)));
    ASSERT_TRUE(level->OnLostDevice(0));
    level->root->AddCamera();

    // Looking away from the map: buffers locked and unlocked, nothing drawn.
    const D3DXVECTOR3 eye(16, 16, -10), away(16, 16, -20), up(0, 1, 0);
    D3DXMatrixLookAtLH(&camera.view, &eye, &away, &up);
    Counts none = Frame();
    EXPECT_TRUE(level->visibleLeaves.empty());
    EXPECT_EQ(none.triangles, 0);
    EXPECT_EQ(none.built, 0);
    EXPECT_EQ(none.draws, 0u);

    // The whole map: its four leaves get a chunk each, once.
    LookDown(16, 16, 40);
    Counts first = Frame();
    ASSERT_EQ(level->visibleLeaves.size(), 4u);
    EXPECT_EQ(first.built, 4);
    EXPECT_EQ(first.triangles, 2 * 32 * 32) << "every tile, two triangles";
    EXPECT_EQ(first.draws, 1u) << "one ground type: a base pass that draws and an empty blend pass";
    Counts second = Frame(true);
    EXPECT_EQ(second.built, 0);
    EXPECT_EQ(second.triangles, first.triangles);
    EXPECT_EQ(platform::testing::GetDeviceCounters(device).drawPrimitive, 1u) << "the water quad";
    EXPECT_EQ(level->freeChunks.size(), RTSGameLevel::CHUNK_POOL_SIZE - 4);
}

TEST_F(LevelRender, TheMapsLightIsLightZeroAndIsSetBeforeItsSpecularTurnsWhite) {
    folder.Write("one.dat", "1\ndata\\Textures\\sand.dds\n");
    ASSERT_TRUE(MakeLevelOn(platform::testing::Renderer::Null, "one.dat"));
    D3DLIGHT8 light = TestLight();
    light.Specular = {0.25f, 0.5f, 0.75f, 0.5f};
    ASSERT_TRUE(LoadShape(FlatMap(5, 4), "hand", light));
    ASSERT_TRUE(level->OnLostDevice(0));
    level->root->AddCamera();
    LookDown(16, 16, 40);

    const struct {
        const char* what;
        float r, g, b;
    } frames[] = {{"the first frame sets the map's own", 0.25f, 0.5f, 0.75f}, {"later frames a white one", 1, 1, 1}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        Frame();
        D3DLIGHT8 set{};
        BOOL on = FALSE;
        ASSERT_EQ(device->GetLight(0, &set), D3D_OK);
        ASSERT_EQ(device->GetLightEnable(0, &on), D3D_OK);
        EXPECT_TRUE(on);
        EXPECT_EQ(set.Type, light.Type);
        EXPECT_FLOAT_EQ(set.Diffuse.r, light.Diffuse.r);
        EXPECT_FLOAT_EQ(set.Specular.r, f.r);
        EXPECT_FLOAT_EQ(set.Specular.g, f.g);
        EXPECT_FLOAT_EQ(set.Specular.b, f.b);
        EXPECT_FLOAT_EQ(set.Specular.a, 0.5f) << "only the colour turns white";
    }
}

TEST_F(LevelRender, AFullVertexBufferCutsTheFrameToTheLeavesCopied) {
    folder.Write("one.dat", "1\ndata\\Textures\\sand.dds\n");
    ASSERT_TRUE(MakeLevelOn(platform::testing::Renderer::Null, "one.dat"));
    // 8 x 8 leaves of 64 tiles: 2 x 65 x 65 vertices each, so seven fit.
    ASSERT_TRUE(LoadShape(FlatMap(9, 6)));
    ASSERT_TRUE(level->OnLostDevice(0));
    LookDown(256, 256, 400);
    Counts counts = Frame();
    ASSERT_EQ(level->visibleLeaves.size(), 64u);
    EXPECT_TRUE(log.Has("RTSGameLevel::Render : V=59150. Buffer full."));
    // Only the seven leaves whose vertices are in the buffer are indexed.
    EXPECT_EQ(counts.triangles, 7 * 2 * 64 * 64);
}

TEST_F(LevelRender, LeavesBeyondThePoolAreDrawnWhenTheyComeIntoView) {
    folder.Write("one.dat", "1\ndata\\Textures\\sand.dds\n");
    ASSERT_TRUE(MakeLevelOn(platform::testing::Renderer::Null, "one.dat"));
    // 32 x 32 leaves of 16 tiles: four times the pool.
    ASSERT_TRUE(LoadShape(FlatMap(9, 4)));
    ASSERT_TRUE(level->OnLostDevice(0));

    // A sweep over the map sees four times as many leaves as the pool has
    // chunks; every frame draws every leaf it sees.
    int built = 0;
    for (float y = 32; y < 512; y += 64)
        for (float x = 32; x < 512; x += 64) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            LookDown(x, y, 20, D3DX_PI / 6);
            const Counts counts = Frame();
            const auto seen = static_cast<int>(level->visibleLeaves.size());
            ASSERT_GT(seen, 0);
            ASSERT_LT(seen * 578, 65535) << "the view must fit the vertex buffer";
            EXPECT_EQ(counts.triangles, seen * 2 * 16 * 16);
            EXPECT_EQ(level->freeChunks.size() + level->usedLeaves.size(), RTSGameLevel::CHUNK_POOL_SIZE);
            built += counts.built;
        }
    EXPECT_GT(built, 3 * static_cast<int>(RTSGameLevel::CHUNK_POOL_SIZE));
}

TEST_F(LevelRender, WaterIsOneQuadOverTheMapInTheLightsColour) {
    folder.Write("one.dat", "1\ndata\\Textures\\sand.dds\n");
    ASSERT_TRUE(MakeLevelOn(platform::testing::Renderer::Null, "one.dat"));
    // A light out of range on both sides: each channel is held to 0 .. 255.
    D3DLIGHT8 light = TestLight();
    light.Diffuse = {-0.5f, 2.0f, 0.5f, 1.0f};
    ASSERT_TRUE(LoadShape(FlatMap(6, 4), "hand", light));
    ASSERT_TRUE(level->OnLostDevice(0));
    LookDown(32, 32, 40);
    Frame(true);
    EXPECT_EQ(platform::testing::GetDeviceCounters(device).primitivesDrawn,
              static_cast<uint64_t>(2 * 64 * 64 + 2));

    BYTE* data = nullptr;
    IDirect3DVertexBuffer8* vb = level->vertexBuffers->Get(0);
    ASSERT_EQ(vb->Lock(0, 6 * sizeof(TERRAIN_FVF_VERTEX1), &data, D3DLOCK_READONLY), D3D_OK);
    const auto* v = reinterpret_cast<const TERRAIN_FVF_VERTEX1*>(data);
    const float t = 0.064f;
    const float expected[6][4] = {{0, 0, 0, 0}, {0, 64, 0, t}, {64, 64, t, t},
                                  {0, 0, 0, 0}, {64, 64, t, t}, {64, 0, t, 0}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].z, 0.0f);
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
        EXPECT_EQ(v[i].diffuse, 0x6400FF7Fu);
    }
    vb->Unlock();
}

TEST_F(LevelRender, RenderAndWaterRefuseWithoutBuffersOrMap) {
    ASSERT_TRUE(MakeLevelOn(platform::testing::Renderer::Null, "data\\Textures\\Game Textures.dat"));
    int triangles = 0, built = 0;
    level->Render(&camera, 0, triangles, built);
    EXPECT_TRUE(log.Has("RTSGameLevel::Render : not ready to render"));
    EXPECT_EQ(level->RenderWater(&camera, 0), 0);
    EXPECT_TRUE(log.Has("RTSGameLevel::RenderWater : not ready to render"));
    level->Render(&camera, 1, triangles, built);
    EXPECT_TRUE(log.Has("RTSGameLevel::Render : no device"));
    EXPECT_EQ(level->RenderWater(&camera, 1), 0);
    EXPECT_EQ(triangles, 0);
    EXPECT_EQ(built, 0);
}

// Frames of the generated small map from above: land shows its terrain,
// water the water plane blended over the ground beneath it, an explosion its
// glow and an object its mesh.
TEST_F(LevelRender, GeneratedMapDrawsLandAndWater) {
    if (!MakeLevelOn(platform::testing::Renderer::OpenGL, "data\\Textures\\Game Textures.dat"))
        GTEST_SKIP() << "no OpenGL device here";
    ASSERT_TRUE(level->LoadData());
    ASSERT_TRUE(level->LoadFromFile("small"));
    ASSERT_TRUE(level->OnLostDevice(0));
    level->root->AddCamera();
    LookDown(32, 32, 33);

    // A tile deep inside land and one deep inside water, by the map's heights.
    auto surrounded = [&](unsigned short x, unsigned short y, bool wet) {
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i)
                if (level->IsWaterTile(static_cast<unsigned short>(x + i), static_cast<unsigned short>(y + j)) != wet)
                    return false;
        return true;
    };
    POINT land{-1, -1}, water{-1, -1};
    for (unsigned short y = 4; y < 60; ++y)
        for (unsigned short x = 4; x < 60; ++x) {
            POINT& slot = level->IsWaterTile(x, y) ? water : land;
            if (slot.x < 0 && surrounded(x, y, level->IsWaterTile(x, y))) slot = POINT{x, y};
        }
    ASSERT_GE(land.x, 0) << "the generated map has land";
    ASSERT_GE(water.x, 0) << "the generated map has water";

    auto pixelAt = [&](const std::vector<uint32_t>& pixels, POINT tile, bool onWater) {
        const float x = tile.x + 0.5f, y = tile.y + 0.5f;
        const POINT p = ScreenOf(D3DXVECTOR3(x, y, onWater ? 0.0f : level->GetHeight(x, y)));
        EXPECT_TRUE(p.x >= 0 && p.x < static_cast<LONG>(kScreen) && p.y >= 0 && p.y < static_cast<LONG>(kScreen));
        return pixels[static_cast<size_t>(p.y) * kScreen + p.x];
    };
    auto read = [&]() {
        std::vector<uint32_t> pixels;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(device, &pixels, &w, &h));
        EXPECT_EQ(w, kScreen);
        return pixels;
    };

    Frame(false);
    const std::vector<uint32_t> terrain = read();
    Frame(true);
    const std::vector<uint32_t> withWater = read();

    // Land: drawn, and the water plane stays beneath it.
    const uint32_t ground = pixelAt(terrain, land, false);
    EXPECT_NE(ground & 0xFFFFFF, kClear & 0xFFFFFF);
    EXPECT_EQ(pixelAt(withWater, land, false), ground);

    // Water: the light's colour times twice the water texture, at alpha
    // 100 over the ground under the surface.
    const uint32_t under = pixelAt(terrain, water, true);
    const uint32_t seen = pixelAt(withWater, water, true);
    EXPECT_NE(seen, under);
    IDirect3DTexture8* texture = level->waterTexture->Get(0);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    D3DLOCKED_RECT rect;
    ASSERT_EQ(texture->LockRect(0, &rect, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The map shows only the first N / 1000 of the texture: average that corner.
    const UINT cornerW = std::max<UINT>(1, static_cast<UINT>(desc.Width * 0.064f));
    const UINT cornerH = std::max<UINT>(1, static_cast<UINT>(desc.Height * 0.064f));
    double texel[3] = {0, 0, 0};
    for (UINT y = 0; y < cornerH; ++y)
        for (UINT x = 0; x < cornerW; ++x) {
            const BYTE* row = static_cast<const BYTE*>(rect.pBits) + y * rect.Pitch;
            uint32_t value = 0;
            if (desc.Format == D3DFMT_R5G6B5) {
                const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
                value = ((v >> 11) * 255 / 31) << 16 | (((v >> 5) & 63) * 255 / 63) << 8 | (v & 31) * 255 / 31;
            } else {
                value = reinterpret_cast<const uint32_t*>(row)[x];
            }
            for (int c = 0; c < 3; ++c) texel[c] += (value >> (16 - 8 * c)) & 0xFF;
        }
    texture->UnlockRect(0);
    const float lightColour[3] = {level->light.Diffuse.r, level->light.Diffuse.g, level->light.Diffuse.b};
    for (int c = 0; c < 3; ++c) {
        const double t = texel[c] / (cornerW * cornerH) / 255.0;
        const double source = std::min(1.0, 2.0 * std::clamp(lightColour[c], 0.0f, 1.0f) * t) * 255.0;
        const double below = (under >> (16 - 8 * c)) & 0xFF;
        const double expected = source * (100.0 / 255.0) + below * (155.0 / 255.0);
        const double got = (seen >> (16 - 8 * c)) & 0xFF;
        EXPECT_NEAR(got, expected, 14.0) << "channel " << c;
    }

    // An explosion over the land, stepped for a tenth of a second and drawn
    // after the water as the in-game state draws it: its glow lights the ground.
    const float gx = land.x + 0.5f, gy = land.y + 0.5f, gz = level->GetHeight(gx, gy) - 1.0f;
    cPEEmitter* effect = level->particleEngine->Create("Explosion", 1.0f);
    ASSERT_NE(effect, nullptr);
    D3DXMatrixTranslation(&effect->transform, gx, gy, gz);
    for (int step = 0; step < 5; ++step) level->particleEngine->Frame(0.02f);
    d3d->BeginScene(0);
    d3d->Clear(0, kClear);
    int triangles = 0, built = 0;
    level->Render(&camera, 0, triangles, built);
    level->RenderWater(&camera, 0);
    level->particleEngine->Render();
    d3d->EndScene(0);
    const std::vector<uint32_t> glowing = read();
    const POINT centre = ScreenOf(D3DXVECTOR3(gx, gy, gz));
    const uint32_t before = withWater[static_cast<size_t>(centre.y) * kScreen + centre.x];
    const uint32_t after = glowing[static_cast<size_t>(centre.y) * kScreen + centre.x];
    auto brightness = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    EXPECT_GT(brightness(after), brightness(before) + 60) << std::hex << before << " -> " << after;
    level->particleEngine->ReleaseSystem(effect);

    // The largest building of the types, standing on the land tile and those
    // after it: its mesh hides the ground under its middle.
    int type = -1;
    for (int t = 0; t < level->objectManager->GetNumTypes(); ++t) {
        const TypeInfo* info = level->objectManager->GetInfo(t);
        const TypeDimensions& d = info->dimensions;
        if (info->mesh.GetMaterialCount() > 0 && d.x <= 3 && d.y <= 3 &&
            (type < 0 || d.x * d.y > level->objectManager->GetInfo(type)->dimensions.x *
                                       level->objectManager->GetInfo(type)->dimensions.y))
            type = t;
    }
    ASSERT_GE(type, 0);
    const TypeDimensions size = level->objectManager->GetInfo(type)->dimensions;
    RTSGameObject* object = level->objectManager->CreateInstance(type);
    ASSERT_NE(object, nullptr);
    const auto x1 = static_cast<unsigned short>(land.x), y1 = static_cast<unsigned short>(land.y);
    object->Area = {x1, static_cast<unsigned short>(x1 + size.x), y1, static_cast<unsigned short>(y1 + size.y)};
    const float ox = x1 + 0.5f * size.x, oy = y1 + 0.5f * size.y;
    object->SetPos(ox, oy, 0.0f);
    level->AddObject(object);
    Frame(true);
    const std::vector<uint32_t> withObject = read();
    const POINT middle = ScreenOf(D3DXVECTOR3(ox, oy, level->GetHeight(ox, oy)));
    const size_t at = static_cast<size_t>(middle.y) * kScreen + middle.x;
    EXPECT_NE(withObject[at] & 0xFFFFFF, withWater[at] & 0xFFFFFF)
        << std::hex << withWater[at] << " -> " << withObject[at];
}

