// A match without a window: a generated map with the data set's starting
// position on it, read as a saved game is (a first player that does nothing
// and a computer opponent driven by the data set's files), and more
// opponents added with their HQs. The world runs in its fixed 0.02 s steps,
// the wall clock driven by the steps (20.48 ms each, a second of game time
// being 1024 ms); the milestones of every opponent, and the first damage to
// the first player's buildings, are noted in game time as they come.
//
//   HeadlessMatch match;
//   if (!match.Load(dataSet, "small", &error)) ...
//   match.KeepOnlyHQ(1);
//   while (match.Seconds() < 300 && match.FirstPlayerDamagedAt() < 0) match.Step();
#pragma once

#include "engine/XmlFile.h"
#include "platform/crt.h"
#include "platform/testing.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "world/RTSProjectile.h"
#include "world/RTSUnit.h"
#include "world/ai/RTSAIPlayerBase.h"

#include <tinyxml.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace headless {

// A computer opponent added to a starting position: its side's files in the
// data set ("robot"), its side number, the corner of its HQ and its start tile.
struct OpponentSetup {
    const char* key;
    int side;
    int hqX, hqY;
    int startX, startY;
};

// Game time in seconds of each of an opponent's firsts; negative until then.
struct Milestones {
    double minePlaced = -1, factoryPlaced = -1, mined = -1, unit = -1, attack = -1;
};

class HeadlessMatch {
public:
    ~HeadlessMatch() {
        level.reset();
        platform::testing::SetTickSource(nullptr);
        if (!home.empty()) std::filesystem::current_path(home);
    }

    // The map and the data set's starting position on it ("data\starts\"),
    // read as a saved game is, in the data-set folder as the game runs;
    // false with the reason when something does not load.
    bool Load(const std::filesystem::path& dataSet, const char* map, std::string* error) {
        home = std::filesystem::current_path();
        std::filesystem::current_path(dataSet);
        platform::testing::SetTickSource([this] { return Clock(); });
        level = std::make_unique<RTSGameLevel>(nullptr, nullptr);
        if (!level->D3DInit(nullptr, "data\\Textures\\Game Textures.dat", nullptr) || !level->LoadData() ||
            !level->LoadFromFile(map)) {
            *error = std::string("the map '") + map + "' or the object types did not load";
            return false;
        }
        const std::string start = std::string("data\\starts\\") + map + ".xml";
        TiXmlDocument doc;
        platform::GameFile file = platform::OpenDataFile(start.c_str(), "rb");
        if (!file || !xmlfile::Load(doc, file.get(), start.c_str()) || !doc.RootElement()) {
            *error = "no starting position " + start;
            return false;
        }
        try {
            level->ReadFromXMLFile(doc.RootElement());
        } catch (const char* text) {
            *error = text;
        } catch (const std::string& text) {
            *error = text;
        }
        if (error->empty() && level->players.size() < 2) *error = "the starting position has no second player";
        return error->empty();
    }

    // Takes away everything of the player's but its HQ (its primary
    // building), as the world takes away objects that die.
    void KeepOnlyHQ(size_t player) {
        auto* opponent = dynamic_cast<RTSAIPlayerBase*>(level->players[player]);
        const int hq = Manager()->GetType(opponent ? opponent->GetParameterVal("primary_building").c_str() : "");
        for (unsigned int id : std::vector<unsigned int>(level->players[player]->owned_objects.begin(),
                                                         level->players[player]->owned_objects.end())) {
            RTSGameObject* object = Manager()->GetObject(id);
            if (object && object->type != hq) object->SetHealth(0);
        }
        level->Update(0.02f);
    }

    // A computer opponent read from an element naming the side's files, with
    // a finished HQ.
    bool AddOpponent(const OpponentSetup& s, std::string* error) {
        const std::string element = "<RTSAIPlayerBase><start_point X=\"" + std::to_string(s.startX) + "\" Y=\"" +
                                    std::to_string(s.startY) + "\" /><AI_cfg path=\"data\\ai\\" + s.key +
                                    "_config.xml\" /><AI_script path=\"data\\ai\\" + s.key +
                                    "_script.xml\" /><RTSPlayer side=\"" + std::to_string(s.side) +
                                    "\" /></RTSAIPlayerBase>";
        TiXmlDocument doc;
        doc.Parse(element.c_str());
        RTSAIPlayerBase* opponent = nullptr;
        try {
            opponent = new RTSAIPlayerBase(level.get(), doc.RootElement());
        } catch (const std::string& text) {
            *error = text;
            return false;
        }
        level->RegisterPlayer(opponent, false);
        const int hq = Manager()->GetType(opponent->GetParameterVal("primary_building").c_str());
        if (!opponent->RequestBeginBuild(hq, s.hqX, s.hqY, 0)) {
            *error = std::string("no room for the HQ of ") + s.key;
            return false;
        }
        RTSBuilding* building = Manager()->GetBuilding(*opponent->owned_objects.rbegin());
        building->hpbuilt = building->GetTypeInfo()->hp;
        building->SetHealth(building->hpbuilt);
        building->ready = true;
        return true;
    }

