// The object types' meshes, textures and thumbnails.
#include "tools/datagen/MeshPicture.h"
#include "tools/datagen/Noise.h"
#include "tools/datagen/ObjectTypes.h"

#include <cmath>

namespace datagen {

namespace {

// The patterns below repeat within 64 pixels: seams every 32 and 16, bands every 16, and noise
// with cells that divide 64 into whole periods. Another size needs those numbers checked, or the
// textures show a join where they repeat.
constexpr int kTextureSize = 64;
constexpr uint32_t kThumbnailBackground = 0xFF202830;

// Halfway between the colour and white, so the texture carries the shade.
uint32_t Lighten(uint32_t argb) {
    // The material colour is multiplied with the texture, which already holds the side's colour,
    // so the full colour would darken it twice. A channel of 168 becomes 211, and 0 becomes 127.
    auto mix = [&](int shift) { return (((argb >> shift) & 0xFF) + 255) / 2; };
    return Argb(255, static_cast<int>(mix(16)), static_cast<int>(mix(8)), static_cast<int>(mix(0)));
}

// Factors above 1 are used to brighten: a rivet on the hull can reach 1.08 * 1.25 = 1.35. The
// product goes to ArgbF unclamped, and the source's alpha is ignored.
uint32_t Scale(uint32_t argb, float f) {
    auto channel = [&](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f * f; };
    return ArgbF(1.0f, channel(16), channel(8), channel(0));
}

uint32_t Mix(uint32_t a, uint32_t b, float t) {
    auto channel = [&](int shift) {
        return Lerp(static_cast<float>((a >> shift) & 0xFF), static_cast<float>((b >> shift) & 0xFF), t) / 255.0f;
    };
    return ArgbF(1.0f, channel(16), channel(8), channel(0));
}

// Fbm adds 1013 to the seed per octave, at most 2026 with the three octaves used here. Steps of
// 7919 between sides and small salts within a side therefore keep the patterns from sharing a
// lattice.
uint32_t SideSeed(const SideInfo& side, uint32_t salt) { return static_cast<uint32_t>(side.number) * 7919u + salt; }

// A few role-specific parts per side, so that silhouettes differ by side:
// robots carry masts, pirates spikes, zombies growths; humans stay plain.
void AddAccent(MeshData& mesh, const SideInfo& side, int material, float x, float y, float z, float size) {
    // The part stands on height z and grows towards -z, which is up, so callers pass the top of
    // whatever carries it. All its dimensions scale with size: a mast of size 0.3 is 0.3 tall and
    // 0.024 wide.
    switch (side.number) {
        case 2: mesh.AddBox(material, {x - 0.04f * size, y - 0.04f * size, z - 1.0f * size}, {x + 0.04f * size, y + 0.04f * size, z}); break;
        case 3: mesh.AddPrism(material, x, y, z, z - 0.6f * size, 0.18f * size, 0.0f, 4, 0.785f); break;
        case 4: mesh.AddPrism(material, x, y, z, z - 0.35f * size, 0.22f * size, 0.12f * size, side.roundSides, 0.3f); break;
        default: break;
    }
}

// Units stand on z = 0 and point along +x, with heights negative. For roles with a turret, the
// second material is the subset that turns, so only turret, barrel and accent may use it; a fixed
// part given that material would turn along with the gun.
void BuildUnit(MeshData& mesh, const SideInfo& side, const RoleInfo& role, int hull, int second, int tracks) {
    const int n = side.roundSides;
    switch (role.role) {
        case Role::Scout:
            mesh.AddBox(hull, {-0.34f, -0.2f, -0.26f}, {0.3f, 0.2f, -0.08f});
            mesh.AddPrism(hull, 0.3f, 0.0f, -0.08f, -0.24f, 0.16f, 0.08f, n, 0.0f);
            // The scout's weapon has no subset of its own, so its running gear can share the
            // second material with the gun. It leaves the tracks argument unused.
            for (float y : {-0.26f, 0.26f}) mesh.AddBox(second, {-0.3f, y - 0.06f, -0.16f}, {0.3f, y + 0.06f, 0.0f});
            mesh.AddBarrel(second, 0.1f, 0.46f, 0.0f, -0.3f, 0.05f);
            AddAccent(mesh, side, second, -0.2f, 0.0f, -0.26f, 0.3f);
            break;
        case Role::Tank:
            mesh.AddBox(hull, {-0.4f, -0.26f, -0.24f}, {0.4f, 0.26f, -0.06f});
            for (float y : {-0.32f, 0.32f}) mesh.AddBox(tracks, {-0.42f, y - 0.07f, -0.18f}, {0.42f, y + 0.07f, 0.0f});
            // The turret starts at -0.24, exactly the hull's top, and is centred on x = y = 0.
            mesh.AddPrism(second, 0.0f, 0.0f, -0.24f, -0.42f, 0.21f, 0.16f, n, 0.0f);
            mesh.AddBarrel(second, 0.1f, 0.58f, 0.0f, -0.34f, 0.07f);
            AddAccent(mesh, side, second, -0.08f, 0.08f, -0.42f, 0.3f);
            break;
        default:  // artillery: long low hull, boxy turret with a twin barrel
            mesh.AddBox(hull, {-0.44f, -0.24f, -0.2f}, {0.44f, 0.24f, -0.06f});
            for (float y : {-0.3f, 0.3f}) mesh.AddBox(tracks, {-0.46f, y - 0.06f, -0.16f}, {0.46f, y + 0.06f, 0.0f});
            mesh.AddBox(second, {-0.22f, -0.16f, -0.38f}, {0.14f, 0.16f, -0.2f});
            // The barrels start at x = 0.1, inside the turret box that ends at 0.14, so no gap
            // shows between them.
            for (float y : {-0.06f, 0.06f}) mesh.AddBarrel(second, 0.1f, 0.7f, y, -0.3f, 0.06f);
            AddAccent(mesh, side, second, -0.15f, 0.0f, -0.38f, 0.3f);
            break;
    }
}

void BuildBuilding(MeshData& mesh, const SideInfo& side, const RoleInfo& role, int hull, int second) {
    const int n = side.roundSides;
    // Half the footprint less a margin: three tiles give 1.42, which leaves 0.08 free to the edge
    // of the footprint on each side.
    const float hx = 0.5f * static_cast<float>(role.x) - 0.08f, hy = 0.5f * static_cast<float>(role.y) - 0.08f;
    // Heights below are fractions of the role's height, so parts stay stacked when the table
    // changes. Each upper part must start at the fraction where the one below ends; for the HQ
    // with height 3, the base ends at -1.05 and the roof at -2.91.
    const float h = static_cast<float>(role.z);
    switch (role.role) {
        case Role::HQ:
            mesh.AddBox(hull, {-hx, -hy, -0.35f * h}, {hx, hy, 0.0f});
            mesh.AddPrism(hull, 0.0f, 0.0f, -0.35f * h, -0.8f * h, 0.85f, 0.6f, n, 0.2f);
            mesh.AddPrism(second, 0.0f, 0.0f, -0.8f * h, -0.97f * h, 0.62f, 0.0f, n, 0.2f);
            // The door is sunk into the wall and stands out by 0.04. Flush with the wall it would
            // tie in depth, and DrawMeshPicture would keep the wall, which is drawn first. The
            // 0.04 also stays within the 0.08 margin.
            mesh.AddBox(second, {hx - 0.05f, -0.4f, -0.25f * h}, {hx + 0.04f, 0.4f, 0.0f});
            AddAccent(mesh, side, second, 0.9f, 0.9f, -0.35f * h, 1.0f);
            break;
        case Role::Mine:
            mesh.AddBox(hull, {-hx, -hy, -0.25f * h}, {hx, hy, 0.0f});
            mesh.AddPrism(second, 0.0f, 0.0f, -0.25f * h, -0.95f * h, 0.7f, 0.14f, 4, 0.785f);
            mesh.AddPrism(hull, 0.45f, -0.45f, -0.25f * h, -0.45f * h, 0.25f, 0.25f, n, 0.0f);
            AddAccent(mesh, side, second, -0.5f, 0.5f, -0.25f * h, 0.8f);
            break;
        case Role::Factory:
            mesh.AddBox(hull, {-hx, -hy, -0.55f * h}, {hx, hy, 0.0f});
            mesh.AddBox(second, {hx - 0.02f, -0.5f, -0.4f * h}, {hx + 0.04f, 0.5f, 0.0f});
            for (float x : {-0.9f, -0.35f})
                mesh.AddPrism(second, x, -0.75f, -0.55f * h, -0.95f * h, 0.18f, 0.15f, n, 0.0f);
            AddAccent(mesh, side, second, 0.6f, 0.6f, -0.55f * h, 0.8f);
            break;
        case Role::Depot:
            mesh.AddBox(hull, {-hx, -hy, -0.3f * h}, {hx, hy, 0.0f});
            // With radius 0.38 at 0.42 from the middle, the two tanks stand 0.08 apart and reach
            // 0.80, inside the base's 0.92.
            for (float y : {-0.42f, 0.42f})
                mesh.AddPrism(second, 0.0f, y, -0.3f * h, -0.9f * h, 0.38f, 0.38f, n, 0.0f);
            AddAccent(mesh, side, second, -0.6f, 0.0f, -0.3f * h, 0.6f);
            break;
        case Role::Tower:
            // The turret (material 1) sits on the axis it turns about.
            mesh.AddPrism(hull, 0.0f, 0.0f, 0.0f, -0.65f * h, 0.42f, 0.28f, n, 0.0f);
            // Fixed parts of the tower must use the hull material, since the second one is what
            // turns. The tower also gets no accent, unlike the other buildings.
            mesh.AddBox(second, {-0.2f, -0.2f, -0.82f * h}, {0.2f, 0.2f, -0.65f * h});
            mesh.AddBarrel(second, 0.1f, 0.55f, 0.0f, -0.74f * h, 0.08f);
            break;
        default:  // works: hall with a dome and a crane arm
            mesh.AddBox(hull, {-hx, -hy, -0.45f * h}, {hx, hy, 0.0f});
            mesh.AddPrism(second, -0.3f, 0.0f, -0.45f * h, -0.9f * h, 1.0f, 0.45f, n, 0.0f);
            mesh.AddBox(second, {0.6f, 0.5f, -0.95f * h}, {0.7f, 0.6f, -0.45f * h});
            // The arm runs at y = 0.55, the middle of the post, and at the height of the post's
            // top, so moving one means moving the other.
            mesh.AddBarrel(second, -0.2f, 0.7f, 0.55f, -0.95f * h, 0.08f);
            AddAccent(mesh, side, second, 0.8f, -0.8f, -0.45f * h, 1.0f);
            break;
    }
}

void WriteMeshAndThumbnail(const Output& out, const std::string& meshPath, const std::string& thumbnailPath,
                           const MeshData& mesh, const std::string& name, const std::vector<const Image*>& textures,
                           bool* ok) {
    *ok &= out.WriteText(meshPath, XFileText(mesh, name));
    // An empty path means no thumbnail; the default box uses this.
    if (!thumbnailPath.empty()) {
        Image thumbnail = DrawMeshPicture(mesh, textures, kThumbnailSize, kThumbnailBackground);
        *ok &= WriteDds(out, thumbnailPath, thumbnail, DdsFormat::A8R8G8B8, Mips::None);
    }
}

}  // namespace

MeshData BuildObjectMesh(const SideInfo& side, const RoleInfo& role) {
    MeshData mesh;
    // The order of these calls fixes the material numbers that the turret subset and the
    // thumbnail's texture list rely on: hull 0, second 1, tracks 2.
    int hull = mesh.AddMaterial({Lighten(side.hull), HullTexturePath(side)});
    int second = mesh.AddMaterial({Lighten(side.trim), TrimTexturePath(side)});
    if (role.kind == Kind::Unit) {
        // Only units with a turret get a third material. The tower has a turret too, but as a
        // building it goes to BuildBuilding and has no tracks.
        int tracks = role.turret ? mesh.AddMaterial({0xFF909090, TrimTexturePath(side)}) : second;
        BuildUnit(mesh, side, role, hull, second, tracks);
    } else {
        BuildBuilding(mesh, side, role, hull, second);
    }
    return mesh;
}

MeshData BuildBoxMesh() {
    MeshData mesh;
    // White leaves the crate's texture unchanged when the two are multiplied.
    int crate = mesh.AddMaterial({0xFFFFFFFF, kBoxTexturePath});
    mesh.AddBox(crate, {-0.5f, -0.5f, -1.0f}, {0.5f, 0.5f, 0.0f});
    return mesh;
}

Image MakeHullTexture(const SideInfo& side) {
    // Plates with seams and rivets over a little grime.
    Image image(kTextureSize, kTextureSize);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // 64 pixels at 16 per cell make 4 cells, equal to the period, so the grime meets
            // itself at the edges.
            float grime = Fbm(SideSeed(side, 1), x / 16.0f, y / 16.0f, {.octaves = 3, .period = 4});
            float shade = 0.78f + 0.3f * grime;
            bool seam = x % 32 == 0 || y % 16 == 0;
            // Rivets sit 3 pixels in from the corners of each 32 by 16 plate: 29 is 32 - 3 and 13
            // is 16 - 3. They never fall on a seam, so the two factors do not combine.
            bool rivet = (x % 32 == 3 || x % 32 == 29) && (y % 16 == 3 || y % 16 == 13);
            if (seam) shade *= 0.55f;
            if (rivet) shade *= 1.25f;
            image.At(x, y) = Scale(side.hull, shade);
        }
    }
    return image;
}

