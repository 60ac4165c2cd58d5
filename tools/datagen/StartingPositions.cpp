#include "tools/datagen/StartingPositions.h"

#include "tools/datagen/GroundTextures.h"
#include "tools/datagen/ObjectTypes.h"
#include "tools/datagen/OpponentFiles.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSHumanPlayer.h"
#include "world/TypeInfo.h"
#include "world/ai/RTSAIPlayerBase.h"

#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace datagen {

namespace {

// The first side builds on the map's first start site, the second on its last.
const SideInfo& SideOfPlayer(int player) { return kSides[player == 0 ? 1 : 0]; }

// Units each factory makes before the mission starts.
constexpr Role kStartingUnits[] = {Role::Scout, Role::Scout, Role::Tank, Role::Tank};
// Production ticks allowed for them, far more than they take.
constexpr int kProductionTicks = 5000;

struct Builder {
    RTSGameLevel& level;
    RTSPlayer& player;
    const SideInfo& side;

    int Type(Role role) const { return level.objectManager->GetType(TypeName(side, RoleOf(role)).c_str()); }

    // Places the role's building at the first corner tile, in rings of
    // growing distance round (cx, cy), that the placement accepts and the
    // score does not refuse (a negative score); the best score of the
    // nearest ring wins. The building stands finished, as if built.
    RTSBuilding* Place(Role role, int cx, int cy, int reach, const std::function<int(int, int)>& score) {
        const int type = Type(role);
        for (int r = 0; r <= reach; ++r) {
            int bestX = 0, bestY = 0, best = -1;
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x) {
                    if (std::max(std::abs(x - cx), std::abs(y - cy)) != r) continue;
                    const int s = score(x, y);
                    if (s > best && Fits(type, x, y)) best = s, bestX = x, bestY = y;
                }
            if (best >= 0 && player.RequestBeginBuild(type, bestX, bestY, 0)) return Finish();
        }
        fprintf(stderr, "datagen: no room for %s\n", TypeName(side, RoleOf(role)).c_str());
        return nullptr;
    }

    // Whether the placement would take the building, without placing it.
    bool Fits(int type, int x, int y) const {
        const TypeInfo* info = level.objectManager->GetInfo(type);
        if (!info || x < 0 || y < 0 || x + info->dimensions.x > level.mapSize ||
            y + info->dimensions.y > level.mapSize)
            return false;
        // A free ring of tiles round every building, so units can leave it.
        for (int j = y - 1; j <= y + info->dimensions.y; ++j)
            for (int i = x - 1; i <= x + info->dimensions.x; ++i) {
                const auto ui = static_cast<unsigned short>(i), uj = static_cast<unsigned short>(j);
                if (level.GetTileOccupancy(ui, uj) != 0 || level.IsWaterTile(ui, uj)) return false;
            }
        return true;
    }

    RTSBuilding* Finish() {
        auto* building = level.objectManager->GetBuilding(*player.owned_objects.rbegin());
        const TypeInfo* info = building->GetTypeInfo();
        building->hpbuilt = info->hp;
        building->SetHealth(info->hp);
        building->ready = true;
        player.NotifyBuildComplete(building);
        return building;
    }
};

// The Energium site nearest to a start site.
MapSite NearestEnergium(const MapDescription& map, const MapSite& start) {
    MapSite best = map.energium.front();
    auto distance = [&](const MapSite& s) { return (s.x - start.x) * (s.x - start.x) + (s.y - start.y) * (s.y - start.y); };
    for (const MapSite& site : map.energium)
        if (distance(site) < distance(best)) best = site;
    return best;
}

// The computer opponent of the second player, with the side's files of the
// data set. Its start tile lies back from its site's corner, so that the
// buildings it adds, which it places toward larger x and y from there, go up
// on the site's flat ground.
RTSPlayer* MakeOpponent(RTSGameLevel& level, const SideInfo& side, const MapSite& site, const char* script) {
    try {
        auto* opponent = new RTSAIPlayerBase(side.number, &level, OpponentConfigPath(side).c_str(), script);
        opponent->startX = site.x - site.radius;
        opponent->startY = site.y - site.radius;
        return opponent;
    } catch (const std::string& error) {
        fprintf(stderr, "datagen: %s for %s\n", error.c_str(), side.name);
        return nullptr;
    }
}

