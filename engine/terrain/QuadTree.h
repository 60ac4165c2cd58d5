// The terrain quadtree: inner nodes split a square of the map into four,
// leaves hold the height and ground-type samples of one block at every
// detail level. Read from and written to the map file, depth-first.
#pragma once

#include "platform/d3dx8.h"

#include <cstdio>
#include <vector>

class Camera;
class QuadTreeLeaf;

class QuadTreeElement {
public:
    QuadTreeElement() = default;
    virtual ~QuadTreeElement() = default;

    QuadTreeElement(const QuadTreeElement&) = delete;
    QuadTreeElement& operator=(const QuadTreeElement&) = delete;

    // Reads this element's record and everything below it; 0 on failure,
    // else the amount of terrain data allocated.
    virtual unsigned int LoadFromFile(FILE* file, QuadTreeLeaf** leafGrid, unsigned short leavesPerSide) = 0;
    virtual bool SaveToFile(FILE* file) = 0;
    virtual void TestVisibility(Camera* camera, D3DXMATRIX* world, float lodThreshold,
                                std::vector<QuadTreeLeaf*>* visible, float cellSize) = 0;
    virtual void SetVisibility(bool isVisible, Camera* camera, D3DXMATRIX* world, float lodThreshold,
                               std::vector<QuadTreeLeaf*>* visible, float cellSize) = 0;
    virtual void AddCamera() = 0;

    // The 16-byte element record.
    bool Save(FILE* file);
    bool Load(FILE* file);

    bool isLeaf = false;
    unsigned short x = 0;
    unsigned short y = 0;
    unsigned short size = 0;
    float minZ = 0.0f;
    float maxZ = 0.0f;

    // Limits a map's header puts on the records below this element, so that
    // a damaged file cannot nest without end or hold leaves of another size:
    // the nesting depth of this element (the root is 0) and the number of
    // detail levels every leaf must have (0 when not known).
    unsigned char depth = 0;
    unsigned char leafLevels = 0;
};

class QuadTreeNode : public QuadTreeElement {
public:
    QuadTreeNode();
    ~QuadTreeNode() override;

    unsigned int LoadFromFile(FILE* file, QuadTreeLeaf** leafGrid, unsigned short leavesPerSide) override;
    bool SaveToFile(FILE* file) override;
    void TestVisibility(Camera* camera, D3DXMATRIX* world, float lodThreshold, std::vector<QuadTreeLeaf*>* visible,
                        float cellSize) override;
    void SetVisibility(bool isVisible, Camera* camera, D3DXMATRIX* world, float lodThreshold,
                       std::vector<QuadTreeLeaf*>* visible, float cellSize) override;
    void AddCamera() override;

    // Deletes every child.
    void DeleteChildren();

    bool childIsLeaf[4] = {false, false, false, false};
    QuadTreeElement* children[4] = {nullptr, nullptr, nullptr, nullptr};
};

class QuadTreeLeaf : public QuadTreeElement {
public:
    // More levels than this would describe leaves too large to hold.
    static constexpr unsigned char MAX_LOD_LEVELS = 16;
    // Beyond this distance from the eye (world units) a leaf takes its coarsest level.
    static constexpr float FAR_DISTANCE = 200.0f;

    QuadTreeLeaf();
    ~QuadTreeLeaf() override;

    unsigned int LoadFromFile(FILE* file, QuadTreeLeaf** leafGrid, unsigned short leavesPerSide) override;
    bool SaveToFile(FILE* file) override;
    void TestVisibility(Camera* camera, D3DXMATRIX* world, float lodThreshold, std::vector<QuadTreeLeaf*>* visible,
                        float cellSize) override;
    void SetVisibility(bool isVisible, Camera* camera, D3DXMATRIX* world, float lodThreshold,
                       std::vector<QuadTreeLeaf*>* visible, float cellSize) override;
    void AddCamera() override;

    // Frees the sample arrays, stores the values and allocates the arrays of
    // every level; returns the amount of terrain data (4 per sample).
    // DeInit frees every array and leaves the leaf with no levels.
    unsigned int Init(unsigned short x, unsigned short y, unsigned short size, unsigned char levels);
    void DeInit();

    // Samples per side of level l, and in the whole level.
    unsigned int SamplesPerSide(unsigned int level) const { return (static_cast<unsigned int>(size) >> level) + 1; }
    unsigned int SampleCount(unsigned int level) const { return SamplesPerSide(level) * SamplesPerSide(level); }

    std::vector<bool> visibility;
    unsigned char LOD = 0;
    float distance = 0.0f;
    float HSpace = 0.0f;
    unsigned char LOD_Levels = 0;
    float* LOD_Errors = nullptr;
    unsigned char** Heights = nullptr;
    unsigned char** Ground = nullptr;

private:
    // The levels whose arrays Init made, so that DeInit frees exactly those.
    unsigned char allocatedLevels = 0;
};
