/*
 * Builds a cone in memory, saves it as .x text, loads that with D3DXLoadMeshFromX and draws it on
 * a 64 by 64 headless device. The same view is drawn twice with opposite cull modes, and the
 * centre pixel tells whether any face survived. This ties the winding written by the mesh code to
 * what the device treats as a front face, which a check on the vertices alone could not show. The
 * mesh file lives in the working directory and is removed at the end.
 */
#include "tools/datagen/XFile.h"

#include "platform/d3dx8.h"
#include "tests/support/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using namespace datagen;

// A four-sided cone has no bottom, so seen from above it shows only when its
// faces are wound as the device's front faces; the reverse culling shows nothing.
TEST(ObjectMeshRendering, GeneratedFacesAreFrontFacesOfTheDevice) {
    HeadlessDevice gl(platform::testing::Renderer::OpenGL, 64, 64);
    ASSERT_TRUE(gl.Ready()) << gl.Error();

    MeshData cone;
    int m = cone.AddMaterial({0xFFFFFFFF, ""});
    cone.AddPrism(m, 0, 0, 0.0f, -1.0f, 1.0f, 0.0f, 4, 0.3f);
    const char* path = "objects-render-cone.x";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << XFileText(cone, "cone");
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    ASSERT_EQ(D3DXLoadMeshFromX(path, D3DXMESH_MANAGED, gl.device, nullptr, &materials, &count, &mesh), D3D_OK);
    if (materials) materials->Release();

    D3DXMATRIX view, projection, world;
    // The eye sits at z -5 and looks along +z, so the cone's tip at z -1 points at it. Up is +x,
    // since it must not be parallel to the view direction.
    D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(1, 0, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 0.5f, 20.0f);
    D3DXMatrixIdentity(&world);
    gl.device->SetTransform(D3DTS_VIEW, &view);
    gl.device->SetTransform(D3DTS_PROJECTION, &projection);
    gl.device->SetTransform(D3DTS_WORLD, &world);
    // The test sets up no light, so a lit mesh could come out as black as the background and look
    // culled.
    gl.device->SetRenderState(D3DRS_LIGHTING, FALSE);

    auto drawnCentre = [&](DWORD cull) {
        gl.device->SetRenderState(D3DRS_CULLMODE, cull);
        // Each call clears colour and depth first, otherwise the second draw would still show the
        // pixels of the first.
        gl.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        gl.device->BeginScene();
        mesh->DrawSubset(0);
        gl.device->EndScene();
        return gl.Pixel(32, 32);
    };
    EXPECT_NE(drawnCentre(D3DCULL_CCW), 0xFF000000u) << "the device's own culling keeps the faces";
    EXPECT_EQ(drawnCentre(D3DCULL_CW), 0xFF000000u) << "and the opposite culling removes them";
    mesh->Release();
    std::remove(path);
}

}  // namespace
