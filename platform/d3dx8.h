// D3DX8 utility library as the game uses it: left-handed row-vector math,
// ray tests, texture loading, .X meshes and a text font. A point is
// transformed as p x M, a matrix's translation is its fourth row, and
// M1 x M2 applies M1 first.
#pragma once

#include "platform/d3d8.h"
#include "platform/gdi.h"

#include <cmath>

// Single precision on purpose of use: the f suffix keeps expressions built on it in float instead
// of promoting them to double.
#define D3DX_PI 3.141592654f
#define D3DX_1BYPI 0.318309886f
// The factor is a float, so an integer argument is converted before multiplying: D3DXToRadian(90)
// gives about 1.5708. The parentheses round the argument let a sum such as a + b be passed whole.
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))
// All 32 bits set, which is also what -1 becomes when converted to UINT or DWORD.
#define D3DX_DEFAULT 0xFFFFFFFFu

// ---------------------------------------------------------------------------
// Vectors, matrices, quaternions, planes, colours
// ---------------------------------------------------------------------------
struct D3DXVECTOR2 {
    // The components must stay adjacent and in this order, because the float* conversions hand out
    // &x and callers index from there.
    float x, y;
    // Defaulted, so a plain local declaration leaves the components indeterminate; D3DXVECTOR2 v{}
    // sets them to zero.
    D3DXVECTOR2() = default;
    D3DXVECTOR2(float fx, float fy) : x(fx), y(fy) {}
    // Reads two consecutive floats without a null check. Being explicit, it keeps a bare pointer
    // from turning into a vector unnoticed in a call.
    explicit D3DXVECTOR2(const float* f) : x(f[0]), y(f[1]) {}
    // Makes v[1] work and lets the vector be passed where a float array is expected. The pointer
    // refers to this object and dies with it.
    operator float*() { return &x; }
    operator const float*() const { return &x; }
    D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { x += v.x; y += v.y; return *this; }
    D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { x -= v.x; y -= v.y; return *this; }
    // The factor arrives by value, so v *= v.x scales both components by the old x.
    D3DXVECTOR2& operator*=(float f) { x *= f; y *= f; return *this; }
    // One division and then multiplications: (6, 3) / 2 uses r = 0.5 and gives (3, 1.5). The last
    // bit may differ from dividing each component, and a zero f yields infinities or NaN rather
    // than an error.
    D3DXVECTOR2& operator/=(float f) { float r = 1.0f / f; x *= r; y *= r; return *this; }
    D3DXVECTOR2 operator+() const { return *this; }
    D3DXVECTOR2 operator-() const { return D3DXVECTOR2(-x, -y); }
    D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
    D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
    D3DXVECTOR2 operator*(float f) const { return D3DXVECTOR2(x * f, y * f); }
    D3DXVECTOR2 operator/(float f) const { float r = 1.0f / f; return D3DXVECTOR2(x * r, y * r); }
    // A friend, because the left operand is a float and a member operator would need the vector
    // there.
    friend D3DXVECTOR2 operator*(float f, const D3DXVECTOR2& v) { return D3DXVECTOR2(f * v.x, f * v.y); }
    // Exact comparison with no tolerance, so results of different calculations seldom match. A NaN
    // component makes a vector unequal even to itself.
    bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

// Adds no data to D3DVECTOR, so it can stand in wherever that type is wanted. MakeAdjacency uses
// the raw bytes of this struct as map keys; an extra field or padding would change which edges
// match.
struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() = default;
    // Assigned in the body because x, y and z belong to the base struct and cannot appear in this
    // constructor's initialiser list.
    D3DXVECTOR3(float fx, float fy, float fz) { x = fx; y = fy; z = fz; }
    D3DXVECTOR3(const D3DVECTOR& v) { x = v.x; y = v.y; z = v.z; }
    explicit D3DXVECTOR3(const float* f) { x = f[0]; y = f[1]; z = f[2]; }
    operator float*() { return &x; }
    operator const float*() const { return &x; }
    D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    D3DXVECTOR3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    D3DXVECTOR3& operator/=(float f) { float r = 1.0f / f; x *= r; y *= r; z *= r; return *this; }
    D3DXVECTOR3 operator+() const { return *this; }
    D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
    D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
    D3DXVECTOR3 operator*(float f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
    D3DXVECTOR3 operator/(float f) const { float r = 1.0f / f; return D3DXVECTOR3(x * r, y * r, z * r); }
    friend D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return D3DXVECTOR3(f * v.x, f * v.y, f * v.z); }
    // Compares values, not bytes: 0.0 and -0.0 are equal here, while the byte keys in the .X
    // loader tell them apart.
    bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

// Holds homogeneous results, where w must survive until the divide. Scaling is written v * s or v
// *= s; there is no division operator and no form with the float on the left.
struct D3DXVECTOR4 {
    float x, y, z, w;
    D3DXVECTOR4() = default;
    D3DXVECTOR4(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
    explicit D3DXVECTOR4(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    operator float*() { return &x; }
    operator const float*() const { return &x; }
    D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    D3DXVECTOR4& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
    D3DXVECTOR4 operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }
    D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const { return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w); }
    D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const { return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w); }
    D3DXVECTOR4 operator*(float f) const { return D3DXVECTOR4(x * f, y * f, z * f, w * f); }
    bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() = default;
    D3DXMATRIX(const D3DMATRIX& mat) : D3DMATRIX(mat) {}
    explicit D3DXMATRIX(const float* f) {
        // Row-major unpacking: i / 4 is the row and i % 4 the column, so f[7] lands in m[1][3],
        // which is _24, and f[12] to f[14] fill the translation.
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
    }
    // Arguments run row by row, so a translation goes in f41, f42 and f43. A matrix written for
    // column vectors must be transposed first.
    D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24, float f31,
               float f32, float f33, float f34, float f41, float f42, float f43, float f44) {
        _11 = f11; _12 = f12; _13 = f13; _14 = f14;
        _21 = f21; _22 = f22; _23 = f23; _24 = f24;
        _31 = f31; _32 = f32; _33 = f33; _34 = f34;
        _41 = f41; _42 = f42; _43 = f43; _44 = f44;
    }
    // Indices count from zero while the field names count from one: mat(3, 0) is _41. There is no
    // range check.
    float& operator()(UINT row, UINT col) { return m[row][col]; }
    float operator()(UINT row, UINT col) const { return m[row][col]; }
    // Exposes the sixteen floats in row order, so mat[12] is _41, the x translation.
    operator float*() { return &_11; }
    operator const float*() const { return &_11; }
    D3DXMATRIX& operator*=(const D3DXMATRIX& mat);
    D3DXMATRIX& operator+=(const D3DXMATRIX& mat);
    D3DXMATRIX& operator-=(const D3DXMATRIX& mat);
    D3DXMATRIX& operator*=(float f);
    D3DXMATRIX& operator/=(float f);
    // Order matters. For x = 1, a scale by 2 times a move by 5 gives 1 * 2 + 5 = 7; the move times
    // the scale gives (1 + 5) * 2 = 12.
    D3DXMATRIX operator*(const D3DXMATRIX& mat) const;
    D3DXMATRIX operator+(const D3DXMATRIX& mat) const;
    D3DXMATRIX operator-(const D3DXMATRIX& mat) const;
    D3DXMATRIX operator*(float f) const;
    D3DXMATRIX operator/(float f) const;
    D3DXMATRIX operator+() const { return *this; }
    D3DXMATRIX operator-() const;
    friend D3DXMATRIX operator*(float f, const D3DXMATRIX& mat);
    bool operator==(const D3DXMATRIX& mat) const;
    bool operator!=(const D3DXMATRIX& mat) const { return !(*this == mat); }
};

