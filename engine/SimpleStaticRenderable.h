// Small static scenery (trees and the like) drawn in bulk: each object
// supplies its own few vertices and 16-bit indices, objects are grouped by
// type with one texture each, and every frame the visible ones are copied
// into one dynamic vertex and index buffer per adapter and drawn in as few
// indexed draws as the buffer sizes allow.
#pragma once

#include "engine/MultiAdapterContainer.h"
#include "engine/RenderStateManager.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

#include <vector>

class D3DClass;

struct SIMPLE_STATIC_RENDERABLE_VERTEX {
    static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x152

    float x, y, z;
    float nx, ny, nz;
    DWORD colour;
    float u, v;
};
static_assert(sizeof(SIMPLE_STATIC_RENDERABLE_VERTEX) == 36, "the scenery vertex is 36 bytes");
static_assert(SIMPLE_STATIC_RENDERABLE_VERTEX::FVF == 0x152, "the scenery vertex format");

class SimpleStaticRenderable {
public:
    // The position is for the subclass to build its vertices; it is not kept.
    SimpleStaticRenderable(const D3DXVECTOR3& position, float param1, float param2, float param3, int type);

    // Copies the vertices whole and each index plus baseVertex (16-bit).
    virtual void CopyData(SIMPLE_STATIC_RENDERABLE_VERTEX* vertices, WORD* indices, int baseVertex);
    virtual int GetNumVertices() = 0;
    virtual int GetNumIndices() = 0;
    virtual SIMPLE_STATIC_RENDERABLE_VERTEX* GetVertexData() = 0;
    virtual WORD* GetIndexData() = 0;
    virtual ~SimpleStaticRenderable() = default;

    float param1;
    float param2;
    float param3;
    int type;  // the type's number in its manager
};

class SimpleStaticRenderableManager {
public:
    static constexpr int VBSize = 1600;  // vertices
    static constexpr int IBSize = 2400;  // indices

    struct TypeData {
        explicit TypeData(unsigned int adapterCount) : texture(adapterCount) {}
        MultiAdapterContainer<IDirect3DTexture8> texture;
        std::vector<SimpleStaticRenderable*> objects;  // owned
        std::vector<SimpleStaticRenderable*> renderSet;  // this frame's, not owned
        bool badObjectLogged = false;  // an object too big or empty for the buffers
    };

    SimpleStaticRenderableManager(D3DClass* d3d, int adapterCount);
    virtual ~SimpleStaticRenderableManager();
    SimpleStaticRenderableManager(const SimpleStaticRenderableManager&) = delete;
    SimpleStaticRenderableManager& operator=(const SimpleStaticRenderableManager&) = delete;

    void OnLostDevice(unsigned int adapter);
    void AddType(const char* textureFile);
    // Takes ownership on success; false (logged) for a type out of range.
    bool RegisterObject(SimpleStaticRenderable* object, int type);
    void ClearRenderSets();
    void AddToRenderSet(SimpleStaticRenderable* object);
    void Render(unsigned int adapter);

    // For tests and diagnostics.
    size_t GetTypeCount() const { return types.size(); }
    const TypeData* GetTypeData(size_t type) const { return type < types.size() ? types[type] : nullptr; }
    IDirect3DVertexBuffer8* GetVertexBuffer(unsigned int adapter) const { return vertexBuffers.Get(adapter); }
    IDirect3DIndexBuffer8* GetIndexBuffer(unsigned int adapter) const { return indexBuffers.Get(adapter); }

private:
    // False when a lock failed, which ends the pass.
    bool RenderType(IDirect3DDevice8* device, IDirect3DVertexBuffer8* vb, IDirect3DIndexBuffer8* ib,
                    unsigned int adapter, TypeData& data);

    D3DClass* d3d;
    int adapterCount;
    MultiAdapterContainer<IDirect3DVertexBuffer8> vertexBuffers;
    MultiAdapterContainer<IDirect3DIndexBuffer8> indexBuffers;
    std::vector<TypeData*> types;
    std::vector<RenderState> renderStates;
    std::vector<TextureStageState> textureStageStates;
    bool missingBuffersLogged = false;
};
