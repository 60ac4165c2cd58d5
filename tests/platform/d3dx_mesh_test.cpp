// .X meshes written by the tests, loaded through D3DXLoadMeshFromX onto a
// null-renderer device: materials, subsets, exact geometry, drawing and ray hits.
#include "platform/d3dx8.h"
#include "platform/testing.h"
#include "tests/support/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A box from (0, 0, 0) to (1, 2, 3): six quads, outward faces clockwise as
// seen from outside. The mesh's list references a material defined at the top
// of the file after another one, then defines its second material inline.
const char* const kCube = R"(xof 0303txt 0032

Material Unused {
  0.000000;1.000000;0.000000;1.000000;;
  1.000000;
  0.000000;0.000000;0.000000;;
  0.000000;0.000000;0.000000;;
}

Material Red {
  1.000000;0.000000;0.000000;0.500000;;
  12.500000;
  0.250000;0.500000;0.750000;;
  0.100000;0.200000;0.300000;;
}

Frame Box {
  FrameTransformMatrix {
    1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;
  }
  Mesh Cube {
    8;
    0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;2.0;0.0;, 0.0;2.0;0.0;,
    0.0;0.0;3.0;, 1.0;0.0;3.0;, 1.0;2.0;3.0;, 0.0;2.0;3.0;;
    6;
    4;0,3,2,1;,
    4;4,5,6,7;,
    4;0,4,7,3;,
    4;1,2,6,5;,
    4;0,1,5,4;,
    4;3,7,6,2;;
    MeshNormals {
      6;
      0.0;0.0;-1.0;, 0.0;0.0;1.0;, -1.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;-1.0;0.0;, 0.0;1.0;0.0;;
      6;
      4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;;
    }
    MeshTextureCoords {
      8;
      0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;, 0.0;0.25;, 1.0;0.25;, 1.0;0.75;, 0.0;0.75;;
    }
    MeshMaterialList {
      2;
      6;
      1,0,0,0,0,1;;
      { Red }
      Material Skin {
        1.000000;1.000000;1.000000;1.000000;;
        5.000000;
        0.000000;0.000000;0.000000;;
        0.000000;0.000000;0.000000;;
        TextureFilename { "data\textures\Skin.dds"; }
      }
    }
  }
}
)";

// These four tables repeat the numbers in kCube so that loaded geometry can be checked against
// them. A change to the text has to be made here too.
const float kCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
// Row i is the i-th face of the text, and also the row of kNormals that its four corners use,
// because the normal faces there run 0,0,0,0 to 5,5,5,5.
const int kQuads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
// Texture coordinates are given per position, so this table is indexed by corner number, not by
// quad.
const float kUV[8][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.25f}, {1, 0.25f}, {1, 0.75f}, {0, 0.75f}};
const float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
// Faces of the loaded mesh: the red subset (quads 1 to 4) first, then the skin subset (quads 0 and 5).
const int kQuadOfFace[12] = {1, 1, 2, 2, 3, 3, 4, 4, 0, 0, 5, 5};

// Has to match the memory layout of D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1: eight floats, 32
// bytes, without padding. Vertices() copies raw buffer bytes into it.
struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