// Same four floats as D3DXVECTOR4 but a separate type, so that multiplying two of them can mean
// combining rotations. No rotation is (0, 0, 0, 1), which default construction does not set.
struct D3DXQUATERNION {
    float x, y, z, w;
    D3DXQUATERNION() = default;
    D3DXQUATERNION(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
    explicit D3DXQUATERNION(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    operator float*() { return &x; }
    operator const float*() const { return &x; }
    D3DXQUATERNION& operator+=(const D3DXQUATERNION& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    D3DXQUATERNION& operator-=(const D3DXQUATERNION& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    // Combines rotations, unlike the float overload below, which only scales the components. The
    // product is not commutative, so swapping operands generally gives a different orientation.
    D3DXQUATERNION& operator*=(const D3DXQUATERNION& q);
    D3DXQUATERNION& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
    D3DXQUATERNION& operator/=(float f) { float r = 1.0f / f; x *= r; y *= r; z *= r; w *= r; return *this; }
    D3DXQUATERNION operator+() const { return *this; }
    D3DXQUATERNION operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
    D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w); }
    D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w); }
    D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
    D3DXQUATERNION operator*(float f) const { return D3DXQUATERNION(x * f, y * f, z * f, w * f); }
    D3DXQUATERNION operator/(float f) const { float r = 1.0f / f; return D3DXQUATERNION(x * r, y * r, z * r, w * r); }
    friend D3DXQUATERNION operator*(float f, const D3DXQUATERNION& q) { return q * f; }
    // Compares components, not rotations: q and -q describe the same rotation but are unequal
    // here.
    bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// Coefficients of ax + by + cz + d = 0, with (a, b, c) as the normal. The point (0, 2, 0) lies on
// the plane (0, 1, 0, -2), since 2 - 2 = 0.
struct D3DXPLANE {
    float a, b, c, d;
    D3DXPLANE() = default;
    D3DXPLANE(float fa, float fb, float fc, float fd) : a(fa), b(fb), c(fc), d(fd) {}
    explicit D3DXPLANE(const float* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}
    operator float*() { return &a; }
    operator const float*() const { return &a; }
    // Compares coefficients, so (0, 1, 0, -2) and (0, 2, 0, -4) differ although they describe the
    // same plane; normalise both before comparing.
    bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

struct D3DXCOLOR {
    // The order in memory is r, g, b, a, while a packed DWORD colour has alpha in its top byte, so
    // the two layouts are not interchangeable byte for byte.
    float r, g, b, a;
    D3DXCOLOR() = default;
    // Not explicit, so an integer passed where a colour is expected is read as packed ARGB:
    // 0x80FF0000 means full red with alpha 128 / 255, about 0.5.
    D3DXCOLOR(DWORD argb);
    D3DXCOLOR(float fr, float fg, float fb, float fa) : r(fr), g(fg), b(fb), a(fa) {}
    D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
    explicit D3DXCOLOR(const float* f) : r(f[0]), g(f[1]), b(f[2]), a(f[3]) {}
    // Each channel clamped to 0..1 and rounded to 8 bits.
    operator DWORD() const;
    // Together with the constructor from D3DCOLORVALUE, this lets a colour be copied to and from
    // the fields of a D3DMATERIAL8 without a cast.
    operator D3DCOLORVALUE() const { return D3DCOLORVALUE{r, g, b, a}; }
    operator float*() { return &r; }
    operator const float*() const { return &r; }
    // Sums are not clamped here: 0.8 + 0.5 stays 1.3, which allows intermediate values over 1, and
    // the limit applies only on conversion to DWORD.
    D3DXCOLOR& operator+=(const D3DXCOLOR& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    D3DXCOLOR& operator-=(const D3DXCOLOR& c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
    D3DXCOLOR& operator*=(float f) { r *= f; g *= f; b *= f; a *= f; return *this; }
    D3DXCOLOR operator+(const D3DXCOLOR& c) const { return D3DXCOLOR(r + c.r, g + c.g, b + c.b, a + c.a); }
    D3DXCOLOR operator-(const D3DXCOLOR& c) const { return D3DXCOLOR(r - c.r, g - c.g, b - c.b, a - c.a); }
    // Alpha is scaled along with the colour, so c * 0.5f also halves the opacity; restore a
    // afterwards to darken only.
    D3DXCOLOR operator*(float f) const { return D3DXCOLOR(r * f, g * f, b * f, a * f); }
    friend D3DXCOLOR operator*(float f, const D3DXCOLOR& c) { return c * f; }
    bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};

// Vectors (2D)
float D3DXVec2Length(const D3DXVECTOR2* v);
// Saves the square root when lengths are only compared: test against the squared limit, for
// example 25 for a distance of 5.
float D3DXVec2LengthSq(const D3DXVECTOR2* v);
float D3DXVec2Dot(const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
// The z part of the cross product, x1 * y2 - y1 * x2. It is positive when v2 lies
// counter-clockwise from v1 with y up: (1, 0) and (0, 1) give 1.
float D3DXVec2CCW(const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
// Like its neighbours, it returns out, so a call can be nested as an argument of another.
D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, float s);
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2, float s);
// Works per component, so the result need not be either input: (1, 5) and (3, 2) give (1, 2).
// Repeated over points, it builds the low corner of a bounding box.
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);
// Takes the vector as (x, y, 0, 1) and keeps the resulting w without dividing by it.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);

// Vectors (3D)
float D3DXVec3Length(const D3DXVECTOR3* v);
float D3DXVec3LengthSq(const D3DXVECTOR3* v);
float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
// The order of operands sets the sign: x cross y is (0, 0, 1), y cross x is (0, 0, -1). Parallel
// vectors give zero.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s);
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, float s);
// A zero vector normalises to zero.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// Takes the point as (x, y, z, 1) and leaves the divide to the caller, who needs w to tell points
// behind the eye from those in front.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// As a point, with the projective divide.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// As a direction: the matrix's upper 3 x 3 only.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// Applies world, view and projection, then maps to viewport pixels. A point at the centre of a
// 640-wide viewport starting at 0 gets x = 320; y grows downwards.
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);
// The way back from pixels. Unprojecting the same pixel at z = 0 and z = 1, with a viewport depth
// range of 0 to 1, gives two points whose difference is the direction of a picking ray.
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);

