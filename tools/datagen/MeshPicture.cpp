/*
 * Draws a mesh in software into an oversized image and shrinks that to smooth the edges. Vertices
 * are projected without perspective, then scaled and shifted together to fit the picture. Each
 * face is then filled pixel by pixel against a depth buffer, its colour being material times texel
 * times one light value per face. Projected points keep the order of the mesh's vertices, so a
 * face's indices serve both lists.
 */
#include "tools/datagen/MeshPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace datagen {

namespace {

// Must be a power of two, because the closing loop halves the picture until this factor reaches 1.
// A factor of 3 would halve once and return an image 1.5 times too large.
constexpr int kSupersample = 2;

struct Projected {
    float x, y, depth;
};

// The view of the game's own camera: right = up x forward, world up is -z.
struct View {
    Vec3 right, up, forward;
    // Picture rows grow downwards, hence the minus on up. Depth grows away from the viewer, so the
    // smaller value is the nearer one.
    Projected Project(Vec3 p) const { return {Dot(p, right), -Dot(p, up), Dot(p, forward)}; }
};

View ThreeQuarterView() {
    View view;
    view.forward = Normalise({-1.0f, 0.8f, 1.1f});
    view.right = Normalise(Cross({0, 0, -1}, view.forward));
    view.up = Cross(view.forward, view.right);
    return view;
}

uint32_t Sample(const Image* texture, float u, float v) {
    // White is neutral in Shade's product, so a face without an image shows its plain material
    // colour.
    if (!texture || texture->width == 0 || texture->height == 0) return 0xFFFFFFFF;
    auto wrap = [](float t, int n) {
        // Coordinates outside 0 to 1 repeat the image. With n = 64, t = -0.25 gives -16, which the
        // next line turns into 48.
        int i = static_cast<int>(std::floor(t * static_cast<float>(n))) % n;
        return i < 0 ? i + n : i;
    };
    return texture->At(wrap(u, texture->width), wrap(v, texture->height));
}

uint32_t Shade(uint32_t colour, uint32_t texel, float light) {
    auto channel = [&](int shift) {
        float c = static_cast<float>((colour >> shift) & 0xFF) / 255.0f;
        float t = static_cast<float>((texel >> shift) & 0xFF) / 255.0f;
        return c * t * light;
    };
    return ArgbF(1.0f, channel(16), channel(8), channel(0));
}

}  // namespace

Image DrawMeshPicture(const MeshData& mesh, const std::vector<const Image*>& textures, int size,
                      uint32_t background) {
    const int big = size * kSupersample;
    Image picture(big, big, background);
    const View view = ThreeQuarterView();
    const Vec3 toLight = Normalise({0.3f, -0.5f, -1.0f});

    std::vector<Projected> points;
    points.reserve(mesh.Vertices().size());
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (const auto& v : mesh.Vertices()) {
        Projected p = view.Project(v.position);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        points.push_back(p);
    }
    // This path skips the halving, so the image has the final size already.
    if (points.empty()) return Image(size, size, background);
    // Fit the larger extent into 88% of the picture, centred.
    float extent = std::max({maxX - minX, maxY - minY, 1e-6f});
    // With size 64, big is 128, and an extent of 2 gives a scale of 56.32. The offsets then put
    // the middle of the bounds at pixel 64.
    float scale = 0.88f * static_cast<float>(big) / extent;
    float offsetX = 0.5f * static_cast<float>(big) - 0.5f * (minX + maxX) * scale;
    float offsetY = 0.5f * static_cast<float>(big) - 0.5f * (minY + maxY) * scale;
    for (auto& p : points) p.x = p.x * scale + offsetX, p.y = p.y * scale + offsetY;

    std::vector<float> depth(static_cast<size_t>(big) * big, std::numeric_limits<float>::max());
    const auto& vertices = mesh.Vertices();
    for (const auto& face : mesh.Faces()) {
        const Projected &a = points[face.a], &b = points[face.b], &c = points[face.c];
        float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Skips faces seen edge-on, since the weights below divide by the area. Its sign is kept:
        // for either winding the weights inside come out positive, so faces are drawn from both
        // sides.
        if (std::fabs(area) < 1e-9f) continue;
        const MeshMaterial& material = mesh.Materials()[face.material];
        const Image* texture =
            face.material < static_cast<int>(textures.size()) ? textures[face.material] : nullptr;
        float light = 0.35f + 0.65f * std::max(0.0f, Dot(vertices[face.a].normal, toLight));

        int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(big - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(big - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                float wc = 1.0f - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0) continue;
                // Plain linear weights are exact here because the projection has no perspective
                // divide.
                float d = wa * a.depth + wb * b.depth + wc * c.depth;
                float& stored = depth[static_cast<size_t>(y) * big + x];
                // At equal depth the face drawn first stays.
                if (d >= stored) continue;
                stored = d;
                float u = wa * vertices[face.a].u + wb * vertices[face.b].u + wc * vertices[face.c].u;
                float v = wa * vertices[face.a].v + wb * vertices[face.b].v + wc * vertices[face.c].v;
                picture.At(x, y) = Shade(material.colour, Sample(texture, u, v), light);
            }
        }
    }
    for (int s = kSupersample; s > 1; s /= 2) picture = HalveImage(picture);
    return picture;
}

}  // namespace datagen
