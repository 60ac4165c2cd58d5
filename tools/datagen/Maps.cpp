/*
 * Generates each map from its description and writes it as a .lev and a .col file. MakeTerrain
 * turns noise and the map's sites into vertex heights and ground types; BuildTree packs these into
 * the level's quadtree, which WriteMap saves after the header and the light. ColourMap shades the
 * same terrain for the .col file. Heights are worked out as elevations, up positive, and stored
 * negated, so everything after MakeTerrain treats a larger z as lower ground.
 */
#include "tools/datagen/Maps.h"

#include "engine/terrain/GameLevelBase.h"
#include "engine/terrain/MapFile.h"
#include "tools/datagen/Dds.h"
#include "tools/datagen/GroundTypes.h"
#include "tools/datagen/Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace datagen {

namespace {

// Elevations are up (world z is their negative); the water surface is at 0.
constexpr float BASIN_FLOOR = -3.0f;
// Lies between BEACH_HEIGHT and ROCK_HEIGHT, so the level core of a start area is neither sand nor
// rock.
constexpr float START_HEIGHT = 1.5f;
constexpr float BEACH_HEIGHT = 0.5f;
constexpr float ROCK_HEIGHT = 6.0f;
// Elevation change per vertex step, compared with the slope in MakeTerrain.
constexpr float ROCK_SLOPE = 0.9f;

// The sun's direction of travel: from above (world z down), across the map.
const D3DVECTOR SUN_DIRECTION = {0.4f / 1.0296f, 0.3f / 1.0296f, 0.87f / 1.0296f};

// 1 within inner x radius of the site's centre, fading to 0 at its radius.
float Influence(const MapSite& site, int x, int y, float inner) {
    const float dx = static_cast<float>(x - site.x), dy = static_cast<float>(y - site.y);
    const float d = std::sqrt(dx * dx + dy * dy);
    const float r = static_cast<float>(site.radius);
    // With radius 8 and inner 0.6 the result is 1 up to 4.8 tiles from the centre and 0 from 8
    // tiles on. Keep inner below 1, or the two edges of the step coincide.
    return 1.0f - SmoothStep(r * inner, r, d);
}

bool Inside(const MapSite& site, int x, int y) {
    const int dx = x - site.x, dy = y - site.y;
    // Squared distances keep the test in whole numbers; a vertex exactly on the radius counts as
    // inside.
    return dx * dx + dy * dy <= site.radius * site.radius;
}

D3DLIGHT8 Sun() {
    D3DLIGHT8 light;
    // Clears the fields that are not set below, such as position and range, so that no
    // indeterminate values reach the file.
    memset(&light, 0, sizeof(light));
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 0.96f, 0.88f, 1.0f};
    light.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    light.Ambient = {0.35f, 0.36f, 0.42f, 1.0f};
    light.Direction = SUN_DIRECTION;
    return light;
}

// Lets unique_ptr close the file on every way out of WriteMap's block, the early return included.
struct FileCloser {
    void operator()(FILE* file) const {
        if (file) fclose(file);
    }
};

class TreeBuilder {
public:
    TreeBuilder(GameLevelBase& level, const MapTerrain& terrain) : level_(level), terrain_(terrain) {}

