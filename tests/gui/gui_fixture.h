// A GUI manager on a windowed device whose back buffer and client area are
// both 200 x 150 pixels (unless a test asks for another size), so GUI point
// (x, y) is pixel (200 x, 150 (1 - y)).
// Mouse input goes through the platform: injected SDL events become window
// messages, which the fixture hands to the manager as the game's window
// procedure does. ProbeWindow records what reaches it.
#pragma once

#include "gui/GUIDialog.h"
#include "gui/GUIManager.h"
#include "gui/GUIWindow.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/engine/d3dclass_testdevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace guitest {

inline constexpr UINT kWidth = 200;
inline constexpr UINT kHeight = 150;

// A window that writes down the events and child reports it receives.
class ProbeWindow : public GUIDialog {
public:
    explicit ProbeWindow(GUIManager* manager, bool* deleted = nullptr) : GUIDialog(manager), deleted(deleted) {}
    ~ProbeWindow() override {
        if (deleted) *deleted = true;
    }
    void HandleEvent(GUIEvent& event) override {
        events.push_back(event.code);
        lastX = event.x;
        lastY = event.y;
        GUIDialog::HandleEvent(event);
    }
    using GUIWindow::OnChildEvent;
    void OnChildEvent(unsigned long id, int code) override { reports.emplace_back(id, code); }

    bool* deleted;
    std::vector<GUIEvent::EVENT> events;
    std::vector<std::pair<unsigned long, int>> reports;
    float lastX = -1.0f, lastY = -1.0f;
};

// Rectangle and size in one call, for building trees briefly.
inline void Place(GUIWindow* window, float x, float y, float w, float h) {
    window->SetPos(x, y);
    window->SetSize(w, h);
}

class GuiTest : public enginetest::DeviceTest {
protected:
    void SetUp() override {
        // A second apart, so two clicks at one place never make a double click
        // unless a test stops the clock.
        platform::testing::SetTickSource([tick = DWORD(0)]() mutable { return tick += 1000; });
        OpenGui(platform::testing::Renderer::Null);
    }
    void TearDown() override {
        manager.reset();
        DeviceTest::TearDown();
        platform::testing::SetTickSource(nullptr);
    }

    // False (and the test skipped by the caller) when no such device can be made.
    bool OpenGui(platform::testing::Renderer renderer, UINT w = kWidth, UINT h = kHeight) {
        manager.reset();
        screenWidth = w;
        screenHeight = h;
        platform::testing::AdapterDesc adapter;
        adapter.modes = {enginetest::Mode(w, h, D3DFMT_X8R8G8B8)};
        adapter.desktop = adapter.modes[0];
        adapter.workArea = RECT{0, 0, LONG(w), LONG(h)};
        Open({adapter}, renderer);
        if (d3d->CreateDevice(0, true, 0, false, false, false, false, true, 1.0f) != 0 || !d3d->GetDevice(0))
            return false;
        device = d3d->GetDevice(0);
        SetClientSize(int(w), int(h));
        manager = std::make_unique<GUIManager>("Arial", 12, 1);
        manager->Initialise(d3d.get(), 0);
        manager->OnLostDevice();
        return true;
    }

