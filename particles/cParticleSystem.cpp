#include "particles/cParticleSystem.h"

#include "engine/Logger.h"
#include "particles/cParticleEngine.h"
#include "platform/crt.h"

#include <cmath>


namespace {

D3DXVECTOR3 Origin(const cPEEmitter& emitter) {
    return D3DXVECTOR3(emitter.transform._41, emitter.transform._42, emitter.transform._43);
}

// [-1, 1) from the 15-bit generator.
float Spread(int r) { return 2.0f * (static_cast<float>(r) / 32768.0f - 0.5f); }

// Truncated to an integer and kept to its low 8 bits; out-of-range values
// (from a settings file) are bounded first so the conversion stays defined.
DWORD Channel(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > -2147483520.0f && scaled < 2147483520.0f)) return 0;
    return static_cast<DWORD>(static_cast<int>(scaled)) & 0xFF;
}

}  // namespace

cParticleSystem::~cParticleSystem() { particles.clear(); }

cPEEmitter* cParticleSystem::Create(const std::string& typeName, cParticleEngine* owner, float systemScale) {
    cPEType* found = owner ? owner->GetType(typeName + "\n") : nullptr;
    if (!found) {
        Logger::OutputLineF("Particle Engine: cParticleSystem::Create - cPEType object '%s' not found.",
                            cParticleEngine::LoggedName(typeName).c_str());
        return nullptr;
    }
    engine = owner;
    type = found;
    emitter = engine->NewEmitter();
    scale = systemScale;
    gravity = type->gravity;
    accumulators.assign(type->channelCount, 0.0f);
    age = 0.0f;
    boxMax = boxMin = Origin(*emitter);
    return emitter;
}

bool cParticleSystem::Frame(float dt) {
    if (!type || !emitter) return true;
    age += dt;

    for (int i = 0; i < type->channelCount; ++i) {
        if (!(age <= type->endTimes[i] || type->forEver[i])) continue;
        accumulators[i] += dt;
        // Intervals are at least cPEType::MIN_INTERVAL, so this ends.
        while (accumulators[i] >= type->intervals[i]) {
            Add(1, &type->firstKeys[i]);
            accumulators[i] -= type->intervals[i];
        }
    }

    boxMax = boxMin = Origin(*emitter);
    // Survivors are moved down in place, which keeps their order of birth.
    size_t kept = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        cParticle& p = particles[i];
        p.age += dt;
        const cPEStep state = p.current->GetState(p.age, &p.current);
        if (state.alpha < 0.0f) continue;
        const float move = state.speed * scale * dt;
        p.position.x += p.direction.x * move;
        p.position.y += p.direction.y * move;
        p.position.z += p.direction.z * move;
        // Gravity acts along world +y.
        p.position.y += gravity * p.age * scale * dt;
        boxMax.x = std::fmax(boxMax.x, p.position.x);
        boxMax.y = std::fmax(boxMax.y, p.position.y);
        boxMax.z = std::fmax(boxMax.z, p.position.z);
        boxMin.x = std::fmin(boxMin.x, p.position.x);
        boxMin.y = std::fmin(boxMin.y, p.position.y);
        boxMin.z = std::fmin(boxMin.z, p.position.z);
        if (kept != i) particles[kept] = p;
        ++kept;
    }
    particles.resize(kept);

    return particles.empty() && age > type->longestEndTime && !type->anyForEver;
}

void cParticleSystem::Add(int count, cPEStep* firstKey) {
    for (int n = 0; n < count && particles.size() < MAX_PARTICLES; ++n) {
        const int r1 = rand();
        const int r2 = rand();
        const int r3 = rand();
        cParticle p;
        p.position = Origin(*emitter);
        p.direction = emitter->direction + D3DXVECTOR3(Spread(r3), Spread(r2), Spread(r1)) * 0.001f;
        p.age = 0.0f;
        p.current = firstKey;
        particles.push_back(p);
    }
}

void cParticleSystem::Render() {
    if (!engine) return;
    for (cParticle& p : particles) {
        const bool additive = p.current->additive;
        const cPEStep state = p.current->GetState(p.age, &p.current);
        if (state.alpha < 0.0f) continue;  // outlived its keys; the next Frame removes it
        sParticle record;
        record.position = p.position;
        record.size = state.size * scale;
        record.colour = (Channel(state.alpha) << 24) | (Channel(state.red) << 16) | (Channel(state.green) << 8) |
                        Channel(state.blue);
        if (additive)
            engine->DrawAdditive(record);
        else
            engine->Draw(record);
    }
}

void cParticleSystem::Release() {
    // The emitter record stays with the engine (never reused), so a holder
    // that still has it finds it invalid rather than someone else's.
    emitter = nullptr;
    accumulators.clear();
    particles.clear();
}

int cParticleSystem::GetParticleCount() const { return static_cast<int>(particles.size()); }

void cParticleSystem::GetAABB(D3DXVECTOR3* first, D3DXVECTOR3* second) const {
    if (first) *first = boxMax;
    if (second) *second = boxMin;
}
