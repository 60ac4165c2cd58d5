/*
 * Holds a camera's pose and projection and tests boxes against its view frustum. Update turns the
 * own pose, taken relative to a target when one is set, into the view matrix, while
 * SetProjectionParameters guards the projection. TestBoundaryBox combines both matrices as they
 * stand, so Update has to run after a move before a test reflects it. Each test leaves its planes,
 * corners and outcodes in members, and TestPoint reads the outcodes of the latest box.
 */
#include "engine/Camera.h"

#include "engine/Logger.h"
#include "engine/SavedElement.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>

namespace {

constexpr float kDefaultFovy = D3DX_PI / 4.0f;
constexpr float kDefaultAspect = 4.0f / 3.0f;
constexpr float kDefaultZNear = 1.0f;
constexpr float kDefaultZFar = 1000.0f;

// Column k of m as a plane (m1k, m2k, m3k, m4k).
D3DXPLANE Column(const D3DXMATRIX& m, int k) { return D3DXPLANE(m.m[0][k], m.m[1][k], m.m[2][k], m.m[3][k]); }

D3DXPLANE Sum(const D3DXPLANE& a, const D3DXPLANE& b, float sign) {
    return D3DXPLANE(a.a + sign * b.a, a.b + sign * b.b, a.c + sign * b.c, a.d + sign * b.d);
}

// Leaves the value untouched when the attribute is missing or no number, so the caller's preset
// stays in force.
void ReadProjectionAttribute(const TiXmlElement* element, const char* name, float* value) {
    double read;
    if (element->QueryDoubleAttribute(name, &read) == TIXML_SUCCESS) {
        *value = static_cast<float>(read);
        return;
    }
    Logger::OutputLineF("Camera::ReadFromXMLFile : no valid '%s', keeping %g", name, *value);
}

bool IsFinite(const D3DXMATRIX& m) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(m.m[row][column])) return false;
    return true;
}

}  // namespace

// The view stays the identity until the first Update; only the projection is usable at once.
Camera::Camera()
    : planes{},
      outcodes{},
      corners{},
      target(nullptr),
      cameraNumber(0),
      eye(0, 0, 0),
      znear(kDefaultZNear),
      zfar(kDefaultZFar),
      fovy(kDefaultFovy),
      aspect(kDefaultAspect) {
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&orientation);
    RebuildProjection();
}

Camera::~Camera() = default;

void Camera::RebuildProjection() { D3DXMatrixPerspectiveFovLH(&projection, fovy, aspect, znear, zfar); }

void Camera::SetProjectionParameters(float newFovy, float newAspect, float newZNear, float newZFar) {
    // The fields are overwritten one by one before the combined result is checked, so the old set
    // is kept for going back.
    const struct {
        float fovy, aspect, znear, zfar;
    } before{fovy, aspect, znear, zfar};
    // Written as positive tests so that NaN is refused too.
    if (newFovy > 0.0f && newFovy < D3DX_PI)
        fovy = newFovy;
    else
        Logger::OutputLineF("Camera::SetProjectionParameters : invalid fovy %g, keeping %g", newFovy, fovy);
    if (newAspect > 0.0f && std::isfinite(newAspect))
        aspect = newAspect;
    else
        Logger::OutputLineF("Camera::SetProjectionParameters : invalid aspect %g, keeping %g", newAspect, aspect);
    // The near plane is held back until the far plane is judged, because the pair must keep 0 <
    // znear < zfar. From 1 and 1000, a request for 10 and 5 takes the near plane and gives 10 and
    // 1000; a request for 2000 and 1500 fits neither far plane and leaves 1 and 1000.
    float nearCandidate = znear;
    if (newZNear > 0.0f && std::isfinite(newZNear))
        nearCandidate = newZNear;
    else
        Logger::OutputLineF("Camera::SetProjectionParameters : invalid znear %g, keeping %g", newZNear, znear);
    if (newZFar > nearCandidate && std::isfinite(newZFar)) {
        znear = nearCandidate;
        zfar = newZFar;
    } else if (zfar > nearCandidate) {
        znear = nearCandidate;
        Logger::OutputLineF("Camera::SetProjectionParameters : invalid zfar %g, keeping %g", newZFar, zfar);
    } else {
        Logger::OutputLineF("Camera::SetProjectionParameters : invalid zfar %g for znear %g, keeping %g and %g",
                            newZFar, nearCandidate, znear, zfar);
    }
    // Each value may pass on its own and the matrix still overflow (a field
    // of view or aspect near 0): the last finite projection stays.
    D3DXMATRIX candidate;
    D3DXMatrixPerspectiveFovLH(&candidate, fovy, aspect, znear, zfar);
    if (!IsFinite(candidate)) {
        Logger::OutputLineF("Camera::SetProjectionParameters : fovy %g, aspect %g, znear %g and zfar %g give no "
                            "finite projection, keeping %g, %g, %g and %g",
                            fovy, aspect, znear, zfar, before.fovy, before.aspect, before.znear, before.zfar);
        fovy = before.fovy;
        aspect = before.aspect;
        znear = before.znear;
        zfar = before.zfar;
    }
    RebuildProjection();
}

