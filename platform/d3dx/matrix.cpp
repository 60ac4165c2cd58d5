// Matrix functions: row vectors (translation in the fourth row), left-handed
// rotations, and M1 x M2 applying M1 first.
#include "platform/d3dx8.h"

namespace {

D3DXMATRIX Identity() {
    return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v) {
    D3DXVECTOR3 r;
    D3DXVec3Normalize(&r, &v);
    return r;
}

// Builds a view matrix with the camera axes as columns, so a row vector is dotted with each axis.
// zAxis must have unit length and up must not be parallel to it, or their cross product gives no x
// axis.
D3DXMATRIX LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& zAxis, const D3DXVECTOR3& up) {
    D3DXVECTOR3 xAxis, yAxis, cross;
    xAxis = Normalised(*D3DXVec3Cross(&cross, &up, &zAxis));
    // Needs no normalising: the cross product of two perpendicular unit vectors already has length
    // one.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    return D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f,
                      xAxis.y, yAxis.y, zAxis.y, 0.0f,
                      xAxis.z, yAxis.z, zAxis.z, 0.0f,
                      -D3DXVec3Dot(&xAxis, &eye), -D3DXVec3Dot(&yAxis, &eye), -D3DXVec3Dot(&zAxis, &eye), 1.0f);
}

// The 2 x 2 minors of the first two rows (s) and of the last two rows (c),
// from which both the determinant and the inverse follow.
struct Minors {
    double s[6], c[6], det;
    explicit Minors(const D3DXMATRIX& m) {
        const float(*a)[4] = m.m;
        // Parameters are double so that the float entries are widened before multiplying, which
        // limits the loss when nearly equal products cancel.
        auto minor = [](double p, double q, double r, double t) { return p * q - r * t; };
        s[0] = minor(a[0][0], a[1][1], a[1][0], a[0][1]);
        s[1] = minor(a[0][0], a[1][2], a[1][0], a[0][2]);
        s[2] = minor(a[0][0], a[1][3], a[1][0], a[0][3]);
        s[3] = minor(a[0][1], a[1][2], a[1][1], a[0][2]);
        s[4] = minor(a[0][1], a[1][3], a[1][1], a[0][3]);
        s[5] = minor(a[0][2], a[1][3], a[1][2], a[0][3]);
        c[5] = minor(a[2][2], a[3][3], a[3][2], a[2][3]);
        c[4] = minor(a[2][1], a[3][3], a[3][1], a[2][3]);
        c[3] = minor(a[2][1], a[3][2], a[3][1], a[2][2]);
        c[2] = minor(a[2][0], a[3][3], a[3][0], a[2][3]);
        c[1] = minor(a[2][0], a[3][2], a[3][0], a[2][2]);
        c[0] = minor(a[2][0], a[3][1], a[3][0], a[2][1]);
        // Laplace expansion along the first two rows: each s[i] pairs with c[5 - i], the minor of
        // the other two columns. For the identity only s[0] and c[5] are nonzero, giving 1.
        det = s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Members of D3DXMATRIX
// ---------------------------------------------------------------------------
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
    // The matrix may be multiplied by itself, since D3DXMatrixMultiply finishes its result in a
    // local before storing it.
    D3DXMatrixMultiply(this, this, &mat);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] += mat.m[i][j];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] -= mat.m[i][j];
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] *= f;
    return *this;
}

// Scales by the reciprocal, so entries can differ in the last bit from a direct division.
D3DXMATRIX& D3DXMATRIX::operator/=(float f) { return *this *= 1.0f / f; }

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const {
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &mat);
    return r;
}

// The binary operators apply the compound form to a temporary copy, leaving the left operand
// unchanged.
D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const { return D3DXMATRIX(*this) += mat; }
D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const { return D3DXMATRIX(*this) -= mat; }
D3DXMATRIX D3DXMATRIX::operator*(float f) const { return D3DXMATRIX(*this) *= f; }
D3DXMATRIX D3DXMATRIX::operator/(float f) const { return D3DXMATRIX(*this) /= f; }
D3DXMATRIX D3DXMATRIX::operator-() const { return D3DXMATRIX(*this) *= -1.0f; }
D3DXMATRIX operator*(float f, const D3DXMATRIX& mat) { return mat * f; }

// Compares exactly, with no tolerance: 0 equals -0, and a NaN entry makes a matrix unequal even to
// itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != mat.m[i][j]) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = Identity();
    return out;
}

