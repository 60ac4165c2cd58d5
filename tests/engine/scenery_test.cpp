// Static scenery batching: types and registration, the shared dynamic
// buffers, as few draws as the buffer sizes allow, and the alpha test that
// keeps only fully opaque texels.
#include "engine/SimpleStaticRenderable.h"
#include "tests/engine/argb_dds.h"
#include "tests/engine/d3dclass_testdevice.h"
#include "tests/engine/ortho_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using enginetest::DeviceTest;
using platform::testing::GetDeviceCounters;
using platform::testing::ResetDeviceCounters;

namespace {

// A square of side 2h in the z = 10 plane facing -z, u and v running along
// +x and +y over it, drawn with the first
// indexCount entries of a repeating triangle list over its four corners.
class Square : public SimpleStaticRenderable {
public:
    // Vertices past the fourth repeat the corners, and indices past the sixth repeat the two
    // triangles, so a test can choose buffer use freely. With 8 vertices and 12 indices the square
    // has four triangles, all still on corners 0 to 3. The corners run clockwise as seen from -z,
    // which is the front side under Direct3D's default culling.
    Square(float x, float y, float h, D3DCOLOR colour, int type, int vertexCount = 4, int indexCount = 6)
        : SimpleStaticRenderable(D3DXVECTOR3(x, y, 10), h, 0, 0, type), vertices(size_t(vertexCount)) {
        const float cx[4] = {-h, -h, h, h}, cy[4] = {-h, h, h, -h};
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = {x + cx[i % 4], y + cy[i % 4], 10, 0, 0, -1, colour, cx[i % 4] > 0 ? 1.0f : 0.0f,
                           cy[i % 4] > 0 ? 1.0f : 0.0f};
        static const WORD pattern[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < indexCount; ++i) indices.push_back(pattern[i % 6]);
        // Constructor and destructor keep a running count of live squares, which lets a test see
        // whether the manager deleted its objects. The destructor is reached through a base class
        // pointer there.
        ++alive;
    }
    ~Square() override { --alive; }
    int GetNumVertices() override { return int(vertices.size()); }
    int GetNumIndices() override { return int(indices.size()); }
    SIMPLE_STATIC_RENDERABLE_VERTEX* GetVertexData() override { return vertices.data(); }
    WORD* GetIndexData() override { return indices.data(); }

    static inline int alive = 0;

private:
    std::vector<SIMPLE_STATIC_RENDERABLE_VERTEX> vertices;
    std::vector<WORD> indices;
};

class SceneryTest : public DeviceTest {
protected:
    // Opens one adapter and creates its device, then a manager for that one adapter. Tests call
    // this themselves instead of relying on SetUp, so that one of them can run without a device.
    void Make(platform::testing::Renderer renderer = platform::testing::Renderer::Null) {
        Open({enginetest::StandardAdapter()}, renderer);
        ASSERT_EQ(d3d->CreateDevice(0, true, 0, false, false, false, false, true, 1.0f), 0);
        device = d3d->GetDevice(0);
        manager = std::make_unique<SimpleStaticRenderableManager>(d3d.get(), 1);
        // This call creates the shared vertex and index buffers, so it has to come after the
        // device exists and before anything is rendered.
        manager->OnLostDevice(0);
    }
    void TearDown() override {
        // The manager holds the raw pointer from d3d.get(), so it is destroyed before the base
        // fixture tears down.
        manager.reset();
        DeviceTest::TearDown();
    }
    // Registers count objects of the type and puts them all in this frame's set.
    void Fill(int type, int count, int vertexCount, int indexCount) {
        for (int i = 0; i < count; ++i) {
            // Nothing here deletes the object, because a registered object belongs to the manager
            // and is destroyed with it. The type must have been added beforehand or registration
            // fails.
            auto* object = new Square(0, 0, 0.1f, 0xFFFFFFFF, type, vertexCount, indexCount);
            ASSERT_TRUE(manager->RegisterObject(object, type));
            manager->AddToRenderSet(object);
        }
    }

