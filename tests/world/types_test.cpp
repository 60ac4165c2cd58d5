/*
 * Loads unit-definition XML through the object manager and checks the resulting type numbers,
 * fields, bindings and log lines, then does the same with damaged files. The first fixture works
 * in the data set's folder with a test device: definitions are loaded first, and OnLostDevice then
 * makes the meshes and thumbnails that the tests look at. The log is shared evidence, since the
 * reader reports a bad element there and carries on. In the second half a seeded generator damages
 * the good files; each result goes into a fresh level, whose types are checked against fixed
 * ranges, placed on the map and made to fight.
 */
#include "world/RTSGameObjectManager.h"

#include "engine/D3DClass.h"
#include "platform/crt.h"
#include "tests/engine/d3dclass_testdevice.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Mutation.h"
#include "tests/world/level_fixture.h"
#include "tests/world/unit_fixture.h"
#include "world/RTSPlayer.h"
#include "world/RTSUnit.h"
#include "world/pathfinding/PathFinder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The order decides the type numbers, because the files are loaded one after another: Robot gets 0
// to 8, Human 9 to 17, Pirate 18 to 26 and Zombie 27 to 35.
const char* const kUnitFiles[] = {"data\\robot_unit_data.xml", "data\\human_unit_data.xml",
                                  "data\\pirate_unit_data.xml", "data\\zombie_unit_data.xml"};

// Runs in the data set's folder, where the game runs, so that the files'
// own paths ("data\...") resolve; hand-written files go to the test's folder.
class TypesTest : public enginetest::DeviceTest {
protected:
    // The folder is noted before anything can fail, so TearDown has a place to return to even when
    // the device assert ends this method early. The manager comes last, as it is given the device.
    void SetUp() override {
        home = fs::current_path();
        ASSERT_NE(OpenWithDevice(), nullptr);
        fs::current_path(TESS_DATA_SET_DIR);
        manager = std::make_unique<RTSGameObjectManager>(d3d.get(), 1, nullptr, nullptr);
    }
    // The manager goes first, while the device it was built on is still there. The old folder is
    // restored before the base class cleans up.
    void TearDown() override {
        manager.reset();
        fs::current_path(home);
        DeviceTest::TearDown();
    }

    // The path is built on the noted home folder, so it stays valid although the test now runs
    // elsewhere. The stream is a temporary, closed at the end of its statement, so the text is on
    // disk before the path is returned. Binary mode keeps the line ends as given.
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (home / name).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    void LoadGenerated() {
        for (const char* file : kUnitFiles) manager->LoadUnitDefinitions(file);
    }
    // Gives -1 for a name that no type has.
    int Type(const char* name) const { return manager->GetType(name); }

    fs::path home;
    std::unique_ptr<RTSGameObjectManager> manager;
};

TEST_F(TypesTest, GeneratedFilesNumberTheirTypesInReadingOrder) {
    LoadGenerated();
    ASSERT_EQ(manager->GetNumTypes(), 36);
    // Rows follow the order of loading, while the number is the side stored in the type, so the
    // two do not run alike: Robot is read first but is side 2.
    const struct {
        const char* side;
        int number;
    } sides[] = {{"Robot", 2}, {"Human", 1}, {"Pirate", 3}, {"Zombie", 4}};
    for (int s = 0; s < 4; ++s) {
        for (int k = 0; k < 9; ++k) {
            // Nine types come from each file, so row s begins at s * 9: Human at 9, and the last
            // Zombie type is 3 * 9 + 8 = 35.
            TypeInfo* info = manager->GetInfo(s * 9 + k);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->type, s * 9 + k);
            // Searching backwards from position 0 can only match at the start, which makes this a
            // prefix test.
            EXPECT_EQ(info->name.rfind(sides[s].side, 0), 0u) << info->name;
            EXPECT_EQ(info->side, sides[s].number) << info->name;
            // That box is the mesh a type keeps when its definition names no model, so finding it
            // here would mean an unread model_path.
            EXPECT_NE(info->mesh.GetFileName(), "data\\box1.X") << info->name << " has its own mesh";
            EXPECT_FALSE(info->thumbnail_path.empty()) << info->name;
        }
    }
    EXPECT_EQ(Type("Robot HQ"), 0);
    EXPECT_EQ(Type("Human HQ"), 9);
    EXPECT_EQ(Type("Zombie Artillery"), 35);
    EXPECT_EQ(Type("human hq"), -1) << "names match exactly";

    const TypeInfo* hq = manager->GetInfo(Type("Human HQ"));
    const TypeInfo* mine = manager->GetInfo(Type("Human Mine"));
    const TypeInfo* tank = manager->GetInfo(Type("Human Tank"));
    // A building may destroy itself but does no damage by it, unlike a unit with self_destruct
    // set, for which a later test expects 1000.
    EXPECT_TRUE(hq->is_building && !hq->is_mine && hq->self_destruct && hq->self_destruct_damage == 0);
    EXPECT_TRUE(mine->is_building && mine->is_mine && mine->mining_rate > 0);
    EXPECT_TRUE(!tank->is_building && !tank->self_destruct);
    EXPECT_EQ(hq->weapon.fire_type, "") << "the HQ is unarmed";
    EXPECT_EQ(tank->weapon.fire_type, "Cannon");
    EXPECT_EQ(tank->weapon.turret_subsets, std::set<int>{1});
    EXPECT_EQ(manager->GetInfo(Type("Human Artillery"))->mesh.GetOverrides(),
              std::vector<std::string>{"data\\artwork\\human_camo.dds"});

    // What builds what, and what needs what.
    EXPECT_EQ(manager->GetInfo(Type("Human Factory"))->constructible,
              (std::set<int>{Type("Human Scout"), Type("Human Tank")}));
    // Dependencies are a vector in the order of the file, unlike the set of constructible types,
    // so the order of the two names matters here.
    EXPECT_EQ(manager->GetInfo(Type("Pirate Works"))->dependencies,
              (std::vector<int>{Type("Pirate Factory"), Type("Pirate Depot")}));
    EXPECT_TRUE(manager->GetInfo(Type("Zombie HQ"))->dependencies.empty());
    // The inverse lookup of the constructible sets: it names the type that builds the given one,
    // or -1 when none does, as for an HQ.
    EXPECT_EQ(manager->GetConstructorType(Type("Robot Tank")), Type("Robot Factory"));
    EXPECT_EQ(manager->GetConstructorType(Type("Zombie Artillery")), Type("Zombie Works"));
    EXPECT_EQ(manager->GetConstructorType(Type("Robot HQ")), -1);

    // A binding or dependency whose name does not resolve would show up only in the log, so the
    // counts of zero are part of the result.
    EXPECT_EQ(log.Count("ERROR"), 0u);
    EXPECT_EQ(log.Count("WARNING"), 0u);
    EXPECT_EQ(log.Count("couldn't find"), 0u);
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : 'Human HQ' on side 1 as type 9"));
}

