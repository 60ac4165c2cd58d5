// The campaign played as a player plays it: each mission loaded as the game
// loads it, its world run by the in-game state, and the human side commanded
// only through what the player's commands issue (building placement, factory
// queues, squadrons with their paths, modes and targets). Each mission must be
// won within a time of its own; the game time of each win is printed and
// kept as a test property, so that a change to the data or to the computer
// opponent shows. Mission 1 left alone must still be undecided at 3:00.
#include "tests/game/InGameFixture.h"

#include "engine/D3DClass.h"
#include "game/hud/ControlPanelDlg.h"
#include "game/hud/HudLines.h"
#include "game/hud/MapWnd.h"
#include "platform/testing.h"
#include "tests/support/PngFile.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSHumanPlayer.h"
#include "world/RTSSquadron.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the commander aims for in a mission.
struct Plan {
    int mines;             // mines of its own on the Energium
    int depots;            // storage beyond what the HQ and mines hold
    int factories;         // the one it starts with counts
    int attackSize;        // idle tanks gathered before a squadron sets out
    float reserve;         // Energium kept back from production for building
    std::vector<int> enemies;  // player indexes, attacked in this order
};

// A scripted commander of the human side. Once a second of game time it
// looks at its side as the player sees it and gives the orders a player
// gives: places buildings from the building list where they fit, keeps its
// factories producing tanks, and sends squadrons of them to attack-move
// against the nearest enemy building, or to attack the nearest enemy they
// can reach once they stand idle.
class Commander {
public:
    Commander(GameStateInGame& state, Plan plan)
        : me(*state.humanPlayer), level(*state.level), objects(*state.level->objectManager), plan(std::move(plan)) {
        const std::string side = me.name;
        hq = objects.GetType((side + " HQ").c_str());
        mine = objects.GetType((side + " Mine").c_str());
        factory = objects.GetType((side + " Factory").c_str());
        depot = objects.GetType((side + " Depot").c_str());
        tank = objects.GetType((side + " Tank").c_str());
        std::vector<unsigned int> ids;
        me.GetAllObjectsOfType(hq, ids);
        if (!ids.empty()) {
            RTSGameObject* building = objects.GetObject(ids.front());
            home = {LONG(building->Pos().x), LONG(building->Pos().y)};
        }
    }

    void Think() {
        Build();
        Produce();
        Attack();
    }

    int Count(int type) const { return me.GetObjectCount(type, me.owned_objects, true); }

private:
    // The building list offers a type the side may build whose needs are met.
    bool Offered(int type) const {
        return std::find(me.available_buildings.begin(), me.available_buildings.end(), type) !=
                   me.available_buildings.end() &&
               me.DependenciesSatisfied(type);
    }

    void Build() {
        if (me.GetNumUnfinishedBuildings() > 0) return;
        if (Count(mine) < plan.mines && Offered(mine)) {
            PlaceMine();
        } else if (Count(depot) < plan.depots && Offered(depot)) {
            PlaceNearHome(depot);
        } else if (Count(factory) < plan.factories && Offered(factory)) {
            PlaceNearHome(factory);
        }
    }

    // On the Energium field nearest home, where the footprint covers the
    // most of it.
    void PlaceMine() {
        const TypeInfo* info = objects.GetInfo(mine);
        const auto distance = [this](const POINT& p) {
            return (p.x - home.x) * (p.x - home.x) + (p.y - home.y) * (p.y - home.y);
        };
        long nearest = -1;
        for (const POINT& p : level.resourceLocations)
            if (Fits(mine, int(p.x), int(p.y)) && (nearest < 0 || distance(p) < nearest)) nearest = distance(p);
        if (nearest < 0) return;
        const long reach = long(std::pow(std::sqrt(double(nearest)) + 8.0, 2.0));
        POINT best{-1, -1};
        int bestTiles = 0;
        for (const POINT& p : level.resourceLocations) {
            if (distance(p) > reach || !Fits(mine, int(p.x), int(p.y))) continue;
            const int tiles = level.CountResourceTilesInArea(
                static_cast<unsigned short>(p.x), static_cast<unsigned short>(p.x + info->dimensions.x - 1),
                static_cast<unsigned short>(p.y), static_cast<unsigned short>(p.y + info->dimensions.y - 1));
            if (tiles > bestTiles || (tiles == bestTiles && best.x >= 0 && distance(p) < distance(best)))
                bestTiles = tiles, best = p;
        }
        if (best.x >= 0) me.RequestBeginBuild(mine, int(best.x), int(best.y), 0);
    }

