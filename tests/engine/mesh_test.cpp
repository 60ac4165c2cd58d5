/*
 * Runs MeshHandler on a small cube file and texture that are written to the working directory
 * before each test. Load only remembers the file name and the D3DClass; OnLostDevice then reads
 * the file and builds the mesh, materials and textures for one adapter, so drawing and the
 * per-adapter getters need both calls in that order. Results are read from the device's draw
 * counters, the captured log and the MemLogger registry. The later tests replace, remove or damage
 * the files to see what the handler keeps, releases or refuses.
 */
#include "engine/MeshHandler.h"

#include "engine/D3DClass.h"
#include "platform/testing.h"
#include "tests/engine/d3dclass_testdevice.h"
#include "tests/support/Mutation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::testing::DeviceCounters;
using platform::testing::GetDeviceCounters;
using platform::testing::ResetDeviceCounters;

// A unit cube around the origin. Faces 0-1 (z = -0.5) are material 1, faces
// 2-3 (z = +0.5) material 2, the eight side faces material 0.
std::string CubeText(const std::vector<std::string>& materialBlocks) {
    // The vertex number encodes the corner: bit 0 is x, bit 1 is y and bit 2 is z, a set bit
    // meaning +0.5. Face 1,3,7 has bit 0 set in all three numbers, so it lies on the side x =
    // +0.5.
    std::string text =
        "xof 0303txt 0032\n"
        "Mesh cube {\n"
        " 8;\n"
        " -0.5;-0.5;-0.5;, 0.5;-0.5;-0.5;, -0.5;0.5;-0.5;, 0.5;0.5;-0.5;,\n"
        " -0.5;-0.5;0.5;, 0.5;-0.5;0.5;, -0.5;0.5;0.5;, 0.5;0.5;0.5;;\n"
        " 12;\n"
        " 3;0,2,3;, 3;0,3,1;, 3;4,5,7;, 3;4,7,6;,\n"
        " 3;0,1,5;, 3;0,5,4;, 3;2,6,7;, 3;2,7,3;,\n"
        " 3;0,4,6;, 3;0,6,2;, 3;1,3,7;, 3;1,7,5;;\n"
        " MeshTextureCoords {\n"
        "  8;\n"
        "  0;0;, 1;0;, 0;1;, 1;1;, 0;0;, 1;0;, 0;1;, 1;1;;\n"
        " }\n"
        " MeshMaterialList {\n";
    // The list starts with the number of materials and the number of faces, then gives one
    // material index for each of the 12 faces.
    text += "  " + std::to_string(materialBlocks.size()) + ";\n  12;\n";
    // With three materials the subsets get 8, 2 and 2 faces. With fewer, every face uses material
    // 0, so no index points past the end of the list.
    if (materialBlocks.size() >= 3)
        text += "  1,1,2,2,0,0,0,0,0,0,0,0;;\n";
    else
        text += "  0,0,0,0,0,0,0,0,0,0,0,0;;\n";
    for (const auto& block : materialBlocks) text += block;
    text += " }\n}\n";
    return text;
}

// Writes one material with the given diffuse colour. A null texture leaves out the TextureFilename
// entry altogether, which is not the same as an entry with an empty name.
std::string MaterialBlock(float r, float g, float b, const char* texture) {
    char text[256];
    snprintf(text, sizeof text, "  Material {\n   %g;%g;%g;1.0;;\n   10.0;\n   0.5;0.5;0.5;;\n   0.0;0.0;0.0;;\n", r, g,
             b);
    std::string block = text;
    if (texture) block += std::string("   TextureFilename { \"") + texture + "\"; }\n";
    return block + "  }\n";
}

// The stream is a temporary that closes at the end of the statement, so the whole text is in the
// file before a loader opens it.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A size x size uncompressed 32-bit DDS of one colour.
void WriteTinyDds(const std::string& path, uint32_t argb, uint32_t size = 4) {
    // Word n lies at byte 4 * n after the "DDS " mark. Fields not set below stay zero.
    std::vector<uint32_t> words(32, 0);
    words[0] = 124;            // header size
    words[1] = 0x1007;         // caps, height, width, pixel format
    words[2] = size;           // height
    words[3] = size;           // width
    words[18] = 32;            // pixel format size
    words[19] = 0x41;          // RGB with alpha
    words[21] = 32;            // bits per pixel
    words[22] = 0x00FF0000u;   // red mask
    words[23] = 0x0000FF00u;
    words[24] = 0x000000FFu;
    words[25] = 0xFF000000u;
    words[26] = 0x1000;        // texture
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write("DDS ", 4);
    // The header is 124 bytes, that is 31 of the 32 words; the last word is not written. The
    // pixels follow without padding, 64 bytes for a 4 x 4 picture.
    file.write(reinterpret_cast<const char*>(words.data() + 0), 124);
    for (uint32_t i = 0; i < size * size; ++i) file.write(reinterpret_cast<const char*>(&argb), 4);
}

