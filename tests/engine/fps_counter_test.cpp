// The frame counter on a clock the test sets: frame rates, the ring of the
// last frames, its log summary, and the rate line drawn on a device.
#include "engine/FPSCounter.h"
#include "tests/engine/d3dclass_testdevice.h"
#include "tests/engine/logger_testfile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using enginetest::DeviceTest;
using enginetest::Mode;
using enginetest::PerTestFile;

namespace {

// Time stands still unless a test changes `now`, so the expected rates are exact. The counter
// takes 1024 ticks as one second.
class FPSCounterTest : public ::testing::Test {
protected:
    void SetUp() override { platform::testing::SetTickSource([this] { return now; }); }
    // The source captures the fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override { platform::testing::SetTickSource(nullptr); }

    // Frames of the given lengths in milliseconds, back to back.
    void Frames(FPSCounter& counter, std::initializer_list<DWORD> lengths) {
        // The clock moves only between StartFrame and EndFrame, so the full length falls inside
        // the frame.
        for (DWORD length : lengths) {
            counter.StartFrame();
            now += length;
            counter.EndFrame();
        }
    }

    DWORD now = 100000;
    LogCapture log{PerTestFile("fps-log", ".txt")};
};

TEST_F(FPSCounterTest, MeanRateIsTheFramesOverTheirTimeInTicksOf1024) {
    FPSCounter counter(30, nullptr);
    // -1 stands for "no rate yet".
    EXPECT_FLOAT_EQ(counter.CalculateFPS(), -1.0f) << "before the first frame";
    EXPECT_FLOAT_EQ(counter.GetCurrentFPS(), -1.0f);
    Frames(counter, {16});
    EXPECT_FLOAT_EQ(counter.GetCurrentFPS(), 64.0f);
    Frames(counter, {48});
    EXPECT_FLOAT_EQ(counter.GetCurrentFPS(), 1024.0f / 48.0f);
    // Two frames in 64 ticks give 2 * 1024 / 64 = 32. Averaging the two rates, 64 and 21.3, would
    // wrongly give 42.7.
    EXPECT_FLOAT_EQ(counter.CalculateFPS(), 32.0f);
    EXPECT_EQ(counter.GetFrameCount(), 2u);
}

TEST_F(FPSCounterTest, TheRingKeepsOnlyTheLastHistorySizeFrames) {
    FPSCounter counter(30, nullptr);
    Frames(counter, {1024});  // overwritten by the 31st frame
    for (int i = 0; i < 30; ++i) Frames(counter, {32});
    EXPECT_EQ(counter.GetFrameCount(), 31u);
    // The ring holds 30 frames of 32 ticks: 30 * 1024 / 960 = 32. With the long first frame still
    // in it, the rate would be about 16. The frame count above is not bounded by the ring.
    EXPECT_FLOAT_EQ(counter.CalculateFPS(), 32.0f);

    counter.StartTimer();
    EXPECT_EQ(counter.GetFrameCount(), 0u);
    EXPECT_FLOAT_EQ(counter.CalculateFPS(), -1.0f);
    Frames(counter, {64});
    EXPECT_FLOAT_EQ(counter.CalculateFPS(), 16.0f) << "only the frame since the restart";
}

TEST_F(FPSCounterTest, FramesOfNoTimeHaveNoRate) {
    FPSCounter counter(4, nullptr);
    // Frames without length would mean a division by zero, so they give -1; they still count once
    // time has passed, which makes four frames over 8 ticks below.
    Frames(counter, {0, 0, 0});
    EXPECT_FLOAT_EQ(counter.GetCurrentFPS(), -1.0f);
    EXPECT_FLOAT_EQ(counter.CalculateFPS(), -1.0f);
    Frames(counter, {8});
    EXPECT_FLOAT_EQ(counter.CalculateFPS(), 4 * 1024.0f / 8.0f);
}

TEST_F(FPSCounterTest, AnEmptyHistoryCountsFramesWithoutARate) {
    FPSCounter counter(0, nullptr);
    Frames(counter, {10, 20});
    EXPECT_EQ(counter.GetFrameCount(), 2u);
    EXPECT_FLOAT_EQ(counter.CalculateFPS(), -1.0f);
}

TEST_F(FPSCounterTest, WithoutADeviceItSaysSoAndStillCounts) {
    FPSCounter counter(30, nullptr);
    EXPECT_TRUE(log.Has("Non-valid Device passed to D3DTextWriter"));
    Frames(counter, {20, 20});
    // The rate is returned even though there is nothing to draw on.
    EXPECT_FLOAT_EQ(counter.ShowFPS(), 1024.0f / 20.0f);
}

TEST_F(FPSCounterTest, TheLogGetsTheRunningTimeAndTheMeanRate) {
    struct Case {
        DWORD runTime;
        int frames;
        const char* line;
    };
    // 3686400 ticks are 3600 seconds. The second case runs 61.5 seconds: the time shown is cut to
    // whole seconds, while the mean uses the fraction, 2 / 61.5 = 0.03.
    const Case cases[] = {
        {3686400, 3600, "\tRan for 3600 frames, running time 1:00:00\tMean FPS=1.00"},
        {61 * 1024 + 512, 2, "\tRan for 2 frames, running time 0:01:01\tMean FPS=0.03"},
        {2048, 100, "\tRan for 100 frames, running time 0:00:02\tMean FPS=50.00"},
        {0, 0, "\tRan for 0 frames, running time 0:00:00\tRan for zero time"},
    };
    for (const Case& c : cases) {
        {
            // The summary is written by the destructor, hence the inner block. These frames have
            // no length, so the mean must come from the time since the counter was made.
            FPSCounter counter(30, nullptr);
            // The clock runs on from case to case, so the end is taken relative to the present
            // time.
            const DWORD end = now + c.runTime;
            for (int i = 0; i < c.frames; ++i) {
                counter.StartFrame();
                counter.EndFrame();
            }
            now = end;
        }
        const std::vector<std::string> lines = log.Lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "FPSCounter::~FPSCounter()");
        EXPECT_EQ(lines.back(), c.line);
    }
}

