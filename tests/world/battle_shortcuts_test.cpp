// The world's shortcuts in a battle of a few hundred units on the small map,
// held against what they stand for: every object's target search against
// the plain scan at every slow tick (the sight's square column by column
// from the west and down each column, the tiles within the sight circle,
// the first enemy among the nearest of the best kind, units before
// buildings), and the ground setting an object keeps from step to step
// against working it out afresh every time, in the saved world at the end.
#include "tests/world/battle_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace battletest;

RTSGameObject* PlainSearch(RTSGameLevel& level, RTSGameObject& self) {
    const TypeInfo* info = self.GetTypeInfo();
    if (!info) return nullptr;
    const long long n = level.mapSize, sight = info->sight;
    const auto ox = static_cast<long long>(self.Pos().x), oy = static_cast<long long>(self.Pos().y);
    RTSGameObject* best = nullptr;
    bool bestIsBuilding = false;
    long long bestDistance = 0;
    for (long long x = std::max(ox - sight, 0LL); x <= std::min(ox + sight, n - 1); ++x)
        for (long long y = std::max(oy - sight, 0LL); y <= std::min(oy + sight, n - 1); ++y) {
            const long long distance = (x - ox) * (x - ox) + (y - oy) * (y - oy);
            const auto tx = static_cast<unsigned short>(x), ty = static_cast<unsigned short>(y);
            if ((x == ox && y == oy) || distance > sight * sight || !level.GetTileStatus(tx, ty)) continue;
            RTSGameObject* o = level.FindTileObject(tx, ty);
            if (!o || o->GetPlayer() == self.GetPlayer()) continue;
            const bool isBuilding = o->GetTypeInfo() && o->GetTypeInfo()->is_building;
            if (!best || (bestIsBuilding && !isBuilding) || (bestIsBuilding == isBuilding && distance < bestDistance)) {
                best = o;
                bestIsBuilding = isBuilding;
                bestDistance = distance;
            }
        }
    return best;
}

class BattleShortcuts : public BattleTest {};

TEST_F(BattleShortcuts, EveryObjectFindsTheTargetThePlainScanFindsAtEverySlowTick) {
    std::unique_ptr<headless::HeadlessMatch> match = NewBattle();
    ASSERT_TRUE(match);
    RTSGameLevel& level = *match->Level();
    long searches = 0, found = 0, mismatches = 0;
    armies::PlayAndSave(*match, kSteps, [&](int step) {
        if (step % 5 != 0 || mismatches >= 5) return;
        for (const auto& [id, object] : level.objectManager->GetObjects()) {
            RTSGameObject* expected = PlainSearch(level, *object);
            RTSGameObject* actual = object->SearchForTarget();
            ++searches;
            found += expected ? 1 : 0;
            if (actual != expected) {
                ++mismatches;
                ADD_FAILURE() << "object " << id << " at step " << step << " found " << (actual ? actual->id : 0)
                              << ", the plain scan " << (expected ? expected->id : 0);
            }
        }
    });
    EXPECT_GT(found, searches / 10) << "the armies should have met";
}

TEST_F(BattleShortcuts, ABattleEndsAlikeWhetherObjectsKeepTheirGroundSettingOrNot) {
    std::unique_ptr<headless::HeadlessMatch> kept = NewBattle();
    ASSERT_TRUE(kept);
    const std::string keptSaved = armies::PlayAndSave(*kept, kSteps);
    kept.reset();

    std::unique_ptr<headless::HeadlessMatch> afresh = NewBattle();
    ASSERT_TRUE(afresh);
    const std::string afreshSaved = armies::PlayAndSave(*afresh, kSteps, [&](int) {
        for (const auto& [id, object] : afresh->Manager()->GetObjects()) object->groundSetting = {};
    });
    EXPECT_TRUE(keptSaved == afreshSaved)
        << "the saved worlds differ " << armies::FirstDifference(keptSaved, afreshSaved);
}

}  // namespace