    void SetClientSize(int w, int h) {
        SetWindowPos(d3d->GetMainWindow(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
        platform::testing::PumpEvents();
    }

    // The client pixel of a GUI point, with the fixture's sizes.
    int PixelX(float x) const { return static_cast<int>(std::lround(x * screenWidth)); }
    int PixelY(float y) const { return static_cast<int>(std::lround((1.0f - y) * screenHeight)); }

    // Injected input, turned into messages and offered to the manager; what
    // the last mouse message's ProcessWindowsMouseMessage returned.
    bool Deliver() {
        platform::testing::PumpEvents();
        bool taken = false;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
                taken = manager->ProcessWindowsMouseMessage(m.message, static_cast<unsigned short>(m.wParam),
                                                            static_cast<unsigned long>(m.lParam));
        return taken;
    }
    bool Press(float x, float y, int button = 0) {
        platform::testing::InjectMouseButton(d3d->GetMainWindow(), button, true, PixelX(x), PixelY(y));
        return Deliver();
    }
    bool Release(float x, float y, int button = 0) {
        platform::testing::InjectMouseButton(d3d->GetMainWindow(), button, false, PixelX(x), PixelY(y));
        return Deliver();
    }
    bool Move(float x, float y) {
        platform::testing::InjectMouseMove(d3d->GetMainWindow(), PixelX(x), PixelY(y));
        return Deliver();
    }
    bool Click(float x, float y) {
        Press(x, y);
        return Release(x, y);
    }

    // A registered probe over the given rectangle.
    ProbeWindow* TopLevel(float x, float y, float w, float h, bool* deleted = nullptr) {
        auto* window = new ProbeWindow(manager.get(), deleted);
        Place(window, x, y, w, h);
        manager->Register(window);
        return window;
    }

    IDirect3DDevice8* device = nullptr;
    std::unique_ptr<GUIManager> manager;
    UINT screenWidth = kWidth;
    UINT screenHeight = kHeight;
};

}  // namespace guitest

namespace guitest {

// The same on a real OpenGL frame under the offscreen driver, read back after
// the manager has drawn; skipped where no OpenGL device can be made.
class GuiDrawTest : public GuiTest {
protected:
    void SetUp() override {
        platform::testing::SetTickSource([tick = DWORD(0)]() mutable { return tick += 1000; });
        if (!OpenGui(platform::testing::Renderer::OpenGL)) GTEST_SKIP() << "no OpenGL device here";
    }

    // Clears, lets the manager draw everything registered, reads the frame.
    std::vector<uint32_t> Frame(D3DCOLOR clearColour = 0xFF000000) {
        d3d->BeginScene(0);
        d3d->Clear(0, clearColour);
        manager->Render();
        d3d->EndScene(0);
        std::vector<uint32_t> pixels;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(device, &pixels, &w, &h));
        if (w != screenWidth || h != screenHeight) pixels.assign(size_t(screenWidth) * screenHeight, 0);
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        return pixels;
    }
    // Each channel within the tolerance, for filtered texels.
    static bool Near(uint32_t actual, uint32_t expected, int tolerance = 8) {
        for (int shift : {16, 8, 0})
            if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
        return true;
    }
    // The colour at a GUI point.
    uint32_t At(const std::vector<uint32_t>& pixels, float x, float y) const {
        const int px = std::clamp(static_cast<int>(x * screenWidth), 0, int(screenWidth) - 1);
        const int py = std::clamp(static_cast<int>((1.0f - y) * screenHeight), 0, int(screenHeight) - 1);
        return pixels[size_t(py) * screenWidth + px];
    }
    // The bounds, in pixels (left, top, right, bottom, inclusive), of the pixels
    // brighter than the threshold in every channel; all -1 when there are none.
    std::array<int, 4> BrightBounds(const std::vector<uint32_t>& pixels, int threshold = 0x80) const {
        std::array<int, 4> box{-1, -1, -1, -1};
        for (UINT y = 0; y < screenHeight; ++y)
            for (UINT x = 0; x < screenWidth; ++x) {
                const uint32_t p = pixels[size_t(y) * screenWidth + x];
                if (int((p >> 16) & 0xFF) <= threshold || int((p >> 8) & 0xFF) <= threshold ||
                    int(p & 0xFF) <= threshold)
                    continue;
                if (box[0] < 0) box = {int(x), int(y), int(x), int(y)};
                box = {std::min(box[0], int(x)), std::min(box[1], int(y)), std::max(box[2], int(x)),
                       std::max(box[3], int(y))};
            }
        return box;
    }
};

}  // namespace guitest
