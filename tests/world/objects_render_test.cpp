// Drawing an object's mesh under its pose, with the turret subsets turned by
// the weapon's heading relative to the body, in real OpenGL frames whose
// pixels are read back.
#include "tests/world/level_fixture.h"

#include "world/RTSGameObject.h"
#include "world/RTSGameObjectManager.h"
#include "world/TypeInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr D3DCOLOR kClear = 0xFF000000;
constexpr UINT kScreen = 128;

class ObjectRender : public leveltest::LevelTest {
protected:
    // A 128 x 128 device, the generated types of one side with their meshes,
    // and a camera straight above (3, 2) that shows a few tiles around it.
    bool MakeManager() {
        platform::testing::AdapterDesc adapter;
        adapter.modes = {enginetest::Mode(kScreen, kScreen, D3DFMT_X8R8G8B8)};
        adapter.desktop = enginetest::Mode(kScreen, kScreen, D3DFMT_X8R8G8B8);
        adapter.workArea = RECT{0, 0, static_cast<LONG>(kScreen), static_cast<LONG>(kScreen)};
        Open({adapter}, platform::testing::Renderer::OpenGL);
        if (d3d->CreateDevice(0, true, 0, true, false, false, false, true, 1.0f) != 0 || !d3d->GetDevice(0))
            return false;
        device = d3d->GetDevice(0);
        manager = std::make_unique<RTSGameObjectManager>(d3d.get(), 1, nullptr, nullptr);
        manager->LoadUnitDefinitions("data\\human_unit_data.xml");
        manager->OnLostDevice(0);

        const D3DXVECTOR3 eye(3, 2, -8), at(3, 2, 0), up(0, 1, 0);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        return true;
    }

    // The first type with a mesh whose turret subsets are (or are not) given.
    int FindType(bool withTurret) const {
        for (int t = 0; t < manager->GetNumTypes(); ++t) {
            const TypeInfo* info = manager->GetInfo(t);
            if (info->mesh.GetMesh(0) && info->mesh.GetMaterialCount() > 1 &&
                info->weapon.turret_subsets.empty() != withTurret)
                return t;
        }
        return -1;
    }

    // One frame of whatever draw does, read back.
    template <typename Draw>
    std::vector<uint32_t> Frame(Draw draw) {
        d3d->BeginScene(0);
        d3d->Clear(0, kClear);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        draw();
        d3d->EndScene(0);
        std::vector<uint32_t> pixels;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(device, &pixels, &w, &h));
        return pixels;
    }
    // Subsets drawn by hand: the body under the pose, the given ones turned.
    std::vector<uint32_t> ByHand(RTSGameObject& object, const std::set<int>& turned, float turn) {
        TypeInfo* info = object.GetTypeInfo();
        return Frame([&] {
            D3DXMATRIX& pose = object.PosRot();
            device->SetTransform(D3DTS_WORLD, &pose);
            for (int i = 0; i < static_cast<int>(info->mesh.GetMaterialCount()); ++i)
                if (!turned.count(i)) info->mesh.RenderSubset(0, i, true);
            D3DXMATRIX rotation, world;
            D3DXMatrixRotationZ(&rotation, D3DXToRadian(turn));
            D3DXMatrixMultiply(&world, &rotation, &pose);
            device->SetTransform(D3DTS_WORLD, &world);
            for (int i : turned) info->mesh.RenderSubset(0, i, true);
        });
    }
    std::vector<uint32_t> Drawn(RTSGameObject& object) {
        return Frame([&] { manager->RenderObject(0, &object, true); });
    }
    static size_t Lit(const std::vector<uint32_t>& pixels) {
        return static_cast<size_t>(
            std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }));
    }

    IDirect3DDevice8* device = nullptr;
    std::unique_ptr<RTSGameObjectManager> manager;
};

