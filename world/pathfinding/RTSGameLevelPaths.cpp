// The path overlay: the selected own units' paths drawn over the terrain, a
// square on every waypoint that shrinks once a second while the unit walks
// and a row of dashes to the next waypoint that creeps toward it.
#include "world/RTSGameLevel.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "engine/RenderStateBlock.h"
#include "world/ObjectSelection.h"
#include "world/OverlayBatch.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "world/pathfinding/PathData.h"

namespace {

constexpr DWORD kWaypointColour = 0x4020FF20;
constexpr DWORD kRepeatDashColour = 0x4FBFBF00;
constexpr DWORD kOnceDashColour = 0x4F00BF00;
constexpr WORD kSquareTriangles[6] = {0, 2, 1, 0, 3, 2};
constexpr WORD kDashTriangles[6] = {0, 1, 2, 0, 3, 2};

}  // namespace

void RTSGameLevel::RenderPaths(Camera*, ObjectSelection* selection, unsigned int adapter) {
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    IDirect3DDevice8* device = BeginOverlay(adapter, "RenderPaths", &vb, &ib);
    if (!device) return;
    RenderStateBlock block(d3d->GetRenderStateManager(adapter), overlayRenderStates, overlayTextureStates);
    OverlayBatch batch(device, vb, ib, vbSize, ibSize);
    if (!batch.Lock()) {
        Logger::OutputLine("RTSGameLevel::RenderPaths : couldn't lock buffers");
        return;
    }
    // A full batch is drawn and the buffers taken again from empty.
    auto room = [&]() {
        if (batch.Fits(4, 6)) return true;
        batch.Draw(D3DPT_TRIANGLELIST, 3);
        if (batch.Lock()) return true;
        Logger::OutputLine("RTSGameLevel::RenderPaths : couldn't lock buffers");
        return false;
    };
    // A level read without players has no one whose paths to show.
    RTSPlayer* human = players.empty() ? nullptr : players[0];
    const int count = selection && human ? selection->Count() : 0;
    for (int i = 0; i < count; ++i) {
        auto* unit = dynamic_cast<RTSUnit*>(selection->Get(i));
        if (!unit || !human->OwnsObject(unit)) continue;
        PathLocation* cursor = pathFinder.FindPathLocation(unit);
        // A cursor may name a path that no longer exists until its unit next asks for a tile.
        IPathData* path = cursor ? pathFinder.GetPath(cursor->path_id) : nullptr;
        if (!path) continue;
        const float t = cursor->active ? static_cast<float>(GetTickCount() % 1000) * 0.001f : 0.0f;
        const DWORD dashColour = cursor->repeat ? kRepeatDashColour : kOnceDashColour;
        const int waypoints = path->GetNumWaypoints();
        for (int j = 0; j < waypoints; ++j) {
            unsigned short wx = 0, wy = 0;
            if (!path->GetWaypoint(j, wx, wy)) continue;
            // A loop's last waypoint lies on its first.
            if (!(path->IsLoop() && j == waypoints - 1)) {
                if (!room()) return;
                const float d = 0.3f * t;
                auto corner = [&](float x, float y) {
                    return TERRAIN_FVF_VERTEX1{x, y, GetHeight(x, y) - 0.1f, kWaypointColour, 0, 0};
                };
                const TERRAIN_FVF_VERTEX1 square[4] = {corner(wx + d, wy + d), corner(wx + 1 - d, wy + d),
                                                       corner(wx + 1 - d, wy + 1 - d), corner(wx + d, wy + 1 - d)};
                batch.Add(square, 4, kSquareTriangles, 6);
            }
            unsigned short nx = 0, ny = 0;
            if (j + 1 >= waypoints || !path->GetWaypoint(j + 1, nx, ny)) continue;
            const D3DXVECTOR3 a(wx + 0.5f, wy + 0.5f, GetVertexHeight(wx, wy));
            const D3DXVECTOR3 b(nx + 0.5f, ny + 0.5f, GetVertexHeight(nx, ny));
            const D3DXVECTOR3 way = b - a;
            const int n = static_cast<int>(D3DXVec3Length(&way) + 0.5f);
            if (n <= 0) continue;
            const D3DXVECTOR3 step = way / static_cast<float>(n);
            D3DXVECTOR3 along;
            D3DXVec3Normalize(&along, &step);
            const D3DXVECTOR3 across(along.y, -along.x, 0.0f);
            for (int k = 0; k < n; ++k) {
                if (!room()) return;
                const D3DXVECTOR3 p = a + step * (t + static_cast<float>(k));
                auto corner = [&](float l, float q) {
                    const D3DXVECTOR3 c = p + along * l + across * q;
                    return TERRAIN_FVF_VERTEX1{c.x, c.y, c.z, dashColour, 0, 0};
                };
                const TERRAIN_FVF_VERTEX1 dash[4] = {corner(-0.4f, -0.1f), corner(0.4f, -0.1f), corner(0.4f, 0.1f),
                                                     corner(-0.4f, 0.1f)};
                batch.Add(dash, 4, kDashTriangles, 6);
            }
        }
    }
    batch.Draw(D3DPT_TRIANGLELIST, 3);
}
