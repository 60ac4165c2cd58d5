// One frame of the interface: a screen of 200 windows, each with a bevelled
// border and a line of text, drawn by the GUI manager, on the null renderer
// (the toolkit's own cost: buffers filled, states set, calls made) and, where
// SDL's offscreen driver gives one, on OpenGL (what a frame really costs).
#include "engine/D3DClass.h"
#include "gui/GUIDialog.h"
#include "gui/GUIManager.h"
#include "gui/GUIWindow.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

void Screen(benchmark::State& state, platform::testing::Renderer renderer) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::testing::SetRenderer(renderer);
    platform::testing::AdapterDesc adapter;
    adapter.modes = {D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8}};
    adapter.desktop = adapter.modes[0];
    adapter.workArea = RECT{0, 0, 1024, 768};
    platform::testing::SetAdapters({adapter});
    auto d3d = std::make_unique<D3DClass>(nullptr, SW_SHOW, WindowProc, nullptr, nullptr, "Tessarandel", false, 300,
                                          200);
    if (d3d->CreateDevice(0, true, 0, false, false, false, false, true, 1.0f) != 0 || !d3d->GetDevice(0)) {
        state.SkipWithError("no device");
        return;
    }
    {
        GUIManager manager("Arial", 12, 1);
        manager.Initialise(d3d.get(), 0);
        manager.OnLostDevice();
        // Ten dialogs of twenty labels: 210 windows, 200 of them with text.
        for (int d = 0; d < 10; ++d) {
            auto* dialog = new GUIDialog(&manager);
            dialog->SetPos(0.1f * d, 0.0f);
            dialog->SetSize(0.1f, 1.0f);
            for (int i = 0; i < 20; ++i) {
                auto* label = new GUIWindow(&manager);
                label->SetPos(0.05f, 0.05f * i);
                label->SetSize(0.9f, 0.045f);
                label->SetText(("Unit " + std::to_string(d * 20 + i) + " ready").c_str());
                dialog->AttachChild(i, label);
            }
            manager.Register(dialog);
        }
        for (auto _ : state) {
            d3d->BeginScene(0);
            d3d->Clear(0, 0xFF000000);
            manager.Render();
            d3d->EndScene(0);
            d3d->Present(0);
        }
        state.counters["windows"] = 210;
    }
    HWND window = d3d->GetMainWindow();
    d3d.reset();
    if (window) DestroyWindow(window);
    platform::testing::ResetAdapters();
}

void NullRenderer(benchmark::State& state) { Screen(state, platform::testing::Renderer::Null); }
void OpenGL(benchmark::State& state) { Screen(state, platform::testing::Renderer::OpenGL); }
BENCHMARK(NullRenderer)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenGL)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