const char* kCube = "mesh-test-cube.x";
const char* kTexture = "mesh-test-top.dds";

class MeshHandlerTest : public enginetest::DeviceTest {
protected:
    void SetUp() override {
        WriteTinyDds(kTexture, 0xFF20C040);
        // One material for each texture case: a name whose file does not exist, a name whose file
        // does, and no name at all.
        WriteFile(kCube, CubeText({MaterialBlock(0.8f, 0.2f, 0.1f, "mesh-test-missing.dds"),
                                   MaterialBlock(0.1f, 0.9f, 0.3f, kTexture), MaterialBlock(0.3f, 0.3f, 0.9f, nullptr)}));
        device = OpenWithDevice();
        ASSERT_NE(device, nullptr);
    }
    // The base TearDown must still run, as it closes the device and resets the adapters. Handlers
    // local to a test are already gone by then, so they never outlive the D3DClass.
    void TearDown() override {
        std::remove(kCube);
        std::remove(kTexture);
        DeviceTest::TearDown();
    }

    // Draw calls and primitives that reached the device since the last reset.
    std::pair<uint64_t, uint64_t> Drawn() {
        // Reading also resets, so each call covers the draws since the one before. Tests call it
        // once and drop the result to start from zero.
        DeviceCounters c = GetDeviceCounters(device);
        ResetDeviceCounters(device);
        return {c.drawPrimitive + c.drawIndexedPrimitive, c.primitivesDrawn};
    }

    IDirect3DDevice8* device = nullptr;
};

TEST_F(MeshHandlerTest, LoadsMaterialsSubsetsAndFaces) {
    MeshHandler mesh;
    // Success here says nothing about the file, which has not been read yet. A missing file shows
    // up only in OnLostDevice.
    EXPECT_EQ(mesh.Load(kCube, d3d.get()), 0);
    EXPECT_EQ(mesh.GetMesh(0), nullptr) << "Load only remembers";
    ASSERT_TRUE(mesh.OnLostDevice(0));
    ASSERT_NE(mesh.GetMesh(0), nullptr);
    EXPECT_EQ(mesh.GetMaterialCount(), 3u);
    EXPECT_EQ(mesh.GetMesh(0)->GetNumFaces(), 12u);
    EXPECT_TRUE(log.Has("MeshHandler::Load() : loaded mesh-test-cube.x with 3 materials & 12 faces for Adapter 0"));

    const float diffuse[3][3] = {{0.8f, 0.2f, 0.1f}, {0.1f, 0.9f, 0.3f}, {0.3f, 0.3f, 0.9f}};
    for (DWORD i = 0; i < 3; ++i) {
        const D3DMATERIAL8* m = mesh.GetMaterial(i);
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(m->Diffuse.r, diffuse[i][0], 1e-5f) << i;
        EXPECT_NEAR(m->Diffuse.g, diffuse[i][1], 1e-5f) << i;
        EXPECT_NEAR(m->Diffuse.b, diffuse[i][2], 1e-5f) << i;
        // The file gives no ambient colour; the handler copies diffuse into it. A copy can be
        // compared exactly, while values parsed from text need the tolerance above.
        EXPECT_EQ(m->Ambient.r, m->Diffuse.r) << "ambient follows diffuse";
        EXPECT_EQ(m->Ambient.b, m->Diffuse.b);
    }
    // Valid indices are 0 to 2; one past the end gives null.
    EXPECT_EQ(mesh.GetMaterial(3), nullptr);

    // The missing file and the material without a name are logged; the slot stays empty.
    EXPECT_TRUE(log.Has("MeshHandler::OnLostDevice : couldn't load 'mesh-test-missing.dds'"));
    EXPECT_TRUE(log.Has("MeshHandler::OnLostDevice : couldn't load '(null)'"));
    EXPECT_EQ(mesh.GetTexture(0, 0), nullptr);
    EXPECT_NE(mesh.GetTexture(1, 0), nullptr);
    EXPECT_EQ(mesh.GetTexture(2, 0), nullptr);
}

