/*
 * Loads, saves and culls the terrain tree by recursion: an inner node handles its own record and
 * passes the call on to its children, and the leaves do the work. Loading checks each leaf against
 * the map's limits and enters it in the caller's grid, which borrows pointers that the nodes own.
 * For a camera, TestVisibility goes down from the root and SetVisibility records in the leaves
 * whether they are seen and at which detail level. That level and the distance are single fields
 * shared by all cameras, so use them before the next camera is tested.
 */
#include "engine/terrain/QuadTree.h"

#include "engine/Camera.h"
#include "engine/Logger.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "map records are read as they lie in memory");

namespace {

// Bytes 0 and 1 are written as zero and skipped on loading; x, y and size follow at 2, 4 and 6,
// minZ and maxZ at 8 and 12.
constexpr size_t ELEMENT_RECORD_SIZE = 16;

// A count of zero succeeds without touching the stream; a leaf with one detail level has no
// LOD_Errors and relies on this.
bool ReadBytes(FILE* file, void* data, size_t count) {
    return count == 0 || fread(data, 1, count, file) == count;
}

bool WriteBytes(FILE* file, const void* data, size_t count) {
    return count == 0 || fwrite(data, 1, count, file) == count;
}

}  // namespace

// ---------------------------------------------------------------------------
// QuadTreeElement
// ---------------------------------------------------------------------------

bool QuadTreeElement::Save(FILE* file) {
    unsigned char record[ELEMENT_RECORD_SIZE] = {};
    memcpy(record + 2, &x, 2);
    memcpy(record + 4, &y, 2);
    memcpy(record + 6, &size, 2);
    memcpy(record + 8, &minZ, 4);
    memcpy(record + 12, &maxZ, 4);
    if (!file || !WriteBytes(file, record, sizeof(record))) {
        Logger::OutputLine("QuadTreeElement::Save : Error");
        return false;
    }
    return true;
}

bool QuadTreeElement::Load(FILE* file) {
    unsigned char record[ELEMENT_RECORD_SIZE];
    if (!file || !ReadBytes(file, record, sizeof(record))) {
        Logger::OutputLine("QuadTreeElement::Load : Error");
        return false;
    }
    memcpy(&x, record + 2, 2);
    memcpy(&y, record + 4, 2);
    memcpy(&size, record + 6, 2);
    memcpy(&minZ, record + 8, 4);
    memcpy(&maxZ, record + 12, 4);
    return true;
}

// ---------------------------------------------------------------------------
// QuadTreeNode
// ---------------------------------------------------------------------------

QuadTreeNode::QuadTreeNode() { isLeaf = false; }

QuadTreeNode::~QuadTreeNode() { DeleteChildren(); }

// Deleting a child takes its whole subtree with it through the virtual destructor. The leaf grid
// is not told, so pointers taken from it to these leaves end here.
void QuadTreeNode::DeleteChildren() {
    for (auto& child : children) {
        delete child;
        child = nullptr;
    }
}

// The stream holds this node's record, four flag bytes, then each child's data in full, one after
// another. On failure the children made so far stay attached and are freed with the node. The grid
// may already point at some of them, so after a 0 use neither the tree nor the grid.
unsigned int QuadTreeNode::LoadFromFile(FILE* file, QuadTreeLeaf** leafGrid, unsigned short leavesPerSide) {
    if (!Load(file)) return 0;
    unsigned char flags[4];
    if (!ReadBytes(file, flags, sizeof(flags))) {
        Logger::OutputLine("QuadTreeNode::LoadFromFile : Error reading child flags");
        return 0;
    }
    for (int k = 0; k < 4; ++k) childIsLeaf[k] = flags[k] != 0;

    // A node below this one covers half as many leaves per side; one that
    // would cover fewer than two cannot be part of the map.
    for (int k = 0; k < 4; ++k) {
        // With 8 leaves per side, inner nodes at depth 1 and 2 cover 4 and 2 leaves per side and
        // are accepted; one at depth 3 would cover 8 >> 3 = 1 and is refused. This bounds the
        // recursion whatever the flags say.
        if (!childIsLeaf[k] && (static_cast<unsigned int>(leavesPerSide) >> (depth + 1)) < 2) {
            Logger::OutputLineF("QuadTreeNode::LoadFromFile : nodes nested deeper than %d levels in a map of %d "
                                "leaves per side",
                                depth + 1, leavesPerSide);
            return 0;
        }
    }

    DeleteChildren();
    for (int k = 0; k < 4; ++k) {
        if (childIsLeaf[k])
            children[k] = new QuadTreeLeaf();
        else
            children[k] = new QuadTreeNode();
        // Set before the child loads, since its own checks read both values.
        children[k]->depth = static_cast<unsigned char>(depth + 1);
        children[k]->leafLevels = leafLevels;
    }

    unsigned int total = 0;
    for (auto* child : children) {
        unsigned int amount = child->LoadFromFile(file, leafGrid, leavesPerSide);
        // Zero can stand for failure because even a leaf of size 1 with one level has 2 x 2
        // samples and reports 16.
        if (amount == 0) return 0;
        total += amount;
    }
    return total;
}

