#include "world/RTSGameObject.h"

#include "engine/Logger.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "engine/SavedElement.h"
#include "world/TypeInfo.h"

#include <tinyxml.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

unsigned int RTSGameObject::NextObjectID = 1;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kRadiansToDegrees = 57.29577791868205;
// Bodies and weapons turn at this many degrees per second.
constexpr float kTurnRate = 90.0f;
// A shot leaves only when the weapon points this close to the target.
constexpr float kAimTolerance = 5.0f;

// The integer part of a coordinate; beyond a million million tiles (or no
// number at all) it is held there, far off any map.
long long WideTileOf(float value) {
    constexpr long long kFar = 1000000000000LL;
    if (std::fabs(value) < static_cast<float>(kFar)) return static_cast<long long>(value);
    return value > 0 ? kFar : -kFar;
}

// Tile coordinates are unsigned 16-bit; values beyond are held at the ends.
unsigned short ReadTile(const TiXmlElement* element, const char* name) {
    int value = 0;
    element->QueryIntAttribute(name, &value);
    return static_cast<unsigned short>(std::clamp(value, 0, USHRT_MAX));
}

}  // namespace

RTSGameObject::RTSGameObject(DirectSoundManager* sound, int objectType, RTSGameObjectManager* owner)
    : RTSGameObject(sound, owner, NextObjectID++, objectType, 1) {
    // 0 means no object: a counter that wrapped round skips it.
    if (id == 0) id = NextObjectID++;
}

void RTSGameObject::KeepIdUnused(unsigned int usedId) {
    // The last id itself is held: the counter then stays above every id
    // but that one.
    if (usedId >= NextObjectID) NextObjectID = usedId == UINT_MAX ? UINT_MAX : usedId + 1;
}

RTSGameObject::RTSGameObject(DirectSoundManager* sound, RTSGameObjectManager* owner)
    : RTSGameObject(sound, owner, 0, -1, 0) {}

RTSGameObject::RTSGameObject(DirectSoundManager* sound, RTSGameObjectManager* owner, unsigned int objectId,
                             int objectType, int objectHealth)
    : id(objectId),
      player(-1),
      type(objectType),
      health(objectHealth),
      target_id(0),
      time_since_fire(0),
      time_since_damage(-1),
      ready(false),
      direction(0),
      weapon_direction(0),
      desired_weapon_direction(0),
      manager(owner),
      selfDestructRequest(false) {
    soundManager = sound;
}

RTSGameObject::~RTSGameObject() = default;

void RTSGameObject::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("RTSGameObject");
    WriteSavedId(element, "id", id);
    element->SetAttribute("ready", ready ? 1 : 0);
    element->SetAttribute("player", player);
    element->SetAttribute("name", name.c_str());
    element->SetAttribute("health", health);
    WriteSavedId(element, "target_id", target_id);
    SetExactDoubleAttribute(element, "direction", direction);
    const TypeInfo* info = GetTypeInfo();
    element->SetAttribute("type", info ? info->name.c_str() : "");
    SetExactDoubleAttribute(element, "weapon_direction", weapon_direction);
    SetExactDoubleAttribute(element, "desired_weapon_direction", desired_weapon_direction);
    SetExactDoubleAttribute(element, "time_since_fire", time_since_fire);

    auto* area = new TiXmlElement("Area");
    area->SetAttribute("X1", Area.X1);
    area->SetAttribute("X2", Area.X2);
    area->SetAttribute("Y1", Area.Y1);
    area->SetAttribute("Y2", Area.Y2);
    element->LinkEndChild(area);
    Updateable::WriteToXMLFile(element);
    parent->LinkEndChild(element);
}