    // In rings round the HQ, off the Energium, with a free ring of tiles
    // round it so that units can pass and leave it.
    void PlaceNearHome(int type) {
        const TypeInfo* info = objects.GetInfo(type);
        for (int r = 4; r < 24; ++r)
            for (int y = int(home.y) - r; y <= int(home.y) + r; ++y)
                for (int x = int(home.x) - r; x <= int(home.x) + r; ++x) {
                    if (std::max(std::abs(x - int(home.x)), std::abs(y - int(home.y))) != r) continue;
                    if (!Fits(type, x, y)) continue;
                    if (level.CountResourceTilesInArea(static_cast<unsigned short>(x - 1),
                                                       static_cast<unsigned short>(x + info->dimensions.x),
                                                       static_cast<unsigned short>(y - 1),
                                                       static_cast<unsigned short>(y + info->dimensions.y)) > 0)
                        continue;
                    if (me.RequestBeginBuild(type, x, y, 0)) return;
                }
    }

    // The footprint and the ring of tiles round it free and dry, inside the map.
    bool Fits(int type, int x, int y) const {
        const TypeInfo* info = objects.GetInfo(type);
        if (x < 1 || y < 1) return false;
        const auto x1 = static_cast<unsigned short>(x - 1);
        const auto x2 = static_cast<unsigned short>(x + info->dimensions.x + 1);
        const auto y1 = static_cast<unsigned short>(y - 1);
        const auto y2 = static_cast<unsigned short>(y + info->dimensions.y + 1);
        return !level.GetAreaTileStatus(x1, x2, y1, y2) && level.IsDryArea(x1, x2, y1, y2, nullptr);
    }

    // Every finished factory with nothing queued starts a tank, while the
    // reserve for building stays.
    void Produce() {
        std::vector<unsigned int> ids;
        me.GetAllObjectsOfType(factory, ids);
        for (unsigned int id : ids) {
            RTSBuilding* building = objects.GetBuilding(id);
            if (building && building->IsBuildComplete() && building->queue.empty() && me.resource >= plan.reserve)
                me.AddToQueue(building, tank);
        }
    }

    // The enemy to fight: the first of the plan's that still has anything.
    int Enemy() const {
        for (int index : plan.enemies)
            if (index < int(level.players.size()) && !level.players[size_t(index)]->owned_objects.empty()) return index;
        return -1;
    }

    void Attack() {
        const int enemy = Enemy();
        if (enemy < 0) return;
        // Idle units at home form a squadron once there are enough of them.
        std::vector<RTSUnit*> waiting;
        for (unsigned int id : me.owned_objects)
            if (RTSUnit* unit = objects.GetUnit(id); unit && unit->GetSquadron() < 0 && unit->GetMode() == 0)
                waiting.push_back(unit);
        if (int(waiting.size()) >= plan.attackSize) {
            RTSSquadron* squadron = me.NewSquadron(("Strike " + std::to_string(me.next_squadron_id)).c_str());
            for (RTSUnit* unit : waiting) squadron->AddUnit(unit);
            sent.push_back(squadron->id);
            AttackMove(*squadron, me.FindNearestPlayerBuildingToPoint(enemy, home));
        }
        // A squadron that stands idle goes on to the nearest enemy: an
        // attack-move when it is far, an attack order on it when it is near.
        for (int id : sent) {
            RTSSquadron* squadron = me.GetSquadron(id);
            if (!squadron) continue;
            bool idle = true;
            POINT at{0, 0};
            int n = 0;
            for (unsigned int member : squadron->members)
                if (RTSUnit* unit = objects.GetUnit(member)) {
                    idle &= unit->GetMode() == 0;
                    at.x += LONG(unit->Pos().x), at.y += LONG(unit->Pos().y), ++n;
                }
            if (!idle || n == 0) continue;
            at.x /= n, at.y /= n;
            RTSGameObject* target = me.FindNearestPlayerObjectToPoint(enemy, at);
            if (!target) continue;
            const float dx = target->Pos().x - float(at.x), dy = target->Pos().y - float(at.y);
            if (dx * dx + dy * dy > 20.0f * 20.0f) {
                AttackMove(*squadron, target);
            } else {
                squadron->SetMode(4);
                squadron->SetTarget(target);
            }
        }
    }