bool QuadTreeNode::SaveToFile(FILE* file) {
    if (!Save(file)) return false;
    unsigned char flags[4];
    for (int k = 0; k < 4; ++k) flags[k] = childIsLeaf[k] ? 1 : 0;
    if (!WriteBytes(file, flags, sizeof(flags))) {
        Logger::OutputLine("QuadTreeNode::SaveToFile : Error writing child flags");
        return false;
    }
    for (auto* child : children) {
        if (child && !child->SaveToFile(file)) return false;
    }
    return true;
}

void QuadTreeNode::TestVisibility(Camera* camera, D3DXMATRIX* world, float lodThreshold,
                                  std::vector<QuadTreeLeaf*>* visible, float cellSize) {
    CLIP_RESULT result = camera->TestBoundaryBox(x, static_cast<float>(x + size), y, static_cast<float>(y + size),
                                                 minZ, maxZ, world);
    // Inside or outside holds for everything below, so SetVisibility spreads the answer without
    // more box tests; a partial result has to ask the children. Outside must be spread too, or the
    // leaves would keep the flag from an earlier pass.
    switch (result) {
        case CLIP_INSIDE:
            SetVisibility(true, camera, world, lodThreshold, visible, cellSize);
            break;
        case CLIP_OUTSIDE:
            SetVisibility(false, camera, world, lodThreshold, visible, cellSize);
            break;
        case CLIP_PARTIAL:
            for (auto* child : children) {
                if (child) child->TestVisibility(camera, world, lodThreshold, visible, cellSize);
            }
            break;
    }
}

void QuadTreeNode::SetVisibility(bool isVisible, Camera* camera, D3DXMATRIX* world, float lodThreshold,
                                 std::vector<QuadTreeLeaf*>* visible, float cellSize) {
    for (auto* child : children) {
        if (child) child->SetVisibility(isVisible, camera, world, lodThreshold, visible, cellSize);
    }
}

void QuadTreeNode::AddCamera() {
    for (auto* child : children) {
        if (child) child->AddCamera();
    }
}

// ---------------------------------------------------------------------------
// QuadTreeLeaf
// ---------------------------------------------------------------------------

QuadTreeLeaf::QuadTreeLeaf() { isLeaf = true; }

QuadTreeLeaf::~QuadTreeLeaf() { DeInit(); }

// The pointers are nulled and the counts reset, so this may run again, or on a leaf that was never
// filled. Init, LoadFromFile and the destructor all count on that.
void QuadTreeLeaf::DeInit() {
    delete[] LOD_Errors;
    LOD_Errors = nullptr;
    if (Heights) {
        for (unsigned int l = 0; l < allocatedLevels; ++l) delete[] Heights[l];
        delete[] Heights;
        Heights = nullptr;
    }
    if (Ground) {
        for (unsigned int l = 0; l < allocatedLevels; ++l) delete[] Ground[l];
        delete[] Ground;
        Ground = nullptr;
    }
    allocatedLevels = 0;
    LOD_Levels = 0;
}

unsigned int QuadTreeLeaf::Init(unsigned short newX, unsigned short newY, unsigned short newSize,
                                unsigned char levels) {
    DeInit();
    x = newX;
    y = newY;
    size = newSize;
    LOD_Levels = levels;
    if (levels == 0) {
        Logger::OutputLine("QuadTreeLeaf::Init : zero LOD_Levels requested, need at least 1");
        return 0;
    }
    if (levels > MAX_LOD_LEVELS) {
        Logger::OutputLineF("QuadTreeLeaf::Init : %d LOD_Levels requested, at most %d allowed", levels,
                            MAX_LOD_LEVELS);
        LOD_Levels = 0;
        return 0;
    }
    allocatedLevels = levels;
    // The trailing parentheses zero the array. With one level it has no elements, yet its pointer
    // is not null, so SaveToFile still counts it as present.
    LOD_Errors = new float[levels - 1]();
    Heights = new unsigned char*[levels];
    Ground = new unsigned char*[levels];
    unsigned int amount = 0;
    for (unsigned int l = 0; l < levels; ++l) {
        Heights[l] = new unsigned char[SampleCount(l)]();
        Ground[l] = new unsigned char[SampleCount(l)]();
        // A leaf of size 16 with 5 levels has 17, 9, 5, 3 and 2 samples per side, 408 in all, and
        // returns 1632.
        amount += 4 * SampleCount(l);
    }
    return amount;
}

