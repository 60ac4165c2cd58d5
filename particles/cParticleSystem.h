// One running particle effect, its emitter handle and its particles.
#pragma once

#include "particles/cPEType.h"
#include "platform/d3dx8.h"

#include <string>
#include <vector>

class cParticleEngine;

// The handle a holder writes: where the effect is, and a direction added to
// every new particle. Records are never reused while the engine lives, so a
// handle whose effect has ended never names another effect.
struct cPEEmitter {
    D3DXMATRIX transform;   // new particles start at its translation
    D3DXVECTOR3 direction;  // (0, 0, 0) at creation
};

struct cParticle {
    float age = 0.0f;
    D3DXVECTOR3 position;
    D3DXVECTOR3 direction;
    cPEStep* current = nullptr;  // the key its state is interpolated from
};

// What the engine draws for one particle.
struct sParticle {
    D3DXVECTOR3 position;
    float size;  // half the square's width, world units
    DWORD colour;  // ARGB
};

class cParticleSystem {
public:
    // The most one frame's two batches can draw. A settings file of tiny
    // intervals and endless lives would otherwise grow an effect without
    // bound; births beyond this wait until particles die.
    static constexpr size_t MAX_PARTICLES = 2000;

    cParticleSystem() = default;
    ~cParticleSystem();
    cParticleSystem(const cParticleSystem&) = delete;
    cParticleSystem& operator=(const cParticleSystem&) = delete;

    // Null (logged) when the engine has no type of that name.
    cPEEmitter* Create(const std::string& typeName, cParticleEngine* engine, float scale);
    // True when the system has finished.
    bool Frame(float dt);
    void Add(int count, cPEStep* firstKey);
    void Render();
    void Release();
    int GetParticleCount() const;
    // Maximum corner into first, minimum corner into second.
    void GetAABB(D3DXVECTOR3* first, D3DXVECTOR3* second) const;

    cPEEmitter* GetEmitter() const { return emitter; }

private:
    cPEEmitter* emitter = nullptr;  // storage kept by the engine
    cParticleEngine* engine = nullptr;
    cPEType* type = nullptr;
    // In order of birth; a vector, since every step walks all of them.
    std::vector<cParticle> particles;
    D3DXVECTOR3 boxMax{0, 0, 0};
    D3DXVECTOR3 boxMin{0, 0, 0};
    float scale = 1.0f;
    float gravity = 0.0f;
    std::vector<float> accumulators;  // one per channel
    float age = 0.0f;
};
