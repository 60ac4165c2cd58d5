// Damaged and hostile .X files (text, binary and compressed): the loader
// makes a sound mesh or refuses with every output empty, and never crashes,
// hangs or reads past what it was given.
#include "platform/d3dx8.h"
#include "tests/support/HeadlessDevice.h"
#include "tests/support/Mutation.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::Bytes;

// Two materials, one defined at the top and referenced, one inline with a texture.
const char* const kSmall = R"(xof 0303txt 0032
Material Red {
  1.0;0.0;0.0;1.0;;
  4.0;
  0.0;0.0;0.0;;
  0.0;0.0;0.0;;
}
Frame F {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Mesh M {
    4;
    0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
    2;
    3;0,1,2;, 4;0,2,3,1;;
    MeshNormals { 1; 0.0;0.0;-1.0;; 2; 3;0,0,0;, 4;0,0,0,0;; }
    MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;; }
    MeshMaterialList {
      2; 2; 0,1;;
      { Red }
      Material Skin { 1.0;1.0;1.0;1.0;; 2.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "Skin.dds"; } }
    }
  }
}
)";

// A file that cannot be opened gives an empty result rather than an error, so callers have to
// check for that.
Bytes ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Truncates first, so a shorter file keeps no tail of the one before. The stream is a temporary
// and closes at the end of the statement, before a loader opens the file.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  (std::streamsize)bytes.size());
}

// Binary .X tokens.
struct BinaryX {
    // The 16-byte header: magic, version, format and float size. The float size in the last four
    // bytes must agree with wide below.
    Bytes bytes = Bytes{'x', 'o', 'f', ' ', '0', '3', '0', '3', 'b', 'i', 'n', ' ', '0', '0', '3', '2'};
    // Appends the bytes as they lie in memory, so numbers take the host's byte order.
    void Raw(const void* p, size_t n) { bytes.insert(bytes.end(), (const BYTE*)p, (const BYTE*)p + n); }
    void Word(uint16_t v) { Raw(&v, 2); }
    void Dword(uint32_t v) { Raw(&v, 4); }
    // A name is its token, its length and its characters, with no terminator. A string is built
    // alike but has a further token after the characters.
    void Name(const std::string& s) { Word(1), Dword((uint32_t)s.size()), Raw(s.data(), s.size()); }
    void String(const std::string& s) { Word(2), Dword((uint32_t)s.size()), Raw(s.data(), s.size()), Word(20); }
    // One token and a count serve the whole list, and the list may run across several members of
    // an object: a face count and the faces after it can share one.
    void Ints(std::initializer_list<uint32_t> v) {
        Word(6), Dword((uint32_t)v.size());
        for (uint32_t x : v) Dword(x);
    }
    // The count is of values, not bytes, so it is the same for both widths. Set wide before the
    // first call, or the data will mix widths.
    void Floats(std::initializer_list<float> v) {
        Word(7), Dword((uint32_t)v.size());
        for (float x : v) {
            const double d = x;
            wide ? Raw(&d, 8) : Raw(&x, 4);
        }
    }
    bool wide = false;  // 64-bit floats, as the header's "0064" says
    void Open() { Word(10); }
    void Close() { Word(11); }
};

// With wide floats, also normals and a reference to a material defined first.
Bytes BinaryQuad(bool wide) {
    BinaryX x;
    if (wide) {
        x.wide = true;
        // Replaces "0032" in the header to match the 8-byte floats; the terminator is not copied.
        std::memcpy(&x.bytes[12], "0064", 4);
        // Eleven floats: four for the face colour, one for power, three each for specular and
        // emissive.
        x.Name("Material"), x.Name("Top"), x.Open(), x.Floats({1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0}), x.Close();
    }
    x.Name("Frame"), x.Name("F"), x.Open();
    x.Name("Mesh"), x.Name("M"), x.Open();
    // Four vertices, then two faces in one list: 2 faces, 3 corners 0 1 2, 3 corners 0 2 3.
    x.Ints({4}), x.Floats({0, 0, 1, 1, 0, 2, 1, 1, 3, 0, 1, 4}), x.Ints({2, 3, 0, 1, 2, 3, 0, 2, 3});
    x.Name("MeshTextureCoords"), x.Open(), x.Ints({4}), x.Floats({0, 0, 1, 0, 1, 1, 0, 1}), x.Close();
    if (wide) {
        x.Name("MeshNormals"), x.Open(), x.Ints({1}), x.Floats({0, 0, -1}), x.Ints({2, 3, 0, 0, 0, 3, 0, 0, 0}), x.Close();
        // Two materials for two faces, using numbers 0 and 1. The first is the reference, a name
        // between braces, and the second is the inline one that both variants share.
        x.Name("MeshMaterialList"), x.Open(), x.Ints({2, 2, 0, 1});
        x.Open(), x.Name("Top"), x.Close();
    } else {
        x.Name("MeshMaterialList"), x.Open(), x.Ints({1, 2, 0, 0});
    }
    x.Name("Material"), x.Name("Skin"), x.Open(), x.Floats({1, 0.5f, 0.25f, 1, 8, 0.5f, 0.5f, 0.5f, 0, 0, 0});
    x.Name("TextureFilename"), x.Open(), x.String("Skin.bmp"), x.Close();
    // Closes Skin, the material list, the mesh and the frame, in that order.
    x.Close(), x.Close(), x.Close(), x.Close();
    return x.bytes;
}