TEST_F(ObjectRender, TheTurretTurnsAboutTheObjectsOwnAxisByTheWeaponsHeadingOverTheBody) {
    if (!MakeManager()) GTEST_SKIP() << "no OpenGL device here";
    const int type = FindType(true);
    ASSERT_GE(type, 0) << "the generated types include one with a turret";
    RTSGameObject object(nullptr, type, manager.get());
    // Away from the world's origin and turned, so that a turn about any
    // other axis shows.
    object.SetPos(3, 2, -0.5f);
    object.SetRot(0, 0, D3DXToRadian(30));
    object.direction = 30;
    object.weapon_direction = 30;
    const std::set<int>& turret = object.GetTypeInfo()->weapon.turret_subsets;

    const std::vector<uint32_t> aligned = Drawn(object);
    EXPECT_GT(Lit(aligned), 100u) << "the object is in view";
    EXPECT_EQ(aligned, ByHand(object, turret, 0)) << "a weapon along the body: the mesh as it stands";

    object.weapon_direction = 30 + 90;
    const std::vector<uint32_t> turned = Drawn(object);
    EXPECT_NE(turned, aligned) << "the turret shows its turn";
    EXPECT_EQ(turned, ByHand(object, turret, 90));

    // The caller's world transform is back in force, and a missing device
    // draws nothing.
    D3DXMATRIX before, after;
    D3DXMatrixTranslation(&before, 7, 8, 9);
    device->SetTransform(D3DTS_WORLD, &before);
    manager->RenderObject(0, &object, true);
    device->GetTransform(D3DTS_WORLD, &after);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    manager->RenderObject(5, &object, true);
}

TEST_F(ObjectRender, AMeshWithoutTurretSubsetsIsDrawnWholeUnderThePose) {
    if (!MakeManager()) GTEST_SKIP() << "no OpenGL device here";
    const int type = FindType(false);
    ASSERT_GE(type, 0);
    RTSGameObject object(nullptr, type, manager.get());
    object.SetPos(3, 2, -0.5f);
    object.direction = 0;
    object.weapon_direction = 90;
    const std::vector<uint32_t> drawn = Drawn(object);
    EXPECT_GT(Lit(drawn), 100u);
    EXPECT_EQ(drawn, ByHand(object, {}, 0)) << "nothing turns with the weapon";
}

TEST_F(ObjectRender, APickRayHitsTheMeshWhereTheObjectStands) {
    if (!MakeManager()) GTEST_SKIP() << "no OpenGL device here";
    const int type = FindType(true);
    ASSERT_GE(type, 0);
    RTSGameObject object(nullptr, type, manager.get());
    object.SetPos(10, 12, -0.5f);
    object.SetRot(0, 0, D3DXToRadian(45));
    const struct {
        D3DXVECTOR3 origin, direction;
        bool hits;
    } cases[] = {
        {{10, 12, -20}, {0, 0, 1}, true},        // straight down onto it
        {{10, 12, -20}, {0, 0, 7}, true},        // any length of direction
        {{0, 12, -0.5f}, {1, 0, 0}, true},       // level, from the side
        {{10, 15, -20}, {0, 0, 1}, false},       // beside it
        {{3, 2, -20}, {0, 0, 1}, false},         // where it would stand untransformed
        {{10, 12, -20}, {0, 0, -1}, false},      // pointing away
    };
    for (const auto& c : cases) {
        D3DXVECTOR3 origin = c.origin, direction = c.direction;
        EXPECT_EQ(object.TestRayIntersects(origin, direction), c.hits)
            << origin.x << "," << origin.y << "," << origin.z << " towards " << direction.x << "," << direction.y
            << "," << direction.z;
    }
    RTSGameObject typeless(nullptr, -1, manager.get());
    D3DXVECTOR3 origin(0, 0, -20), down(0, 0, 1);
    EXPECT_FALSE(typeless.TestRayIntersects(origin, down)) << "no type, no mesh";
}

}  // namespace
