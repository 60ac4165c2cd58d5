// The computer opponent's thinking: its base-construction goals with the
// building, mine and unit actions, its attack rules, the follow-up of its
// attackers, and the world's notices that keep its idle and attacking units.
#include "engine/Logger.h"
#include "platform/crt.h"
#include "platform/win32.h"
#include "world/RTSBuilding.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSUnit.h"
#include "world/ai/RTSAIPlayerBase.h"

#include <algorithm>
#include <cmath>

namespace {

// The single-precision 1/32767 of the draws.
constexpr float kDrawScale = 1.0f / 32767.0f;

bool IsUnitLevel(const std::string& word) {
    static const char* const kLevels[] = {"unit_level1", "unit_level2", "unit_level3", "unit_level4", "unit_level5"};
    return std::any_of(std::begin(kLevels), std::end(kLevels), [&](const char* level) { return word == level; });
}

// An object's tile as a point; off every map when its position is not a tile.
POINT TileOfObject(RTSGameObject* object) {
    const D3DXVECTOR3& p = object->Pos();
    return POINT{RTSGameObject::TileOf(p.x), RTSGameObject::TileOf(p.y)};
}

}  // namespace

void RTSAIPlayerBase::Think(unsigned long) {
    // The methods below use level and Manager() without testing them again, so this check has to
    // stay ahead of them.
    if (!level || !Manager()) return;
    // Stale ids go first, so that the idle counts read by the goals and the rules cover only units
    // this player still owns.
    ForgetStaleUnits();
    ParseBuildingGoals();
    ParseGameRules();
    FollowUpAttacks();
}

// ----- Goals ----------------------------------------------------------------

int RTSAIPlayerBase::GetGoalTypeNumInstances(const std::string& typeWord) const {
    // A goal's word is looked up twice: the configuration turns it into a type name, and the
    // manager turns that name into the type number that is counted.
    const std::string name = GetParameterVal(typeWord);
    // A role the configuration does not name counts as 0, so a goal asking for at least one of it
    // stays unmet.
    if (name.empty()) return 0;
    return GetObjectCount(Manager()->GetType(name.c_str()), owned_objects, true);
}

int RTSAIPlayerBase::GetGoalTypeNumIdleInstances(const std::string& typeWord) const {
    const std::string name = GetParameterVal(typeWord);
    if (name.empty()) return 0;
    return GetObjectCount(Manager()->GetType(name.c_str()), idleUnits, true);
}

void RTSAIPlayerBase::ParseBuildingGoals() {
    const AIGoal* goal = nullptr;
    for (const AIGoal& g : goals) {
        int count = 0;
        if (g.goalClass == ai_words::kNumberOf) count = GetGoalTypeNumInstances(g.type);
        if (g.goalClass == ai_words::kNumberOfIdle) count = GetGoalTypeNumIdleInstances(g.type);
        // The first unmet goal is the only one worked on, so the order in the script is the
        // priority. With one mine standing, "mine, greater or equal, 2" gives 1 >= 2, which is
        // false, and every later goal waits.
        if (!GetComparisonValue(count, g.comparison, g.number)) {
            goal = &g;
            break;
        }
    }
    if (!goal) return;

    const int type = Manager()->GetType(GetParameterVal(goal->type).c_str());
    // Leaving here keeps the clock as it was, and the goals after this one are not tried in its
    // place.
    if (type < 0) return;
    const DWORD now = GetTickCount();
    // Unsigned subtraction survives the tick counter's return to zero: from 0xFFFFFF00 to
    // 0x00002900 the difference is 0x2A00, or 10752 ms, which is past the interval.
    if (static_cast<uint32_t>(now - lastActionTime) <= kActionInterval) return;
    // The wait restarts whatever the action does, even when it does nothing.
    lastActionTime = now;

    // The action is chosen by the role word, not by the type. A word outside these branches builds
    // nothing, yet has already used up the interval.
    const std::string& word = goal->type;
    if (word == "primary_building" || word == "unit_construction_level1")
        TryToConstructBuilding(type);
    else if (word == "mine")
        TryToConstructMine();
    else if (IsUnitLevel(word))
        TryToConstructUnit(type);
}

