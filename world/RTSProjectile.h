// A shot in flight: a movable object that carries a particle effect named
// after the weapon's fire type, and the damage that the level applies where
// it lands. The level makes, launches, recycles and finally deletes it.
#pragma once

#include "world/GameObject.h"

#include <string>

class RTSGameLevel;
struct cPEEmitter;

class RTSProjectile : public GameObject {
public:
    RTSProjectile(DirectSoundManager* soundManager, const char* fireType, int damage, RTSGameLevel* level);
    ~RTSProjectile() override;

    RTSProjectile(const RTSProjectile&) = delete;
    RTSProjectile& operator=(const RTSProjectile&) = delete;

    // Starts the effect named by name at the present pose.
    void Start();
    // Moves, and carries the effect along while it lives.
    void Update(float dt) override;
    // Releases the effect if it still lives.
    void End();

    // Whether the effect this projectile started is still running.
    bool HasLiveEffect() const;

    // Kept after End; every use asks the engine first, so an effect that
    // has gone is never touched.
    cPEEmitter* emitter;
    std::string name;
    int damage;
    RTSGameLevel* level;
};
