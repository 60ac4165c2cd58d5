// A movable object that makes a left-handed view matrix from its pose (it
// looks along its own +x with its own -z up), keeps a perspective projection
// and tests boxes against its frustum. It may follow a target, in whose frame
// its own pose is then taken.
#pragma once

#include "engine/Updateable.h"

#include <memory>

enum CLIP_RESULT {
    CLIP_INSIDE = 0,
    CLIP_OUTSIDE = 1,
    CLIP_PARTIAL = 2,
};

class Camera : public Updateable {
public:
    Camera();
    ~Camera() override;

    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    void WriteToXMLFile(TiXmlNode* parent) override;
    // A "Target" child makes a new plain Updateable the target; the camera
    // owns that object (deleting it when a later read replaces it, or with
    // itself), so holders of the target keep only a borrowed pointer.
    void ReadFromXMLFile(TiXmlNode* node) override;
    void Update(float dt) override;

    // A value that would make the projection singular (fovy outside (0, pi),
    // aspect or znear not above 0, zfar not above znear) is refused and logged;
    // the present value stays.
    void SetProjectionParameters(float fovy, float aspect, float znear, float zfar);

    // The camera does not own a target given here.
    void SetTarget(Updateable* newTarget, bool reset);
    void ReleaseTarget();

    // The box [x1, x2] x [y1, y2] x [z1, z2] in the coordinates of world
    // (world axes when null).
    CLIP_RESULT TestBoundaryBox(float x1, float x2, float y1, float y2, float z1, float z2, D3DXMATRIX* world);
    // Outcode of corner i of the last box test; 255 when i > 7.
    unsigned long TestPoint(unsigned int i);

    enum Plane { PLANE_NEAR = 0, PLANE_FAR, PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM };
    enum Outcode : unsigned long {
        OUT_LEFT = 1,
        OUT_RIGHT = 2,
        OUT_TOP = 4,
        OUT_BOTTOM = 8,
        OUT_NEAR = 16,
        OUT_FAR = 32,
    };

    D3DXMATRIX view;
    D3DXMATRIX projection;
    // Of the last box test, in the order of Plane; not normalised.
    D3DXPLANE planes[6];
    unsigned long outcodes[8];
    D3DXVECTOR3 corners[8];
    Updateable* target;
    D3DXMATRIX orientation;
    unsigned int cameraNumber;
    D3DXVECTOR3 eye;
    float znear, zfar, fovy, aspect;

private:
    void RebuildProjection();

    // The target made by ReadFromXMLFile.
    std::unique_ptr<Updateable> ownedTarget;
};
