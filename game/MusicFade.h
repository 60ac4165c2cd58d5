// The music fades that the front-end states share, measured from the
// session's full music level (hundredths of a decibel; -10000 is silence).
// The results may run past silence; the player holds them to its range.
#pragma once

// In over the state's first second: full - (1 - t) x 10000, truncated; full from t = 1.
int MusicFadeInVolume(int full, float time);
// Out over one second of Closing: full - t x 10000, truncated.
int MusicFadeOutVolume(int full, float closingTime);
