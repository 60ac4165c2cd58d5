// Ray tests against boxes, spheres, triangles and meshes, and bounding
// volumes of vertex arrays. A ray is a start point and a direction; hits
// behind the start point do not count.
#include "platform/d3dx/mesh.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using platform::d3dx::Mesh;

namespace {

float Component(const D3DXVECTOR3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Reads the three floats at the start of vertex i. The copy avoids any demand on the alignment of
// the vertex data, and the index is widened before the multiplication.
D3DXVECTOR3 PositionAt(const void* first, DWORD stride, DWORD i) {
    D3DXVECTOR3 p;
    std::memcpy(&p, static_cast<const BYTE*>(first) + (size_t)i * stride, sizeof p);
    return p;
}

}  // namespace

// Adds up the bytes of the parts that the flags name. XYZ with a normal and one two-float texture
// set is 12 + 12 + 8 = 32.
UINT D3DXGetFVFVertexSize(DWORD fvf) {
    UINT size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ: size = 12; break;
        case D3DFVF_XYZRHW: size = 16; break;
        case D3DFVF_XYZB1: size = 16; break;
        case D3DFVF_XYZB2: size = 20; break;
        case D3DFVF_XYZB3: size = 24; break;
        case D3DFVF_XYZB4: size = 28; break;
        case D3DFVF_XYZB5: size = 32; break;
        // An unlisted position type adds nothing, so the result can be smaller than a position;
        // the bounding functions below check for that.
        default: break;
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    const UINT textures = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (UINT i = 0; i < textures && i < 8; ++i) {
        // Two bits per texture set, starting at bit 16, index this table. Code 0 means two floats,
        // so a set without format bits counts as 8 bytes.
        static const UINT floatsOfFormat[4] = {2, 3, 4, 1};
        size += 4 * floatsOfFormat[(fvf >> (16 + 2 * i)) & 3];
    }
    return size;
}

// Cuts the ray with the pair of planes of each axis in turn and keeps the range of t that lies
// inside all of them. With a box from 0 to 1 on x, a start at -2 and a direction of 1, x allows t
// from 2 to 3.
BOOL D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max, const D3DXVECTOR3* rayPosition,
                       const D3DXVECTOR3* rayDirection) {
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float lo = Component(*min, i), hi = Component(*max, i);
        const float p = Component(*rayPosition, i), d = Component(*rayDirection, i);
        // A ray parallel to this pair of planes stays on one side of them, so the start point
        // decides alone. Dividing by zero here could give NaN.
        if (d == 0.0f) {
            if (p < lo || p > hi) return FALSE;
            continue;
        }
        float t1 = (lo - p) / d, t2 = (hi - p) / d;
        // With a negative direction the ray enters through the high side, so the two values are
        // put in order.
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return FALSE;
    }
    // A negative tFar means that the whole box lies behind the start. A start inside the box has
    // tNear below zero and still counts as a hit.
    return tFar >= 0.0f ? TRUE : FALSE;
}

// The direction need not have unit length, because t is divided by its squared length. A zero
// direction leaves t at 0 and tests whether the start lies in the sphere; touching the surface
// counts.
BOOL D3DXSphereBoundProbe(const D3DXVECTOR3* centre, float radius, const D3DXVECTOR3* rayPosition,
                          const D3DXVECTOR3* rayDirection) {
    const D3DXVECTOR3 toCentre = *centre - *rayPosition;
    const float a = D3DXVec3LengthSq(rayDirection);
    // The point of the ray nearest the centre, not behind the start.
    float t = a > 0.0f ? D3DXVec3Dot(&toCentre, rayDirection) / a : 0.0f;
    if (t < 0.0f) t = 0.0f;
    const D3DXVECTOR3 miss = toCentre - *rayDirection * t;
    return D3DXVec3LengthSq(&miss) <= radius * radius ? TRUE : FALSE;
}

// The Moller-Trumbore test. On a hit the point is p0 + u (p1 - p0) + v (p2 - p0), which equals
// rayPosition + dist * rayDirection, so dist is a distance only when the direction has unit
// length. Both faces of the triangle count, as det may have either sign. The outputs may be null
// and are left alone on a miss.
BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection, float* u, float* v,
                      float* dist) {
    const D3DXVECTOR3 e1 = *p1 - *p0, e2 = *p2 - *p0;
    D3DXVECTOR3 pv, qv;
    D3DXVec3Cross(&pv, rayDirection, &e2);
    const float det = D3DXVec3Dot(&e1, &pv);
    if (det == 0.0f) return FALSE;  // parallel to the triangle's plane
    const float inv = 1.0f / det;
    const D3DXVECTOR3 tv = *rayPosition - *p0;
    const float bu = D3DXVec3Dot(&tv, &pv) * inv;
    // Written as a negated range so that a NaN is rejected too; the same holds for the tests on bv
    // and t.
    if (!(bu >= 0.0f && bu <= 1.0f)) return FALSE;
    D3DXVec3Cross(&qv, &tv, &e1);
    const float bv = D3DXVec3Dot(rayDirection, &qv) * inv;
    if (!(bv >= 0.0f && bu + bv <= 1.0f)) return FALSE;
    const float t = D3DXVec3Dot(&e2, &qv) * inv;
    if (!(t >= 0.0f)) return FALSE;
    if (u) *u = bu;
    if (v) *v = bv;
    if (dist) *dist = t;
    return TRUE;
}

