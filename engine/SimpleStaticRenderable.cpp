/*
 * Draws scenery in batches: the manager owns the objects, grouped by type with one texture per
 * type, and copies the chosen ones into a shared vertex and index buffer per adapter. OnLostDevice
 * makes those buffers and must have succeeded for an adapter before Render can draw on it. AddType
 * comes before RegisterObject and AddToRenderSet, because a type's number is its place in the
 * order of AddType calls. For a new selection, ClearRenderSets empties the sets, AddToRenderSet
 * fills them and Render draws them. Render leaves the sets as they are, so one selection can serve
 * several adapters.
 */
#include "engine/SimpleStaticRenderable.h"

#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "engine/RenderStateBlock.h"
#include "platform/crt.h"

#include <algorithm>
#include <cstring>

SimpleStaticRenderable::SimpleStaticRenderable(const D3DXVECTOR3& /*position*/, float p1, float p2, float p3,
                                               int objectType)
    : param1(p1), param2(p2), param3(p3), type(objectType) {}

// The caller must have room for the object's full counts at both pointers. The source indices
// count from the object's own first vertex, so baseVertex, the number of vertices already in the
// batch, moves them to where the copy lands: with 8 vertices ahead of it, index 3 is written as
// 11. The sum stays within 16 bits because a batch holds at most VBSize vertices.
void SimpleStaticRenderable::CopyData(SIMPLE_STATIC_RENDERABLE_VERTEX* vertices, WORD* indices, int baseVertex) {
    const int nv = GetNumVertices();
    const int ni = GetNumIndices();
    if (nv > 0) std::memcpy(vertices, GetVertexData(), sizeof(SIMPLE_STATIC_RENDERABLE_VERTEX) * size_t(nv));
    const WORD* source = GetIndexData();
    for (int i = 0; i < ni; ++i) indices[i] = WORD(source[i] + baseVertex);
}

namespace {
RenderState MakeState(D3DRENDERSTATETYPE type, DWORD value) {
    RenderState state;
    state.type = type;
    state.value = value;
    return state;
}
}  // namespace