// Inherits the exact comparison, so a product that should cancel out but leaves a tiny rounding
// error is not an identity.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m) { return *m == Identity() ? TRUE : FALSE; }

float D3DXMatrixfDeterminant(const D3DXMATRIX* m) { return (float)Minors(*m).det; }

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    // Collects the result in a local so that out may be the same matrix as m.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    // out may be m1 or m2, and callers here rely on that; writing straight into it would overwrite
    // entries still to be read.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m1->m[i][0] * m2->m[0][j] + m1->m[i][1] * m2->m[1][j] + m1->m[i][2] * m2->m[2][j] +
                        m1->m[i][3] * m2->m[3][j];
    *out = r;
    return out;
}

// Transposes the finished product, which puts the translation in the fourth column, as
// column-vector maths expects.
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, m1, m2);
    return D3DXMatrixTranspose(out, &r);
}

// Inverts through the adjugate: each entry is a signed 3 x 3 cofactor put together from the shared
// 2 x 2 minors, divided by the determinant. Returns null for a singular matrix, so callers must
// check before using out.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    const float(*a)[4] = m->m;
    const Minors n(*m);
    const double det = n.det;
    const double s0 = n.s[0], s1 = n.s[1], s2 = n.s[2], s3 = n.s[3], s4 = n.s[4], s5 = n.s[5];
    const double c0 = n.c[0], c1 = n.c[1], c2 = n.c[2], c3 = n.c[3], c4 = n.c[4], c5 = n.c[5];
    // Stored before the singularity test, so the caller gets the determinant even when there is no
    // inverse.
    if (determinant) *determinant = (float)det;
    // Only an exact zero or a non-finite value is refused, and out is then left untouched.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    double k = 1.0 / det;
    // a still points into m, which may be out, so nothing is stored there until the 16 entries are
    // done.
    D3DXMATRIX r;
    // The first two columns use the c minors and the last two the s minors. For a scaling by 2, 4,
    // 5, c5 is 5 and the determinant 40, so this entry is 4 * 5 / 40 = 0.5.
    r.m[0][0] = (float)((a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k);
    r.m[0][1] = (float)((-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k);
    r.m[0][2] = (float)((a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k);
    r.m[0][3] = (float)((-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k);
    r.m[1][0] = (float)((-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k);
    r.m[1][1] = (float)((a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k);
    r.m[1][2] = (float)((-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k);
    r.m[1][3] = (float)((a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k);
    r.m[2][0] = (float)((a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k);
    r.m[2][1] = (float)((-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k);
    r.m[2][2] = (float)((a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k);
    r.m[2][3] = (float)((-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k);
    r.m[3][0] = (float)((-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k);
    r.m[3][1] = (float)((a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k);
    r.m[3][2] = (float)((-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k);
    r.m[3][3] = (float)((a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k);
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

// Angles are in radians. A quarter turn takes +y to +z, as the second row becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// A quarter turn takes +z to +x, which is why the minus sign sits in the first row here.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

// A quarter turn takes +x to +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// The axis may have any nonzero length, as it is normalised first. With axis (0, 0, 1) the terms
// in t vanish off the diagonal and the result equals D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
    const D3DXVECTOR3 v = Normalised(*axis);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    *out = D3DXMATRIX(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0.0f,
                      t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0.0f,
                      t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

// Expects a unit quaternion and does not normalise it. For z = w = 0.7071 the first row comes to
// (0, 1, 0), a quarter turn about z.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f,
                      2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f,
                      2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
    D3DXMATRIX r, p, y;
    D3DXMatrixRotationZ(&r, roll);
    D3DXMatrixRotationX(&p, pitch);
    D3DXMatrixRotationY(&y, yaw);
    // out holds the roll-pitch product in between, then serves as both input and output of the
    // last multiply.
    D3DXMatrixMultiply(out, &r, &p);
    return D3DXMatrixMultiply(out, out, &y);
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    *out = LookAt(*eye, Normalised(*at - *eye), *up);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    *out = LookAt(*eye, Normalised(*eye - *at), *up);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
    // fovy is the full vertical angle in radians, so a right angle gives a scale of 1.
    const float yScale = 1.0f / std::tan(fovy / 2.0f);
    const float xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
    const float yScale = 1.0f / std::tan(fovy / 2.0f);
    const float xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
    *out = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
    *out = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
    *out = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zn - zf), 0, 0, 0, zn / (zn - zf), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf) {
    *out = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0,
                      (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
    return out;
}