TEST_F(TypesTest, GeneratedTypesGetTheirMeshesAndThumbnails) {
    LoadGenerated();
    // Has the manager make the meshes and textures for adapter 0; the index 0 in the lookups below
    // is that same adapter.
    manager->OnLostDevice(0);
    for (int t = 0; t < manager->GetNumTypes(); ++t) {
        TypeInfo* info = manager->GetInfo(t);
        ASSERT_NE(info->mesh.GetMesh(0), nullptr) << info->name;
        DWORD materials = info->mesh.GetMaterialCount();
        EXPECT_GE(materials, 2u) << info->name;
        for (DWORD m = 0; m < materials; ++m) EXPECT_NE(info->mesh.GetTexture(m, 0), nullptr) << info->name << m;
        // A turret subset is an index into the mesh's materials, so it must lie below their
        // number.
        for (int subset : info->weapon.turret_subsets) EXPECT_LT(static_cast<DWORD>(subset), materials) << info->name;
        EXPECT_NE(info->thumbnail_textures.Get(0), nullptr) << info->name;
    }
    EXPECT_EQ(log.Count("couldn't load"), 0u);
    EXPECT_EQ(log.Count("could not create texture"), 0u);
}

TEST_F(TypesTest, FaultsOfAFileAreLoggedAndReadingGoesOn) {
    // Nearly each element here carries one fault or edge case: missing names or paths, values that
    // are not numbers, zeros, repeated names and bindings. "Later" is named in a binding and a
    // dependency although only the second file defines it, which shows how references to types not
    // yet known are treated.
    std::string first = Write("types-first.xml", R"(
<Tessarandel_Unit_List>
    <!-- a comment -->
    <Tessarandel_Unit side="1"/>
    <Tessarandel_Tree name="Oak"/>
    <Tessarandel_Unit name="Walker" side="1">
        <model_path/>
        <texture_path/>
        <texture_path path="a.dds"/>
        <texture_path path="b.dds"/>
        <stats hp="50" speed="fast" buildtime="0" self_destruct="1"/>
        <weapon fire_rate="3" fire_damage="7" fire_speed="0"><turret_subset subset="2"/><turret_subset/></weapon>
        <unknown_child/>
    </Tessarandel_Unit>
    <Tessarandel_Building name="Hut" side="1">
        <dimensions x="2" y="3" z="4"/>
        <stats self_destruct="0"/>
    </Tessarandel_Building>
    <Tessarandel_Mine name="Pit" side="1"><dimensions x="0" y="99" z="2"/></Tessarandel_Mine>
    <Tessarandel_Unit name="Walker" side="2"/>
</Tessarandel_Unit_List>
<Tessarandel_Construction_Bindings>
    <Construction_Binding constructor="Hut" constructible="Walker"/>
    <Construction_Binding constructor="Hut" constructible="Walker"/>
    <Construction_Binding constructor="Hut" constructible="Later"/>
    <Construction_Binding constructor="Hut"/>
    <Binding constructor="Hut" constructible="Walker"/>
</Tessarandel_Construction_Bindings>
<Tessarandel_Building_Dependencies>
    <Building_Dependency building="Pit" dependency="Hut"/>
    <Building_Dependency building="Pit" dependency="Hut"/>
    <Building_Dependency dependency="Hut"/>
    <Building_Dependency building="Pit"/>
    <Building_Dependency building="Pit" dependency="Later"/>
</Tessarandel_Building_Dependencies>
)");
    // Defines "Later" and repeats its binding, now that the name can be resolved. Its empty
    // dependency list is still an element that is present, so it causes no "couldn't find" line.
    std::string second = Write("types-second.xml", R"(
<Tessarandel_Unit_List><Tessarandel_Unit name="Later"/></Tessarandel_Unit_List>
<Tessarandel_Construction_Bindings>
    <Construction_Binding constructor="Hut" constructible="Later"/>
</Tessarandel_Construction_Bindings>
<Tessarandel_Building_Dependencies/>
)");
    manager->LoadUnitDefinitions(first.c_str());
    manager->LoadUnitDefinitions(second.c_str());

    // The nameless and unknown elements take no number.
    ASSERT_EQ(manager->GetNumTypes(), 5);
    EXPECT_EQ(Type("Walker"), 0) << "the first of two equal names";
    EXPECT_EQ(Type("Hut"), 1);
    EXPECT_EQ(Type("Pit"), 2);
    // The second Walker is a type of its own with its own side; it can be reached by number, while
    // the lookup by name stops at the first.
    EXPECT_EQ(manager->GetInfo(3)->name, "Walker");
    EXPECT_EQ(manager->GetInfo(3)->side, 2);
    EXPECT_EQ(Type("Later"), 4);
    EXPECT_EQ(manager->GetInfo(-1), nullptr);
    EXPECT_EQ(manager->GetInfo(5), nullptr);
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : invalid XML node ' a comment '"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : ERROR - no name specified"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : invalid XML node 'Tessarandel_Tree'"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : 'Walker' on side 1 as type 0"));

    const TypeInfo* walker = manager->GetInfo(0);
    EXPECT_EQ(walker->mesh.GetFileName(), "data\\box1.X") << "a model_path without path";
    EXPECT_EQ(walker->mesh.GetOverrides(), (std::vector<std::string>{"a.dds", "b.dds"}))
        << "only texture_path elements with a path count";
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : 'texture_path'='b.dds'"));
    EXPECT_TRUE(log.Has("MeshHandler::OverrideTexturePath(1,'b.dds') for ''"));
    EXPECT_EQ(walker->hp, 50);
    EXPECT_EQ(walker->speed, 1) << "a value that is no integer keeps the field";
    EXPECT_EQ(walker->buildtime, 40) << "a build time of 0 would divide by zero";
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : ERROR - 'Walker' buildtime=0 below 1, keeping 40"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : HP=50, speed=1, BuildTime=40"));
    EXPECT_TRUE(walker->self_destruct);
    // The file gives no damage, only self_destruct="1"; the blast strength is the reader's own
    // value.
    EXPECT_EQ(walker->self_destruct_damage, 1000);
    EXPECT_EQ(walker->weapon.fire_type, "") << "a weapon without fire_type leaves the type unarmed";
    EXPECT_EQ(walker->weapon.fire_rate, 3);
    // The second turret_subset has no subset attribute and adds nothing, not even a 0.
    EXPECT_EQ(walker->weapon.turret_subsets, std::set<int>{2});
    // Rate and damage are read and logged even though the weapon has no type. The speed of 0 from
    // the file has already been replaced by 10.
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : WEAPON: type='', rate=3, damage = 7, speed = 10"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : ERROR - 'Walker' fire_speed=0 below 1, keeping 10"))
        << "a shot without speed would never land";
    EXPECT_EQ(walker->dimensions.x, 1);
    EXPECT_EQ(walker->dimensions.z, 1);
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : WARNING - 'Walker' has no dimensions, using (1,1,1)"));

    const TypeInfo* hut = manager->GetInfo(1);
    EXPECT_TRUE(hut->is_building && !hut->is_mine);
    EXPECT_FALSE(hut->self_destruct) << "self_destruct 0 overrides the building's default";
    EXPECT_EQ(hut->self_destruct_damage, 0);
    EXPECT_EQ(hut->dimensions.x, 2);
    EXPECT_EQ(hut->dimensions.y, 3);
    EXPECT_EQ(hut->dimensions.z, 4);
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : 'dimensions'=(2,3,4)"));
    EXPECT_EQ(hut->constructible, (std::set<int>{0, 4})) << "the later file's binding takes effect there";
    // The repeated binding is carried out and logged twice, yet the set above holds type 0 once.
    EXPECT_EQ(log.Count("RTSGameObjectManager::LoadUnitDefinitions : type 1 'Hut' can construct type 0 'Walker'"), 2u);
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions : type 1 'Hut' can construct type 4 'Later'"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddConstructionBinding : ERROR - no Constructor"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddConstructionBinding : invalid XML node 'Binding'"));

    const TypeInfo* pit = manager->GetInfo(2);
    EXPECT_TRUE(pit->is_building && pit->is_mine && pit->self_destruct);
    // Each axis is judged alone: x = 0 and y = 99 are refused and stay 1, while z = 2 is taken,
    // which gives the two error lines counted below.
    EXPECT_EQ(pit->dimensions.x, 1) << "footprints outside 1..16 are refused";
    EXPECT_EQ(pit->dimensions.y, 1);
    EXPECT_EQ(pit->dimensions.z, 2);
    EXPECT_EQ(log.Count("ERROR - 'Pit' dimension"), 2u);
    // Only the two references to Hut, type 1, are in the list. The one to "Later" could not be
    // resolved in the first file, and the second file does not name it again, so it is missing for
    // good.
    EXPECT_EQ(pit->dependencies, (std::vector<int>{1, 1})) << "repeats kept";
    EXPECT_EQ(log.Count("RTSGameObjectManager::AddBuildingDependency : type 2 'Pit' dependent on type 1 'Hut'"), 2u);
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddBuildingDependency : ERROR - no building"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddBuildingDependency : ERROR - no dependency"));
    EXPECT_EQ(manager->GetConstructorType(0), 1);
    EXPECT_EQ(log.Count("couldn't find"), 0u);
}