// A negative count becomes 0 before the unsigned casts, which would otherwise turn it into a huge
// slot count. The containers read adapterCount, so it must stay declared ahead of them in the
// class. In the state list, the alpha test with reference 255 and GREATEREQUAL passes only pixels
// whose alpha, diffuse times texture, is full.
SimpleStaticRenderableManager::SimpleStaticRenderableManager(D3DClass* display, int count)
    : d3d(display),
      adapterCount(std::max(count, 0)),
      vertexBuffers(unsigned(adapterCount)),
      indexBuffers(unsigned(adapterCount)),
      renderStates{MakeState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
                   MakeState(D3DRS_LIGHTING, TRUE),
                   MakeState(D3DRS_ALPHABLENDENABLE, TRUE),
                   MakeState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                   MakeState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
                   MakeState(D3DRS_CULLMODE, D3DCULL_NONE),
                   MakeState(D3DRS_ALPHATESTENABLE, TRUE),
                   MakeState(D3DRS_ALPHAREF, 255),
                   MakeState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL)},
      textureStageStates{{0, D3DTSS_MINFILTER, D3DTEXF_LINEAR},   {0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
                         {0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR},   {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                         {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},    {0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE},
                         {0, D3DTSS_COLOROP, D3DTOP_MODULATE},    {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
                         {0, D3DTSS_COLORARG2, D3DTA_TEXTURE}} {}

SimpleStaticRenderableManager::~SimpleStaticRenderableManager() {
    for (size_t t = 0; t < types.size(); ++t) {
        TypeData* data = types[t];
        Logger::OutputLineF(
            "SimpleStaticRenderableManager::~SimpleStaticRenderableManager : %d SimpleStaticRenderables of type %d to destroy",
            int(data->objects.size()), int(t));
        // Deletes what RegisterObject took over. The render sets hold borrowed pointers to objects
        // and are dropped with their TypeData, whose container also releases the type's textures.
        for (SimpleStaticRenderable* object : data->objects) delete object;
        delete data;
    }
    types.clear();
    indexBuffers.Release(MultiAdapterContainer<IDirect3DIndexBuffer8>::ALL_ADAPTERS);
    vertexBuffers.Release(MultiAdapterContainer<IDirect3DVertexBuffer8>::ALL_ADAPTERS);
}

// Makes the adapter's two buffers anew; they live in the default pool, which does not survive a
// device reset. The textures from AddType are in the managed pool and are not reloaded here. If
// the vertex buffer fails, the index buffer is not tried.
void SimpleStaticRenderableManager::OnLostDevice(unsigned int adapter) {
    if (adapter >= unsigned(adapterCount)) return;
    IDirect3DDevice8* device = d3d ? d3d->GetDevice(adapter) : nullptr;
    if (!device) {
        Logger::OutputLine("SimpleStaticRenderableManager::OnLostDevice : Failed to create vertex buffer");
        return;
    }
    // Starts at 0, so a failed query counts as hardware vertex processing.
    DWORD software = 0;
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &software);
    const DWORD usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | (software == 1 ? D3DUSAGE_SOFTWAREPROCESSING : 0);

    IDirect3DVertexBuffer8* vb = nullptr;
    if (FAILED(device->CreateVertexBuffer(VBSize * sizeof(SIMPLE_STATIC_RENDERABLE_VERTEX), usage,
                                          SIMPLE_STATIC_RENDERABLE_VERTEX::FVF, D3DPOOL_DEFAULT, &vb))) {
        Logger::OutputLine("SimpleStaticRenderableManager::OnLostDevice : Failed to create vertex buffer");
        return;
    }
    // Registered like every resource put in a container, which unregisters
    // what it releases.
    MemLogger::Add("SimpleStaticRenderableManager.VB", vb);
    // Set does not release what the slot held, so the old buffer has to go first or its reference
    // would leak.
    vertexBuffers.Release(adapter);
    vertexBuffers.Set(adapter, vb);

    IDirect3DIndexBuffer8* ib = nullptr;
    if (FAILED(device->CreateIndexBuffer(IBSize * sizeof(WORD), usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib))) {
        Logger::OutputLine("SimpleStaticRenderableManager::OnLostDevice : Failed to create index buffer");
        return;
    }
    MemLogger::Add("SimpleStaticRenderableManager.IB", ib);
    indexBuffers.Release(adapter);
    indexBuffers.Set(adapter, ib);
}

// The type is added even when its texture fails on some or all adapters. Its slot then stays null,
// and the numbers of the types added later still match the order of the calls.
void SimpleStaticRenderableManager::AddType(const char* textureFile) {
    auto* data = new TypeData(unsigned(adapterCount));
    for (int a = 0; a < adapterCount; ++a) {
        IDirect3DDevice8* device = d3d ? d3d->GetDevice(unsigned(a)) : nullptr;
        IDirect3DTexture8* texture = nullptr;
        if (!device || !textureFile || !platform::IsSafeGamePath(textureFile) ||
            FAILED(D3DXCreateTextureFromFileExA(device, textureFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &texture))) {
            Logger::OutputLine("SimpleStaticRenderableManager::AddType : could not create texture");
            continue;
        }
        MemLogger::Add("SimpleStaticRenderableManager texture", texture);
        data->texture.Set(unsigned(a), texture);
    }
    types.push_back(data);
}

// The type argument alone picks the owning list, while AddToRenderSet goes by the object's own
// type field. After a false return the caller still owns the object. Register an object once only,
// since the destructor deletes every entry.
bool SimpleStaticRenderableManager::RegisterObject(SimpleStaticRenderable* object, int type) {
    if (!object || type < 0 || size_t(type) >= types.size()) {
        Logger::OutputLine("SimpleStaticRenderableManager::RegisterObject : invalid type");
        return false;
    }
    types[size_t(type)]->objects.push_back(object);
    return true;
}

void SimpleStaticRenderableManager::ClearRenderSets() {
    for (TypeData* data : types) data->renderSet.clear();
}

// Does not check for duplicates: an object added twice is drawn twice.
void SimpleStaticRenderableManager::AddToRenderSet(SimpleStaticRenderable* object) {
    if (!object || object->type < 0 || size_t(object->type) >= types.size()) {
        Logger::OutputLine("SimpleStaticRenderableManager::AddToRenderSet : invalid type");
        return;
    }
    types[size_t(object->type)]->renderSet.push_back(object);
}

void SimpleStaticRenderableManager::Render(unsigned int adapter) {
    IDirect3DDevice8* device = d3d && adapter < unsigned(adapterCount) ? d3d->GetDevice(adapter) : nullptr;
    RenderStateManager* states = device ? d3d->GetRenderStateManager(adapter) : nullptr;
    IDirect3DVertexBuffer8* vb = vertexBuffers.Get(adapter);
    IDirect3DIndexBuffer8* ib = indexBuffers.Get(adapter);
    // Buffers that could not be made leave nothing to draw into.
    if (!states || !vb || !ib) {
        // Logged once in the manager's lifetime, since Render would otherwise repeat the line on
        // every call.
        if (!missingBuffersLogged)
            Logger::OutputLine("SimpleStaticRenderableManager::Render : no device or buffers, scenery not drawn");
        missingBuffersLogged = true;
        return;
    }
    if (FAILED(device->SetVertexShader(SIMPLE_STATIC_RENDERABLE_VERTEX::FVF))) {
        Logger::OutputLine("SimpleStaticRenderableManager::Render : SetVertexShader FAILED");
        return;
    }
    if (FAILED(device->SetStreamSource(0, vb, sizeof(SIMPLE_STATIC_RENDERABLE_VERTEX)))) {
        Logger::OutputLine("SimpleStaticRenderableManager::Render : SetStreamSource FAILED");
        return;
    }
    // The base vertex is 0 for every draw, which is why CopyData writes indices already shifted.
    if (FAILED(device->SetIndices(ib, 0))) {
        Logger::OutputLine("SimpleStaticRenderableManager::Render : SetIndices FAILED");
        return;
    }
    // Stays in scope through the loop, so the states are popped after the last type and also when
    // a failed lock breaks out.
    RenderStateBlock block(states, renderStates, textureStageStates);
    for (size_t t = 0; t < types.size(); ++t) {
        if (types[t]->renderSet.empty()) continue;
        if (!RenderType(device, vb, ib, adapter, *types[t])) break;
    }
}

// Fills and draws the shared buffers as often as the set needs. With objects of 8 vertices and 12
// indices, 200 fill both buffers exactly (1600 and 2400), so a set of 300 takes two draws, of 200
// and 100.
bool SimpleStaticRenderableManager::RenderType(IDirect3DDevice8* device, IDirect3DVertexBuffer8* vb,
                                               IDirect3DIndexBuffer8* ib, unsigned int adapter, TypeData& data) {
    // A null texture is set too, so the previous type's texture does not carry over.
    device->SetTexture(0, data.texture.Get(adapter));
    const std::vector<SimpleStaticRenderable*>& set = data.renderSet;
    size_t next = 0;
    while (next < set.size()) {
        BYTE* vertexBytes = nullptr;
        // DISCARD hands back fresh memory, so an earlier draw can still read its own data while
        // the next batch is written.
        if (FAILED(vb->Lock(0, VBSize * sizeof(SIMPLE_STATIC_RENDERABLE_VERTEX), &vertexBytes, D3DLOCK_DISCARD))) {
            Logger::OutputLine("SimpleStaticRenderableManager::Render : VertexBuffer lock FAILED");
            return false;
        }
        BYTE* indexBytes = nullptr;
        if (FAILED(ib->Lock(0, IBSize * sizeof(WORD), &indexBytes, D3DLOCK_DISCARD))) {
            vb->Unlock();
            return false;
        }
        auto* vertices = reinterpret_cast<SIMPLE_STATIC_RENDERABLE_VERTEX*>(vertexBytes);
        auto* indices = reinterpret_cast<WORD*>(indexBytes);
        // Objects go in while they fit, each by its own counts, so a batch
        // never runs past the buffers and holds as many as the sizes allow.
        int usedVertices = 0, usedIndices = 0;
        while (next < set.size()) {
            SimpleStaticRenderable* object = set[next];
            const int nv = object->GetNumVertices();
            const int ni = object->GetNumIndices();
            // Objects larger than an empty buffer must be skipped here: they would never fit, and
            // the outer loop would not end.
            if (nv <= 0 || ni <= 0 || nv > VBSize || ni > IBSize) {
                if (!data.badObjectLogged)
                    Logger::OutputLineF(
                        "SimpleStaticRenderableManager::Render : an object of %d vertices and %d indices is not drawn",
                        nv, ni);
                data.badObjectLogged = true;
                ++next;
                continue;
            }
            // Leaves next on this object, so it opens the following batch.
            if (usedVertices + nv > VBSize || usedIndices + ni > IBSize) break;
            object->CopyData(vertices + usedVertices, indices + usedIndices, usedVertices);
            usedVertices += nv;
            usedIndices += ni;
            ++next;
        }
        // Both buffers must be unlocked before the draw reads them.
        vb->Unlock();
        ib->Unlock();
        // A batch is empty when all the objects left in the set were skipped.
        if (usedVertices > 0)
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(usedVertices), 0, UINT(usedIndices / 3));
    }
    return true;
}
