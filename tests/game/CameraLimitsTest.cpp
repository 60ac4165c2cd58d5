/*
 * Checks ClampCameraTarget with tables of positions, limits and view angles. Height is held to a
 * band measured from minZ, and x and y are kept off the map's edges by margins that grow with
 * height and view angle. When the margins leave no room, or an input is NaN, the result must still
 * be finite, with x in the middle of the map.
 */
#include "game/CameraLimits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kFovy = D3DX_PI / 10;
constexpr float kAspect = 798.0f / 741.0f;

TEST(CameraLimitsTest, HeightStaysInItsBandAboveTheHighestGround) {
    const CameraLimits limits{-40.0f, 10.0f, 256.0f};
    // Smaller z is higher up. With minZ -40 the band runs from -40 - 125 = -165 to -40 - 25 = -65,
    // and both ends pass unchanged.
    struct Case {
        float z, expected;
    } cases[] = {{-300.0f, -165.0f}, {-165.0f, -165.0f}, {-100.0f, -100.0f}, {-65.0f, -65.0f}, {0.0f, -65.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ClampCameraTarget(D3DXVECTOR3(128, 128, c.z), limits, kFovy, kAspect).z, c.expected) << c.z;
}

TEST(CameraLimitsTest, CornersKeepTheMarginThatHeightAndViewGive) {
    const CameraLimits limits{-20.0f, 5.0f, 256.0f};
    // Inside the band of -145 to -45 that minZ -20 gives, so z comes back unchanged and the
    // margins can be worked out from it beforehand.
    const float z = -100.0f;
    // The aspect scales the angle inside the tangent, not the tangent itself. The margins come to
    // about 16.2 in x and 15.0 in y.
    const float mx = (100.0f - 5.0f) * std::tan(kFovy * kAspect / 2), my = (100.0f - 5.0f) * std::tan(kFovy / 2);
    struct Case {
        float x, y, ex, ey;
    } cases[] = {
        {-50.0f, -50.0f, mx, my},
        {500.0f, -50.0f, 256.0f - mx, my},
        {-50.0f, 500.0f, mx, 256.0f - my},
        {500.0f, 500.0f, 256.0f - mx, 256.0f - my},
        {100.0f, 150.0f, 100.0f, 150.0f},
    };
    for (const Case& c : cases) {
        const D3DXVECTOR3 p = ClampCameraTarget(D3DXVECTOR3(c.x, c.y, z), limits, kFovy, kAspect);
        EXPECT_NEAR(p.x, c.ex, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.ey, 1e-3f) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.z, z);
    }
}

TEST(CameraLimitsTest, AMapSmallerThanTheViewOrAValueThatIsNoNumberKeepsToTheMiddle) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        // In the first case the x margin is about 125 * 0.171 = 21, more than half of the 32-tile
        // map, so x must settle at 16.
        CameraLimits limits;
        D3DXVECTOR3 position;
        float fovy, aspect;
    } cases[] = {
        {"32-tile map at the top of the band", {0.0f, 0.0f, 32.0f}, {0, 31, -125}, kFovy, kAspect},
        {"no map at all", {0.0f, 0.0f, 0.0f}, {5, -5, -60}, kFovy, kAspect},
        {"position no number", {0.0f, 0.0f, 32.0f}, {nan, nan, nan}, kFovy, kAspect},
        {"view wide enough to turn the tangent", {0.0f, 0.0f, 32.0f}, {3, 3, -60}, 3.0f, 3.0f},
        {"aspect no number", {0.0f, 0.0f, 32.0f}, {3, 3, -60}, kFovy, nan},
    };
    for (const Case& c : cases) {
        const D3DXVECTOR3 p = ClampCameraTarget(c.position, c.limits, c.fovy, c.aspect);
        EXPECT_FLOAT_EQ(p.x, c.limits.mapSize / 2) << c.what;
        // y need not be in the middle: at z -60 with the normal fovy its margin is about 9.5,
        // which a 32-tile map has room for.
        EXPECT_TRUE(std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
        EXPECT_GE(p.z, c.limits.minZ - 125.0f) << c.what;
        EXPECT_LE(p.z, c.limits.minZ - 25.0f) << c.what;
    }
}

}  // namespace
