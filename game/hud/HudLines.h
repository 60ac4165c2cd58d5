// The texts of the in-game HUD lines and the width of the resource bar.
#pragma once

#include <string>

namespace hud {

// Game time as "HH:MM:SS.t" (hours wrap at 24).
std::string GameTimeText(float gameTime);
// "Game time: %s.  FPS:%.0f"
std::string TimeLineText(float gameTime, float framesPerSecond);
// "Energium mined: %.0f/%.0f"
std::string ResourceLineText(float resource, float storageLimit);
// The bar's width in GUI units: full (0.58) at 5000 stored when the storage
// limit is 5000 or less and at 10000 above it; never below empty.
float ResourceBarWidth(float resource, float storageLimit);

}  // namespace hud
