/*
 * Turns one .X file into drawable objects in two stages: Load only records the name and makes
 * empty per-adapter slots, then OnLostDevice fills one adapter's slot from disk. Materials and the
 * array of texture containers are shared by the adapters, while meshes and textures have a slot
 * for each. Drawing takes its device from the mesh itself, so the render calls return E_FAIL until
 * OnLostDevice has succeeded for that adapter. Objects stored here are registered with MemLogger
 * and have to be unregistered when they are released.
 */
#include "engine/MeshHandler.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "platform/crt.h"

namespace {

// The device a mesh was made on; GetDevice adds a reference, so it is held
// only for the call.
class MeshDevice {
public:
    // A null mesh and a failed GetDevice both leave the pointer null, so callers need to test
    // get() alone.
    explicit MeshDevice(ID3DXMesh* mesh) {
        if (mesh && FAILED(mesh->GetDevice(&device))) device = nullptr;
    }
    ~MeshDevice() {
        if (device) device->Release();
    }
    MeshDevice(const MeshDevice&) = delete;
    MeshDevice& operator=(const MeshDevice&) = delete;
    IDirect3DDevice8* get() const { return device; }

private:
    IDirect3DDevice8* device = nullptr;
};

}  // namespace

// The identity transform makes Render use the caller's world matrix unchanged until the owner sets
// another.
MeshHandler::MeshHandler()
    : d3d(nullptr), meshes(nullptr), materials(nullptr), textures(nullptr), materialCount(0), arraySize(0) {
    D3DXMatrixIdentity(&transform);
}

MeshHandler::~MeshHandler() {
    Unload();
    Logger::OutputLine("MeshHandler::~MeshHandler()");
}

long MeshHandler::Load(const char* name, D3DClass* displayManager) {
    // A handler given a second file lets go of the first one's objects.
    if (meshes) Unload();
    fileName = name ? name : "";
    d3d = displayManager;
    meshes = new MultiAdapterContainer<ID3DXMesh>(d3d ? d3d->GetAdapterCount() : 0);
    MemLogger::Add("MeshHandler.mesh", meshes);
    return 0;
}

// With two overrides stored, index 1 replaces, 2 appends and 3 returns without a log line. A new
// name takes effect at the next OnLostDevice, and Unload keeps the list.
void MeshHandler::OverrideTexturePath(int index, const char* path) {
    if (index < 0 || !path) return;
    size_t i = static_cast<size_t>(index);
    if (i < overrideTextureNames.size())
        overrideTextureNames[i] = path;
    else if (i == overrideTextureNames.size())
        overrideTextureNames.push_back(path);
    else
        return;
    Logger::OutputLineF("MeshHandler::OverrideTexturePath(%d,'%s') for '%s'", index, path, fileName.c_str());
}

// arraySize bounds the walk over textures, so it is zeroed last. Deleting a container releases its
// texture on every adapter.
void MeshHandler::FreeMaterialArrays() {
    if (materials) {
        MemLogger::Remove(materials, "MeshHandler.materials");
        delete[] materials;
        materials = nullptr;
    }
    if (textures) {
        for (DWORD i = 0; i < arraySize; ++i) {
            if (!textures[i]) continue;
            MemLogger::Remove(textures[i], "MeshHandler.textures[i]");
            delete textures[i];
        }
        MemLogger::Remove(textures, "MeshHandler.textures");
        delete[] textures;
        textures = nullptr;
    }
    arraySize = 0;
}