    // The order of the attack command given on open ground: an attack-move
    // toward the target's tile.
    void AttackMove(RTSSquadron& squadron, RTSGameObject* target) {
        if (!target) return;
        PathFinder& paths = level.pathFinder;
        if (!paths.GeneratePath(&squadron, static_cast<unsigned short>(target->Pos().x),
                                static_cast<unsigned short>(target->Pos().y))) {
            squadron.SetMode(4);
            squadron.SetTarget(target);
            return;
        }
        paths.Activate(&squadron);
        squadron.SetMode(5);
    }

    RTSHumanPlayer& me;
    RTSGameLevel& level;
    RTSGameObjectManager& objects;
    Plan plan;
    int hq = -1, mine = -1, factory = -1, depot = -1, tank = -1;
    POINT home{0, 0};
    std::vector<int> sent;  // squadron ids
};

class CampaignPlayTest : public InGameTest {
protected:
    void SetUp() override {
        InGameTest::SetUp();
        // The computer sides pace themselves by the wall clock: here it
        // runs with game time, as it does while the game is played.
        platform::testing::SetTickSource([this] { return tick; });
    }
    void TearDown() override {
        platform::testing::SetTickSource(nullptr);
        InGameTest::TearDown();
    }

    // Runs the mission in steps of 0.1 s of game time until it is decided
    // or the time is up, the commander (if any) thinking once a second.
    void Play(GameStateInGame* state, Commander* commander, float limit) {
        while (state->Status() == GameState::Running && state->time < limit) {
            const int before = int(state->time);
            state->Update(0.1f);
            tick = 1000u + DWORD(state->time * 1000.0f);
            if (commander && int(state->time) != before) commander->Think();
        }
    }

