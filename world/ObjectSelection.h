// What the world sees of the player's selection: the chosen objects in the
// order they were chosen, and the notice that one of them has died. The
// selection itself belongs to the interface, which builds on the world; the
// overlays draw from this view and the human player sends its losses here.
#pragma once

class RTSGameObject;

class ObjectSelection {
public:
    virtual ~ObjectSelection() = default;
    virtual int Count() const = 0;
    // Null for a position outside 0 .. Count() - 1.
    virtual RTSGameObject* Get(int index) const = 0;
    // Told while the object still exists; an object not held is ignored.
    virtual void ObjectDestroyed(RTSGameObject* object) = 0;
};