TEST_F(TypesTest, MissingFilesAndListsAreLogged) {
    manager->LoadUnitDefinitions("data\\no_such_unit_data.xml");
    EXPECT_TRUE(log.Has(
        "RTSGameObjectManager::LoadUnitDefinitions() : Could not load XML file 'data\\no_such_unit_data.xml'."));

    // A file cut off in the middle of a type gives none of its types, not even those before the cut.
    std::string cut = Write("types-cut.xml",
                            "<Tessarandel_Unit_List><Tessarandel_Unit name=\"Whole\"/><Tessarandel_Unit name=\"Ha");
    // The name of the second unit breaks off inside its quotes. The whole document is refused, so
    // "Whole" is lost as well and the count stays 0.
    manager->LoadUnitDefinitions(cut.c_str());
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : Could not load XML file '" + cut + "'."));
    EXPECT_EQ(manager->GetNumTypes(), 0);

    // Nested deeper than the parser's stack can take: refused before parsing.
    std::string deep = "<Tessarandel_Unit_List>";
    // The tags are never closed, so the parser would reject the text anyway; the expected log line
    // shows that the depth limit of 256 stopped it first.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    // From here on the variable holds the path of the file and no longer its text.
    deep = Write("types-deep.xml", deep);
    manager->LoadUnitDefinitions(deep.c_str());
    EXPECT_TRUE(log.Has("XML file '" + deep + "' nests elements deeper than 256 levels, refused"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : Could not load XML file '" + deep + "'."));
    EXPECT_EQ(manager->GetNumTypes(), 0);

    std::string noList = Write("types-no-list.xml", R"(
<Tessarandel_Construction_Bindings><Construction_Binding constructor="Robot HQ" constructible="Robot Scout"/>
</Tessarandel_Construction_Bindings>)");
    // The robot types must exist first. The binding in the next file names two of them and would
    // resolve if it were read, so an unchanged count shows that it was passed over.
    manager->LoadUnitDefinitions(kUnitFiles[0]);
    size_t bindings = log.Count("can construct");
    manager->LoadUnitDefinitions(noList.c_str());
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : couldn't find Tessarandel_Unit_List"));
    EXPECT_EQ(log.Count("can construct"), bindings) << "without a list the bindings are not read";
    EXPECT_FALSE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : couldn't find Tessarandel_Construction_Bindings"));

    std::string listOnly = Write("types-list-only.xml", "<Tessarandel_Unit_List><Tessarandel_Unit name=\"Lone\"/></Tessarandel_Unit_List>");
    manager->LoadUnitDefinitions(listOnly.c_str());
    // The nine robot types hold 0 to 8 and the file without a list added none. A file with only a
    // list still gives its type; the two absent blocks are just logged.
    EXPECT_EQ(Type("Lone"), 9);
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : couldn't find Tessarandel_Construction_Bindings"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : couldn't find Tessarandel_Building_Dependencies"));
}

TEST_F(TypesTest, AFailingThumbnailDoesNotStopLaterTypes) {
    // Counted before any type is loaded. When the manager is gone the number must be back at this
    // value, which shows that whatever the types registered was released.
    size_t baseline = MemLogger::Count();
    std::string file = Write("types-thumbnails.xml", R"(
<Tessarandel_Unit_List>
    <Tessarandel_Unit name="First"><thumbnail_path path="data\artwork\thumbnails\human_tank.dds"/></Tessarandel_Unit>
    <Tessarandel_Unit name="Second"><thumbnail_path path="data\artwork\thumbnails\no_such_picture.dds"/></Tessarandel_Unit>
    <Tessarandel_Unit name="Third"><thumbnail_path path="data\artwork\thumbnails\robot_scout.dds"/></Tessarandel_Unit>
    <Tessarandel_Unit name="Escaping"><thumbnail_path path="..\outside.dds"/></Tessarandel_Unit>
    <Tessarandel_Unit name="Fifth"><thumbnail_path path="data\artwork\thumbnails\zombie_hq.dds"/></Tessarandel_Unit>
</Tessarandel_Unit_List>)");
    manager->LoadUnitDefinitions(file.c_str());
    ASSERT_EQ(manager->GetNumTypes(), 5);
    manager->OnLostDevice(0);
    EXPECT_NE(manager->GetInfo(0)->thumbnail_textures.Get(0), nullptr);
    // The failed entries lie between good ones, so the textures found at 2 and 4 show that the
    // walk went on after each failure. Entry 1 names a picture that does not exist; entry 3 names
    // a path that leaves the game's folder.
    EXPECT_EQ(manager->GetInfo(1)->thumbnail_textures.Get(0), nullptr);
    EXPECT_NE(manager->GetInfo(2)->thumbnail_textures.Get(0), nullptr);
    EXPECT_EQ(manager->GetInfo(3)->thumbnail_textures.Get(0), nullptr);
    EXPECT_NE(manager->GetInfo(4)->thumbnail_textures.Get(0), nullptr);
    EXPECT_TRUE(log.Has(
        "RTSGameObjectManager::OnLostDevice(data\\artwork\\thumbnails\\no_such_picture.dds) : could not create texture"));
    EXPECT_NE(manager->GetInfo(4)->mesh.GetMesh(0), nullptr) << "the default box";

    // Remaking the device objects replaces them; nothing leaks or is freed twice.
    manager->OnLostDevice(0);
    manager->OnLostDevice(1);  // no such adapter: nothing
    // Destroyed by hand instead of in TearDown, so that the closing log line and the final count
    // can be checked within the test.
    manager.reset();
    EXPECT_TRUE(log.Has("RTSGameObjectManager::~RTSGameObjectManager : 5 types, 0 objects"));
    EXPECT_EQ(MemLogger::Count(), baseline);
    EXPECT_EQ(log.Count("does not exist"), 0u);
}

TEST_F(TypesTest, WithoutADeviceTheWalkStopsAtOnce) {
    RTSGameObjectManager headless(nullptr, 1, nullptr, nullptr);
    // Two types are needed: with one, a walk that logged for each type would also give a count of
    // 1.
    std::string file = Write("types-headless.xml",
                             "<Tessarandel_Unit_List><Tessarandel_Unit name=\"A\"/><Tessarandel_Unit name=\"B\"/>"
                             "</Tessarandel_Unit_List>");
    headless.LoadUnitDefinitions(file.c_str());
    headless.OnLostDevice(0);
    EXPECT_EQ(log.Count("RTSGameObjectManager::OnLostDevice - no device"), 1u) << "logged once, then it stops";
}

TEST_F(TypesTest, ATypeMadeFromAMeshHasUnitDefaults) {
    D3DXMATRIX transform;
    D3DXMatrixScaling(&transform, 2, 2, 2);
    manager->AddType("data\\box1.X", &transform, "data\\artwork\\box1.dds");
    // Both pointers may be null. The type then keeps an identity transform and has no texture
    // override, as checked at the end.
    manager->AddType("data\\box1.X", nullptr, nullptr);
    ASSERT_EQ(manager->GetNumTypes(), 2);
    const TypeInfo* made = manager->GetInfo(0);
    EXPECT_EQ(made->type, 0);
    EXPECT_EQ(made->name, "");
    EXPECT_FALSE(made->is_building);
    EXPECT_EQ(made->hp, 1);
    // These are the values a type has before a definition changes it; 40 is also what the reader
    // keeps when a file gives a build time below 1.
    EXPECT_EQ(made->buildtime, 40);
    EXPECT_EQ(made->resource_cost, 200);
    EXPECT_EQ(made->sight, 8);
    EXPECT_EQ(made->weapon.range, 8);
    EXPECT_EQ(made->mesh.GetOverrides(), std::vector<std::string>{"data\\artwork\\box1.dds"});
    EXPECT_EQ(D3DXMATRIX(made->mesh.transform), transform);
    EXPECT_TRUE(log.Has("MeshHandler::OverrideTexturePath(0,'data\\artwork\\box1.dds') for ''"));
    EXPECT_TRUE(manager->GetInfo(1)->mesh.GetOverrides().empty());
    EXPECT_TRUE(D3DXMatrixIsIdentity(&manager->GetInfo(1)->mesh.transform));
    EXPECT_EQ(manager->GetType(""), 0) << "an empty name finds the first nameless type";
}

// Damaged unit-definition files, each read by a fresh level: a file either
// gives types or is refused with a log line, and the types it gives hold what
// the reader promises and can be built and fought with for a few hundred
// world steps.

size_t Pick(std::mt19937& rng, size_t bound) {
    // Gives an index from 0 to bound - 1. A bound of 0 is answered apart, because bound - 1 would
    // wrap to the largest size_t. The standard does not fix how the distribution turns random bits
    // into numbers, so a seed repeats its choices only with the same standard library.
    return bound ? std::uniform_int_distribution<size_t>(0, bound - 1)(rng) : 0;
}

// Used to rename elements. Real names are in the majority, so an element often turns into another
// valid kind in the wrong place; "junk" stands for names the reader does not know.
const char* const kElementNames[] = {"Tessarandel_Unit_List", "Tessarandel_Unit", "Tessarandel_Building",
                                     "Tessarandel_Mine", "model_path", "texture_path", "thumbnail_path",
                                     "dimensions", "stats", "weapon", "turret_subset",
                                     "Tessarandel_Construction_Bindings", "Construction_Binding",
                                     "Tessarandel_Building_Dependencies", "Building_Dependency", "junk"};
const char* const kAttributeNames[] = {"name", "side", "path", "x", "y", "z", "hp", "speed", "sight", "buildtime",
                                       "resource_cost", "mining_rate", "resource_storage", "self_destruct",
                                       "self_destruct_damage", "fire_rate", "fire_damage", "fire_speed", "range",
                                       "fire_type", "subset", "constructor", "constructible", "building",
                                       "dependency"};

std::string EdgeValue(std::mt19937& rng) {
    // Numbers at and past the limits (16 and 17 lie on either side of the largest footprint, then
    // both ends of a 32-bit int and a value beyond them), text that is no plain integer, names of
    // real types, and paths that leave the game's folders or point at the wrong kind of file.
    static const char* const values[] = {"0", "-1", "1", "16", "17", "2147483647", "-2147483648", "99999999999",
                                         "nan", "inf", "", "x", "1e9", "0x10", "Robot HQ", "Human Tank",
                                         "..\\..\\outside.X", "/etc/passwd", "C:\\units.X",
                                         "data\\models\\..\\..\\..\\x.X", "data\\artwork\\..",
                                         // Folders, and game files of the wrong kind.
                                         "data", "data\\artwork\\", "data\\human_unit_data.xml",
                                         "data\\GFX\\Part.dds", "data\\models\\human_tank.X",
                                         "data\\GFX\\PSSettings.txt"};
    // The bound is one more than the table's size: the extra index stands for a text of 3000
    // characters, far longer than a normal name or path.
    const size_t pick = Pick(rng, std::size(values) + 1);
    return pick < std::size(values) ? values[pick] : std::string(3000, 'N');
}

// Adds the elements below the node, each parent ahead of its children. The node itself is left
// out, so when the document is passed in, each element found has a parent to be removed from.
void CollectElements(TiXmlNode* node, std::vector<TiXmlElement*>* out) {
    for (TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
        out->push_back(child);
        CollectElements(child, out);
    }
}

// A node counts as inside itself, so the move below also refuses an element as its own target.
bool Inside(const TiXmlNode* node, const TiXmlNode* ancestor) {
    for (; node; node = node->Parent())
        if (node == ancestor) return true;
    return false;
}

// One to three kinds of damage to the document: elements removed, repeated,
// renamed or moved elsewhere; attributes removed or set to edge values,
// hostile paths and other types' names; runs of extra children, more than
// any mesh has materials; other line ends.
std::string DamageStructure(const std::string& xml, std::mt19937& rng) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    // One to three rounds of damage, each worked on the result of the one before.
    const int kinds = 1 + int(Pick(rng, 3));
    for (int k = 0; k < kinds; ++k) {
        // Gathered anew each time, because a removal deletes the element with its whole subtree
        // and would leave dangling pointers in an older list.
        std::vector<TiXmlElement*> elements;
        CollectElements(&doc, &elements);
        // Earlier damage may have removed the last element; there is nothing left to pick from
        // then.
        if (elements.empty()) break;
        TiXmlElement* e = elements[Pick(rng, elements.size())];
        // Eight equally likely picks. 3 and 4 share a case, so changes to attributes come up twice
        // as often as the other kinds, and 7 falls to the default.
        switch (Pick(rng, 8)) {
        case 0: e->Parent()->RemoveChild(e); break;
        // TinyXML inserts a deep copy, so the repeat brings its children and attributes along.
        case 1: e->Parent()->InsertAfterChild(e, *e); break;
        case 2: e->SetValue(kElementNames[Pick(rng, std::size(kElementNames))]); break;
        case 3:
        case 4: {
            std::vector<std::string> own;
            for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) own.push_back(a->Name());
            // In about half the cases an attribute the element already has is overwritten;
            // otherwise a name from the table is set, which may add one that does not belong
            // there. An element without attributes always takes the second way.
            const std::string name = !own.empty() && Pick(rng, 2) ? own[Pick(rng, own.size())]
                                                                  : kAttributeNames[Pick(rng, std::size(kAttributeNames))];
            e->SetAttribute(name, EdgeValue(rng));
            break;
        }
        case 5:
            if (const TiXmlAttribute* a = e->FirstAttribute()) e->RemoveAttribute(a->Name());
            break;
        case 6: {
            TiXmlElement* target = elements[Pick(rng, elements.size())];
            // An element cannot go below itself. The break leaves the switch, so this round of
            // damage changes nothing.
            if (Inside(target, e)) break;
            // The copy must be made before the removal, since RemoveChild deletes the element it
            // is copied from.
            target->InsertEndChild(*e);
            e->Parent()->RemoveChild(e);
            break;
        }
        default: {
            const bool texture = Pick(rng, 2) != 0;
            TiXmlElement extra(texture ? "texture_path" : "turret_subset");
            extra.SetAttribute(texture ? "path" : "subset", texture ? "data\\artwork\\human_camo.dds" : "1");
            // Adds 1 to 300 equal children. The picked element need not be a unit or a weapon, so
            // they may also end up where the reader does not expect them.
            for (size_t n = 1 + Pick(rng, 300); n > 0; --n) e->InsertEndChild(extra);
            break;
        }
        }
    }
    TiXmlPrinter printer;
    doc.Accept(&printer);
    std::string out = printer.CStr();
    // Now and then Windows or old-Mac line ends.
    if (Pick(rng, 6) == 0) {
        const std::string eol = Pick(rng, 2) ? "\r\n" : "\r";
        // The search goes on behind the inserted text. With "\r\n" put in at 10 it resumes at 12;
        // resuming at 10 would find the new "\n" again and never end.
        for (size_t at = 0; (at = out.find('\n', at)) != std::string::npos; at += eol.size()) out.replace(at, 1, eol);
    }
    return out;
}

