// Component-wise comparisons of D3DX values with a tolerance, naming the case.
#pragma once

#include "platform/d3dx8.h"

#include <gtest/gtest.h>

#include <string>

// A failed EXPECT_NEAR doesn't end the test, so a bad vector reports each component that is off.
inline void ExpectVector(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const std::string& what,
                         float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Signs count here: q and -q describe the same rotation but compare as different, so the expected
// value must have the sign the code under test produces.
inline void ExpectQuaternion(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected, const std::string& what,
                             float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}

inline void ExpectMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected, const std::string& what,
                         float tolerance = 1e-4f) {
    // The message numbers rows and columns from 1, like the _11 to _44 member names: a mismatch in
    // m[0][2] prints "at 13".
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << what << " at " << r + 1 << c + 1;
}
