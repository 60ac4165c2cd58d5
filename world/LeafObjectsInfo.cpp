/*
 * Removes objects and scenery from a leaf's lists and sets up blank trees. Removal drops only the
 * pointer and keeps the order of the rest; the object itself lives on with its owner.
 */
#include "world/LeafObjectsInfo.h"

#include "engine/Logger.h"

#include <algorithm>

namespace {

template <typename T>
bool RemoveFirst(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

// The last triangle runs from vertex 3 back to 1 and closes the ring around vertex 0.
WORD SimpleTree::m_Indices[9] = {0, 1, 2, 0, 2, 3, 0, 3, 1};

SimpleTree::SimpleTree(const D3DXVECTOR3& position, float p1, float p2, float p3, int typeNumber)
    : SimpleStaticRenderable(position, p1, p2, p3, typeNumber) {
    // Everything except the colour starts at zero.
    for (SIMPLE_STATIC_RENDERABLE_VERTEX& v : vertices) v = SIMPLE_STATIC_RENDERABLE_VERTEX{0, 0, 0, 0, 0, 0, FRESH_COLOUR, 0, 0};
}

bool LeafObjectsInfo::RemoveObject(RTSGameObject* object) {
    if (RemoveFirst(objects, object)) return true;
    // The misspelt class name is what the log has always said.
    Logger::OutputLine("LeasfObjectsInfo::RemoveObject : object not found");
    return false;
}

bool LeafObjectsInfo::RemoveObject(SimpleStaticRenderable* renderable) {
    if (RemoveFirst(staticRenderables, renderable)) return true;
    Logger::OutputLine("LeafObjectsInfo::RemoveObject : SimpleStaticRenderable not found");
    return false;
}
