// The adapter table of a Direct3D object: read from SDL's displays when it is
// made, or taken from the table a test set.
#pragma once

#include "platform/d3d8.h"
#include "platform/testing.h"

#include <string>
#include <vector>

namespace platform::d3d8 {

struct AdapterInfo {
    std::string description;
    std::string driver;
    std::vector<D3DDISPLAYMODE> modes;
    D3DDISPLAYMODE desktop{};
    RECT workArea{};
    std::vector<D3DFORMAT> depthFormats;
    int multisampleMax = 0;     // largest sample count offered; -1: ask the GL driver when needed
    bool hardwareTnL = true;
    bool createDeviceFails = false;
    UINT maxTextureSize = 4096;
    bool fromTest = false;      // a test's adapter: no real display mode behind it
    int displayIndex = -1;      // SDL display, -1 without video
};

// A fresh table: the test's while one is set, else SDL's displays; one
// 1024 x 768 adapter without video.
std::vector<AdapterInfo> ReadAdapters();

// The common sizes up to the desktop's, in 16 and 32 bits, plus the desktop's
// own mode, smallest first.
std::vector<D3DDISPLAYMODE> StandardModes(const D3DDISPLAYMODE& desktop);

// What the renderers offer for depth buffers.
const std::vector<D3DFORMAT>& RendererDepthFormats();

testing::Renderer ChosenRenderer();
bool Direct3DCreateFails();

}  // namespace platform::d3d8
