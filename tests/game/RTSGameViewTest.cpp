/*
 * The in-game view is checked from both sides: what it sets on the device for a camera, and how a
 * point on it becomes a ray into the world. PrepareCamera needs a device and a rectangle with some
 * area; it then gives the camera the rectangle's aspect and sets projection, view and viewport.
 * Without them it returns -1 and the camera must stay as it was. PickRay is static and works from
 * the camera alone, so its test needs no display.
 */
#include "game/RTSGameView.h"
#include "tests/game/ShellTestSupport.h"
#include "tests/support/MathExpect.h"

#include "engine/Camera.h"
#include "engine/D3DClass.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void LookDown(Camera& camera) {
    camera.SetPos(0.0f, 0.0f, -100.0f);
    camera.SetRot(0.0f, -D3DX_PI / 2, 0.0f);
    // The zero step applies the new position and rotation without any time passing.
    camera.Update(0.0f);
}

TEST(RTSGameViewTest, SetsProjectionViewportAndViewForTheCamera) {
    ShellDisplay display;
    ASSERT_TRUE(display.Ready());
    // The in-game rectangle on the 320 x 256 mode: 0.01 W to 0.79 W, 0.025 H to 0.99 H.
    RTSGameView view(3, 252, 6, 253, d3d, 0);
    Camera camera;
    // The 4:3 aspect differs from the view's on purpose, so a view that failed to replace it would
    // be noticed.
    camera.SetProjectionParameters(D3DX_PI / 10, 1024.0f / 768.0f, 5.0f, 1000.0f);
    LookDown(camera);
    ASSERT_EQ(view.PrepareCamera(camera), 0);
    EXPECT_FLOAT_EQ(camera.aspect, 249.0f / 247.0f);  // the view's, not the screen's

    D3DXMATRIX expected, set;
    // Only the aspect changes: 252 - 3 = 249 wide by 253 - 6 = 247 high. Field of view and both
    // clip distances stay as the camera had them.
    D3DXMatrixPerspectiveFovLH(&expected, D3DX_PI / 10, 249.0f / 247.0f, 5.0f, 1000.0f);
    IDirect3DDevice8* device = d3d->GetDevice(0);
    device->GetTransform(D3DTS_PROJECTION, &set);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(set.m[i / 4][i % 4], expected.m[i / 4][i % 4]) << i;
    device->GetTransform(D3DTS_VIEW, &set);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(set.m[i / 4][i % 4], camera.view.m[i / 4][i % 4]) << i;
    D3DVIEWPORT8 port;
    device->GetViewport(&port);
    EXPECT_EQ(port.X, 3u);
    EXPECT_EQ(port.Y, 6u);
    EXPECT_EQ(port.Width, 249u);
    EXPECT_EQ(port.Height, 247u);
}

TEST(RTSGameViewTest, NoDeviceOrAnEmptyRectangleLeavesTheCameraAlone) {
    Camera camera;
    camera.SetProjectionParameters(D3DX_PI / 10, 1.5f, 5.0f, 1000.0f);
    RTSGameView noDevice(10, 808, 19, 760, nullptr, 0);
    EXPECT_EQ(noDevice.PrepareCamera(camera), -1);

    ShellDisplay display;
    ASSERT_TRUE(display.Ready());
    // No width, no height, and left beyond right. The last gives 10 - 808 = -798, which has to
    // count as empty and not wrap to a huge unsigned width.
    const struct {
        uint16_t left, right, top, bottom;
    } empty[] = {{10, 10, 19, 760}, {10, 808, 19, 19}, {808, 10, 19, 760}};
    for (auto r : empty) {
        RTSGameView view(r.left, r.right, r.top, r.bottom, d3d, 0);
        EXPECT_EQ(view.PrepareCamera(camera), -1);
        EXPECT_FLOAT_EQ(camera.aspect, 1.5f);
        // A zero height used as a divisor would put an infinity or NaN into the projection.
        EXPECT_TRUE(std::isfinite(camera.projection._11));
    }
    RTSGameView otherAdapter(10, 808, 19, 760, d3d, 3);
    EXPECT_EQ(otherAdapter.PrepareCamera(camera), -1);
}

TEST(RTSGameViewTest, PickRayRunsFromTheEyeThroughThePoint) {
    Camera camera;
    camera.SetProjectionParameters(D3DX_PI / 7, 798.0f / 741.0f, 5.0f, 1000.0f);
    camera.SetPos(20.0f, 30.0f, -80.0f);
    // Turned about two axes and placed off the origin, so a swapped axis or a wrong sign can't
    // cancel out.
    camera.SetRot(0.3f, 0.9f, 0.0f);
    camera.Update(0.0f);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &camera.view, &camera.projection);
    const float points[][2] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.2f, 0.7f}};
    for (auto [u, v] : points) {
        D3DXVECTOR3 origin, direction;
        RTSGameView::PickRay(camera, u, v, &origin, &direction);
        ExpectVector(origin, D3DXVECTOR3(20.0f, 30.0f, -80.0f), "origin");
        // Points along the ray land on the view at (u, v), v up.
        for (float t : {10.0f, 200.0f}) {
            D3DXVECTOR3 onRay = origin + direction * t, screen;
            // TransformCoord divides by w, leaving -1 to 1 across the view: (0.2, 0.7) must land
            // on (-0.6, 0.4). Testing two distances checks the direction as well as a single
            // point.
            D3DXVec3TransformCoord(&screen, &onRay, &viewProjection);
            EXPECT_NEAR(screen.x, 2.0f * u - 1.0f, 1e-4f) << u << "," << v << " at " << t;
            EXPECT_NEAR(screen.y, 2.0f * v - 1.0f, 1e-4f) << u << "," << v << " at " << t;
        }
    }
}

}  // namespace
