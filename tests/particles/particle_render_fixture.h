// A real OpenGL frame of particle effects under the offscreen driver: a
// 160 x 120 back buffer with no depth buffer, an orthographic camera of 10
// pixels per world unit looking along +z, world (0, 0) at pixel (80, 60).
#pragma once

#include "engine/D3DClass.h"
#include "particles/cParticleEngine.h"
#include "tests/engine/d3dclass_testdevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace particletest {

constexpr UINT kWidth = 160;
constexpr UINT kHeight = 120;

class ParticleRenderTest : public enginetest::DeviceTest {
protected:
    void SetUp() override {
        platform::testing::AdapterDesc adapter;
        adapter.modes = {enginetest::Mode(kWidth, kHeight, D3DFMT_X8R8G8B8)};
        adapter.desktop = enginetest::Mode(kWidth, kHeight, D3DFMT_X8R8G8B8);
        adapter.workArea = RECT{0, 0, LONG(kWidth), LONG(kHeight)};
        Open({adapter}, platform::testing::Renderer::OpenGL);
        if (d3d->CreateDevice(0, true, 0, false, false, false, false, true, 1.0f) != 0 || !d3d->GetDevice(0))
            GTEST_SKIP() << "no OpenGL device here";
        device = d3d->GetDevice(0);
        D3DXMATRIX identity, projection;
        D3DXMatrixIdentity(&identity);
        D3DXMatrixOrthoLH(&projection, kWidth / 10.0f, kHeight / 10.0f, 0.0f, 100.0f);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }
    void TearDown() override {
        engine.reset();
        DeviceTest::TearDown();
    }

    // Settings written by the test; textureFile null draws untextured (white).
    void LoadEngine(const std::string& settings, const char* textureFile = nullptr) {
        const std::string path = std::filesystem::absolute(enginetest::PerTestFile("effects", ".txt")).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << settings;
        LoadEngineFrom(path.c_str(), textureFile);
    }
    void LoadEngineFrom(const char* settingsFile, const char* textureFile) {
        engine = std::make_unique<cParticleEngine>();
        engine->Init(d3d.get(), settingsFile, textureFile);
    }

    cPEEmitter* StartAt(const std::string& name, float scale, float x, float y, float z = 10.0f) {
        cPEEmitter* emitter = engine->Create(name, scale);
        if (emitter) D3DXMatrixTranslation(&emitter->transform, x, y, z);
        return emitter;
    }

    // One frame: clear to black, the engine's Render, and the pixels read back.
    std::vector<uint32_t> Draw() {
        d3d->BeginScene(0);
        d3d->Clear(0, 0xFF000000);
        engine->Render();
        d3d->EndScene(0);
        std::vector<uint32_t> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(device, &pixels, &width, &height));
        if (width != kWidth || height != kHeight) pixels.assign(size_t(kWidth) * kHeight, 0);
        return pixels;
    }

    static uint32_t At(const std::vector<uint32_t>& pixels, UINT x, UINT y) {
        return pixels[size_t(y) * kWidth + x] & 0xFFFFFF;
    }
    // The pixel of a world point on the plane the camera looks at.
    static UINT PixelX(float x) { return UINT(kWidth / 2.0f + 10.0f * x); }
    static UINT PixelY(float y) { return UINT(kHeight / 2.0f - 10.0f * y); }

    IDirect3DDevice8* device = nullptr;
    std::unique_ptr<cParticleEngine> engine;
};

}  // namespace particletest
