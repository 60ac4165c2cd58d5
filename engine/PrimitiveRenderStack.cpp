/*
 * Collects primitives in three vertex buffers per adapter and draws each buffer in a pass of its
 * own. Initialise makes the containers and counters, and OnLostDevice then creates the adapter's
 * buffers and loads its textures. StartFrame locks all three buffers so that vertices can be
 * written, EndFrame unlocks them and marks the frame ready, and the Render methods refuse to run
 * unless it is. Two flags per adapter, open and ready, enforce that order. The batches array lets
 * the three vertex types share the same loops, with the Batch value as index.
 */
#include "engine/PrimitiveRenderStack.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"

namespace {
// Indexed by Batch, so the order must follow the enum.
const char* const kLockFailures[3] = {
    "PrimitiveRenderStack::StartFrame : can't lock 2D VB",
    "PrimitiveRenderStack::StartFrame : can't lock 2D TEXTURED VB",
    "PrimitiveRenderStack::StartFrame : can't lock 3D VB",
};

struct VertexLayout {
    DWORD fvf;
    UINT stride;
};
// Also indexed by Batch. OnLostDevice creates the buffers from this table, while the Render
// methods name their format and stride themselves, so a change to a vertex type has to reach both
// places.
const VertexLayout kLayouts[3] = {
    {PrimitiveRenderStack::FVF2D, sizeof(D3DVertex2D)},
    {PrimitiveRenderStack::FVF2D_TEXTURED, sizeof(D3DVertex2DTextured)},
    {PrimitiveRenderStack::FVF3D, sizeof(D3DVertex3D)},
};
}  // namespace

// ---------------------------------------------------------------------------
// One batch
// ---------------------------------------------------------------------------
PrimitiveRenderStack::DataPerVertexType::~DataPerVertexType() { Release(); }

// Deleting the container releases the buffer of every adapter. A locked buffer is not unlocked
// here, so UnlockBuffers has to run first. Capacity and the state lists are kept, and a second
// call finds nothing to do.
void PrimitiveRenderStack::DataPerVertexType::Release() {
    if (VB) {
        MemLogger::Remove(VB, "PRS::DataPerVertexType.VB");
        delete VB;
        VB = nullptr;
    }
    perAdapter.clear();
}

// With a capacity of 100 this gives front 0, back 99 and 100 free vertices. The data pointer is
// left alone, which lets StartFrame empty a batch it has just locked. Old vertices stay in the
// buffer but are no longer counted, so they are not drawn.
void PrimitiveRenderStack::DataPerVertexType::Empty(unsigned int adapter) {
    PerAdapter& entry = perAdapter[adapter];
    entry.front = 0;
    entry.back = static_cast<WORD>(capacity - 1);
    entry.triangleCount = 0;
    entry.lineCount = 0;
    entry.freeVertices = capacity;
}

// ---------------------------------------------------------------------------
// Set-up and tear-down
// ---------------------------------------------------------------------------
PrimitiveRenderStack::PrimitiveRenderStack() = default;

// Destroy also copes with an object that was never initialised: it has no frames to unlock and no
// containers to delete.
PrimitiveRenderStack::~PrimitiveRenderStack() { Destroy(); }

// The lists are copied into the batch and outlive Destroy, so they can be given before Initialise
// and need not be given again after another one.
void PrimitiveRenderStack::SetStateLists(Batch batch, const std::vector<RenderState>& renderStates,
                                         const std::vector<TextureStageState>& textureStageStates) {
    batches[batch]->renderStates = renderStates;
    batches[batch]->textureStageStates = textureStageStates;
}

bool PrimitiveRenderStack::Initialise(D3DClass* d3dClass, WORD count, WORD capacity2D, WORD capacity3D) {
    // Checked before Destroy, so a call with bad arguments leaves an existing set-up working.
    if (!d3dClass || count == 0 || capacity2D == 0 || capacity3D == 0) {
        Logger::OutputLine("PrimitiveRenderStack::Initialise : invalid parameters passed!");
        return false;
    }
    Destroy();

    // Both 2D batches get the same capacity, counted in vertices and not in primitives.
    const WORD capacities[3] = {capacity2D, capacity2D, capacity3D};
    for (int b = 0; b < 3; ++b) {
        DataPerVertexType& batch = *batches[b];
        batch.Release();
        batch.VB = new MultiAdapterContainer<IDirect3DVertexBuffer8>(count);
        MemLogger::Add("PRS::DataPerVertexType.VB", batch.VB);
        batch.perAdapter.assign(count, DataPerVertexType::PerAdapter{});
        // Empty reads the capacity and writes the per-adapter entries, so both must be in place
        // before the loop below.
        batch.capacity = capacities[b];
        // Empty from the start, so that a first frame without reset draws nothing.
        for (unsigned int a = 0; a < count; ++a) batch.Empty(a);
    }

    d3d = d3dClass;
    adapterCount = count;
    frames.assign(count, FrameFlags{});
    runs.assign(count, TextureRuns{});
    // Textures registered before a re-initialisation get fresh containers, so
    // that they can be loaded again.
    for (auto& container : textures) {
        // Destroy has left null in each slot, so overwriting the pointer loses no container.
        container = new MultiAdapterContainer<IDirect3DTexture8>(count);
        MemLogger::Add("PRS. a MATexture", container);
    }
    initialised = true;
    return true;
}

