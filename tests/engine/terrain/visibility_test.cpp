#include "engine/Camera.h"
#include "engine/terrain/GameLevelBase.h"

#include "tests/engine/terrain/MapBytes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace terrain_test;

namespace {

using Blocks = std::vector<std::pair<int, int>>;

// A 64 x 64 map of 4 x 4 leaves of 16 steps, the terrain between z -1 and 1,
// seen by a camera that looks along +x with a 90 degree field of view: it sees
// |y - eye.y| <= depth and |z - eye.z| <= depth, depth = x - eye.x.
class TreeVisibility : public ::testing::Test {
protected:
    void SetUp() override {
        shape.log2Map = 6;
        shape.minZ = [](unsigned int, unsigned int) { return -1.0f; };
        shape.hspace = 2.0f / 255.0f;
        ASSERT_GT(LoadLevel(level, shape, TreeBytes(shape), 1), 0u);
        level.root->AddCamera();
        D3DXMatrixIdentity(&world);
    }

    void Look(float x, float y, float z, float zfar) {
        camera.SetProjectionParameters(D3DX_PI / 2.0f, 1.0f, 0.5f, zfar);
        camera.SetPos(x, y, z);
        camera.Update(0);
    }

    Blocks Visible(float threshold = 0.0f) {
        visible.clear();
        level.root->TestVisibility(&camera, &world, threshold, &visible, 1.0f);
        Blocks blocks;
        for (const QuadTreeLeaf* leaf : visible) blocks.emplace_back(leaf->x / 16, leaf->y / 16);
        return blocks;
    }

    MapShape shape;
    GameLevelBase level{};
    Camera camera;
    D3DXMATRIX world;
    std::vector<QuadTreeLeaf*> visible;
};

}  // namespace

TEST_F(TreeVisibility, CameraSeesTheLeavesInItsFrustumDepthFirst) {
    Look(-1.0f, 8.0f, 0.0f, 30.0f);
    // Columns beyond x = 29 lie past the far plane; rows from y = 32 on lie
    // left of the frustum, but (1, 2) straddles its corner and counts as seen.
    const Blocks expected = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 2}};
    EXPECT_EQ(Visible(), expected);
    for (unsigned short by = 0; by < 4; ++by) {
        for (unsigned short bx = 0; bx < 4; ++bx) {
            const bool seen = std::find(expected.begin(), expected.end(), std::make_pair<int, int>(bx, by)) !=
                              expected.end();
            EXPECT_EQ(level.GetLeaf(bx, by)->visibility[0], seen) << bx << "," << by;
        }
    }
}

TEST_F(TreeVisibility, NodeInsideTheFrustumShowsEveryLeafWithoutTestingThem) {
    Look(-200.0f, 32.0f, 0.0f, 1000.0f);
    const Blocks expected = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 0}, {2, 1}, {3, 1},
                             {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 2}, {3, 2}, {2, 3}, {3, 3}};
    EXPECT_EQ(Visible(), expected);
    // The last box tested was the root's.
    EXPECT_FLOAT_EQ(camera.corners[7].x, 64.0f);
    EXPECT_FLOAT_EQ(camera.corners[7].y, 64.0f);
}

TEST_F(TreeVisibility, LeavesOfAHiddenNodeOnlyLoseTheirFlag) {
    Look(-200.0f, 32.0f, 0.0f, 1000.0f);
    Visible();
    QuadTreeLeaf* far = level.GetLeaf(3, 0);
    ASSERT_TRUE(far->visibility[0]);
    const unsigned char lod = far->LOD;
    const float distance = far->distance;

    Look(-1.0f, 8.0f, 0.0f, 30.0f);
    Visible();
    EXPECT_FALSE(far->visibility[0]);
    EXPECT_EQ(far->LOD, lod);
    EXPECT_FLOAT_EQ(far->distance, distance);
}

TEST_F(TreeVisibility, AddCameraGivesEveryLeafOneMoreFlag) {
    level.root->AddCamera();
    for (unsigned short by = 0; by < 4; ++by)
        for (unsigned short bx = 0; bx < 4; ++bx) EXPECT_EQ(level.GetLeaf(bx, by)->visibility.size(), 2u);

    // A camera whose flag was never added gets one rather than a write past the end.
    camera.cameraNumber = 5;
    Look(-200.0f, 32.0f, 0.0f, 1000.0f);
    Visible();
    const QuadTreeLeaf* leaf = level.GetLeaf(1, 1);
    ASSERT_EQ(leaf->visibility.size(), 6u);
    EXPECT_TRUE(leaf->visibility[5]);
    EXPECT_FALSE(leaf->visibility[0]);
}

// The detail level of one leaf (size 16, errors 0.25, 0.5, 0.75, 1.0 per
// level), seen from an eye level with its centre (8, 8, 0): from a horizontal
// distance of 1 the four error segments are seen under cosines 0.969, 0.882,
// 0.753 and 0.6.
TEST_F(TreeVisibility, DetailLevelFollowsTheErrorAngleAndTheDistance) {
    QuadTreeLeaf* leaf = level.GetLeaf(0, 0);
    const struct {
        float eyeX, eyeY, threshold, cellSize;
        unsigned char lod;
        float distance;
    } cases[] = {
        {9, 8, 0.99f, 1, 0, 0},
        {9, 8, 0.95f, 1, 1, 0},
        {9, 8, 0.8f, 1, 2, 0},
        {9, 8, 0.7f, 1, 3, 0},
        {9, 8, 0.5f, 1, 4, 0},
        {9, 8, 0.0f, 1, 4, 0},                          // threshold 0: the coarsest level
        {150, 0, 2.0f, 1, 0, 150 - 16 * 1.4142f},       // no cosine is below 2
        {300, 0, 2.0f, 1, 4, 300 - 16 * 1.4142f},       // too far: coarsest whatever the threshold
        {-3, -4, 2.0f, 1, 0, 0},                        // within the diagonal: distance 0
        {215, 0, 2.0f, 2, 0, 215 - 32 * 1.4142f},       // grid steps of 2 world units
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "eye " << c.eyeX << "," << c.eyeY << " threshold " << c.threshold);
        camera.SetPos(c.eyeX, c.eyeY, 0.0f);
        camera.Update(0);
        visible.clear();
        leaf->SetVisibility(true, &camera, &world, c.threshold, &visible, c.cellSize);
        EXPECT_EQ(leaf->LOD, c.lod);
        EXPECT_NEAR(leaf->distance, c.distance, 1e-3f);
        ASSERT_EQ(visible.size(), 1u);
        EXPECT_EQ(visible[0], leaf);
    }
}