void Camera::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("Camera");
    SetExactDoubleAttribute(element, "aspect", aspect);
    SetExactDoubleAttribute(element, "fovy", fovy);
    SetExactDoubleAttribute(element, "znear", znear);
    SetExactDoubleAttribute(element, "zfar", zfar);
    // The target's pose goes inside its own element, so that on reading it is not mistaken for the
    // camera's own Updateable child.
    if (target) {
        auto* targetElement = new TiXmlElement("Target");
        element->LinkEndChild(targetElement);
        target->WriteToXMLFile(targetElement);
    }
    Updateable::WriteToXMLFile(element);
    parent->LinkEndChild(element);
}

void Camera::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element =
        SavedElement(node, "Camera", "This is not an Camera Node", "This is not an Camera Element");

    // Starts from the present values and passes all four on together, since near and far are
    // judged as a pair.
    float newAspect = aspect, newFovy = fovy, newZNear = znear, newZFar = zfar;
    ReadProjectionAttribute(element, "aspect", &newAspect);
    ReadProjectionAttribute(element, "fovy", &newFovy);
    ReadProjectionAttribute(element, "znear", &newZNear);
    ReadProjectionAttribute(element, "zfar", &newZFar);
    SetProjectionParameters(newFovy, newAspect, newZNear, newZFar);

    for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (strcmp(child->Value(), "Target") == 0) {
            TiXmlNode* targetNode = child->FirstChild("Updateable");
            if (!targetNode) continue;
            // Read first, so that a throwing element leaves the old target.
            auto newTarget = std::make_unique<Updateable>();
            newTarget->ReadFromXMLFile(targetNode);
            // The loaded target is a new object owned by the camera. The assignment frees an
            // earlier owned one, so the raw pointer has to be renewed right after it.
            ownedTarget = std::move(newTarget);
            target = ownedTarget.get();
        } else if (strcmp(child->Value(), "Updateable") == 0) {
            Updateable::ReadFromXMLFile(child);
        }
    }
}

void Camera::Update(float dt) {
    Updateable::Update(dt);
    orientation = Rot();
    eye = position;
    if (target) {
        D3DXVECTOR3 own = eye;
        D3DXVec3TransformCoord(&eye, &own, &target->PosRot());
        // Row vectors: the own rotation applies first, then the target's.
        orientation = orientation * target->Rot();
    }
    // Unrotated, the camera looks along +x with -z as up. The orientation must hold no
    // translation, which would be added to both directions.
    D3DXVECTOR3 ahead(1, 0, 0), above(0, 0, -1), forward, up;
    D3DXVec3TransformCoord(&forward, &ahead, &orientation);
    D3DXVec3TransformCoord(&up, &above, &orientation);
    D3DXVECTOR3 at = eye + forward;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
}

