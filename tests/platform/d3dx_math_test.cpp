// The math library against hand-computed values: row vectors, left-handed
// rotations, M1 x M2 applying M1 first, Multiply(q1, q2) = q1 then q2.
#include "platform/d3dx8.h"

#include <gtest/gtest.h>

namespace {

// Absolute tolerance for results near 1 in size; tests with larger numbers or longer calculations
// pass a wider one.
constexpr float kEps = 1e-5f;
const float kHalfPi = D3DX_PI / 2.0f;
const float kRootHalf = std::sqrt(0.5f);

// The library's functions return their output pointer, so a call can be dereferenced straight into
// the second argument. The checks are not fatal, so one failure still shows the other components.
void ExpectVec(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float eps = kEps) {
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
}

// Elements are reported counting from 1, to match the member names _11 to _44.
void ExpectMatrix(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float eps = kEps) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(expected.m[i][j], actual.m[i][j], eps) << "element " << i + 1 << j + 1;
}

// Compares component by component, so q and -q differ here although they are the same rotation.
// Where the sign is open, compare through QuatMatrix instead.
void ExpectQuat(const D3DXQUATERNION& expected, const D3DXQUATERNION& actual, float eps = kEps) {
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
    EXPECT_NEAR(expected.w, actual.w, eps);
}

// Transforms v as a point: w is taken as 1, the translation applies, and the result is divided by
// the resulting w.
D3DXVECTOR3 Coord(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 r;
    D3DXVec3TransformCoord(&r, &v, &m);
    return r;
}

// Lets a quaternion be judged by the rotation it performs, in the same form as the matrix
// functions' results.
D3DXMATRIX QuatMatrix(const D3DXQUATERNION& q) {
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    return m;
}

TEST(D3DXVector, BasicOperations) {
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), v(3, 4, 0);
    D3DXVECTOR3 r;
    ExpectVec(D3DXVECTOR3(0, 0, 1), *D3DXVec3Cross(&r, &x, &y));
    ExpectVec(D3DXVECTOR3(0, 0, -1), *D3DXVec3Cross(&r, &y, &x));
    const D3DXVECTOR3 a(1, 2, 3), b(4, -5, 6);
    // 2 * 6 - 3 * -5 = 27, 3 * 4 - 1 * 6 = 6 and 1 * -5 - 2 * 4 = -13.
    ExpectVec(D3DXVECTOR3(27, 6, -13), *D3DXVec3Cross(&r, &a, &b));
    EXPECT_FLOAT_EQ(12.0f, D3DXVec3Dot(&a, &b));
    EXPECT_FLOAT_EQ(5.0f, D3DXVec3Length(&v));
    EXPECT_FLOAT_EQ(25.0f, D3DXVec3LengthSq(&v));
    ExpectVec(D3DXVECTOR3(0.6f, 0.8f, 0), *D3DXVec3Normalize(&r, &v));
    ExpectVec(D3DXVECTOR3(2.5f, -1.5f, 4.5f), *D3DXVec3Lerp(&r, &a, &b, 0.5f));
    // Taken per component, so the result mixes both inputs and need not equal either.
    ExpectVec(D3DXVECTOR3(1, -5, 3), *D3DXVec3Minimize(&r, &a, &b));
    ExpectVec(D3DXVECTOR3(4, 2, 6), *D3DXVec3Maximize(&r, &a, &b));
    const D3DXVECTOR2 p(1, 0), q(0, 1);
    // The z part of the 2D cross product, 1 * 1 - 0 * 0; positive when q lies counter-clockwise
    // from p.
    EXPECT_FLOAT_EQ(1.0f, D3DXVec2CCW(&p, &q));
}

// A plain division by the length would give NaN here, which equals nothing. The outputs start at 9
// so that a call which leaves them untouched fails as well.
TEST(D3DXVector, ZeroVectorsNormaliseToZero) {
    const D3DXVECTOR3 zero3(0, 0, 0);
    D3DXVECTOR3 r3(9, 9, 9);
    D3DXVec3Normalize(&r3, &zero3);
    EXPECT_EQ(zero3, r3);
    const D3DXVECTOR2 zero2(0, 0);
    D3DXVECTOR2 r2(9, 9);
    EXPECT_EQ(zero2, *D3DXVec2Normalize(&r2, &zero2));
    const D3DXVECTOR4 zero4(0, 0, 0, 0);
    D3DXVECTOR4 r4(9, 9, 9, 9);
    EXPECT_EQ(zero4, *D3DXVec4Normalize(&r4, &zero4));
}