bool MeshHandler::OnLostDevice(unsigned int adapter) {
    if (!d3d || !meshes) return false;
    IDirect3DDevice8* device = adapter < d3d->GetAdapterCount() ? d3d->GetDevice(adapter) : nullptr;

    ID3DXBuffer* materialBuffer = nullptr;
    DWORD loadedCount = 0;
    ID3DXMesh* mesh = nullptr;
    HRESULT result = E_FAIL;
    // Without a device, as for ALL_ADAPTERS, result stays E_FAIL: the slots are released below and
    // the call returns false.
    if (device && platform::IsSafeGamePath(fileName.c_str()))
        result = D3DXLoadMeshFromX(fileName.c_str(), D3DXMESH_MANAGED, device, nullptr, &materialBuffer,
                                   &loadedCount, &mesh);
    // The old mesh goes even when the load failed, and it must go before Set, which overwrites a
    // slot without releasing it.
    meshes->Release(adapter);
    if (FAILED(result) || !mesh) {
        if (materialBuffer) materialBuffer->Release();
        if (mesh) mesh->Release();
        return false;
    }
    materialCount = loadedCount;
    MemLogger::Add("MeshHandler.mesh data", mesh);
    meshes->Set(adapter, mesh);

    // The arrays follow the mesh actually loaded, so a file that gained
    // materials never writes past them.
    if (!materials || arraySize != materialCount) {
        FreeMaterialArrays();
        arraySize = materialCount;
        // The parentheses zero the array. The same form on the texture array gives null entries,
        // which tell the loop below which containers are still to be made.
        materials = new D3DMATERIAL8[arraySize]();
        MemLogger::Add("MeshHandler.materials", materials);
        textures = new MultiAdapterContainer<IDirect3DTexture8>*[arraySize]();
        MemLogger::Add("MeshHandler.textures", textures);
    }

    const D3DXMATERIAL* loaded =
        materialBuffer ? static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer()) : nullptr;
    for (DWORD i = 0; i < materialCount; ++i) {
        if (loaded) {
            materials[i] = loaded[i].MatD3D;
            // D3DX does not fill in Ambient when it reads a .X file, so the diffuse colour is used
            // for it.
            materials[i].Ambient = materials[i].Diffuse;
        }
        if (!textures[i]) {
            textures[i] = new MultiAdapterContainer<IDirect3DTexture8>(d3d->GetAdapterCount());
            MemLogger::Add("MeshHandler.textures[i]", textures[i]);
        }
        // An override wins over the file's own name, which is null for a material without a
        // texture.
        const char* name = i < overrideTextureNames.size() ? overrideTextureNames[i].c_str()
                           : loaded                       ? loaded[i].pTextureFilename
                                                          : nullptr;
        IDirect3DTexture8* texture = nullptr;
        if (!name || !platform::IsSafeGamePath(name) ||
            FAILED(D3DXCreateTextureFromFileA(device, name, &texture)) || !texture) {
            Logger::OutputLineF("MeshHandler::OnLostDevice : couldn't load '%s'", name ? name : "(null)");
            continue;
        }
        MemLogger::Add("MeshHandler.textures[i] data", texture);
        // The old texture is released only once the new one exists, so a failed load leaves the
        // slot as it was.
        textures[i]->Release(adapter);
        textures[i]->Set(adapter, texture);
    }

    // The file's texture names point into this buffer, so it can go only after the loop.
    if (materialBuffer) materialBuffer->Release();
    Logger::OutputLineF("MeshHandler::Load() : loaded %s with %u materials & %u faces for Adapter %d",
                        fileName.c_str(), static_cast<unsigned>(materialCount),
                        static_cast<unsigned>(mesh->GetNumFaces()), static_cast<int>(adapter));
    return true;
}

IDirect3DTexture8* MeshHandler::GetTexture(DWORD i, unsigned int adapter) const {
    return textures && i < arraySize && textures[i] ? textures[i]->Get(adapter) : nullptr;
}

bool MeshHandler::DrawSubset(ID3DXMesh* mesh, IDirect3DDevice8* device, unsigned int adapter, DWORD subset,
                             bool textured) {
    if (!materials || subset >= arraySize || subset >= materialCount) return false;
    device->SetMaterial(&materials[subset]);
    // Null clears stage 0, so a texture bound by an earlier draw does not show on this subset.
    device->SetTexture(0, textured ? GetTexture(subset, adapter) : nullptr);
    mesh->DrawSubset(subset);
    return true;
}

long MeshHandler::Render(D3DXMATRIX& world, unsigned int adapter, bool textured) {
    ID3DXMesh* mesh = GetMesh(adapter);
    MeshDevice device(mesh);
    if (!device.get()) return E_FAIL;
    D3DXMATRIX saved;
    device.get()->GetTransform(D3DTS_WORLD, &saved);
    // Direct3D multiplies row vectors, so the mesh's own transform applies first and world second.
    D3DXMATRIX combined = transform * world;
    device.get()->SetTransform(D3DTS_WORLD, &combined);
    for (DWORD i = 0; i < materialCount; ++i) DrawSubset(mesh, device.get(), adapter, i, textured);
    device.get()->SetTransform(D3DTS_WORLD, &saved);
    return 1;
}

long MeshHandler::RenderSubset(unsigned int adapter, int subset, bool textured) {
    ID3DXMesh* mesh = GetMesh(adapter);
    MeshDevice device(mesh);
    if (!device.get() || subset < 0) return E_FAIL;
    return DrawSubset(mesh, device.get(), adapter, static_cast<DWORD>(subset), textured) ? 1 : E_FAIL;
}

void MeshHandler::Unload() {
    Logger::OutputLine("MeshHandler::Unload()");
    FreeMaterialArrays();
    if (meshes) {
        MemLogger::Remove(meshes, "MeshHandler.mesh");
        delete meshes;
        meshes = nullptr;
    }
    fileName.clear();
}
