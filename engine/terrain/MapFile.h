// The start of a map file (.lev): the 20-byte header and the light record.
// The terrain quadtree follows in the same stream (GameLevelBase::LoadQuadTree).
#pragma once

#include "platform/d3d8.h"

#include <cstdint>
#include <cstdio>

struct LevFileHeader {
    float version;
    uint32_t mapKey;
    uint8_t log2MapSize;
    uint8_t log2LeafSize;
    uint8_t padding[2];
    float vertexSpacing;
    float textureScale;
};
static_assert(sizeof(LevFileHeader) == 20, "the header is stored in map files");

namespace LevFile {

// The one version the game reads: 1.1 exactly (bit pattern 0x3F8CCCCD).
constexpr float VERSION = 1.1f;
// Leaves are drawn by terrain chunks of 16, 32 or 64 steps.
constexpr uint8_t MIN_LOG2_LEAF_SIZE = 4;
constexpr uint8_t MAX_LOG2_LEAF_SIZE = 6;
// Larger maps would need more memory per tile grid than a level can give.
constexpr uint8_t MAX_LOG2_MAP_SIZE = 12;

// Reads the header. A short read or another version fails without a log
// line; a field the game cannot use fails with one.
bool ReadHeader(FILE* file, LevFileHeader* header);
// Logs the first field of the header that the game cannot use.
bool CheckHeader(const LevFileHeader& header);

// Reads the light record; a short read or a light the device would refuse
// (unknown type, a value that is not a finite number) fails, the latter with
// a log line.
bool ReadLight(FILE* file, D3DLIGHT8* light);
bool CheckLight(const D3DLIGHT8& light);

bool WriteHeader(FILE* file, const LevFileHeader& header);
bool WriteLight(FILE* file, const D3DLIGHT8& light);

// A header of the given sizes with the version set and the padding zero.
LevFileHeader MakeHeader(uint32_t mapKey, uint8_t log2MapSize, uint8_t log2LeafSize, float vertexSpacing,
                         float textureScale);

}  // namespace LevFile