TEST(D3DXVector, TransformCoordDividesByWAndNormalIgnoresTranslation) {
    // Rows: scale 2, translate (1, 2, 3), and w = z + 2 (column 4 = (0, 0, 1, 2)).
    const D3DXMATRIX m(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 1, 1, 2, 3, 2);
    const D3DXVECTOR3 p(1, 1, 2);
    D3DXVECTOR4 full;
    D3DXVec3Transform(&full, &p, &m);
    // x = 1 * 2 + 1, y = 1 * 2 + 2, z = 2 * 2 + 3 and w = 2 * 1 + 2, so the coordinate form below
    // is (3, 4, 7) / 4.
    EXPECT_EQ(D3DXVECTOR4(3, 4, 7, 4), full);
    ExpectVec(D3DXVECTOR3(0.75f, 1.0f, 1.75f), Coord(p, m));
    D3DXVECTOR3 n;
    // A direction takes just the upper 3 x 3 part: no translation is added and nothing is divided
    // by w.
    ExpectVec(D3DXVECTOR3(2, 2, 4), *D3DXVec3TransformNormal(&n, &p, &m));
}

// A matrix, a point to put through it and where that point must land; the name labels a failure.
struct RotationCase {
    const char* name;
    D3DXMATRIX matrix;
    D3DXVECTOR3 in, out;
};

// Turns a function that writes through a pointer into one that returns its matrix, so that it fits
// in the table's initialisers.
D3DXMATRIX Make(D3DXMATRIX* (*f)(D3DXMATRIX*, float), float angle) {
    D3DXMATRIX m;
    return *f(&m, angle);
}