// After the element record come HSpace, the level count, LOD_Errors and then, level by level,
// heights followed by ground types. A leaf of size 16 takes 16 + 4 + 1 + 16 + 816 = 853 bytes.
unsigned int QuadTreeLeaf::LoadFromFile(FILE* file, QuadTreeLeaf** leafGrid, unsigned short leavesPerSide) {
    DeInit();
    if (!Load(file)) return 0;
    float hspace;
    if (!ReadBytes(file, &hspace, sizeof(hspace))) {
        Logger::OutputLine("QuadTreeLeaf::LoadFromFile : Error reading HSpace");
        return 0;
    }
    HSpace = hspace;
    unsigned char levels;
    if (!ReadBytes(file, &levels, sizeof(levels))) {
        Logger::OutputLine("QuadTreeLeaf::LoadFromFile : Error reading LOD_Levels");
        return 0;
    }

    // Everything below is derived from these values: check them before the
    // leaf is entered in the grid or any array is sized by them.
    if (levels == 0) {
        Logger::OutputLine("QuadTreeLeaf::Init : zero LOD_Levels requested, need at least 1");
        return 0;
    }
    if (levels > MAX_LOD_LEVELS || (leafLevels != 0 && levels != leafLevels)) {
        Logger::OutputLineF("QuadTreeLeaf::LoadFromFile : leaf at (%d,%d) has %d LOD_Levels, the map's leaves have %d",
                            x, y, levels, leafLevels);
        return 0;
    }
    const unsigned int expectedSize = 1u << (levels - 1);
    if (size != expectedSize) {
        Logger::OutputLineF("QuadTreeLeaf::LoadFromFile : leaf at (%d,%d) of size %d does not have %d LOD_Levels", x,
                            y, size, levels);
        return 0;
    }
    // Without this test a leaf of size 16 at x = 40 would shift down to column 2 and claim the
    // slot of the leaf at 32.
    if ((x & (expectedSize - 1)) != 0 || (y & (expectedSize - 1)) != 0) {
        Logger::OutputLineF("QuadTreeLeaf::LoadFromFile : leaf at (%d,%d) does not lie on the grid of size %d", x, y,
                            size);
        return 0;
    }
    // The size is 2^(levels - 1), so the shift divides by it: size 16 at (48,32) gives (3,2),
    // which is slot 2 * 8 + 3 = 19 in a grid 8 wide.
    const unsigned int bx = static_cast<unsigned int>(x) >> (levels - 1);
    const unsigned int by = static_cast<unsigned int>(y) >> (levels - 1);
    if (!leafGrid || bx >= leavesPerSide || by >= leavesPerSide) {
        Logger::OutputLineF("QuadTreeLeaf::LoadFromFile : grid position (%u,%u) outside the leaf grid of %d x %d", bx,
                            by, leavesPerSide, leavesPerSide);
        return 0;
    }
    QuadTreeLeaf*& slot = leafGrid[by * leavesPerSide + bx];
    if (slot && slot != this) {
        Logger::OutputLineF("QuadTreeLeaf::LoadFromFile : two leaves at grid position (%u,%u)", bx, by);
        return 0;
    }
    slot = this;

    unsigned int amount = Init(x, y, size, levels);
    if (!ReadBytes(file, LOD_Errors, sizeof(float) * (levels - 1))) {
        Logger::OutputLine("QuadTreeLeaf::LoadFromFile : Error reading LOD_Errors");
        return 0;
    }
    for (unsigned int l = 0; l < levels; ++l) {
        if (!ReadBytes(file, Heights[l], SampleCount(l))) {
            Logger::OutputLine("QuadTreeLeaf::LoadFromFile : Error reading Heights");
            return 0;
        }
        if (!ReadBytes(file, Ground[l], SampleCount(l))) {
            Logger::OutputLine("QuadTreeLeaf::LoadFromFile : Error reading Ground");
            return 0;
        }
    }
    return amount;
}

