// What stands on one terrain leaf: the game objects filed under it (each
// object under the leaf of its area's middle tile) and the static scenery.
// The lists hold borrowed pointers: the object manager and the scenery
// batcher own what they point to.
#pragma once

#include "engine/SimpleStaticRenderable.h"

#include <vector>

class RTSGameObject;

// The one kind of static scenery: three triangles around a shared first vertex.
class SimpleTree : public SimpleStaticRenderable {
public:
    static constexpr DWORD FRESH_COLOUR = 0xFFFF0000;
    static WORD m_Indices[9];

    SimpleTree(const D3DXVECTOR3& position, float param1, float param2, float param3, int type);

    int GetNumVertices() override { return 4; }
    int GetNumIndices() override { return 9; }
    SIMPLE_STATIC_RENDERABLE_VERTEX* GetVertexData() override { return vertices; }
    WORD* GetIndexData() override { return m_Indices; }

    SIMPLE_STATIC_RENDERABLE_VERTEX vertices[4];
};

class LeafObjectsInfo {
public:
    LeafObjectsInfo() = default;
    virtual ~LeafObjectsInfo() = default;

    LeafObjectsInfo(const LeafObjectsInfo&) = delete;
    LeafObjectsInfo& operator=(const LeafObjectsInfo&) = delete;

    // Removes the first entry equal to the pointer; false (logged) when the
    // list has none.
    bool RemoveObject(RTSGameObject* object);
    bool RemoveObject(SimpleStaticRenderable* renderable);

    // In the order filed.
    std::vector<RTSGameObject*> objects;
    std::vector<SimpleStaticRenderable*> staticRenderables;
};
