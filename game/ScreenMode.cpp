/*
 * Reads up to six bytes and assembles them one by one, so the result does not depend on the
 * machine's byte order. Bytes 3, 0, 0, 0, 1, 0 give mode 3, windowed, without anti-aliasing.
 */
#include "game/ScreenMode.h"

#include "platform/crt.h"

ScreenModeSettings ReadScreenModeFile(const char* path) {
    ScreenModeSettings settings;
    const platform::GameFile file(platform::OpenGameFile(path, "rb"));
    if (!file) return settings;
    unsigned char bytes[6] = {};
    const size_t count = fread(bytes, 1, sizeof(bytes), file.get());
    if (count >= 4)
        settings.modeIndex = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                             uint32_t(bytes[3]) << 24;
    settings.windowed = count >= 5 && bytes[4] != 0;
    settings.antiAliasing = count >= 6 && bytes[5] != 0;
    return settings;
}