bool QuadTreeLeaf::SaveToFile(FILE* file) {
    if (!Save(file)) return false;
    // The element record has already gone out when this test fails, so a false return leaves an
    // incomplete stream behind.
    bool present = LOD_Errors && Heights && Ground;
    for (unsigned int l = 0; present && l < LOD_Levels; ++l) present = Heights[l] && Ground[l];
    if (!present || LOD_Levels == 0) {
        Logger::OutputLine("QuadTreeLeaf::SaveToFile : Some data not present");
        return false;
    }
    if (!WriteBytes(file, &HSpace, sizeof(HSpace))) {
        Logger::OutputLine("QuadTreeLeaf::SaveToFile : Error writing HSpace");
        return false;
    }
    if (!WriteBytes(file, &LOD_Levels, sizeof(LOD_Levels))) {
        Logger::OutputLine("QuadTreeLeaf::SaveToFile : Error writing LOD_Levels");
        return false;
    }
    if (!WriteBytes(file, LOD_Errors, sizeof(float) * (LOD_Levels - 1))) {
        Logger::OutputLine("QuadTreeLeaf::SaveToFile : Error writing LOD_Errors");
        return false;
    }
    for (unsigned int l = 0; l < LOD_Levels; ++l) {
        if (!WriteBytes(file, Heights[l], SampleCount(l))) {
            Logger::OutputLine("QuadTreeLeaf::SaveToFile : Error writing Heights");
            return false;
        }
        if (!WriteBytes(file, Ground[l], SampleCount(l))) {
            Logger::OutputLine("QuadTreeLeaf::SaveToFile : Error writing Ground\n");
            return false;
        }
    }
    return true;
}

void QuadTreeLeaf::TestVisibility(Camera* camera, D3DXMATRIX* world, float lodThreshold,
                                  std::vector<QuadTreeLeaf*>* visible, float cellSize) {
    CLIP_RESULT result = camera->TestBoundaryBox(x, static_cast<float>(x + size), y, static_cast<float>(y + size),
                                                 minZ, maxZ, world);
    // A leaf cannot be split further, so a partly visible one counts as visible.
    SetVisibility(result != CLIP_OUTSIDE, camera, world, lodThreshold, visible, cellSize);
}

void QuadTreeLeaf::SetVisibility(bool isVisible, Camera* camera, D3DXMATRIX* world, float lodThreshold,
                                 std::vector<QuadTreeLeaf*>* visible, float cellSize) {
    // A camera that was never added still gets its flag rather than a write
    // past the end.
    if (camera->cameraNumber >= visibility.size()) visibility.resize(camera->cameraNumber + 1, false);
    visibility[camera->cameraNumber] = isVisible;
    // LOD and distance keep their old values here and mean nothing for this camera.
    // TerrainChunkData::CopyVertexData therefore tests the flag before it reads a neighbour's LOD.
    if (!isVisible) return;

    const D3DXVECTOR3& eye = camera->eye;
    const float dx = x * cellSize - eye.x;
    const float dy = y * cellSize - eye.y;
    // Measured flat, without height, from the leaf's low corner and less its full diagonal, so it
    // is a low estimate for every point of the leaf. With cellSize 1, a size 16 leaf whose corner
    // is 50 away gives 50 - 22.6 = 27.4.
    distance = std::sqrt(dx * dx + dy * dy) - size * cellSize * 1.4142f;
    if (distance < 0.0f) distance = 0.0f;

    D3DXMATRIX identity;
    if (!world) world = D3DXMatrixIdentity(&identity);
    LOD = 0;
    const float cx = static_cast<float>(x + (size >> 1));
    const float cy = static_cast<float>(y + (size >> 1));
    // Entry LOD decides the step from that level to the next coarser one. The error stands as a
    // vertical segment at the leaf's centre: with minZ 0, maxZ 10 and an error of 2 it runs from 4
    // to 6. The cosine of the angle it fills at the eye is held against lodThreshold; a small
    // angle has a cosine near 1 and allows the step.
    while (LOD_Errors && LOD + 1 < LOD_Levels) {
        D3DXVECTOR3 p1(cx, cy, (minZ + maxZ + LOD_Errors[LOD]) * 0.5f);
        D3DXVECTOR3 p2(cx, cy, (minZ + maxZ - LOD_Errors[LOD]) * 0.5f);
        D3DXVec3TransformCoord(&p1, &p1, world);
        D3DXVec3TransformCoord(&p2, &p2, world);
        D3DXVECTOR3 d1 = p1 - eye;
        D3DXVECTOR3 d2 = p2 - eye;
        const float lengths = D3DXVec3Dot(&d1, &d1) * D3DXVec3Dot(&d2, &d2);
        // An eye at an end of the segment is as close to the error as it gets.
        const float cosine = lengths > 0.0f ? D3DXVec3Dot(&d1, &d2) / std::sqrt(lengths) : -1.0f;
        if (cosine < lodThreshold) break;
        ++LOD;
    }
    // Comes after the loop so that it overrides whatever the angle test chose.
    if (distance > FAR_DISTANCE && LOD_Levels > 0) LOD = static_cast<unsigned char>(LOD_Levels - 1);
    if (visible) visible->push_back(this);
}

// Adds one slot, found later by cameraNumber, so call it once per camera in number order.
void QuadTreeLeaf::AddCamera() { visibility.push_back(false); }
