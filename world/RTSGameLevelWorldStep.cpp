// The world's fixed steps, the projectiles in flight, area damage and the
// notices that announce a dying object.
#include "engine/Logger.h"
#include "particles/cParticleEngine.h"
#include "world/InGameNotice.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSProjectile.h"

#include <algorithm>
#include <climits>
#include <cmath>

InGameNotice::ObjectDestroyedReceiver InGameNotice::ObjectDestroyed = nullptr;

namespace {

// Starts an "Explosion" effect at a point. Without such an effect type (or
// without an engine) the world goes on unseen.
void StartExplosion(cParticleEngine* engine, float scale, const D3DXVECTOR3& at) {
    cPEEmitter* emitter = engine ? engine->Create("Explosion", scale) : nullptr;
    if (!emitter) return;
    D3DXMatrixTranslation(&emitter->transform, at.x, at.y, at.z);
    emitter->direction = D3DXVECTOR3(0, 0, 0);
}

// Where a dying object's explosion goes: its position raised by half its height.
D3DXVECTOR3 ExplosionPoint(RTSGameObject* object) {
    D3DXVECTOR3 at = object->Pos();
    if (const TypeInfo* info = object->GetTypeInfo()) at.z -= static_cast<float>(info->dimensions.z) / 2.0f;
    return at;
}

// Integer part of a coordinate held to 0 .. limit, so that points far off
// the map (or not numbers at all) bound no loop.
int TileBound(float value, int limit) {
    if (!(value > 0)) return 0;
    if (value >= static_cast<float>(limit)) return limit;
    return static_cast<int>(value);
}

}  // namespace

void RTSGameLevel::Update(float dt) {
    if (objectManager) objectManager->Update(dt);
    if (particleEngine) particleEngine->Frame(dt);

    // A shot that landed or left the map waits on the free list for reuse.
    auto retire = [this](std::list<RTSProjectile*>::iterator it) {
        (*it)->End();
        freeProjectiles.push_back(*it);
        return activeProjectiles.erase(it);
    };
    const float size = static_cast<float>(mapSize);
    for (auto it = activeProjectiles.begin(); it != activeProjectiles.end();) {
        RTSProjectile* projectile = *it;
        projectile->Update(dt);
        D3DXVECTOR3 position = projectile->Pos();
        // The tile is the integer part, so -1 < x < size is on the map.
        bool onMap = position.x > -1.0f && position.x < size && position.y > -1.0f && position.y < size;
        if (!onMap) {
            it = retire(it);
            continue;
        }
        auto tx = static_cast<unsigned short>(static_cast<int>(position.x));
        auto ty = static_cast<unsigned short>(static_cast<int>(position.y));
        float ground = GetHeight(position.x, position.y);
        // z points down: the ground is above the shot when its z is smaller.
        if (ground < position.z || GetTileStatus(tx, ty)) {
            StartExplosion(particleEngine, 0.4f,
                           D3DXVECTOR3(position.x, position.y, std::min(position.z, ground - 1.0f)));
            ApplyDamage(position, projectile->damage);
            it = retire(it);
            continue;
        }
        ++it;
    }
}

void RTSGameLevel::LowFrequencyUpdate() {
    if (objectManager) objectManager->LowFrequencyUpdate();
    for (RTSProjectile* projectile : activeProjectiles) projectile->LowFrequencyUpdate();
    for (RTSPlayer* player : players) player->Think(1);
}

RTSProjectile* RTSGameLevel::GenerateProjectile(const char* fireType, int damage) {
    if (freeProjectiles.empty()) return new RTSProjectile(soundManager, fireType, damage, this);
    RTSProjectile* projectile = freeProjectiles.front();
    freeProjectiles.pop_front();
    projectile->name = fireType ? fireType : "";
    projectile->damage = damage;
    return projectile;
}

void RTSGameLevel::CreateProjectile(D3DXVECTOR3& position, D3DXVECTOR3& velocity, const char* fireType,
                                    int damage) {
    RTSProjectile* projectile = GenerateProjectile(fireType, damage);
    activeProjectiles.insert(
        std::lower_bound(activeProjectiles.begin(), activeProjectiles.end(), projectile, CompProjectile), projectile);
    projectile->SetPos(position);
    D3DXVECTOR3 launch = velocity * 5.0f;
    projectile->SetVelocity(launch);
    projectile->Start();
}

bool RTSGameLevel::CompProjectile(RTSProjectile* a, RTSProjectile* b) { return a->name < b->name; }

void RTSGameLevel::ApplyDamage(D3DXVECTOR3& point, int damage) {
    if (mapSize == 0 || !leafGrid) return;
    const double d = damage;
    const double r2 = std::max(d * 0.01, 0.5);
    const float r = static_cast<float>(std::sqrt(r2));
    const int n = mapSize;
    const int x0 = TileBound(point.x - r, n), y0 = TileBound(point.y - r, n);
    const int x1 = TileBound(point.x + r + 0.5f, n), y1 = TileBound(point.y + r + 0.5f, n);
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            RTSGameObject* object = FindTileObject(static_cast<unsigned short>(x), static_cast<unsigned short>(y));
            if (!object) continue;
            double dx = point.x - x - 0.5, dy = point.y - y - 0.5;
            double d2 = dx * dx + dy * dy;
            if (!(d2 < r2)) continue;
            // D at the point itself, falling with the squared distance to 0 at r.
            long long change = static_cast<long long>(std::trunc((d2 / r2 - 1.0) * d));
            long long health = std::clamp(static_cast<long long>(object->health) + change,
                                          static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX));
            object->SetHealth(static_cast<int>(health));
            if (change < 0) object->time_since_damage = 0;
        }
    }
}

void RTSGameLevel::NotifyGameObjectDestroyed(RTSGameObject* object) {
    if (!object) return;
    // Every player hears of it, whoever owns it.
    for (RTSPlayer* player : players) player->NotifyGameObjectDestroyed(object);
    const TypeInfo* info = object->GetTypeInfo();
    float scale = info ? 0.5f * static_cast<float>(std::max(info->dimensions.x, info->dimensions.y)) : 0.5f;
    StartExplosion(particleEngine, scale, ExplosionPoint(object));
    RemoveObject(object);
    if (gameState && InGameNotice::ObjectDestroyed) InGameNotice::ObjectDestroyed(gameState, object);
}

void RTSGameLevel::NotifyGameObjectSelfDestructed(RTSGameObject* object) {
    if (!object) return;
    NotifyGameObjectDestroyed(object);
    const TypeInfo* info = object->GetTypeInfo();
    int damage = info ? info->self_destruct_damage : 0;
    D3DXVECTOR3 at = object->Pos();
    ApplyDamage(at, damage);
    // Half the blast's radius.
    float scale = 0.5f * static_cast<float>(std::sqrt(std::max(damage * 0.01, 0.5)));
    StartExplosion(particleEngine, scale, ExplosionPoint(object));
}