// A file that cannot be opened gives an empty string, which the caller checks for.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Each round has its own level and its own log, so that what one damaged file leaves behind cannot
// reach the next.
class DamagedDefinitionsTest : public leveltest::LevelTest {
protected:
    // Width in tiles used for placing objects and for mirroring the targets of the units; the
    // highest column is 31.
    static constexpr int kMapSize = 32;
    static constexpr int kDryRows = 19;  // the map's pond starts at row 19

    // The level goes before the log capture, so the lines written on its way out still have
    // somewhere to land.
    void TearDown() override {
        level.reset();
        roundLog.reset();
        LevelTest::TearDown();
    }

    // A fresh level reads the damaged file, then its types are checked and used.
    void Round(const std::string& text) {
        // The old level goes before the new capture begins; its closing lines would otherwise be
        // counted as coming from this file.
        level.reset();
        roundLog.emplace(enginetest::PerTestFile("damaged-log", ".txt"));
        folder.Write("three.dat", leveltest::kThreeTextures);
        folder.Write("damaged.xml", text);
        ASSERT_TRUE(MakeLevel("three.dat"));
        ASSERT_TRUE(LoadShape(unittest::UnitMap()));
        manager = level->objectManager;
        manager->LoadUnitDefinitions("damaged.xml");
        if (manager->GetNumTypes() == 0) {
            // One of four reasons is enough: the file was refused, it has no list, the list holds
            // elements of another kind, or a type has no name.
            EXPECT_GE(roundLog->Count("Could not load XML file") + roundLog->Count("couldn't find Tessarandel_Unit_List") +
                          roundLog->Count("AddType : invalid XML node") + roundLog->Count("no name specified"),
                      1u)
                << "a file that gave no types says why";
        }
        // Must come before the checks. They expect null meshes and textures for refused paths,
        // which says something only after the manager has tried to make them.
        manager->OnLostDevice(0);
        ExpectSoundTypes();
        PlaceAndFight();
    }

