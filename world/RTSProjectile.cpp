/*
 * Ties a particle effect to a moving shot: starting creates it, each step copies the pose onto it,
 * and ending or destruction releases it. The emitter pointer can outlive its effect, so each use
 * first asks the engine whether it is still valid.
 */
#include "world/RTSProjectile.h"

#include "world/RTSGameLevel.h"
#include "particles/cParticleEngine.h"

RTSProjectile::RTSProjectile(DirectSoundManager* sound, const char* fireType, int projectileDamage,
                             RTSGameLevel* owner)
    : emitter(nullptr), name(fireType ? fireType : ""), damage(projectileDamage), level(owner) {
    soundManager = sound;
}

RTSProjectile::~RTSProjectile() { End(); }

bool RTSProjectile::HasLiveEffect() const {
    return emitter && level && level->particleEngine && level->particleEngine->IsValidEmitter(emitter);
}

void RTSProjectile::Start() {
    // A fire type that names no effect flies unseen.
    emitter = level && level->particleEngine ? level->particleEngine->Create(name, 0.5f) : nullptr;
    if (HasLiveEffect()) emitter->transform = PosRot();
}

void RTSProjectile::Update(float dt) {
    // Moves first, so that the effect gets this step's pose.
    Updateable::Update(dt);
    if (HasLiveEffect()) emitter->transform = PosRot();
}

void RTSProjectile::End() {
    if (HasLiveEffect()) level->particleEngine->ReleaseSystem(emitter);
}