TEST(D3DXMatrix, LeftHandedRotations) {
    D3DXMATRIX axisZ, axisX, ypr, yprYaw, yprPitch, yprRoll;
    // Lengths 2 and 3 on purpose: the axis functions must normalise, or these matrices would not
    // be pure rotations.
    const D3DXVECTOR3 z2(0, 0, 2), xm3(-3, 0, 0);
    D3DXMatrixRotationAxis(&axisZ, &z2, kHalfPi);
    D3DXMatrixRotationAxis(&axisX, &xm3, kHalfPi);  // about -x
    // One angle at a time, to pin down which argument turns about which axis before the combined
    // case mixes two of them.
    D3DXMatrixRotationYawPitchRoll(&yprYaw, kHalfPi, 0, 0);
    D3DXMatrixRotationYawPitchRoll(&yprPitch, 0, kHalfPi, 0);
    D3DXMatrixRotationYawPitchRoll(&yprRoll, 0, 0, kHalfPi);
    // Roll about z first, then pitch about x: (1,0,0) -> (0,1,0) -> (0,0,1).
    D3DXMatrixRotationYawPitchRoll(&ypr, 0, kHalfPi, kHalfPi);
    // The quarter turns fix axis and direction, since a reversed sign would land on the opposite
    // axis. The 30 degree case checks sine and cosine apart: (2, 0, 0) goes to (2 cos 30, 2 sin
    // 30) = (1.732, 1).
    const RotationCase cases[] = {
        {"Z maps x to y", Make(D3DXMatrixRotationZ, kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"Z maps y to -x", Make(D3DXMatrixRotationZ, kHalfPi), {0, 1, 0}, {-1, 0, 0}},
        {"X maps y to z", Make(D3DXMatrixRotationX, kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {"Y maps z to x", Make(D3DXMatrixRotationY, kHalfPi), {0, 0, 1}, {1, 0, 0}},
        {"Y maps x to -z", Make(D3DXMatrixRotationY, kHalfPi), {1, 0, 0}, {0, 0, -1}},
        {"Z 30 degrees", Make(D3DXMatrixRotationZ, D3DX_PI / 6), {2, 0, 0}, {std::sqrt(3.0f), 1, 0}},
        {"axis (0,0,2) as Z", axisZ, {1, 0, 0}, {0, 1, 0}},
        {"axis -x", axisX, {0, 1, 0}, {0, 0, -1}},
        {"yaw is about y", yprYaw, {1, 0, 0}, {0, 0, -1}},
        {"pitch is about x", yprPitch, {0, 1, 0}, {0, 0, 1}},
        {"roll is about z", yprRoll, {1, 0, 0}, {0, 1, 0}},
        {"roll then pitch", ypr, {1, 0, 0}, {0, 0, 1}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVec(c.out, Coord(c.in, c.matrix));
    }
}

TEST(D3DXMatrix, YawPitchRollIsRollThenPitchThenYaw) {
    D3DXMATRIX r, p, y, expected, actual;
    D3DXMatrixRotationZ(&r, 0.7f);
    D3DXMatrixRotationX(&p, -1.1f);
    D3DXMatrixRotationY(&y, 2.5f);
    // With row vectors the leftmost factor acts first, so the product reads roll, pitch, yaw while
    // the function takes yaw, pitch, roll. Three different angles make a swapped pair show up.
    expected = r * p * y;
    ExpectMatrix(expected, *D3DXMatrixRotationYawPitchRoll(&actual, 2.5f, -1.1f, 0.7f));
}

TEST(D3DXMatrix, ProductAppliesTheLeftMatrixFirst) {
    D3DXMATRIX t, rz;
    D3DXMatrixTranslation(&t, 1, 0, 0);
    D3DXMatrixRotationZ(&rz, kHalfPi);
    const D3DXVECTOR3 origin(0, 0, 0);
    // A rotation leaves the origin in place, so the two orders give different points: translated
    // first, it sits at (1, 0, 0) and is carried round to (0, 1, 0).
    ExpectVec(D3DXVECTOR3(0, 1, 0), Coord(origin, t * rz));  // moved, then turned
    ExpectVec(D3DXVECTOR3(1, 0, 0), Coord(origin, rz * t));  // turned, then moved
    D3DXMATRIX viaFunction;
    D3DXMatrixMultiply(&viaFunction, &t, &rz);
    // The operator and the function are compared exactly, without a tolerance.
    EXPECT_EQ(t * rz, viaFunction);
    // The output is also the left input here. Writing elements straight into it would destroy
    // values that later elements still need.
    D3DXMATRIX aliased = t;
    D3DXMatrixMultiply(&aliased, &aliased, &rz);
    EXPECT_EQ(viaFunction, aliased);
    D3DXMATRIX compound = t;
    compound *= rz;
    EXPECT_EQ(viaFunction, compound);
    D3DXMATRIX transposed;
    // Gives the transpose of the product, so the translation in the fourth row turns up in the
    // fourth column.
    D3DXMatrixMultiplyTranspose(&transposed, &t, &rz);
    EXPECT_FLOAT_EQ(viaFunction._41, transposed._14);
    EXPECT_FLOAT_EQ(viaFunction._42, transposed._24);
}

TEST(D3DXMatrix, LookAtLH) {
    D3DXMATRIX view;
    // The game's camera: looking along +x with world -z as up.
    const D3DXVECTOR3 eye(10, 20, 30), at(11, 20, 30), up(0, 0, -1);
    // The last row is minus the dot product of each axis with the eye: 20 for (0,-1,0), 30 for
    // (0,0,-1) and -10 for (1,0,0). That puts the eye at the view's origin.
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // x axis = up x z = (0,-1,0), y axis = z x x = (0,0,-1), z axis = (1,0,0).
    ExpectMatrix(D3DXMATRIX(0, 0, 1, 0, -1, 0, 0, 0, 0, -1, 0, 0, 20, 30, -10, 1), view);
    ExpectVec(D3DXVECTOR3(0, 0, 5), Coord(D3DXVECTOR3(15, 20, 30), view));   // ahead
    ExpectVec(D3DXVECTOR3(1, 0, 0), Coord(D3DXVECTOR3(10, 19, 30), view));   // right
    ExpectVec(D3DXVECTOR3(0, 1, 0), Coord(D3DXVECTOR3(10, 20, 29), view));   // above

    // An up vector that is not perpendicular to the view direction is made so.
    const D3DXVECTOR3 eye2(0, 0, -5), at2(0, 0, 0), up2(0, 3, 3);
    // The part of the up vector along z is dropped and the rest is scaled to length 1, which
    // leaves plain y. The 5 in the last row is the distance from the eye to the origin.
    D3DXMatrixLookAtLH(&view, &eye2, &at2, &up2);
    ExpectMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1), view);

    // A right-handed view looks along -z, so the same target lies at -5 instead of 5.
    D3DXMatrixLookAtRH(&view, &eye2, &at2, &up2);
    ExpectVec(D3DXVECTOR3(0, 0, -5), Coord(D3DXVECTOR3(0, 0, 0), view));
}

TEST(D3DXMatrix, Projections) {
    D3DXMATRIX p;
    // Half of 90 degrees has cotangent 1, which is the y scale; dividing by the aspect of 2 gives
    // 0.5 for x. Depth scales by 101 / (101 - 1) = 1.01, and the offset is that times the near
    // distance, negated.
    D3DXMatrixPerspectiveFovLH(&p, kHalfPi, 2.0f, 1.0f, 101.0f);
    ExpectMatrix(D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0), p);
    // The near plane must map to depth 0 and, in the next check, the far plane to depth 1.
    ExpectVec(D3DXVECTOR3(0, 0, 0), Coord(D3DXVECTOR3(0, 0, 1), p));
    ExpectVec(D3DXVECTOR3(0, 0, 1), Coord(D3DXVECTOR3(0, 0, 101), p));
    ExpectVec(D3DXVECTOR3(1, -1, 0), Coord(D3DXVECTOR3(2, -1, 1), p));  // corner of the near plane

    D3DXMatrixPerspectiveFovRH(&p, kHalfPi, 2.0f, 1.0f, 101.0f);
    ExpectVec(D3DXVECTOR3(0, 0, 0), Coord(D3DXVECTOR3(0, 0, -1), p));
    // Here 4 and 2 are the width and height of the near plane itself, so (2, 1, 1) is its upper
    // right corner.
    D3DXMatrixPerspectiveLH(&p, 4.0f, 2.0f, 1.0f, 101.0f);
    ExpectVec(D3DXVECTOR3(1, 1, 0), Coord(D3DXVECTOR3(2, 1, 1), p));

    // Depth scales by 1 / (11 - 1) = 0.1. The fourth column keeps w at 1, so size does not shrink
    // with distance.
    D3DXMatrixOrthoLH(&p, 4.0f, 2.0f, 1.0f, 11.0f);
    ExpectMatrix(D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, -0.1f, 1), p);
    ExpectVec(D3DXVECTOR3(1, 1, 0), Coord(D3DXVECTOR3(2, 1, 1), p));
    ExpectVec(D3DXVECTOR3(0, 0, 1), Coord(D3DXVECTOR3(0, 0, 11), p));
    D3DXMatrixOrthoRH(&p, 4.0f, 2.0f, 1.0f, 11.0f);
    ExpectVec(D3DXVECTOR3(0, 0, 1), Coord(D3DXVECTOR3(0, 0, -11), p));
    // The bottom of 480 is greater than the top of 0, which turns y over: pixel (0, 0) becomes the
    // upper left corner (-1, 1).
    D3DXMatrixOrthoOffCenterLH(&p, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f);
    ExpectVec(D3DXVECTOR3(-1, 1, 0), Coord(D3DXVECTOR3(0, 0, 0), p));
    ExpectVec(D3DXVECTOR3(1, -1, 1), Coord(D3DXVECTOR3(640, 480, 1), p));
}

