// Ray tests against boxes, spheres and triangles, and bounding volumes.
#include "platform/d3dx8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One ray with the answer expected for it, shared by the box and sphere probes. The direction need
// not have unit length, and the name is printed when a case fails.
struct Ray {
    const char* name;
    D3DXVECTOR3 origin, direction;
    bool hit;
};

// The answers can be checked by hand with the range of t in which origin + t * direction lies
// between each pair of faces. For "passing beside", x is inside for t from 1 to 2 but y only from
// -0.25 to 0.25, so the ranges never meet. Touching a face counts as a hit.
TEST(D3DXRayTest, BoxBoundProbe) {
    const D3DXVECTOR3 lo(0, 0, 0), hi(1, 1, 1);
    const Ray rays[] = {
        {"straight in", {-1, 0.5f, 0.5f}, {1, 0, 0}, true},
        {"pointing away", {-1, 0.5f, 0.5f}, {-1, 0, 0}, false},
        {"from inside", {0.5f, 0.5f, 0.5f}, {0, -1, 0}, true},
        {"parallel outside a slab", {-1, 2, 0.5f}, {1, 0, 0}, false},
        {"through the corner region", {-1, -1, 0.5f}, {1, 1, 0}, true},
        {"passing beside", {-1, 0.5f, 0.5f}, {1, 2, 0}, false},
        {"short direction", {-1, 0.5f, 0.5f}, {0.001f, 0, 0}, true},
        {"along a face", {-1, 1, 0.5f}, {1, 0, 0}, true},
        {"from above, down", {0.5f, 0.5f, -10}, {0, 0, 1}, true},
    };
    for (const Ray& r : rays)
        EXPECT_EQ(r.hit, D3DXBoxBoundProbe(&lo, &hi, &r.origin, &r.direction) != FALSE) << r.name;
}

TEST(D3DXRayTest, SphereBoundProbe) {
    const D3DXVECTOR3 centre(0, 0, 5);
    const Ray rays[] = {
        {"straight at it", {0, 0, 0}, {0, 0, 1}, true},
        {"pointing away", {0, 0, 0}, {0, 0, -1}, false},
        {"from inside", {0, 0, 5}, {1, 0, 0}, true},
        {"grazing inside", {0, 0, 0}, {0, 0.15f, 1}, true},
        {"passing beside", {0, 0, 0}, {0, 0.3f, 1}, false},
    };
    for (const Ray& r : rays)
        EXPECT_EQ(r.hit, D3DXSphereBoundProbe(&centre, 1.0f, &r.origin, &r.direction) != FALSE) << r.name;
}

// The last three numbers are compared only for a hit, so the zeros in the rows that miss are
// fillers and say nothing about what the call writes.
struct TriangleCase {
    const char* name;
    D3DXVECTOR3 origin, direction;
    bool swapWinding;
    bool hit;
    float u, v, dist;
};

