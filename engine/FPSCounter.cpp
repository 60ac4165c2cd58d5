/*
 * Times the span from StartFrame to EndFrame and keeps the lengths in a ring, where a new one
 * replaces the oldest once the ring is full. CalculateFPS averages what the ring holds, and
 * ShowFPS draws that figure. The frame count runs on past the ring size until StartTimer resets
 * it, and the destructor uses it for the log summary.
 */
#include "engine/FPSCounter.h"

#include "engine/Logger.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {
constexpr int kPointSize = 12;
}

FPSCounter::FPSCounter(DWORD size, IDirect3DDevice8* device)
    : Direct3DTextWriter(device, kPointSize), history(new DWORD[size]), historySize(size) {
    StartTimer();
    runStart = GetTickCount();
}

FPSCounter::~FPSCounter() {
    history.reset();
    const DWORD elapsed = GetTickCount() - runStart;
    const DWORD s = elapsed / 1024;
    // The summary is one line of the log, however the threads run.
    std::lock_guard<std::recursive_mutex> hold(Logger::Lock());
    Logger::OutputLine("FPSCounter::~FPSCounter()");
    Logger::OutputTextF("\tRan for %d frames, running time %d:%.2d:%.2d", int(frameCount), int(s / 3600),
                        int((s % 3600) / 60), int(s % 60));
    if (elapsed == 0)
        Logger::OutputLine("\tRan for zero time");
    else
        Logger::OutputLineF("\tMean FPS=%.2f", double(frameCount) * 1024.0 / double(elapsed));
}

void FPSCounter::StartTimer() {
    frameStart = GetTickCount();
    currentFPS = -1.0f;
    frameCount = 0;
    ringPosition = 0;
}

void FPSCounter::StartFrame() { frameStart = GetTickCount(); }

void FPSCounter::EndFrame() {
    frameEnd = GetTickCount();
    const DWORD length = frameEnd - frameStart;
    currentFPS = length != 0 ? 1024.0f / float(length) : -1.0f;
    if (historySize > 0) {
        history[ringPosition] = length;
        if (++ringPosition >= historySize) ringPosition = 0;
    }
    ++frameCount;
}

float FPSCounter::CalculateFPS() {
    // Until the ring has filled, just the first frameCount entries have been written; the rest of
    // the array is uninitialised and must not be summed.
    const DWORD n = std::min(frameCount, historySize);
    uint64_t sum = 0;
    for (DWORD i = 0; i < n; ++i) sum += history[i];
    if (sum == 0) return -1.0f;
    // Total frames over total time: lengths of 16 and 48 give 2 * 1024 / 64 = 32, where averaging
    // the two rates would give about 42.7.
    return float(double(n) * 1024.0 / double(sum));
}

float FPSCounter::ShowFPS() {
    const float rate = CalculateFPS();
    char text[96];
    snprintf(text, sizeof(text), "FPS(%d)=%.1f. Frames=%d", int(std::min(frameCount, historySize)), rate,
             int(frameCount));
    DisplayText(text, 0, 0);
    return rate;
}
