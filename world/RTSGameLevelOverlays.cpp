// The level's overlays: chunk outlines, the placement footprint, and the
// selection's boxes and health bars.
#include "world/RTSGameLevel.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "engine/RenderStateBlock.h"
#include "engine/terrain/QuadTree.h"
#include "world/HealthShade.h"
#include "world/ObjectSelection.h"
#include "world/OverlayBatch.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/TypeInfo.h"

#include <algorithm>

namespace {

// Colours are packed as alpha, red, green and blue from the top byte down, so 0x888F0000 is a
// half-transparent dark red and 0x88008F00 the green of the same strength.
constexpr DWORD kOutlineColour = 0x5F000000;
constexpr DWORD kBoxColour = 0x7FFFFFFF;
constexpr DWORD kBlockedColour = 0x888F0000;
constexpr DWORD kFreeColour = 0x88008F00;
constexpr DWORD kArrowColour = 0x7F0000DF;

// Two indices make one line, counted from the shape's own first vertex. RenderChunkOutlines lists
// its corners row by row, so the way round is 0, 1, 3, 2; the selection box lists them in ring
// order and needs kBoxLines instead. Swapping the tables would draw diagonals.
constexpr WORD kOutlineLines[8] = {0, 1, 1, 3, 3, 2, 2, 0};
constexpr WORD kBoxLines[8] = {0, 1, 1, 2, 2, 3, 3, 0};
// Two triangles sharing the diagonal 0-2, both wound the same way. The four corners must come in
// ring order.
constexpr WORD kQuadTriangles[6] = {0, 2, 1, 0, 3, 2};
// The head is 0, 1, 2 and the shaft is the strip 3 to 6 cut in two. The shaft's halves wind
// opposite ways, so face culling would hide one of them.
constexpr WORD kArrowTriangles[9] = {0, 1, 2, 3, 4, 5, 4, 5, 6};

TERRAIN_FVF_VERTEX1 Vertex(float x, float y, float z, DWORD colour) { return TERRAIN_FVF_VERTEX1{x, y, z, colour, 0, 0}; }

}  // namespace

// Gets the device and binds the vertex format, stream and indices shared by the overlays. Null
// means the reason is logged under the owner's name and the caller must draw nothing. The render
// state manager is checked here because callers hand it to their RenderStateBlock without looking.
IDirect3DDevice8* RTSGameLevel::BeginOverlay(unsigned int adapter, const char* owner, IDirect3DVertexBuffer8** vb,
                                             IDirect3DIndexBuffer8** ib) {
    IDirect3DDevice8* device = d3d ? d3d->GetDevice(adapter) : nullptr;
    if (!device || !d3d->GetRenderStateManager(adapter)) {
        Logger::OutputLineF("RTSGameLevel::%s : no device", owner);
        return nullptr;
    }
    *vb = vertexBuffers ? vertexBuffers->Get(adapter) : nullptr;
    *ib = indexBuffers ? indexBuffers->Get(adapter) : nullptr;
    if (!*vb || !*ib || !leafGrid) {
        Logger::OutputLineF("RTSGameLevel::%s : not ready to render", owner);
        return nullptr;
    }
    if (FAILED(device->SetVertexShader(FVF))) {
        Logger::OutputLineF("RTSGameLevel::%s : couldn't set VShader", owner);
        return nullptr;
    }
    if (FAILED(device->SetStreamSource(0, *vb, VERTEX_STRIDE))) {
        Logger::OutputLineF("RTSGameLevel::%s : couldn't set stream", owner);
        return nullptr;
    }
    if (FAILED(device->SetIndices(*ib, 0))) {
        Logger::OutputLineF("RTSGameLevel::%s : couldn't set indices", owner);
        return nullptr;
    }
    return device;
}

