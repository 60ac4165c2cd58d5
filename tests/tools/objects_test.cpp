/*
 * Checks the generated unit definitions, meshes and pictures for every side. The definition tests
 * turn the XML text into a ParsedSide and examine it without touching the disk: whether the build
 * tree can be completed, and whether the sides are balanced type by type. The ObjectFiles tests
 * share one folder, generated once before the first of them, and check that each path named in the
 * data leads to a file and that a second run gives the same bytes. The remaining tests work on
 * meshes in memory, looking at winding, face counts and the colours of the drawn pictures.
 */
#include "tools/datagen/DataSet.h"
#include "tools/datagen/FireTypes.h"
#include "tools/datagen/MeshPicture.h"
#include "tools/datagen/ObjectTypes.h"
#include "tools/datagen/XFile.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace datagen;

// One side's file as the game reads it: types in order, bindings, dependencies.
struct ParsedSide {
    // One type element of the list. The attributes of the stats and dimensions elements share the
    // stats map, so hp and the footprint's x and y are looked up in the same place.
    struct Type {
        std::string element, name;
        int side = 0;
        std::map<std::string, std::string> paths;  // element name -> path (texture_path: the last)
        std::map<std::string, int> stats, weapon;
        std::string fireType;
        std::set<int> turret;
    };
    std::vector<Type> types;
    std::vector<std::pair<std::string, std::string>> constructs, needs;
};

// Reads the three top-level lists of a definitions text. A parse error or a missing list is
// recorded as a failure but does not stop the function, so the caller may get back empty vectors
// and must not index them unchecked.
ParsedSide Parse(const std::string& text) {
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    ParsedSide parsed;
    const TiXmlElement* list = doc.FirstChildElement("Tessarandel_Unit_List");
    EXPECT_NE(list, nullptr);
    for (const TiXmlElement* e = list ? list->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        ParsedSide::Type t;
        t.element = e->Value();
        // Attribute returns null for a missing name, and a std::string must not be built from
        // null.
        t.name = e->Attribute("name") ? e->Attribute("name") : "";
        e->QueryIntAttribute("side", &t.side);
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (c->Attribute("path")) t.paths[c->Value()] = c->Attribute("path");
            std::map<std::string, int>* into = nullptr;
            // Only stats, dimensions and weapon elements carry numbers the tests want; for the
            // rest the target stays null and the attribute loop is skipped.
            if (strcmp(c->Value(), "stats") == 0 || strcmp(c->Value(), "dimensions") == 0) into = &t.stats;
            if (strcmp(c->Value(), "weapon") == 0) {
                into = &t.weapon;
                if (c->Attribute("fire_type")) t.fireType = c->Attribute("fire_type");
                for (const TiXmlElement* s = c->FirstChildElement("turret_subset"); s;
                     s = s->NextSiblingElement("turret_subset")) {
                    int subset;
                    if (s->QueryIntAttribute("subset", &subset) == TIXML_SUCCESS) t.turret.insert(subset);
                }
            }
            if (!into) continue;
            for (const TiXmlAttribute* a = c->FirstAttribute(); a; a = a->Next()) {
                int value;
                // Attributes that do not read as a number, such as fire_type, are passed over, so
                // the maps hold integers only and a missing key means the number was absent.
                if (a->QueryIntValue(&value) == TIXML_SUCCESS) (*into)[a->Name()] = value;
            }
        }
        parsed.types.push_back(t);
    }
    // Collects two attributes from each child of a named list. An absent attribute becomes an
    // empty string, so the pair is still kept and the tests can report it by name.
    auto pairs = [&](const char* listName, const char* a, const char* b, auto* out) {
        const TiXmlElement* l = doc.FirstChildElement(listName);
        EXPECT_NE(l, nullptr) << listName;
        for (const TiXmlElement* e = l ? l->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
            out->push_back({e->Attribute(a) ? e->Attribute(a) : "", e->Attribute(b) ? e->Attribute(b) : ""});
    };
    pairs("Tessarandel_Construction_Bindings", "constructor", "constructible", &parsed.constructs);
    pairs("Tessarandel_Building_Dependencies", "building", "dependency", &parsed.needs);
    return parsed;
}

