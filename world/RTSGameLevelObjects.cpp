// Objects on the map: the occupancy grid, the leaf lists and setting objects
// on the ground.
#include "world/RTSGameLevel.h"

#include "engine/Logger.h"
#include "world/RTSGameObject.h"
#include "world/TypeInfo.h"

#include <algorithm>
#include <cstring>
#include <limits>

void RTSGameLevel::AlignObjectToGround(RTSGameObject* object) {
    if (!object) return;
    const TypeInfo* info = object->GetTypeInfo();
    RTSGameObject::GroundSetting& last = object->groundSetting;
    const D3DXVECTOR3 p = object->Pos();
    const float height = info ? static_cast<float>(info->dimensions.z) : 0.0f;
    const auto same = [](const auto& a, const auto& b) {
        static_assert(sizeof a == sizeof b);
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    // The same place, turn, ground and height as last time: the same answer.
    if (info && last.ground == this && last.groundSerial == groundSerial && same(last.x, p.x) && same(last.y, p.y) &&
        same(last.height, height) && same(last.from, object->Quat())) {
        object->SetPos(p.x, p.y, last.z);
        object->SetRot(last.to);
        return;
    }
    const D3DXQUATERNION from = object->Quat();
    D3DXMATRIX rotation = object->Rot();
    const D3DXVECTOR3 f(rotation._11, rotation._12, rotation._13);
    const D3DXVECTOR3 r(rotation._21, rotation._22, rotation._23);

    const float hPlusF = GetHeight(p.x + f.x, p.y + f.y);
    const float hMinusF = GetHeight(p.x - f.x, p.y - f.y);
    const float hMinusR = GetHeight(p.x - r.x, p.y - r.y);
    const float hPlusR = GetHeight(p.x + r.x, p.y + r.y);
    const float h = GetHeight(p.x, p.y);

    // An object without a type (one read with an unknown type name) sits
    // with its centre on the ground.
    if (!info) Logger::OutputLine("RTSGameLevel::AlignObjectToGround : object has no type, set at ground height");

    D3DXVECTOR3 forward(2.0f * f.x, 2.0f * f.y, hPlusF - hMinusF);
    D3DXVECTOR3 right(2.0f * r.x, 2.0f * r.y, hPlusR - hMinusR);
    D3DXVec3Normalize(&forward, &forward);
    D3DXVec3Normalize(&right, &right);
    D3DXVECTOR3 up;
    D3DXVec3Cross(&up, &forward, &right);
    rotation._11 = forward.x, rotation._12 = forward.y, rotation._13 = forward.z;
    rotation._21 = right.x, rotation._22 = right.y, rotation._23 = right.z;
    rotation._31 = up.x, rotation._32 = up.y, rotation._33 = up.z;

    object->SetPos(p.x, p.y, h - 0.5f * height);
    // On ground tilted both ways the two axes are not square to each other;
    // only a unit quaternion is a rotation, and only one reads back from a
    // saved game as it was written.
    D3DXQUATERNION turn;
    D3DXQuaternionRotationMatrix(&turn, &rotation);
    D3DXQuaternionNormalize(&turn, &turn);
    object->SetRot(turn);
    if (info) last = {this, groundSerial, p.x, p.y, height, from, turn, h - 0.5f * height};
}

unsigned int RTSGameLevel::LeafIndexOf(const ::Area& area) const {
    if (leavesPerSide == 0) return 0;
    // Areas read from a saved game may lie anywhere: the leaf is kept on the grid.
    const int last = leavesPerSide - 1;
    const int lx = std::min((static_cast<int>(area.X1) + area.X2) / 2 >> log2LeafSize, last);
    const int ly = std::min((static_cast<int>(area.Y1) + area.Y2) / 2 >> log2LeafSize, last);
    return static_cast<unsigned int>(ly * leavesPerSide + lx);
}

uint8_t RTSGameLevel::OwnerMarkFor(const RTSGameObject* object) const {
    // Only the level's manager: the same index of another names another player.
    if (!object || !objectManager || object->GetManager() != objectManager) return kUnknownOwner;
    if (object->player < -1 || object->player >= kUnknownOwner - 1) return kUnknownOwner;
    return static_cast<uint8_t>(object->player + 1);
}

uint8_t RTSGameLevel::TileOwnerMark(size_t tile, int x, int y) const {
    // Exactly the tiles FindTileObject answers with their filed object.
    const RTSGameObject* filed = tileObjects[tile];
    if (!filed || occupancy[tile] != 1) return kUnknownOwner;
    const ::Area& a = filed->Area;
    if (!(a.X1 <= x && x < a.X2 && a.Y1 <= y && y < a.Y2)) return kUnknownOwner;
    return OwnerMarkFor(filed);
}

void RTSGameLevel::RefreshTileOwners(const RTSGameObject* object, const ::Area& area) {
    if (!object || tileOwners.size() != occupancy.size() || tileObjects.size() != occupancy.size()) return;
    const int x2 = std::min<int>(area.X2, mapSize);
    const int y2 = std::min<int>(area.Y2, mapSize);
    for (int y = area.Y1; y < y2; ++y) {
        for (int x = area.X1; x < x2; ++x) {
            const size_t tile = static_cast<size_t>(y) * mapSize + x;
            if (tileObjects[tile] == object) tileOwners[tile] = TileOwnerMark(tile, x, y);
        }
    }
}

void RTSGameLevel::ChangeOccupancy(const ::Area& area, bool occupied, RTSGameObject* object) {
    if (occupancy.empty()) return;
    if (tileObjects.size() != occupancy.size()) tileObjects.assign(occupancy.size(), nullptr);
    if (tileOwners.size() != occupancy.size()) tileOwners.assign(occupancy.size(), kUnknownOwner);
    const int x2 = std::min<int>(area.X2, mapSize);
    const int y2 = std::min<int>(area.Y2, mapSize);
    for (int y = area.Y1; y < y2; ++y) {
        for (int x = area.X1; x < x2; ++x) {
            const size_t tile = static_cast<size_t>(y) * mapSize + x;
            uint16_t& count = occupancy[tile];
            if (object) {
                RTSGameObject*& filed = tileObjects[tile];
                if (occupied)
                    filed = object;
                else if (filed == object)
                    filed = nullptr;
            }
            if (occupied) {
                if (count == std::numeric_limits<uint16_t>::max()) {
                    Logger::OutputLineF("RTSGameLevel::SetAreaOccupiedState : tile (%d,%d) holds too many objects",
                                        x, y);
                } else {
                    ++count;
                }
            } else if (count == 0) {
                Logger::OutputLineF("RTSGameLevel::SetAreaOccupiedState : tile (%d,%d) was not occupied", x, y);
            } else {
                --count;
            }
            tileOwners[tile] = TileOwnerMark(tile, x, y);
        }
    }
}

void RTSGameLevel::SetAreaOccupiedState(RTSGameObject* object, bool occupied) {
    if (object) ChangeOccupancy(object->Area, occupied, object);
}

void RTSGameLevel::SetAreaOccupiedState(::Area& area, bool occupied) { ChangeOccupancy(area, occupied); }

void RTSGameLevel::AddObject(RTSGameObject* object) {
    if (!object) return;
    if (!HasMap()) {
        Logger::OutputLine("RTSGameLevel::AddObject : ERROR - no map loaded");
        return;
    }
    leafObjects[LeafIndexOf(object->Area)].objects.push_back(object);
    ChangeOccupancy(object->Area, true, object);
    AlignObjectToGround(object);
}

void RTSGameLevel::RemoveObject(RTSGameObject* object) {
    if (!object || !HasMap()) return;
    // An object on no leaf never counted on its tiles: taking it off them
    // would free tiles that others still stand on.
    if (leafObjects[LeafIndexOf(object->Area)].RemoveObject(object)) ChangeOccupancy(object->Area, false, object);
}

void RTSGameLevel::ObjectUpdated(RTSGameObject* object, ::Area& oldArea, ::Area& newArea) {
    if (!object) return;
    if (!HasMap()) {
        Logger::OutputLine("RTSGameLevel::ObjectUpdated : ERROR - no map loaded");
        return;
    }
    // An empty old area means the object stood nowhere yet (it was just read
    // from a saved game, or added before it had an area): it is filed once,
    // also when its leaf is the first, without a word about the old leaf.
    const bool wasPlaced = oldArea.X1 < oldArea.X2 && oldArea.Y1 < oldArea.Y2;
    const unsigned int from = LeafIndexOf(oldArea);
    const unsigned int to = LeafIndexOf(newArea);
    if (!wasPlaced) {
        std::vector<RTSGameObject*>& listed = leafObjects[from].objects;
        if (auto it = std::find(listed.begin(), listed.end(), object); it != listed.end()) listed.erase(it);
        leafObjects[to].objects.push_back(object);
    } else if (from != to) {
        leafObjects[from].RemoveObject(object);
        leafObjects[to].objects.push_back(object);
    }
    ChangeOccupancy(oldArea, false, object);
    ChangeOccupancy(newArea, true, object);
    AlignObjectToGround(object);
}

RTSGameObject* RTSGameLevel::FindTileObject(unsigned short x, unsigned short y) {
    if (!HasMap()) return nullptr;
    // A tile counted once, by the object filed on it, is that object's alone.
    if (x < mapSize && y < mapSize && tileObjects.size() == occupancy.size()) {
        const size_t tile = static_cast<size_t>(y) * mapSize + x;
        RTSGameObject* filed = tileObjects[tile];
        if (filed && occupancy[tile] == 1) {
            const ::Area& a = filed->Area;
            if (a.X1 <= x && x < a.X2 && a.Y1 <= y && y < a.Y2) return filed;
        }
    }
    const int lx = x >> log2LeafSize;
    const int ly = y >> log2LeafSize;
    const int last = leavesPerSide - 1;
    for (int bx = std::max(lx - 1, 0); bx <= std::min(lx + 1, last); ++bx) {
        for (int by = std::max(ly - 1, 0); by <= std::min(ly + 1, last); ++by) {
            for (RTSGameObject* object : leafObjects[static_cast<size_t>(by) * leavesPerSide + bx].objects) {
                const ::Area& a = object->Area;
                if (a.X1 <= x && x < a.X2 && a.Y1 <= y && y < a.Y2) return object;
            }
        }
    }
    return nullptr;
}