void RTSGameLevel::RenderChunkOutlines(Camera*, unsigned int adapter) {
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    IDirect3DDevice8* device = BeginOverlay(adapter, "RenderChunkOutlines", &vb, &ib);
    if (!device) return;
    OverlayBatch batch(device, vb, ib, vbSize, ibSize);
    if (!batch.Lock()) {
        Logger::OutputLine("RTSGameLevel::RenderChunkOutlines : couldn't lock buffers");
        return;
    }
    for (const QuadTreeLeaf* leaf : visibleLeaves) {
        // Room is checked before each square, so a full buffer drops only the leaves still to
        // come; those already added are drawn below.
        if (!batch.Fits(4, 8)) {
            Logger::OutputLineF("RTSGameLevel::RenderChunkOutlines : V=%d,I=%d. Buffer full.",
                                int(batch.vertexCount + 4), int(batch.indexCount + 8));
            break;
        }
        const auto x = leaf->x, y = leaf->y, s = leaf->size;
        auto corner = [&](unsigned short cx, unsigned short cy) {
            // z points down, so taking 4 away lifts the line above the ground. A corner past the
            // last vertex reads height 0: on a map of 128, a leaf at 112 of size 16 has its far
            // corners at 128, drawn at z = -4.
            return Vertex(cx, cy, GetVertexHeight(cx, cy) - 4.0f, kOutlineColour);
        };
        const TERRAIN_FVF_VERTEX1 square[4] = {corner(x, y), corner(static_cast<unsigned short>(x + s), y),
                                               corner(x, static_cast<unsigned short>(y + s)),
                                               corner(static_cast<unsigned short>(x + s), static_cast<unsigned short>(y + s))};
        batch.Add(square, 4, kOutlineLines, 8);
    }
    RenderStateBlock block(d3d->GetRenderStateManager(adapter), overlayRenderStates, overlayTextureStates);
    batch.Draw(D3DPT_LINELIST, 2);
}

// Draws each selected object's footprint box and health bar. An empty selection returns before the
// device is touched.
void RTSGameLevel::RenderSelectedItems(Camera*, unsigned int adapter, ObjectSelection* selection) {
    if (!selection || selection->Count() == 0) return;
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    IDirect3DDevice8* device = BeginOverlay(adapter, "RenderSelectedItems", &vb, &ib);
    if (!device) return;
    // Made before the loop so that one block spans both draws.
    RenderStateBlock block(d3d->GetRenderStateManager(adapter), overlayRenderStates, overlayTextureStates);
    OverlayBatch batch(device, vb, ib, vbSize, ibSize);

    // Boxes, then bars: two passes over the same objects.
    for (int pass = 0; pass < 2; ++pass) {
        // A draw takes a single primitive type, lines for boxes and triangles for bars, so the
        // batch is locked and drawn once per pass. If the second lock fails, the boxes are already
        // drawn.
        if (!batch.Lock()) {
            Logger::OutputLine("RTSGameLevel::RenderSelectedItems : couldn't lock buffers");
            return;
        }
        for (int i = 0; i < selection->Count(); ++i) {
            RTSGameObject* object = selection->Get(i);
            if (!object) continue;
            // A box needs 8 indices and a bar 6. Running out ends this pass only, and what was
            // added is still drawn.
            if (!batch.Fits(4, pass == 0 ? 8 : 6)) {
                Logger::OutputLineF("RTSGameLevel::RenderSelectedItems : V=%d,I=%d. Buffer full.",
                                    int(batch.vertexCount + 4), int(batch.indexCount + (pass == 0 ? 8 : 6)));
                break;
            }
            const D3DXVECTOR3& p = object->Pos();
            // The size comes from the occupied area but the centre from Pos(), and all corners
            // share the object's z, so the box stays level on a slope.
            const float w = float(object->Area.X2) - float(object->Area.X1);
            const float h = float(object->Area.Y2) - float(object->Area.Y1);
            if (pass == 0) {
                const TERRAIN_FVF_VERTEX1 box[4] = {
                    Vertex(p.x - w / 2, p.y - h / 2, p.z, kBoxColour), Vertex(p.x + w / 2, p.y - h / 2, p.z, kBoxColour),
                    Vertex(p.x + w / 2, p.y + h / 2, p.z, kBoxColour), Vertex(p.x - w / 2, p.y + h / 2, p.z, kBoxColour)};
                batch.Add(box, 4, kBoxLines, 8);
                continue;
            }
            const TypeInfo* info = object->GetTypeInfo();
            // An object without a type passes 0 as its full health.
            const float f = HealthFraction(object->health, info ? info->hp : 0);
            const HealthShade shade = HealthShadeOf(f);
            const DWORD colour = D3DCOLOR_ARGB(0x7F, shade.red, shade.green, 0);
            // The bar starts 5% of the width inside the box and shrinks towards its left end. With
            // p.x = 10 and w = 2 it starts at 9.1 and ends at 10.9 for f = 1, or at 10.0 for f =
            // 0.5.
            const float left = p.x - 0.45f * w, top = p.y - h / 2;
            const float right = left + f * 0.9f * w, bottom = top + 0.13f;
            const TERRAIN_FVF_VERTEX1 bar[4] = {Vertex(left, top, p.z, colour), Vertex(right, top, p.z, colour),
                                                Vertex(right, bottom, p.z, colour), Vertex(left, bottom, p.z, colour)};
            batch.Add(bar, 4, kQuadTriangles, 6);
        }
        if (pass == 0) batch.Draw(D3DPT_LINELIST, 2);
        else batch.Draw(D3DPT_TRIANGLELIST, 3);
    }
}