TEST(ObjectTypesData, EverySideHasAPlayableBuildTree) {
    // Declared outside the loop over the sides, so that a name used by two different sides is
    // caught as well as one repeated within a file.
    std::set<std::string> allNames;
    for (const SideInfo& side : kSides) {
        ParsedSide parsed = Parse(UnitDefinitionsText(side));
        // Points into parsed.types, which is not changed after this, so the pointers stay valid
        // for the whole pass over the side.
        std::map<std::string, const ParsedSide::Type*> byName;
        for (const auto& t : parsed.types) {
            EXPECT_TRUE(allNames.insert(t.name).second) << t.name << " is named twice across the files";
            EXPECT_EQ(t.side, side.number) << t.name;
            byName[t.name] = &t;
        }
        // Every element that is not a Tessarandel_Unit counts as a building, mines included. The
        // count comes first because operator[] would insert a null pointer for an unknown name and
        // the test would then follow it.
        auto isBuilding = [&](const std::string& n) { return byName.count(n) && byName[n]->element != "Tessarandel_Unit"; };

        // Bindings and dependencies stay within the side, and name types of this file.
        std::map<std::string, std::vector<std::string>> needs;
        for (const auto& [building, dependency] : parsed.needs) {
            EXPECT_TRUE(isBuilding(building) && isBuilding(dependency)) << building << " <- " << dependency;
            needs[building].push_back(dependency);
        }
        std::map<std::string, std::set<std::string>> builds;
        for (const auto& [constructor, constructible] : parsed.constructs) {
            EXPECT_TRUE(isBuilding(constructor)) << constructor;
            // A fatal check, because the next line follows the pointer stored under this name.
            ASSERT_TRUE(byName.count(constructible)) << constructible;
            EXPECT_EQ(byName[constructible]->element, "Tessarandel_Unit") << constructible;
            builds[constructor].insert(constructible);
        }

        // Placing buildings whose needs are met reaches every building, from nothing.
        std::set<std::string> owned;
        // Repeats until a whole pass adds nothing. If C needs B, B needs A and the file lists them
        // C, B, A, the first pass places A, the second B, the third C, and the fourth finds
        // nothing and ends the loop. Buildings that depend on each other in a circle are never
        // placed and are reported below.
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& t : parsed.types) {
                if (!isBuilding(t.name) || owned.count(t.name)) continue;
                // A building without dependencies gets an empty list from operator[], and all_of
                // over an empty list is true, so such buildings are placed in the first pass and
                // start the chain.
                bool met = std::all_of(needs[t.name].begin(), needs[t.name].end(),
                                       [&](const std::string& d) { return owned.count(d) > 0; });
                if (met) grew = owned.insert(t.name).second;
            }
        }
        std::set<std::string> units;
        for (const auto& t : parsed.types) {
            if (isBuilding(t.name)) {
                EXPECT_TRUE(owned.count(t.name)) << t.name << " can never be placed";
            } else {
                units.insert(t.name);
            }
        }
        EXPECT_TRUE(needs[std::string(side.name) + " HQ"].empty()) << "the HQ needs nothing";
        // Every unit is produced by some building, and there is a mine and storage.
        for (const auto& u : units) {
            bool produced = std::any_of(builds.begin(), builds.end(), [&](const auto& b) { return b.second.count(u); });
            EXPECT_TRUE(produced) << u << " is built by nothing";
        }
        int mines = 0, storage = 0;
        for (const auto& t : parsed.types) {
            // The mining rate is looked up only for mines, as the element test comes first. The
            // storage lookup below runs for every type, and at() throws when the key is absent, so
            // each type has to state its resource_storage, even if it is 0.
            if (t.element == "Tessarandel_Mine" && t.stats.at("mining_rate") > 0) ++mines;
            storage += t.stats.at("resource_storage");
        }
        EXPECT_GE(mines, 1) << side.name;
        EXPECT_GE(storage, 2000) << side.name;
    }
}

