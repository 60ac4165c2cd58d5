// Frame timing: each frame's length in a ring of the last few, the current
// and the mean frame rate, an on-screen rate line, and a summary of the run
// written to the log when the counter goes. Times are tick counts in
// milliseconds, 1024 of which count as one second.
#pragma once

#include "engine/Direct3DTextWriter.h"

#include <memory>

class FPSCounter : public Direct3DTextWriter {
public:
    // The device may be null: the counter still counts and shows nothing.
    FPSCounter(DWORD historySize, IDirect3DDevice8* device);
    ~FPSCounter() override;

    // Starts counting afresh: no frames, no rate.
    void StartTimer();
    void StartFrame();
    void EndFrame();
    // The mean rate over the last frames (at most the history size); -1.0 without a measure.
    float CalculateFPS();
    // Writes "FPS(n)=rate. Frames=count" at the top left and returns the rate.
    float ShowFPS();

    float GetCurrentFPS() const { return currentFPS; }
    DWORD GetFrameCount() const { return frameCount; }

private:
    std::unique_ptr<DWORD[]> history;
    DWORD runStart = 0;
    DWORD frameStart = 0;
    DWORD frameEnd = 0;
    DWORD historySize;
    DWORD frameCount = 0;
    DWORD ringPosition = 0;
    float currentFPS = -1.0f;
};
