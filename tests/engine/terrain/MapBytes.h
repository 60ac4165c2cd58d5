// Writes terrain records byte by byte, as a map file holds them, so tests can
// read whole maps and damaged ones through the real readers.
#pragma once

#include "engine/terrain/GameLevelBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace terrain_test {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutFloat(Bytes& out, float f) {
    uint8_t raw[4];
    memcpy(raw, &f, 4);
    out.insert(out.end(), raw, raw + 4);
}

inline void PutElement(Bytes& out, uint16_t x, uint16_t y, uint16_t size, float minZ, float maxZ,
                       uint16_t reserved = 0) {
    PutU16(out, reserved);
    PutU16(out, x);
    PutU16(out, y);
    PutU16(out, size);
    PutFloat(out, minZ);
    PutFloat(out, maxZ);
}

// The samples of a leaf come from these, given the leaf's block and a grid
// vertex; level l samples every 2^l-th vertex of level 0.
struct MapShape {
    unsigned int log2Map = 5;
    unsigned int log2Leaf = 4;
    std::function<uint8_t(unsigned int bx, unsigned int by, unsigned int gx, unsigned int gy)> height =
        [](unsigned int, unsigned int, unsigned int, unsigned int) { return uint8_t{0}; };
    std::function<uint8_t(unsigned int gx, unsigned int gy)> ground = [](unsigned int, unsigned int) {
        return uint8_t{0};
    };
    // Per leaf: its base height and height step.
    std::function<float(unsigned int bx, unsigned int by)> minZ = [](unsigned int, unsigned int) { return 0.0f; };
    float hspace = 0.5f;
    // Written into the reserved bytes of every element record.
    uint16_t reserved = 0;

    unsigned int MapSize() const { return 1u << log2Map; }
    unsigned int LeafSize() const { return 1u << log2Leaf; }
};

inline void PutLeaf(Bytes& out, const MapShape& shape, unsigned int bx, unsigned int by) {
    const unsigned int size = shape.LeafSize();
    const unsigned int x = bx * size, y = by * size;
    const unsigned int levels = shape.log2Leaf + 1;
    const float minZ = shape.minZ(bx, by);
    PutElement(out, static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(size), minZ,
               minZ + 255 * shape.hspace, shape.reserved);
    PutFloat(out, shape.hspace);
    out.push_back(static_cast<uint8_t>(levels));
    for (unsigned int l = 0; l + 1 < levels; ++l) PutFloat(out, 0.25f * static_cast<float>(l + 1));
    for (unsigned int l = 0; l < levels; ++l) {
        const unsigned int m = (size >> l) + 1;
        for (unsigned int pass = 0; pass < 2; ++pass) {
            for (unsigned int j = 0; j < m; ++j)
                for (unsigned int i = 0; i < m; ++i) {
                    const unsigned int gx = x + (i << l), gy = y + (j << l);
                    out.push_back(pass == 0 ? shape.height(bx, by, gx, gy) : shape.ground(gx, gy));
                }
        }
    }
}

// A node covering `blocks` leaves per side from block (bx, by); children in
// the order north-west, north-east, south-west, south-east.
inline void PutNode(Bytes& out, const MapShape& shape, unsigned int bx, unsigned int by, unsigned int blocks) {
    const unsigned int size = blocks * shape.LeafSize();
    float minZ = shape.minZ(bx, by);
    for (unsigned int j = by; j < by + blocks; ++j)
        for (unsigned int i = bx; i < bx + blocks; ++i) minZ = std::min(minZ, shape.minZ(i, j));
    float maxZ = minZ + 255 * shape.hspace;
    for (unsigned int j = by; j < by + blocks; ++j)
        for (unsigned int i = bx; i < bx + blocks; ++i) maxZ = std::max(maxZ, shape.minZ(i, j) + 255 * shape.hspace);
    PutElement(out, static_cast<uint16_t>(bx * shape.LeafSize()), static_cast<uint16_t>(by * shape.LeafSize()),
               static_cast<uint16_t>(size), minZ, maxZ, shape.reserved);
    const unsigned int half = blocks / 2;
    const uint8_t leafFlag = half == 1 ? 1 : 0;
    for (int k = 0; k < 4; ++k) out.push_back(leafFlag);
    const unsigned int offsets[4][2] = {{0, 0}, {half, 0}, {0, half}, {half, half}};
    for (const auto& o : offsets) {
        if (half == 1)
            PutLeaf(out, shape, bx + o[0], by + o[1]);
        else
            PutNode(out, shape, bx + o[0], by + o[1], half);
    }
}

inline Bytes TreeBytes(const MapShape& shape) {
    Bytes out;
    PutNode(out, shape, 0, 0, 1u << (shape.log2Map - shape.log2Leaf));
    return out;
}

// A stream that holds the bytes, for the readers.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

inline File ReadStream(const Bytes& bytes) {
    File file(tmpfile());
    if (!bytes.empty()) {
        EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    }
    rewind(file.get());
    return file;
}

// The stream's bytes after writing.
inline Bytes WriteAll(const std::function<void(FILE*)>& write) {
    File file(tmpfile());
    write(file.get());
    fflush(file.get());
    Bytes out(static_cast<size_t>(ftell(file.get())));
    rewind(file.get());
    if (!out.empty()) {
        EXPECT_EQ(fread(out.data(), 1, out.size(), file.get()), out.size());
    }
    return out;
}

// A level of the shape, with its tree read from the bytes.
inline unsigned int LoadLevel(GameLevelBase& level, const MapShape& shape, const Bytes& bytes,
                              unsigned char groundTypes) {
    level.ShutDown();
    level.Init(static_cast<unsigned char>(shape.log2Map), static_cast<unsigned char>(shape.log2Leaf), 1.0f, 1.0f);
    File file = ReadStream(bytes);
    return level.LoadQuadTree(file.get(), groundTypes);
}

}  // namespace terrain_test
