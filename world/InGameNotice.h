// The world's notice to the in-game state that an object has died. The game
// layer builds on the world, so the in-game state hands its receiver over
// when it starts; until one is set the notice reaches no one.
#pragma once

class GameStateInGame;
class RTSGameObject;

struct InGameNotice {
    using ObjectDestroyedReceiver = void (*)(GameStateInGame* state, RTSGameObject* object);
    static ObjectDestroyedReceiver ObjectDestroyed;
};
