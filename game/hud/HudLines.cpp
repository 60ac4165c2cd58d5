// The HUD's texts.
#include "game/hud/HudLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hud {

std::string GameTimeText(float gameTime) {
    // The product in float, as the game time is kept (0.7 s shows as .7, not
    // .6), then hundredths as a 64-bit count: a time from a saved game far
    // beyond a day must still wrap, not overflow.
    const double scaled = std::trunc(double(gameTime * 100.0f));
    const long long hundredths = scaled > 0.0 && scaled < 9e18 ? (long long)scaled : 0;
    char text[32];
    snprintf(text, sizeof(text), "%02d:%02d:%02d.%d", int(hundredths / 360000 % 24), int(hundredths / 6000 % 60),
             int(hundredths / 100 % 60), int(hundredths % 100 / 10));
    return text;
}

std::string TimeLineText(float gameTime, float framesPerSecond) {
    char text[96];
    snprintf(text, sizeof(text), "Game time: %s.  FPS:%.0f", GameTimeText(gameTime).c_str(), framesPerSecond);
    return text;
}

std::string ResourceLineText(float resource, float storageLimit) {
    char text[128];
    snprintf(text, sizeof(text), "Energium mined: %.0f/%.0f", resource, storageLimit);
    return text;
}

float ResourceBarWidth(float resource, float storageLimit) {
    const float scale = storageLimit > 5000.0f ? 10000.0f : 5000.0f;
    const float share = resource / scale;
    return 0.58f * (share > 0.0f ? std::min(share, 1.0f) : 0.0f);
}

}  // namespace hud