// Tests the faces one by one and reports the nearest hit. faceIndex, u, v and dist are written
// only when something was hit, while hit and countOfHits are also set on a miss. The list in
// allHits keeps the order of the walk and is not sorted by distance.
HRESULT D3DXIntersect(LPD3DXBASEMESH mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection,
                      BOOL* hit, DWORD* faceIndex, float* u, float* v, float* dist, LPD3DXBUFFER* allHits,
                      DWORD* countOfHits) {
    // The face walk belongs to Mesh, so a null pointer or another implementation of the interface
    // is refused.
    Mesh* ours = dynamic_cast<Mesh*>(mesh);
    if (!ours || !rayPosition || !rayDirection || !hit) return D3DERR_INVALIDCALL;
    if (allHits) *allHits = nullptr;
    std::vector<D3DXINTERSECTINFO> hits;
    bool found = false;
    DWORD count = 0;
    D3DXINTERSECTINFO nearest{};
    ours->ForEachFace([&](DWORD face, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c) {
        D3DXINTERSECTINFO info{face, 0.0f, 0.0f, 0.0f};
        if (!D3DXIntersectTri(&a, &b, &c, rayPosition, rayDirection, &info.U, &info.V, &info.Dist)) return;
        // The strict comparison keeps the first face visited when two are equally near.
        if (!found || info.Dist < nearest.Dist) nearest = info;
        found = true;
        ++count;
        if (allHits) hits.push_back(info);
    });
    *hit = found ? TRUE : FALSE;
    if (found) {
        if (faceIndex) *faceIndex = nearest.FaceIndex;
        if (u) *u = nearest.U;
        if (v) *v = nearest.V;
        if (dist) *dist = nearest.Dist;
    }
    if (countOfHits) *countOfHits = count;
    if (allHits && !hits.empty()) {
        // If this fails, hit and the nearest values have already been written. Without hits no
        // buffer is made and allHits stays null.
        if (FAILED(D3DXCreateBuffer((DWORD)(hits.size() * sizeof(D3DXINTERSECTINFO)), allHits))) return E_OUTOFMEMORY;
        std::memcpy((*allHits)->GetBufferPointer(), hits.data(), hits.size() * sizeof(D3DXINTERSECTINFO));
    }
    return D3D_OK;
}

HRESULT D3DXComputeBoundingBox(const void* firstPosition, DWORD numVertices, DWORD fvf, D3DXVECTOR3* min,
                               D3DXVECTOR3* max) {
    const DWORD stride = D3DXGetFVFVertexSize(fvf);
    // The stride must hold at least a position, since PositionAt reads that much from each vertex.
    if (!firstPosition || !min || !max || numVertices == 0 || stride < sizeof(D3DXVECTOR3)) return D3DERR_INVALIDCALL;
    // Starting from the first vertex keeps the box tight; starting from zero would pull the origin
    // into it.
    D3DXVECTOR3 lo = PositionAt(firstPosition, stride, 0), hi = lo;
    for (DWORD i = 1; i < numVertices; ++i) {
        const D3DXVECTOR3 p = PositionAt(firstPosition, stride, i);
        D3DXVec3Minimize(&lo, &lo, &p);
        D3DXVec3Maximize(&hi, &hi, &p);
    }
    *min = lo;
    *max = hi;
    return D3D_OK;
}

// The centre is the mean of the positions; the radius reaches the farthest one.
HRESULT D3DXComputeBoundingSphere(const void* firstPosition, DWORD numVertices, DWORD fvf, D3DXVECTOR3* centre,
                                  float* radius) {
    const DWORD stride = D3DXGetFVFVertexSize(fvf);
    if (!firstPosition || !centre || !radius || numVertices == 0 || stride < sizeof(D3DXVECTOR3))
        return D3DERR_INVALIDCALL;
    // This is not the smallest sphere: points at x = 0, 0 and 3 give centre 1 and radius 2, where
    // 1.5 would do.
    D3DXVECTOR3 sum(0, 0, 0);
    for (DWORD i = 0; i < numVertices; ++i) sum += PositionAt(firstPosition, stride, i);
    const D3DXVECTOR3 c = sum / (float)numVertices;
    // Kept as a squared length, so that one square root at the end is enough.
    float farthest = 0.0f;
    for (DWORD i = 0; i < numVertices; ++i) {
        const D3DXVECTOR3 d = PositionAt(firstPosition, stride, i) - c;
        farthest = std::max(farthest, D3DXVec3LengthSq(&d));
    }
    *centre = c;
    *radius = std::sqrt(farthest);
    return D3D_OK;
}