void Camera::SetTarget(Updateable* newTarget, bool reset) {
    target = newTarget;
    if (reset) {
        SetRot(0, 0, 0);
        SetPos(0, 0, 0);
        return;
    }
    if (!newTarget) return;
    // The present own pose is the world pose; express it in the target's frame.
    D3DXMATRIX toTarget;
    // The transpose of a pure rotation is its inverse. For a target at the origin turned to face
    // +y, a camera at (0, 5, 0) gets the local position (5, 0, 0), which Update maps back.
    D3DXMatrixTranspose(&toTarget, &newTarget->Rot());
    D3DXVECTOR3 offset = position - newTarget->Pos();
    D3DXVECTOR3 local;
    D3DXVec3TransformCoord(&local, &offset, &toTarget);
    D3DXMATRIX relative = Rot() * toTarget;
    SetPos(local);
    SetRot(relative);
}

void Camera::ReleaseTarget() {
    if (!target) return;
    D3DXVECTOR3 own = position, world;
    // Needs the target's matrix, so it comes before the pointer is cleared.
    D3DXVec3TransformCoord(&world, &own, &target->PosRot());
    SetPos(world);
    target = nullptr;
}

CLIP_RESULT Camera::TestBoundaryBox(float x1, float x2, float y1, float y2, float z1, float z2, D3DXMATRIX* world) {
    D3DXMATRIX m = view * projection;
    if (world) m = *world * m;

    // A clip coordinate is the point's dot product with a column, so x >= -w becomes column 4 plus
    // column 1 >= 0. Near is column 3 alone, as Direct3D's depth starts at 0. With a world matrix
    // the planes lie in the box's own space and the corners need no transform. The planes are not
    // normalised: only the sign of a result counts, not its size.
    D3DXPLANE c1 = Column(m, 0), c2 = Column(m, 1), c3 = Column(m, 2), c4 = Column(m, 3);
    planes[PLANE_NEAR] = c3;
    planes[PLANE_FAR] = Sum(c4, c3, -1.0f);
    planes[PLANE_LEFT] = Sum(c4, c1, 1.0f);
    planes[PLANE_RIGHT] = Sum(c4, c1, -1.0f);
    planes[PLANE_TOP] = Sum(c4, c2, -1.0f);
    planes[PLANE_BOTTOM] = Sum(c4, c2, 1.0f);
    // Entry p must be the flag of planes[p].
    static constexpr unsigned long bits[6] = {OUT_NEAR, OUT_FAR, OUT_LEFT, OUT_RIGHT, OUT_TOP, OUT_BOTTOM};

    unsigned long any = 0, all = ~0ul;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: 5 is 4 + 1, so (x2, y1, z2).
        corners[i] = D3DXVECTOR3(i & 4 ? x2 : x1, i & 2 ? y2 : y1, i & 1 ? z2 : z1);
        unsigned long code = 0;
        for (int p = 0; p < 6; ++p) {
            const D3DXPLANE& pl = planes[p];
            // A corner exactly on a plane counts as inside.
            if (pl.a * corners[i].x + pl.b * corners[i].y + pl.c * corners[i].z + pl.d < 0.0f) code |= bits[p];
        }
        outcodes[i] = code;
        any |= code;
        all &= code;
    }
    if (any == 0) return CLIP_INSIDE;
    // A bit shared by all eight corners puts the whole box beyond one plane. Corners out on
    // different planes give partial, even for a box that passes the frustum without touching it.
    return all != 0 ? CLIP_OUTSIDE : CLIP_PARTIAL;
}

// Zero means inside all six planes, and is also the answer before the first box test. An index
// past 7 gives a nonzero code, so it never reads as inside.
unsigned long Camera::TestPoint(unsigned int i) { return i > 7 ? 255ul : outcodes[i]; }