TEST(D3DXMatrix, InverseDeterminantAndTranspose) {
    D3DXMATRIX s, r, t;
    D3DXMatrixScaling(&s, 2, 3, 4);
    D3DXMatrixRotationYawPitchRoll(&r, 0.3f, -0.4f, 1.2f);
    D3DXMatrixTranslation(&t, 5, -6, 7);
    // Rotation and translation both have determinant 1, so the determinant is that of the scaling
    // alone, 2 * 3 * 4 = 24.
    const D3DXMATRIX m = s * r * t;
    D3DXMATRIX inverse, identity;
    float det = 0;
    ASSERT_NE(nullptr, D3DXMatrixInverse(&inverse, &det, &m));
    EXPECT_NEAR(24.0f, det, 1e-4f);
    EXPECT_NEAR(24.0f, D3DXMatrixfDeterminant(&m), 1e-4f);
    ExpectMatrix(*D3DXMatrixIdentity(&identity), m * inverse);
    // There and back through both matrices. The wider tolerance leaves room for rounding at
    // coordinates larger than 1.
    ExpectVec(D3DXVECTOR3(1, 2, 3), Coord(Coord(D3DXVECTOR3(1, 2, 3), m), inverse), 1e-4f);

    D3DXMATRIX in;
    // The determinant pointer may be null when the value is not wanted. The inverse of a move is
    // the opposite move.
    D3DXMatrixInverse(&in, nullptr, &t);
    ExpectMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, 6, -7, 1), in);

    // Singular: the third row is the sum of the first two.
    const D3DXMATRIX singular(1, 2, 3, 0, 4, 5, 6, 0, 5, 7, 9, 0, 0, 0, 0, 1);
    // Filled with known values, as det is, to show what a failed inverse does: it returns null and
    // leaves the output alone, but still writes the determinant.
    D3DXMATRIX untouched = t;
    det = 1;
    EXPECT_EQ(nullptr, D3DXMatrixInverse(&untouched, &det, &singular));
    EXPECT_EQ(0.0f, det);
    EXPECT_EQ(t, untouched);

    D3DXMATRIX tr;
    D3DXMatrixTranspose(&tr, &t);
    EXPECT_EQ(D3DXMATRIX(1, 0, 0, 5, 0, 1, 0, -6, 0, 0, 1, 7, 0, 0, 0, 1), tr);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&identity));
    EXPECT_FALSE(D3DXMatrixIsIdentity(&t));
}

