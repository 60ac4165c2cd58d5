// Whether one object sees another across the terrain and the occupied tiles.
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"

#include <cmath>

namespace {

bool Covers(const Area& area, int x, int y) { return area.X1 <= x && x < area.X2 && area.Y1 <= y && y < area.Y2; }

}  // namespace

bool RTSGameLevel::HasLineOfSight(RTSGameObject* viewer, RTSGameObject* target) {
    if (!viewer || !target) return false;
    const D3DXVECTOR3 from = viewer->Pos();
    const D3DXVECTOR3 d = target->Pos() - from;
    const double length = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y +
                                    static_cast<double>(d.z) * d.z);
    if (!std::isfinite(length)) return false;
    if (length < 0.5) return true;
    // Positions come from saved games too, heights included: a line longer
    // than four map sides (the diagonal and more than any hill) would be
    // walked sample by sample above or below the map for minutes. Its target is
    // out of sight.
    if (length > 4.0 * mapSize) return false;

    // Samples every half unit, both ends included.
    const double n = std::trunc(2.0 * length + 0.5);
    const float size = static_cast<float>(mapSize);
    for (double i = 0; i <= n; ++i) {
        const float f = static_cast<float>(i / n);
        const D3DXVECTOR3 p = from + d * f;
        if (!(p.x > -1.0f && p.x < size && p.y > -1.0f && p.y < size)) return false;
        const int tx = static_cast<int>(p.x), ty = static_cast<int>(p.y);
        if (Covers(viewer->Area, tx, ty)) continue;
        if (Covers(target->Area, tx, ty)) return true;
        if (GetTileStatus(static_cast<unsigned short>(tx), static_cast<unsigned short>(ty))) return false;
        // z points down: ground above the line hides the target.
        if (GetHeight(p.x, p.y) < p.z) return false;
    }
    return true;
}
