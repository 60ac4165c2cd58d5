// A Direct3D 8 device on a hidden window, for tests of code that draws.
//
//   HeadlessDevice d;                              // null renderer, 64 x 64, D16 depth
//   HeadlessDevice gl(platform::testing::Renderer::OpenGL, 128, 96);
//   ASSERT_TRUE(gl.Ready()) << gl.Error();
//   gl.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
//   EXPECT_EQ(gl.Pixel(5, 5), 0xFF102030u);        // ARGB, (0, 0) the top-left pixel
//
// The device is windowed with an X8R8G8B8 back buffer of the given size and
// hardware vertex processing. Under SDL's offscreen driver the OpenGL renderer
// draws real frames; the null renderer keeps state and answers read-back with
// what Clear wrote.
#pragma once

#include "platform/d3d8.h"
#include "platform/testing.h"

#include <cstdint>
#include <string>
#include <vector>

class HeadlessDevice {
public:
    struct Options {
        platform::testing::Renderer renderer = platform::testing::Renderer::Null;
        UINT width = 64;
        UINT height = 64;
        D3DFORMAT depthFormat = D3DFMT_D16;  // D3DFMT_UNKNOWN: no depth buffer
        D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE;
    };
    HeadlessDevice() : HeadlessDevice(Options{}) {}
    HeadlessDevice(platform::testing::Renderer renderer, UINT width, UINT height);
    explicit HeadlessDevice(const Options& options);
    ~HeadlessDevice();
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;

    bool Ready() const { return device != nullptr; }
    const std::string& Error() const { return error; }

    // The back buffer, top row first; empty when it cannot be read.
    std::vector<uint32_t> ReadBack();
    uint32_t Pixel(UINT x, UINT y);

    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    UINT width = 0;
    UINT height = 0;

private:
    std::string error;
};
