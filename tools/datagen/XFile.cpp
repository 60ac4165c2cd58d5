/*
 * Collects boxes and prisms as flat faces and prints the result as a text .X file. The shape
 * methods all end in AddFlat, which appends vertices with their normal and texture coordinates and
 * then the faces that index them. Materials are added first, since faces refer to them by the
 * returned index. XFileText only reads the mesh, so it can run at any point after building.
 */
#include "tools/datagen/XFile.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace datagen {

// A vector of length zero comes back as zero instead of being divided by its length; a degenerate
// face therefore gets a zero normal.
Vec3 Normalise(Vec3 v) {
    float length = std::sqrt(Dot(v, v));
    return length > 0 ? v * (1.0f / length) : Vec3{};
}

// The returned index is what the shape methods take as their material. Equal materials are not
// merged.
int MeshData::AddMaterial(const MeshMaterial& material) {
    materials_.push_back(material);
    return static_cast<int>(materials_.size()) - 1;
}

// Vertices are not shared between calls, so neighbouring sides keep their own normals and the
// edges look sharp.
void MeshData::AddFlat(int material, Vec3 a, Vec3 b, Vec3 c, Vec3 d, bool quad) {
    // Front faces are clockwise seen from outside: (b - a) x (c - a) points out.
    Vec3 normal = Normalise(Cross(b - a, c - a));
    float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    auto vertex = [&](Vec3 p) {
        MeshVertex v;
        v.position = p;
        v.normal = normal;
        // The texture is projected along the axis the face looks along most. A top face has normal
        // (0, 0, -1) and takes u, v from x, y, so a side 2 units long spans 2 repeats. On a tie z
        // wins over x, and x over y.
        if (az >= ax && az >= ay) {
            v.u = p.x, v.v = p.y;
        } else if (ax >= ay) {
            v.u = p.y, v.v = p.z;
        } else {
            v.u = p.x, v.v = p.z;
        }
        vertices_.push_back(v);
        return static_cast<int>(vertices_.size()) - 1;
    };
    int ia = vertex(a), ib = vertex(b), ic = vertex(c);
    faces_.push_back({ia, ib, ic, material});
    // The second triangle reuses a and c, so a quad costs four vertices and two faces. For a
    // triangle d is never read.
    if (quad) faces_.push_back({ia, ic, vertex(d), material});
}

