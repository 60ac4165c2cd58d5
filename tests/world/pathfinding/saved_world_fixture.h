// The world's part of a saved game, damaged: a level of the unit tests with
// two sides fighting, units walking, patrolling and pursuing along their
// paths and shots in flight, written as the level writes it (the objects,
// then the paths). A damaged copy is read back as the level reads it, then
// used as a game would use it: stepped, drawn, written again and cleared,
// with the level's indexes checked on the way.
//
//   RunDamageRounds("PathFinder", seed, rounds);
//
// which for each round does
//
//   ReadSaved(damaged);  // the thrown text, if any
//   UseWorld();
//   ClearWorld();
#pragma once

#include "engine/Camera.h"
#include "engine/terrain/QuadTree.h"
#include "particles/cParticleEngine.h"
#include "tests/support/XmlDamage.h"
#include "tests/support/LogCapture.h"
#include "tests/world/unit_fixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace savedworld {

class SavedWorldTest : public unittest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(level->OnLostDevice(0));
        level->root->AddCamera();
        // Above the middle of the map, looking down on all of it.
        const D3DXVECTOR3 eye(16, 16, -40), at(16, 16, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
        camera.SetProjectionParameters(D3DX_PI / 2, 1.0f, 1.0f, 2000.0f);
    }
    void TearDown() override {
        ClearWorld();
        UnitTest::TearDown();
        IPathData::NextID = savedPathId;
    }

    // Both sides on the map, under way, after a few seconds of play.
    std::string BuildGoodWorld() {
        std::string text;
        Build(&text);
        // A seed of the fuzz target, beside the game folder, where test folders are kept.
        std::ofstream(folder.path.parent_path() / "saved-world.xml") << text;
        return text;
    }

    // The level's element as the level writes it.
    std::string Written() {
        TiXmlDocument doc;
        auto* root = new TiXmlElement("RTSGameLevel");
        doc.LinkEndChild(root);
        manager->WriteToXMLFile(root);
        paths->WriteToXMLFile(root);
        return xmldamage::Print(doc);
    }

    // Reads the level's element as the level does, child by child, the first
    // thrown text ending the reading as the saved-game reader catches it.
    // Returns the text, or null when all was read (or nothing could be).
    const char* ReadSaved(const std::string& text) {
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        TiXmlElement* root = doc.RootElement();
        if (doc.Error() || !root || std::string(root->Value()) != "RTSGameLevel") return nullptr;
        const char* thrown = nullptr;
        try {
            for (TiXmlNode* child = root->FirstChild(); child; child = child->NextSibling()) {
                const std::string name = child->Value();
                if (name == "RTSGameObjectManager") manager->ReadFromXMLFile(child);
                else if (name == "PathFinder") paths->ReadFromXMLFile(child);
            }
        } catch (const char* message) {
            thrown = message;
            const std::string m = message;
            EXPECT_TRUE(m.rfind("This is not a", 0) == 0 &&
                        (m.ends_with(" Node") || m.ends_with(" Element")))
                << "thrown: " << m;
        }
        ExpectIndexesMatchObjects("after reading");
        return thrown;
    }

    // What a game does with what it read: a few seconds of play, a frame,
    // and a save.
    void UseWorld() {
        Run(300);
        ExpectIndexesMatchObjects("after the world steps");
        d3d->BeginScene(0);
        int triangles = 0, built = 0;
        level->Render(&camera, 0, triangles, built);
        if (level->particleEngine) level->particleEngine->Render();
        d3d->EndScene(0);
        Written();
    }

    // Every object and path gone; the map's tiles and leaves empty again.
    void ClearWorld() {
        if (!level) return;
        while (!manager->GetObjects().empty()) Remove(manager->GetObjects().begin()->second);
        while (!paths->locations.empty()) paths->DestroyPathLocation(paths->locations.front());
        while (!paths->paths.empty()) paths->DestroyPath(paths->paths.begin()->second);
        for (size_t tile = 0; tile < level->occupancy.size(); ++tile)
            if (level->occupancy[tile] != 0) {
                ADD_FAILURE() << "tile " << tile << " still held by " << level->occupancy[tile];
                break;
            }
        for (const LeafObjectsInfo& leaf : level->leafObjects) EXPECT_TRUE(leaf.objects.empty());
    }

    // The leaves hold every object on the map once and nothing else; each tile counts
    // the objects whose areas cover it.
    void ExpectIndexesMatchObjects(const char* when) {
        std::map<const RTSGameObject*, int> filed;
        for (const auto& [id, object] : manager->GetObjects()) filed[object] = 0;
        for (const LeafObjectsInfo& leaf : level->leafObjects)
            for (RTSGameObject* object : leaf.objects) {
                auto it = filed.find(object);
                if (it == filed.end()) {
                    ADD_FAILURE() << when << ": a leaf holds an object the manager does not";
                    return;
                }
                ++it->second;
            }
        // One read without an area stands nowhere until it moves.
        for (const auto& [object, times] : filed) {
            const ::Area& a = object->Area;
            const bool placed = a.X1 < a.X2 && a.Y1 < a.Y2;
            EXPECT_TRUE(placed ? times == 1 : times <= 1)
                << when << ": object " << object->id << " filed " << times << " times";
        }
        for (const auto& [id, object] : manager->GetObjects()) {
            const D3DXMATRIX& m = object->PosRot();
            bool finite = true;
            for (int i = 0; i < 16; ++i) finite = finite && std::isfinite(m.m[i / 4][i % 4]);
            EXPECT_TRUE(finite) << when << ": object " << id << " has no finite pose";
        }
        const int size = level->mapSize;
        std::vector<int> covered(static_cast<size_t>(size) * size, 0);
        for (const auto& [id, object] : manager->GetObjects())
            for (int y = object->Area.Y1; y < std::min<int>(object->Area.Y2, size); ++y)
                for (int x = object->Area.X1; x < std::min<int>(object->Area.X2, size); ++x)
                    ++covered[static_cast<size_t>(y) * size + x];
        for (size_t tile = 0; tile < covered.size(); ++tile)
            if (covered[tile] != level->occupancy[tile]) {
                ADD_FAILURE() << when << ": tile " << tile % size << "," << tile / size << " counts "
                              << level->occupancy[tile] << " objects, " << covered[tile] << " stand on it";
                return;
            }
    }

    // Rounds of damage to the named element of the good world: each damaged
    // copy is read, used and cleared, until a round fails. Every round starts
    // the id counters afresh, as a game does that is started anew.
    void RunDamageRounds(const char* element, unsigned seed, int rounds) {
        const std::string good = BuildGoodWorld();
        ClearWorld();
        ASSERT_NE(good.find(element), std::string::npos) << "no good world to damage";
        std::mt19937 rng(seed);
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            const std::string text = xmldamage::DamagedText(good, rng, element);
            SCOPED_TRACE("round " + std::to_string(round) + ":\n" + text);
            RTSGameObject::NextObjectID = 1;
            IPathData::NextID = 1;
            ReadSaved(text);
            UseWorld();
            ClearWorld();
        }
    }

    Camera camera;
    LogCapture log{"saved-world-log.txt"};