// Tests run side by side in one working directory; each writes into a folder of its own.
std::string TestFolder() {
    // current_test_info() is null outside a running test, so this may be called from SetUp, a test
    // body or TearDown, but not from static initialisation.
    return std::string("d3dx_") + testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The folder must exist already; SetUp creates it. Binary mode keeps line ends and token bytes
// exactly as given.
void WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = TestFolder() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this helper alone, which is why it returns void. The calling
    // test goes on and then meets a file that is absent.
    ASSERT_NE(nullptr, f) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Binary .X tokens.
struct BinaryX {
    // The header is 16 characters long, and stringToken further down cuts it off by that number.
    // The closing 0032 announces 32-bit floats, which is what Floats() writes.
    std::string bytes = "xof 0303bin 0032";
    // The value goes out in the byte order of the host, so the tokens come out right on a
    // little-endian machine, the order that .X files use.
    void Word(uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); }
    void Dword(uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    // Token 1, a 32-bit length, then the characters without a terminator. Name("Mesh") adds 2 + 4
    // + 4 = 10 bytes.
    void Name(const std::string& s) { Word(1), Dword((uint32_t)s.size()), bytes += s; }
    // Laid out like a name but with token 2, and closed by a further word, 20, after the
    // characters.
    void String(const std::string& s) { Word(2), Dword((uint32_t)s.size()), bytes += s, Word(20); }
    // One token carries a whole list: the token word, the number of values, then the values.
    // Ints({3}) therefore writes 6, 1, 3, where the 1 is the list's length and the 3 its content.
    void Ints(std::initializer_list<uint32_t> v) {
        Word(6), Dword((uint32_t)v.size());
        for (uint32_t x : v) Dword(x);
    }
    void Floats(std::initializer_list<float> v) {
        Word(7), Dword((uint32_t)v.size());
        for (float x : v) bytes.append(reinterpret_cast<const char*>(&x), 4);
    }
    // Nothing checks the balance of Open and Close; the code that builds a file has to close every
    // object it opened, innermost first.
    void Open() { Word(10); }
    void Close() { Word(11); }
};

// Holds the device and the outputs of the latest Load. A test that loads twice must release and
// null the first results itself, because Load passes the same members again and frees nothing.
class D3DXMeshTest : public testing::Test {
protected:
    // If the device is not ready, gtest skips the test body but still runs TearDown, which then
    // finds the pointers null.
    void SetUp() override {
        ASSERT_TRUE(dev.Ready()) << dev.Error();
        // The result is ignored on purpose of reruns: a folder left by an earlier run is reused
        // and its files are overwritten.
        mkdir(TestFolder().c_str(), 0755);
    }
    // Runs before the members are destroyed, so the mesh goes while its device still exists. Each
    // pointer must be null or own one reference here, which is why tests that release early also
    // reset the pointer.
    void TearDown() override {
        if (materials) materials->Release();
        if (adjacency) adjacency->Release();
        if (mesh) mesh->Release();
    }
    // Loads a file of the test's folder by its game path.
    HRESULT Load(const std::string& name, DWORD options = D3DXMESH_MANAGED, bool wantAdjacency = false) {
        // The path is joined with a backslash although WriteFile used a slash, so each load also
        // goes through the translation of game paths to host paths.
        const std::string gamePath = TestFolder() + "\\" + name;
        // Adjacency is an optional output: a null address asks for none and leaves the member as
        // it was.
        return D3DXLoadMeshFromX(gamePath.c_str(), options, dev.device, wantAdjacency ? &adjacency : nullptr,
                                 &materials, &numMaterials, &mesh);
    }
    // Points into the materials buffer, so it needs a successful Load and is valid until that
    // buffer is released.
    const D3DXMATERIAL* Materials() const { return static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()); }
    // Copies the vertices out before unlocking, since the locked pointer is not valid afterwards.
    // The size comes from Vertex, so the mesh's format must have been checked first;
    // ExpectCubeGeometry does that.
    std::vector<Vertex> Vertices() {
        BYTE* data = nullptr;
        EXPECT_EQ(D3D_OK, mesh->LockVertexBuffer(D3DLOCK_READONLY, &data));
        std::vector<Vertex> v(mesh->GetNumVertices());
        std::memcpy(v.data(), data, v.size() * sizeof(Vertex));
        mesh->UnlockVertexBuffer();
        return v;
    }
    // Returns three indices per face, widened to DWORD, so that callers need not care whether the
    // mesh stores 16 or 32 bits. The width is taken from the mesh's own options, not from those
    // passed to Load.
    std::vector<DWORD> Indices() {
        BYTE* data = nullptr;
        EXPECT_EQ(D3D_OK, mesh->LockIndexBuffer(D3DLOCK_READONLY, &data));
        std::vector<DWORD> out(mesh->GetNumFaces() * 3);
        const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
        for (size_t i = 0; i < out.size(); ++i) {
            if (wide) {
                std::memcpy(&out[i], data + i * 4, 4);
            } else {
                WORD w;
                std::memcpy(&w, data + i * 2, 2);
                out[i] = w;
            }
        }
        mesh->UnlockIndexBuffer();
        return out;
    }
    // Compares corners by value and not by vertex number, so the loader is free to split or
    // reorder vertices. The order of faces, and of corners within a face, is fixed by the tables.
    void ExpectCubeGeometry() {
        ASSERT_EQ(12u, mesh->GetNumFaces());
        ASSERT_EQ((DWORD)(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), mesh->GetFVF());
        const std::vector<Vertex> vertices = Vertices();
        const std::vector<DWORD> indices = Indices();
        for (int f = 0; f < 12; ++f) {
            // The two halves of a quad sit at an even and the following odd face, so f % 2 picks
            // the half. Face 9 is quad 0 = (0, 3, 2, 1) with f % 2 = 1, which gives corners 0, 2,
            // 1.
            const int quad = kQuadOfFace[f];
            // Each quad is a fan from its first corner, in the file's winding.
            const int corners[3] = {kQuads[quad][0], kQuads[quad][1 + f % 2], kQuads[quad][2 + f % 2]};
            for (int k = 0; k < 3; ++k) {
                SCOPED_TRACE(testing::Message() << "face " << f << " corner " << k);
                // at() throws on an index past the vertices, which fails the test instead of
                // reading beyond the copy.
                const Vertex& v = vertices.at(indices[f * 3 + k]);
                const int c = corners[k];
                // Exact comparison works because the cube's coordinates, such as 0.25 and 3, have
                // exact float values and its frame matrix is the identity.
                EXPECT_EQ(kCorners[c][0], v.x);
                EXPECT_EQ(kCorners[c][1], v.y);
                EXPECT_EQ(kCorners[c][2], v.z);
                EXPECT_EQ(kNormals[quad][0], v.nx);
                EXPECT_EQ(kNormals[quad][1], v.ny);
                EXPECT_EQ(kNormals[quad][2], v.nz);
                EXPECT_EQ(kUV[c][0], v.u);
                EXPECT_EQ(kUV[c][1], v.v);
            }
        }
    }

    HeadlessDevice dev;
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    DWORD numMaterials = 0;
};