TEST_F(MeshHandlerTest, DrawsSubsetBySubset) {
    MeshHandler mesh;
    mesh.Load(kCube, d3d.get());
    ASSERT_TRUE(mesh.OnLostDevice(0));
    Drawn();
    // Faces per material as listed in the cube file: eight sides, then two for each of the other
    // pairs.
    const uint64_t faces[3] = {8, 2, 2};
    for (int i = 0; i < 3; ++i) {
        // Success is 1 and not D3D_OK, while failure is E_FAIL, so the two must be told apart by
        // value.
        EXPECT_EQ(mesh.RenderSubset(0, i, true), 1);
        auto [calls, primitives] = Drawn();
        EXPECT_EQ(calls, 1u) << "subset " << i;
        EXPECT_EQ(primitives, faces[i]) << "subset " << i;
    }
    // A subset the mesh does not have draws nothing.
    for (int subset : {3, -1, 1000}) {
        EXPECT_EQ(mesh.RenderSubset(0, subset, true), E_FAIL) << subset;
        EXPECT_EQ(Drawn().first, 0u) << subset;
    }
    EXPECT_EQ(mesh.RenderSubset(1, 0, true), E_FAIL) << "no mesh for adapter 1";

    // Textured or not, the texture stage follows the flag.
    mesh.RenderSubset(0, 1, false);
    // A non-null start value, never used as a pointer: finding null afterwards proves that
    // GetTexture wrote it.
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    mesh.RenderSubset(0, 1, true);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, mesh.GetTexture(1, 0));
    // GetTexture adds a reference to the texture it returns, which has to be given back here.
    if (bound) bound->Release();
}

TEST_F(MeshHandlerTest, RenderDrawsEverySubsetAndRestoresTheWorldTransform) {
    MeshHandler mesh;
    mesh.Load(kCube, d3d.get());
    ASSERT_TRUE(mesh.OnLostDevice(0));
    D3DXMATRIX before, after, world;
    D3DXMatrixTranslation(&before, 1, 2, 3);
    // A translation, plainly different from the rotation passed to Render, so a world matrix left
    // behind by the draw would be noticed.
    device->SetTransform(D3DTS_WORLD, &before);
    D3DXMatrixRotationZ(&world, 0.5f);
    Drawn();
    EXPECT_EQ(mesh.Render(world, 0, true), 1);
    auto [calls, primitives] = Drawn();
    EXPECT_EQ(calls, 3u);
    // The three subsets together, 8 + 2 + 2, make up the whole cube.
    EXPECT_EQ(primitives, 12u);
    device->GetTransform(D3DTS_WORLD, &after);
    EXPECT_EQ(D3DXMATRIX(after), before);
}

TEST_F(MeshHandlerTest, DrawingHoldsNoDeviceReference) {
    MeshHandler mesh;
    mesh.Load(kCube, d3d.get());
    ASSERT_TRUE(mesh.OnLostDevice(0));
    device->AddRef();
    // A device does not tell its reference count directly. AddRef followed by Release leaves it
    // unchanged and returns it.
    ULONG before = device->Release();
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    // Repeated, so that a reference kept by either kind of draw would add up in the final count.
    for (int i = 0; i < 5; ++i) {
        mesh.RenderSubset(0, 0, true);
        mesh.Render(world, 0, true);
    }
    device->AddRef();
    EXPECT_EQ(device->Release(), before);
}