// The compressed form: blocks of raw deflate data, each with the output so
// far as its dictionary, as the format's writer makes them.
Bytes Compress(const Bytes& plain, size_t blockSize) {
    // The header stays uncompressed; just its format word changes, to "tzip" or "bzip".
    Bytes out(plain.begin(), plain.begin() + 16);
    std::memcpy(&out[8], plain[8] == 't' ? "tzip" : "bzip", 4);
    // The total is that of the plain file, with the 16 header bytes counted in.
    const uint32_t total = (uint32_t)plain.size();
    out.insert(out.end(), (const BYTE*)&total, (const BYTE*)&total + 4);
    for (size_t at = 16; at < plain.size(); at += blockSize) {
        const size_t n = std::min(blockSize, plain.size() - at);
        z_stream s{};
        // Negative window bits make zlib write raw deflate data, with no header or checksum of its
        // own.
        deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // Deflate looks back at most 32768 bytes, and the header is not part of the history. With
        // blocks of 200 the first has no dictionary, the second 200 bytes and the third 400.
        const size_t history = std::min<size_t>(32768, at - 16);
        if (history) deflateSetDictionary(&s, &plain[at - history], (uInt)history);
        // deflateBound gives the worst case, so a single call with Z_FINISH completes the block.
        Bytes packed(deflateBound(&s, (uLong)n));
        s.next_in = const_cast<Bytef*>(&plain[at]);
        s.avail_in = (uInt)n;
        s.next_out = packed.data();
        s.avail_out = (uInt)packed.size();
        deflate(&s, Z_FINISH);
        packed.erase(packed.end() - s.avail_out, packed.end());  // what deflate left unused
        deflateEnd(&s);
        // Both sizes are 16 bits, so blockSize has to stay below 65536. The stored size covers the
        // two bytes of the CK mark as well as the packed data.
        const uint16_t expanded = (uint16_t)n, size = (uint16_t)(packed.size() + 2);
        out.insert(out.end(), (const BYTE*)&expanded, (const BYTE*)&expanded + 2);
        out.insert(out.end(), (const BYTE*)&size, (const BYTE*)&size + 2);
        out.push_back('C'), out.push_back('K');
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

// Damage that byte changes seldom reach in a text file: a number set to an
// edge value, a data object removed, doubled or renamed, a file name made hostile.
Bytes DamageText(const Bytes& original, std::mt19937& rng) {
    static const char* const numbers[] = {"0", "-1", "4294967295", "2147483647", "65536", "99999999",
                                          "1e38", "nan", "inf", "-inf", "", "x", "1.5", ";"};
    static const char* const names[] = {"Mesh", "Frame", "Material", "MeshMaterialList", "MeshNormals",
                                        "MeshTextureCoords", "TextureFilename", "FrameTransformMatrix", "Zork"};
    static const std::string longName(5000, 'a');
    const std::string hostile[] = {longName, "/etc/passwd", "..\\..\\x.dds", "C:\\x.dds", "", "a\"b"};
    std::string text(original.begin(), original.end());
    // Picks an index from 0 to n - 1. n must not be 0, or n - 1 would wrap round; the empty check
    // below sees to that for spots.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    std::vector<std::pair<size_t, size_t>> spots;  // [begin, end) of the pieces the chosen kind works on
    // One kind of damage per call: 0 for numbers, 1 for words starting with a capital, 2 for
    // quoted text.
    const int kind = (int)pick(3);
    // j is moved to the end of the piece that starts at i, and the scan resumes there, so a number
    // such as 1.0 is one spot and not two.
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        size_t j = i + 1;
        // Digits count wherever they stand, so the version and float size in the header can be hit
        // too.
        if (kind == 0 && (std::isdigit((unsigned char)c) || c == '-')) {
            while (j < text.size() && (std::isdigit((unsigned char)text[j]) || text[j] == '.' || text[j] == 'e')) ++j;
            spots.push_back({i, j});
        } else if (kind == 1 && std::isupper((unsigned char)c) && (i == 0 || std::isspace((unsigned char)text[i - 1]))) {
            while (j < text.size() && std::isalnum((unsigned char)text[j])) ++j;
            spots.push_back({i, j});
        } else if (kind == 2 && c == '"') {
            while (j < text.size() && text[j] != '"') ++j;
            // The quotes stay outside the spot, so the replacement is still quoted. The closing
            // one is then stepped over, or it would be read as the start of another string.
            spots.push_back({i + 1, j});
            ++j;
        }
        i = j;
    }
    if (spots.empty()) return original;
    const auto [begin, end] = spots[pick(spots.size())];
    if (kind == 0) {
        text.replace(begin, end - begin, numbers[pick(std::size(numbers))]);
    } else if (kind == 2) {
        text.replace(begin, end - begin, hostile[pick(std::size(hostile))]);
    } else {
        // The object from its name to the brace that closes it.
        size_t close = text.find('{', end);
        // Counts nested braces, so an object is taken with its children. If the braces never
        // balance, the piece runs to the end of the text.
        int depth = 0;
        for (; close != std::string::npos && close < text.size(); ++close) {
            if (text[close] == '{') ++depth;
            if (text[close] == '}' && --depth == 0) break;
        }
        const size_t last = close == std::string::npos ? text.size() : std::min(close + 1, text.size());
        // Removed, doubled right behind itself, or given another name with its contents unchanged.
        switch (pick(3)) {
        case 0: text.erase(begin, last - begin); break;
        case 1: text.insert(last, " " + text.substr(begin, last - begin)); break;
        default: text.replace(begin, end - begin, names[pick(std::size(names))]); break;
        }
    }
    return Bytes(text.begin(), text.end());
}

// Compressed files most often break in the sizes of a block.
Bytes DamageBlockSizes(const Bytes& original, std::mt19937& rng) {
    static const uint16_t values[] = {0, 1, 2, 3, 0x7fff, 0x8000, 0xffff};
    Bytes bytes = original;
    std::vector<size_t> headers;
    // Blocks start after the 16-byte header and the 4-byte total. Each begins with two 16-bit
    // sizes, and the second leads to the next block.
    for (size_t p = 20; p + 4 <= bytes.size();) {
        headers.push_back(p);
        const size_t size = bytes[p + 2] | bytes[p + 3] << 8;
        p += 4 + size;
    }
    if (headers.empty()) return bytes;
    // The added 0 or 2 selects the expanded or the stored size: for the first block, the bytes at
    // 20 or at 22.
    const size_t at = headers[std::uniform_int_distribution<size_t>(0, headers.size() - 1)(rng)] +
                      2 * std::uniform_int_distribution<size_t>(0, 1)(rng);
    const uint16_t v = values[std::uniform_int_distribution<size_t>(0, std::size(values) - 1)(rng)];
    bytes[at] = (BYTE)v, bytes[at + 1] = (BYTE)(v >> 8);
    return bytes;
}

// Each load goes through LoadAndCheck, which writes the bytes to a file, runs the real loader on
// it and judges the outputs. On success Check examines the mesh, materials and adjacency; on
// failure the outputs must be empty. Both endings are acceptable, so a test has to look at the
// returned result if it needs one of them.
class XDamageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dev.Ready()) << dev.Error();
        // The result is not examined, because the folder may remain from an earlier run.
        mkdir(kFolder, 0755);
    }

    // What every load must give: a sound mesh and material buffer, or an
    // error with every output empty.
    HRESULT LoadAndCheck(const Bytes& bytes, const std::string& what) {
        WriteFile(std::string(kFolder) + "/damaged.x", bytes);
        // The outputs start as values that no loader would leave behind, so a refusal passes only
        // if it clears each of them.
        ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
        ID3DXBuffer* materials = reinterpret_cast<ID3DXBuffer*>(1);
        ID3DXBuffer* adjacency = reinterpret_cast<ID3DXBuffer*>(1);
        DWORD count = 99;
        // The path has a backslash here but a slash when written, so loading also relies on the
        // separator being converted.
        const HRESULT hr = D3DXLoadMeshFromX((std::string(kFolder) + "\\damaged.x").c_str(), D3DXMESH_MANAGED,
                                             dev.device, &adjacency, &materials, &count, &mesh);
        if (FAILED(hr)) {
            EXPECT_EQ(nullptr, mesh) << what;
            EXPECT_EQ(nullptr, materials) << what;
            EXPECT_EQ(nullptr, adjacency) << what;
            EXPECT_EQ(0u, count) << what;
            return hr;
        }
        Check(mesh, materials, adjacency, count, what);
        adjacency->Release();
        materials->Release();
        mesh->Release();
        return hr;
    }
    // Separate from LoadAndCheck because fatal assertions need a function that returns void.
    static void Check(ID3DXMesh* mesh, ID3DXBuffer* materials, ID3DXBuffer* adjacency, DWORD count,
                      const std::string& what) {
        ASSERT_NE(nullptr, mesh) << what;
        ASSERT_NE(nullptr, materials) << what;
        ASSERT_NE(nullptr, adjacency) << what;
        ASSERT_GT(mesh->GetNumFaces(), 0u) << what;
        const BYTE* base = static_cast<const BYTE*>(materials->GetBufferPointer());
        const BYTE* limit = base + materials->GetBufferSize();
        // The buffer starts with count material records; the texture names they point to must lie
        // in the same buffer.
        ASSERT_LE((size_t)count * sizeof(D3DXMATERIAL), materials->GetBufferSize()) << what;
        for (DWORD i = 0; i < count; ++i) {
            D3DXMATERIAL m;
            std::memcpy(&m, base + i * sizeof m, sizeof m);
            // A null name is valid: the material has no texture.
            if (!m.pTextureFilename) continue;
            const BYTE* name = reinterpret_cast<const BYTE*>(m.pTextureFilename);
            // The range comes first, since the search for the terminator uses the distance from
            // the name to the end of the buffer.
            ASSERT_TRUE(name >= base && name < limit) << what;
            ASSERT_NE(nullptr, std::memchr(name, 0, limit - name)) << what;
        }
        DWORD* attributes = nullptr;
        mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
        // A face's attribute is an index into the materials. As there is at least one face, this
        // also rules out a count of 0.
        for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) ASSERT_LT(attributes[f], count) << what << " face " << f;
        mesh->UnlockAttributeBuffer();
        const DWORD* a = static_cast<const DWORD*>(adjacency->GetBufferPointer());
        // Three entries per face, one for each edge; 0xFFFFFFFF marks an edge without a neighbour.
        for (DWORD i = 0; i < mesh->GetNumFaces() * 3; ++i)
            ASSERT_TRUE(a[i] == 0xFFFFFFFFu || a[i] < mesh->GetNumFaces()) << what;
    }

    static constexpr const char* kFolder = "x_damage";
    HeadlessDevice dev;
};