// Vectors (4D)
float D3DXVec4Length(const D3DXVECTOR4* v);
float D3DXVec4LengthSq(const D3DXVECTOR4* v);
float D3DXVec4Dot(const D3DXVECTOR4* v1, const D3DXVECTOR4* v2);
D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2);
D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2);
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, float s);
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);
// Uses the w it is given: 1 picks up the translation row, 0 ignores it.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

// Matrices
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m);
float D3DXMatrixfDeterminant(const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
// The transpose of m1 x m2, the layout wanted by vertex shader constants when a shader takes one
// dot product per output component.
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
// Null when the matrix is singular; the determinant goes to *determinant when asked.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
// Angles are in radians, as in the rotation functions below. Under the row-vector convention a
// quarter turn about x takes +y to +z, one about y takes +z to +x and one about z takes +x to +y.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Yaw is about y, pitch about x and roll about z. They are applied in the reverse of the argument
// order: roll, then pitch, then yaw.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
// The eye must differ from the target and up must not be parallel to the view direction, or the
// cross products that build the axes vanish.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
// fovy is the full vertical angle in radians and aspect is width over height. For 90 degrees and
// 4:3, the y scale is cot(45 degrees) = 1 and the x scale 0.75. Depth zn maps to 0 and zf to 1, so
// zn must be above zero and differ from zf.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);
// Here w and h are the size of the view volume at the near plane, not angles, so changing zn alone
// also changes the field of view.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float w, float h, float zn, float zf);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf);
D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, float w, float h, float zn, float zf);
// Bottom comes before top. For pixel-like coordinates with y growing downwards on a 640 x 480
// area, pass l = 0, r = 640, b = 480, t = 0. Equal opposite edges would divide by zero.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf);

