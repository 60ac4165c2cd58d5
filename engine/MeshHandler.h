// One .X mesh file's Direct3D objects: per adapter the mesh, its materials
// and one texture per material (the file's own or an override set by the
// owner). Draws the whole mesh or one subset.
#pragma once

#include "engine/MultiAdapterContainer.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

#include <string>
#include <vector>

class D3DClass;

class MeshHandler {
public:
    MeshHandler();
    ~MeshHandler();

    MeshHandler(const MeshHandler&) = delete;
    MeshHandler& operator=(const MeshHandler&) = delete;

    // Remembers the file and the display manager and makes the mesh
    // container; the device objects come with OnLostDevice. Returns 0.
    long Load(const char* fileName, D3DClass* d3d);
    // index below the override count replaces, equal appends, above does nothing.
    void OverrideTexturePath(int index, const char* path);
    // (Re)makes the mesh, materials and textures of one adapter; false when
    // the mesh cannot be loaded. ALL_ADAPTERS releases every adapter's mesh.
    bool OnLostDevice(unsigned int adapter);
    // Draws every subset under transform x world; restores the world transform.
    long Render(D3DXMATRIX& world, unsigned int adapter, bool textured);
    // Draws one subset under the caller's world transform; E_FAIL without a
    // mesh for the adapter or for a subset the mesh does not have.
    long RenderSubset(unsigned int adapter, int subset, bool textured);
    void Unload();

    // Read-only views, for the owners and the tests.
    const std::string& GetFileName() const { return fileName; }
    DWORD GetMaterialCount() const { return materialCount; }
    const std::vector<std::string>& GetOverrides() const { return overrideTextureNames; }
    ID3DXMesh* GetMesh(unsigned int adapter) const { return meshes ? meshes->Get(adapter) : nullptr; }
    const D3DMATERIAL8* GetMaterial(DWORD i) const { return materials && i < materialCount ? &materials[i] : nullptr; }
    IDirect3DTexture8* GetTexture(DWORD i, unsigned int adapter) const;

    D3DXMATRIX transform;

private:
    // Frees the material and texture-container arrays (the textures with them).
    void FreeMaterialArrays();
    bool DrawSubset(ID3DXMesh* mesh, IDirect3DDevice8* device, unsigned int adapter, DWORD subset, bool textured);

    D3DClass* d3d;
    MultiAdapterContainer<ID3DXMesh>* meshes;
    D3DMATERIAL8* materials;
    MultiAdapterContainer<IDirect3DTexture8>** textures;
    std::string fileName;
    DWORD materialCount;
    // How many entries the two arrays have; they follow the mesh last loaded.
    DWORD arraySize;
    std::vector<std::string> overrideTextureNames;
};
