// A D3DClass over a configured adapter table, with its log captured, for the
// engine's device-level tests. Null renderer unless a test asks for OpenGL.
#pragma once

#include "engine/D3DClass.h"
#include "platform/testing.h"
#include "tests/engine/logger_testfile.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace enginetest {

inline LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

inline D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format, UINT refresh = 60) {
    return D3DDISPLAYMODE{width, height, refresh, format};
}

// One adapter with a desktop of 1024 x 768 and a few modes around it.
inline platform::testing::AdapterDesc StandardAdapter() {
    platform::testing::AdapterDesc desc;
    desc.modes = {Mode(640, 480, D3DFMT_R5G6B5), Mode(640, 480, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_X8R8G8B8),
                  Mode(1024, 768, D3DFMT_X8R8G8B8)};
    desc.desktop = Mode(1024, 768, D3DFMT_X8R8G8B8);
    desc.workArea = RECT{0, 0, 1024, 768};
    return desc;
}

class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        Close();
        platform::testing::ResetAdapters();
        platform::testing::SetDirect3DCreateFails(false);
        platform::testing::SetRenderer(platform::testing::Renderer::Default);
    }

    // Makes the D3DClass over the given adapters (the log is captured first,
    // so its start-up lines are in it).
    void Open(const std::vector<platform::testing::AdapterDesc>& adapters = {StandardAdapter()},
              platform::testing::Renderer renderer = platform::testing::Renderer::Null) {
        Close();
        platform::testing::SetRenderer(renderer);
        platform::testing::SetAdapters(adapters);
        d3d = std::make_unique<D3DClass>(nullptr, SW_SHOW, TestWindowProc, nullptr, nullptr, "Tessarandel", false,
                                         300, 200);
    }

    // Windowed device on adapter 0 with a depth buffer, as the game makes it.
    IDirect3DDevice8* OpenWithDevice(platform::testing::Renderer renderer = platform::testing::Renderer::Null) {
        Open({StandardAdapter()}, renderer);
        EXPECT_EQ(d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f), 0);
        return d3d->GetDevice(0);
    }

    void Close() {
        if (d3d) {
            HWND window = d3d->GetMainWindow();
            d3d.reset();
            if (window) DestroyWindow(window);
        }
    }

    LogCapture log{PerTestFile("device-log", ".txt")};
    std::unique_ptr<D3DClass> d3d;
};

}  // namespace enginetest
