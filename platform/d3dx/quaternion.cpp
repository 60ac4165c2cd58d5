// Quaternions (x, y, z, w). Multiply(q1, q2) is the rotation q1 followed by
// the rotation q2, which as a Hamilton product is q2 q1; so the matrix of the
// product is the matrix of q1 times the matrix of q2.
#include "platform/d3dx/componentwise.h"

using namespace platform::d3dx;

namespace {

// Plain Hamilton product a b. It returns a fresh value, so callers may store the result over
// either operand.
D3DXQUATERNION Hamilton(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
    return D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

}  // namespace

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) {
    // Passing this as both output and first operand works because the whole product is computed
    // before it is stored.
    D3DXQuaternionMultiply(this, this, &q);
    return *this;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const {
    D3DXQUATERNION r;
    D3DXQuaternionMultiply(&r, this, &q);
    return r;
}

float D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(D3DXQuaternionLengthSq(q)); }
float D3DXQuaternionLengthSq(const D3DXQUATERNION* q) { return D3DXQuaternionDot(q, q); }
float D3DXQuaternionDot(const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) { return Dot<4>(q1, q2); }

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

// The comparison is exact. Rounding noise gives FALSE, and so does (0, 0, 0, -1), although it
// stands for the same rotation.
BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* q) {
    return (q->x == 0.0f && q->y == 0.0f && q->z == 0.0f && q->w == 1.0f) ? TRUE : FALSE;
}

// For a unit quaternion this is already the inverse; for other lengths use D3DXQuaternionInverse.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

// A zero quaternion stays zero.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) { return Normalise<4>(out, q); }

// The conjugate divided by the squared length, so q need not be a unit quaternion: (0, 0, 0, 2)
// has lenSq 4 and gives w = 2 / 4 = 0.5. A zero quaternion has no inverse and comes back as zero.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    float lenSq = D3DXQuaternionLengthSq(q);
    if (lenSq == 0.0f) {
        *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        *out = D3DXQUATERNION(-q->x / lenSq, -q->y / lenSq, -q->z / lenSq, q->w / lenSq);
    }
    return out;
}

// The operands are swapped on the way into Hamilton; that swap is what makes q1 the rotation
// applied first.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) {
    *out = Hamilton(*q2, *q1);
    return out;
}

// The axis may have any non-zero length, as it is normalised here. The quaternion holds the sine
// and cosine of half the angle, so a half turn about z gives about (0, 0, 1, 0).
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
    D3DXVECTOR3 v;
    D3DXVec3Normalize(&v, axis);
    const float s = std::sin(angle / 2.0f);
    *out = D3DXQUATERNION(v.x * s, v.y * s, v.z * s, std::cos(angle / 2.0f));
    return out;
}

// Reads the upper 3x3 part and expects a pure rotation, without scale. Each branch takes a square
// root for one component and divides by s, which is four times that component; the branches choose
// a large component so that s stays well away from zero.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
    const float trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    // For a rotation the trace is 4 w w - 1, so a positive trace means |w| is above one half. The
    // identity has trace 3, s = 4 and w = 1.
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
        // A half turn about x has the diagonal 1, -1, -1 and trace -1, so it comes here: s = 2 *
        // sqrt(4) = 4 and x = 1. The next two branches do the same for y and z.
        const float s = 2.0f * std::sqrt(1.0f + m->_11 - m->_22 - m->_33);
        q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
    } else if (m->_22 >= m->_33) {
        const float s = 2.0f * std::sqrt(1.0f + m->_22 - m->_11 - m->_33);
        q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m->_33 - m->_11 - m->_22);
        q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
    }
    *out = q;
    return out;
}

// The same rotation as D3DXMatrixRotationYawPitchRoll: roll, then pitch, then yaw.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll) {
    // The product of the three half-angle quaternions written out, with yaw about y, pitch about x
    // and roll about z.
    const float sy = std::sin(yaw / 2.0f), cy = std::cos(yaw / 2.0f);
    const float sp = std::sin(pitch / 2.0f), cp = std::cos(pitch / 2.0f);
    const float sr = std::sin(roll / 2.0f), cr = std::cos(roll / 2.0f);
    *out = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                          cy * cp * cr + sy * sp * sr);
    return out;
}

// The axis is the vector part as it stands (not normalised).
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, float* angle) {
    if (axis) *axis = D3DXVECTOR3(q->x, q->y, q->z);
    // Rounding can push w just past 1, where acos would give NaN, hence the clamp. The angle runs
    // from 0 to 2 pi.
    if (angle) *angle = 2.0f * std::acos(std::fmax(-1.0f, std::fmin(1.0f, q->w)));
}

// Interpolates along the arc between two unit quaternions; t = 0 gives q1, and t = 1 gives q2 or
// its negative.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                    float t) {
    float dot = D3DXQuaternionDot(q1, q2);
    float sign = 1.0f;
    // q and -q are the same rotation. A negative dot means that the other sign of q2 is nearer, so
    // flipping it takes the shorter way round.
    if (dot < 0.0f) {
        dot = -dot;
        sign = -1.0f;
    }
    float k1 = 1.0f - t, k2 = t;
    // For nearly equal inputs sinTheta approaches zero, so the linear weights set above are kept.
    // Otherwise, with theta at 60 degrees and t = 0.5, both weights are sin 30 / sin 60, about
    // 0.577.
    if (1.0f - dot > 0.001f) {
        const float theta = std::acos(std::fmin(1.0f, dot));
        const float sinTheta = std::sin(theta);
        k1 = std::sin(theta * (1.0f - t)) / sinTheta;
        k2 = std::sin(theta * t) / sinTheta;
    }
    // Applied after the weights are settled, so that the flip holds for the linear and the
    // spherical case alike.
    k2 *= sign;
    *out = D3DXQUATERNION(k1 * q1->x + k2 * q2->x, k1 * q1->y + k2 * q2->y, k1 * q1->z + k2 * q2->z,
                          k1 * q1->w + k2 * q2->w);
    return out;
}
