// The target search in a battle of a few hundred units on the small map,
// held against the plain scan it stands for, for every object at every
// slow tick: the sight's square column by column from the west and down
// each column, the tiles within the sight circle, the first enemy among the
// nearest of the best kind (units before buildings).
#include "tests/support/Armies.h"
#include "tests/support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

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

TEST(TargetSearchInABattle, EveryObjectFindsWhatThePlainScanFindsAtEverySlowTick) {
    std::string error;
    auto loaded = std::make_unique<headless::HeadlessMatch>();
    ASSERT_TRUE(loaded->Load(TESS_DATA_SET_DIR, "small", &error)) << error;
    std::unique_ptr<headless::HeadlessMatch> match = armies::March(std::move(loaded), 150, &error);
    ASSERT_TRUE(match) << error;
    RTSGameLevel& level = *match->Level();
    long searches = 0, found = 0, mismatches = 0;
    for (int step = 0; step < 2500 && mismatches < 5; ++step) {
        if (step % 5 == 0)
            for (const auto& [id, object] : level.objectManager->GetObjects()) {
                RTSGameObject* expected = PlainSearch(level, *object);
                RTSGameObject* actual = object->SearchForTarget();
                ++searches;
                found += expected ? 1 : 0;
                if (actual != expected) {
                    ++mismatches;
                    ADD_FAILURE() << "object " << id << " at step " << step << " found "
                                  << (actual ? actual->id : 0) << ", the plain scan " << (expected ? expected->id : 0);
                }
            }
        match->StepAsPlayed();
    }
    EXPECT_GT(found, searches / 10) << "the armies should have met";
}

}  // namespace