TEST_F(D3DXMeshTest, TextCubeKeepsTheFilesMaterialsAndGeometry) {
    WriteFile("Cube.x", kCube);
    // The file was written as Cube.x, so this load succeeds only if the path is matched without
    // regard to case.
    ASSERT_EQ(D3D_OK, Load("cube.X"));
    ASSERT_NE(nullptr, mesh);

    // Material Unused is defined in the file but not named by the mesh's list, so it must not be
    // counted. Red takes index 0 because the list refers to it first.
    ASSERT_EQ(2u, numMaterials);
    // The texture name is stored in the same buffer behind the two structures: 22 characters and a
    // terminator. Red has no texture, so it adds no bytes and its pointer is null.
    ASSERT_EQ(2 * sizeof(D3DXMATERIAL) + std::strlen("data\\textures\\Skin.dds") + 1, materials->GetBufferSize());
    const D3DMATERIAL8& red = Materials()[0].MatD3D;
    EXPECT_EQ(1.0f, red.Diffuse.r);
    EXPECT_EQ(0.0f, red.Diffuse.g);
    EXPECT_EQ(0.5f, red.Diffuse.a);
    EXPECT_EQ(12.5f, red.Power);
    EXPECT_EQ(0.75f, red.Specular.b);
    EXPECT_EQ(0.3f, red.Emissive.b);
    // A .X material has no ambient colour, so the loader is expected to leave it at zero and not
    // copy the diffuse colour, as Red's diffuse 1.0 would show.
    EXPECT_EQ(0.0f, red.Ambient.r);
    EXPECT_EQ(0.0f, red.Ambient.a);
    EXPECT_EQ(nullptr, Materials()[0].pTextureFilename);
    EXPECT_EQ(5.0f, Materials()[1].MatD3D.Power);
    ASSERT_NE(nullptr, Materials()[1].pTextureFilename);
    EXPECT_STREQ("data\\textures\\Skin.dds", Materials()[1].pTextureFilename);

    ExpectCubeGeometry();
    EXPECT_EQ(0u, mesh->GetOptions() & D3DXMESH_32BIT);

    D3DXATTRIBUTERANGE table[2];
    DWORD entries = 0;
    // The first call passes no table and asks just for the number of entries. Asserting that it is
    // 2 keeps the second call within the array.
    ASSERT_EQ(D3D_OK, mesh->GetAttributeTable(nullptr, &entries));
    ASSERT_EQ(2u, entries);
    mesh->GetAttributeTable(table, &entries);
    // The file's list 1,0,0,0,0,1 gives quads 1 to 4 material 0 and quads 0 and 5 material 1.
    // Sorted by material, that is 4 * 2 = 8 triangles from face 0, then 2 * 2 = 4 from face 8.
    EXPECT_EQ(0u, table[0].AttribId);
    EXPECT_EQ(0u, table[0].FaceStart);
    EXPECT_EQ(8u, table[0].FaceCount);
    EXPECT_EQ(1u, table[1].AttribId);
    EXPECT_EQ(8u, table[1].FaceStart);
    EXPECT_EQ(4u, table[1].FaceCount);

    IDirect3DDevice8* owner = nullptr;
    // GetDevice adds a reference for the caller, which the Release below gives back.
    ASSERT_EQ(D3D_OK, mesh->GetDevice(&owner));
    EXPECT_EQ(dev.device, owner);
    owner->Release();
}