// The directions have length 1, so distances are in the cube's own units: from z = -5 to the face
// at -0.5 is 4.5, and from x = 3 to the side at 0.5 is 2.5.
TEST_F(MeshHandlerTest, RayHitsTheCubeWhereExpected) {
    MeshHandler mesh;
    mesh.Load(kCube, d3d.get());
    ASSERT_TRUE(mesh.OnLostDevice(0));
    struct Case {
        D3DXVECTOR3 from, direction;
        bool hit;
        float distance;
    } cases[] = {
        {{0.1f, 0.2f, -5}, {0, 0, 1}, true, 4.5f},     // down onto the top (z = -0.5)
        {{3, 0.1f, 0.2f}, {-1, 0, 0}, true, 2.5f},     // from the side at x = +0.5
        {{3, 3, -5}, {0, 0, 1}, false, 0},             // beside the cube
        {{0, 0, -5}, {0, 0, -1}, false, 0},            // away from it
    };
    for (const auto& c : cases) {
        BOOL hit = FALSE;
        DWORD face = 99;
        float u = 0, v = 0, distance = 0;
        ASSERT_EQ(D3DXIntersect(mesh.GetMesh(0), &c.from, &c.direction, &hit, &face, &u, &v, &distance), D3D_OK);
        EXPECT_EQ(hit != FALSE, c.hit);
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-4f);
        }
    }
    BOOL hit = FALSE;
    // 99 is no face of this mesh, so the range check further down catches a ray that reported
    // none. That check has to come before the value is used as an index.
    DWORD face = 99;
    float u, v, distance;
    D3DXVECTOR3 from(0.1f, 0.2f, -5), down(0, 0, 1);
    D3DXIntersect(mesh.GetMesh(0), &from, &down, &hit, &face, &u, &v, &distance);
    DWORD* attributes = nullptr;
    // The buffer holds one material number per face. Looking the hit face up here keeps the test
    // free of any fixed face number.
    ASSERT_EQ(mesh.GetMesh(0)->LockAttributeBuffer(D3DLOCK_READONLY, &attributes), D3D_OK);
    ASSERT_LT(face, 12u);
    EXPECT_EQ(attributes[face], 1u) << "the top is the material 1 face pair";
    mesh.GetMesh(0)->UnlockAttributeBuffer();
}

TEST_F(MeshHandlerTest, RegistryEntriesLiveWithTheirObjects) {
    // The open device may have entries of its own, so later counts are compared with this one and
    // not with zero.
    size_t baseline = MemLogger::Count();
    // Made with new so that the test decides when the destructor runs and can check the log and
    // the registry after it.
    auto* mesh = new MeshHandler;
    mesh->Load(kCube, d3d.get());
    ASSERT_TRUE(mesh->OnLostDevice(0));
    std::string tag;
    ASSERT_TRUE(MemLogger::Contains(mesh->GetMesh(0), &tag));
    EXPECT_EQ(tag, "MeshHandler.mesh data");
    ASSERT_TRUE(MemLogger::Contains(mesh->GetTexture(1, 0), &tag));
    EXPECT_EQ(tag, "MeshHandler.textures[i] data");
    ASSERT_TRUE(MemLogger::Contains(const_cast<D3DMATERIAL8*>(mesh->GetMaterial(0)), &tag));
    EXPECT_EQ(tag, "MeshHandler.materials");
    EXPECT_GT(MemLogger::Count(), baseline);

    // Saved before Unload, which makes the handler drop them. Afterwards they serve only as
    // registry keys and are not dereferenced.
    void* meshData = mesh->GetMesh(0);
    void* texture = mesh->GetTexture(1, 0);
    mesh->Unload();
    EXPECT_TRUE(log.Has("MeshHandler::Unload()"));
    EXPECT_FALSE(MemLogger::Contains(meshData));
    EXPECT_FALSE(MemLogger::Contains(texture));
    EXPECT_EQ(MemLogger::Count(), baseline);
    EXPECT_EQ(mesh->RenderSubset(0, 0, true), E_FAIL);
    EXPECT_EQ(mesh->GetFileName(), "");
    EXPECT_EQ(mesh->GetMaterialCount(), 3u) << "the count stays";

    // Load and OnLostDevice bring it back; the destructor lets go of all.
    mesh->Load(kCube, d3d.get());
    ASSERT_TRUE(mesh->OnLostDevice(0));
    EXPECT_EQ(mesh->RenderSubset(0, 2, true), 1);
    delete mesh;
    EXPECT_TRUE(log.Has("MeshHandler::~MeshHandler()"));
    EXPECT_EQ(MemLogger::Count(), baseline);
    // Remove logs this text for an unknown address. A count of zero shows that no object was taken
    // out of the registry twice.
    EXPECT_EQ(log.Count("does not exist"), 0u);
}