bool RTSAIPlayerBase::TryToConstructBuilding(int type) {
    // The caller has restarted its clock by now, so a refusal here costs a full interval before
    // the next attempt.
    if (GetNumUnfinishedBuildings() >= 1 || resource < 1.0f) return false;
    const TypeInfo* info = Manager()->GetInfo(type);
    if (!info) return false;
    const int n = static_cast<int>(level->mapSize);
    // Extents come from the unit-definition files: one the map cannot hold
    // has no site (and would overflow the square's arithmetic).
    const int extent = std::max(info->dimensions.x, info->dimensions.y);
    if (extent < 0 || extent >= n) return false;
    // The square leaves a margin around the building, and the lowest bit makes its side odd.
    // Extents 4 and 5 both give side 11 and half 5.
    const int side = (extent + 6) | 1;
    const int half = side / 2;
    int radius = 0;
    for (int draw = 0; draw < kMaxSiteDraws; ++draw) {
        const float r1 = static_cast<float>(rand()) * kDrawScale;
        const float r2 = static_cast<float>(rand()) * kDrawScale;
        // The second draw goes to x; two zero draws give no direction
        // instead of a division by zero.
        const float length = std::sqrt(r2 * r2 + r1 * r1);
        const float dx = length > 0.0f ? r2 / length : 0.0f;
        const float dy = length > 0.0f ? r1 / length : 0.0f;
        // Neither draw is negative, so the offset from the start tile only goes toward higher x
        // and y. With start (40, 40), radius 10, half 5, r2 = 0.8 and r1 = 0.6 the corner is (40 +
        // 8 - 5, 40 + 6 - 5) = (43, 41). At radius 0 the direction has no effect and the square
        // lies around the start tile.
        const float fx = static_cast<float>(startX) + static_cast<float>(radius) * dx - static_cast<float>(half);
        const float fy = static_cast<float>(startY) + static_cast<float>(radius) * dy - static_cast<float>(half);
        // Off the map (or beyond any integer): the same radius again.
        if (!(fx > -1.0f && fy > -1.0f && fx < static_cast<float>(n) && fy < static_cast<float>(n))) continue;
        const int cx = static_cast<int>(fx), cy = static_cast<int>(fy);
        // The far edge must stay below n - 1. On a map of 64 with side 11, corner 51 passes (62)
        // and corner 52 does not (63). A skipped draw still counts toward kMaxSiteDraws.
        if (cx + side >= n - 1 || cy + side >= n - 1) continue;

        const auto x1 = static_cast<unsigned short>(cx), x2 = static_cast<unsigned short>(cx + side);
        const auto y1 = static_cast<unsigned short>(cy), y2 = static_cast<unsigned short>(cy + side);
        if (!level->IsDryArea(x1, x2, y1, y2, nullptr) || level->GetAreaTileStatus(x1, x2, y1, y2) ||
            level->CountResourceTilesInArea(x1, x2, y1, y2) != 0) {
            // The ring widens by one tile only when a square lying on the map was wet, occupied or
            // held resources, so near sites are tried before far ones.
            ++radius;
            continue;
        }
        // The first suitable square ends the search, even if the request is then refused. The
        // position passed on lies half tiles in from the square's corner.
        return RequestBeginBuild(type, cx + half, cy + half, 0);
    }
    Logger::OutputLineF("RTSAIPlayerBase::TryToConstructBuilding : no site for '%s' near (%d, %d) in %d draws",
                        info->name.c_str(), startX, startY, kMaxSiteDraws);
    return false;
}

bool RTSAIPlayerBase::TryToConstructMine() {
    if (GetNumUnfinishedBuildings() >= 1 || resource < 1.0f) return false;
    const std::string name = GetParameterVal("mine");
    if (name.empty()) return false;
    const int type = Manager()->GetType(name.c_str());
    const TypeInfo* info = Manager()->GetInfo(type);
    if (!info) return false;
    const int n = static_cast<int>(level->mapSize);
    // The 64-bit extents keep the sums with p.x and p.y below from overflowing before they are
    // compared.
    const long long w = info->dimensions.x, h = info->dimensions.y;
    if (w < 0 || h < 0) return false;

    const POINT* best = nullptr;
    long long bestDistance = 0;
    for (const POINT& p : level->resourceLocations) {
        // The bound of 65535 ensures that the casts to unsigned short below keep their values.
        if (p.x < 0 || p.y < 0 || p.x + w > 65535 || p.y + h > 65535) continue;  // beyond any tile
        const auto x1 = static_cast<unsigned short>(p.x), x2 = static_cast<unsigned short>(p.x + w);
        const auto y1 = static_cast<unsigned short>(p.y), y2 = static_cast<unsigned short>(p.y + h);
        if (level->GetAreaTileStatus(x1, x2, y1, y2)) continue;
        // A footprint that reaches the last column or row is not looked at for water.
        if (p.x + w < n && p.y + h < n && !level->IsDryArea(x1, x2, y1, y2, nullptr)) continue;
        const long long ddx = static_cast<long long>(startX) - p.x, ddy = static_cast<long long>(startY) - p.y;
        const long long distance = ddx * ddx + ddy * ddy;
        // Squared distances order the sites just as real ones would. The strict comparison keeps
        // the earlier entry on a tie: from (10, 10), both (13, 14) and (15, 10) give 25, and the
        // one listed first wins.
        if (!best || distance < bestDistance) {
            best = &p;
            bestDistance = distance;
        }
    }
    if (!best) return false;
    return RequestBeginBuild(type, best->x, best->y, 0);
}

bool RTSAIPlayerBase::TryToConstructUnit(int type) {
    std::vector<unsigned int> producers;
    GetAllObjectsOfType(Manager()->GetConstructorType(type), producers);
    if (producers.empty()) return false;
    // In double, so that a draw of 32767 still gives the last index.
    const double n = static_cast<double>(producers.size());
    // With three producers a draw of 16384 gives about 1.5, which truncates to index 1.
    auto i = static_cast<size_t>(static_cast<double>(rand()) * n * static_cast<double>(kDrawScale));
    i = std::min(i, producers.size() - 1);
    RTSBuilding* building = Manager()->GetBuilding(producers[i]);
    // A busy producer is not passed over for another.
    if (!building || !building->queue.empty()) return false;
    return AddToQueue(building, type);
}