// Quaternions
float D3DXQuaternionLength(const D3DXQUATERNION* q);
float D3DXQuaternionLengthSq(const D3DXQUATERNION* q);
float D3DXQuaternionDot(const D3DXQUATERNION* q1, const D3DXQUATERNION* q2);
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* q);
// Negates x, y and z only. For a unit quaternion that already is the inverse, without the division
// the general inverse needs.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// The rotation q1 followed by the rotation q2.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2);
// Built from half the angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle);
// Meant for a pure rotation; scaling left in the matrix distorts the result, so remove it first.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll);
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, float* angle);
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, float t);

// Planes
float D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v);
// Adds d, so with a normalised plane the result is the signed distance of the point. The variant
// for normals leaves d out, since a direction has no position.
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v);
float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v);
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal);
// The order of the points decides which way the normal faces; swapping two of them flips the
// plane.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, const D3DXVECTOR3* v3);
// The two points define an endless line, so the result can lie outside the segment between them.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
// Planes transform by the inverse transpose of the matrix that moves the points, and that is what
// m should hold; for a pure rotation both are the same.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m);

// Colours
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2, float s);
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2);
D3DXCOLOR* D3DXColorScale(D3DXCOLOR* out, const D3DXCOLOR* c, float s);

// ---------------------------------------------------------------------------
// Buffers and meshes
// ---------------------------------------------------------------------------
struct ID3DXBuffer : IUnknown {
    // The memory belongs to the buffer, so the pointer is usable only while a reference to the
    // buffer is held.
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;
HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer);