// Types are compared by position: entry r of each side plays the same role. Element, cost and
// build time must be equal, while health and weapon numbers may differ as long as their combined
// worth stays close.
TEST(ObjectTypesData, SidesAreMatchedRoleForRole) {
    std::vector<ParsedSide> sides;
    for (const SideInfo& side : kSides) sides.push_back(Parse(UnitDefinitionsText(side)));
    std::set<std::string> fireTypes;
    for (const FireType& f : kFireTypes) fireTypes.insert(f.name);

    const size_t roles = sides[0].types.size();
    // Fatal, because the loops below index every side with the first side's count.
    for (const auto& s : sides) ASSERT_EQ(s.types.size(), roles);
    for (size_t r = 0; r < roles; ++r) {
        const auto& base = sides[0].types[r];
        // Health x damage per second: what a type is worth in a fight.
        auto worth = [](const ParsedSide::Type& t) {
            // A type without fire_damage is worth 0, which also marks it as unarmed for the branch
            // below.
            if (!t.weapon.count("fire_damage")) return 0.0;
            // With hp 100, damage 12 and rate 10 this gives 100 * 12 * 10 / 10 = 1200; hp 200 with
            // damage 6 gives the same. The factor 10.0 cancels in the ratio of two worths but
            // makes the division a floating-point one.
            return t.stats.at("hp") * t.weapon.at("fire_damage") * 10.0 / t.weapon.at("fire_rate");
        };
        for (const auto& s : sides) {
            const auto& t = s.types[r];
            EXPECT_EQ(t.element, base.element) << t.name;
            EXPECT_EQ(t.stats.at("resource_cost"), base.stats.at("resource_cost")) << t.name;
            EXPECT_EQ(t.stats.at("buildtime"), base.stats.at("buildtime")) << t.name;
            EXPECT_GE(t.stats.at("buildtime"), 1) << t.name;
            EXPECT_GE(t.stats.at("x"), 1) << t.name;
            EXPECT_GE(t.stats.at("y"), 1) << t.name;
            if (worth(base) > 0) {
                // Six percent either way: against a base worth of 1200, anything from about 1128
                // to 1272 passes. An unarmed type facing an armed base gives a ratio of 0 and
                // fails.
                EXPECT_NEAR(worth(t) / worth(base), 1.0, 0.06) << t.name;
                EXPECT_TRUE(fireTypes.count(t.fireType)) << t.name << " fires '" << t.fireType << "'";
            } else {
                EXPECT_TRUE(t.fireType.empty()) << t.name;
            }
        }
    }
}

// Runs this area's two generators into a fresh folder.
void GenerateObjects(const std::string& root) {
    // Starting from nothing keeps files left by an earlier run from satisfying the existence
    // checks or changing the file count.
    fs::remove_all(root);
    for (const auto& g : Generators()) {
        if (g.name == "object_meshes" || g.name == "unit_definitions") {
            EXPECT_TRUE(g.generator(Output(root))) << g.name;
        }
    }
}