TEST_F(MeshHandlerTest, OverridesReplaceAppendOrAreIgnored) {
    MeshHandler mesh;
    // An index is accepted up to the current length of the list. With an empty list 2 is ignored
    // without a log line, 0 and then 1 append, and the second call with 1 replaces "first.dds".
    mesh.OverrideTexturePath(2, "ignored.dds");
    EXPECT_TRUE(mesh.GetOverrides().empty());
    EXPECT_EQ(log.Count("MeshHandler::OverrideTexturePath"), 0u);
    mesh.OverrideTexturePath(0, kTexture);
    mesh.OverrideTexturePath(1, "first.dds");
    mesh.OverrideTexturePath(1, "mesh-test-missing-too.dds");
    EXPECT_EQ(mesh.GetOverrides(), (std::vector<std::string>{kTexture, "mesh-test-missing-too.dds"}));
    EXPECT_TRUE(log.Has("MeshHandler::OverrideTexturePath(0,'mesh-test-top.dds') for ''"));

    mesh.Load(kCube, d3d.get());
    // The same override again, now that a file is loaded: the log names the mesh file where it had
    // an empty name before. It also shows that Load accepts overrides set earlier.
    mesh.OverrideTexturePath(1, "mesh-test-missing-too.dds");
    EXPECT_TRUE(log.Has("MeshHandler::OverrideTexturePath(1,'mesh-test-missing-too.dds') for 'mesh-test-cube.x'"));
    ASSERT_TRUE(mesh.OnLostDevice(0));
    EXPECT_NE(mesh.GetTexture(0, 0), nullptr) << "override 0 replaces the missing file";
    // The file's own name for this slot does exist, but the override takes its place entirely.
    // There is no falling back to the original when the override cannot be loaded.
    EXPECT_EQ(mesh.GetTexture(1, 0), nullptr);
    EXPECT_TRUE(log.Has("MeshHandler::OnLostDevice : couldn't load 'mesh-test-missing-too.dds'"));
}

TEST_F(MeshHandlerTest, ArraysFollowTheMeshActuallyLoaded) {
    // Starts from a file with one material, so the first arrays have a single slot. All faces then
    // use material 0.
    WriteFile(kCube, CubeText({MaterialBlock(1, 1, 1, nullptr)}));
    MeshHandler mesh;
    mesh.Load(kCube, d3d.get());
    ASSERT_TRUE(mesh.OnLostDevice(0));
    ASSERT_EQ(mesh.GetMaterialCount(), 1u);

    // The file gains materials; the next device rebuild must not write past the old arrays.
    WriteFile(kCube, CubeText({MaterialBlock(0.8f, 0.2f, 0.1f, nullptr), MaterialBlock(0.1f, 0.9f, 0.3f, kTexture),
                               MaterialBlock(0.3f, 0.3f, 0.9f, nullptr)}));
    ASSERT_TRUE(mesh.OnLostDevice(0));
    EXPECT_EQ(mesh.GetMaterialCount(), 3u);
    EXPECT_NE(mesh.GetTexture(1, 0), nullptr);
    // Subset 2 did not exist in the first version of the file, so drawing it shows that mesh and
    // arrays were both renewed.
    EXPECT_EQ(mesh.RenderSubset(0, 2, true), 1);
    EXPECT_NEAR(mesh.GetMaterial(2)->Diffuse.b, 0.9f, 1e-5f);

    // A second Load without Unload lets go of the first file's objects.
    size_t loaded = MemLogger::Count();
    mesh.Load(kCube, d3d.get());
    ASSERT_TRUE(mesh.OnLostDevice(0));
    // The same file needs the same number of entries again. A higher count would mean that objects
    // of the first load were still registered.
    EXPECT_EQ(MemLogger::Count(), loaded);
}

TEST_F(MeshHandlerTest, FailuresLeaveTheAdapterWithoutAMesh) {
    MeshHandler unloaded;
    EXPECT_FALSE(unloaded.OnLostDevice(0)) << "no display manager yet";

    MeshHandler missing;
    // The return value is not checked, because Load does not look for the file; the failure
    // belongs to OnLostDevice.
    missing.Load("mesh-test-no-such-file.x", d3d.get());
    EXPECT_FALSE(missing.OnLostDevice(0));
    EXPECT_EQ(missing.RenderSubset(0, 0, true), E_FAIL);

    MeshHandler escaping;
    escaping.Load("../mesh-test-cube.x", d3d.get());
    EXPECT_FALSE(escaping.OnLostDevice(0)) << "file names stay inside the game's folder";

    MeshHandler mesh;
    mesh.Load(kCube, d3d.get());
    ASSERT_TRUE(mesh.OnLostDevice(0));
    // A failure for an unknown adapter leaves the mesh of adapter 0 in place. ALL_ADAPTERS below
    // also returns false, but releases what was loaded.
    EXPECT_FALSE(mesh.OnLostDevice(7)) << "no such adapter";
    EXPECT_NE(mesh.GetMesh(0), nullptr);
    EXPECT_FALSE(mesh.OnLostDevice(MultiAdapterContainer<ID3DXMesh>::ALL_ADAPTERS));
    EXPECT_EQ(mesh.GetMesh(0), nullptr) << "every adapter's mesh released";
}

