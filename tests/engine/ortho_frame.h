// A real OpenGL frame under the offscreen driver for tests that read pixels
// back: a 160 x 120 back buffer with no depth buffer and an orthographic
// camera of 10 pixels per world unit looking along +z, world (0, 0) at pixel
// (80, 60). Tests are skipped where no OpenGL device can be made.
#pragma once

#include "tests/engine/d3dclass_testdevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace enginetest {

class OrthoFrameTest : public DeviceTest {
public:
    static constexpr UINT kWidth = 160;
    static constexpr UINT kHeight = 120;

protected:
    void SetUp() override {
        platform::testing::AdapterDesc adapter;
        adapter.modes = {Mode(kWidth, kHeight, D3DFMT_X8R8G8B8)};
        adapter.desktop = adapter.modes[0];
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

    // Clears to the colour, lets draw() draw, and reads the frame back as RGB.
    template <typename DrawFunction>
    std::vector<uint32_t> Frame(D3DCOLOR clearColour, DrawFunction draw) {
        d3d->BeginScene(0);
        d3d->Clear(0, clearColour);
        draw();
        d3d->EndScene(0);
        std::vector<uint32_t> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(device, &pixels, &width, &height));
        if (width != kWidth || height != kHeight) pixels.assign(size_t(kWidth) * kHeight, 0);
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        return pixels;
    }

    // The pixel of a world point on any plane the camera looks at.
    static UINT PixelX(float x) { return UINT(kWidth / 2.0f + 10.0f * x); }
    static UINT PixelY(float y) { return UINT(kHeight / 2.0f - 10.0f * y); }
    static uint32_t At(const std::vector<uint32_t>& pixels, UINT x, UINT y) { return pixels[size_t(y) * kWidth + x]; }

    IDirect3DDevice8* device = nullptr;
};

}  // namespace enginetest
