// The generated starting positions: on each generated map, two players of
// different sides, the first a person and the second a computer opponent,
// each with a finished HQ near its start site, a mine on the nearest
// Energium field, a factory and the units it has made. Built
// through the game's own requests and written by the game's own element
// writers as a document whose root is the "RTSGameLevel" element, ready to
// stand in a saved game ("data\starts\" + map name + ".xml").
#pragma once

#include "tools/datagen/DataSet.h"
#include "tools/datagen/Maps.h"

#include <string>
#include <vector>

class RTSGameLevel;

namespace datagen {

struct SideInfo;

// A player of a generated level: its side, the site its base stands on, for
// a computer opponent the script it plays by (null for the person), the
// tanks its factory has made beyond the usual starting units, and whether it
// has the whole base or its HQ alone with two scouts.
struct StartingSide {
    const SideInfo* side;
    MapSite site;
    const char* opponentScript;
    int extraTanks = 0;
    bool fullBase = true;
};

// Registers the players in order and builds each one's base as in play (a
// finished HQ at its site, a mine on the nearest Energium, a factory that has
// made its units; or the HQ alone with the scouts it has made); false when
// any of it cannot be built. The level holds its map and types.
bool BuildStartingPlayers(RTSGameLevel& level, const MapDescription& map, const std::vector<StartingSide>& sides);

std::string StartingPositionPath(const MapDescription& map);

// The element's text for the map, read from the data set under root (maps
// and unit definitions already written); empty when the position cannot be
// built.
std::string StartingPositionText(const std::string& root, const MapDescription& map);

}  // namespace datagen