TEST_F(D3DXMeshTest, DrawSubsetDrawsOneSubsetPerCall) {
    WriteFile("Cube.x", kCube);
    ASSERT_EQ(D3D_OK, Load("Cube.x"));
    // Reset after loading, so that the counts below come from DrawSubset alone.
    platform::testing::ResetDeviceCounters(dev.device);
    // The expected numbers are running totals. Subset 0 draws 8 triangles and subset 1 adds 4,
    // making 12; subset 2 does not exist, so it succeeds without a draw; subset 1 again makes 3
    // draws and 16 triangles.
    const struct {
        DWORD subset;
        uint64_t draws, primitives;
    } steps[] = {{0, 1, 8}, {1, 2, 12}, {2, 2, 12}, {1, 3, 16}};
    for (const auto& s : steps) {
        EXPECT_EQ(D3D_OK, mesh->DrawSubset(s.subset)) << "subset " << s.subset;
        const platform::testing::DeviceCounters c = platform::testing::GetDeviceCounters(dev.device);
        EXPECT_EQ(s.draws, c.drawIndexedPrimitive) << "after subset " << s.subset;
        EXPECT_EQ(s.primitives, c.primitivesDrawn) << "after subset " << s.subset;
    }
}

TEST_F(D3DXMeshTest, IntersectFindsTheNearestFace) {
    WriteFile("Cube.x", kCube);
    ASSERT_EQ(D3D_OK, Load("Cube.x"));
    // A hit lies at c0 + u * (c1 - c0) + v * (c2 - c0), and dist counts lengths of the direction
    // vector. The second ray covers 4 units to x = 1 with a direction of length 2, so dist is 2.
    // Faces met from behind count as hits, but those behind the origin do not: from inside the box
    // the count is 1.
    const struct {
        const char* name;
        D3DXVECTOR3 origin, direction;
        bool hit;
        DWORD face, count;
        float u, v, dist;
    } rays[] = {
        // Through the z = 0 quad (first skin face: corners 0, 3, 2) and out through z = 3.
        {"along +z", {0.25f, 1.0f, -5}, {0, 0, 1}, true, 8, 2, 0.25f, 0.25f, 5},
        // In through x = 1 (face 5: corners 1, 6, 5) and out through x = 0.
        {"along -x", {5, 0.5f, 2}, {-2, 0, 0}, true, 5, 2, 0.25f, 1.25f / 3, 2},
        // Out through z = 3 (face 1: corners 4, 6, 7).
        {"from inside", {0.25f, 1.5f, 2.5f}, {0, 0, 1}, true, 1, 1, 0.25f, 0.5f, 0.5f},
        {"passing by", {2, 1, -5}, {0, 0, 1}, false, 0, 0, 0, 0, 0},
    };
    for (const auto& r : rays) {
        SCOPED_TRACE(r.name);
        // The outputs start at values that no row expects, so one that is left unwritten fails the
        // check. A miss has to set hit to FALSE and count to 0 itself.
        BOOL hit = TRUE;
        DWORD face = 99, count = 99;
        float u = -1, v = -1, dist = -1;
        ID3DXBuffer* all = nullptr;
        ASSERT_EQ(D3D_OK, D3DXIntersect(mesh, &r.origin, &r.direction, &hit, &face, &u, &v, &dist, &all, &count));
        EXPECT_EQ(r.hit, hit != FALSE);
        EXPECT_EQ(r.count, count);
        // On a miss the face, u, v and dist are not compared; what matters is that no hit list was
        // created.
        if (!r.hit) {
            EXPECT_EQ(nullptr, all);
            continue;
        }
        EXPECT_EQ(r.face, face);
        EXPECT_NEAR(r.u, u, 1e-6f);
        EXPECT_NEAR(r.v, v, 1e-6f);
        EXPECT_NEAR(r.dist, dist, 1e-6f);
        ASSERT_NE(nullptr, all);
        // The list holds one entry per face hit, not just the nearest, and belongs to the caller.
        EXPECT_EQ(count * sizeof(D3DXINTERSECTINFO), all->GetBufferSize());
        all->Release();
    }
}

// Adjacency has three entries per face, and entry f * 3 + k is the neighbour across the edge from
// corner k to the next. Quads meeting at a box edge have different normals and so cannot share
// vertices there; their neighbours have to be found by position.
TEST_F(D3DXMeshTest, AdjacencyOfAClosedBoxHasANeighbourOnEveryEdge) {
    WriteFile("Cube.x", kCube);
    ASSERT_EQ(D3D_OK, Load("Cube.x", D3DXMESH_SYSTEMMEM, true));
    ASSERT_NE(nullptr, adjacency);
    ASSERT_EQ(12 * 3 * sizeof(DWORD), adjacency->GetBufferSize());
    const DWORD* a = static_cast<const DWORD*>(adjacency->GetBufferPointer());
    // Face 8 is (0, 3, 2) on z = 0: across 0-3 lies the x = 0 quad, across 2-0 its twin (0, 2, 1).
    EXPECT_EQ(9u, a[8 * 3 + 2]);
    // Faces 2 and 3 are the two halves of the x = 0 quad, and either is accepted.
    EXPECT_TRUE(a[8 * 3 + 0] == 2 || a[8 * 3 + 0] == 3);
    // D3DX marks an edge without a neighbour with 0xFFFFFFFF, which would fail this bound.
    for (int i = 0; i < 36; ++i) EXPECT_LT(a[i], 12u) << "entry " << i;
}

