// The ground-texture list ("Game Textures.dat"): read by a fresh level, which
// then loads the generated small map, makes its textures and device objects
// and draws a frame of terrain and water.
#include "engine/Camera.h"
#include "engine/terrain/QuadTree.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/RTSGameLevel.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    D3DClass* d3d = fuzzsupport::D3D();
    fuzzsupport::WriteInput("fuzz-textures.dat", data, size);
    auto level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
    if (!level->D3DInit(d3d, "fuzz-textures.dat", nullptr) || !level->LoadFromFile("small") ||
        !level->OnLostDevice(0))
        return 0;
    if (level->root) level->root->AddCamera();
    Camera camera;
    const D3DXVECTOR3 eye(32, 32, -64), at(32, 32, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
    camera.SetProjectionParameters(D3DX_PI / 2, 1.0f, 1.0f, 2000.0f);
    d3d->BeginScene(0);
    int triangles = 0, built = 0;
    level->Render(&camera, 0, triangles, built);
    level->RenderWater(&camera, 0);
    d3d->EndScene(0);
    return 0;
}
