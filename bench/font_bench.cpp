// The glyph font's costs: rasterising the glyph texture at start (by point
// size) and writing a text's quads, per draw, on the null renderer.
#include "engine/D3DClass.h"
#include "engine/GameFont.h"
#include "engine/Logger.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

LRESULT CALLBACK BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// A windowed null-renderer device on a 1024 x 768 test adapter.
struct Display {
    Display() {
        Logger::Initialise("font_bench log.txt", Logger::PLAIN);
        platform::testing::SetRenderer(platform::testing::Renderer::Null);
        platform::testing::SetAdapters({platform::testing::AdapterDesc{}});
        d3d = std::make_unique<D3DClass>(nullptr, SW_SHOW, BenchWindowProc, nullptr, nullptr, "bench", false, 300,
                                         200);
        ready = d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f) == 0;
    }
    // The device goes first, while the logger still exists; left to the member's own destructor,
    // it would go only after Logger::Destroy.
    ~Display() {
        d3d.reset();
        Logger::Destroy();
    }
    std::unique_ptr<D3DClass> d3d;
    // Set only when CreateDevice returns 0; the constructor reports failure no other way, so users
    // test this before touching d3d.
    bool ready = false;
};

void Rasterise(benchmark::State& state) {
    Display display;
    if (!display.ready) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        // A new font each time round, so its construction and destruction are timed along with
        // Initialise; the device is made once, outside the loop.
        GameFont font("Arial", DWORD(state.range(0)), GameFont::BOLD);
        benchmark::DoNotOptimize(font.Initialise(display.d3d.get(), 0));
    }
}
BENCHMARK(Rasterise)->Arg(12)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

void DrawText(benchmark::State& state) {
    Display display;
    // Declared after the display, so it is destroyed before the device it was initialised with.
    GameFont font("Arial", 14, GameFont::BOLD);
    // The tests run left to right and stop at the first failure: Initialise needs a ready device,
    // and OnLostDevice follows a successful Initialise.
    if (!display.ready || font.Initialise(display.d3d.get(), 0) != 0 || font.OnLostDevice() != 0) {
        state.SkipWithError("no device");
        return;
    }
    font.SetViewPort(D3DVIEWPORT8{0, 0, 1024, 768, 0.0f, 1.0f});
    std::string text;
    // The alphabet repeated: 200 characters are seven whole runs and then A to R.
    for (int i = 0; i < state.range(0); ++i) text.push_back(char('A' + i % 26));
    for (auto _ : state) benchmark::DoNotOptimize(font.DrawTextA(0.1f, 0.1f, 0xFFFFFFFF, text.c_str(), 1, 1));
    // Counts characters, so the rates of the three text lengths can be compared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DrawText)->Arg(16)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