TEST_F(D3DXMeshTest, ThirtyTwoBitIndicesWhenAsked) {
    WriteFile("Cube.x", kCube);
    ASSERT_EQ(D3D_OK, Load("Cube.x", D3DXMESH_MANAGED | D3DXMESH_32BIT));
    EXPECT_NE(0u, mesh->GetOptions() & D3DXMESH_32BIT);
    // Looks at the real buffer as well as the option flag, since the flag alone would not prove
    // the format. The description is a copy, so the buffer can be released before it is checked.
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(D3D_OK, mesh->GetIndexBuffer(&ib));
    D3DINDEXBUFFER_DESC desc{};
    ib->GetDesc(&desc);
    ib->Release();
    EXPECT_EQ(D3DFMT_INDEX32, desc.Format);
    EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool);
    // With the 32-bit flag set, Indices() takes its wide branch here.
    ExpectCubeGeometry();
}

// Points are row vectors with the translation in the matrix's last row. (1, 0, 5) on the inner
// mesh is turned to (0, 1, 5) and then moved to (10, 1, 5). In the opposite order it would be (11,
// 0, 5) turned to (0, 11, 5).
TEST_F(D3DXMeshTest, FrameTransformsApplyInsideOut) {
    // The outer frame moves by (10, 0, 0); the inner one turns a quarter about z
    // first. A mesh given outside any frame stays where it is.
    const char* text = R"(xof 0303txt 0032
Frame Outer {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 10.0,0.0,0.0,1.0;; }
  Mesh OnOuter { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; }
  Frame Inner {
    FrameTransformMatrix { 0.0,1.0,0.0,0.0, -1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
    Mesh OnInner { 3; 1.0;0.0;5.0;, 0.0;1.0;5.0;, 2.0;0.0;5.0;; 1; 3;0,1,2;; }
  }
}
Mesh Alone { 3; 0.0;0.0;9.0;, 1.0;0.0;9.0;, 0.0;1.0;9.0;; 1; 3;0,2,1;; }
)";
    // Builds the same scene as the text in binary tokens, so one table of expected positions
    // serves both files.
    BinaryX binary;
    // Leaves its frame open so that meshes and further frames can be nested in it. The two Close
    // calls after OnInner end Inner and Outer.
    auto frame = [&](const char* name, std::initializer_list<float> matrix) {
        binary.Name("Frame"), binary.Name(name), binary.Open();
        binary.Name("FrameTransformMatrix"), binary.Open(), binary.Floats(matrix), binary.Close();
    };
    // The face list holds the number of faces, then for each face its corner count and corners: 1,
    // 3, 0, 1, 2 is one triangle. Unlike frame, this closes what it opens.
    auto triangle = [&](const char* name, std::initializer_list<float> corners, std::initializer_list<uint32_t> face) {
        binary.Name("Mesh"), binary.Name(name), binary.Open(), binary.Ints({3}), binary.Floats(corners);
        binary.Ints(face), binary.Close();
    };
    frame("Outer", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
    triangle("OnOuter", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 3, 0, 1, 2});
    frame("Inner", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    triangle("OnInner", {1, 0, 5, 0, 1, 5, 2, 0, 5}, {1, 3, 0, 1, 2});
    binary.Close(), binary.Close();
    triangle("Alone", {0, 0, 9, 1, 0, 9, 0, 1, 9}, {1, 3, 0, 2, 1});
    WriteFile("frames.x", text);
    WriteFile("frames_binary.x", binary.bytes);

    // Indexed by face, corner and axis, with the meshes in file order. Alone lists its corners as
    // 0, 2, 1, so (0, 1, 9) comes before (1, 0, 9).
    const float expected[3][3][3] = {
        {{10, 0, 0}, {11, 0, 0}, {10, 1, 0}},
        {{10, 1, 5}, {9, 0, 5}, {10, 2, 5}},
        {{0, 0, 9}, {0, 1, 9}, {1, 0, 9}},
    };
    for (const char* path : {"frames.x", "frames_binary.x"}) {
        SCOPED_TRACE(path);
        // The comma keeps both releases under the if. The pointers are nulled before the next
        // Load, so a failure there does not make TearDown release them twice.
        if (mesh) mesh->Release(), materials->Release();
        mesh = nullptr, materials = nullptr;
        ASSERT_EQ(D3D_OK, Load(path));
        ASSERT_EQ(3u, mesh->GetNumFaces());
        // The file gives neither normals nor texture coordinates, so a vertex is a bare 12-byte
        // position. That is why the buffer is read as D3DXVECTOR3 below and not through
        // Vertices().
        EXPECT_EQ((DWORD)D3DFVF_XYZ, mesh->GetFVF());
        EXPECT_EQ(1u, numMaterials);  // a default material for meshes that name none
        const std::vector<DWORD> indices = Indices();
        BYTE* data = nullptr;
        ASSERT_EQ(D3D_OK, mesh->LockVertexBuffer(D3DLOCK_READONLY, &data));
        for (int f = 0; f < 3; ++f) {
            for (int k = 0; k < 3; ++k) {
                D3DXVECTOR3 p;
                std::memcpy(&p, data + indices[f * 3 + k] * sizeof(D3DXVECTOR3), sizeof p);
                EXPECT_NEAR(expected[f][k][0], p.x, 1e-5f) << "face " << f << " corner " << k;
                EXPECT_NEAR(expected[f][k][1], p.y, 1e-5f) << "face " << f << " corner " << k;
                EXPECT_NEAR(expected[f][k][2], p.z, 1e-5f) << "face " << f << " corner " << k;
            }
        }
        mesh->UnlockVertexBuffer();
    }
}

