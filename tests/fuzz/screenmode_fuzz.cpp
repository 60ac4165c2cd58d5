// The screen-mode file: read as start-up reads it, then, when it names one of
// the adapter's modes, a device made in that mode as start-up makes it.
#include "game/ScreenMode.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    D3DClass* d3d = fuzzsupport::D3D();
    fuzzsupport::WriteInput("ScreenMode.ini", data, size);
    const ScreenModeSettings mode = ReadScreenModeFile("ScreenMode.ini");
    // An index beyond the adapter's list counts as no mode chosen.
    if (mode.modeIndex == 0 || mode.modeIndex >= d3d->GetModeCount(0)) return 0;
    d3d->CreateDevice(0, mode.windowed, int(mode.modeIndex), true, false, mode.antiAliasing, false, true, 1.0f);
    // Back to the windowed device the other readers draw on.
    d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f);
    return 0;
}