    // What the reader promises of every type, whatever the file held.
    void ExpectSoundTypes() {
        const int count = manager->GetNumTypes();
        // Numbers run from 0 to count - 1, so the count itself must already find nothing.
        EXPECT_EQ(manager->GetInfo(count), nullptr);
        for (int t = 0; t < count; ++t) {
            const TypeInfo* info = manager->GetInfo(t);
            ASSERT_NE(info, nullptr);
            ASSERT_EQ(info->type, t);
            EXPECT_GE(info->buildtime, 1) << info->name;
            EXPECT_TRUE(info->dimensions.x >= 1 && info->dimensions.x <= 16) << info->name;
            EXPECT_TRUE(info->dimensions.y >= 1 && info->dimensions.y <= 16) << info->name;
            EXPECT_GE(info->sight, 0) << info->name;
            EXPECT_GE(info->weapon.range, 0) << info->name;
            // Both collections hold type numbers that are passed back to GetInfo, so a number
            // outside the range would lead to a null type.
            for (int other : info->constructible) EXPECT_TRUE(other >= 0 && other < count) << info->name;
            for (int other : info->dependencies) EXPECT_TRUE(other >= 0 && other < count) << info->name;
            // Nothing outside the game's folders is read.
            if (!platform::IsSafeGamePath(info->mesh.GetFileName().c_str())) {
                EXPECT_EQ(info->mesh.GetMesh(0), nullptr) << info->name;
            }
            // Only one direction is tested: an accepted path may still give no picture, since the
            // file can be missing or of the wrong kind.
            if (!platform::IsSafeGamePath(info->thumbnail_path.c_str())) {
                EXPECT_EQ(info->thumbnail_textures.Get(0), nullptr) << info->name;
            }
            const std::vector<std::string>& overrides = info->mesh.GetOverrides();
            // Stops at the shorter of the two. The damage can add up to 300 texture paths at a
            // time, far more than the mesh has materials, and a mesh may also have more materials
            // than overrides.
            for (DWORD m = 0; m < info->mesh.GetMaterialCount() && m < overrides.size(); ++m)
                if (!platform::IsSafeGamePath(overrides[m].c_str())) {
                    EXPECT_EQ(info->mesh.GetTexture(m, 0), nullptr) << info->name << " material " << m;
                }
        }
    }