    // Fills the children first, since the node's own bounds are the union of theirs. The size must
    // be leafSize times 2 or a higher power of two: half then meets leafSize exactly, which is
    // what ends the recursion. On the small map 64 splits into nodes of 32, and those into leaves
    // of 16.
    void Node(QuadTreeNode& node, unsigned int x, unsigned int y, unsigned int size) {
        node.x = static_cast<unsigned short>(x);
        node.y = static_cast<unsigned short>(y);
        node.size = static_cast<unsigned short>(size);
        const unsigned int half = size / 2;
        for (int k = 0; k < 4; ++k) {
            // Bit 0 of k picks the column and bit 1 the row, so child 1 lies at x + half and child
            // 2 at y + half.
            const unsigned int cx = x + (k & 1) * half, cy = y + (k >> 1) * half;
            if (half == level_.leafSize) {
                auto* leaf = new QuadTreeLeaf();
                Leaf(*leaf, cx, cy);
                node.children[k] = leaf;
                node.childIsLeaf[k] = true;
                // The grid holds the same pointer as the tree, giving direct access by leaf column
                // and row. With 16-tile leaves, 4 to a side, the leaf at (32, 16) goes to 1 * 4 +
                // 2 = 6.
                level_.leafGrid[(cy / half) * level_.leavesPerSide + cx / half] = leaf;
            } else {
                auto* child = new QuadTreeNode();
                Node(*child, cx, cy, half);
                node.children[k] = child;
                node.childIsLeaf[k] = false;
            }
        }
        node.minZ = node.children[0]->minZ;
        node.maxZ = node.children[0]->maxZ;
        for (const QuadTreeElement* child : node.children) {
            node.minZ = std::min(node.minZ, child->minZ);
            node.maxZ = std::max(node.maxZ, child->maxZ);
        }
    }

private:
    void Leaf(QuadTreeLeaf& leaf, unsigned int x, unsigned int y) {
        const unsigned int size = level_.leafSize;
        // Counts halvings down to a single cell: a 16-tile leaf has 5 levels, with 17, 9, 5, 3 and
        // 2 samples a side.
        const unsigned int levels = level_.log2LeafSize + 1u;
        leaf.Init(static_cast<unsigned short>(x), static_cast<unsigned short>(y), static_cast<unsigned short>(size),
                  static_cast<unsigned char>(levels));

        float lo = terrain_.Z(x, y), hi = lo;
        // The bound is inclusive because a leaf has size + 1 samples a side; neighbouring leaves
        // each hold the vertices of their common border.
        for (unsigned int j = 0; j <= size; ++j)
            for (unsigned int i = 0; i <= size; ++i) {
                lo = std::min(lo, terrain_.Z(x + i, y + j));
                hi = std::max(hi, terrain_.Z(x + i, y + j));
            }
        // One byte step of height. A flat leaf gets 1 / 255 instead of 0, which the quantising
        // below would divide by. A range of 5.1 gives steps of 0.02, so a vertex 3.8 above lo in z
        // is stored as 190.
        leaf.HSpace = hi - lo > 1e-6f ? (hi - lo) / 255.0f : 1.0f / 255.0f;
        leaf.minZ = lo;

        // Level 0 quantised; every coarser level samples it.
        const unsigned int m0 = size + 1;
        unsigned char top = 0;
        for (unsigned int j = 0; j <= size; ++j)
            for (unsigned int i = 0; i <= size; ++i) {
                const long step = std::lround((terrain_.Z(x + i, y + j) - lo) / leaf.HSpace);
                const auto byte = static_cast<unsigned char>(std::clamp<long>(step, 0, 255));
                leaf.Heights[0][j * m0 + i] = byte;
                leaf.Ground[0][j * m0 + i] = terrain_.Ground(x + i, y + j);
                top = std::max(top, byte);
            }
        // Taken from the largest stored byte rather than hi, so the bound agrees with the heights
        // as they are decoded.
        leaf.maxZ = lo + leaf.HSpace * top;
        for (unsigned int l = 1; l < levels; ++l) {
            const unsigned int m = (size >> l) + 1;
            for (unsigned int j = 0; j < m; ++j)
                for (unsigned int i = 0; i < m; ++i) {
                    // Coarse samples are copied, not averaged, so a vertex keeps its height at
                    // each level that has it. Sample (3, 1) of level 2 is sample (12, 4) of level
                    // 0.
                    leaf.Heights[l][j * m + i] = leaf.Heights[0][(j << l) * m0 + (i << l)];
                    leaf.Ground[l][j * m + i] = leaf.Ground[0][(j << l) * m0 + (i << l)];
                }
        }

        // The error of dropping from level l to level l + 1: how far the
        // coarser triangles lie from the full-detail samples, never less than
        // the error of the finer levels.
        float error = 0.0f;
        for (unsigned int l = 1; l < levels; ++l) {
            for (unsigned int j = 0; j <= size; ++j)
                for (unsigned int i = 0; i <= size; ++i)
                    error = std::max(error, std::fabs(Sample(leaf, 0, i, j) - Interpolate(leaf, l, i, j)));
            leaf.LOD_Errors[l - 1] = error;
        }
    }

    static float Sample(const QuadTreeLeaf& leaf, unsigned int level, unsigned int i, unsigned int j) {
        return leaf.minZ + leaf.HSpace * leaf.Heights[level][j * leaf.SamplesPerSide(level) + i];
    }