// The hit point equals p0 + u * (p1 - p0) + v * (p2 - p0) and also origin + dist * direction. The
// distance therefore counts in lengths of the direction: 2 units away with a direction of length 2
// gives 1. Both sides of the triangle are hit, and an edge where u + v is 1 still belongs to it.
TEST(D3DXRayTest, IntersectTriGivesBarycentricsAndDistance) {
    const D3DXVECTOR3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    const TriangleCase cases[] = {
        {"from the front", {0.25f, 0.5f, -2}, {0, 0, 1}, false, true, 0.25f, 0.5f, 2},
        {"direction of length 2", {0.25f, 0.5f, -2}, {0, 0, 2}, false, true, 0.25f, 0.5f, 1},
        {"from the back", {0.25f, 0.5f, 2}, {0, 0, -1}, false, true, 0.25f, 0.5f, 2},
        {"other winding", {0.25f, 0.5f, -2}, {0, 0, 1}, true, true, 0.5f, 0.25f, 2},
        {"on the long edge", {0.5f, 0.5f, -1}, {0, 0, 1}, false, true, 0.5f, 0.5f, 1},
        {"oblique", {0, 0, -1}, {0.5f, 0.25f, 1}, false, true, 0.5f, 0.25f, 1},
        {"behind the start", {0.25f, 0.5f, -2}, {0, 0, -1}, false, false, 0, 0, 0},
        {"past the long edge", {0.6f, 0.6f, -1}, {0, 0, 1}, false, false, 0, 0, 0},
        {"left of the triangle", {-0.1f, 0.5f, -1}, {0, 0, 1}, false, false, 0, 0, 0},
        {"parallel", {0, 0, -1}, {1, 0, 0}, false, false, 0, 0, 0},
    };
    for (const TriangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        float u = -1, v = -1, dist = -1;
        // Swapping p1 and p2 turns the winding round and also swaps the meaning of u and v, which
        // is why the same point gives 0.5, 0.25 instead of 0.25, 0.5.
        const BOOL hit = c.swapWinding ? D3DXIntersectTri(&p0, &p2, &p1, &c.origin, &c.direction, &u, &v, &dist)
                                       : D3DXIntersectTri(&p0, &p1, &p2, &c.origin, &c.direction, &u, &v, &dist);
        ASSERT_EQ(c.hit, hit != FALSE);
        if (!c.hit) continue;
        EXPECT_NEAR(c.u, u, 1e-6f);
        EXPECT_NEAR(c.v, v, 1e-6f);
        EXPECT_NEAR(c.dist, dist, 1e-6f);
    }
}

TEST(D3DXRayTest, BoundingBoxAndSphereOfStridedPositions) {
    // Position and normal per vertex (24 bytes); the normals must not count.
    const float vertices[] = {1, 2, 3, 9, 9, 9, -1, 5, 0, -9, -9, -9, 3, -2, 1, 9, -9, 9};
    D3DXVECTOR3 lo, hi, centre;
    ASSERT_EQ(D3D_OK, D3DXComputeBoundingBox(vertices, 3, D3DFVF_XYZ | D3DFVF_NORMAL, &lo, &hi));
    EXPECT_EQ(D3DXVECTOR3(-1, -2, 0), lo);
    EXPECT_EQ(D3DXVECTOR3(3, 5, 3), hi);
    float radius = 0;
    // The centre is the mean of the three positions, (1, 5/3, 4/3), not the middle of the box.
    // From there the third vertex is (2, -11/3, -1/3) away, which gives 4 + 121/9 + 1/9 under the
    // root.
    ASSERT_EQ(D3D_OK, D3DXComputeBoundingSphere(vertices, 3, D3DFVF_XYZ | D3DFVF_NORMAL, &centre, &radius));
    EXPECT_NEAR(1.0f, centre.x, 1e-6f);
    EXPECT_NEAR(5.0f / 3, centre.y, 1e-6f);
    EXPECT_NEAR(4.0f / 3, centre.z, 1e-6f);
    EXPECT_NEAR(std::sqrt(4.0f + 122.0f / 9), radius, 1e-5f);  // the third vertex is farthest

    // An empty vertex list, a null vertex pointer and a null output are errors, not empty volumes.
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXComputeBoundingBox(vertices, 0, D3DFVF_XYZ, &lo, &hi));
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXComputeBoundingBox(nullptr, 3, D3DFVF_XYZ, &lo, &hi));
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXComputeBoundingSphere(vertices, 3, D3DFVF_XYZ, &centre, nullptr));
}

// The size is the sum of the parts: 12 bytes for XYZ or a normal, 16 for XYZRHW, 4 for a colour
// and 8 for a plain texture coordinate pair. The last case has one pair and one triple, so 12 + 4
// + 8 + 12 = 36.
TEST(D3DXRayTest, VertexSizesOfTheGamesFormats) {
    EXPECT_EQ(20u, D3DXGetFVFVertexSize(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
    EXPECT_EQ(28u, D3DXGetFVFVertexSize(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    EXPECT_EQ(28u, D3DXGetFVFVertexSize(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE));
    EXPECT_EQ(24u, D3DXGetFVFVertexSize(0x142));
    EXPECT_EQ(32u, D3DXGetFVFVertexSize(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_EQ(36u, D3DXGetFVFVertexSize(D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_SPECULAR));
}

}  // namespace