// ----- Rules and attacks ------------------------------------------------------

int RTSAIPlayerBase::GetRuleParamValue(const AIRuleCondition& condition) const {
    if (condition.check_type == ai_words::kCheckNumberOf && condition.check_param == ai_words::kIdleUnits)
        return static_cast<int>(idleUnits.size());
    return -1;
}

void RTSAIPlayerBase::SendTo(RTSUnit* unit, RTSGameObject* target) {
    const POINT tile = TileOfObject(target);
    // The path leads to the tile the target stands on now. The target itself is not handed to the
    // unit, so a later move of it does not change this path.
    level->pathFinder.GeneratePath(unit, static_cast<unsigned short>(tile.x), static_cast<unsigned short>(tile.y));
    level->pathFinder.Activate(unit);
    unit->SetMode(RTSUnit::ATTACK_MOVE);
}

void RTSAIPlayerBase::ParseGameRules() {
    const POINT start{startX, startY};
    for (const AIRule& rule : rules) {
        // Read anew for each rule, because an earlier rule may have used up idle units: if six are
        // idle and the first rule sends five, the next rule sees one.
        const int value = GetRuleParamValue(rule.condition);
        if (!GetComparisonValue(value, rule.condition.comparison, rule.condition.number)) continue;
        if (rule.actionClass != ai_words::kLaunchAttack) continue;
        RTSGameObject* target = nullptr;
        if (rule.target == ai_words::kNearestObjectLocation)
            target = FindNearestPlayerObjectToPoint(rule.player, start);
        else if (rule.target == ai_words::kNearestBuildingLocation)
            target = FindNearestPlayerBuildingToPoint(rule.player, start);
        if (!target) continue;

        int sent = 0;
        while (sent < rule.num_units && !idleUnits.empty()) {
            // The id is copied out because the erase calls below would invalidate a reference into
            // the set. The lowest id goes first.
            const unsigned int id = *idleUnits.begin();
            RTSUnit* unit = UnitOrForget(id);
            // UnitOrForget has already taken the id out of idleUnits. Without that removal this
            // loop would meet the same id forever.
            if (!unit) continue;
            attackUnits.insert(id);
            SendTo(unit, target);
            idleUnits.erase(id);
            ++sent;
        }
    }
}

void RTSAIPlayerBase::FollowUpAttacks() {
    // A copy: a stale id leaves the set on the way.
    const std::vector<unsigned int> attackers(attackUnits.begin(), attackUnits.end());
    for (unsigned int id : attackers) {
        RTSUnit* unit = UnitOrForget(id);
        // An attacker that has a target is left alone. One without gets a new path on every pass,
        // and nothing in this method returns it to the idle set.
        if (!unit || unit->GetTarget()) continue;
        if (RTSGameObject* target = FindNearestPlayerObjectToPoint(0, TileOfObject(unit))) SendTo(unit, target);
    }
}

// ----- Units and notices ------------------------------------------------------

RTSUnit* RTSAIPlayerBase::UnitOrForget(unsigned int id) {
    RTSUnit* unit = Manager()->GetUnit(id);
    // A saved game may name any object; only the opponent's own units take its orders.
    if (!unit || !OwnsObject(unit)) {
        Logger::OutputLineF("RTSAIPlayerBase::Think : id %u names no unit of this player; forgotten", id);
        // Both sets are cleared because a saved game may list one id in each. Callers must not
        // hold an iterator to this id across the call.
        idleUnits.erase(id);
        attackUnits.erase(id);
        return nullptr;
    }
    return unit;
}

void RTSAIPlayerBase::ForgetStaleUnits() {
    for (const std::set<unsigned int>* ids : {&idleUnits, &attackUnits}) {
        const std::vector<unsigned int> copy(ids->begin(), ids->end());
        for (unsigned int id : copy) UnitOrForget(id);
    }
}

void RTSAIPlayerBase::NotifyOwnGameObjectCreated(RTSGameObject* object) {
    // New units start out idle and thus available to the attack rules. The cast leaves buildings
    // out, and a repeated notice changes nothing in the set.
    if (object && dynamic_cast<RTSUnit*>(object)) idleUnits.insert(object->id);
    RTSPlayer::NotifyOwnGameObjectCreated(object);
}

void RTSAIPlayerBase::NotifyGameObjectDestroyed(RTSGameObject* object) {
    if (!object || !OwnsObject(object)) return;
    const TypeInfo* info = object->GetTypeInfo();
    // Losing a building restarts the wait for goal actions. If the last action was at 0 ms and a
    // building falls at 9000 ms, the next action must come after 19240 ms.
    if (info && info->is_building) lastActionTime = GetTickCount();
    idleUnits.erase(object->id);
    attackUnits.erase(object->id);
    RTSPlayer::NotifyGameObjectDestroyed(object);
}
