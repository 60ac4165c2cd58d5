// The generated starting positions: on each generated map, two players of
// different sides, each with a finished HQ near its start site, a mine on
// the nearest Energium field, a factory and the units it has made. Built
// through the game's own requests and written by the game's own element
// writers as a document whose root is the "RTSGameLevel" element, ready to
// stand in a saved game ("data\starts\" + map name + ".xml").
#pragma once

#include "tools/datagen/DataSet.h"
#include "tools/datagen/Maps.h"

#include <string>

namespace datagen {

std::string StartingPositionPath(const MapDescription& map);

// The element's text for the map, read from the data set under root (maps
// and unit definitions already written); empty when the position cannot be
// built.
std::string StartingPositionText(const std::string& root, const MapDescription& map);

}  // namespace datagen