Image MakeTrimTexture(const SideInfo& side) {
    // Diagonal bands of the two colours, worn at the edges.
    Image image(kTextureSize, kTextureSize);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // Bands are 8 pixels wide along a row, so the pair repeats every 16 and carries on
            // across the texture's edge.
            bool band = ((x + y) / 8) % 2 == 0;
            float wear = Fbm(SideSeed(side, 2), x / 8.0f, y / 8.0f, {.octaves = 2, .period = 8});
            uint32_t base = band ? side.trim : Scale(side.hull, 0.6f);
            image.At(x, y) = Scale(base, 0.75f + 0.35f * wear);
        }
    }
    return image;
}

Image MakeCamoTexture(const SideInfo& side) {
    Image image(kTextureSize, kTextureSize);
    uint32_t dark = Scale(side.hull, 0.45f), light = Mix(side.hull, 0xFFC8C090, 0.35f);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            float blot = Fbm(SideSeed(side, 3), x / 16.0f, y / 16.0f, {.octaves = 3, .period = 4});
            // The tests run from low to high: 0.3 gives dark, 0.5 the plain hull colour and 0.6
            // light. Moving the two limits apart widens the share of plain hull.
            image.At(x, y) = blot < 0.42f ? dark : blot < 0.58f ? side.hull : light;
        }
    }
    return image;
}