    // Level l's surface at full-detail sample (u, v): the cell is split along
    // its diagonal from (i, j) to (i + 1, j + 1), as the chunks draw it.
    static float Interpolate(const QuadTreeLeaf& leaf, unsigned int l, unsigned int u, unsigned int v) {
        const unsigned int step = 1u << l, n = leaf.size >> l;
        // The clamp puts the far border in the last cell with a fraction of 1; without it i + 1
        // would run past the row. For size 16 and level 2, u = 16 gives i = 3 and dx = 1.
        const unsigned int i = std::min(u / step, n - 1), j = std::min(v / step, n - 1);
        const float dx = static_cast<float>(u - i * step) / step, dy = static_cast<float>(v - j * step) / step;
        const float h00 = Sample(leaf, l, i, j), h10 = Sample(leaf, l, i + 1, j);
        const float h01 = Sample(leaf, l, i, j + 1), h11 = Sample(leaf, l, i + 1, j + 1);
        // This triangle has the corners h00, h10 and h11, the other h00, h01 and h11. Both
        // formulas agree on the diagonal, so the surface has no step there.
        if (dy <= dx) return h00 + dx * (h10 - h00) + dy * (h11 - h10);
        return h00 + dy * (h01 - h00) + dx * (h11 - h01);
    }

    GameLevelBase& level_;
    const MapTerrain& terrain_;
};

// The colour the ground texture is multiplied by: the sun's shading of the
// slope, darker and bluer under water. Row 0 is the map's far (y = N) edge,
// since the terrain reads the colour map with v flipped.
Image ColourMap(const MapTerrain& terrain) {
    // One pixel per tile: x and y stop at n - 1, so the reads at x + 1 and y + 1 stay within the n
    // + 1 vertices a side.
    const int n = terrain.size;
    Image image(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float z00 = terrain.Z(x, y), z10 = terrain.Z(x + 1, y);
            const float z01 = terrain.Z(x, y + 1), z11 = terrain.Z(x + 1, y + 1);
            // Height differences averaged over opposite edges of the tile. The z part is -1
            // because up is negative. They equal slopes for a vertex spacing of 1, which both maps
            // use.
            float nx = ((z10 - z00) + (z11 - z01)) * 0.5f, ny = ((z01 - z00) + (z11 - z10)) * 0.5f, nz = -1.0f;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= length, ny /= length, nz /= length;
            // Negated because SUN_DIRECTION points away from the sun. Level ground gives about
            // 0.845, hence a shade of about 0.93.
            const float lit = std::max(0.0f, -(nx * SUN_DIRECTION.x + ny * SUN_DIRECTION.y + nz * SUN_DIRECTION.z));
            const float shade = 0.55f + 0.45f * lit;
            const float depth = std::max(0.0f, (z00 + z10 + z01 + z11) * 0.25f);  // below the water surface
            // Fully tinted from a depth of 3, the level of BASIN_FLOOR. At depth 1.5 wet is 0.5
            // and red is scaled by 0.775.
            const float wet = Clamp01(depth / 3.0f);
            const float r = shade * Lerp(1.0f, 0.55f, wet);
            const float g = shade * Lerp(0.97f, 0.68f, wet);
            const float b = shade * Lerp(0.92f, 0.80f, wet);
            image.At(x, n - 1 - y) = ArgbF(1.0f, r, g, b);
        }
    }
    return image;
}

bool GenerateMaps(const Output& out) {
    for (const MapDescription& map : GeneratedMaps()) {
        if (!WriteMap(out, map)) return false;
    }
    return true;
}

}  // namespace

const std::vector<MapDescription>& GeneratedMaps() {
    // Built on the first call and kept, so the returned reference stays valid. The three site
    // lists have the same type and are told apart by order alone: starts, energium, basins.
    static const std::vector<MapDescription> maps = {
        {"small", 0x534D4C31u, 6, 4, 1.0f, 0.33f, 1101u,
         {{12, 12, 8}, {52, 52, 8}},
         {{24, 10, 4}, {40, 54, 4}, {32, 32, 3}},
         {{48, 14, 10}, {14, 48, 10}}},
        {"large", 0x4C524731u, 8, 4, 1.0f, 0.33f, 2202u,
         {{36, 36, 12}, {220, 36, 12}, {36, 220, 12}, {220, 220, 12}},
         {{60, 30, 5}, {196, 30, 5}, {60, 226, 5}, {196, 226, 5}, {128, 70, 6}, {128, 186, 6}},
         {{128, 128, 34}, {30, 128, 16}, {226, 128, 16}, {128, 20, 12}, {128, 236, 12}}},
    };
    return maps;
}

