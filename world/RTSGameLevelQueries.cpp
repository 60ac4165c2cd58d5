// Heights, normals and tile queries of the level's terrain.
#include "world/RTSGameLevel.h"

#include "engine/terrain/QuadTree.h"

#include <algorithm>

namespace {

// Level-0 sample (i, j) of a leaf, as a height.
float LeafHeight(const QuadTreeLeaf& leaf, unsigned int i, unsigned int j) {
    return leaf.Heights[0][j * leaf.SamplesPerSide(0) + i] * leaf.HSpace + leaf.minZ;
}

}  // namespace

float RTSGameLevel::GetVertexHeight(unsigned short x, unsigned short y) const {
    if (x >= mapSize || y >= mapSize) return 0.0f;
    const QuadTreeLeaf* leaf = GetLeaf(static_cast<unsigned short>(x >> log2LeafSize),
                                       static_cast<unsigned short>(y >> log2LeafSize));
    if (!leaf || !leaf->Heights) return 0.0f;
    return LeafHeight(*leaf, x - leaf->x, y - leaf->y);
}

unsigned char RTSGameLevel::GetVertexGroundType(unsigned short x, unsigned short y) const {
    if (x >= mapSize || y >= mapSize) return 0;
    const QuadTreeLeaf* leaf = GetLeaf(static_cast<unsigned short>(x >> log2LeafSize),
                                       static_cast<unsigned short>(y >> log2LeafSize));
    if (!leaf || !leaf->Ground) return 0;
    return leaf->Ground[0][(y - leaf->y) * leaf->SamplesPerSide(0) + (x - leaf->x)];
}

bool RTSGameLevel::LocateOnTile(float x, float y, TilePoint* out) const {
    const float limit = mapSize * vertexSpacing;
    // Written so that a NaN is outside too.
    if (!(x >= 0.0f && x < limit && y >= 0.0f && y < limit)) return false;
    const float fx = x / vertexSpacing;
    const float fy = y / vertexSpacing;
    out->ix = std::min(static_cast<int>(fx), mapSize - 1);
    out->iy = std::min(static_cast<int>(fy), mapSize - 1);
    out->dx = fx - out->ix;
    out->dy = fy - out->iy;
    return true;
}

float RTSGameLevel::GetHeight(float x, float y) const {
    TilePoint t;
    if (!LocateOnTile(x, y, &t)) return 0.0f;
    const int ix = t.ix, iy = t.iy;
    const float dx = t.dx, dy = t.dy;
    // The leaf's rows run one sample past its size, so all four corners are
    // in the leaf of the first.
    const QuadTreeLeaf* leaf = GetLeaf(static_cast<unsigned short>(ix >> log2LeafSize),
                                       static_cast<unsigned short>(iy >> log2LeafSize));
    if (!leaf || !leaf->Heights) return 0.0f;
    const unsigned int i = ix - leaf->x;
    const unsigned int j = iy - leaf->y;
    const float h00 = LeafHeight(*leaf, i, j);
    const float h10 = LeafHeight(*leaf, i + 1, j);
    const float h01 = LeafHeight(*leaf, i, j + 1);
    const float h11 = LeafHeight(*leaf, i + 1, j + 1);
    // The tile is split along its diagonal from (0, 0) to (1, 1).
    if (dy <= dx) return h00 + dx * (h10 - h00) + dy * (h11 - h10);
    return h00 + dy * (h01 - h00) + dx * (h11 - h01);
}

D3DXVECTOR3* RTSGameLevel::GetNormal(float x, float y, D3DXVECTOR3* out) const {
    TilePoint t;
    if (!out || !LocateOnTile(x, y, &t)) return nullptr;
    const float s = vertexSpacing;
    const int ix = t.ix, iy = t.iy;
    const float dx = t.dx, dy = t.dy;
    auto corner = [&](int i, int j) {
        return D3DXVECTOR3(i * s, j * s,
                           GetVertexHeight(static_cast<unsigned short>(i), static_cast<unsigned short>(j)));
    };
    const D3DXVECTOR3 p00 = corner(ix, iy), p10 = corner(ix + 1, iy), p01 = corner(ix, iy + 1),
                      p11 = corner(ix + 1, iy + 1);
    D3DXVECTOR3 a, b;
    if (dy < dx) {
        a = p00 - p10;
        b = p11 - p10;
    } else {
        a = p00 - p11;
        b = p01 - p11;
    }
    D3DXVec3Cross(out, &a, &b);
    D3DXVec3Normalize(out, out);
    return out;
}

