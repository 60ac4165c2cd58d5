/*
 * Runs the particle effects and draws them as squares. Create appends a system to systems and
 * enters its emitter in live; Frame steps the systems and removes the finished ones from both, and
 * ReleaseSystem removes one early. Render empties the two batches, lets the systems fill them,
 * then copies them into one vertex and one index buffer, the additive batch first. Init has to run
 * before Render has anything to draw with. Emitter records outlive their effects, so an old handle
 * can still be checked against live.
 */
#include "particles/cParticleEngine.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "engine/RenderStateBlock.h"
#include "platform/crt.h"

#include <cstring>

cParticleEngine::cParticleEngine() = default;

cParticleEngine::~cParticleEngine() {
    Release();
    renderStates.clear();
    textureStageStates.clear();
    alphaRenderStates.clear();
}

void cParticleEngine::Init(D3DClass* display, const char* settingsFile, const char* textureFile) {
    // A second Init starts over; handles from before stay invalid.
    Release();
    d3d = display;

    // Spawn directions come from this thread's generator.
    srand(334);
    ReadSettings(settingsFile);

    renderStates.clear();
    auto rs = [this](std::vector<RenderState>& list, D3DRENDERSTATETYPE type, DWORD value) {
        RenderState state;
        state.type = type;
        state.value = value;
        list.push_back(state);
    };
    // Writing no depth keeps one square from hiding another drawn after it; ONE as the destination
    // factor adds the particle's colour to the picture.
    rs(renderStates, D3DRS_ZWRITEENABLE, FALSE);
    rs(renderStates, D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    rs(renderStates, D3DRS_POINTSPRITEENABLE, FALSE);
    rs(renderStates, D3DRS_POINTSCALEENABLE, FALSE);
    rs(renderStates, D3DRS_LIGHTING, FALSE);
    rs(renderStates, D3DRS_CULLMODE, D3DCULL_NONE);
    rs(renderStates, D3DRS_ALPHABLENDENABLE, TRUE);
    rs(renderStates, D3DRS_ALPHATESTENABLE, TRUE);
    rs(renderStates, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rs(renderStates, D3DRS_DESTBLEND, D3DBLEND_ONE);
    rs(renderStates, D3DRS_BLENDOP, D3DBLENDOP_ADD);
    textureStageStates.clear();
    // SELECTARG2 takes the colour from the vertex alone; the texture counts only through its
    // alpha, multiplied by the vertex alpha.
    textureStageStates.emplace_back(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    textureStageStates.emplace_back(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    textureStageStates.emplace_back(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    textureStageStates.emplace_back(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    textureStageStates.emplace_back(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    textureStageStates.emplace_back(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    alphaRenderStates.clear();
    rs(alphaRenderStates, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    IDirect3DDevice8* device = d3d ? d3d->GetDevice(0) : nullptr;
    if (!device) {
        Logger::OutputLine("Particle Engine: cParticleEngine::Init - no device; effects run but are not drawn.");
        return;
    }
    if (!textureFile || FAILED(D3DXCreateTextureFromFileA(device, textureFile, &texture))) {
        texture = nullptr;
        Logger::OutputLineF("Particle Engine: cParticleEngine::Init - could not create the texture '%s'.",
                            textureFile ? textureFile : "");
    }
    // The buffers have room for two full batches: 1000 squares take 4000 vertices and 6000
    // indices, so two take 8000 and 12000.
    if (FAILED(device->CreateVertexBuffer(BUFFER_VERTICES * STRIDE, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, FVF,
                                          D3DPOOL_DEFAULT, &vertexBuffer))) {
        vertexBuffer = nullptr;
        Logger::OutputLine("Particle Engine: cParticleEngine::Init - could not create the vertex buffer.");
    }
    if (FAILED(device->CreateIndexBuffer(BUFFER_INDICES * sizeof(WORD), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                         D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indexBuffer))) {
        indexBuffer = nullptr;
        Logger::OutputLine("Particle Engine: cParticleEngine::Init - could not create the index buffer.");
    }
    for (Batch* batch : {&alphaBatch, &additiveBatch}) {
        batch->vertices.assign(BATCH_VERTICES, TERRAIN_FVF_VERTEX1{});
        batch->indices.assign(BATCH_INDICES, 0);
    }
}

// Growing a deque at its end moves no element, and no method here erases one, so a pointer handed
// out keeps its address and that address is not reused for a later effect.
cPEEmitter* cParticleEngine::NewEmitter() {
    cPEEmitter& emitter = emitters.emplace_back();
    D3DXMatrixIdentity(&emitter.transform);
    emitter.direction = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return &emitter;
}

cPEEmitter* cParticleEngine::Create(const std::string& typeName, float scale) {
    // The system is built in its list node, which does not move, so the iterator kept in live
    // stays good while other systems come and go.
    cParticleSystem& system = systems.emplace_back();
    cPEEmitter* emitter = system.Create(typeName, this, scale);
    if (emitter)
        live[emitter] = std::prev(systems.end());
    else
        systems.pop_back();
    return emitter;
}

void cParticleEngine::ReleaseSystem(cPEEmitter* emitter) {
    auto found = live.find(emitter);
    // An emitter whose effect has ended is no longer in live, so releasing it again does nothing.
    if (found == live.end()) return;
    found->second->Release();
    systems.erase(found->second);
    live.erase(found);
}

bool cParticleEngine::IsValidEmitter(cPEEmitter* emitter) const {
    return emitter && live.count(emitter) != 0;
}

// types keeps ownership: the pointer is good until the name is stored again or Release runs.
cPEType* cParticleEngine::GetType(const std::string& name) const {
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second.get();
}

void cParticleEngine::StoreType(const std::string& name, std::unique_ptr<cPEType> type) {
    // A later type of the same name replaces the earlier one.
    types[name] = std::move(type);
}

void cParticleEngine::Frame(float dt) {
    IDirect3DDevice8* device = d3d ? d3d->GetDevice(0) : nullptr;
    D3DXMATRIX view;
    // The first two columns of the view matrix hold the camera's right and up axes in world space.
    // Without a device or a transform the previous axes stay in use.
    if (device && SUCCEEDED(device->GetTransform(D3DTS_VIEW, &view))) {
        const D3DXVECTOR3 r(view._11, view._21, view._31);
        const D3DXVECTOR3 u(view._12, view._22, view._32);
        D3DXVec3Normalize(&right, &r);
        D3DXVec3Normalize(&up, &u);
    }
    for (auto it = systems.begin(); it != systems.end();) {
        if (it->Frame(dt)) {
            // The emitter is read and unlisted while the system still exists; erase then yields
            // the next system, so this branch must not advance the iterator itself.
            live.erase(it->GetEmitter());
            it->Release();
            it = systems.erase(it);
        } else {
            ++it;
        }
    }
}

void cParticleEngine::Append(Batch& batch, const sParticle& particle, const D3DXVECTOR3& r, const D3DXVECTOR3& u) {
    // A full batch drops further particles silently; the size test turns particles away while the
    // staging arrays have not been made.
    if (batch.vertexCount >= BATCH_VERTICES || batch.vertices.size() < BATCH_VERTICES) return;
    // The two triangles share corners b and b + 2: the second particle of a batch has b = 4 and
    // the indices 4, 5, 6, 4, 6, 7.
    const WORD b = batch.nextVertex;
    WORD* index = &batch.indices[batch.indexCount];
    index[0] = b;
    index[1] = WORD(b + 1);
    index[2] = WORD(b + 2);
    index[3] = b;
    index[4] = WORD(b + 2);
    index[5] = WORD(b + 3);

    const float h = particle.size;
    const D3DXVECTOR3& p = particle.position;
    const D3DXVECTOR3 corners[4] = {p - h * r - h * u, p - h * r + h * u, p + h * r + h * u, p + h * r - h * u};
    static constexpr float kU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr float kV[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    TERRAIN_FVF_VERTEX1* v = &batch.vertices[batch.writePosition];
    for (int i = 0; i < 4; ++i) v[i] = TERRAIN_FVF_VERTEX1{corners[i].x, corners[i].y, corners[i].z, particle.colour, kU[i], kV[i]};

    batch.writePosition += 4;
    batch.nextVertex = WORD(b + 4);
    batch.vertexCount += 4;
    batch.indexCount = WORD(batch.indexCount + 6);
}

// Uses the axes from the last Frame, not the view set at the time of drawing.
void cParticleEngine::Draw(const sParticle& particle) { Append(alphaBatch, particle, right, up); }

void cParticleEngine::DrawAdditive(const sParticle& particle) { Append(additiveBatch, particle, right, up); }

bool cParticleEngine::Upload(const Batch& batch, UINT firstVertex, UINT firstIndex, DWORD flags) {
    BYTE* data = nullptr;
    if (SUCCEEDED(vertexBuffer->Lock(firstVertex * STRIDE, batch.vertexCount * STRIDE, &data, flags))) {
        std::memcpy(data, batch.vertices.data(), batch.vertexCount * STRIDE);
        vertexBuffer->Unlock();
        if (SUCCEEDED(indexBuffer->Lock(firstIndex * sizeof(WORD), batch.indexCount * sizeof(WORD), &data, flags))) {
            std::memcpy(data, batch.indices.data(), batch.indexCount * sizeof(WORD));
            indexBuffer->Unlock();
            return true;
        }
    }
    // The flag is not reset, so a lock that fails every frame logs one line per engine object.
    if (!lockFailureLogged) {
        Logger::OutputLine("Particle Engine: cParticleEngine::Render - could not lock the buffers; particles not drawn.");
        lockFailureLogged = true;
    }
    return false;
}

void cParticleEngine::Render() {
    // The counts go back to zero before the systems run, even when nothing can be drawn, so one
    // frame's particles do not reach the next.
    for (Batch* batch : {&alphaBatch, &additiveBatch}) {
        batch->writePosition = 0;
        batch->vertexCount = 0;
        batch->indexCount = 0;
        batch->nextVertex = 0;
    }
    IDirect3DDevice8* device = d3d ? d3d->GetDevice(0) : nullptr;
    RenderStateManager* states = d3d ? d3d->GetRenderStateManager(0) : nullptr;
    // Without a device or the buffers that Init could not make there is nothing to draw into.
    if (!device || !states || !vertexBuffer || !indexBuffer) return;

    for (cParticleSystem& system : systems) system.Render();

    device->SetVertexShader(FVF);
    device->SetStreamSource(0, vertexBuffer, STRIDE);
    RenderStateBlock block(states, renderStates, textureStageStates);
    device->SetTexture(0, texture);
    device->SetIndices(indexBuffer, 0);

    const Batch& add = additiveBatch;
    if (add.vertexCount > 0 && Upload(add, 0, 0, D3DLOCK_DISCARD))
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, add.vertexCount, 0, add.indexCount / 3);

    const Batch& alpha = alphaBatch;
    if (alpha.vertexCount > 0) {
        // Changes just the destination factor on top of the shared states, and is popped whether
        // or not the upload succeeds.
        states->PushRenderStateBlock(alphaRenderStates);
        // Behind the additive batch, which this frame's draw still reads; the
        // first write of a frame discards.
        const DWORD flags = add.vertexCount > 0 ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD;
        // With 10 additive and 5 alpha particles the upload goes to vertex 40 and index 60; the
        // draw starts at index 60 with base vertex 40 and makes 10 triangles.
        if (Upload(alpha, add.vertexCount, add.indexCount, flags) && alpha.indexCount > 0) {
            // Its indices count from its own first vertex.
            device->SetIndices(indexBuffer, add.vertexCount);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, alpha.vertexCount, add.indexCount,
                                         alpha.indexCount / 3);
        }
        states->PopRenderStateBlock();
    }
}

// Systems are released before the types are destroyed. The emitter records stay, so old handles
// are merely absent from live and cannot match a later effect. Null buffers make Render draw
// nothing until Init makes new ones, and a second call finds nothing left to release.
void cParticleEngine::Release() {
    if (vertexBuffer) vertexBuffer->Release();
    vertexBuffer = nullptr;
    if (indexBuffer) indexBuffer->Release();
    indexBuffer = nullptr;
    if (texture) texture->Release();
    texture = nullptr;
    for (Batch* batch : {&alphaBatch, &additiveBatch}) *batch = Batch{};
    for (cParticleSystem& system : systems) system.Release();
    systems.clear();
    live.clear();
    types.clear();
}
