// Writes terrain records byte by byte, as a map file holds them, so tests can
// read whole maps and damaged ones through the real readers.
#pragma once

#include "engine/terrain/GameLevelBase.h"
#include "tests/support/Mutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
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

// Where the values that size and place a map's records lie in its bytes, so
// that seeded damage can go straight to them: most random damage lands in
// sample bytes, which every reader takes as they come.
struct MapLayout {
    struct Field {
        size_t at;
        unsigned int width;  // 1, 2 or 4 bytes
        bool isFloat;
    };
    std::vector<Field> fields;
    // Start and length of every leaf record.
    std::vector<std::pair<size_t, size_t>> leaves;
};

// Walks the records of a good tree from `at` as the reader does (the root is
// a node); false when the bytes are not a whole tree.
inline bool WalkTree(const Bytes& bytes, size_t& at, MapLayout& layout, bool isLeaf = false, int depth = 0) {
    const size_t start = at;
    if (depth > 16 || start + 21 > bytes.size()) return false;
    auto add = [&](size_t offset, unsigned int width, bool isFloat) {
        layout.fields.push_back({start + offset, width, isFloat});
    };
    for (size_t offset : {2, 4, 6}) add(offset, 2, false);
    add(8, 4, true);
    add(12, 4, true);
    if (!isLeaf) {
        for (size_t k = 0; k < 4; ++k) add(16 + k, 1, false);
        at = start + 20;
        for (size_t k = 0; k < 4; ++k)
            if (!WalkTree(bytes, at, layout, bytes[start + 16 + k] != 0, depth + 1)) return false;
        return true;
    }
    uint16_t size;
    memcpy(&size, &bytes[start + 6], 2);
    const unsigned int levels = bytes[start + 20];
    add(16, 4, true);
    add(20, 1, false);
    at = start + 21;
    for (unsigned int l = 0; l + 1 < levels; ++l, at += 4) add(at - start, 4, true);
    for (unsigned int l = 0; l < levels; ++l) {
        const size_t count = static_cast<size_t>((size >> l) + 1) * ((size >> l) + 1);
        add(at - start, 1, false);          // a height
        add(at + count - start, 1, false);  // a ground type
        at += 2 * count;
    }
    if (at > bytes.size()) return false;
    layout.leaves.emplace_back(start, at - start);
    return true;
}

// The fields of a whole map file: the header, the light and the tree.
inline MapLayout MapFileLayout(const Bytes& file) {
    MapLayout layout;
    layout.fields = {{8, 1, false}, {9, 1, false}, {12, 4, true}, {16, 4, true}, {20, 4, false}};
    for (size_t at = 24; at < 124; at += 4) layout.fields.push_back({at, 4, true});
    size_t at = 124;
    EXPECT_TRUE(WalkTree(file, at, layout)) << "the good map is whole";
    EXPECT_EQ(at, file.size());
    return layout;
}

// Seeded damage to a map file: random bytes, or values at the edges of what
// the fields hold, or whole leaf records removed or repeated.
inline Bytes DamageMap(const Bytes& good, const MapLayout& layout, std::mt19937& rng) {
    auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(rng); };
    const int kind = static_cast<int>(pick(4));
    if (kind == 0 || layout.fields.empty()) return testsupport::Mutate(good, rng);
    Bytes bytes = good;
    if (kind == 3 && !layout.leaves.empty()) {
        const auto [start, length] = layout.leaves[pick(layout.leaves.size())];
        if (pick(2) == 0) {
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                        bytes.begin() + static_cast<std::ptrdiff_t>(start + length));
        } else {
            const Bytes record(good.begin() + static_cast<std::ptrdiff_t>(start),
                               good.begin() + static_cast<std::ptrdiff_t>(start + length));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(start), record.begin(), record.end());
        }
        return bytes;
    }
    static const uint32_t small[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 0x7f, 0x80, 0xff};
    static const uint32_t words[] = {0, 1, 15, 16, 17, 31, 32, 48, 64, 256, 4096, 0x7fff, 0x8000, 0xfff0, 0xffff};
    static const uint32_t dwords[] = {0, 1, 2, 3, 4, 16, 65, 0xffff, 0x10000, 0x7fffffff, 0x80000000, 0xffffffff};
    static const float floats[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-45f, 1e30f, -1e30f,
                                   std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                   std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity()};
    const size_t changes = 1 + pick(3);
    for (size_t c = 0; c < changes; ++c) {
        const MapLayout::Field& f = layout.fields[pick(layout.fields.size())];
        uint32_t value;
        if (f.isFloat)
            memcpy(&value, &floats[pick(std::size(floats))], 4);
        else
            value = f.width == 1   ? small[pick(std::size(small))]
                    : f.width == 2 ? words[pick(std::size(words))]
                                   : dwords[pick(std::size(dwords))];
        for (unsigned int b = 0; b < f.width && f.at + b < bytes.size(); ++b)
            bytes[f.at + b] = static_cast<uint8_t>(value >> (8 * b));
    }
    // Now and then random damage on top.
    return kind == 2 ? testsupport::Mutate(bytes, rng) : bytes;
}

}  // namespace terrain_test
