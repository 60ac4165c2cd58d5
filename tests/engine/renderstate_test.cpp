// The render-state cache's push and pop on a real (null-renderer) device, and
// the per-adapter containers with the allocation registry.
#include "engine/MultiAdapterContainer.h"
#include "engine/RenderStateManager.h"
#include "tests/engine/d3dclass_testdevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using enginetest::DeviceTest;
using platform::testing::GetDeviceCounters;
using platform::testing::ResetDeviceCounters;

namespace {

// Reads the value from the device itself, so the tests can compare what the manager has cached
// with what is really set. The zero start keeps the result defined if the call writes nothing.
DWORD DeviceState(IDirect3DDevice8* device, D3DRENDERSTATETYPE type) {
    DWORD value = 0;
    device->GetRenderState(type, &value);
    return value;
}

DWORD DeviceStageState(IDirect3DDevice8* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    device->GetTextureStageState(stage, type, &value);
    return value;
}

// Each test starts from a device with five known states, a manager built after they were set, and
// counters at zero. A test can therefore work out beforehand which entries of a list differ from
// the device and how many set calls a push or pop should cost.
class RenderStateTest : public DeviceTest {
protected:
    void SetUp() override {
        device = OpenWithDevice();
        ASSERT_NE(device, nullptr);
        // These values are the baseline for the whole suite. The lists pushed below repeat some of
        // them on purpose and change others, so altering one here alters the call counts the tests
        // expect.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        // A manager made now reads those values from the device.
        manager = std::make_unique<RenderStateManager>(device);
        // Comes last, so that the five calls above and whatever the manager's constructor does
        // stay out of the counts.
        ResetDeviceCounters(device);
    }
    void TearDown() override {
        // The manager was built on the raw device pointer, so it goes before the base fixture
        // tears down.
        manager.reset();
        DeviceTest::TearDown();
    }

