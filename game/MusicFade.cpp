/*
 * Both fades change the level linearly by 10000 a second, truncating toward zero.
 */
#include "game/MusicFade.h"

int MusicFadeInVolume(int full, float time) {
    if (!(time < 1.0f)) return full;
    return int(float(full) - (1.0f - time) * 10000.0f);
}

int MusicFadeOutVolume(int full, float closingTime) { return int(float(full) - closingTime * 10000.0f); }