TEST(D3DXMatrix, MemberArithmetic) {
    // Small whole numbers are exact in float, so these results can be compared without a
    // tolerance.
    const D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    D3DXMATRIX twice = a + a;
    EXPECT_EQ(a * 2.0f, twice);
    EXPECT_EQ(2.0f * a, twice);
    EXPECT_EQ(a, twice / 2.0f);
    EXPECT_EQ(-a, a - twice);
    // Row and column count from 0 here, so (1, 2) is _23.
    EXPECT_FLOAT_EQ(7.0f, a(1, 2));
}

TEST(D3DXQuaternion, AxisAngleAndProductOrder) {
    const D3DXVECTOR3 xAxis(1, 0, 0), zAxis(0, 0, 5);
    D3DXQUATERNION qx, qz, product;
    D3DXQuaternionRotationAxis(&qx, &xAxis, kHalfPi);
    D3DXQuaternionRotationAxis(&qz, &zAxis, kHalfPi);  // the axis is normalised
    // The vector part is the axis times sin 45 degrees and w is cos 45 degrees; both are the
    // square root of one half.
    ExpectQuat(D3DXQUATERNION(kRootHalf, 0, 0, kRootHalf), qx);
    ExpectQuat(D3DXQUATERNION(0, 0, kRootHalf, kRootHalf), qz);

    // 90 degrees about x, then 90 degrees about z.
    D3DXQuaternionMultiply(&product, &qx, &qz);
    ExpectQuat(D3DXQUATERNION(0.5f, 0.5f, 0.5f, 0.5f), product);
    // The first turn takes y to z, and the second, about z, leaves it there.
    ExpectVec(D3DXVECTOR3(0, 0, 1), Coord(D3DXVECTOR3(0, 1, 0), QuatMatrix(product)));
    // Quaternion and matrix products must read in the same order, or swapping one form for the
    // other would reverse the rotations.
    ExpectMatrix(QuatMatrix(qx) * QuatMatrix(qz), QuatMatrix(product));
    ExpectQuat(product, qx * qz);
    D3DXQUATERNION compound = qx;
    compound *= qz;
    ExpectQuat(product, compound);

    // The other order turns y to -x.
    D3DXQuaternionMultiply(&product, &qz, &qx);
    // Now the turn about z acts first and takes y to -x, which the turn about x cannot move.
    ExpectVec(D3DXVECTOR3(-1, 0, 0), Coord(D3DXVECTOR3(0, 1, 0), QuatMatrix(product)));
}

