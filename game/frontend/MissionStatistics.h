// The mission-over table's rows, apart from the dialog that shows them: one
// row per player of the level in order, at most eight, with the side's name,
// the Energium mined and the buildings and units made.
#pragma once

#include <string>
#include <vector>

class RTSGameLevel;

namespace frontend {

constexpr size_t kStatisticsRows = 8;

struct PlayerTally {
    int side;
    float totalResource;
    int buildingsBuilt;
    int unitsBuilt;
};
// The level's players as the table counts them; none without a level.
std::vector<PlayerTally> TallyPlayers(const RTSGameLevel* level);

// "Human", "Robot", "Pirate", "Zombie" for sides 1 to 4; "Side %d" otherwise.
std::string SideName(int side);

struct StatisticsRow {
    std::string player, mined, buildings, units;
};
std::vector<StatisticsRow> StatisticsRows(const std::vector<PlayerTally>& players);

}  // namespace frontend
