/*
 * Turns a level's players into the text rows of the mission-over table in two steps. TallyPlayers
 * copies the raw figures out of the level, and StatisticsRows formats them without touching the
 * level, using SideName for the first column.
 */
#include "game/frontend/MissionStatistics.h"

#include "world/RTSGameLevel.h"
#include "world/RTSPlayer.h"

#include <cstdio>

namespace frontend {

std::vector<PlayerTally> TallyPlayers(const RTSGameLevel* level) {
    std::vector<PlayerTally> tallies;
    if (!level) return tallies;
    for (const RTSPlayer* player : level->players) {
        if (!player) break;  // the rows stop at the first missing player
        tallies.push_back({player->side, player->total_resource, player->buildings_built, player->units_built});
    }
    return tallies;
}

std::string SideName(int side) {
    static const char* const kNames[] = {"Human", "Robot", "Pirate", "Zombie"};
    // Sides count from 1 and the table from 0: side 2 gives kNames[1], "Robot", while 0 or 5 gives
    // "Side 0" or "Side 5".
    if (side >= 1 && side <= 4) return kNames[side - 1];
    char text[32];
    snprintf(text, sizeof(text), "Side %d", side);
    return text;
}

std::vector<StatisticsRow> StatisticsRows(const std::vector<PlayerTally>& players) {
    std::vector<StatisticsRow> rows;
    for (const PlayerTally& player : players) {
        if (rows.size() == kStatisticsRows) break;
        char mined[64], buildings[16], units[16];
        // No decimals are printed, so 1234.6 shows as "1235".
        snprintf(mined, sizeof(mined), "%.0f", double(player.totalResource));
        snprintf(buildings, sizeof(buildings), "%d", player.buildingsBuilt);
        snprintf(units, sizeof(units), "%d", player.unitsBuilt);
        rows.push_back({SideName(player.side), mined, buildings, units});
    }
    return rows;
}

}  // namespace frontend