MapTerrain MakeTerrain(const MapDescription& map) {
    MapTerrain terrain;
    const int n = map.MapSize();
    const int side = n + 1;
    terrain.size = n;
    std::vector<float> elevation(static_cast<size_t>(side) * side);
    // Clamping lets the slope below ask for neighbours outside the map; it then gets the border
    // vertex.
    auto e = [&](int x, int y) -> float& {
        x = std::clamp(x, 0, n);
        y = std::clamp(y, 0, n);
        return elevation[static_cast<size_t>(y) * side + x];
    };
    for (int y = 0; y <= n; ++y) {
        for (int x = 0; x <= n; ++x) {
            const float hills = SmoothStep(0.3f, 0.8f, Fbm(map.seed, x / 24.0f, y / 24.0f, {.octaves = 5}));
            // Without sites the land is never below 0.8, which is above BEACH_HEIGHT, so sand
            // appears just where a basin pulls it down. Squaring flattens the lower hills: 0.5
            // adds 1.75, 1.0 adds 7.
            float h = 0.8f + 7.0f * hills * hills;
            for (const MapSite& basin : map.basins) h = Lerp(h, BASIN_FLOOR, Influence(basin, x, y, 0.35f));
            // Starts come after basins so that a start area overlapping water is still raised to
            // dry, level ground.
            for (const MapSite& start : map.starts) h = Lerp(h, START_HEIGHT, Influence(start, x, y, 0.6f));
            e(x, y) = h;
        }
    }

    terrain.z.resize(elevation.size());
    terrain.ground.resize(elevation.size());
    for (int y = 0; y <= n; ++y) {
        for (int x = 0; x <= n; ++x) {
            const float h = e(x, y);
            // A second pass is needed because the slope reads finished heights on both sides.
            // Elevations 3 and 1 around a vertex give a slope of 1, which is rock.
            const float slope = std::max(std::fabs(e(x + 1, y) - e(x - 1, y)), std::fabs(e(x, y + 1) - e(x, y - 1))) * 0.5f;
            uint8_t ground;
            // The order decides: low ground is sand however steep, and rock wins over the dirt
            // noise.
            if (h < BEACH_HEIGHT)
                ground = GROUND_SAND;
            else if (slope > ROCK_SLOPE || h > ROCK_HEIGHT)
                ground = GROUND_ROCK;
            else if (Fbm(map.seed + 17, x / 10.0f, y / 10.0f, {.octaves = 3}) > 0.62f)
                ground = GROUND_DIRT;
            else
                ground = GROUND_GRASS;
            for (const MapSite& field : map.energium) {
                // Replaces grass, dirt and rock within a field but leaves sand, so Energium stays
                // off the beaches and basin beds.
                if (h >= BEACH_HEIGHT && Inside(field, x, y)) ground = GROUND_ENERGIUM;
            }
            const size_t at = static_cast<size_t>(y) * side + x;
            terrain.z[at] = -h;
            terrain.ground[at] = ground;
        }
    }
    return terrain;
}

void BuildTree(GameLevelBase& level, const MapTerrain& terrain) {
    // Needs a level whose Init made the root for this map size; otherwise the tree is left as it
    // was and the caller gets no signal.
    if (!level.root || terrain.size != level.mapSize) return;
    TreeBuilder(level, terrain).Node(*level.root, 0, 0, level.mapSize);
}

bool WriteMap(const Output& out, const MapDescription& map) {
    const MapTerrain terrain = MakeTerrain(map);
    GameLevelBase level;
    level.Init(map.log2MapSize, map.log2LeafSize, map.vertexSpacing, map.textureScale);
    BuildTree(level, terrain);

    const std::string base = "data\\maps\\" + map.name;
    {
        // The inner block closes the file before the colour map is written.
        std::unique_ptr<FILE, FileCloser> file(fopen(out.PathFor(base + ".lev").c_str(), "wb"));
        const LevFileHeader header =
            LevFile::MakeHeader(map.key, map.log2MapSize, map.log2LeafSize, map.vertexSpacing, map.textureScale);
        // The order of the calls is the layout of the file. The flush brings out errors in
        // buffered data, since FileCloser ignores the result of fclose.
        if (!file || !LevFile::WriteHeader(file.get(), header) || !LevFile::WriteLight(file.get(), Sun()) ||
            !level.root->SaveToFile(file.get()) || fflush(file.get()) != 0)
            return false;
    }
    // The colour map is an ordinary DDS file under another extension.
    return WriteDds(out, base + ".col", ColourMap(terrain), DdsFormat::R5G6B5, Mips::Full);
}

DATAGEN_GENERATOR("maps", GenerateMaps);

}  // namespace datagen