Image MakeBoxTexture() {
    // A wooden crate: planks with a frame.
    Image image(kTextureSize, kTextureSize);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // Cells are 32 pixels wide but 4 high, which stretches the noise into grain along x.
            // The period of 2 cells repeats it every 8 rows.
            float grain = Fbm(11, x / 32.0f, y / 4.0f, {.octaves = 3, .period = 2});
            // The last test adds a diagonal brace, 5 pixels wide, from corner to corner.
            bool frame = x < 5 || x >= kTextureSize - 5 || y < 5 || y >= kTextureSize - 5 || std::abs(x - y) < 3;
            float shade = (frame ? 0.6f : 0.8f) + 0.25f * grain;
            if (y % 16 == 0) shade *= 0.6f;
            image.At(x, y) = Scale(0xFFB08850, shade);
        }
    }
    return image;
}

namespace {

bool GenerateObjectMeshes(const Output& out) {
    bool ok = true;
    Image box = MakeBoxTexture();
    ok &= WriteDds(out, kBoxTexturePath, box, DdsFormat::R5G6B5);
    WriteMeshAndThumbnail(out, kBoxMeshPath, "", BuildBoxMesh(), "box1", {&box}, &ok);

    for (const SideInfo& side : kSides) {
        // Made once per side and shared by its roles. The thumbnails take pointers to these
        // images, so they must live through the role loop.
        Image hull = MakeHullTexture(side), trim = MakeTrimTexture(side), camo = MakeCamoTexture(side);
        ok &= WriteDds(out, HullTexturePath(side), hull, DdsFormat::R5G6B5);
        ok &= WriteDds(out, TrimTexturePath(side), trim, DdsFormat::R5G6B5);
        ok &= WriteDds(out, CamoTexturePath(side), camo, DdsFormat::R5G6B5);
        for (const RoleInfo& role : kRoles) {
            MeshData mesh = BuildObjectMesh(side, role);
            // The thumbnail shows the paint the type is drawn with.
            const Image* paint = role.role == Role::Artillery ? &camo : &hull;
            std::string name = std::string(side.key) + "_" + role.suffix;
            // The list follows the material numbers: paint for the hull, then trim for both the
            // second material and the tracks. Meshes with two materials leave the last entry
            // unused. The mesh file still names the hull texture for artillery; only the picture
            // takes the camouflage from here.
            WriteMeshAndThumbnail(out, ModelPath(side, role), ThumbnailPath(side, role), mesh, name,
                                  {paint, &trim, &trim}, &ok);
        }
    }
    return ok;
}

}  // namespace

DATAGEN_GENERATOR("object_meshes", GenerateObjectMeshes);

}  // namespace datagen