class ObjectFiles : public ::testing::Test {
protected:
    // Runs once for the suite, not before each test, so the tests share one generated folder and
    // must leave it as they found it.
    static void SetUpTestSuite() {
        root = (fs::current_path() / "objects-dataset").string();
        GenerateObjects(root);
    }
    static std::string Read(const std::string& gamePath) {
        // Binary mode keeps the bytes as written. A file that cannot be opened yields an empty
        // string, which then fails in Parse or at the mesh header check.
        std::ifstream file(Output(root).PathFor(gamePath), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static bool Exists(const std::string& gamePath) { return fs::exists(Output(root).PathFor(gamePath)); }
    static std::string root;
};
std::string ObjectFiles::root;

TEST_F(ObjectFiles, EveryNamedFileIsMadeAndMeshesNameTheirTextures) {
    EXPECT_TRUE(Exists(kBoxMeshPath));
    EXPECT_TRUE(Exists(kBoxTexturePath));
    for (const SideInfo& side : kSides) {
        ParsedSide parsed = Parse(Read(UnitDataPath(side)));
        // The definitions must hold one type for each entry of kRoles.
        ASSERT_EQ(parsed.types.size(), std::size(kRoles));
        for (const auto& t : parsed.types) {
            for (const auto& [element, path] : t.paths) {
                EXPECT_TRUE(Exists(path)) << t.name << " " << element << " " << path;
            }
        }

        for (const RoleInfo& role : kRoles) {
            std::string text = Read(ModelPath(side, role));
            // rfind with start position 0 can match only at the very beginning, so this is a
            // prefix test that does not search the whole text.
            EXPECT_EQ(text.rfind("xof 0303txt 0032", 0), 0u);
            // Each texture named in the mesh exists.
            for (size_t at = text.find("TextureFilename"); at != std::string::npos;
                 at = text.find("TextureFilename", at + 1)) {
                // The path is whatever stands between the next two quotes. In TextureFilename {
                // "a.dds"; } the quotes are at 18 and 24, so 24 - 18 - 1 = 5 characters are taken
                // from position 19.
                size_t open = text.find('"', at), close = text.find('"', open + 1);
                EXPECT_TRUE(Exists(text.substr(open + 1, close - open - 1))) << ModelPath(side, role);
            }
            // Built afresh in memory rather than read back from the file, since the checks below
            // need face counts per material and exact bounds.
            MeshData mesh = BuildObjectMesh(side, role);
            // Material 1 turns with the weapon; a unit's tracks are material 2 so they stay put.
            if (role.turret) {
                EXPECT_GT(mesh.FaceCount(1), 0) << "the turret subset has faces";
            }
            // Three materials for a unit with a turret, since its tracks need one apart from the
            // turning part; two for every other type.
            EXPECT_EQ(mesh.Materials().size(), role.kind == Kind::Unit && role.turret ? 3u : 2u);
            // The mesh fits its footprint and height.
            Vec3 lo, hi;
            // Height runs towards negative z, so -lo.z is how tall the mesh is and hi.z is its
            // lowest point. For a role of size 3, 3, 2 the limits are 3.25 in x, 3.05 in y and
            // 2.05 in height, and nothing may reach below z 0.
            mesh.Bounds(&lo, &hi);
            EXPECT_LE(hi.x - lo.x, static_cast<float>(role.x) + 0.25f) << TypeName(side, role);
            EXPECT_LE(hi.y - lo.y, static_cast<float>(role.y) + 0.05f) << TypeName(side, role);
            EXPECT_LE(-lo.z, static_cast<float>(role.z) + 0.05f) << TypeName(side, role);
            EXPECT_LE(hi.z, 0.0f) << TypeName(side, role) << " stands on the ground";
        }
    }
}

TEST_F(ObjectFiles, OutputIsTheSameOnEveryRun) {
    std::string again = (fs::current_path() / "objects-dataset-again").string();
    GenerateObjects(again);
    // Counted during the walk and compared with the total expected from the tables. With 4 sides
    // and 10 roles, for example, that would be 2 + 4 * (3 + 2 * 10 + 1) = 98. Without the count,
    // an empty folder would pass for a perfect match.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        // The same relative path under the second folder. If that file is missing its stream reads
        // as empty, so the comparison fails for any file that has content.
        fs::path twin = fs::path(again) / fs::relative(entry.path(), root);
        std::ifstream a(entry.path(), std::ios::binary), b(twin, std::ios::binary);
        std::string ta((std::istreambuf_iterator<char>(a)), {}), tb((std::istreambuf_iterator<char>(b)), {});
        EXPECT_EQ(ta, tb) << entry.path();
        ++files;
    }
    // The box and its crate; per side three textures, a mesh and a thumbnail per type, the definitions.
    EXPECT_EQ(files, 2 + std::size(kSides) * (3 + 2 * std::size(kRoles) + 1));
    // Only the second copy is deleted; the shared folder is still needed if another test of the
    // suite runs after this one.
    fs::remove_all(again);
}

TEST(ObjectMeshes, FacesTurnTheirFrontOutward) {
    // Each part is convex, so every face of it points away from the part's centre.
    MeshData box, prism, cone;
    int m = box.AddMaterial({});
    // Spans -1..1, -2..2 and -3..0, so its centre is (0, 0, -1.5).
    box.AddBox(m, {-1, -2, -3}, {1, 2, 0});
    prism.AddMaterial({});
    prism.AddPrism(0, 0.5f, 0.5f, 0.0f, -2.0f, 1.0f, 0.6f, 6);
    cone.AddMaterial({});
    cone.AddPrism(0, 0, 0, 0.0f, -1.0f, 1.0f, 0.0f, 5);
    for (const MeshData* mesh : {&box, &prism, &cone}) {
        Vec3 lo, hi;
        mesh->Bounds(&lo, &hi);
        // The middle of the bounding box need not be the exact centroid. It only has to lie inside
        // the part, and for these three shapes it does.
        Vec3 centre = (lo + hi) * 0.5f;
        const auto& v = mesh->Vertices();
        ASSERT_FALSE(mesh->Faces().empty());
        for (const auto& f : mesh->Faces()) {
            Vec3 a = v[f.a].position, b = v[f.b].position, c = v[f.c].position;
            // The cross product's direction follows from the order a, b, c, so swapping two
            // corners flips it. On the box's face at x = 1, the middle minus the centre has x 1
            // and the product points only along x, so the sign of the dot product is the sign of
            // the winding.
            Vec3 outward = Cross(b - a, c - a);
            Vec3 middle = (a + b + c) * (1.0f / 3.0f);
            EXPECT_GT(Dot(outward, middle - centre), 0.0f);
            EXPECT_GT(Dot(v[f.a].normal, outward), 0.0f) << "the normal agrees with the winding";
        }
    }
    // Six rectangles of two triangles each. The six-sided prism has two triangles per side and a
    // hexagonal top cut into four; the cone's top radius is 0, so each side shrinks to one
    // triangle and there is no top.
    EXPECT_EQ(box.Faces().size(), 12u);
    EXPECT_EQ(prism.Faces().size(), 6u * 2 + 4) << "sides and the top, no bottom";
    EXPECT_EQ(cone.Faces().size(), 5u);
}

TEST(ObjectMeshes, PicturesShowTheSidesColours) {
    const uint32_t background = 0xFF000000;
    std::vector<std::array<double, 3>> means;
    for (const SideInfo& side : kSides) {
        MeshData mesh = BuildObjectMesh(side, RoleOf(Role::HQ));
        Image hull = MakeHullTexture(side), trim = MakeTrimTexture(side);
        Image picture = DrawMeshPicture(mesh, {&hull, &trim}, kThumbnailSize, background);
        // The size checks are fatal because the lines below read pixels at fixed places.
        ASSERT_EQ(picture.width, kThumbnailSize);
        ASSERT_EQ(picture.height, kThumbnailSize);
        EXPECT_NE(picture.At(kThumbnailSize / 2, kThumbnailSize / 2), background) << "the mesh fills the middle";
        EXPECT_EQ(picture.At(0, 0), background) << "with a margin around it";
        std::array<double, 3> mean{};
        int covered = 0;
        for (uint32_t p : picture.pixels) {
            // Leaves the backdrop out of the average. Otherwise the shared black would pull all
            // the sides' colours together and hide their differences.
            if (p == background) continue;
            ++covered;
            // The shift is 16, 8 and 0 for c = 0, 1 and 2, so mean holds red, green and blue:
            // 0xFF804020 adds 128, 64 and 32.
            for (int c = 0; c < 3; ++c) mean[c] += (p >> (16 - 8 * c)) & 0xFF;
        }
        EXPECT_GT(covered, kThumbnailSize * kThumbnailSize / 4) << side.name;
        // If nothing was drawn this divides 0 by 0. The result is not a number, so the distance
        // check below fails too instead of passing by chance.
        for (double& m : mean) m /= covered;
        means.push_back(mean);
    }
    // Every two sides differ clearly in their average colour.
    for (size_t i = 0; i < means.size(); ++i)
        for (size_t j = i + 1; j < means.size(); ++j) {
            // Sums the three channel distances. Means of (120, 80, 60) and (90, 90, 50) are 30 +
            // 10 + 10 = 50 apart, which is enough.
            double d = 0;
            for (int c = 0; c < 3; ++c) d += std::fabs(means[i][c] - means[j][c]);
            EXPECT_GT(d, 40.0) << kSides[i].name << " and " << kSides[j].name;
        }
}

}  // namespace
