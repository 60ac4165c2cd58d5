// Unit-definition files, read by a fresh level's object manager with their
// meshes and thumbnails; then two objects of every type that fits on the map's
// dry rows are placed, half the units sent across the map, and the world is
// stepped, drawn and written.
#include "tests/fuzz/FuzzWorld.h"
#include "tests/fuzz/XmlInput.h"
#include "world/RTSGameObject.h"
#include "world/RTSUnit.h"
#include "world/TypeInfo.h"

#include <algorithm>
#include <memory>
#include <vector>

// libFuzzer calls this instead of its own mutator; the return value is the new length of the input
// in data.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzsupport::MutateXml(data, size, maxSize, seed);
}

namespace {

constexpr int kMapSize = 32;
constexpr int kDryRows = 19;  // the map's pond starts at row 19

// Packs the objects into rows like books on shelves: x runs along the current row, and rowHeight
// holds the tallest footprint in it, which is how far y moves when the row is full.
void PlaceAndSend(RTSGameLevel* level) {
    RTSGameObjectManager* manager = level->objectManager;
    int x = 0, y = 0, rowHeight = 0;
    std::vector<RTSUnit*> units;
    for (int t = 0; t < manager->GetNumTypes(); ++t) {
        const TypeInfo* info = manager->GetInfo(t);
        if (!info) continue;
        const TypeDimensions& size = info->dimensions;
        for (int owner = 0; owner < 2; ++owner) {
            // At x 30 a footprint 3 wide would end at 33, past 32, so it opens a new row at x 0.
            // The row's height must be added to y before it is reset.
            if (x + size.x > kMapSize) x = 0, y += rowHeight, rowHeight = 0;
            // Skips rather than stops, because a later type with a lower footprint may still fit
            // in the rows that are left.
            if (y + size.y > kDryRows) continue;
            RTSGameObject* object = manager->CreateInstance(t);
            if (!object) continue;
            object->SetArea(static_cast<unsigned short>(x), static_cast<unsigned short>(x + size.x),
                            static_cast<unsigned short>(y), static_cast<unsigned short>(y + size.y));
            object->SetPos(x + size.x / 2.0f, y + size.y / 2.0f, 0.0f);
            object->SetPlayer(fuzzsupport::FuzzWorld::Owner(level, owner));
            level->AddObject(object);
            if (auto* unit = dynamic_cast<RTSUnit*>(object)) units.push_back(unit);
            x += size.x;
            rowHeight = std::max(rowHeight, size.y);
        }
    }
    // Units were added owner by owner, so while both copies of each unit type were placed, the
    // even entries belong to owner 0 and the others stay put.
    for (size_t u = 0; u < units.size(); u += 2) {
        const D3DXVECTOR3 at = units[u]->Pos();
        const auto toX = static_cast<unsigned short>(kMapSize - 1 - int(at.x));
        // Mirrors the position within the dry rows: y 3.5 gives 19 - 1 - 3 = 15. The inner minimum
        // keeps the result from going below 0 before the cast to unsigned short.
        const auto toY = static_cast<unsigned short>(kDryRows - 1 - std::min(int(at.y), kDryRows - 1));
        if (level->pathFinder.GeneratePath(units[u], toX, toY)) {
            level->pathFinder.Activate(units[u]);
            units[u]->SetMode(RTSUnit::MOVE);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    fuzzsupport::WriteInput("fuzz-units.xml", data, size);
    // The counter is static and outlives each input; restarting it before the level is made keeps
    // object ids independent of the inputs run earlier in the process.
    RTSGameObject::NextObjectID = 1;
    std::unique_ptr<RTSGameLevel> level(fuzzsupport::FuzzWorld::MakeLevel("fuzz-units.xml"));
    if (!level) return 0;
    PlaceAndSend(level.get());
    Camera camera;
    const D3DXVECTOR3 eye(16, 16, -40), at(16, 16, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
    camera.SetProjectionParameters(D3DX_PI / 2, 1.0f, 1.0f, 2000.0f);
    int steps = 0;
    fuzzsupport::UseLevel(level.get(), camera, 100, &steps);
    for (const auto& [id, object] : level->objectManager->GetObjects())
        level->objectManager->RenderObject(0, object, true);
    return 0;
}