    // Two objects of every type that fits on the dry rows, of two owners, side
    // by side so they find each other; half the units sent across the map.
    void PlaceAndFight() {
        RTSPlayer* owners[] = {new RTSPlayer(1, level.get()), new RTSPlayer(2, level.get())};
        for (RTSPlayer* owner : owners) level->RegisterPlayer(owner, false);
        // The corner of the next free place, and the height of the tallest object in the current
        // row, by which y moves on when the row is full.
        int x = 0, y = 0, rowHeight = 0, placed = 0;
        std::vector<RTSUnit*> units;
        std::vector<unsigned int> ids;
        for (int t = 0; t < manager->GetNumTypes(); ++t) {
            const TypeDimensions& size = manager->GetInfo(t)->dimensions;
            for (int owner = 0; owner < 2; ++owner) {
                // The commas keep all three assignments under the if. At x = 30 an object 4 wide
                // would end at 34, past 32, so it starts a new row at x = 0.
                if (x + size.x > kMapSize) x = 0, y += rowHeight, rowHeight = 0;
                // Too tall for what is left of the dry rows. The place stays free, so a lower type
                // can still take it: at y = 17 a height of 3 would reach 20 and is skipped, while
                // a height of 2 ends at 19 and fits.
                if (y + size.y > kDryRows) continue;
                RTSGameObject* object = manager->CreateInstance(t);
                ASSERT_NE(object, nullptr);
                object->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + size.x),
                                static_cast<unsigned short>(y), static_cast<unsigned short>(y + size.y));
                // The middle of the footprint: x = 4 with a width of 3 gives 5.5.
                object->SetPos(x + size.x / 2.0f, y + size.y / 2.0f, 0.0f);
                object->SetPlayer(owners[owner]);
                // Comes after area, position and player are set, so the level receives an object
                // that is complete.
                level->AddObject(object);
                if (auto* unit = dynamic_cast<RTSUnit*>(object)) units.push_back(unit);
                // The id is kept, not the pointer, because the object may be gone by the time it
                // is looked up again in the middle of the fight.
                ids.push_back(object->id);
                x += size.x;
                rowHeight = std::max(rowHeight, size.y);
                ++placed;
            }
        }
        // The first object has to fit: it starts at (0, 0), and the largest footprint of 16 by 16
        // stays within 32 columns and 19 rows.
        EXPECT_TRUE(placed > 0 || manager->GetNumTypes() == 0);
        PathFinder& paths = level->pathFinder;
        // Units were added in pairs, first owner then second, so as long as no placement was
        // skipped every other one belongs to the first owner.
        for (size_t u = 0; u < units.size(); u += 2) {
            const D3DXVECTOR3 at = units[u]->Pos();
            // Mirrors the tile across the map: x = 4.5 gives 31 - 4 = 27.
            const auto toX = static_cast<unsigned short>(kMapSize - 1 - int(at.x));
            // The mirror runs over the dry rows only, so y = 2.5 gives 18 - 2 = 16 and no target
            // lies in the pond. The min keeps the result from going below 0, which would wrap to a
            // huge unsigned short.
            const auto toY = static_cast<unsigned short>(kDryRows - 1 - std::min(int(at.y), kDryRows - 1));
            // A unit without a path to its target stays where it is; only a path that was found is
            // activated and followed.
            if (paths.GeneratePath(units[u], toX, toY)) {
                paths.Activate(units[u]);
                units[u]->SetMode(RTSUnit::MOVE);
            }
        }
        // 300 steps of 0.02 s are 6 s, with 60 slow updates. Halfway, each third placed object
        // still alive destroys itself, so blasts strike in the middle of the fight.
        for (int step = 0; step < 300; ++step) {
            if (step % 5 == 0) level->LowFrequencyUpdate();
            level->Update(0.02f);
            // Some blow themselves up, with the blast their type gives.
            if (step == 150)
                for (size_t i = 0; i < ids.size(); i += 3)
                    if (RTSGameObject* object = manager->GetObject(ids[i])) object->SelfDestruct();
        }
        // The survivors are drawn too, including those whose mesh or textures could not be made
        // from the damaged file.
        for (const auto& [id, object] : manager->GetObjects()) manager->RenderObject(0, object, true);
    }

    // Optional, so that a round can end one capture and begin the next on its own file.
    std::optional<LogCapture> roundLog;
    // Belongs to the current round's level and is taken anew after each MakeLevel; it must not be
    // used once the level is reset.
    RTSGameObjectManager* manager = nullptr;
};