void RTSGameLevel::RenderPlacementArea(Camera*, unsigned int adapter, int type, int x, int y, int facing) {
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    IDirect3DDevice8* device = BeginOverlay(adapter, "RenderHighlightedArea", &vb, &ib);
    if (!device) return;
    const TypeInfo* info = objectManager ? objectManager->GetInfo(type) : nullptr;
    if (!info) return;
    int w = info->dimensions.x, h = info->dimensions.y;
    // Odd facings lie crosswise: a 3 by 2 type covers 2 by 3 tiles. Comparing with 0 also catches
    // negative odd values, as -1 % 2 is -1.
    if (facing % 2 != 0) std::swap(w, h);
    const int n = static_cast<int>(mapSize);
    // The footprint is cut to the map: x = -1 with w = 3 leaves tiles 0 and 1.
    const int x2 = std::min(x + w, n), y2 = std::min(y + h, n);
    const int x1 = std::max(x, 0), y1 = std::max(y, 0);
    if (x2 <= x1 || y2 <= y1) return;
    // The footprint is drawn whole or not at all, so the loop can add tiles without asking Fits.
    // Six tiles need 31 vertices and 45 indices with the arrow.
    const long long tiles = static_cast<long long>(x2 - x1) * (y2 - y1);
    // The arrow's seven vertices and nine indices are part of the same draw.
    if (tiles * 4 + 7 > vbSize || tiles * 6 + 9 > ibSize) return;

    OverlayBatch batch(device, vb, ib, vbSize, ibSize);
    if (!batch.Lock()) {
        Logger::OutputLine("RTSGameLevel::RenderHighlightedArea : couldn't lock buffers");
        return;
    }
    for (int ty = y1; ty < y2; ++ty)
        for (int tx = x1; tx < x2; ++tx) {
            const auto ux = static_cast<unsigned short>(tx), uy = static_cast<unsigned short>(ty);
            // Ground below height 0 is under water, and z points down, so one corner above zero
            // makes the tile wet. This matches IsWaterTile.
            const bool wet = GetVertexHeight(ux, uy) > 0 || GetVertexHeight(ux + 1, uy) > 0 ||
                             GetVertexHeight(ux, uy + 1) > 0 || GetVertexHeight(ux + 1, uy + 1) > 0;
            const DWORD colour = GetTileStatus(ux, uy) || wet ? kBlockedColour : kFreeColour;
            // Tiles share no vertices, because neighbours may differ in colour.
            auto corner = [&](float cx, float cy) { return Vertex(cx, cy, GetHeight(cx, cy), colour); };
            const float fx = float(tx), fy = float(ty);
            const TERRAIN_FVF_VERTEX1 tile[4] = {corner(fx, fy), corner(fx + 1, fy), corner(fx + 1, fy + 1),
                                                 corner(fx, fy + 1)};
            batch.Add(tile, 4, kQuadTriangles, 6);
        }
    // The facing arrow on the far corner tile.
    static const float kDirections[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // A facing outside 0 to 3 gives no direction: all seven arrow points fall together and nothing
    // shows.
    const float dx = facing >= 0 && facing < 4 ? kDirections[facing][0] : 0.0f;
    const float dy = facing >= 0 && facing < 4 ? kDirections[facing][1] : 0.0f;
    // The direction turned a quarter, used for the arrow's width.
    const float px = -dy, py = dx;
    // The middle of the last tile left after cutting: x2 = 12 and y2 = 8 give (11.5, 7.5).
    const float mx = float(x2) - 0.5f, my = float(y2) - 0.5f;
    // d runs along the facing and q across it. With facing 1 the tip (0.5, 0) lands at (11.5,
    // 8.0), on the tile's edge.
    auto point = [&](float d, float q) {
        const float ax = mx + d * dx + q * px, ay = my + d * dy + q * py;
        return Vertex(ax, ay, GetHeight(ax, ay), kArrowColour);
    };
    const TERRAIN_FVF_VERTEX1 arrow[7] = {point(0.5f, 0), point(0.2f, 0.5f), point(0.2f, -0.5f), point(0.2f, 0.2f),
                                          point(0.2f, -0.2f), point(-0.5f, 0.2f), point(-0.5f, -0.2f)};
    // Added last, so it is drawn after the tile beneath it.
    batch.Add(arrow, 7, kArrowTriangles, 9);
    RenderStateBlock block(d3d->GetRenderStateManager(adapter), overlayRenderStates, overlayTextureStates);
    batch.Draw(D3DPT_TRIANGLELIST, 3);
}