TEST_F(D3DXMeshTest, IntersectSkipsFacesLockedToAMissingVertex) {
    WriteFile("Cube.x", kCube);
    ASSERT_EQ(D3D_OK, Load("Cube.x"));
    BYTE* data = nullptr;
    // Locked without D3DLOCK_READONLY because an index is about to be written.
    ASSERT_EQ(D3D_OK, mesh->LockIndexBuffer(0, &data));
    // A WORD, because the default options give 16-bit indices. The first index of face 8 is at
    // byte 8 * 3 * 2 = 48.
    const WORD missing = 999;
    std::memcpy(data + 8 * 3 * sizeof(WORD), &missing, sizeof missing);  // face 8, the one the ray meets first
    ASSERT_EQ(D3D_OK, mesh->UnlockIndexBuffer());
    const D3DXVECTOR3 origin(0.25f, 1.0f, -5), direction(0, 0, 1);
    BOOL hit = FALSE;
    DWORD face = 99;
    float dist = 0;
    // The u and v outputs are passed as null and the hit list is left out, so this also covers a
    // call without the optional outputs.
    ASSERT_EQ(D3D_OK, D3DXIntersect(mesh, &origin, &direction, &hit, &face, nullptr, nullptr, &dist));
    ASSERT_TRUE(hit);
    EXPECT_NE(8u, face);
    EXPECT_NEAR(8.0f, dist, 1e-5f);  // the far side of the box
}

