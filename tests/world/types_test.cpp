#include "world/RTSGameObjectManager.h"

#include "engine/D3DClass.h"
#include "tests/engine/d3dclass_testdevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kUnitFiles[] = {"data\\robot_unit_data.xml", "data\\human_unit_data.xml",
                                  "data\\pirate_unit_data.xml", "data\\zombie_unit_data.xml"};

// Runs in the data set's folder, where the game runs, so that the files'
// own paths ("data\...") resolve; hand-written files go to the test's folder.
class TypesTest : public enginetest::DeviceTest {
protected:
    void SetUp() override {
        home = fs::current_path();
        ASSERT_NE(OpenWithDevice(), nullptr);
        fs::current_path(TESS_DATA_SET_DIR);
        manager = std::make_unique<RTSGameObjectManager>(d3d.get(), 1, nullptr, nullptr);
    }
    void TearDown() override {
        manager.reset();
        fs::current_path(home);
        DeviceTest::TearDown();
    }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (home / name).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    void LoadGenerated() {
        for (const char* file : kUnitFiles) manager->LoadUnitDefinitions(file);
    }
    int Type(const char* name) const { return manager->GetType(name); }

    fs::path home;
    std::unique_ptr<RTSGameObjectManager> manager;
};

TEST_F(TypesTest, GeneratedFilesNumberTheirTypesInReadingOrder) {
    LoadGenerated();
    ASSERT_EQ(manager->GetNumTypes(), 36);
    const struct {
        const char* side;
        int number;
    } sides[] = {{"Robot", 2}, {"Human", 1}, {"Pirate", 3}, {"Zombie", 4}};
    for (int s = 0; s < 4; ++s) {
        for (int k = 0; k < 9; ++k) {
            TypeInfo* info = manager->GetInfo(s * 9 + k);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->type, s * 9 + k);
            EXPECT_EQ(info->name.rfind(sides[s].side, 0), 0u) << info->name;
            EXPECT_EQ(info->side, sides[s].number) << info->name;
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
    EXPECT_EQ(manager->GetInfo(Type("Pirate Works"))->dependencies,
              (std::vector<int>{Type("Pirate Factory"), Type("Pirate Depot")}));
    EXPECT_TRUE(manager->GetInfo(Type("Zombie HQ"))->dependencies.empty());
    EXPECT_EQ(manager->GetConstructorType(Type("Robot Tank")), Type("Robot Factory"));
    EXPECT_EQ(manager->GetConstructorType(Type("Zombie Artillery")), Type("Zombie Works"));
    EXPECT_EQ(manager->GetConstructorType(Type("Robot HQ")), -1);

    EXPECT_EQ(log.Count("ERROR"), 0u);
    EXPECT_EQ(log.Count("WARNING"), 0u);
    EXPECT_EQ(log.Count("couldn't find"), 0u);
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : 'Human HQ' on side 1 as type 9"));
}

TEST_F(TypesTest, GeneratedTypesGetTheirMeshesAndThumbnails) {
    LoadGenerated();
    manager->OnLostDevice(0);
    for (int t = 0; t < manager->GetNumTypes(); ++t) {
        TypeInfo* info = manager->GetInfo(t);
        ASSERT_NE(info->mesh.GetMesh(0), nullptr) << info->name;
        DWORD materials = info->mesh.GetMaterialCount();
        EXPECT_GE(materials, 2u) << info->name;
        for (DWORD m = 0; m < materials; ++m) EXPECT_NE(info->mesh.GetTexture(m, 0), nullptr) << info->name << m;
        for (int subset : info->weapon.turret_subsets) EXPECT_LT(static_cast<DWORD>(subset), materials) << info->name;
        EXPECT_NE(info->thumbnail_textures.Get(0), nullptr) << info->name;
    }
    EXPECT_EQ(log.Count("couldn't load"), 0u);
    EXPECT_EQ(log.Count("could not create texture"), 0u);
}

TEST_F(TypesTest, FaultsOfAFileAreLoggedAndReadingGoesOn) {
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
        <weapon fire_rate="3" fire_damage="7"><turret_subset subset="2"/><turret_subset/></weapon>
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
    EXPECT_EQ(walker->self_destruct_damage, 1000);
    EXPECT_EQ(walker->weapon.fire_type, "") << "a weapon without fire_type leaves the type unarmed";
    EXPECT_EQ(walker->weapon.fire_rate, 3);
    EXPECT_EQ(walker->weapon.turret_subsets, std::set<int>{2});
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddType : WEAPON: type='', rate=3, damage = 7, speed = 10"));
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
    EXPECT_EQ(log.Count("RTSGameObjectManager::LoadUnitDefinitions : type 1 'Hut' can construct type 0 'Walker'"), 2u);
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions : type 1 'Hut' can construct type 4 'Later'"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddConstructionBinding : ERROR - no Constructor"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::AddConstructionBinding : invalid XML node 'Binding'"));

    const TypeInfo* pit = manager->GetInfo(2);
    EXPECT_TRUE(pit->is_building && pit->is_mine && pit->self_destruct);
    EXPECT_EQ(pit->dimensions.x, 1) << "footprints outside 1..16 are refused";
    EXPECT_EQ(pit->dimensions.y, 1);
    EXPECT_EQ(pit->dimensions.z, 2);
    EXPECT_EQ(log.Count("ERROR - 'Pit' dimension"), 2u);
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
    manager->LoadUnitDefinitions(cut.c_str());
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : Could not load XML file '" + cut + "'."));
    EXPECT_EQ(manager->GetNumTypes(), 0);

    std::string noList = Write("types-no-list.xml", R"(
<Tessarandel_Construction_Bindings><Construction_Binding constructor="Robot HQ" constructible="Robot Scout"/>
</Tessarandel_Construction_Bindings>)");
    manager->LoadUnitDefinitions(kUnitFiles[0]);
    size_t bindings = log.Count("can construct");
    manager->LoadUnitDefinitions(noList.c_str());
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : couldn't find Tessarandel_Unit_List"));
    EXPECT_EQ(log.Count("can construct"), bindings) << "without a list the bindings are not read";
    EXPECT_FALSE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : couldn't find Tessarandel_Construction_Bindings"));

    std::string listOnly = Write("types-list-only.xml", "<Tessarandel_Unit_List><Tessarandel_Unit name=\"Lone\"/></Tessarandel_Unit_List>");
    manager->LoadUnitDefinitions(listOnly.c_str());
    EXPECT_EQ(Type("Lone"), 9);
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : couldn't find Tessarandel_Construction_Bindings"));
    EXPECT_TRUE(log.Has("RTSGameObjectManager::LoadUnitDefinitions() : couldn't find Tessarandel_Building_Dependencies"));
}

TEST_F(TypesTest, AFailingThumbnailDoesNotStopLaterTypes) {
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
    manager.reset();
    EXPECT_TRUE(log.Has("RTSGameObjectManager::~RTSGameObjectManager : 5 types, 0 objects"));
    EXPECT_EQ(MemLogger::Count(), baseline);
    EXPECT_EQ(log.Count("does not exist"), 0u);
}

TEST_F(TypesTest, WithoutADeviceTheWalkStopsAtOnce) {
    RTSGameObjectManager headless(nullptr, 1, nullptr, nullptr);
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
    manager->AddType("data\\box1.X", nullptr, nullptr);
    ASSERT_EQ(manager->GetNumTypes(), 2);
    const TypeInfo* made = manager->GetInfo(0);
    EXPECT_EQ(made->type, 0);
    EXPECT_EQ(made->name, "");
    EXPECT_FALSE(made->is_building);
    EXPECT_EQ(made->hp, 1);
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

}  // namespace
