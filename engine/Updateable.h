// Base of everything with a pose in the world: position, orientation as a
// unit quaternion, linear and angular velocity in world axes, and the cached
// rotation and world matrices, rebuilt only after the pose changed.
#pragma once

#include "platform/d3dx8.h"

class PrimitiveRenderStack;
class TiXmlElement;
class TiXmlNode;

// Writes a float-valued attribute with enough digits that reading it back
// gives the same float, so saved poses survive any number of round trips.
void SetExactDoubleAttribute(TiXmlElement* element, const char* name, double value);
// Reads a float-valued attribute of a saved game into *field. A missing or
// malformed value, or one beyond +-1e30 (a float, and what moves by it, stays
// finite), keeps the field and gives false.
bool ReadSavedFloat(const TiXmlElement* element, const char* name, float* field);

class Updateable {
public:
    Updateable();
    virtual ~Updateable();

    // Appends one "Updateable" element to parent.
    virtual void WriteToXMLFile(TiXmlNode* parent);
    // Given the "Updateable" element itself; throws a constant text for a
    // node of another name or one that is no element.
    virtual void ReadFromXMLFile(TiXmlNode* node);
    // dt in seconds.
    virtual void Update(float dt);
    // Axes at the object's pose; the third argument is the adapter.
    virtual void DebugDraw(unsigned int unused, PrimitiveRenderStack* prs, unsigned int adapter);
    virtual void Render(unsigned int adapter, PrimitiveRenderStack* prs);
    virtual void LowFrequencyUpdate();

    D3DXVECTOR3& Pos() { return position; }
    D3DXVECTOR3& Vel() { return velocity; }
    D3DXVECTOR3& Omega() { return omega; }
    D3DXQUATERNION& Quat() { return rotation; }
    D3DXMATRIX& Rot();
    D3DXMATRIX& PosRot();
    void BuildCurrentTransform();
    bool IsFrozen() const { return frozen; }
    void SetFrozen(bool value) { frozen = value; }
    bool IsDirty() const { return dirty; }

    // Velocity of the world point p carried along by the object.
    D3DXVECTOR3 VelocityAtPoint(D3DXVECTOR3& p);

    void SetPos(float x, float y, float z);
    void SetPos(D3DXVECTOR3& p);
    void SetX(float x);
    void SetY(float y);
    void SetZ(float z);
    void Move(float x, float y, float z);
    void Move(D3DXVECTOR3& d);
    void LocalMove(float x, float y, float z);
    void LocalMove(D3DXVECTOR3& d);

    void SetVelocity(float x, float y, float z);
    void SetVelocity(D3DXVECTOR3& v);
    void AddVelocity(float x, float y, float z);
    void AddVelocity(D3DXVECTOR3& v);
    void SetLocalVelocity(float x, float y, float z);
    void SetLocalVelocity(D3DXVECTOR3& v);
    void AddLocalVelocity(float x, float y, float z);
    void AddLocalVelocity(D3DXVECTOR3& v);

    // Angles in radians: x pitch, y yaw, z roll.
    void SetRot(float x, float y, float z);
    void SetRot(D3DXQUATERNION& q);
    void SetRot(D3DXMATRIX& m);
    // The present rotation, then d about the world axes.
    void Rotate(float x, float y, float z);
    void Rotate(D3DXQUATERNION& d);
    void Rotate(D3DXMATRIX& m);
    // d about the object's own axes, then the present rotation.
    void LocalRotate(float x, float y, float z);
    void LocalRotate(D3DXQUATERNION& d);
    void LocalRotate(D3DXMATRIX& m);

    void SetAngularVelocity(float x, float y, float z);
    void SetAngularVelocity(D3DXVECTOR3& w);
    void AddAngularVelocity(float x, float y, float z);
    void SetLocalAngularVelocity(float x, float y, float z);
    void AddLocalAngularVelocity(float x, float y, float z);
    void Stop();

protected:
    // x * row 1 + y * row 2 + z * row 3 of the rotation: own axes in world terms.
    D3DXVECTOR3 LocalToWorld(float x, float y, float z);

    D3DXVECTOR3 position;
    D3DXQUATERNION rotation;
    bool dirty;
    D3DXMATRIX posRot;
    D3DXMATRIX rotMatrix;
    D3DXVECTOR3 velocity;
    D3DXVECTOR3 omega;
    D3DXQUATERNION stepRotation;
    bool frozen;
};