bool BuildBase(RTSGameLevel& level, RTSPlayer& player, const SideInfo& side, const MapSite& start,
               const MapSite& energium, int extraTanks, bool fullBase) {
    Builder b{level, player, side};
    const auto anywhere = [](int, int) { return 0; };
    RTSBuilding* hq = b.Place(Role::HQ, start.x - 1, start.y - 1, start.radius, anywhere);
    if (!hq) return false;
    if (!fullBase) {
        for (int i = 0; i < 2; ++i)
            if (!player.AddToQueue(hq, b.Type(Role::Scout))) return false;
        return true;
    }
    // The mine where its own footprint covers the most Energium.
    const RoleInfo& mine = RoleOf(Role::Mine);
    const auto energiumUnder = [&](int x, int y) {
        if (x < 0 || y < 0) return -1;
        const int tiles = level.CountResourceTilesInArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + mine.x - 1),
                                                         static_cast<unsigned short>(y), static_cast<unsigned short>(y + mine.y - 1));
        return tiles > 0 ? tiles : -1;
    };
    if (!b.Place(Role::Mine, energium.x, energium.y, energium.radius + 4, energiumUnder)) return false;
    RTSBuilding* factory = b.Place(Role::Factory, start.x + 4, start.y - 1, start.radius + 4, anywhere);
    if (!factory) return false;
    for (Role role : kStartingUnits)
        if (!player.AddToQueue(factory, b.Type(role))) return false;
    for (int i = 0; i < extraTanks; ++i)
        if (!player.AddToQueue(factory, b.Type(Role::Tank))) return false;
    return true;
}

}  // namespace

std::string StartingPositionPath(const MapDescription& map) { return "data\\starts\\" + map.name + ".xml"; }

bool BuildStartingPlayers(RTSGameLevel& level, const MapDescription& map, const std::vector<StartingSide>& sides) {
    if (map.energium.empty()) return false;
    for (const StartingSide& s : sides) {
        const SideInfo& side = *s.side;
        RTSPlayer* player = s.opponentScript ? MakeOpponent(level, side, s.site, s.opponentScript)
                                             : new RTSHumanPlayer(side.number, &level);
        if (!player) return false;
        player->name = side.name;
        player->colour = side.mark;
        level.RegisterPlayer(player, true);
        if (!BuildBase(level, *player, side, s.site, NearestEnergium(map, s.site), s.extraTanks, s.fullBase))
            return false;
    }
    // The factories make their units as in play, paying as they go.
    auto queued = [&level] {
        int n = 0;
        for (RTSPlayer* player : level.players) n += player->queued_units;
        return n;
    };
    for (int tick = 0; tick < kProductionTicks && queued() > 0; ++tick) level.LowFrequencyUpdate();
    return queued() == 0;
}

std::string StartingPositionText(const std::string& root, const MapDescription& map) {
    // The game reads its data relative to its working folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
    std::string text;
    {
        RTSGameObject::NextObjectID = 1;
        RTSGameLevel level(nullptr, nullptr);
        const bool loaded = level.D3DInit(nullptr, kGroundTextureListPath, nullptr) && level.LoadData() &&
                            level.LoadFromFile(map.name.c_str()) && map.starts.size() >= 2;
        if (loaded && BuildStartingPlayers(level, map,
                                           {{&SideOfPlayer(0), map.starts.front(), nullptr},
                                            {&SideOfPlayer(1), map.starts.back(),
                                             OpponentScriptPath(SideOfPlayer(1)).c_str()}})) {
            TiXmlDocument doc;
            level.WriteToXMLFile(&doc);
            TiXmlPrinter printer;
            printer.SetIndent("  ");
            doc.Accept(&printer);
            text = printer.Str();
        }
    }
    std::filesystem::current_path(previous);
    return text;
}

namespace {

bool GenerateStartingPositions(const Output& out) {
    bool ok = true;
    for (const MapDescription& map : GeneratedMaps()) {
        const std::string text = StartingPositionText(out.Root(), map);
        if (text.empty()) {
            fprintf(stderr, "datagen: no starting position on '%s'\n", map.name.c_str());
            ok = false;
            continue;
        }
        ok = out.WriteText(StartingPositionPath(map), text) && ok;
    }
    return ok;
}

}  // namespace

// After the maps and the unit definitions, which it reads.
DATAGEN_GENERATOR("world_starts", GenerateStartingPositions);

}  // namespace datagen