// Only makes an empty container; the file is opened by LoadTextures. A texture's index is its
// place in the order of adding, so the third name gets index 2. The names and the containers must
// stay the same length, since one index serves both. A name added twice gets two indices.
void PrimitiveRenderStack::AddTexture(const char* fileName) {
    if (!initialised || !fileName) return;
    textureNames.emplace_back(fileName);
    auto* container = new MultiAdapterContainer<IDirect3DTexture8>(adapterCount);
    MemLogger::Add("PRS. a MATexture", container);
    textures.push_back(container);
}

void PrimitiveRenderStack::Destroy() {
    // Unlocking looks up the buffers through the batch containers, so it has to come before they
    // are released.
    for (unsigned int a = 0; a < frames.size(); ++a) UnlockBuffers(a);
    for (DataPerVertexType* batch : batches) {
        batch->Release();
        batch->capacity = 0;
    }
    d3d = nullptr;
    adapterCount = 0;
    for (auto& container : textures) {
        if (!container) continue;
        MemLogger::Remove(container, "PRS. a MATexture");
        delete container;
        // The slot stays as null instead of being erased, because the names are kept and their
        // indices must still match after the next Initialise.
        container = nullptr;
    }
    frames.clear();
    runs.clear();
    initialised = false;
    Logger::OutputLine("PrimitiveRenderStack::Destroy : AOK");
}

// ---------------------------------------------------------------------------
// Device resources
// ---------------------------------------------------------------------------
bool PrimitiveRenderStack::OnLostDevice(unsigned int adapter) {
    if (!initialised || adapter >= adapterCount) {
        Logger::OutputLineF("PrimitiveRenderStack::OnLostDevice : ERROR - adapter %u not initialised", adapter);
        return false;
    }
    // The buffers are replaced: nothing of the adapter's frame survives them.
    UnlockBuffers(adapter);
    // With both flags down the Render methods return false until another StartFrame and EndFrame
    // have completed.
    frames[adapter] = FrameFlags{};
    runs[adapter] = TextureRuns{};

    IDirect3DDevice8* device = d3d->GetDevice(adapter);
    for (int b = 0; b < 3; ++b) {
        DataPerVertexType& batch = *batches[b];
        batch.Empty(adapter);
        // Set does not release what a slot held, so the old buffer has to go first. It also goes
        // when there is no device; PresetBuffer then finds no buffer and the call returns false.
        batch.VB->Release(adapter);
        if (!device) {
            Logger::OutputLine("PrimitiveRenderStack::DataPerVertexType::OnLostDevice : no device present");
            continue;
        }
        // Write-only memory can be very slow to read back, so code that fills the locked buffers
        // should only write to them.
        DWORD usage = D3DUSAGE_WRITEONLY;
        // Starts at 0 so that a failed query counts as hardware processing. A device that
        // processes vertices in software needs its buffers created with the matching usage flag.
        DWORD softwareProcessing = 0;
        device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &softwareProcessing);
        if (softwareProcessing == 1) usage |= D3DUSAGE_SOFTWAREPROCESSING;
        IDirect3DVertexBuffer8* buffer = nullptr;
        // The size is in bytes: 1000 textured vertices of 28 bytes each ask for 28000.
        if (FAILED(device->CreateVertexBuffer(batch.capacity * kLayouts[b].stride, usage, kLayouts[b].fvf,
                                              D3DPOOL_DEFAULT, &buffer)) ||
            !buffer) {
            Logger::OutputLine("PrimitiveRenderStack::DataPerVertexType::OnLostDevice : Failed to create vertex buffer");
            continue;
        }
        MemLogger::Add("PRS::DataPerVertexType.VB data", buffer);
        batch.VB->Set(adapter, buffer);
    }

    if (!PresetBuffer(adapter, BATCH_2D, "PrimitiveRenderStack::OnLostDevice : can't lock 2D VB")) return false;
    if (!PresetBuffer(adapter, BATCH_2D_TEXTURED, "PrimitiveRenderStack::OnLostDevice : can't lock 2D TEXTURED VB"))
        return false;
    if (!LoadTextures(adapter)) {
        Logger::OutputLine("PrimitiveRenderStack::OnLostDevice : can't load textures");
        return false;
    }
    return true;
}