void RTSGameObject::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element =
        SavedElement(node, "RTSGameObject", "This is not an RTSGameObject Node", "This is not an RTSGameObject Element");

    ReadSavedId(element, "id", &id);
    KeepIdUnused(id);

    int flag = ready ? 1 : 0;
    element->QueryIntAttribute("ready", &flag);
    ready = flag != 0;
    element->QueryIntAttribute("health", &health);
    element->QueryIntAttribute("player", &player);
    ReadSavedId(element, "target_id", &target_id);
    ReadSavedFloat(element, "direction", &direction);
    ReadSavedFloat(element, "weapon_direction", &weapon_direction);
    ReadSavedFloat(element, "desired_weapon_direction", &desired_weapon_direction);
    ReadSavedFloat(element, "time_since_fire", &time_since_fire);
    const char* typeName = element->Attribute("type");
    type = manager && typeName ? manager->GetType(typeName) : -1;

    for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (strcmp(child->Value(), "Updateable") == 0) {
            Updateable::ReadFromXMLFile(child);
        } else if (strcmp(child->Value(), "Area") == 0) {
            TiXmlElement* areaElement = child->ToElement();
            if (!areaElement) throw "This is not an Area Element";
            RTSGameLevel* level = GetLevel();
            // A second area moves the object: it leaves the tiles and the leaf
            // of the first, even an empty one, before it stands on the new.
            if (placedByReader && level) level->RemoveObject(this);
            // Corners in either order; the level clips what lies beyond the map.
            RTSGameObject::SetArea(ReadTile(areaElement, "X1"), ReadTile(areaElement, "X2"),
                                   ReadTile(areaElement, "Y1"), ReadTile(areaElement, "Y2"));
            if (level) {
                ::Area nowhere;
                level->ObjectUpdated(this, nowhere, Area);
                placedByReader = true;
            }
        }
    }
    // A player read for an object already standing on the map.
    if (RTSGameLevel* level = GetLevel()) level->RefreshTileOwners(this, Area);
}

void RTSGameObject::Update(float dt) {
    time_since_fire += dt;
    if (time_since_damage >= 0) time_since_damage += dt;
    Updateable::Update(dt);
    TurnTowards(&weapon_direction, desired_weapon_direction, kTurnRate * dt);
}

void RTSGameObject::Render(unsigned int adapter, PrimitiveRenderStack*) {
    if (manager) manager->RenderObject(adapter, this, true);
}

void RTSGameObject::LowFrequencyUpdate() {
    RTSGameObject* target = GetTarget();
    if (!target) return;
    float dx = target->position.x - position.x;
    float dy = target->position.y - position.y;
    desired_weapon_direction = static_cast<float>(std::atan2(dy, dx) * kRadiansToDegrees);
    if (HeadingGap(desired_weapon_direction, weapon_direction) >= kAimTolerance) return;
    const TypeInfo* info = GetTypeInfo();
    if (!info) return;
    float range = static_cast<float>(info->weapon.range);
    if (!(dx * dx + dy * dy < range * range)) return;
    if (CanFire()) Fire();
}

void RTSGameObject::SetMode(int) {}

void RTSGameObject::SetArea(unsigned short x1, unsigned short x2, unsigned short y1, unsigned short y2) {
    const ::Area old = Area;
    Area.X1 = std::min(x1, x2);
    Area.X2 = std::max(x1, x2);
    Area.Y1 = std::min(y1, y2);
    Area.Y2 = std::max(y1, y2);
    // Tiles it is still filed on may no longer be its own.
    if (RTSGameLevel* level = GetLevel()) {
        level->RefreshTileOwners(this, old);
        level->RefreshTileOwners(this, Area);
    }
}

void RTSGameObject::SetTarget(RTSGameObject* target) { target_id = target ? target->id : 0; }

void RTSGameObject::SetPlayer(RTSPlayer* owner) {
    player = manager ? manager->GetPlayerIndex(owner) : -1;
    if (RTSGameLevel* level = GetLevel()) level->RefreshTileOwners(this, Area);
}

RTSPlayer* RTSGameObject::GetPlayer() const { return manager ? manager->GetPlayer(player) : nullptr; }

TypeInfo* RTSGameObject::GetTypeInfo() const { return manager ? manager->GetInfo(type) : nullptr; }

RTSGameObject* RTSGameObject::GetTarget() const {
    return target_id != 0 && manager ? manager->GetObject(target_id) : nullptr;
}

RTSGameLevel* RTSGameObject::GetLevel() const { return manager ? manager->GetLevel() : nullptr; }

void RTSGameObject::SetHealth(int h) {
    const TypeInfo* info = GetTypeInfo();
    health = info ? std::min(h, info->hp) : h;
}

bool RTSGameObject::CanAttack() const {
    const TypeInfo* info = GetTypeInfo();
    return info && !info->weapon.fire_type.empty();
}

bool RTSGameObject::CanFire() const {
    return CanAttack() && time_since_fire > static_cast<float>(GetTypeInfo()->weapon.fire_rate) * 0.1f;
}

bool RTSGameObject::CanSeeTarget() {
    RTSGameObject* target = GetTarget();
    if (!target) return true;
    RTSGameLevel* level = GetLevel();
    return level && level->HasLineOfSight(this, target);
}

