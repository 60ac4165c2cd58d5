// The mobile game object. Every 100 ms a unit's mode decides whether it
// stands, follows its path, pursues or attacks its target, or looks for an
// enemy; every 0.02 s step it turns toward the heading its mode chose, moves
// by the speed its mode set, and keeps its tile only when the new tile is
// free and dry.
#pragma once

#include "platform/win32.h"
#include "world/RTSGameObject.h"

class PathFinder;
class RTSSquadron;
class TiXmlNode;

class RTSUnit : public RTSGameObject {
public:
    enum Mode {
        IDLE = 0,
        MOVE = 1,
        PURSUE = 2,
        PATROL = 3,
        ATTACK = 4,
        ATTACK_MOVE = 5,
        ENGAGE = 6,
    };

    // A new, finished unit of a type, idle.
    RTSUnit(DirectSoundManager* soundManager, int type, RTSGameObjectManager* manager);
    // A unit that is then read with ReadFromXMLFile; the manager reads it in
    // two steps so that a reader that throws leaves nothing on the map.
    RTSUnit(DirectSoundManager* soundManager, RTSGameObjectManager* manager);
    // Drops the unit's path cursor.
    ~RTSUnit() override;

    // Appends an "RTSUnit" element holding the "RTSGameObject" element.
    void WriteToXMLFile(TiXmlNode* parent) override;
    // Given the "RTSUnit" element; throws a constant text for a node of
    // another name or one that is no element. The mode is kept as read.
    void ReadFromXMLFile(TiXmlNode* node) override;
    // One world step: turn, move, keep the tile or go back where it stood.
    void Update(float dt) override;
    // Aim and fire, then the mode's decision.
    void LowFrequencyUpdate() override;
    // Clamped to 0 .. 6; idle drops the path cursor, move and patrol drop the target.
    void SetMode(int mode) override;
    int GetMode() const { return mode; }

    // The squadron's id, or -1 for none.
    void AssignedToSquadron(RTSSquadron* squadron);
    int GetSquadron() const { return squadron; }

    // The tile this tick's path following aims at; true while the unit is
    // moving, that is when it has one.
    bool GetNextTile(POINT& tile) const;
    void SetNextTile(int x, int y) {
        next_tile_x = x;
        next_tile_y = y;
    }

    int mode;
    float desired_direction;
    int next_tile_x;
    int next_tile_y;
    int squadron;

private:
    // The level's path finder, or null when the unit stands in no level.
    PathFinder* Paths() const;
    // Steers along the path; false when the path has ended or there is none.
    bool FollowPath();
    // Follows the path; at its end takes the mode and drops the cursor.
    void FollowPathOrEnd(int endMode);
    // Faces the target and stands while it is in range and in sight.
    void Attack();
    // Stands still where it is, turning as before.
    void Halt() { SetLocalVelocity(0, 0, 0); }
    // Squared distance in three dimensions.
    float DistanceSq(const D3DXVECTOR3& point) const;
    float Range() const;
};
