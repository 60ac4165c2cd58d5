// The mission camera's limits.
#include "game/CameraLimits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLowest = 25.0f;  // above the reference height
constexpr float kHighest = 125.0f;

// The value clamped to [margin, size - margin]; the middle when that is empty.
float ClampAxis(float value, float margin, float size) {
    const float middle = size / 2.0f;
    if (!std::isfinite(value) || !std::isfinite(margin) || margin > middle) return middle;
    return std::clamp(value, margin, size - margin);
}

}  // namespace

D3DXVECTOR3 ClampCameraTarget(const D3DXVECTOR3& position, const CameraLimits& limits, float fovy, float aspect) {
    const float top = limits.minZ - kHighest, bottom = limits.minZ - kLowest;
    const float z = std::isfinite(position.z) ? std::clamp(position.z, top, bottom) : (top + bottom) / 2.0f;
    const float height = std::fabs(z) - limits.maxZ;
    const float mx = height * std::tan(fovy * aspect / 2.0f);
    const float my = height * std::tan(fovy / 2.0f);
    return D3DXVECTOR3(ClampAxis(position.x, mx, limits.mapSize), ClampAxis(position.y, my, limits.mapSize), z);
}
