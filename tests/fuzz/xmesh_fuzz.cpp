// .X meshes, text, binary and compressed: loaded through D3DXLoadMeshFromX,
// every subset drawn, the buffers locked and a ray cast through the mesh;
// then through the mesh handler as the game's object types load theirs, with
// the textures the file names, and drawn.
#include "engine/MeshHandler.h"
#include "platform/d3dx8.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void UseMesh(IDirect3DDevice8* device, ID3DXMesh* mesh, DWORD materials) {
    BYTE* bytes = nullptr;
    if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes))) {
        D3DXVECTOR3 low, high;
        D3DXComputeBoundingBox(bytes, mesh->GetNumVertices(), mesh->GetFVF(), &low, &high);
        mesh->UnlockVertexBuffer();
    }
    if (SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &bytes))) mesh->UnlockIndexBuffer();
    DWORD tableSize = 0;
    mesh->GetAttributeTable(nullptr, &tableSize);
    const D3DXVECTOR3 from(0.1f, 0.2f, -100.0f), along(0.0f, 0.0f, 1.0f);
    BOOL hit = FALSE;
    DWORD face = 0, hits = 0;
    float u = 0, v = 0, dist = 0;
    LPD3DXBUFFER all = nullptr;
    D3DXIntersect(mesh, &from, &along, &hit, &face, &u, &v, &dist, &all, &hits);
    if (all) all->Release();
    if (SUCCEEDED(device->BeginScene())) {
        for (DWORD subset = 0; subset <= materials; ++subset) mesh->DrawSubset(subset);
        device->EndScene();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    IDirect3DDevice8* device = fuzzsupport::Device();
    if (!device) return 0;
    fuzzsupport::WriteInput("fuzz.x", data, size);

    ID3DXMesh* mesh = nullptr;
    LPD3DXBUFFER materials = nullptr;
    DWORD materialCount = 0;
    if (SUCCEEDED(D3DXLoadMeshFromX("fuzz.x", D3DXMESH_MANAGED, device, nullptr, &materials, &materialCount, &mesh)) &&
        mesh) {
        UseMesh(device, mesh, materialCount);
        mesh->Release();
    }
    if (materials) materials->Release();

    MeshHandler handler;
    handler.Load("fuzz.x", fuzzsupport::D3D());
    if (handler.OnLostDevice(0)) {
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        fuzzsupport::D3D()->BeginScene(0);
        handler.Render(world, 0, true);
        handler.RenderSubset(0, 1, false);
        fuzzsupport::D3D()->EndScene(0);
    }
    return 0;
}
