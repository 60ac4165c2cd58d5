// The common base of the world's game objects and of projectiles: a movable
// object that keeps the sound manager it was given.
#pragma once

#include "engine/Updateable.h"

class DirectSoundManager;

class GameObject : public Updateable {
public:
    ~GameObject() override;

protected:
    // Stored by each derived class's constructor; the world plays no sound through it.
    DirectSoundManager* soundManager = nullptr;
};
