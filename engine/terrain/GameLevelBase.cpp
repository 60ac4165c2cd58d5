/*
 * Sets up the square terrain grid, loads its quadtree from a file and looks up leaves by cell.
 * Init works out the sizes and allocates the root and an empty grid, LoadQuadTree has the root
 * fill both and then checks the result, and GetLeaf reads the grid. Init overwrites both pointers
 * without freeing them, so ShutDown has to come before a second Init.
 */
#include "engine/terrain/GameLevelBase.h"

#include "engine/Logger.h"

#include <algorithm>

namespace {
// Sizes are 16-bit: a map of 2^16 steps would not fit.
constexpr unsigned char MAX_LOG2_MAP_SIZE = 15;
}  // namespace

GameLevelBase::GameLevelBase()
    : root(nullptr),
      leafGrid(nullptr),
      mapSize(0),
      leafSize(0),
      leavesPerSide(0),
      log2MapSize(0),
      log2LeafSize(0),
      vertexSpacing(1.0f),
      textureScale(0.33f) {
    Logger::OutputLine("CLASS GameLevelBase : Created");
}

GameLevelBase::~GameLevelBase() {
    ShutDown();
    Logger::OutputLine("GameLevelBase::~GameLevelBase");
}

void GameLevelBase::Init(unsigned char newLog2MapSize, unsigned char newLog2LeafSize, float newVertexSpacing,
                         float newTextureScale) {
    log2MapSize = newLog2MapSize;
    log2LeafSize = newLog2LeafSize;
    vertexSpacing = newVertexSpacing;
    textureScale = newTextureScale;
    // A leaf larger than the map would also make the shift count for leavesPerSide negative.
    if (log2MapSize > MAX_LOG2_MAP_SIZE || log2LeafSize > log2MapSize) {
        Logger::OutputLineF("GameLevelBase::Init : leaves of 2^%d steps do not fit a map of 2^%d steps", log2LeafSize,
                            log2MapSize);
        // With no grid, GetLeaf returns null and LoadQuadTree refuses to read.
        mapSize = leafSize = leavesPerSide = 0;
        root = nullptr;
        leafGrid = nullptr;
        return;
    }
    mapSize = static_cast<unsigned short>(1u << log2MapSize);
    leafSize = static_cast<unsigned short>(1u << log2LeafSize);
    // For logs 9 and 4 the map is 512 steps, a leaf 16, and there are 32 leaves per side, 1024
    // cells in all.
    leavesPerSide = static_cast<unsigned short>(1u << (log2MapSize - log2LeafSize));
    const size_t cells = static_cast<size_t>(leavesPerSide) * leavesPerSide;
    leafGrid = new QuadTreeLeaf*[cells]();
    root = new QuadTreeNode();
    // Must be set before the root reads the file. Leaves of 16 steps give 5, one for each power of
    // two from 16 down to 1.
    root->leafLevels = static_cast<unsigned char>(log2LeafSize + 1);
}

// Nulling the pointers lets this run twice, as when the destructor follows an explicit call. The
// array delete frees the grid's pointers, not the leaves they point to.
void GameLevelBase::ShutDown() {
    delete root;
    root = nullptr;
    delete[] leafGrid;
    leafGrid = nullptr;
}

QuadTreeLeaf* GameLevelBase::GetLeaf(unsigned short bx, unsigned short by) const {
    if (!leafGrid || bx >= leavesPerSide || by >= leavesPerSide) return nullptr;
    // Row by row: with 32 leaves per side, cell (3, 2) is entry 67.
    return leafGrid[static_cast<size_t>(by) * leavesPerSide + bx];
}

// Returns the root's own result, or 0 on failure. A failed check leaves the tree and grid as read,
// so callers must go by the result.
unsigned int GameLevelBase::LoadQuadTree(FILE* file, unsigned char groundTypeCount) {
    if (!root || !leafGrid || !file) {
        Logger::OutputLine("GameLevelBase::LoadQuadTree : no tree to read into");
        return 0;
    }
    // The grid is filled by this load alone.
    std::fill(leafGrid, leafGrid + static_cast<size_t>(leavesPerSide) * leavesPerSide, nullptr);
    const unsigned int amount = root->LoadFromFile(file, leafGrid, leavesPerSide);
    if (amount == 0) return 0;

    // Each leaf checked its own size and cell while it was read; what is left
    // is a cell that no leaf claimed, and ground bytes without a texture.
    for (unsigned int by = 0; by < leavesPerSide; ++by) {
        for (unsigned int bx = 0; bx < leavesPerSide; ++bx) {
            const QuadTreeLeaf* leaf = leafGrid[by * leavesPerSide + bx];
            if (!leaf) {
                Logger::OutputLineF("GameLevelBase::LoadQuadTree : no leaf at grid position (%u,%u)", bx, by);
                return 0;
            }
            for (unsigned int l = 0; l < leaf->LOD_Levels; ++l) {
                const unsigned int count = leaf->SampleCount(l);
                for (unsigned int i = 0; i < count; ++i) {
                    // Types count from zero: with 4 textures, 3 passes and 4 is refused.
                    if (leaf->Ground[l][i] >= groundTypeCount) {
                        Logger::OutputLineF("GameLevelBase::LoadQuadTree : leaf (%u,%u) has ground type %d, the "
                                            "level has %d ground textures",
                                            bx, by, leaf->Ground[l][i], groundTypeCount);
                        return 0;
                    }
                }
            }
        }
    }
    return amount;
}