TEST_F(XDamageTest, DamagedFilesLoadOrAreRefused) {
    // Leaves out the string's terminator, which a file would not contain.
    const Bytes small(kSmall, kSmall + std::strlen(kSmall));
    const std::string data = std::string(TESS_DATA_SET_DIR) + "/data/";
    const Bytes box = ReadFile(data + "box1.X"), tank = ReadFile(data + "models/human_tank.X");
    ASSERT_FALSE(box.empty());
    ASSERT_FALSE(tank.empty());
    const Bytes binary = BinaryQuad(false), wide = BinaryQuad(true);
    // text and compressed choose the targeted damage. Zipped text is not marked as text, because
    // DamageText looks for readable characters. The small block sizes split the samples into
    // several blocks, so later blocks depend on earlier output.
    const struct Good {
        const char* name;
        Bytes bytes;
        bool text, compressed;
    } good[] = {
        {"text", small, true, false},
        {"box1", box, true, false},
        {"tank", tank, true, false},
        {"binary", binary, false, false},
        {"binary 64", wide, false, false},
        {"zipped text", Compress(small, 200), false, true},
        {"zipped box1", Compress(box, 1024), false, true},
        {"zipped binary", Compress(binary, 64), false, true},
        {"zipped binary 64", Compress(wide, 100), false, true},
    };
    // The undamaged files must load first; otherwise refusals in the loop would say nothing about
    // the damage.
    for (const Good& g : good) EXPECT_EQ(D3D_OK, LoadAndCheck(g.bytes, g.name)) << g.name;

    // A fixed seed makes a failing round repeatable with the same standard library and the same
    // inputs.
    std::mt19937 rng(20261219);
    const int rounds = testsupport::MutationRounds(300);
    for (int round = 0; round < rounds; ++round) {
        // Takes the files in turn, so round 10 uses good[1].
        const Good& g = good[round % std::size(good)];
        const int how = (int)(rng() % 3);
        // About a third of the rounds for text and compressed files use damage made for their
        // format. Plain binary files have no such form and go to the general mutation each time.
        Bytes damaged = how == 0 && g.text         ? DamageText(g.bytes, rng)
                        : how == 0 && g.compressed ? DamageBlockSizes(g.bytes, rng)
                                                   : testsupport::Mutate(g.bytes, rng);
        // The result is ignored, since loading and refusing are both fine; LoadAndCheck reports
        // what is not.
        LoadAndCheck(damaged, std::string(g.name) + " round " + std::to_string(round));
        // Stops at once, so damaged.x still holds the input that failed.
        if (HasFailure()) return;
    }
}

}  // namespace