    // The mini-map as drawn in a frame, saved as a picture (three times
    // its size) under the name; every player's squares must show in the
    // player's colour.
    void SaveMiniMap(GameStateInGame* state, const std::string& name) {
        RenderFrame();
        std::vector<uint32_t> pixels;
        UINT w = 0, h = 0;
        ASSERT_TRUE(platform::testing::ReadBackBuffer(d3d->GetDevice(0), &pixels, &w, &h));
        const MapWnd& map = *state->controlPanel->mapWnd;
        const int x0 = int(map.screenX * float(w)), x1 = int((map.screenX + map.screenWidth) * float(w));
        const int y0 = int((1.0f - map.screenY - map.screenHeight) * float(h));
        const int y1 = int((1.0f - map.screenY) * float(h));
        ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= int(w) && y1 <= int(h) && x1 > x0 && y1 > y0);
        constexpr int kScale = 3;
        const int cw = (x1 - x0) * kScale, ch = (y1 - y0) * kScale;
        std::vector<uint32_t> crop(size_t(cw) * size_t(ch));
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                crop[size_t(y) * size_t(cw) + size_t(x)] =
                    pixels[size_t(y0 + y / kScale) * w + size_t(x0 + x / kScale)];
        EXPECT_TRUE(testsupport::SavePng(testsupport::ScreenshotPath(name), crop, unsigned(cw), unsigned(ch)));
        // Each side's colour lies far from the ground's average and from every
        // other side's, and from the red of a hit; and its squares show in it.
        const auto channel = [](uint32_t c, int shift) { return int(c >> shift & 255); };
        const auto distance = [&](uint32_t a, uint32_t b) {
            int d = 0;
            for (int shift : {0, 8, 16}) d += std::abs(channel(a, shift) - channel(b, shift));
            return d;
        };
        long sum[3] = {0, 0, 0};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int i = 0; i < 3; ++i) sum[i] += channel(pixels[size_t(y) * w + size_t(x)], 8 * i);
        const long n = long(x1 - x0) * long(y1 - y0);
        const uint32_t ground = uint32_t(sum[2] / n) << 16 | uint32_t(sum[1] / n) << 8 | uint32_t(sum[0] / n);
        for (const RTSPlayer* player : state->level->players) {
            EXPECT_GT(distance(player->colour, ground), 250) << name << ": " << player->name;
            EXPECT_GT(distance(player->colour, 0xFFFF0000u), 200) << name << ": " << player->name;
            for (const RTSPlayer* other : state->level->players) {
                if (other == player) continue;
                EXPECT_GT(distance(player->colour, other->colour), 150) << player->name << " and " << other->name;
            }
            int shown = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) shown += distance(pixels[size_t(y) * w + size_t(x)], player->colour) < 24;
            EXPECT_GT(shown, 0) << name << ": " << player->name << "'s squares";
        }
    }

    // Plays the mission with the plan; the game time of the win, or a
    // negative time when it was not won within the limit.
    float Win(const char* file, const Plan& plan, float limit, const std::string& name) {
        GameStateInGame* state = Load(file);
        EXPECT_NE(state, nullptr) << file;
        if (!state) return -1.0f;
        SaveMiniMap(state, name + "-minimap");
        Commander commander(*state, plan);
        Play(state, &commander, limit);
        const bool won = state->missionDecided && state->missionWonOutcome;
        std::printf("%s: %s at %s of game time (%d units built, %d buildings, %.0f Energium mined)\n", name.c_str(),
                    won ? "won" : (state->missionDecided ? "lost" : "undecided"),
                    hud::GameTimeText(state->time).c_str(), state->humanPlayer->units_built,
                    state->humanPlayer->buildings_built, state->humanPlayer->total_resource);
        for (size_t i = 1; i < state->level->players.size(); ++i) {
            const RTSPlayer* p = state->level->players[i];
            std::printf("  %s: %d buildings, %d units, %.0f Energium mined\n", p->name.c_str(), p->GetNumBuildings(),
                        p->GetNumUnits(), p->total_resource);
        }
        RecordProperty(name + "_won_at_seconds", std::to_string(int(state->time)));
        return won ? state->time : -1.0f;
    }

    DWORD tick = 1000;
};

// The briefing's numbers, as the campaign file gives them to the player.
std::string BriefingOf(const char* mission) {
    TiXmlDocument doc;
    if (!doc.LoadFile((std::string(TESS_DATA_SET_DIR) + "/data/campaign/campaign.xml").c_str())) return {};
    std::string text;
    for (TiXmlElement* m = doc.RootElement()->FirstChildElement("Campaign_Mission"); m;
         m = m->NextSiblingElement("Campaign_Mission")) {
        const char* name = m->Attribute("name");
        if (!name || std::string(name).rfind(mission, 0) != 0) continue;
        for (TiXmlElement* p = m->FirstChildElement("Briefing")->FirstChildElement("TextScroller")->FirstChildElement(
                 "Paragraph");
             p; p = p->NextSiblingElement("Paragraph"))
            if (p->GetText()) text += std::string(p->GetText()) + " ";
    }
    return text;
}

