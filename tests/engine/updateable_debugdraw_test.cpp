// The movable object's debug axes go to the batcher of the adapter given as
// DebugDraw's third argument, at the object's pose.
#include "engine/PrimitiveRenderStack.h"
#include "engine/Updateable.h"
#include "tests/engine/d3dclass_testdevice.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using B = PrimitiveRenderStack;

class UpdateableDebugDraw : public enginetest::DeviceTest {
protected:
    void SetUp() override {
        ASSERT_NE(OpenWithDevice(), nullptr);
        prs = std::make_unique<PrimitiveRenderStack>();
        prs->SetStateLists(B::BATCH_3D, {{D3DRS_LIGHTING, FALSE}}, {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}});
        ASSERT_TRUE(prs->Initialise(d3d.get(), 1, 16, 64));
        ASSERT_TRUE(prs->OnLostDevice(0));
        ASSERT_TRUE(prs->StartFrame(0, true));
    }
    void TearDown() override {
        prs.reset();
        DeviceTest::TearDown();
    }

    WORD Lines() const { return prs->GetBatch(B::BATCH_3D).perAdapter[0].lineCount; }

    // The batch's vertices, read back after the frame ends.
    std::vector<D3DVertex3D> Vertices() {
        prs->EndFrame(0);
        IDirect3DVertexBuffer8* buffer = prs->GetBatch(B::BATCH_3D).VB->Get(0);
        BYTE* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        const auto* first = reinterpret_cast<const D3DVertex3D*>(data);
        std::vector<D3DVertex3D> out(first, first + prs->GetBatch(B::BATCH_3D).capacity);
        buffer->Unlock();
        return out;
    }

    std::unique_ptr<PrimitiveRenderStack> prs;
};

TEST_F(UpdateableDebugDraw, AxesOfUnitLengthAtThePoseOnTheThirdArgumentsAdapter) {
    Updateable u;
    u.SetPos(4, -2, 7);
    u.SetRot(0, D3DX_PI / 2.0f, 0);  // own x turns to world -z, own z to world +x

    u.DebugDraw(5, prs.get(), 1);  // no adapter 1: nothing, whatever the first argument
    EXPECT_EQ(Lines(), 0u);
    u.DebugDraw(5, prs.get(), 0);
    EXPECT_EQ(Lines(), 3u);
    u.DebugDraw(0, nullptr, 0);  // no batcher, no harm

    // Lines grow from the back of the buffer: x, then y, then z.
    const std::vector<D3DVertex3D> v = Vertices();
    const size_t last = v.size();
    const D3DXVECTOR3 ends[3] = {{4, -2, 6}, {4, -1, 7}, {5, -2, 7}};
    for (int axis = 0; axis < 3; ++axis) {
        const D3DVertex3D& from = v[last - 2 * (axis + 1)];
        const D3DVertex3D& to = v[last - 2 * (axis + 1) + 1];
        ExpectVector({from.x, from.y, from.z}, {4, -2, 7}, "axes start at the position");
        ExpectVector({to.x, to.y, to.z}, ends[axis], "one unit along the object's own axis");
    }
}

}  // namespace
