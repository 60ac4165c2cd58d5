// Per-frame batcher of immediate-mode primitives: untextured 2D lines and
// triangles, textured 2D quads grouped by texture, and lit 3D lines and
// triangles with a few debug solids. Each vertex type has one buffer per
// adapter, locked from StartFrame to EndFrame; triangles grow from its front,
// lines from its back.
#pragma once

#include "engine/MultiAdapterContainer.h"
#include "engine/RenderStateManager.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

#include <string>
#include <vector>

class D3DClass;

// Pre-transformed screen-space vertex, in pixels.
struct D3DVertex2D {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
static_assert(sizeof(D3DVertex2D) == 20);

struct D3DVertex2DTextured {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(D3DVertex2DTextured) == 28);

// World-space vertex with a normal, lit.
struct D3DVertex3D {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
};
static_assert(sizeof(D3DVertex3D) == 28);

class PrimitiveRenderStack {
public:
    static constexpr DWORD FVF2D = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;                          // 0x44
    static constexpr DWORD FVF2D_TEXTURED = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;   // 0x144
    static constexpr DWORD FVF3D = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;             // 0x52

    // The batch of one vertex type.
    class DataPerVertexType {
    public:
        struct PerAdapter {
            WORD front = 0;           // next free vertex from the front (triangles)
            WORD back = 0;            // next free vertex from the back (lines)
            BYTE* data = nullptr;     // the locked buffer, null when unlocked
            WORD triangleCount = 0;
            WORD lineCount = 0;
            WORD freeVertices = 0;
        };

        DataPerVertexType() = default;
        ~DataPerVertexType();
        DataPerVertexType(const DataPerVertexType&) = delete;
        DataPerVertexType& operator=(const DataPerVertexType&) = delete;

        // Unregisters and deletes the buffer container and drops the entries.
        void Release();
        // Empties the adapter's batch: no lines, no triangles, all free.
        void Empty(unsigned int adapter);

        MultiAdapterContainer<IDirect3DVertexBuffer8>* VB = nullptr;
        WORD capacity = 0;
        std::vector<PerAdapter> perAdapter;
        std::vector<RenderState> renderStates;
        std::vector<TextureStageState> textureStageStates;
    };

    enum Batch { BATCH_2D = 0, BATCH_2D_TEXTURED = 1, BATCH_3D = 2 };

    PrimitiveRenderStack();
    ~PrimitiveRenderStack();
    PrimitiveRenderStack(const PrimitiveRenderStack&) = delete;
    PrimitiveRenderStack& operator=(const PrimitiveRenderStack&) = delete;

    // The states applied around a batch's pass; given once at start-up.
    void SetStateLists(Batch batch, const std::vector<RenderState>& renderStates,
                       const std::vector<TextureStageState>& textureStageStates);

    bool Initialise(D3DClass* d3d, WORD adapterCount, WORD capacity2D, WORD capacity3D);
    void AddTexture(const char* fileName);
    bool OnLostDevice(unsigned int adapter);
    bool LoadTextures(unsigned int adapter);
    void Destroy();

    bool StartFrame(unsigned int adapter, bool reset);
    void EndFrame(unsigned int adapter);
    // Starts a new run of textured quads with the texture of that index.
    void SelectTexture(unsigned int adapter, int textureIndex);

    bool Render2D(unsigned int adapter);
    bool Render2DTextured(unsigned int adapter);
    bool Render3D(unsigned int adapter, const D3DLIGHT8* light);

    // 2D, in pixels of the render target.
    void Line(unsigned int adapter, const D3DXVECTOR2& a, const D3DXVECTOR2& b, D3DCOLOR colour);
    void Triangle(unsigned int adapter, const D3DXVECTOR2& a, const D3DXVECTOR2& b, const D3DXVECTOR2& c,
                  D3DCOLOR colour, bool wire);
    void Rectangle(unsigned int adapter, const D3DXVECTOR2& p1, const D3DXVECTOR2& p2, D3DCOLOR colour, bool wire);
    void TexturedQuad(unsigned int adapter, const D3DXVECTOR2& p1, const D3DXVECTOR2& p2, D3DCOLOR colour, float uA,
                      float vA, float uB, float vB);
    // Glyph-grid text; leaves the position just after the text.
    void Text(unsigned int adapter, D3DXVECTOR2& position, D3DCOLOR colour, WORD width, WORD height,
              const char* text);

    // 3D, in world space.
    void Line(unsigned int adapter, const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DCOLOR colour);
    void Triangle(unsigned int adapter, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
                  D3DCOLOR colour);
    void Triangle(unsigned int adapter, const D3DVertex3D& a, const D3DVertex3D& b, const D3DVertex3D& c);
    void Box(unsigned int adapter, const D3DXMATRIX& transform, float sx, float sy, float sz, D3DCOLOR colour,
             bool wire);
    void Cylinder(unsigned int adapter, const D3DXMATRIX& transform, float height, float radius, D3DCOLOR colour,
                  bool wire, float startAngle);
    void Sphere(unsigned int adapter, const D3DXMATRIX& transform, float radius, D3DCOLOR colour, bool wire);
    void Axes(unsigned int adapter, const D3DXMATRIX& transform, float lx, float ly, float lz);

    // Read-only views, for the renderers' own checks.
    bool IsInitialised() const { return initialised; }
    const DataPerVertexType& GetBatch(Batch batch) const { return *Batches()[batch]; }
    size_t GetTextureCount() const { return textureNames.size(); }
    IDirect3DTexture8* GetTexture(int textureIndex, unsigned int adapter) const;
    size_t GetTextureRunCount(unsigned int adapter) const;

private:
    struct FrameFlags {
        bool open = false;
        bool ready = false;
    };
    struct TextureRuns {
        std::vector<int> textures;
        std::vector<int> triangleCounts;
    };

    DataPerVertexType* const* Batches() const { return batches; }
    bool FrameOpen(unsigned int adapter) const;
    bool FrameReady(unsigned int adapter) const;
    void UnlockBuffers(unsigned int adapter);
    bool PresetBuffer(unsigned int adapter, Batch batch, const char* lockFailure);
    // Sets the vertex format and stream and pushes the batch's states; null
    // (after logging) when the pass cannot start.
    IDirect3DDevice8* BeginPass(unsigned int adapter, Batch batch, DWORD fvf, UINT stride, const char* shaderFailure,
                                const char* streamFailure);
    void EndPass(unsigned int adapter);
    template <typename Vertex>
    Vertex* Vertices(Batch batch, unsigned int adapter) const {
        return reinterpret_cast<Vertex*>(batches[batch]->perAdapter[adapter].data);
    }
    // Index of the first vertex taken for the primitive, or -1 (logged) when
    // the batch has no room for it.
    int TakeLine(unsigned int adapter, Batch batch, const char* outOfSpace);
    int TakeTriangles(unsigned int adapter, Batch batch, int vertexCount, const char* outOfSpace);
    void SolidTriangle3D(unsigned int adapter, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
                         D3DCOLOR colour);

    std::vector<FrameFlags> frames;
    bool initialised = false;
    D3DClass* d3d = nullptr;
    WORD adapterCount = 0;
    std::vector<std::string> textureNames;
    std::vector<MultiAdapterContainer<IDirect3DTexture8>*> textures;
    std::vector<TextureRuns> runs;
    DataPerVertexType data2D;
    DataPerVertexType data2DTextured;
    DataPerVertexType data3D;
    DataPerVertexType* batches[3] = {&data2D, &data2DTextured, &data3D};
};