class FPSCounterDrawTest : public DeviceTest {};

// The rate line on a real frame: red-pink text at the top left, nothing elsewhere.
TEST_F(FPSCounterDrawTest, ShowFPSWritesTheRateLineAtTheTopLeft) {
    platform::testing::AdapterDesc adapter;
    adapter.modes = {Mode(320, 120, D3DFMT_X8R8G8B8)};
    adapter.desktop = adapter.modes[0];
    adapter.workArea = RECT{0, 0, 320, 120};
    Open({adapter}, platform::testing::Renderer::OpenGL);
    // Where OpenGL is not available the test is skipped, not failed.
    if (d3d->CreateDevice(0, true, 0, false, false, false, false, true, 1.0f) != 0 || !d3d->GetDevice(0))
        GTEST_SKIP() << "no OpenGL device here";
    IDirect3DDevice8* device = d3d->GetDevice(0);
    DWORD now = 5000;
    // The source refers to a local variable and is removed again below, once the counter is gone.
    platform::testing::SetTickSource([&] { return now; });
    {
        FPSCounter counter(30, device);
        EXPECT_FALSE(log.Has("Non-valid Device passed to D3DTextWriter"));
        EXPECT_FALSE(log.Has("Direct3DTextWriter::Direct3DTextWriter Non-valid Device"));
        for (int i = 0; i < 3; ++i) {
            counter.StartFrame();
            now += 16;
            counter.EndFrame();
        }
        d3d->BeginScene(0);
        d3d->Clear(0, 0xFF000000);
        // Three frames of 16 ticks: 3 * 1024 / 48 = 64.
        EXPECT_FLOAT_EQ(counter.ShowFPS(), 64.0f);
        d3d->EndScene(0);
    }
    platform::testing::SetTickSource(nullptr);
    std::vector<uint32_t> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(platform::testing::ReadBackBuffer(device, &pixels, &width, &height));
    // Saved ahead of the pixel checks, so the picture is there to look at when they fail.
    testsupport::SavePng(testsupport::PictureFolder() + "/fps_counter_line.png", pixels, width, height);

    int coloured = 0;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            // The alpha byte is masked off, so the cleared background compares as 0.
            const uint32_t p = pixels[size_t(y) * width + x] & 0xFFFFFF;
            if (p == 0) continue;
            EXPECT_LT(y, 24u) << "one line of 12 points at the top";
            EXPECT_LT(x, 200u);
            const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
            EXPECT_TRUE(g == b && r >= g) << "shades of the writer's colour";
            // Counts pixels at full strength; the edges are darker, being blended with the black
            // behind them.
            coloured += r == 0xFF && g == 0x64;
        }
    // Without this, a black picture would pass, since the checks in the loop apply to lit pixels
    // only.
    EXPECT_GT(coloured, 30);
}

}  // namespace
