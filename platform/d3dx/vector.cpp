// Vector functions of the math library: row vectors, so a point is
// transformed as v x M.
#include "platform/d3dx/componentwise.h"

#include <functional>

using namespace platform::d3dx;

namespace {

// The row vector (its n components, and 1 when translated) times the matrix.
template <int N, class T>
D3DXVECTOR4 RowTimes(const T& vector, bool translate, const D3DXMATRIX* m) {
    // Works on a copy of the components and returns a new vector, so callers may write the result
    // over their input.
    const std::array<float, N> v = Floats<N>(vector);
    const int n = N;
    float r[4];
    for (int j = 0; j < 4; ++j) {
        // Row 3 holds the translation; starting the sum with it equals a fourth component of 1.
        // With N = 4 the loop reaches row 3 itself, so translate must then be false or the row
        // would count twice.
        float sum = translate ? m->m[3][j] : 0.0f;
        for (int i = 0; i < n; ++i) sum += v[i] * m->m[i][j];
        r[j] = sum;
    }
    return D3DXVECTOR4(r);
}

// Builds world x view x projection; a null matrix counts as the identity.
D3DXMATRIX Combined(const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    if (world) m = *world;
    // With row vectors the leftmost matrix acts first, so world is followed by view and then
    // projection. m is both input and output here, which D3DXMatrixMultiply has to allow.
    if (view) D3DXMatrixMultiply(&m, &m, view);
    if (projection) D3DXMatrixMultiply(&m, &m, projection);
    return m;
}

// s is not clamped: from 2 to 6, 0.25 gives 3 and 1.5 gives 8.
auto Lerp(float s) {
    return [s](float a, float b) { return a + s * (b - a); };
}

// EachComponent hands over two values, so the second is ignored and callers pass the same vector
// twice.
auto Scale(float s) {
    return [s](float a, float) { return a * s; };
}

// fmin and fmax return the other value when one is NaN, so a NaN component does not spread into
// the result.
auto Min = [](float a, float b) { return std::fmin(a, b); };
auto Max = [](float a, float b) { return std::fmax(a, b); };

}  // namespace

// ---------------------------------------------------------------------------
// 2D
// ---------------------------------------------------------------------------
float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(Dot<2>(v, v)); }
float D3DXVec2LengthSq(const D3DXVECTOR2* v) { return Dot<2>(v, v); }
float D3DXVec2Dot(const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) { return Dot<2>(v1, v2); }
// The z part of the 3D cross product: positive when v2 lies counter-clockwise from v1 with y up,
// as (1, 0) and (0, 1) give 1, and zero when they are parallel.
float D3DXVec2CCW(const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) { return v1->x * v2->y - v1->y * v2->x; }

D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
    return EachComponent<2>(out, v1, v2, std::plus<float>());
}

D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
    return EachComponent<2>(out, v1, v2, std::minus<float>());
}

D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, float s) {
    return EachComponent<2>(out, v, v, Scale(s));
}

D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2, float s) {
    return EachComponent<2>(out, v1, v2, Lerp(s));
}

D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
    return EachComponent<2>(out, v1, v2, Min);
}

D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
    return EachComponent<2>(out, v1, v2, Max);
}

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) { return Normalise<2>(out, v); }

// The point counts as (x, y, 0, 1), and all four results are kept, with no division by w.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    *out = RowTimes<2>(*v, true, m);
    return out;
}

// Divides by w to return from homogeneous coordinates, so the matrix must not take the point to w
// = 0. A matrix without perspective gives w = 1 and the division changes nothing.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    const D3DXVECTOR4 r = RowTimes<2>(*v, true, m);
    *out = D3DXVECTOR2(r.x / r.w, r.y / r.w);
    return out;
}

// For directions: the translation row is left out and w is dropped. The result is not normalised,
// so a scale in the matrix changes its length.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    const D3DXVECTOR4 r = RowTimes<2>(*v, false, m);
    *out = D3DXVECTOR2(r.x, r.y);
    return out;
}

// ---------------------------------------------------------------------------
// 3D
// ---------------------------------------------------------------------------
float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(Dot<3>(v, v)); }
float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return Dot<3>(v, v); }
float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) { return Dot<3>(v1, v2); }

