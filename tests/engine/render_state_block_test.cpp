// A pass's state lists as one scoped object: both pushed while it lives, both
// popped when it goes, whichever way the pass returns.
#include "engine/RenderStateBlock.h"
#include "tests/engine/d3dclass_testdevice.h"

#include <gtest/gtest.h>

#include <memory>

using enginetest::DeviceTest;

namespace {

class RenderStateBlockTest : public DeviceTest {};

// A pass that leaves early, as a failed lock makes it.
bool DrawPass(RenderStateManager* manager, bool failEarly) {
    RenderStateBlock block(manager, {{D3DRS_ZENABLE, FALSE}}, {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}});
    if (failEarly) return false;
    return manager->GetRenderStateDepth() == 1 && manager->GetTextureStageStateDepth() == 1;
}

TEST_F(RenderStateBlockTest, BothListsArePushedForTheScopeAndPoppedOnEveryWayOut) {
    IDirect3DDevice8* device = OpenWithDevice();
    ASSERT_NE(device, nullptr);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    auto manager = std::make_unique<RenderStateManager>(device);
    EXPECT_TRUE(DrawPass(manager.get(), false));
    EXPECT_FALSE(DrawPass(manager.get(), true));
    EXPECT_EQ(manager->GetRenderStateDepth(), 0u);
    EXPECT_EQ(manager->GetTextureStageStateDepth(), 0u);
    DWORD z = 0;
    device->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, DWORD(D3DZB_TRUE));
    // Without a device's manager there is nothing to push.
    RenderStateBlock none(nullptr, {{D3DRS_ZENABLE, FALSE}}, {});
}

}  // namespace