    IDirect3DDevice8* device = nullptr;
    std::unique_ptr<RenderStateManager> manager;
};

TEST_F(RenderStateTest, CacheStartsFromTheDevice) {
    EXPECT_EQ(manager->GetCachedRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(manager->GetCachedRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    // SetUp sets neither lighting nor the coordinate index of stage 3, so these two are compared
    // with the device's own answer instead of a fixed default.
    EXPECT_EQ(manager->GetCachedRenderState(D3DRS_LIGHTING), DeviceState(device, D3DRS_LIGHTING));
    EXPECT_EQ(manager->GetCachedTextureStageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(manager->GetCachedTextureStageState(3, D3DTSS_TEXCOORDINDEX),
              DeviceStageState(device, 3, D3DTSS_TEXCOORDINDEX));
}

TEST_F(RenderStateTest, PushChangesOnlyWhatDiffersAndPopPutsItBack) {
    // Two of the three states change.
    const std::vector<RenderState> list = {{D3DRS_ZENABLE, D3DZB_FALSE},
                                           {D3DRS_ALPHABLENDENABLE, TRUE},
                                           {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}};
    const std::vector<TextureStageState> stages = {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                                                   {1, D3DTSS_COLOROP, D3DTOP_DISABLE}};
    manager->PushRenderStateBlock(list);
    manager->PushTextureStageStateBlock(stages);
    auto counters = GetDeviceCounters(device);
    // Depth test and alpha blending differ from SetUp's values and cost one call each. The source
    // blend is already D3DBLEND_SRCALPHA and costs none. In the same way only stage 0 of the two
    // stage entries reaches the device.
    EXPECT_EQ(counters.setRenderState, 2u);
    EXPECT_EQ(counters.setTextureStageState, 1u);
    EXPECT_EQ(DeviceState(device, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(DeviceState(device, D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceStageState(device, 0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));

    // Counting again from zero separates the pop from the push. The same 2 and 1 then show that a
    // pop writes back just the entries its push changed, not the whole list.
    ResetDeviceCounters(device);
    manager->PopRenderStateBlock();
    manager->PopTextureStageStateBlock();
    counters = GetDeviceCounters(device);
    EXPECT_EQ(counters.setRenderState, 2u);
    EXPECT_EQ(counters.setTextureStageState, 1u);
    EXPECT_EQ(DeviceState(device, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(DeviceState(device, D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(DeviceState(device, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(DeviceStageState(device, 0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    // The cache has to follow the pop as well. If it still held D3DZB_FALSE, a later push of that
    // value would look redundant and be skipped while the device had depth testing on.
    EXPECT_EQ(manager->GetCachedRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(manager->GetRenderStateDepth(), 0u);
    EXPECT_EQ(manager->GetTextureStageStateDepth(), 0u);
}

TEST_F(RenderStateTest, NestedListAlreadyInForceTouchesNothingAndKeepsTheOuterBlock) {
    const std::vector<RenderState> outer = {{D3DRS_ZENABLE, D3DZB_FALSE}, {D3DRS_ALPHABLENDENABLE, TRUE}};
    const std::vector<TextureStageState> outerStages = {{0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}};
    const DWORD alphaBefore = DeviceStageState(device, 0, D3DTSS_ALPHAOP);
    // The test needs an outer push that really changes this state. If the device already had
    // D3DTOP_MODULATE here, the restore check at the end would pass without proving anything.
    ASSERT_NE(alphaBefore, static_cast<DWORD>(D3DTOP_MODULATE));
    manager->PushRenderStateBlock(outer);
    manager->PushTextureStageStateBlock(outerStages);

    ResetDeviceCounters(device);
    manager->PushRenderStateBlock(outer);           // all already in force
    manager->PushTextureStageStateBlock(outerStages);
    manager->PushRenderStateBlock({});              // an empty list pushes an empty block
    // A push adds a level even when it changes nothing, so callers can pair each push with one pop
    // without knowing what was in force. The three levels are the outer list, its repeat and the
    // empty list.
    EXPECT_EQ(manager->GetRenderStateDepth(), 3u);
    EXPECT_EQ(manager->GetTextureStageStateDepth(), 2u);
    // These two pops remove the empty block and then the repeated one, leaving the outer block.
    // Neither may restore anything, because their pushes changed nothing.
    manager->PopRenderStateBlock();
    manager->PopRenderStateBlock();
    manager->PopTextureStageStateBlock();
    auto counters = GetDeviceCounters(device);
    EXPECT_EQ(counters.setRenderState, 0u);
    EXPECT_EQ(counters.setTextureStageState, 0u);
    EXPECT_EQ(manager->GetRenderStateDepth(), 1u);
    EXPECT_EQ(manager->GetTextureStageStateDepth(), 1u);

    // The outer pop still restores the outer states.
    manager->PopRenderStateBlock();
    manager->PopTextureStageStateBlock();
    EXPECT_EQ(DeviceState(device, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(DeviceState(device, D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(DeviceStageState(device, 0, D3DTSS_ALPHAOP), alphaBefore);
    EXPECT_EQ(manager->GetCachedTextureStageState(0, D3DTSS_ALPHAOP), alphaBefore);
}

TEST_F(RenderStateTest, InnerPassChangingAStateRestoresTheOuterValue) {
    manager->PushRenderStateBlock({{D3DRS_SRCBLEND, D3DBLEND_ONE}});
    // The inner block has to save the value in force at its own push, D3DBLEND_ONE, and not the
    // D3DBLEND_SRCALPHA from before the outer push. The values go SRCALPHA, ONE, ZERO, then back
    // through ONE to SRCALPHA.
    manager->PushRenderStateBlock({{D3DRS_SRCBLEND, D3DBLEND_ZERO}});
    manager->PopRenderStateBlock();
    EXPECT_EQ(DeviceState(device, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    manager->PopRenderStateBlock();
    EXPECT_EQ(DeviceState(device, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
}

TEST_F(RenderStateTest, PopOnAnEmptyStackDoesNothing) {
    // SetUp pushes nothing, so both stacks are empty here. A surplus pop must neither fail nor
    // send a state to the device.
    manager->PopRenderStateBlock();
    manager->PopTextureStageStateBlock();
    auto counters = GetDeviceCounters(device);
    EXPECT_EQ(counters.setRenderState, 0u);
    EXPECT_EQ(counters.setTextureStageState, 0u);
}

#ifdef NDEBUG
// Lists are built in code; a number outside the tables is skipped, not written past the cache.
TEST_F(RenderStateTest, EntriesOutsideTheTablesAreSkipped) {
    // The bad entry comes first, to show that it is passed over without ending the list: the depth
    // state after it still makes the one expected call.
    manager->PushRenderStateBlock({{static_cast<D3DRENDERSTATETYPE>(500), 1}, {D3DRS_ZENABLE, D3DZB_FALSE}});
    // Each entry is wrong in one index only, the first in its stage and the second in its type, so
    // both bounds are tested separately.
    manager->PushTextureStageStateBlock({{8, D3DTSS_COLOROP, D3DTOP_ADD}, {0, static_cast<D3DTEXTURESTAGESTATETYPE>(29), 1}});
    auto counters = GetDeviceCounters(device);
    EXPECT_EQ(counters.setRenderState, 1u);
    EXPECT_EQ(counters.setTextureStageState, 0u);
    manager->PopRenderStateBlock();
    manager->PopTextureStageStateBlock();
    EXPECT_EQ(DeviceState(device, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
}
#endif

// ---------------------------------------------------------------------------
// Per-adapter containers
// ---------------------------------------------------------------------------
struct FakeResource {
    // Counts down as a COM release does but deletes nothing, so a test can still read the count
    // afterwards. A second release would leave -1 and fail a check for 0.
    ULONG Release() { return static_cast<ULONG>(--references); }
    int references = 1;
};

class ContainerTest : public ::testing::Test {
protected:
    // Collects the log lines of one test in a file of its own, so the counts below don't mix with
    // those of other tests.
    LogCapture log{enginetest::PerTestFile("container-log", ".txt")};
};

TEST_F(ContainerTest, RegistersItsArrayForItsLifeOnlyWhenItHasSlots) {
    // The registry is shared by the whole process and may already hold entries, so the tests
    // compare against this starting count instead of zero.
    const size_t before = MemLogger::Count();
    {
        MultiAdapterContainer<FakeResource> none(0);
        EXPECT_EQ(MemLogger::Count(), before);
        EXPECT_EQ(none.Get(0), nullptr);
        MultiAdapterContainer<FakeResource> two(2);
        EXPECT_EQ(MemLogger::Count(), before + 1);
    }
    EXPECT_EQ(MemLogger::Count(), before);
    // The container without slots never registered an array, so its destructor must not try to
    // remove one. Such an attempt would show up here as a log line.
    EXPECT_EQ(log.Count("MemLogger"), 0u);
}

TEST_F(ContainerTest, AdaptersBeyondTheCountAreIgnored) {
    FakeResource resource;
    MultiAdapterContainer<FakeResource> container(1);
    container.Set(1, &resource);
    EXPECT_EQ(container.Get(1), nullptr);
    EXPECT_EQ(container.Get(0), nullptr);
    container.Set(0, &resource);
    // Release also takes the resource out of the registry and logs a line when it isn't there, so
    // the test registers it first as an owner would.
    MemLogger::Add("fake", &resource);
    container.Release(1);
    EXPECT_EQ(resource.references, 1);
    EXPECT_EQ(container.Get(0), &resource);
    container.Release(0);
    EXPECT_EQ(resource.references, 0);
    EXPECT_EQ(container.Get(0), nullptr);
    EXPECT_FALSE(MemLogger::Contains(&resource));
    // The first release cleared the slot, so this one finds nothing and the count stays at 0
    // instead of dropping to -1.
    container.Release(0);  // empty slot: nothing more
    EXPECT_EQ(resource.references, 0);
}

TEST_F(ContainerTest, ReleasingEverySlotOfAnEmptyContainerDoesNothing) {
    MultiAdapterContainer<FakeResource> container(3);
    container.Release(MultiAdapterContainer<FakeResource>::ALL_ADAPTERS);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContainerTest, ReleaseAllReleasesEachSlotOnce) {
    FakeResource a, b;
    MemLogger::Add("a", &a);
    MemLogger::Add("b", &b);
    MultiAdapterContainer<FakeResource> container(3);
    container.Set(0, &a);
    container.Set(2, &b);
    // Slot 1 was left empty between the two filled ones, so the loop has to step over it and go on
    // to slot 2. This argument means every slot, unlike other numbers past the count, which
    // release nothing.
    container.Release(0xFFFFFFFFu);
    EXPECT_EQ(a.references, 0);
    EXPECT_EQ(b.references, 0);
    EXPECT_FALSE(MemLogger::Contains(&a));
    EXPECT_FALSE(MemLogger::Contains(&b));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContainerTest, ReleasingAnUnregisteredResourceLogsAndStillReleasesIt) {
    FakeResource resource;
    {
        MultiAdapterContainer<FakeResource> container(1);
        // The resource was never registered, and the container's destructor does the release at
        // the end of this scope. The missing entry costs one log line but must not stop the
        // release.
        container.Set(0, &resource);
    }
    EXPECT_EQ(resource.references, 0);
    EXPECT_EQ(log.Count("MemLogger::Remove - element 'MultiAdapterContainer element' @ 0x"), 1u);
}

// Set neither releases nor unregisters: the owner releases a slot first.
TEST_F(ContainerTest, SetOverwritesWithoutReleasing) {
    FakeResource first, second;
    MultiAdapterContainer<FakeResource> container(1);
    container.Set(0, &first);
    // The first pointer is simply forgotten: its count stays at 1, and the later release reaches
    // only the second resource.
    container.Set(0, &second);
    EXPECT_EQ(first.references, 1);
    MemLogger::Add("second", &second);
    container.Release(0);
    EXPECT_EQ(first.references, 1);
    EXPECT_EQ(second.references, 0);
}

TEST_F(DeviceTest, DestroyingAContainerReleasesItsLiveTextureAndUnregistersIt) {
    IDirect3DDevice8* device = OpenWithDevice();
    ASSERT_NE(device, nullptr);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    const size_t before = MemLogger::Count();
    // The texture is created with one reference and this makes two. The container's destructor
    // takes one, so the release at the end must return 0; any other result means the container
    // released too often or not at all.
    texture->AddRef();  // a reference of our own, to see the container's go
    {
        MultiAdapterContainer<IDirect3DTexture8> container(1);
        MemLogger::Add("test texture", texture);
        container.Set(0, texture);
        // One entry is the container's own array and the other is the texture added just above.
        // Both must be gone after the scope.
        EXPECT_EQ(MemLogger::Count(), before + 2);
    }
    EXPECT_EQ(MemLogger::Count(), before);
    EXPECT_FALSE(MemLogger::Contains(texture));
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(log.Count("does not exist"), 0u);
}

}  // namespace