// Follows x cross y = z, and swapping the operands flips the sign. The result is complete before
// it is stored, so out may be one of the operands.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    *out = D3DXVECTOR3(v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z, v1->x * v2->y - v1->y * v2->x);
    return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    return EachComponent<3>(out, v1, v2, std::plus<float>());
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    return EachComponent<3>(out, v1, v2, std::minus<float>());
}

// Works on each component separately, so the result may be neither input: (1, 5, 0) and (2, 3, 0)
// give (1, 3, 0). D3DXComputeBoundingBox relies on out being allowed to equal v1.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    return EachComponent<3>(out, v1, v2, Min);
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    return EachComponent<3>(out, v1, v2, Max);
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
    return EachComponent<3>(out, v, v, Scale(s));
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, float s) {
    return EachComponent<3>(out, v1, v2, Lerp(s));
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) { return Normalise<3>(out, v); }

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    *out = RowTimes<3>(*v, true, m);
    return out;
}

// As in 2D, w must not come out as zero. D3DXVec3Project and D3DXVec3Unproject both get their
// perspective division from here.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const D3DXVECTOR4 r = RowTimes<3>(*v, true, m);
    *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return out;
}

// Surface normals need the inverse transpose of the point matrix when it scales the axes
// unequally.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const D3DXVECTOR4 r = RowTimes<3>(*v, false, m);
    *out = D3DXVECTOR3(r.x, r.y, r.z);
    return out;
}

// Takes a point from model space to the screen. Without a viewport the result stays in normalised
// device coordinates.
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    D3DXMATRIX m = Combined(projection, view, world);
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, v, &m);
    if (viewport) {
        // x and y from -1 to 1 are spread over the viewport, with y flipped because screen rows
        // count downwards. In a 640 x 480 viewport at the origin, (0, 0) lands on (320, 240) and
        // (-1, 1) on (0, 0).
        p.x = viewport->X + (1.0f + p.x) * viewport->Width / 2.0f;
        p.y = viewport->Y + (1.0f - p.y) * viewport->Height / 2.0f;
        p.z = viewport->MinZ + p.z * (viewport->MaxZ - viewport->MinZ);
    }
    *out = p;
    return out;
}

// Null when the combined matrix has no inverse.
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    // Has to combine the matrices exactly as D3DXVec3Project does, or the round trip would not
    // return to the same point.
    D3DXMATRIX m = Combined(projection, view, world);
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &m)) return nullptr;
    D3DXVECTOR3 p = *v;
    if (viewport) {
        // Undoes the viewport step of D3DXVec3Project: with a width of 640 at the origin, 320 goes
        // back to 0. The width, the height and the depth range must not be zero.
        p.x = 2.0f * (p.x - viewport->X) / viewport->Width - 1.0f;
        p.y = 1.0f - 2.0f * (p.y - viewport->Y) / viewport->Height;
        p.z = (p.z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ);
    }
    // The inverse generally gives a w other than 1, so the division in D3DXVec3TransformCoord is
    // needed on the way back as well.
    return D3DXVec3TransformCoord(out, &p, &inverse);
}

// ---------------------------------------------------------------------------
// 4D
// ---------------------------------------------------------------------------
float D3DXVec4Length(const D3DXVECTOR4* v) { return std::sqrt(Dot<4>(v, v)); }
float D3DXVec4LengthSq(const D3DXVECTOR4* v) { return Dot<4>(v, v); }
float D3DXVec4Dot(const D3DXVECTOR4* v1, const D3DXVECTOR4* v2) { return Dot<4>(v1, v2); }

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2) {
    return EachComponent<4>(out, v1, v2, std::plus<float>());
}

D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2) {
    return EachComponent<4>(out, v1, v2, std::minus<float>());
}

// Scales w together with the rest, so a homogeneous point still stands for the same place after
// its division by w.
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, float s) {
    return EachComponent<4>(out, v, v, Scale(s));
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) { return Normalise<4>(out, v); }

// The vector's own w weights the translation row: a w of 1 moves like a point, and a w of 0 turns
// like a direction. D3DXPlaneTransform uses this with the plane's d as w.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    *out = RowTimes<4>(*v, false, m);
    return out;
}