// The loader packs these records first and the texture names behind them in one buffer. Two
// materials, one naming a.bmp, take 2 * sizeof(D3DXMATERIAL) + 6 bytes, the 6 including the
// terminator.
struct D3DXMATERIAL {
    // The loader sets Ambient to zero, so a caller that lights with ambient has to fill it in,
    // commonly from Diffuse.
    D3DMATERIAL8 MatD3D;
    // From the loader it points into the same buffer as the record, so copy the text before
    // releasing that buffer.
    char* pTextureFilename;  // as the file names it; null when the material has none
};

// One run of faces with the same attribute. Starts and counts are in faces, not indices: FaceStart
// 10 and FaceCount 4 cover indices 30 to 41.
struct D3DXATTRIBUTERANGE {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};

// Asks for 32-bit indices; 16-bit ones cannot address more than 65536 vertices.
#define D3DXMESH_32BIT 0x001
#define D3DXMESH_DONOTCLIP 0x002
#define D3DXMESH_POINTS 0x004
#define D3DXMESH_RTPATCHES 0x008
#define D3DXMESH_NPATCHES 0x4000
#define D3DXMESH_VB_SYSTEMMEM 0x010
#define D3DXMESH_VB_MANAGED 0x020
#define D3DXMESH_VB_WRITEONLY 0x040
#define D3DXMESH_VB_DYNAMIC 0x080
#define D3DXMESH_IB_SYSTEMMEM 0x100
#define D3DXMESH_IB_MANAGED 0x200
#define D3DXMESH_IB_WRITEONLY 0x400
#define D3DXMESH_IB_DYNAMIC 0x800
// The short forms join the vertex and index buffer flags: 0x110 is 0x010 | 0x100. Use the VB and
// IB flags to place the two buffers differently.
#define D3DXMESH_SYSTEMMEM 0x110
#define D3DXMESH_MANAGED 0x220
#define D3DXMESH_WRITEONLY 0x440
#define D3DXMESH_DYNAMIC 0x880
#define D3DXMESH_VB_SHARE 0x1000
#define D3DXMESH_USEHWONLY 0x2000
#define D3DXMESH_VB_SOFTWAREPROCESSING 0x8000
#define D3DXMESH_IB_SOFTWAREPROCESSING 0x10000
#define D3DXMESH_SOFTWAREPROCESSING 0x18000

// Bytes per vertex of a flexible vertex format.
UINT D3DXGetFVFVertexSize(DWORD fvf);

struct ID3DXBaseMesh : IUnknown {
    // Draws the faces of one subset (material) with the device's current state.
    virtual HRESULT DrawSubset(DWORD attribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    // Gives the vertex layout needed to read the locked buffer. A loaded mesh has normals or
    // texture coordinates if any mesh in its file does, so its vertices take 12 bytes for
    // position, plus 12 and plus 8 as present, at most 32.
    virtual DWORD GetFVF() = 0;
    virtual DWORD GetOptions() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    // By the COM rule, the returned interface carries a reference that the caller must release.
    virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** vb) = 0;
    virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer8** ib) = 0;
    // The pointer is good only until the matching unlock, and the buffer should be unlocked before
    // drawing from it.
    virtual HRESULT LockVertexBuffer(DWORD flags, BYTE** data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD flags, BYTE** data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize) = 0;
};
typedef ID3DXBaseMesh* LPD3DXBASEMESH;

// MakeAdjacency casts this interface down to the Mesh class, so it depends on Mesh being the
// object behind the pointer.
struct ID3DXMesh : ID3DXBaseMesh {
    // One DWORD per face. In a loaded mesh it is the material index, which selects both the
    // D3DXMATERIAL record and the subset to draw.
    virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
};
typedef ID3DXMesh* LPD3DXMESH;

// Loads text, binary and compressed .X files into one mesh with one subset per material.
HRESULT D3DXLoadMeshFromX(const char* fileName, DWORD options, IDirect3DDevice8* device, LPD3DXBUFFER* adjacency,
                          LPD3DXBUFFER* materials, DWORD* numMaterials, LPD3DXMESH* mesh);

// ---------------------------------------------------------------------------
// Ray tests
// ---------------------------------------------------------------------------
BOOL D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max, const D3DXVECTOR3* rayPosition,
                       const D3DXVECTOR3* rayDirection);
// Answers only yes or no, which suits a cheap rejection before testing the faces of a mesh.
BOOL D3DXSphereBoundProbe(const D3DXVECTOR3* centre, float radius, const D3DXVECTOR3* rayPosition,
                          const D3DXVECTOR3* rayDirection);
// Hit point = p0 + u (p1 - p0) + v (p2 - p0); dist in units of the ray direction's length.
BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection, float* u, float* v,
                      float* dist);