TEST_F(DamagedDefinitionsTest, GeneratedFilesDamagedLoadOrAreRefused) {
    std::vector<std::string> good;
    for (const char* file : kUnitFiles) {
        std::string name = file;
        // The names are written with backslashes for the game's own reader, while ReadFile opens
        // them directly and needs forward slashes.
        std::replace(name.begin(), name.end(), '\\', '/');
        good.push_back(ReadFile(std::string(TESS_DATA_SET_DIR) + "/" + name));
        ASSERT_FALSE(good.back().empty()) << file;
    }
    // A fixed seed makes the damage repeatable. All rounds draw from this one generator, so a late
    // round can be repeated only by running the earlier ones first.
    std::mt19937 rng(20261219);
    const int rounds = testsupport::MutationRounds(12);
    // An ASSERT inside Round returns from Round only, so the loop itself has to look for a fatal
    // failure and stop.
    for (int round = 0; round < rounds && !HasFatalFailure(); ++round) {
        const size_t file = Pick(rng, good.size());
        std::string damaged;
        // Odd rounds change raw bytes, which mostly tries the parser; even rounds change the
        // document's structure and print it again, so that more files get as far as the type
        // reader. Twelve rounds give six of each.
        if (round % 2) {
            const testsupport::Bytes bytes =
                testsupport::Mutate(testsupport::Bytes(good[file].begin(), good[file].end()), rng);
            damaged.assign(bytes.begin(), bytes.end());
        } else {
            damaged = DamageStructure(good[file], rng);
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", " + kUnitFiles[file]);
        Round(damaged);
    }
}

}  // namespace
