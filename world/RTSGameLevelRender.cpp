// Terrain and water drawing, and the terrain chunk pool.
#include "world/RTSGameLevel.h"

#include "engine/Camera.h"
#include "engine/D3DClass.h"
#include "engine/Logger.h"
#include "engine/RenderStateBlock.h"
#include "engine/SimpleStaticRenderable.h"
#include "engine/terrain/QuadTree.h"
#include "world/RTSGameObject.h"

#include <algorithm>

namespace {

// The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127, while 1.2 gives 306 and is
// held at 255. The clamp comes before the cast because a float outside the byte's range has no
// defined conversion.
BYTE ColourByte(float value) {
    // Clamped at both ends: a negative light must not wrap to bright.
    return static_cast<BYTE>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

}  // namespace

// Draws in a fixed order: terrain, then the objects of the visible leaves, then the static
// renderables gathered on the way. triangles and chunksBuilt are added to and not reset here, so
// the caller sets their starting values.
void RTSGameLevel::Render(Camera* camera, unsigned int adapter, int& triangles, int& chunksBuilt) {
    IDirect3DDevice8* device = d3d ? d3d->GetDevice(adapter) : nullptr;
    RenderStateManager* states = d3d ? d3d->GetRenderStateManager(adapter) : nullptr;
    if (!device || !states) {
        Logger::OutputLine("RTSGameLevel::Render : no device");
        return;
    }
    IDirect3DVertexBuffer8* vb = vertexBuffers ? vertexBuffers->Get(adapter) : nullptr;
    IDirect3DIndexBuffer8* ib = indexBuffers ? indexBuffers->Get(adapter) : nullptr;
    if (!vb || !ib || !leafGrid || !root || !camera) {
        Logger::OutputLine("RTSGameLevel::Render : not ready to render");
        return;
    }
    if (FAILED(device->SetVertexShader(FVF))) {
        Logger::OutputLine("RTSGameLevel::Render : couldn't set VShader");
        return;
    }
    if (FAILED(device->SetStreamSource(0, vb, VERTEX_STRIDE))) {
        Logger::OutputLine("RTSGameLevel::Render : couldn't set stream");
        return;
    }
    // The base vertex is 0, so the indices must count from the start of the vertex buffer that all
    // chunks share.
    if (FAILED(device->SetIndices(ib, 0))) {
        Logger::OutputLine("RTSGameLevel::Render : couldn't set indices");
        return;
    }

    // The kept light turns white in its specular only after it was set, so
    // that colour shows from the second frame on.
    device->SetLight(0, &light);
    light.Specular.r = light.Specular.g = light.Specular.b = 1.0f;
    device->LightEnable(0, TRUE);

    device->SetTransform(D3DTS_WORLD, &terrainMatrix);
    // Stage 1 reads the colour map once across the map, v flipped:
    // (u, v) -> (u / N, 1 - v / N).
    const float inverse = 1.0f / mapSize;
    D3DXMATRIX colourMapMatrix;
    D3DXMatrixScaling(&colourMapMatrix, inverse, -inverse, inverse);
    colourMapMatrix._42 = 1.0f;
    device->SetTransform(D3DTS_TEXTURE1, &colourMapMatrix);

    // Both lists outlive the call. copiedLeaves is only appended to below, so without the clear it
    // would still name leaves of the last frame.
    visibleLeaves.clear();
    copiedLeaves.clear();
    if (staticRenderables) staticRenderables->ClearRenderSets();
    root->TestVisibility(camera, &terrainMatrix, 0.0f, &visibleLeaves, vertexSpacing);
    // The terrain is always drawn at full detail.
    for (QuadTreeLeaf* leaf : visibleLeaves) leaf->LOD = 0;
    // Chunks of leaves gone out of sight go back to the pool before this
    // frame hands any out, so that on a map with more leaves than chunks a
    // leaf is drawn in the frame it comes into view.
    ReleaseNonvisibleTerrainChunks();

    BYTE* data = nullptr;
    // Discarding gives up the buffer's old contents, so the chunk of each leaf to be drawn is
    // copied anew in every frame.
    if (FAILED(vb->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data) {
        Logger::OutputLine("RTSGameLevel::Render : couldn't lock VB");
        return;
    }
    auto* vertices = reinterpret_cast<TERRAIN_FVF_VERTEX1*>(data);
    unsigned int vertexCount = 0;
    for (QuadTreeLeaf* leaf : visibleLeaves) {
        // The last level is not drawn: with LOD at 0, this skips a leaf that has a single level.
        if (leaf->LOD + 1 >= leaf->LOD_Levels) continue;
        TerrainChunkData* chunk = LeafChunk(leaf, chunksBuilt);
        // No chunk means that the pool ran dry or the build failed. The leaf then shows no ground,
        // but its objects are still drawn, as that loop walks visibleLeaves.
        if (!chunk) continue;
        // A chunk of size 16 has 17 vertices a side at LOD 0 and 9 at LOD 1. The test below asks
        // for twice the square, 578 at LOD 0, before anything is copied. The first leaf that does
        // not fit ends the copying for this frame.
        const unsigned int n = (chunk->size >> leaf->LOD) + 1;
        if (vertexCount + 2 * n * n > vbSize) {
            Logger::OutputLineF("RTSGameLevel::Render : V=%u. Buffer full.", vertexCount);
            break;
        }
        const unsigned int copied =
            chunk->CopyVertexData(vertices, vertexCount, leaf->LOD, true, static_cast<int>(camera->cameraNumber));
        // A leaf that gave no vertices stays out of copiedLeaves, so no indices are asked of its
        // chunk.
        if (copied == 0) continue;
        vertexCount += copied;
        copiedLeaves.push_back(leaf);
    }
    // The buffer has to be unlocked before the draw calls that read it.
    vb->Unlock();
    device->SetTexture(1, colourMap ? colourMap->Get(adapter) : nullptr);

    // Only the leaves copied this frame: the others' chunks would add a base
    // vertex from an earlier frame.
    RenderCurrentTerrainSelection(device, adapter, ib, 0, copiedLeaves, static_cast<int>(vertexCount),
                                  chunksBuilt, triangles);

    {
        // The inner braces end this block's life before the static renderables are drawn.
        RenderStateBlock block(states, objectRenderStates, objectTextureStates);
        for (QuadTreeLeaf* leaf : visibleLeaves) {
            // Leaves are numbered row by row. With leaves of 16 tiles (shift 4) and 8 to a side,
            // the leaf at x 32, y 48 has k = 3 * 8 + 2 = 26. leafChunks, leafInUse and leafGrid
            // use the same numbering.
            const size_t k = static_cast<size_t>(leaf->y >> log2LeafSize) * leavesPerSide + (leaf->x >> log2LeafSize);
            if (k >= leafObjects.size()) continue;
            LeafObjectsInfo& info = leafObjects[k];
            if (staticRenderables)
                for (SimpleStaticRenderable* renderable : info.staticRenderables)
                    staticRenderables->AddToRenderSet(renderable);
            for (RTSGameObject* object : info.objects) object->Render(adapter, nullptr);
        }
    }
    if (staticRenderables) staticRenderables->Render(adapter);

}

TerrainChunkData* RTSGameLevel::LeafChunk(const QuadTreeLeaf* leaf, int& chunksBuilt) {
    return GetTerrainChunkData(static_cast<unsigned short>(leaf->x >> log2LeafSize),
                               static_cast<unsigned short>(leaf->y >> log2LeafSize), chunksBuilt);
}

// Lends a chunk to a leaf, given in leaf coordinates. A leaf in use stands in usedLeaves with its
// leafInUse flag set, and its chunk is not in freeChunks; the three must change together. Null
// comes back for a leaf off the grid, an empty pool or a failed build.
TerrainChunkData* RTSGameLevel::GetTerrainChunkData(unsigned short leafX, unsigned short leafY, int& chunksBuilt) {
    if (leafX >= leavesPerSide || leafY >= leavesPerSide || leafChunks.empty()) return nullptr;
    const unsigned int k = static_cast<unsigned int>(leafY) * leavesPerSide + leafX;
    if (TerrainChunkData* own = leafChunks[k]) {
        // A leaf that comes back into view takes its chunk out of the free
        // order, so no other leaf can take it away in the same frame.
        if (!leafInUse[k]) {
            freeChunks.remove(own);
            usedLeaves.push_back(k);
            leafInUse[k] = true;
        }
        return own;
    }
    if (freeChunks.empty()) return nullptr;
    // Released chunks join at the back, so taking from the front leaves the most recently hidden
    // leaves their chunks the longest.
    TerrainChunkData* chunk = freeChunks.front();
    const unsigned int last = static_cast<unsigned int>(chunk->blockY) * leavesPerSide + chunk->blockX;
    // A chunk last built for this very leaf is taken back without a rebuild.
    if (!chunk->built || last != k) {
        // The former leaf must lose its pointer, or on its return it would be handed a chunk that
        // holds another leaf's ground. The comparison spares a leaf that has since been given a
        // different chunk.
        if (chunk->built && last < leafChunks.size() && leafChunks[last] == chunk) leafChunks[last] = nullptr;
        // A chunk that cannot be built stays free and the leaf goes undrawn.
        if (!chunk->Build(this, leafX, leafY)) return nullptr;
        ++chunksBuilt;
    }
    // The lists change only from here on, so a failed build leaves the free order as it was.
    leafChunks[k] = chunk;
    freeChunks.pop_front();
    usedLeaves.push_back(k);
    leafInUse[k] = true;
    return chunk;
}

// One true visibility flag is enough for a leaf to keep its chunk. Without a leaf grid no leaf
// counts as seen, and the chunks go back to the pool.
void RTSGameLevel::ReleaseNonvisibleTerrainChunks() {
    for (auto it = usedLeaves.begin(); it != usedLeaves.end();) {
        const unsigned int k = *it;
        TerrainChunkData* chunk = leafChunks[k];
        const QuadTreeLeaf* leaf = leafGrid ? leafGrid[k] : nullptr;
        const bool seen = leaf && std::find(leaf->visibility.begin(), leaf->visibility.end(), true) !=
                                      leaf->visibility.end();
        if (chunk && !seen) {
            // The leaf keeps its pointer until another leaf takes the chunk.
            freeChunks.push_back(chunk);
            leafInUse[k] = false;
            it = usedLeaves.erase(it);
        } else {
            ++it;
        }
    }
}

// Makes two rounds over the ground textures, filling the index buffer for one texture at a time
// from all the leaves. The leaves passed in must have their vertices in the current vertex buffer.
void RTSGameLevel::RenderCurrentTerrainSelection(IDirect3DDevice8* device, unsigned int adapter,
                                                 IDirect3DIndexBuffer8* ib, int, std::vector<QuadTreeLeaf*>& leaves,
                                                 int vertexCount, int& chunksBuilt, int& triangles) {
    RenderStateManager* states = d3d ? d3d->GetRenderStateManager(adapter) : nullptr;
    if (!device || !ib || !states) return;
    RenderStateBlock block(states, terrainRenderStates, terrainTextureStates);
    const unsigned int g = numGroundTextures;
    // No type is -1, so the first call of setTexture binds its texture; later calls for the same
    // type do nothing.
    int current = -1;
    auto setTexture = [&](unsigned int type) {
        if (current == static_cast<int>(type)) return;
        device->SetTexture(0, groundTextures[type]->Get(adapter));
        current = static_cast<int>(type);
    };
    auto draw = [&](unsigned int indexCount) {
        if (indexCount == 0 || vertexCount == 0) return;
        // Only draws that succeed are counted, three indices to a triangle.
        if (SUCCEEDED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertexCount), 0,
                                                   indexCount / 3)))
            triangles += static_cast<int>(indexCount / 3);
    };

    auto lockIndices = [&]() -> uint16_t* {
        BYTE* data = nullptr;
        // Discarding lets the buffer be refilled several times a frame without disturbing draws
        // already issued from it.
        if (FAILED(ib->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data) {
            Logger::OutputLine("RTSGameLevel::RenderCurrentTerrainSelection : couldn't lock IB");
            return nullptr;
        }
        return reinterpret_cast<uint16_t*>(data);
    };

    // With 4 textures, passes 0 to 3 are unblended and 4 to 7 blended; pass 6 is type 2 with
    // blending. All unblended ground is thus down before any blended ground goes over it.
    for (unsigned int pass = 0; pass < 2 * g; ++pass) {
        const auto type = static_cast<unsigned char>(pass % g);
        const bool blend = pass >= g;
        uint16_t* indices = lockIndices();
        if (!indices) return;
        unsigned int indexCount = 0;
        for (QuadTreeLeaf* leaf : leaves) {
            // These leaves already hold their chunks, so this finds them again and builds nothing.
            TerrainChunkData* chunk = LeafChunk(leaf, chunksBuilt);
            if (!chunk) continue;
            const unsigned int needed = 3 * chunk->ListTriangles(leaf->LOD, type, blend);
            if (needed > ibSize) continue;  // one list larger than the buffer: cannot be drawn at all
            // When the next list does not fit, what has been gathered is drawn and the buffer
            // starts again. With room for 6000 indices, 5700 gathered and 600 needed, 1900
            // triangles are drawn first and the 600 then go in at index 0.
            if (indexCount + needed > ibSize) {
                setTexture(type);
                ib->Unlock();
                draw(indexCount);
                indices = lockIndices();
                if (!indices) return;
                indexCount = 0;
            }
            indexCount += chunk->CopyIndexData(indices, indexCount, leaf->LOD, type, blend);
        }
        ib->Unlock();
        // A type that no leaf uses in this pass costs neither a texture change nor a draw.
        if (indexCount != 0) {
            setTexture(type);
            draw(indexCount);
        }
    }
}