TEST_F(D3DXMeshTest, BinaryAndCompressedFilesLoadLikeText) {
    BinaryX x;
    x.Name("Frame"), x.Name("F"), x.Open();
    x.Name("Mesh"), x.Name("M"), x.Open();
    // Four vertices with a different z each, so a corner can be recognised by its position, then
    // one quad (0, 2, 3, 1).
    x.Ints({4}), x.Floats({0, 0, 1, 1, 0, 2, 1, 1, 3, 0, 1, 4}), x.Ints({1, 4, 0, 2, 3, 1});
    x.Name("MeshMaterialList"), x.Open(), x.Ints({1, 1, 0});
    // All eleven numbers share one list token: four for diffuse, one for power, three for specular
    // and three for emissive.
    x.Name("Material"), x.Name("Skin"), x.Open(), x.Floats({1, 0.5f, 0.25f, 1, 8, 0.5f, 0.5f, 0.5f, 0, 0, 0});
    x.Name("TextureFilename"), x.Open(), x.String("Skin.bmp"), x.Close();
    // Closes Material, MeshMaterialList, Mesh and Frame.
    x.Close(), x.Close(), x.Close(), x.Close();
    WriteFile("binary.x", x.bytes);

    // The compressed form of the text cube: two blocks of stored (uncompressed) deflate data.
    const std::string text = kCube;
    std::string zipped = "xof 0303tzip0032";
    // The stored total counts the 16-byte header too, although the blocks below start after it, at
    // text offset 16.
    const uint32_t total = (uint32_t)text.size();
    zipped.append(reinterpret_cast<const char*>(&total), 4);
    // The cut after 100 bytes falls inside the text, so the loader has to join the blocks before
    // parsing.
    for (const std::string& part : {text.substr(16, 100), text.substr(116)}) {
        std::string block = "CK";
        block += '\x01';
        // A stored deflate block carries its length and the complement of that length. The block
        // size adds 7 bytes to the text: 2 for CK, 1 for the block header and 4 for the two
        // lengths, so 100 becomes 107. Sizes are 16 bits wide, which limits a part to 65528 bytes.
        const uint16_t len = (uint16_t)part.size(), nlen = (uint16_t)~len, blockSize = (uint16_t)(part.size() + 7);
        block.append(reinterpret_cast<const char*>(&len), 2).append(reinterpret_cast<const char*>(&nlen), 2) += part;
        zipped.append(reinterpret_cast<const char*>(&len), 2).append(reinterpret_cast<const char*>(&blockSize), 2);
        zipped += block;
    }
    WriteFile("zipped.x", zipped);
    // Losing 50 bytes leaves the last block shorter than the size it declares.
    WriteFile("zipped_cut.x", zipped.substr(0, zipped.size() - 50));

    ASSERT_EQ(D3D_OK, Load("binary.x"));
    EXPECT_EQ(2u, mesh->GetNumFaces());
    ASSERT_EQ(1u, numMaterials);
    EXPECT_STREQ("Skin.bmp", Materials()[0].pTextureFilename);
    EXPECT_EQ(0.25f, Materials()[0].MatD3D.Diffuse.b);
    EXPECT_EQ(8.0f, Materials()[0].MatD3D.Power);
    const std::vector<DWORD> indices = Indices();
    BYTE* data = nullptr;
    ASSERT_EQ(D3D_OK, mesh->LockVertexBuffer(D3DLOCK_READONLY, &data));
    D3DXVECTOR3 first, third;
    std::memcpy(&first, data + indices[0] * 12, 12);
    std::memcpy(&third, data + indices[2] * 12, 12);
    mesh->UnlockVertexBuffer();
    EXPECT_EQ(D3DXVECTOR3(0, 0, 1), first);
    EXPECT_EQ(D3DXVECTOR3(0, 1, 4), third);  // the fan (0, 2, 3) of the quad (0, 2, 3, 1)
    // Load overwrites the members, so the first results are released here. The cut file should
    // leave both null again before the last load.
    mesh->Release(), materials->Release();
    mesh = nullptr, materials = nullptr;

    EXPECT_EQ(D3DXERR_INVALIDDATA, Load("zipped_cut.x"));
    ASSERT_EQ(D3D_OK, Load("zipped.x"));
    EXPECT_EQ(2u, numMaterials);
    EXPECT_STREQ("data\\textures\\Skin.dds", Materials()[1].pTextureFilename);
    ExpectCubeGeometry();
}

TEST_F(D3DXMeshTest, FailuresLeaveTheOutputsEmpty) {
    // The text stops in the middle of the second vertex.
    WriteFile("garbage.x", "xof 0303txt 0032\nMesh Broken { 3; 0.0;0.0;0.0;, 1.0;");
    WriteFile("not_x.x", "solid cube\nfacet normal 0 0 1\n");
    // A face that names a vertex the mesh does not have.
    WriteFile("bad_index.x",
              "xof 0303txt 0032\nMesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,7;; }\n");
    WriteFile("empty.x", "xof 0303txt 0032\n");
    for (const char* path : {"missing.x", "garbage.x", "not_x.x", "bad_index.x",
                             "empty.x"}) {
        SCOPED_TRACE(path);
        // Non-null markers prove that the loader clears the outputs itself. Adjacency is requested
        // below so that it is covered as well.
        mesh = reinterpret_cast<ID3DXMesh*>(1);
        materials = reinterpret_cast<ID3DXBuffer*>(1);
        adjacency = reinterpret_cast<ID3DXBuffer*>(1);
        numMaterials = 7;
        EXPECT_TRUE(FAILED(Load(path, D3DXMESH_MANAGED, true)));
        EXPECT_EQ(nullptr, mesh);
        EXPECT_EQ(nullptr, materials);
        EXPECT_EQ(nullptr, adjacency);
        EXPECT_EQ(0u, numMaterials);
    }
}