void RTSGameObject::SelfDestruct() {
    const TypeInfo* info = GetTypeInfo();
    if (info && info->self_destruct) selfDestructRequest = true;
}

void RTSGameObject::Fire() {
    if (!CanFire()) return;
    RTSGameLevel* level = GetLevel();
    if (!level) return;
    const TypeInfo* info = GetTypeInfo();
    RTSGameObject* target = GetTarget();
    if (target && !level->HasLineOfSight(this, target)) return;

    D3DXVECTOR3 aim(1, 0, 0);
    if (target) {
        D3DXVECTOR3 d = target->position - position;
        aim = D3DXVECTOR3(std::sqrt(d.x * d.x + d.y * d.y), 0, d.z);
        // A target at the very muzzle is shot at along the weapon heading.
        if (D3DXVec3LengthSq(&aim) > 0) D3DXVec3Normalize(&aim, &aim);
        else aim = D3DXVECTOR3(1, 0, 0);
    }
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, weapon_direction * kDegreesToRadians);
    D3DXVECTOR3 v;
    D3DXVec3TransformNormal(&v, &aim, &turn);

    float reach = static_cast<float>(std::max(info->dimensions.x, info->dimensions.y));
    D3DXVECTOR3 muzzle = position + v * reach;
    // z points down: the shot leaves at the top of the object.
    muzzle.z -= static_cast<float>(info->dimensions.z);
    D3DXVECTOR3 velocity = v * (static_cast<float>(info->weapon.fire_speed) * 0.1f);
    level->CreateProjectile(muzzle, velocity, info->weapon.fire_type.c_str(), info->weapon.fire_damage);
    time_since_fire = 0;
}

RTSGameObject* RTSGameObject::SearchForTarget() {
    RTSGameLevel* level = GetLevel();
    const TypeInfo* info = GetTypeInfo();
    // Without an occupancy grid no tile holds an object to find.
    if (!level || !info || level->mapSize == 0 || level->occupancy.empty()) return nullptr;
    // The position and the sight come from files: the window is worked out
    // in 64 bits, and only its part on the map bounds the scan.
    const long long ox = WideTileOf(position.x), oy = WideTileOf(position.y);
    const long long sight = info->sight;
    const long long last = static_cast<long long>(level->mapSize) - 1;
    // Within the window each axis is at most sight tiles off.
    const unsigned long long reach = static_cast<unsigned long long>(std::max(sight, 0LL));
    const unsigned long long reach2 = reach * reach;
    const auto side = static_cast<unsigned long long>(level->mapSize);
    const uint16_t* occupancy = level->occupancy.data();
    RTSPlayer* owner = GetPlayer();
    // A tile marked with the own owner holds a friend: skipped on its mark.
    const uint8_t* owners = level->tileOwners.size() == level->occupancy.size() ? level->tileOwners.data() : nullptr;
    const uint8_t friendMark = level->OwnerMarkFor(this);
    if (friendMark == RTSGameLevel::kUnknownOwner) owners = nullptr;

    RTSGameObject* best = nullptr;
    bool bestIsBuilding = false;
    unsigned long long bestDistance = 0;
    long long bestX = 0, bestY = 0;
    // The first enemy, column by column from the west and down each column,
    // among the nearest of the best kind: units before buildings.
    const auto consider = [&](long long x, long long y, unsigned long long dx, unsigned long long dy) {
        if (owners && owners[static_cast<unsigned long long>(y) * side + static_cast<unsigned long long>(x)] == friendMark)
            return;
        auto tx = static_cast<unsigned short>(x), ty = static_cast<unsigned short>(y);
        RTSGameObject* candidate = level->FindTileObject(tx, ty);
        // Same index and manager, same player: the lookup is spared.
        const bool sameIndex = candidate && candidate->player == player && candidate->manager == manager;
        if (!candidate || sameIndex || candidate->GetPlayer() == owner) return;
        const unsigned long long distance = dx * dx + dy * dy;
        const TypeInfo* candidateInfo = candidate->GetTypeInfo();
        const bool isBuilding = candidateInfo && candidateInfo->is_building;
        const bool earlier = x < bestX || (x == bestX && y < bestY);
        if (!best || (bestIsBuilding && !isBuilding) ||
            (bestIsBuilding == isBuilding && (distance < bestDistance || (distance == bestDistance && earlier)))) {
            best = candidate;
            bestIsBuilding = isBuilding;
            bestDistance = distance;
            bestX = x;
            bestY = y;
        }
    };
    // The largest e with d * d + e * e within reach; past the map's side any
    // will do. Found from e, the last line's, so the lines cost a root in all.
    unsigned long long e = std::numeric_limits<unsigned long long>::max();
    const auto span = [&](unsigned long long d) {
        const unsigned long long left = reach2 - d * d;
        if (e == std::numeric_limits<unsigned long long>::max())
            e = std::min(static_cast<unsigned long long>(std::sqrt(static_cast<double>(left))), side);
        while (e > 0 && e * e > left) --e;
        while (e < side && (e + 1) * (e + 1) <= left) ++e;
        return static_cast<long long>(e);
    };
    // The tiles within reach, line by line: rows (in memory order) or
    // columns, each across only within reach. Off the map a line's span is
    // cut at the map's side, which only columns reproduce as the game has
    // always scanned them; on the map both give the same tiles and, with
    // the order above, the same target.
    const bool onMap = ox >= 0 && oy >= 0 && ox <= last && oy <= last;
    const long long along = onMap ? oy : ox, across = onMap ? ox : oy;
    const unsigned long long lineStride = onMap ? side : 1, stepStride = onMap ? 1 : side;
    for (long long a = std::max(along - sight, 0LL); a <= std::min(along + sight, last); ++a) {
        const auto da = static_cast<unsigned long long>(std::llabs(a - along));
        const long long reachAcross = span(da);
        const uint16_t* line = occupancy + static_cast<unsigned long long>(a) * lineStride;
        const long long from = std::max(across - reachAcross, 0LL), to = std::min(across + reachAcross, last);
        const auto visit = [&](long long b) {
            if (a == along && b == across) return;
            const auto db = static_cast<unsigned long long>(std::llabs(b - across));
            if (onMap)
                consider(b, a, db, da);
            else
                consider(a, b, da, db);
        };
        long long b = from;
        // Along a row, four counts at a time: only the taken tiles are
        // visited, without a branch for each free one.
        for (; onMap && b + 3 <= to; b += 4) {
            uint64_t counts;
            std::memcpy(&counts, line + b, sizeof counts);
            constexpr uint64_t kLow = 0x7FFF7FFF7FFF7FFFull, kHigh = 0x8000800080008000ull;
            uint64_t taken = (((counts & kLow) + kLow) | counts) & kHigh;
            for (; taken; taken &= taken - 1) visit(b + std::countr_zero(taken) / 16);
        }
        for (; b <= to; ++b)
            if (line[static_cast<unsigned long long>(b) * stepStride] != 0) visit(b);
    }
    return best;
}

