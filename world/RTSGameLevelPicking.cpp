// Which object and which tile a pick ray from the camera hits.
#include "engine/terrain/QuadTree.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"

#include <algorithm>
#include <cmath>

namespace {

// The leaf number of a world coordinate, held inside the leaf grid.
int LeafOf(float value, float leafWidth, int leaves) {
    const float leaf = value / leafWidth;
    if (!(leaf > 0)) return 0;
    if (leaf >= static_cast<float>(leaves - 1)) return leaves - 1;
    return static_cast<int>(leaf);
}

}  // namespace

RTSGameObject* RTSGameLevel::PickObject(D3DXVECTOR3& origin, D3DXVECTOR3& direction) {
    if (!HasMap() || leafObjects.empty() || leavesPerSide == 0) return nullptr;
    const int leaves = leavesPerSide;
    const float width = static_cast<float>(leafSize) * vertexSpacing;

    // Where the ray comes down to height 0, above which every object stands
    // (z points down). The camera's ray is not of unit length and seldom
    // points straight down, so the point is found along it; a ray that never
    // comes down is followed to the map's edge.
    int firstX = LeafOf(origin.x, width, leaves), firstY = LeafOf(origin.y, width, leaves);
    int lastX, lastY;
    const float t = direction.z != 0 ? -origin.z / direction.z : -1.0f;
    if (t >= 0 && std::isfinite(t)) {
        lastX = LeafOf(origin.x + direction.x * t, width, leaves);
        lastY = LeafOf(origin.y + direction.y * t, width, leaves);
    } else {
        lastX = direction.x > 0 ? leaves - 1 : direction.x < 0 ? 0 : firstX;
        lastY = direction.y > 0 ? leaves - 1 : direction.y < 0 ? 0 : firstY;
    }
    // Objects are filed under the leaf of their middle tile; their meshes
    // reach into the next leaf.
    const int x0 = std::max(std::min(firstX, lastX) - 1, 0), x1 = std::min(std::max(firstX, lastX) + 1, leaves - 1);
    const int y0 = std::max(std::min(firstY, lastY) - 1, 0), y1 = std::min(std::max(firstY, lastY) + 1, leaves - 1);

    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (RTSGameObject* object : leafObjects[static_cast<size_t>(y) * leaves + x].objects)
                if (object->TestRayIntersects(origin, direction)) return object;
    return nullptr;
}

bool RTSGameLevel::PickTile(D3DXVECTOR3& origin, D3DXVECTOR3& direction, unsigned short& x, unsigned short& y) {
    if (!HasMap()) return false;
    const float s = vertexSpacing;
    const int n = mapSize;
    auto corner = [this, s](int i, int j) {
        return D3DXVECTOR3(static_cast<float>(i) * s, static_cast<float>(j) * s,
                           GetVertexHeight(static_cast<unsigned short>(i), static_cast<unsigned short>(j)));
    };

    bool found = false;
    float best = 0;
    D3DXVECTOR3 point(0, 0, 0);
    for (const QuadTreeLeaf* leaf : visibleLeaves) {
        // The box in world units, as the triangles are.
        const D3DXVECTOR3 low(leaf->x * s, leaf->y * s, leaf->minZ);
        const D3DXVECTOR3 high((leaf->x + leaf->size) * s, (leaf->y + leaf->size) * s, leaf->maxZ);
        if (!D3DXBoxBoundProbe(&low, &high, &origin, &direction)) continue;
        // The row and column past the leaf too; none past the map, whose
        // vertices would read as height 0.
        const int lastY = std::min(leaf->y + leaf->size, n - 1), lastX = std::min(leaf->x + leaf->size, n - 1);
        for (int ty = leaf->y; ty <= lastY; ++ty) {
            for (int tx = leaf->x; tx <= lastX; ++tx) {
                const D3DXVECTOR3 p0 = corner(tx, ty);
                const D3DXVECTOR3 triangles[2][2] = {{corner(tx + 1, ty), corner(tx + 1, ty + 1)},
                                                     {corner(tx, ty + 1), corner(tx + 1, ty + 1)}};
                for (const auto& [p1, p2] : triangles) {
                    float u = 0, v = 0, distance = 0;
                    if (!D3DXIntersectTri(&p0, &p1, &p2, &origin, &direction, &u, &v, &distance)) continue;
                    // The earlier of two equally near hits stays.
                    if (found && !(distance < best)) continue;
                    found = true;
                    best = distance;
                    point = p0 + (p1 - p0) * u + (p2 - p0) * v;
                }
            }
        }
    }
    if (!found) return false;
    // The hit can lie on the map's far edge itself; its tile is the last one.
    const auto tile = [s, n](float world) {
        return static_cast<unsigned short>(std::clamp(static_cast<int>(world / s), 0, n - 1));
    };
    x = tile(point.x);
    y = tile(point.y);
    return true;
}