    // One world step; every fifth first runs the low-frequency step, in the
    // level's order (objects, shots in flight, then the players' Think), so
    // that the time spent thinking can be taken apart.
    void Step() {
        if (steps % 5 == 0) {
            Manager()->LowFrequencyUpdate();
            for (RTSProjectile* p : level->activeProjectiles) p->LowFrequencyUpdate();
            const auto begin = std::chrono::steady_clock::now();
            for (RTSPlayer* player : level->players) player->Think(1);
            thinkSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            Observe();
        }
        level->Update(0.02f);
        ++steps;
    }

    // One world step as the game runs it, nothing observed: every fifth
    // starts with the level's low-frequency step, and then returns true.
    bool StepAsPlayed() {
        const bool slow = steps % 5 == 0;
        if (slow) level->LowFrequencyUpdate();
        level->Update(0.02f);
        ++steps;
        return slow;
    }

    double Seconds() const { return steps * 0.02; }
    // Before the first step, or for a player that is no opponent: all negative.
    Milestones MilestonesOf(size_t player) const {
        return player < milestones.size() ? milestones[player] : Milestones{};
    }
    // Game time at which a building of the first player first lost health;
    // negative until then.
    double FirstPlayerDamagedAt() const { return firstPlayerDamaged; }
    RTSPlayer* Player(size_t index) const { return level->players[index]; }
    RTSGameLevel* Level() const { return level.get(); }
    RTSGameObjectManager* Manager() const { return level->objectManager; }
    long long Steps() const { return steps; }
    // Wall-clock seconds spent in the players' Think.
    double ThinkSeconds() const { return thinkSeconds; }

private:
    DWORD Clock() const { return 1000u + static_cast<DWORD>(static_cast<double>(steps) * 20.48); }

    // Notes each opponent's firsts from what the world holds.
    void Observe() {
        // Energium mined before the match counts for nothing.
        while (minedBefore.size() < level->players.size())
            minedBefore.push_back(level->players[minedBefore.size()]->total_resource);
        milestones.resize(level->players.size());
        for (size_t i = 0; i < level->players.size(); ++i) {
            auto* opponent = dynamic_cast<RTSAIPlayerBase*>(level->players[i]);
            if (!opponent) continue;
            Milestones& m = milestones[i];
            const auto note = [this](double& at, bool now) {
                if (at < 0 && now) at = Seconds();
            };
            const int mine = Manager()->GetType(opponent->GetParameterVal("mine").c_str());
            const int factory = Manager()->GetType(opponent->GetParameterVal("unit_construction_level1").c_str());
            note(m.minePlaced, opponent->GetObjectCount(mine, opponent->owned_objects, true) > 0);
            note(m.factoryPlaced, opponent->GetObjectCount(factory, opponent->owned_objects, true) > 0);
            note(m.mined, opponent->total_resource > minedBefore[i]);
            note(m.unit, opponent->GetNumUnits() > 0);
            note(m.attack, !opponent->attackUnits.empty());
        }
        if (firstPlayerDamaged < 0 && FirstPlayerBuildingDamaged()) firstPlayerDamaged = Seconds();
    }

    // A finished building of player 0 has lost health.
    bool FirstPlayerBuildingDamaged() const {
        for (const auto& [id, object] : Manager()->GetObjects()) {
            const TypeInfo* info = object->GetTypeInfo();
            if (info && info->is_building && object->player == 0 && object->ready && object->health < info->hp)
                return true;
        }
        return false;
    }

    std::filesystem::path home;
    std::unique_ptr<RTSGameLevel> level;
    std::vector<Milestones> milestones;
    std::vector<float> minedBefore;
    long long steps = 0;
    double thinkSeconds = 0;
    double firstPlayerDamaged = -1;
};

}  // namespace headless
