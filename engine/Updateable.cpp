/*
 * Moves a rigid pose through time and saves it to and loads it from XML. Setters, moves, rotations
 * and Update change position or rotation and mark the pose dirty; the matrix getters and
 * LocalToWorld call BuildCurrentTransform first, which refreshes both cached matrices and clears
 * the mark. Velocity and omega are held in world axes, so the local variants convert their
 * arguments once, with the orientation at the time of the call. Loading replaces the values found
 * in the file, repairs the rotation and rebuilds the matrices at once.
 */
#include "engine/Updateable.h"

#include "engine/Logger.h"
#include "engine/PrimitiveRenderStack.h"
#include "engine/SavedElement.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstring>

void SetExactDoubleAttribute(TiXmlElement* element, const char* name, double value) {
    // The library's own double attributes keep six digits; nine are enough
    // for any float to read back unchanged.
    char text[40];
    snprintf(text, sizeof text, "%.9g", value);
    element->SetAttribute(name, text);
}

bool ReadSavedFloat(const TiXmlElement* element, const char* name, float* field) {
    constexpr double kLimit = 1e30;
    // The value is range-checked as a double before it is narrowed, because converting a double
    // outside float's range is undefined.
    double value;
    // Written so that a NaN is refused too.
    if (element->QueryDoubleAttribute(name, &value) != TIXML_SUCCESS || !(std::fabs(value) <= kLimit)) return false;
    *field = static_cast<float>(value);
    return true;
}

namespace {

// Each component is read on its own, so one that is missing or refused keeps its former value
// while the others are still taken.
void ReadVector(const TiXmlElement* element, D3DXVECTOR3* v) {
    ReadSavedFloat(element, "x", &v->x);
    ReadSavedFloat(element, "y", &v->y);
    ReadSavedFloat(element, "z", &v->z);
}

void WriteVector(TiXmlElement* parent, const char* name, const D3DXVECTOR3& v) {
    auto* child = new TiXmlElement(name);
    SetExactDoubleAttribute(child, "x", v.x);
    SetExactDoubleAttribute(child, "y", v.y);
    SetExactDoubleAttribute(child, "z", v.z);
    // LinkEndChild hands the child to its parent, which deletes it with the rest of the tree, so
    // nothing is freed here.
    parent->LinkEndChild(child);
}

// A file may hold any four numbers; only a unit quaternion is a rotation.
// The length is taken in double: the squares of large floats overflow.
void MakeUnitRotation(D3DXQUATERNION* q) {
    const double x = q->x, y = q->y, z = q->z, w = q->w;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    // Dividing by a length near zero would give meaningless or non-finite components, so identity
    // stands in for such a rotation.
    if (length < 1e-6) {
        Logger::OutputLineF("Updateable::ReadFromXMLFile : zero rotation read, using identity");
        D3DXQuaternionIdentity(q);
    } else if (std::fabs(length - 1.0) > 1e-5) {
        Logger::OutputLineF("Updateable::ReadFromXMLFile : rotation of length %g normalised", length);
        *q = D3DXQUATERNION(static_cast<float>(x / length), static_cast<float>(y / length),
                            static_cast<float>(z / length), static_cast<float>(w / length));
    }
}

// The length of an angular velocity; in double where its squares overflow
// a float (one read from a file), so that the spin keeps an axis.
float SpinRate(const D3DXVECTOR3& w) {
    const float rate = D3DXVec3Length(&w);
    // For (3e20, 4e20, 0) the squares exceed a float's range, while the double path gives 5e20. An
    // infinite rate would turn the axis in Update into zero.
    if (std::isfinite(rate)) return rate;
    const double x = w.x, y = w.y, z = w.z;
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

}  // namespace

Updateable::Updateable()
    : position(0, 0, 0),
      rotation(0, 0, 0, 1),
      dirty(true),
      velocity(0, 0, 0),
      omega(0, 0, 0),
      stepRotation(0, 0, 0, 1),
      frozen(false) {
    D3DXMatrixIdentity(&posRot);
    D3DXMatrixIdentity(&rotMatrix);
}

Updateable::~Updateable() = default;

// The matrices are not written, since they follow from position and rotation. The reader finds
// children by name, so their order is free.
void Updateable::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("Updateable");
    element->SetAttribute("frozen", frozen ? 1 : 0);
    WriteVector(element, "Position", position);
    auto* rot = new TiXmlElement("Rotation");
    SetExactDoubleAttribute(rot, "x", rotation.x);
    SetExactDoubleAttribute(rot, "y", rotation.y);
    SetExactDoubleAttribute(rot, "z", rotation.z);
    SetExactDoubleAttribute(rot, "w", rotation.w);
    element->LinkEndChild(rot);
    WriteVector(element, "Velocity", velocity);
    WriteVector(element, "Omega", omega);
    parent->LinkEndChild(element);
}