void MeshData::AddBox(int material, Vec3 lo, Vec3 hi) {
    // The bits of the index choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 is
    // binary 101, which gives hi.x, lo.y, hi.z.
    auto corner = [&](int i) { return Vec3{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
    // Each side as four corner indices, wound so that its normal points out.
    static const int sides[6][4] = {
        {0, 2, 3, 1},  // z = lo (the top, since z points down)
        {4, 5, 7, 6},  // z = hi
        {0, 1, 5, 4},  // y = lo
        {2, 6, 7, 3},  // y = hi
        {0, 4, 6, 2},  // x = lo
        {1, 3, 7, 5},  // x = hi
    };
    // lo must be below hi on each axis; swapping one pair mirrors the corners and turns the
    // normals inward.
    for (const auto& s : sides) AddFlat(material, corner(s[0]), corner(s[1]), corner(s[2]), corner(s[3]), true);
}

void MeshData::AddPrism(int material, float cx, float cy, float base, float top, float rBase, float rTop, int sides,
                        float turn) {
    if (sides < 3) return;
    auto ring = [&](int i, float r, float z) {
        // Corner number `sides` comes round to corner 0 again, which closes the wall. With 4 sides
        // and no turn the corners lie at 0, 90, 180 and 270 degrees.
        float angle = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        return Vec3{cx + r * std::cos(angle), cy + r * std::sin(angle), z};
    };
    Vec3 apex{cx, cy, top};
    for (int i = 0; i < sides; ++i) {
        Vec3 b0 = ring(i, rBase, base), b1 = ring(i + 1, rBase, base);
        if (rTop > 0) {
            Vec3 t0 = ring(i, rTop, top), t1 = ring(i + 1, rTop, top);
            AddFlat(material, b0, t0, t1, b1, true);
        } else {
            AddFlat(material, b0, apex, b1, {}, false);
        }
    }
    if (rTop > 0) {
        // The top is a fan around corner 0, sides - 2 triangles, so 4 for a hexagon. Corner i + 1
        // comes before i to make the normal point up, towards negative z. The base gets no face.
        for (int i = 1; i + 1 < sides; ++i)
            AddFlat(material, ring(0, rTop, top), ring(i + 1, rTop, top), ring(i, rTop, top), {}, false);
    }
}

void MeshData::AddBarrel(int material, float x0, float x1, float y, float z, float s) {
    float h = s * 0.5f;
    AddBox(material, {x0, y - h, z - h}, {x1, y + h, z + h});
}

int MeshData::FaceCount(int material) const {
    return static_cast<int>(
        std::count_if(faces_.begin(), faces_.end(), [&](const MeshFace& f) { return f.material == material; }));
}

// The box starts from the first vertex and not from zero, so a mesh away from the origin is not
// stretched to it. An empty mesh gives the origin for both corners.
void MeshData::Bounds(Vec3* lo, Vec3* hi) const {
    *lo = *hi = vertices_.empty() ? Vec3{} : vertices_.front().position;
    for (const auto& v : vertices_) {
        lo->x = std::min(lo->x, v.position.x), hi->x = std::max(hi->x, v.position.x);
        lo->y = std::min(lo->y, v.position.y), hi->y = std::max(hi->y, v.position.y);
        lo->z = std::min(lo->z, v.position.z), hi->z = std::max(hi->z, v.position.z);
    }
}

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // Longer output is cut to 255 characters, so texts of open length, such as the mesh name and
    // texture paths, are appended directly instead.
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// A list's separator: "," between entries, ";" after the last one.
const char* Separator(size_t i, size_t count) { return i + 1 < count ? "," : ";"; }

// Maps a byte to 0..1: for 0xFF3060C0 and shift 16 the byte is 0x30, 48, which gives about 0.188.
float Channel(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; }

// A vector per vertex, then the faces: the layout shared by the mesh and its normals.
void AppendVectorsAndFaces(std::string* text, const char* indent, const std::vector<MeshVertex>& vertices,
                           const std::vector<MeshFace>& faces, Vec3 MeshVertex::*member) {
    *text += Format("%s%zu;\n", indent, vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vec3& p = vertices[i].*member;
        *text += Format("%s%.6f;%.6f;%.6f;%s\n", indent, p.x, p.y, p.z, Separator(i, vertices.size()));
    }
    *text += Format("%s%zu;\n", indent, faces.size());
    for (size_t i = 0; i < faces.size(); ++i)
        *text += Format("%s3;%d,%d,%d;%s\n", indent, faces[i].a, faces[i].b, faces[i].c, Separator(i, faces.size()));
}

}  // namespace

std::string XFileText(const MeshData& mesh, const std::string& name) {
    const auto& vertices = mesh.Vertices();
    const auto& faces = mesh.Faces();
    std::string text = "xof 0303txt 0032\n\n";
    text += "Mesh " + name + " {\n";
    AppendVectorsAndFaces(&text, " ", vertices, faces, &MeshVertex::position);
    text += "\n MeshNormals {\n";
    // Each vertex has exactly one normal at the same index, so the normals can repeat the face
    // list unchanged.
    AppendVectorsAndFaces(&text, "  ", vertices, faces, &MeshVertex::normal);
    text += " }\n";

    text += "\n MeshTextureCoords {\n";
    text += Format("  %zu;\n", vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        text += Format("  %.6f;%.6f;%s\n", vertices[i].u, vertices[i].v, Separator(i, vertices.size()));
    text += " }\n";

    const auto& materials = mesh.Materials();
    text += "\n MeshMaterialList {\n";
    text += Format("  %zu;\n  %zu;\n", materials.size(), faces.size());
    // One material index per face, in the same order as the face list above.
    for (size_t i = 0; i < faces.size(); ++i) text += Format("  %d%s\n", faces[i].material, Separator(i, faces.size()));
    for (const auto& m : materials) {
        text += "\n  Material {\n";
        // The file wants red, green, blue, alpha, while the colour is packed as ARGB; hence the
        // shifts 16, 8, 0, 24.
        text += Format("   %.6f;%.6f;%.6f;%.6f;;\n", Channel(m.colour, 16), Channel(m.colour, 8), Channel(m.colour, 0),
                       Channel(m.colour, 24));
        text += Format("   %.6f;\n", m.power);
        text += Format("   %.6f;%.6f;%.6f;;\n", Channel(m.specular, 16), Channel(m.specular, 8), Channel(m.specular, 0));
        text += "   0.000000;0.000000;0.000000;;\n";
        if (!m.texture.empty()) text += "\n   TextureFilename {\n    \"" + m.texture + "\";\n   }\n";
        text += "  }\n";
    }
    text += " }\n}\n";
    return text;
}

}  // namespace datagen