TEST(D3DXQuaternion, MatrixOfAQuaternionMatchesTheRotationMatrices) {
    // Of length 3, so both ways of building the rotation have to normalise it.
    const D3DXVECTOR3 axis(1, 2, -2);
    D3DXQUATERNION q;
    D3DXMATRIX expected;
    D3DXQuaternionRotationAxis(&q, &axis, 0.8f);
    ExpectMatrix(*D3DXMatrixRotationAxis(&expected, &axis, 0.8f), QuatMatrix(q));

    // Yaw, pitch and roll: no turn, a quarter turn on each axis alone, then mixed angles with both
    // signs.
    const float angles[][3] = {{0, 0, 0}, {kHalfPi, 0, 0}, {0, kHalfPi, 0}, {0, 0, kHalfPi},
                               {2.5f, -1.1f, 0.7f}, {-0.3f, 0.2f, 3.0f}, {D3DX_PI, 0.5f, -2.0f}};
    for (const auto& a : angles) {
        SCOPED_TRACE(testing::Message() << a[0] << " " << a[1] << " " << a[2]);
        D3DXQuaternionRotationYawPitchRoll(&q, a[0], a[1], a[2]);
        // The matrix formula assumes unit length; any other length would distort the rotation.
        EXPECT_NEAR(1.0f, D3DXQuaternionLength(&q), kEps);
        ExpectMatrix(*D3DXMatrixRotationYawPitchRoll(&expected, a[0], a[1], a[2]), QuatMatrix(q));
    }
}

TEST(D3DXQuaternion, QuaternionOfAMatrixRoundTrips) {
    D3DXMATRIX rz;
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, D3DXMatrixRotationZ(&rz, kHalfPi));
    ExpectQuat(D3DXQUATERNION(0, 0, kRootHalf, kRootHalf), q);

    // Half turns take the branches for a trace of -1 (x, y and z largest in turn).
    D3DXMATRIX cases[8];
    // The rotation part has the diagonal (1, -1, -1), so w is 0. A conversion that divides by w
    // breaks down here and has to start from the largest component.
    D3DXMatrixRotationX(&cases[0], D3DX_PI);
    D3DXMatrixRotationY(&cases[1], D3DX_PI);
    D3DXMatrixRotationZ(&cases[2], D3DX_PI);
    D3DXMatrixRotationYawPitchRoll(&cases[3], 2.5f, -1.1f, 0.7f);
    D3DXMatrixRotationYawPitchRoll(&cases[4], 3.0f, 0.1f, -3.0f);
    D3DXMatrixRotationYawPitchRoll(&cases[5], 0.1f, 3.0f, 0.2f);
    const D3DXVECTOR3 axis(1, 1, 1);
    // 2.9 radians is a little short of a half turn, so w is small but not 0.
    D3DXMatrixRotationAxis(&cases[6], &axis, 2.9f);
    D3DXMatrixIdentity(&cases[7]);
    for (const D3DXMATRIX& m : cases) {
        D3DXQuaternionRotationMatrix(&q, &m);
        EXPECT_NEAR(1.0f, D3DXQuaternionLength(&q), kEps);
        // Compared as matrices because q and -q are both right answers.
        ExpectMatrix(m, QuatMatrix(q));
    }
    // Here the sign is fixed too: a half turn about x must come out as +1, not -1.
    D3DXQuaternionRotationMatrix(&q, &cases[0]);
    ExpectQuat(D3DXQUATERNION(1, 0, 0, 0), q);
}