    IDirect3DDevice8* device = nullptr;
    std::unique_ptr<SimpleStaticRenderableManager> manager;
};

TEST_F(SceneryTest, ObjectsRegisterOnlyUnderAnExistingType) {
    Make();
    manager->AddType("no such texture.dds");
    // The same name is added twice to show that neither a missing texture nor a duplicate stops a
    // type from being made. The result is types 0 and 1, with one log line for each failure.
    manager->AddType("no such texture.dds");
    EXPECT_EQ(log.Count("SimpleStaticRenderableManager::AddType : could not create texture"), 2u);
    ASSERT_EQ(manager->GetTypeCount(), 2u);

    for (int type : {-1, 2, 1000}) {
        // A refused object stays with the caller, so it can live on the stack. The numbers try one
        // below the range, the first one past it (2, with two types) and one far outside.
        Square refused(0, 0, 1, 0xFFFFFFFF, type);
        EXPECT_FALSE(manager->RegisterObject(&refused, type)) << type;
    }
    EXPECT_EQ(log.Count("SimpleStaticRenderableManager::RegisterObject : invalid type"), 3u);
    for (int type : {0, 1}) EXPECT_TRUE(manager->RegisterObject(new Square(0, 0, 1, 0xFFFFFFFF, type), type));
    EXPECT_EQ(manager->GetTypeData(0)->objects.size(), 1u);
    EXPECT_EQ(manager->GetTypeData(1)->objects.size(), 1u);
}

TEST_F(SceneryTest, DestroyingTheManagerDeletesEveryObjectTypeByType) {
    Make();
    // The count is static and carries over between tests in one process, so it starts again from
    // zero before this test makes its objects.
    Square::alive = 0;
    manager->AddType(nullptr);
    manager->AddType(nullptr);
    for (int i = 0; i < 3; ++i) manager->RegisterObject(new Square(0, 0, 1, 0xFFFFFFFF, 0), 0);
    manager.reset();
    EXPECT_EQ(Square::alive, 0);
    const auto lines = log.Lines();
    const std::string prefix = "SimpleStaticRenderableManager::~SimpleStaticRenderableManager : ";
    const auto first = std::find(lines.begin(), lines.end(), prefix + "3 SimpleStaticRenderables of type 0 to destroy");
    // Both checks guard the read of first[1] below, which needs a line after the one found. The
    // type 1 line must follow directly, which fixes the order of destruction and shows that an
    // empty type is reported too.
    ASSERT_NE(first, lines.end());
    ASSERT_NE(first + 1, lines.end());
    EXPECT_EQ(first[1], prefix + "0 SimpleStaticRenderables of type 1 to destroy");
}

TEST_F(SceneryTest, EachAdapterGetsOneDynamicVertexAndIndexBuffer) {
    Make();
    IDirect3DVertexBuffer8* vb = manager->GetVertexBuffer(0);
    IDirect3DIndexBuffer8* ib = manager->GetIndexBuffer(0);
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(ib, nullptr);
    D3DVERTEXBUFFER_DESC vd{};
    D3DINDEXBUFFER_DESC id{};
    vb->GetDesc(&vd);
    ib->GetDesc(&id);
    // A vertex is 36 bytes: position and normal of three floats each, a four-byte colour and two
    // texture floats. 57600 bytes therefore hold 1600 vertices, and the 4800 bytes of 16-bit
    // indices below hold 2400. The batch counts further down follow from these two limits.
    EXPECT_EQ(vd.Size, 57600u);
    // Position 0x002, normal 0x010, diffuse colour 0x040 and one texture coordinate set 0x100 add
    // up to 0x152, in the order the vertex structure is filled.
    EXPECT_EQ(vd.FVF, 0x152u);
    // Direct3D 8 requires dynamic buffers to be in the default pool, whose contents don't survive
    // a lost device. That is why the manager makes them in its device-loss handler.
    EXPECT_EQ(vd.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(vd.Usage, DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    EXPECT_EQ(id.Size, 4800u);
    EXPECT_EQ(id.Format, D3DFMT_INDEX16);
    EXPECT_EQ(id.Usage, DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));

    // An adapter the manager was not made for is left alone.
    const size_t lines = log.Lines().size();
    manager->OnLostDevice(1);
    EXPECT_EQ(manager->GetVertexBuffer(1), nullptr);
    EXPECT_EQ(log.Lines().size(), lines);
}

// The buffers and the type textures are registered while they live, so
// remaking and releasing them leaves the registry as it was, without a
// complaint about an element it never held.
TEST_F(SceneryTest, BuffersAndTexturesAreRegisteredWhileTheyLive) {
    const size_t before = MemLogger::Count();
    Make();
    const std::string texture = enginetest::PerTestFile("type", ".dds");
    enginetest::WriteArgbDds(texture, 4, 4, [](uint32_t, uint32_t) { return 0xFF00FF00u; });
    manager->AddType(texture.c_str());
    ASSERT_NE(manager->GetTypeData(0)->texture.Get(0), nullptr);
    const size_t made = MemLogger::Count();
    manager->OnLostDevice(0);  // the buffers are made again
    EXPECT_EQ(MemLogger::Count(), made);
    manager.reset();
    EXPECT_EQ(MemLogger::Count(), before);
    EXPECT_EQ(log.Count("does not exist"), 0u);
}

// counts and kinds run in parallel: entry k of one belongs to entry k of the other. Triangles are
// the indices that should be drawn divided by three.
struct BatchCase {
    const char* what;
    std::vector<int> counts;  // objects per kind, kinds in render-set order
    std::vector<std::pair<int, int>> kinds;  // vertices and indices of each kind
    uint64_t draws;
    uint64_t triangles;
};

class SceneryBatchTest : public SceneryTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(SceneryBatchTest, FillsTheBuffersBeforeEachDraw) {
    const BatchCase& c = GetParam();
    Make();
    manager->AddType(nullptr);
    manager->ClearRenderSets();
    // All kinds go in under type 0, so objects of different sizes share one render set and have to
    // be packed into the same buffers.
    for (size_t k = 0; k < c.kinds.size(); ++k) Fill(0, c.counts[k], c.kinds[k].first, c.kinds[k].second);
    ResetDeviceCounters(device);
    manager->Render(0);
    const auto counters = GetDeviceCounters(device);
    EXPECT_EQ(counters.drawIndexedPrimitive, c.draws);
    EXPECT_EQ(counters.primitivesDrawn, c.triangles);
}

// With 9 indices per object, 533 objects make batches of 266, 266 and 1, while 266 fit in one.
// With 4 vertices and 6 indices, 400 objects fill both buffers and the 401st needs a second draw.
// In MixedSizes the first 300 objects use 1200 vertices and 1800 indices, which leaves room for 50
// of the larger ones; the other 50 go into the second draw. In the last case only the two plain
// squares count, for 4 triangles.
INSTANTIATE_TEST_SUITE_P(
    Sets, SceneryBatchTest,
    ::testing::Values(
        // 2400 div 9 = 266 objects per batch, fewer than 1600 div 4 = 400.
        BatchCase{"ThreeBatches", {533}, {{4, 9}}, 3, 533 * 3},
        BatchCase{"OneFullBatch", {266}, {{4, 9}}, 1, 798},
        BatchCase{"VertexBound", {401}, {{4, 6}}, 2, 802},
        BatchCase{"Empty", {}, {}, 0, 0},
        // A later object with more vertices than the first never runs past the buffers.
        BatchCase{"MixedSizes", {300, 100}, {{4, 6}, {8, 12}}, 2, 300 * 2 + 100 * 4},
        // Objects that fit no buffer, or have nothing to draw, are left out.
        BatchCase{"TooBigOrEmpty", {1, 2, 1}, {{1601, 6}, {4, 6}, {0, 0}}, 1, 4}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SceneryTest, ObjectsOfUnknownTypeStayOutOfTheRenderSets) {
    Make();
    manager->AddType(nullptr);
    // Only type 0 exists, so type 5 has no render set to go into. The object was never registered,
    // so it stays on the stack and the manager doesn't delete it.
    Square stray(0, 0, 1, 0xFFFFFFFF, 5);
    manager->AddToRenderSet(&stray);
    ResetDeviceCounters(device);
    manager->Render(0);
    EXPECT_EQ(GetDeviceCounters(device).drawIndexedPrimitive, 0u);
}

TEST_F(SceneryTest, RenderLeavesTheDeviceStatesAsItFoundThem) {
    Make();
    manager->AddType(nullptr);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // The first round renders an empty set and the second one with three objects, so the states
    // must be put back whether or not anything was drawn.
    for (bool withObjects : {false, true}) {
        if (withObjects) Fill(0, 3, 4, 6);
        manager->Render(0);
        // Each variable starts with a value the checks below reject, so a read that wrote nothing
        // could not pass as a restored state.
        DWORD lighting = 1, alphaTest = 1, colourOp = 0;
        device->GetRenderState(D3DRS_LIGHTING, &lighting);
        device->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
        device->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
        EXPECT_EQ(lighting, DWORD(FALSE)) << withObjects;
        EXPECT_EQ(alphaTest, DWORD(FALSE)) << withObjects;
        EXPECT_EQ(colourOp, DWORD(D3DTOP_SELECTARG1)) << withObjects;
    }
}

TEST_F(SceneryTest, WithoutBuffersNothingIsDrawn) {
    Open();  // no device: OnLostDevice can make no buffers
    manager = std::make_unique<SimpleStaticRenderableManager>(d3d.get(), 1);
    manager->OnLostDevice(0);
    EXPECT_TRUE(log.Has("SimpleStaticRenderableManager::OnLostDevice : Failed to create vertex buffer"));
    manager->AddType(nullptr);
    Square* object = new Square(0, 0, 1, 0xFFFFFFFF, 0);
    ASSERT_TRUE(manager->RegisterObject(object, 0));
    manager->AddToRenderSet(object);
    // The set holds an object but there are no buffers to fill, so Render has to give up before
    // touching them. Getting past this call is the whole test.
    manager->Render(0);
    SUCCEED();
}

// Drawn by OpenGL (see OrthoFrameTest) under a white light along +z, the
// back buffer cleared to blue.
class SceneryDrawnTest : public enginetest::OrthoFrameTest {
protected:
    static constexpr uint32_t kBlue = 0x0000FF;

    void SetUp() override {
        OrthoFrameTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop as
        // well before it uses the device. The manager then stays null, which the reset in TearDown
        // accepts.
        if (IsSkipped()) return;
        manager = std::make_unique<SimpleStaticRenderableManager>(d3d.get(), 1);
        manager->OnLostDevice(0);
        manager->AddType(nullptr);  // no texture: the vertex colour alone
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        // The light runs straight against the squares' normals of (0, 0, -1), so they get its full
        // strength and the tests can expect exact colours.
        light.Direction = {0, 0, 1};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
    }
    void TearDown() override {
        manager.reset();
        OrthoFrameTest::TearDown();
    }

    std::vector<uint32_t> Draw() {
        // The clear colour carries full alpha, while the pixels read back are compared as plain
        // RGB values such as kBlue. The manager renders inside the callback, as part of the frame.
        return Frame(0xFF000000 | kBlue, [this] { manager->Render(0); });
    }
    static uint32_t AtWorld(const std::vector<uint32_t>& pixels, float x, float y) {
        return At(pixels, PixelX(x), PixelY(y));
    }
    // Works for type 0 only, the one without a texture that SetUp adds. The manager owns the
    // object from here on.
    void Add(Square* object) {
        ASSERT_TRUE(manager->RegisterObject(object, 0));
        manager->AddToRenderSet(object);
    }

    std::unique_ptr<SimpleStaticRenderableManager> manager;
};

TEST_F(SceneryDrawnTest, OnlyFullyOpaqueSceneryIsDrawnAndItIsLit) {
    Add(new Square(-4, 0, 1, 0xFFFF0000, 0));  // opaque red
    Add(new Square(4, 0, 1, 0xFE00FF00, 0));   // alpha 254: fails the alpha test
    const auto pixels = Draw();
    EXPECT_EQ(AtWorld(pixels, -4, 0), 0xFF0000u);
    EXPECT_EQ(AtWorld(pixels, 4, 0), kBlue);
    // The red square reaches up to y = 1, so this point half a unit above it must still show the
    // clear colour.
    EXPECT_EQ(AtWorld(pixels, -4, 1.5f), kBlue);
}

TEST_F(SceneryDrawnTest, TheTextureColoursTheSceneryAndOnlyItsFullyOpaqueTexelsAreDrawn) {
    // Green, opaque where u < 0.5 and half transparent beyond.
    const std::string texture = enginetest::PerTestFile("half", ".dds");
    // The square spans x from -2 to 2, so u is (x + 2) / 4. The two points tested at x = -1 and x
    // = 1 fall at u = 0.25 and 0.75, each in the middle of one half and away from the edge between
    // them.
    enginetest::WriteArgbDds(texture, 8, 8, [](uint32_t x, uint32_t) { return x < 4 ? 0xFF00FF00u : 0x8000FF00u; });
    manager->AddType(texture.c_str());
    // The textured type is number 1, because SetUp already added type 0. The Add helper can't be
    // used here since it registers under type 0.
    ASSERT_TRUE(manager->RegisterObject(new Square(0, 0, 2, 0xFFFFFFFF, 1), 1));
    manager->AddToRenderSet(manager->GetTypeData(1)->objects[0]);
    const auto pixels = Draw();
    EXPECT_EQ(AtWorld(pixels, -1, 0), 0x00FF00u) << "the lit white vertex colour times the texel";
    EXPECT_EQ(AtWorld(pixels, 1, 0), kBlue);
}

TEST_F(SceneryDrawnTest, MoreObjectsThanOneBufferHoldsAreAllDrawn) {
    // 500 squares of 4 vertices: 400 fill the vertex buffer, the rest follow
    // in a second batch after the buffer is refilled.
    constexpr int kColumns = 25, kRows = 20;
    // Centres lie 0.625 apart across and 0.55 apart down, while a square is 0.4 wide. The gaps
    // keep neighbours from touching, so each centre pixel can be coloured only by its own square.
    auto centre = [](int c, int r) {
        return D3DXVECTOR2(-7.5f + 0.625f * (c + 0.5f), -5.5f + 0.55f * (r + 0.5f));
    };
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) Add(new Square(centre(c, r).x, centre(c, r).y, 0.2f, 0xFFFFFF00, 0));
    ResetDeviceCounters(device);
    const auto pixels = Draw();
    // 500 squares need 2000 vertices and 3000 indices, more than the 1600 and 2400 that fit, so
    // the draws hold 400 and 100.
    EXPECT_EQ(GetDeviceCounters(device).drawIndexedPrimitive, 2u);
    int drawn = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) drawn += AtWorld(pixels, centre(c, r).x, centre(c, r).y) == 0xFFFF00u;
    // Testing every centre shows that refilling the buffer for the second batch did not lose or
    // replace squares of the first.
    EXPECT_EQ(drawn, kColumns * kRows);
    // Some of the clear colour must remain in the gaps, otherwise one large yellow area would also
    // pass the count above.
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), kBlue), 0);
}

}  // namespace