// Files the importer would act on unchecked: each is refused with every output
// empty, before it can allocate by a count, read past the file or crash.
TEST_F(D3DXMeshTest, BrokenFilesAreRefusedBeforeTheImporterSeesThem) {
    // Changes the first match. A missing pattern is reported, because otherwise an edit to kCube
    // could leave a case undamaged.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    auto repeated = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::string cube = kCube;
    // The list's own brace is indented by four spaces and the one of the material inside by six,
    // so the search finds the right end. The 7 is the length of the searched string, which puts
    // listEnd just after that line.
    const size_t list = cube.find("    MeshMaterialList {"), listEnd = cube.find("\n    }\n", list) + 7;
    // Writes the given vertex count but always three positions, so the count can be made to
    // disagree with the data. The texture argument is inserted as raw token bytes for the same
    // reason.
    auto binaryTriangle = [](uint32_t vertices, const std::string& texture) {
        BinaryX x;
        x.Name("Frame"), x.Name("F"), x.Open();
        x.Name("FrameTransformMatrix"), x.Open(), x.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), x.Close();
        x.Name("Mesh"), x.Name("M"), x.Open(), x.Ints({vertices}), x.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
        x.Ints({1, 3, 0, 1, 2});
        x.Name("MeshMaterialList"), x.Open(), x.Ints({1, 1, 0});
        x.Name("Material"), x.Open(), x.Floats({1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0});
        x.Name("TextureFilename"), x.Open(), x.bytes += texture, x.Close();
        x.Close(), x.Close(), x.Close(), x.Close();
        return x.bytes;
    };
    // The declared length is independent of the characters. BinaryX starts with a file header,
    // which is cut off so that the token can be placed inside another file.
    auto stringToken = [](uint32_t length, const std::string& chars) {
        BinaryX x;
        x.Word(2), x.Dword(length), x.bytes += chars, x.Word(20);
        return x.bytes.substr(16);
    };
    const struct {
        const char* name;
        std::string bytes;
    } broken[] = {
        // The importer reserves room for every vertex before reading one.
        {"text_vertex_count", "xof 0303txt 0032\nMesh M { 4000000000; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; "
                              "1; 3;0,1,2;; }\n"},
        {"binary_vertex_count", binaryTriangle(0xFFFFFFF0u, stringToken(1, "a"))},
        // A string length with the top bit set is copied from past the file.
        {"binary_string_length", binaryTriangle(3, stringToken(0x80000000u, "a.dds"))},
        // A corner equal to the vertex count is kept and read past the vertices.
        {"corner_at_vertex_count", replaced(cube, "4;3,7,6,2;;", "4;3,7,6,8;;")},
        // A normal corner past the normals is read from far outside them.
        {"normal_corner_past_normals", replaced(cube, "4;5,5,5,5;;", "4;5,5,5,100000000;;")},
        // Faces name a material of a list that gives none.
        {"material_list_without_materials",
         "xof 0303txt 0032\nMesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; "
         "MeshMaterialList { 1; 1; 0;; } }\n"},
        // A second list's indices are taken for faces past the last one.
        {"two_material_lists", cube.substr(0, listEnd) + cube.substr(list, listEnd - list) + cube.substr(listEnd)},
        // Each reference to a material defined at the top is replaced by its
        // definition: a long one referenced many times grows without bound.
        {"material_references_without_bound",
         "xof 0303txt 0032\nMaterial Big { 1.0;1.0;1.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"" +
             std::string(1 << 20, 'b') + "\"; } }\nMesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; "
             "MeshMaterialList { 1; 1; 0;; " + repeated("{ Big }", 1000) + " } }\n"},
        // Frames inside frames, read by recursion until the stack runs out.
        {"frames_nested_too_deep", "xof 0303txt 0032\n" + repeated("Frame {\n", 200000) +
                                       "Mesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; }\n" +
                                       repeated("}\n", 200000)},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        WriteFile(std::string(b.name) + ".x", b.bytes);
        // Adjacency is not marked here because this Load does not ask for it, and so would not
        // clear it.
        mesh = reinterpret_cast<ID3DXMesh*>(1);
        materials = reinterpret_cast<ID3DXBuffer*>(1);
        numMaterials = 7;
        EXPECT_EQ(D3DXERR_INVALIDDATA, Load(std::string(b.name) + ".x"));
        EXPECT_EQ(nullptr, mesh);
        EXPECT_EQ(nullptr, materials);
        EXPECT_EQ(0u, numMaterials);
    }
    // If a check above failed, a marker could still be in place, and TearDown would call Release
    // on it should the next load fail.
    mesh = nullptr, materials = nullptr;
    // The same shapes undamaged still load.
    WriteFile("binary_triangle.x", binaryTriangle(3, stringToken(5, "a.dds")));
    ASSERT_EQ(D3D_OK, Load("binary_triangle.x"));
    EXPECT_STREQ("a.dds", Materials()[0].pTextureFilename);
}

TEST_F(D3DXMeshTest, TheMeshHoldsItsDeviceUntilReleased) {
    WriteFile("Cube.x", kCube);
    // Release returns the remaining count, so an AddRef and Release pair reads it without changing
    // it.
    dev.device->AddRef();
    const ULONG before = dev.device->Release();
    ASSERT_EQ(D3D_OK, Load("Cube.x"));
    dev.device->AddRef();
    // Asks for more than before and not for an exact number, since the mesh's buffers may hold
    // references of their own.
    EXPECT_GT(dev.device->Release(), before);
    mesh->Release();
    mesh = nullptr;
    dev.device->AddRef();
    // The materials buffer is still alive at this point, so an equal count also shows that it
    // holds no reference to the device.
    EXPECT_EQ(before, dev.device->Release());
}

}  // namespace