TEST(D3DXQuaternion, SmallOperations) {
    const D3DXQUATERNION zero(0, 0, 0, 0);
    D3DXQUATERNION r(1, 1, 1, 1);
    EXPECT_EQ(zero, *D3DXQuaternionNormalize(&r, &zero));
    const D3DXQUATERNION q(0, 3, 0, 4);
    ExpectQuat(D3DXQUATERNION(0, 0.6f, 0, 0.8f), *D3DXQuaternionNormalize(&r, &q));
    ExpectQuat(D3DXQUATERNION(0, -3, 0, 4), *D3DXQuaternionConjugate(&r, &q));
    // The conjugate divided by the squared length of 25: -3 / 25 = -0.12 and 4 / 25 = 0.16.
    ExpectQuat(D3DXQUATERNION(0, -0.12f, 0, 0.16f), *D3DXQuaternionInverse(&r, &q));
    D3DXQUATERNION identity;
    D3DXQuaternionIdentity(&identity);
    EXPECT_TRUE(D3DXQuaternionIsIdentity(&identity));
    // r still holds the inverse from above, so no other call may write to it in between.
    ExpectQuat(identity, q * r);

    const D3DXVECTOR3 z(0, 0, 1);
    D3DXQUATERNION quarter, eighth, half;
    D3DXQuaternionRotationAxis(&quarter, &z, kHalfPi);
    D3DXQuaternionRotationAxis(&eighth, &z, kHalfPi / 2);
    // Halfway from no turn to 90 degrees is 45 degrees.
    ExpectQuat(eighth, *D3DXQuaternionSlerp(&half, &identity, &quarter, 0.5f));
    const D3DXQUATERNION negated = -quarter;  // the same rotation: slerp takes the short way
    ExpectQuat(eighth, *D3DXQuaternionSlerp(&half, &identity, &negated, 0.5f));

    D3DXVECTOR3 axis;
    float angle = 0;
    D3DXQuaternionToAxisAngle(&quarter, &axis, &angle);
    EXPECT_NEAR(kHalfPi, angle, kEps);
    // The axis comes back as the quaternion's vector part, of length sin 45 degrees, and is not
    // normalised.
    ExpectVec(D3DXVECTOR3(0, 0, kRootHalf), axis);
}

TEST(D3DXPlane, ConstructionAndTests) {
    const D3DXVECTOR3 a(0, 0, 2), b(1, 0, 2), c(0, 1, 2);
    D3DXPLANE p;
    // The normal is (b - a) x (c - a), so the order of the points decides which side it faces. The
    // fourth value is minus the distance along it, hence -2 for z = 2.
    D3DXPlaneFromPoints(&p, &a, &b, &c);
    EXPECT_EQ(D3DXPLANE(0, 0, 1, -2), p);
    const D3DXVECTOR3 above(5, 5, 7);
    // The coordinate form counts the offset, 7 - 2 = 5; the normal form leaves it out and gives 7.
    // The four-component form scales it by w: 4 - 2 * 0.5 = 3.
    EXPECT_FLOAT_EQ(5.0f, D3DXPlaneDotCoord(&p, &above));
    EXPECT_FLOAT_EQ(7.0f, D3DXPlaneDotNormal(&p, &above));
    const D3DXVECTOR4 v4(1, 1, 4, 0.5f);
    EXPECT_FLOAT_EQ(3.0f, D3DXPlaneDot(&p, &v4));

    const D3DXVECTOR3 from(1, 1, 0), to(1, 1, 10), sideways(5, 1, 0);
    D3DXVECTOR3 hit;
    ASSERT_NE(nullptr, D3DXPlaneIntersectLine(&hit, &p, &from, &to));
    ExpectVec(D3DXVECTOR3(1, 1, 2), hit);
    // This line runs parallel to the plane, so there is no point to return.
    EXPECT_EQ(nullptr, D3DXPlaneIntersectLine(&hit, &p, &from, &sideways));

    const D3DXPLANE unnormalised(0, 3, 4, 10);
    // All four values are divided by the normal's length of 5, the offset included, so the plane
    // stays where it was.
    EXPECT_EQ(D3DXPLANE(0, 0.6f, 0.8f, 2), *D3DXPlaneNormalize(&p, &unnormalised));
    const D3DXVECTOR3 point(1, 2, 3), normal(0, 1, 0);
    EXPECT_EQ(D3DXPLANE(0, 1, 0, -2), *D3DXPlaneFromPointNormal(&p, &point, &normal));

    // Moving the plane z = 2 up by 3 with the inverse transpose of the move.
    D3DXMATRIX t, it;
    D3DXMatrixTranslation(&t, 0, 0, 3);
    D3DXMatrixInverse(&it, nullptr, &t);
    // Input and output are the same matrix, so the transpose must work in place.
    D3DXMatrixTranspose(&it, &it);
    const D3DXPLANE z2(0, 0, 1, -2);
    EXPECT_EQ(D3DXPLANE(0, 0, 1, -5), *D3DXPlaneTransform(&p, &z2, &it));
}