void Updateable::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element =
        SavedElement(node, "Updateable", "This is not an Updateable Node", "This is not an Updateable Element");

    // The query leaves its target alone when the attribute is missing, so an element without
    // "frozen" loads as not frozen.
    int frozenValue = 0;
    element->QueryIntAttribute("frozen", &frozenValue);
    frozen = frozenValue != 0;

    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Value();
        if (strcmp(name, "Position") == 0) {
            ReadVector(child, &position);
        } else if (strcmp(name, "Velocity") == 0) {
            ReadVector(child, &velocity);
        } else if (strcmp(name, "Rotation") == 0) {
            ReadSavedFloat(child, "x", &rotation.x);
            ReadSavedFloat(child, "y", &rotation.y);
            ReadSavedFloat(child, "z", &rotation.z);
            ReadSavedFloat(child, "w", &rotation.w);
            // This waits until all four components are in, since the length depends on each of
            // them.
            MakeUnitRotation(&rotation);
        } else if (strcmp(name, "Omega") == 0) {
            ReadVector(child, &omega);
        }
    }
    // Without the mark, BuildCurrentTransform would return early after any previous build and keep
    // the matrices of the old pose.
    dirty = true;
    BuildCurrentTransform();
}

// A frozen object keeps its velocities and resumes with them once released. Otherwise the turn
// about omega is applied after the present rotation, which makes it a turn about world axes. With
// omega (0, 2, 0) and dt 0.5, the axis is (0, 1, 0) and the angle 1 radian.
void Updateable::Update(float dt) {
    if (frozen) return;
    float rate = SpinRate(omega);
    // An object that does not spin has no axis, and the division below would be by zero.
    if (rate != 0.0f) {
        D3DXVECTOR3 axis = omega / rate;
        D3DXQuaternionRotationAxis(&stepRotation, &axis, rate * dt);
        D3DXQUATERNION before = rotation;
        D3DXQuaternionMultiply(&rotation, &before, &stepRotation);
    }
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    position.z += velocity.z * dt;
    dirty = true;
}

void Updateable::DebugDraw(unsigned int, PrimitiveRenderStack* prs, unsigned int adapter) {
    if (prs) prs->Axes(adapter, PosRot(), 1.0f, 1.0f, 1.0f);
}

void Updateable::Render(unsigned int, PrimitiveRenderStack*) {}

void Updateable::LowFrequencyUpdate() {}

D3DXMATRIX& Updateable::Rot() {
    BuildCurrentTransform();
    return rotMatrix;
}

D3DXMATRIX& Updateable::PosRot() {
    BuildCurrentTransform();
    return posRot;
}

void Updateable::BuildCurrentTransform() {
    if (!dirty) return;
    D3DXMatrixRotationQuaternion(&rotMatrix, &rotation);
    // The rotation matrix has no translation, so the copy needs only its fourth row filled with
    // the position.
    posRot = rotMatrix;
    posRot._41 = position.x;
    posRot._42 = position.y;
    posRot._43 = position.z;
    dirty = false;
}

// Adds omega x arm to the linear velocity, all in world axes, so no matrix is needed. With omega
// (0, 0, 2) and p one unit along x from the position, the spin adds (0, 2, 0).
D3DXVECTOR3 Updateable::VelocityAtPoint(D3DXVECTOR3& p) {
    D3DXVECTOR3 arm = p - position;
    D3DXVECTOR3 spin;
    D3DXVec3Cross(&spin, &omega, &arm);
    return velocity + spin;
}

// Turns a direction without adding the position. After a yaw of a quarter turn, local (0, 0, 1)
// comes out as about (1, 0, 0).
D3DXVECTOR3 Updateable::LocalToWorld(float x, float y, float z) {
    BuildCurrentTransform();
    return D3DXVECTOR3(x * rotMatrix._11 + y * rotMatrix._21 + z * rotMatrix._31,
                       x * rotMatrix._12 + y * rotMatrix._22 + z * rotMatrix._32,
                       x * rotMatrix._13 + y * rotMatrix._23 + z * rotMatrix._33);
}