// U and V weigh the second and third corners, and the first gets 1 - U - V: with U = 0.25 and V =
// 0.5 the weights are 0.25, 0.25 and 0.5. The same weights interpolate normals or texture
// coordinates at the hit.
struct D3DXINTERSECTINFO {
    DWORD FaceIndex;
    float U;
    float V;
    float Dist;
};

// The nearest face of the mesh that the ray hits; allHits (when asked) gets
// every hit as D3DXINTERSECTINFO records in face order.
HRESULT D3DXIntersect(LPD3DXBASEMESH mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection,
                      BOOL* hit, DWORD* faceIndex, float* u, float* v, float* dist,
                      LPD3DXBUFFER* allHits = nullptr, DWORD* countOfHits = nullptr);
// The stride between positions comes from fvf, so it must describe the real vertices; a wrong
// format makes the walk read other fields as positions.
HRESULT D3DXComputeBoundingBox(const void* firstPosition, DWORD numVertices, DWORD fvf, D3DXVECTOR3* min,
                               D3DXVECTOR3* max);
HRESULT D3DXComputeBoundingSphere(const void* firstPosition, DWORD numVertices, DWORD fvf, D3DXVECTOR3* centre,
                                  float* radius);

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------
#define D3DX_FILTER_NONE (1 << 0)
// The low values are numbers, not independent bits: NONE | POINT is 1 | 2 = 3, which reads as
// LINEAR. Choose one of them and combine it only with the flags from bit 16 up.
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
// All three mirror bits together: 1 | 2 | 4 = 7.
#define D3DX_FILTER_MIRROR (7 << 16)
#define D3DX_FILTER_DITHER (8 << 16)

enum D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    // Not a format; it forces the enum to a 32-bit size.
    D3DXIFF_FORCE_DWORD = 0x7fffffff
};

// Describes the image in the file, which can differ from the created texture when the caller asks
// for another size or format.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// From the mesh loader this means the file was read but its contents were rejected, for instance
// under 16 bytes or without faces; a file that cannot be read gives E_FAIL.
#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)

// DDS (uncompressed 16-, 24- and 32-bit and DXT1/3/5, with mip chains) and BMP.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* srcFile, IDirect3DTexture8** texture);
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* palette, IDirect3DTexture8** texture);
// A macro, so it renames every later use of this identifier, members included. File names are
// narrow strings.
#define D3DXCreateTextureFromFile D3DXCreateTextureFromFileA
#define D3DXCreateTextureFromFileEx D3DXCreateTextureFromFileExA
HRESULT D3DXGetImageInfoFromFileA(const char* srcFile, D3DXIMAGE_INFO* srcInfo);

// ---------------------------------------------------------------------------
// Text font
// ---------------------------------------------------------------------------
// DrawText formats.
#define DT_TOP 0x00000000
// Zero, like DT_TOP: it cannot be tested with &, and is in effect when neither DT_CENTER nor
// DT_RIGHT is set.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Vertical centring, as opposed to the horizontal DT_CENTER; in GDI it takes effect only with
// DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400

// A GDI font drawn on a device. DrawTextA lays the text out in the rectangle
// (back-buffer pixels, lines broken at newlines, each one the font's cell
// height), draws it in the colour with alpha blending over what is there,
// clipped to the rectangle unless DT_NOCLIP, and returns the height of the
// text; DT_CALCRECT only measures, setting the rectangle's right and bottom.
// A count of -1 means the whole terminated text. Between Begin and End the
// device states the font changes are saved once and put back at End; a
// DrawTextA outside them saves and restores them itself.
struct ID3DXFont : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    virtual HRESULT GetLogFont(LOGFONT* logFont) = 0;
    virtual HRESULT Begin() = 0;
    // The rectangle is not const because measuring writes to it, so pass a copy if the original is
    // still needed.
    virtual INT DrawTextA(LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR colour) = 0;
    virtual HRESULT End() = 0;
    // Call before resetting the device and OnResetDevice after it succeeds: Direct3D 8 refuses a
    // reset while resources in the default pool are still held.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXFont* LPD3DXFONT;

// D3DERR_INVALIDCALL without a device, description or out-pointer; E_FAIL
// when GDI cannot make the font.
HRESULT D3DXCreateFontIndirect(IDirect3DDevice8* device, const LOGFONT* logFont, LPD3DXFONT* font);