TEST(D3DXColour, ConversionsClampAndRound) {
    // The packed order is alpha, red, green, blue: 80, FF, 40, 00.
    const D3DXCOLOR c(0x80FF4000u);
    EXPECT_FLOAT_EQ(1.0f, c.r);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, c.g);
    EXPECT_FLOAT_EQ(0.0f, c.b);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, c.a);
    EXPECT_EQ(0x80FF4000u, (DWORD)c);
    // 1.5 is cut to FF and -0.2 to 00, while 0.5 * 255 = 127.5 rounds up to 80.
    EXPECT_EQ(0xFFFF0080u, (DWORD)D3DXCOLOR(1.5f, -0.2f, 0.5f, 1.0f));
    const D3DCOLORVALUE v = D3DXCOLOR(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_FLOAT_EQ(0.75f, v.b);
    D3DXCOLOR r;
    const D3DXCOLOR black(0, 0, 0, 0), white(1, 1, 1, 1);
    EXPECT_EQ(D3DXCOLOR(0.25f, 0.25f, 0.25f, 0.25f), *D3DXColorLerp(&r, &black, &white, 0.25f));
    const D3DXCOLOR quarters(0.25f, 0.5f, 0.75f, 1.0f), mix(1.0f, 0.5f, 0.0f, 1.0f), half(0.5f, 0.5f, 0.5f, 0.5f);
    // Scaling does not clamp: values above 1 stay until the colour is packed.
    EXPECT_EQ(D3DXCOLOR(0.5f, 1.0f, 1.5f, 2.0f), *D3DXColorScale(&r, &quarters, 2.0f));
    EXPECT_EQ(D3DXCOLOR(0.5f, 0.25f, 0.0f, 0.5f), *D3DXColorModulate(&r, &half, &mix));
}

TEST(D3DXVector, ProjectAndUnproject) {
    const D3DVIEWPORT8 viewport{10, 20, 640, 480, 0.0f, 1.0f};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR3 screen;
    const D3DXVECTOR3 centre(0, 0, 0.5f), corner(1, 1, 0);
    // The centre is the viewport's corner plus half its size: 10 + 320 and 20 + 240.
    ExpectVec(D3DXVECTOR3(330, 260, 0.5f), *D3DXVec3Project(&screen, &centre, &viewport, &identity, &identity, &identity));
    // A null matrix counts as the identity. Since y points up in clip space, y = 1 lands on the
    // top row, 20.
    ExpectVec(D3DXVECTOR3(650, 20, 0), *D3DXVec3Project(&screen, &corner, &viewport, nullptr, nullptr, nullptr));

    D3DXMATRIX proj, view;
    D3DXMatrixPerspectiveFovLH(&proj, kHalfPi, 4.0f / 3.0f, 1.0f, 100.0f);
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    const D3DXVECTOR3 world(3, -2, 5);
    D3DXVECTOR3 back;
    D3DXVec3Project(&screen, &world, &viewport, &proj, &view, &identity);
    // Needs the same viewport and matrices as the projection. The wider tolerance below allows for
    // the precision lost in the perspective depth and the inverse.
    ASSERT_NE(nullptr, D3DXVec3Unproject(&back, &screen, &viewport, &proj, &view, &identity));
    ExpectVec(world, back, 1e-3f);

    const D3DXMATRIX zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // A zero projection has no inverse, so there is no way back and null is returned.
    EXPECT_EQ(nullptr, D3DXVec3Unproject(&back, &screen, &viewport, &zero, nullptr, nullptr));
}

}  // namespace