// Fills the fields that are the same for each 2D vertex: depth 0, rhw 1 and, for the textured
// batch, white. StartFrame locks without a discard flag, so these values last from frame to frame
// until something overwrites them. Any batch other than BATCH_2D is written as textured 2D, so
// BATCH_3D must not be passed: its stride is also 28, but the write to rhw would land in nx.
bool PrimitiveRenderStack::PresetBuffer(unsigned int adapter, Batch batch, const char* lockFailure) {
    IDirect3DVertexBuffer8* buffer = batches[batch]->VB->Get(adapter);
    if (!buffer) {
        Logger::OutputLine("PrimitiveRenderStack::OnLostDevice : no VB exists");
        return false;
    }
    BYTE* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, 0)) || !data) {
        Logger::OutputLine(lockFailure);
        return false;
    }
    const WORD capacity = batches[batch]->capacity;
    if (batch == BATCH_2D) {
        auto* vertices = reinterpret_cast<D3DVertex2D*>(data);
        for (WORD i = 0; i < capacity; ++i) {
            vertices[i].z = 0.0f;
            vertices[i].rhw = 1.0f;
        }
    } else {
        auto* vertices = reinterpret_cast<D3DVertex2DTextured*>(data);
        for (WORD i = 0; i < capacity; ++i) {
            vertices[i].z = 0.0f;
            vertices[i].rhw = 1.0f;
            vertices[i].colour = 0xFFFFFFFF;
        }
    }
    buffer->Unlock();
    return true;
}

