// The level's call into the players, whose class comes with a later part of
// the game. Until it is in the tree no player can be made, so the player
// list stays empty and there is nothing to delete.
#pragma once

class RTSPlayer;

#if __has_include("world/RTSPlayer.h")
#include "world/RTSPlayer.h"
#define TESS_LEVEL_PLAYERS 1
#endif

namespace level_links {

inline void DeletePlayer([[maybe_unused]] RTSPlayer* player) {
#ifdef TESS_LEVEL_PLAYERS
    delete player;
#endif
}

}  // namespace level_links
