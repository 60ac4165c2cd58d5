// The screen-mode file "ScreenMode.ini": a 32-bit little-endian mode index
// (0 means none chosen), then the windowed and anti-aliasing flag bytes.
#pragma once

#include <cstdint>

struct ScreenModeSettings {
    uint32_t modeIndex = 0;
    bool windowed = false;
    bool antiAliasing = false;
};

// A missing file gives no mode; a file too short to hold the whole index
// gives no mode; a missing flag byte reads as off.
ScreenModeSettings ReadScreenModeFile(const char* path);