// Damaged mesh files, and hostile texture names in them: the handler loads
// or refuses, draws what it loaded, and never opens a texture outside the
// game's folder, however the file names it.
TEST_F(MeshHandlerTest, DamagedFilesAndHostileTextureNames) {
    // A texture that exists, but only an unsafe name reaches it; its size tells it apart.
    const char* outside = "mesh-test-outside.dds";
    // 8 x 8 pixels against the 4 x 4 of the permitted texture, so the width alone tells later
    // which file was opened.
    WriteTinyDds(outside, 0xFFFF0000, 8);
    const std::string absolute = std::filesystem::absolute(outside).string();
    const std::string hostile[] = {absolute, std::string("mesh-test-sub/../") + outside,
                                   std::string("..\\") + outside, std::string("C:") + outside,
                                   std::string(3000, 'n') + ".dds", "", "mesh-test-sub\\..\\mesh-test-outside.dds"};
    const std::string good = CubeText({MaterialBlock(0.8f, 0.2f, 0.1f, "mesh-test-missing.dds"),
                                       MaterialBlock(0.1f, 0.9f, 0.3f, kTexture), MaterialBlock(0.3f, 0.3f, 0.9f, nullptr)});
    // A fixed seed repeats the same draws from run to run, so a failing round number can be found
    // again.
    std::mt19937 rng(1113);
    const int rounds = testsupport::MutationRounds(120);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        std::string text = good;
        // Every texture name made hostile, then (most rounds) bytes damaged too.
        for (const std::string name : {kTexture, "mesh-test-missing.dds"})
            text.replace(text.find(name), name.size(), hostile[rng() % std::size(hostile)]);
        // Rounds 0, 4, 8 and so on keep the mesh intact apart from its texture names, so the name
        // check is also tried on files with sound structure.
        if (round % 4 != 0) {
            const testsupport::Bytes damaged = testsupport::Mutate(testsupport::Bytes(text.begin(), text.end()), rng);
            text.assign(damaged.begin(), damaged.end());
        }
        WriteFile(kCube, text);

        // A new handler each round, destroyed before the next, so nothing loaded from one damaged
        // file can hide the outcome of another.
        MeshHandler mesh;
        mesh.OverrideTexturePath(2, round % 3 == 0 ? hostile[round % std::size(hostile)].c_str() : kTexture);
        mesh.Load(kCube, d3d.get());
        // Refusing a damaged file is a valid outcome, but it has to be complete: no mesh kept and
        // nothing drawn.
        if (!mesh.OnLostDevice(0)) {
            EXPECT_EQ(mesh.GetMesh(0), nullptr);
            EXPECT_EQ(mesh.RenderSubset(0, 0, true), E_FAIL);
            continue;
        }
        ASSERT_NE(mesh.GetMesh(0), nullptr);
        // Damage can change the number of materials, so the handler's own count is the limit and
        // not 3. Each material it reports has to be drawable.
        for (DWORD i = 0; i < mesh.GetMaterialCount(); ++i) {
            EXPECT_EQ(mesh.RenderSubset(0, (int)i, true), 1) << "subset " << i;
            IDirect3DTexture8* texture = mesh.GetTexture(i, 0);
            // Cleared first, so a slot without a texture keeps width 0 and passes the check; only
            // a width of 8 is a failure.
            D3DSURFACE_DESC desc{};
            if (texture) texture->GetLevelDesc(0, &desc);
            EXPECT_NE(desc.Width, 8u) << "material " << i << " took the texture outside the game's folder";
        }
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        EXPECT_EQ(mesh.Render(world, 0, true), 1);
    }
    // TearDown removes the cube and the permitted texture, but does not know this file.
    std::remove(outside);
}

}  // namespace
