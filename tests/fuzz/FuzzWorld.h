// A small world for the fuzz targets of the world's readers: the level of the
// unit tests (their 32 x 32 map with a pond, loaded through the real reader,
// and their four hand-written types), two owners, and a camera above the map,
// on the null renderer. Saved-world seeds written by the world tests name
// those types, so what a target reads finds them.
//
//   fuzzsupport::FuzzWorld& world = fuzzsupport::FuzzWorld::Get();
//   ...read into world.manager, world.paths...
//   world.Use();    // steps, a frame, the level's element written
//   world.Clear();  // every object and path gone, the ids started afresh
#pragma once

#include "engine/Camera.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/pathfinding/PathFinder.h"

#include <string>

namespace fuzzsupport {

class FuzzWorld {
public:
    // Made on first use, kept for the process; null members when it could not be.
    static FuzzWorld& Get();

    // A fresh level on the map with its types read from the file instead of
    // the unit tests' (the caller owns it); null when the map would not load.
    static RTSGameLevel* MakeLevel(const char* unitDefinitions);

    // World steps (every fifth starting with the 100 ms update), a frame of
    // the level, its objects and effects, and the level's element written.
    void Use(int steps = 100);
    // Takes every object and path away; the id counters start again at 1.
    void Clear();

    RTSGameLevel* level = nullptr;
    RTSGameObjectManager* manager = nullptr;
    PathFinder* paths = nullptr;
    Camera camera;

    // The level's two players (0 and 1); null for a level without them.
    static RTSPlayer* Owner(RTSGameLevel* level, int n);

private:
    FuzzWorld();
    int stepCount = 0;
};

// Steps, a frame and a save of any level, as FuzzWorld::Use does.
void UseLevel(RTSGameLevel* level, Camera& camera, int steps, int* stepCount);
// The level's element as the level writes it (its objects, then its paths).
std::string WrittenLevel(RTSGameLevel* level);

}  // namespace fuzzsupport