TEST_F(CampaignPlayTest, MissionOneStartsAsItsBriefingSaysAndLeftAloneIsUndecidedAtThreeMinutes) {
    GameStateInGame* state = Load("data\\campaign\\mission_1.sav");
    ASSERT_NE(state, nullptr);
    RTSHumanPlayer* human = state->humanPlayer;
    // Its headquarters, two scouts and 400 Energium; the mine is the player's to build.
    const std::string briefing = BriefingOf("Mission 1");
    EXPECT_NE(briefing.find("headquarters, two scouts and 400 units of Energium"), std::string::npos) << briefing;
    EXPECT_NE(briefing.find("stores hold 3000 units and a mine adds 500"), std::string::npos) << briefing;
    EXPECT_NE(briefing.find("gather 4000 units in store"), std::string::npos) << briefing;
    EXPECT_EQ(human->GetNumBuildings(), 1);
    EXPECT_EQ(human->GetNumUnits(), 2);
    EXPECT_FLOAT_EQ(human->resource, 400.0f);
    EXPECT_FLOAT_EQ(human->max_resource, 3000.0f);
    ASSERT_EQ(state->successGoals.size(), 1u);
    EXPECT_EQ(state->successGoals[0].amount, 4000);
    EXPECT_GT(float(state->successGoals[0].amount), human->max_resource + 500.0f) << "a mine alone cannot store it";

    Play(state, nullptr, 180.0f);
    EXPECT_EQ(state->Status(), GameState::Running);
    EXPECT_FALSE(state->missionDecided);
    EXPECT_GE(state->time, 180.0f);
    EXPECT_EQ(human->GetNumBuildings(), 1);
    std::printf("mission 1 left alone at %s: running, %.0f Energium stored of %.0f, %d building, %d units\n",
                hud::GameTimeText(state->time).c_str(), human->resource, human->max_resource,
                human->GetNumBuildings(), human->GetNumUnits());
}

// The computer sides of missions 2 and 3 attack: a player who does nothing loses.
TEST_F(CampaignPlayTest, MissionsTwoAndThreeLeftAloneAreLost) {
    for (const char* file : {"data\\campaign\\mission_2.sav", "data\\campaign\\mission_3.sav"}) {
        GameStateInGame* state = Load(file);
        ASSERT_NE(state, nullptr) << file;
        Play(state, nullptr, 900.0f);
        EXPECT_TRUE(state->missionDecided && !state->missionWonOutcome) << file;
        std::printf("%s left alone: %s at %s\n", file, state->missionDecided ? "lost" : "undecided",
                    hud::GameTimeText(state->time).c_str());
        Unload();
    }
}

// Limits: mission 1 in 5 to 10 minutes of game time, mission 2 within 10, mission 3 within 20.
TEST_F(CampaignPlayTest, MissionOneIsWonByAMineAndADepot) {
    const float at = Win("data\\campaign\\mission_1.sav", {1, 1, 0, 99, 1e9f, {}}, 600.0f, "mission_1");
    EXPECT_GE(at, 300.0f) << "won before 5 minutes";
    EXPECT_GT(at, 0.0f) << "not won within 10 minutes";
}

TEST_F(CampaignPlayTest, MissionTwoIsWonByBuildingProducingAndAttacking) {
    const struct {
        const char* name;
        Plan plan;
    } plays[] = {
        {"mission_2", {2, 0, 1, 6, 300.0f, {1}}},
        // Its one mine, and squadrons of three sent as soon as they stand.
        {"mission_2_threes", {1, 0, 1, 3, 300.0f, {1}}},
    };
    for (const auto& play : plays) {
        const float at = Win("data\\campaign\\mission_2.sav", play.plan, 600.0f, play.name);
        EXPECT_GT(at, 0.0f) << play.name << ": not won within 10 minutes";
        Unload();
    }
}

TEST_F(CampaignPlayTest, MissionThreeIsWonByBuildingProducingAndAttackingOnBothFronts) {
    const float at = Win("data\\campaign\\mission_3.sav", {3, 0, 2, 8, 300.0f, {1, 2}}, 1200.0f, "mission_3");
    EXPECT_GT(at, 0.0f) << "not won within 20 minutes";
}

}  // namespace