bool RTSGameLevel::GetTileStatus(unsigned short x, unsigned short y) const {
    if (x >= mapSize || y >= mapSize || occupancy.empty()) return true;
    return occupancy[static_cast<size_t>(y) * mapSize + x] != 0;
}

unsigned int RTSGameLevel::GetTileOccupancy(unsigned short x, unsigned short y) const {
    if (x >= mapSize || y >= mapSize || occupancy.empty()) return 0;
    return occupancy[static_cast<size_t>(y) * mapSize + x];
}

bool RTSGameLevel::IsWaterTile(unsigned short x, unsigned short y) const {
    const unsigned short x1 = static_cast<unsigned short>(x + 1);
    const unsigned short y1 = static_cast<unsigned short>(y + 1);
    return GetVertexHeight(x, y) > 0.0f || GetVertexHeight(x1, y) > 0.0f || GetVertexHeight(x, y1) > 0.0f ||
           GetVertexHeight(x1, y1) > 0.0f;
}

bool RTSGameLevel::GetAreaTileStatus(unsigned short x1, unsigned short x2, unsigned short y1,
                                     unsigned short y2) const {
    if (x2 > mapSize || y2 > mapSize || x1 >= x2 || y1 >= y2 || occupancy.empty()) return true;
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) {
            if (occupancy[static_cast<size_t>(y) * mapSize + x] != 0) return true;
        }
    }
    return false;
}

bool RTSGameLevel::IsDryArea(unsigned short x1, unsigned short x2, unsigned short y1, unsigned short y2,
                             int* wetCount) const {
    if (wetCount) *wetCount = 0;
    // An inverted block is no place to stand (a bound that wrapped past 65535).
    if (x1 > x2 || y1 > y2) return false;
    // Vertices past the map have height 0: dry. The rest is looked at, so a
    // tile on the last row or column is judged by its own corners.
    const int lastX = std::min<int>(x2, mapSize - 1);
    const int lastY = std::min<int>(y2, mapSize - 1);
    for (int x = x1; x <= lastX; ++x) {
        for (int y = y1; y <= lastY; ++y) {
            if (GetVertexHeight(static_cast<unsigned short>(x), static_cast<unsigned short>(y)) > 0.0f) {
                if (!wetCount) return false;
                ++*wetCount;
            }
        }
    }
    return wetCount ? *wetCount == 0 : true;
}

int RTSGameLevel::CountResourceTilesInArea(unsigned short x1, unsigned short x2, unsigned short y1,
                                           unsigned short y2) const {
    if (numGroundTextures == 0) return 0;
    const unsigned char resource = static_cast<unsigned char>(numGroundTextures - 1);
    // A tile counts only when all four corners lie on the map; a corner past
    // it reads as ground type 0, which is the resource when there is one type.
    const int lastX = std::min<int>(x2, mapSize - 2);
    const int lastY = std::min<int>(y2, mapSize - 2);
    int count = 0;
    for (int x = x1; x <= lastX; ++x) {
        for (int y = y1; y <= lastY; ++y) {
            const auto ux = static_cast<unsigned short>(x), uy = static_cast<unsigned short>(y);
            const auto ux1 = static_cast<unsigned short>(x + 1), uy1 = static_cast<unsigned short>(y + 1);
            if (GetVertexGroundType(ux, uy) == resource && GetVertexGroundType(ux1, uy) == resource &&
                GetVertexGroundType(ux, uy1) == resource && GetVertexGroundType(ux1, uy1) == resource)
                ++count;
        }
    }
    return count;
}