// Covers the whole map with one quad at height 0 and returns its two triangles, or 0 if the set-up
// fails. It writes into the terrain's vertex buffer and discards what was there, so it must not
// come between Render's vertex copy and its terrain draws.
int RTSGameLevel::RenderWater(Camera*, unsigned int adapter) {
    IDirect3DDevice8* device = d3d ? d3d->GetDevice(adapter) : nullptr;
    RenderStateManager* states = d3d ? d3d->GetRenderStateManager(adapter) : nullptr;
    IDirect3DVertexBuffer8* vb = vertexBuffers ? vertexBuffers->Get(adapter) : nullptr;
    IDirect3DIndexBuffer8* ib = indexBuffers ? indexBuffers->Get(adapter) : nullptr;
    // Checked before the push: without a device there is nothing to push on.
    if (!device || !states || !vb || !leafGrid) {
        Logger::OutputLine("RTSGameLevel::RenderWater : not ready to render");
        return 0;
    }
    RenderStateBlock block(states, waterRenderStates, waterTextureStates);
    if (FAILED(device->SetVertexShader(FVF))) {
        Logger::OutputLine("RTSGameLevel::RenderWater : couldn't set VShader");
        return 0;
    }
    if (FAILED(device->SetStreamSource(0, vb, VERTEX_STRIDE))) {
        Logger::OutputLine("RTSGameLevel::RenderWater : couldn't set stream");
        return 0;
    }
    // The water is drawn with DrawPrimitive, which reads no indices, so ib is not among the things
    // checked above.
    if (FAILED(device->SetIndices(ib, 0))) {
        Logger::OutputLine("RTSGameLevel::RenderWater : couldn't set indices");
        return 0;
    }
    if (FAILED(device->SetTexture(1, waterTexture ? waterTexture->Get(adapter) : nullptr))) {
        Logger::OutputLine("RTSGameLevel::RenderWater : couldn't set texture");
        return 0;
    }
    // Alpha is fixed at 100 of 255, while the colour follows the diffuse light, so the water
    // darkens with the scene.
    const DWORD colour = D3DCOLOR_ARGB(0x64, ColourByte(light.Diffuse.r), ColourByte(light.Diffuse.g),
                                       ColourByte(light.Diffuse.b));
    BYTE* data = nullptr;
    if (FAILED(vb->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data) {
        Logger::OutputLine("RTSGameLevel::RenderWater : couldn't lock VB");
        return 0;
    }
    const auto n = static_cast<float>(mapSize);
    // The texture repeats N / 1000 times across the map.
    const float t = n * 0.001f;
    // Two triangles share the diagonal from (0, 0) to (n, n), whose corners are written twice
    // because there are no indices. On a map of 500 the texture coordinates run from 0 to 0.5, on
    // one of 2000 from 0 to 2.
    const TERRAIN_FVF_VERTEX1 quad[6] = {{0, 0, 0, colour, 0, 0}, {0, n, 0, colour, 0, t}, {n, n, 0, colour, t, t},
                                         {0, 0, 0, colour, 0, 0}, {n, n, 0, colour, t, t}, {n, 0, 0, colour, t, 0}};
    std::copy(std::begin(quad), std::end(quad), reinterpret_cast<TERRAIN_FVF_VERTEX1*>(data));
    vb->Unlock();
    if (FAILED(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2)))
        Logger::OutputLine("RTSGameLevel::RenderWater : DrawPrimitive failed 2");
    return 2;
}
