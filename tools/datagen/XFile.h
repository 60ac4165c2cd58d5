// Low-polygon meshes for the data set, built from boxes and prisms and
// written as text .X files: one mesh, flat normals, texture coordinates and
// a material list whose materials name their texture files.
//
//   datagen::MeshData mesh;
//   int hull = mesh.AddMaterial({0xFF3060C0, "data\\artwork\\human_hull.dds"});
//   mesh.AddBox(hull, {-0.4f, -0.3f, -0.3f}, {0.4f, 0.3f, 0.0f});
//   out.WriteText("data\\models\\tank.X", datagen::XFileText(mesh, "tank"));
//
// Axes as in the world: x and y horizontal, z down, so a shape standing on
// the ground spans z from 0 up to a negative top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Normalise(Vec3 v);

struct MeshMaterial {
    uint32_t colour = 0xFFFFFFFF;  // diffuse, ARGB
    std::string texture;           // game path; empty for none
    float power = 8.0f;
    uint32_t specular = 0xFF404040;
};

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    float u = 0, v = 0;
};

struct MeshFace {
    int a, b, c;
    int material;
};

class MeshData {
public:
    int AddMaterial(const MeshMaterial& material);
    // An axis-aligned box between two corners; each side its own four vertices.
    void AddBox(int material, Vec3 lo, Vec3 hi);
    // A prism standing on the ground plane at z = base, top at z = top (< base):
    // a regular polygon of `sides` corners, radius rBase below and rTop above
    // (0 for a point), turned by `turn` radians about z, centred at (cx, cy).
    void AddPrism(int material, float cx, float cy, float base, float top, float rBase, float rTop, int sides,
                  float turn = 0.0f);
    // A box along x from x0 to x1 with a square cross-section of side s,
    // centred on (y, z): a gun barrel.
    void AddBarrel(int material, float x0, float x1, float y, float z, float s);

    const std::vector<MeshVertex>& Vertices() const { return vertices_; }
    const std::vector<MeshFace>& Faces() const { return faces_; }
    const std::vector<MeshMaterial>& Materials() const { return materials_; }
    int FaceCount(int material) const;
    // Corners of the box around every vertex.
    void Bounds(Vec3* lo, Vec3* hi) const;

private:
    // A flat quad or triangle (d < 0) with its own vertices; texture
    // coordinates from the positions, so tiling follows the size.
    void AddFlat(int material, Vec3 a, Vec3 b, Vec3 c, Vec3 d, bool quad);

    std::vector<MeshVertex> vertices_;
    std::vector<MeshFace> faces_;
    std::vector<MeshMaterial> materials_;
};

// The text .X document of the mesh ("xof 0303txt 0032"), numbers printed in a
// fixed format so that the output is the same on every run.
std::string XFileText(const MeshData& mesh, const std::string& name);

}  // namespace datagen