private:
    int savedPathId = IPathData::NextID;

    // Void, so that the orders' assertions may end it.
    void Build(std::string* text) {
        RTSUnit* patrol = Unit("Gunner", 3, 3, Red());
        Order(patrol, 14, 3, RTSUnit::PATROL, true);
        RTSUnit* walker = Unit("Walker", 2, 10, Red());
        Order(walker, 16, 12, RTSUnit::MOVE, false);
        RTSUnit* raider = Unit("Gunner", 5, 16, Red());
        Order(raider, 12, 14, RTSUnit::ATTACK_MOVE, false);
        RTSUnit* lookout = Unit("Walker", 18, 16, Red());
        Order(lookout, 24, 18, RTSUnit::MOVE, false);  // to the pond's edge
        // Round a loop, closed once the walker has left its first tile, and
        // to and fro, out of the enemy's sight.
        RTSUnit* rounds = Unit("Walker", 2, 28, Red());
        Order(rounds, 8, 28, RTSUnit::PATROL, true);
        Run(100);
        ASSERT_TRUE(paths->ExtendPath(rounds, 8, 24));
        ASSERT_TRUE(paths->ExtendPath(rounds, 2, 28));
        ASSERT_TRUE(paths->GetPath(paths->FindPathLocation(rounds)->path_id)->IsLoop());
        RTSUnit* sentry = Unit("Walker", 28, 4, Red());
        Order(sentry, 28, 12, RTSUnit::PATROL, true);
        RTSGameObject* wall = Building("Wall", 8, 6, Blue());
        Building("Block", 12, 18, Blue());
        Unit("Gunner", 14, 8, Blue());
        RTSUnit* hunter = Unit("Gunner", 16, 4, Blue());
        hunter->SetTarget(patrol);
        hunter->SetMode(RTSUnit::PURSUE);
        RTSUnit* sapper = Unit("Walker", 4, 8, Blue());
        Order(sapper, 8, 6, RTSUnit::MOVE, false);  // to the wall's side
        sapper->SetTarget(wall);
        Run(100);
        *text = Written();
    }

    void Order(RTSUnit* unit, int x, int y, int mode, bool repeat) {
        ASSERT_TRUE(paths->GeneratePath(unit, static_cast<unsigned short>(x), static_cast<unsigned short>(y)));
        paths->Activate(unit);
        paths->Repeat(unit, repeat);
        unit->SetMode(mode);
    }
};

}  // namespace savedworld
