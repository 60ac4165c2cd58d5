// The particle effects of a mission: the types read from the particle
// settings file, the running effects, and their drawing as camera-facing
// squares in an additive and an alpha-blended batch. Effects are stepped in
// the world's fixed steps (Frame) and drawn once per drawn frame (Render).
#pragma once

#include "engine/RenderStateManager.h"
#include "engine/terrain/TerrainChunkData.h"
#include "particles/cPEType.h"
#include "particles/cParticleSystem.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class D3DClass;

class cParticleEngine {
public:
    static constexpr UINT BATCH_VERTICES = 4000;  // 1000 particles per batch and frame
    static constexpr UINT BATCH_INDICES = 12000;
    static constexpr UINT BUFFER_VERTICES = 8000;
    static constexpr UINT BUFFER_INDICES = 12000;
    static constexpr DWORD FVF = TERRAIN_FVF;  // 0x142
    static constexpr UINT STRIDE = sizeof(TERRAIN_FVF_VERTEX1);

    cParticleEngine();
    ~cParticleEngine();
    cParticleEngine(const cParticleEngine&) = delete;
    cParticleEngine& operator=(const cParticleEngine&) = delete;

    // Reads the settings file, then makes the texture, buffers, staging
    // arrays and state lists on adapter 0. Without a device the types are
    // still read, and nothing is drawn.
    void Init(D3DClass* d3d, const char* settingsFile, const char* textureFile);

    // Starts an effect; null when there is no type of that name.
    cPEEmitter* Create(const std::string& typeName, float scale);
    void ReleaseSystem(cPEEmitter* emitter);
    bool IsValidEmitter(cPEEmitter* emitter) const;
    void Frame(float dt);
    void Render();
    void Draw(const sParticle& particle);
    void DrawAdditive(const sParticle& particle);
    // The type stored under exactly this name, its line break included.
    cPEType* GetType(const std::string& name) const;
    void Release();

    // For diagnostics and tests.
    const std::list<cParticleSystem>& GetSystems() const { return systems; }
    size_t GetTypeCount() const { return types.size(); }
    const D3DXVECTOR3& GetRight() const { return right; }
    const D3DXVECTOR3& GetUp() const { return up; }

private:
    friend class cParticleSystem;

    struct Batch {
        std::vector<TERRAIN_FVF_VERTEX1> vertices;
        std::vector<WORD> indices;
        UINT writePosition = 0;  // next vertex slot in the staging array
        UINT vertexCount = 0;
        WORD indexCount = 0;
        WORD nextVertex = 0;
    };

    // A name as the log shows it: files can make names of any length, and
    // the 1024-character log line would lose what follows them.
    static std::string LoggedName(const std::string& name);
    // A fresh emitter record at an address no earlier effect had.
    cPEEmitter* NewEmitter();
    void ReadSettings(const char* settingsFile);
    void StoreType(const std::string& name, std::unique_ptr<cPEType> type);
    static void Append(Batch& batch, const sParticle& particle, const D3DXVECTOR3& right, const D3DXVECTOR3& up);
    // Copies a batch into the buffers behind what is already there.
    bool Upload(const Batch& batch, UINT firstVertex, UINT firstIndex, DWORD flags);

    std::map<std::string, std::unique_ptr<cPEType>> types;
    D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    D3DXVECTOR3 right{1.0f, 0.0f, 0.0f};
    std::list<cParticleSystem> systems;  // in order of creation
    D3DClass* d3d = nullptr;
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    Batch alphaBatch;
    Batch additiveBatch;
    std::vector<RenderState> renderStates;
    std::vector<TextureStageState> textureStageStates;
    std::vector<RenderState> alphaRenderStates;
    IDirect3DTexture8* texture = nullptr;
    // Every emitter handed out, kept until the engine goes.
    std::deque<cPEEmitter> emitters;
    // The running system of each live emitter: holders ask for every shot in
    // every step, so the lookup must not walk the list.
    std::unordered_map<const cPEEmitter*, std::list<cParticleSystem>::iterator> live;
    bool lockFailureLogged = false;
};