// A file that cannot be opened is only logged and does not make the call fail; false means there
// is no display manager.
bool PrimitiveRenderStack::LoadTextures(unsigned int adapter) {
    if (!d3d) {
        Logger::OutputLine("PrimitiveRenderStack::LoadTextures : No 3D adapter");
        return false;
    }
    if (textureNames.empty()) return true;
    // An adapter outside the batcher's count (the all-ones value included)
    // only releases: a texture loaded for it would have no slot to live in.
    IDirect3DDevice8* device = adapter < adapterCount ? d3d->GetDevice(adapter) : nullptr;
    for (size_t i = 0; i < textureNames.size(); ++i) {
        MultiAdapterContainer<IDirect3DTexture8>* container = textures[i];
        // Released before loading because Set would overwrite the old pointer. If the load then
        // fails the slot stays empty, GetTexture returns null and the texture indices do not
        // shift.
        if (container) container->Release(adapter);
        const char* name = textureNames[i].c_str();
        IDirect3DTexture8* texture = nullptr;
        if (container && device && SUCCEEDED(D3DXCreateTextureFromFileA(device, name, &texture)) && texture) {
            MemLogger::Add("PrimitiveRenderStack texture", texture);
            Logger::OutputLineF("PrimitiveRenderStack::LoadTextures : loaded '%s'", name);
            container->Set(adapter, texture);
        } else {
            Logger::OutputLineF("PrimitiveRenderStack::LoadTextures : Couldn't open '%s'", name);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------
bool PrimitiveRenderStack::FrameOpen(unsigned int adapter) const {
    return initialised && adapter < adapterCount && frames[adapter].open;
}

bool PrimitiveRenderStack::FrameReady(unsigned int adapter) const {
    return initialised && adapter < adapterCount && frames[adapter].ready;
}

// A non-null data pointer is the mark of a locked buffer. That makes the call harmless when
// nothing is locked, and lets StartFrame use it when only some of the three locks succeeded.
void PrimitiveRenderStack::UnlockBuffers(unsigned int adapter) {
    for (DataPerVertexType* batch : batches) {
        if (adapter >= batch->perAdapter.size()) continue;
        // A reference to the pointer, so that clearing it below changes the stored entry.
        BYTE*& data = batch->perAdapter[adapter].data;
        if (!data) continue;
        if (IDirect3DVertexBuffer8* buffer = batch->VB ? batch->VB->Get(adapter) : nullptr) buffer->Unlock();
        data = nullptr;
    }
}

// Without reset the counters and texture runs of the previous frame stay, and since the lock keeps
// the buffer's contents, new primitives are added to the old ones. A failed start leaves the ready
// flag alone, so a frame finished earlier can still be drawn.
bool PrimitiveRenderStack::StartFrame(unsigned int adapter, bool reset) {
    if (!initialised || adapter >= adapterCount) return false;
    if (frames[adapter].open) {
        Logger::OutputLine("PrimitiveRenderStack::StartFrame : already been called");
        return false;
    }
    for (int b = 0; b < 3; ++b) {
        IDirect3DVertexBuffer8* buffer = batches[b]->VB->Get(adapter);
        BYTE* data = nullptr;
        // If the third lock fails, the first two buffers are already locked and are unlocked again
        // below.
        if (!buffer || FAILED(buffer->Lock(0, 0, &data, 0)) || !data) {
            Logger::OutputLine(buffer ? kLockFailures[b] : "PrimitiveRenderStack::StartFrame : no VB to lock");
            // Leave no buffer locked behind a frame that did not open.
            UnlockBuffers(adapter);
            return false;
        }
        batches[b]->perAdapter[adapter].data = data;
    }
    frames[adapter].open = true;
    frames[adapter].ready = false;
    if (reset) {
        for (DataPerVertexType* batch : batches) batch->Empty(adapter);
        runs[adapter] = TextureRuns{};
    }
    return true;
}

// The frame stays ready until the next successful StartFrame, so one frame can be rendered several
// times. A call without an open frame changes nothing.
void PrimitiveRenderStack::EndFrame(unsigned int adapter) {
    if (!FrameOpen(adapter)) return;
    UnlockBuffers(adapter);
    frames[adapter].open = false;
    frames[adapter].ready = true;
}

// Runs are kept in call order and are not merged: choosing texture 2 twice gives two runs.
// StartFrame with reset clears them, so select after it. A bad index is logged and leaves the
// current run in use.
void PrimitiveRenderStack::SelectTexture(unsigned int adapter, int textureIndex) {
    if (!initialised || adapter >= adapterCount) return;
    if (textureIndex < 0 || static_cast<size_t>(textureIndex) >= textureNames.size()) {
        Logger::OutputLineF("PrimitiveRenderStack::SelectTexture : ERROR - texture index %d out of range (%u textures)",
                            textureIndex, static_cast<unsigned>(textureNames.size()));
        return;
    }
    runs[adapter].textures.push_back(textureIndex);
    runs[adapter].triangleCounts.push_back(0);
}

// ---------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------
IDirect3DDevice8* PrimitiveRenderStack::BeginPass(unsigned int adapter, Batch batch, DWORD fvf, UINT stride,
                                                  const char* shaderFailure, const char* streamFailure) {
    // Callers must have checked FrameReady, which ensures that d3d is set and the adapter index is
    // in range. In Direct3D 8 a vertex format code given to SetVertexShader selects the
    // fixed-function pipeline.
    IDirect3DDevice8* device = d3d->GetDevice(adapter);
    if (!device || FAILED(device->SetVertexShader(fvf))) {
        Logger::OutputLine(shaderFailure);
        return nullptr;
    }
    IDirect3DVertexBuffer8* buffer = batches[batch]->VB->Get(adapter);
    if (!buffer || FAILED(device->SetStreamSource(0, buffer, stride))) {
        Logger::OutputLine(streamFailure);
        return nullptr;
    }
    // The states are pushed after the last step that can fail, so a null return leaves nothing to
    // pop.
    if (RenderStateManager* states = d3d->GetRenderStateManager(adapter)) {
        states->PushRenderStateBlock(batches[batch]->renderStates);
        states->PushTextureStageStateBlock(batches[batch]->textureStageStates);
    }
    return device;
}

// Call it exactly once for each BeginPass that returned a device, or the state stacks lose their
// balance. The null test mirrors the one made when pushing.
void PrimitiveRenderStack::EndPass(unsigned int adapter) {
    if (RenderStateManager* states = d3d->GetRenderStateManager(adapter)) {
        states->PopRenderStateBlock();
        states->PopTextureStageStateBlock();
    }
}

bool PrimitiveRenderStack::Render2D(unsigned int adapter) {
    if (!FrameReady(adapter)) return false;
    IDirect3DDevice8* device =
        BeginPass(adapter, BATCH_2D, FVF2D, sizeof(D3DVertex2D), "PrimitiveRenderStack::Render2D : couldn't set VShader",
                  "PrimitiveRenderStack::Render2D : couldn't set stream");
    if (!device) return false;
    const DataPerVertexType::PerAdapter& entry = data2D.perAdapter[adapter];
    // Lines fill the buffer from its end, so they start just after the next free vertex. With a
    // capacity of 100 and two lines, their four vertices are 96 to 99, back is 95 and the draw
    // starts at 96. A failed draw is logged, but the pass still ends and returns true.
    if (entry.lineCount > 0 &&
        FAILED(device->DrawPrimitive(D3DPT_LINELIST, static_cast<WORD>(entry.back + 1), entry.lineCount)))
        Logger::OutputLineF("PrimitiveRenderStack::Render2D(%d) : DrawPrimitive failed for Lines",
                            static_cast<int>(adapter));
    if (entry.triangleCount > 0 && FAILED(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, entry.triangleCount)))
        Logger::OutputLineF("PrimitiveRenderStack::Render2D(%d) : DrawPrimitive failed for Triangles",
                            static_cast<int>(adapter));
    EndPass(adapter);
    return true;
}

bool PrimitiveRenderStack::Render2DTextured(unsigned int adapter) {
    if (!FrameReady(adapter)) return false;
    IDirect3DDevice8* device = BeginPass(adapter, BATCH_2D_TEXTURED, FVF2D_TEXTURED, sizeof(D3DVertex2DTextured),
                                         "PrimitiveRenderStack::Render2DTextured : couldn't set VShader",
                                         "PrimitiveRenderStack::Render2DTextured : couldn't set stream");
    if (!device) return false;
    const TextureRuns& adapterRuns = runs[adapter];
    // The runs lie one after another from vertex 0, so the start is the sum of the runs before.
    // Runs of 2, 0 and 4 triangles draw from vertex 0, not at all, and from vertex 6.
    UINT start = 0;
    for (size_t r = 0; r < adapterRuns.textures.size(); ++r) {
        const int count = adapterRuns.triangleCounts[r];
        if (count <= 0) continue;
        // A texture that failed to load comes back as null, which clears stage 0 so that the run
        // is not drawn with the previous run's texture.
        device->SetTexture(0, GetTexture(adapterRuns.textures[r], adapter));
        device->DrawPrimitive(D3DPT_TRIANGLELIST, start, count);
        start += 3 * count;
    }
    EndPass(adapter);
    return true;
}

bool PrimitiveRenderStack::Render3D(unsigned int adapter, const D3DLIGHT8* light) {
    if (!FrameReady(adapter)) return false;
    IDirect3DDevice8* device =
        BeginPass(adapter, BATCH_3D, FVF3D, sizeof(D3DVertex3D), "PrimitiveRenderStack::Render3D : couldn't set VShader",
                  "PrimitiveRenderStack::Render3D : couldn't set stream");
    if (!device) return false;
    // The vertices are already in world space, so the pass runs under an identity world matrix and
    // puts the caller's back at the end.
    D3DMATRIX saved{};
    device->GetTransform(D3DTS_WORLD, &saved);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    // Without a light the device's light 0 stays as it is.
    if (light) {
        device->SetLight(0, light);
        device->LightEnable(0, TRUE);
    }
    const DataPerVertexType::PerAdapter& entry = data3D.perAdapter[adapter];
    if (entry.triangleCount > 0 && FAILED(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, entry.triangleCount)))
        Logger::OutputLine("PrimitiveRenderStack::Render3D : DrawPrimitive failed for Triangles");
    // The same start as in Render2D: the vertex after back, counted in vertices, while lineCount
    // counts primitives.
    if (entry.lineCount > 0 &&
        FAILED(device->DrawPrimitive(D3DPT_LINELIST, static_cast<WORD>(entry.back + 1), entry.lineCount)))
        Logger::OutputLine("PrimitiveRenderStack::Render3D : DrawPrimitive failed for Lines");
    EndPass(adapter);
    device->SetTransform(D3DTS_WORLD, &saved);
    return true;
}

// ---------------------------------------------------------------------------
// Read-only views
// ---------------------------------------------------------------------------
IDirect3DTexture8* PrimitiveRenderStack::GetTexture(int textureIndex, unsigned int adapter) const {
    // Null covers a bad index, a container dropped by Destroy, an adapter out of range and a
    // texture not loaded. No reference is added, so the caller must not release the result.
    if (textureIndex < 0 || static_cast<size_t>(textureIndex) >= textures.size()) return nullptr;
    const MultiAdapterContainer<IDirect3DTexture8>* container = textures[textureIndex];
    return container ? container->Get(adapter) : nullptr;
}

// Runs without triangles are counted too, so this can exceed the number of draw calls in
// Render2DTextured.
size_t PrimitiveRenderStack::GetTextureRunCount(unsigned int adapter) const {
    return adapter < runs.size() ? runs[adapter].textures.size() : 0;
}