bool RTSGameObject::TestRayIntersects(D3DXVECTOR3& origin, D3DXVECTOR3& rayDirection) {
    const TypeInfo* info = GetTypeInfo();
    // The game draws and picks on its one adapter.
    ID3DXMesh* mesh = info ? info->mesh.GetMesh(0) : nullptr;
    if (!mesh) return false;
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &PosRot())) return false;
    D3DXVECTOR3 localOrigin, localDirection;
    D3DXVec3TransformCoord(&localOrigin, &origin, &inverse);
    D3DXVec3TransformNormal(&localDirection, &rayDirection, &inverse);
    D3DXVec3Normalize(&localDirection, &localDirection);
    BOOL hit = FALSE;
    DWORD face = 0;
    float u = 0, v = 0, distance = 0;
    if (FAILED(D3DXIntersect(mesh, &localOrigin, &localDirection, &hit, &face, &u, &v, &distance))) return false;
    return hit != FALSE;
}

unsigned short RTSGameObject::TileOf(float value) {
    // Positions come from files: written so that a NaN falls outside too.
    if (!(value > -1.0f && value < static_cast<float>(kNoTile))) return kNoTile;
    return static_cast<unsigned short>(value);
}

float RTSGameObject::HeadingGap(float a, float b) {
    // Headings are not wrapped, so a gap may span whole turns.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

void RTSGameObject::TurnTowards(float* heading, float wanted, float step) {
    float c = *heading;
    float d = std::fmod(std::fabs(wanted - c), 360.0f);
    float gap = d > 180.0f ? 360.0f - d : d;
    if (gap < step) {
        *heading = wanted;
        return;
    }
    bool grow = wanted > c ? d < 180.0f : d >= 180.0f;
    *heading = grow ? c + step : c - step;
}