void Updateable::SetPos(float x, float y, float z) {
    position = D3DXVECTOR3(x, y, z);
    dirty = true;
}
void Updateable::SetPos(D3DXVECTOR3& p) { SetPos(p.x, p.y, p.z); }
void Updateable::SetX(float x) {
    position.x = x;
    dirty = true;
}
void Updateable::SetY(float y) {
    position.y = y;
    dirty = true;
}
void Updateable::SetZ(float z) {
    position.z = z;
    dirty = true;
}
void Updateable::Move(float x, float y, float z) {
    position += D3DXVECTOR3(x, y, z);
    dirty = true;
}
void Updateable::Move(D3DXVECTOR3& d) { Move(d.x, d.y, d.z); }
void Updateable::LocalMove(float x, float y, float z) {
    position += LocalToWorld(x, y, z);
    // The mark must be set after the addition: LocalToWorld may rebuild the matrices from the old
    // position and clear it.
    dirty = true;
}
void Updateable::LocalMove(D3DXVECTOR3& d) { LocalMove(d.x, d.y, d.z); }

// Velocity setters leave the dirty mark alone, because neither matrix depends on velocity.
void Updateable::SetVelocity(float x, float y, float z) { velocity = D3DXVECTOR3(x, y, z); }
void Updateable::SetVelocity(D3DXVECTOR3& v) { velocity = v; }
void Updateable::AddVelocity(float x, float y, float z) { velocity += D3DXVECTOR3(x, y, z); }
void Updateable::AddVelocity(D3DXVECTOR3& v) { velocity += v; }
void Updateable::SetLocalVelocity(float x, float y, float z) { velocity = LocalToWorld(x, y, z); }
void Updateable::SetLocalVelocity(D3DXVECTOR3& v) { SetLocalVelocity(v.x, v.y, v.z); }
void Updateable::AddLocalVelocity(float x, float y, float z) { velocity += LocalToWorld(x, y, z); }
void Updateable::AddLocalVelocity(D3DXVECTOR3& v) { AddLocalVelocity(v.x, v.y, v.z); }

void Updateable::SetRot(float x, float y, float z) {
    // The library takes yaw, pitch, roll in that order, hence y before x.
    D3DXQuaternionRotationYawPitchRoll(&rotation, y, x, z);
    dirty = true;
}
// The quaternion is stored as given, so the caller must pass one of unit length.
void Updateable::SetRot(D3DXQUATERNION& q) {
    rotation = q;
    dirty = true;
}
void Updateable::SetRot(D3DXMATRIX& m) {
    D3DXQuaternionRotationMatrix(&rotation, &m);
    dirty = true;
}

void Updateable::Rotate(float x, float y, float z) {
    D3DXQUATERNION d;
    D3DXQuaternionRotationYawPitchRoll(&d, y, x, z);
    Rotate(d);
}
void Updateable::Rotate(D3DXQUATERNION& d) {
    D3DXQUATERNION before = rotation;
    // D3DX applies the left operand first, so d acts after the present rotation; LocalRotate swaps
    // the two operands to turn about the object's own axes.
    D3DXQuaternionMultiply(&rotation, &before, &d);
    dirty = true;
}
void Updateable::Rotate(D3DXMATRIX& m) {
    D3DXQUATERNION d;
    D3DXQuaternionRotationMatrix(&d, &m);
    Rotate(d);
}
void Updateable::LocalRotate(float x, float y, float z) {
    D3DXQUATERNION d;
    D3DXQuaternionRotationYawPitchRoll(&d, y, x, z);
    LocalRotate(d);
}
void Updateable::LocalRotate(D3DXQUATERNION& d) {
    D3DXQUATERNION before = rotation;
    D3DXQuaternionMultiply(&rotation, &d, &before);
    dirty = true;
}
void Updateable::LocalRotate(D3DXMATRIX& m) {
    D3DXQUATERNION d;
    D3DXQuaternionRotationMatrix(&d, &m);
    LocalRotate(d);
}

void Updateable::SetAngularVelocity(float x, float y, float z) { omega = D3DXVECTOR3(x, y, z); }
void Updateable::SetAngularVelocity(D3DXVECTOR3& w) { omega = w; }
void Updateable::AddAngularVelocity(float x, float y, float z) { omega += D3DXVECTOR3(x, y, z); }
void Updateable::SetLocalAngularVelocity(float x, float y, float z) {
    D3DXVECTOR3 local(x, y, z);
    // TransformCoord also applies translation, so this takes Rot(), which has none; PosRot() would
    // add the position to the angular velocity.
    D3DXVec3TransformCoord(&omega, &local, &Rot());
}
void Updateable::AddLocalAngularVelocity(float x, float y, float z) {
    D3DXVECTOR3 local(x, y, z), world;
    D3DXVec3TransformCoord(&world, &local, &Rot());
    omega += world;
}
// Ends motion only: the pose and the frozen flag stay as they are, and the matrices remain valid.
void Updateable::Stop() {
    SetVelocity(0, 0, 0);
    SetAngularVelocity(0, 0, 0);
}
