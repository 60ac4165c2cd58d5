/*
 * Turns a compressed .X file held in memory into the plain form of the same file.
 * ExpandCompressedX copies the header, rewrites its format tag and walks the blocks, while
 * InflateBlock appends each block to one growing buffer. The tail of that buffer is the dictionary
 * for the next block, so blocks must be expanded in file order. The caller's vector gets the
 * result only after the last block succeeds.
 */
#include "platform/d3dx/xzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace platform::d3dx {

namespace {

constexpr size_t kHeader = 16;
constexpr size_t kDictionary = 32768;
constexpr size_t kMaxExpanded = 256u * 1024 * 1024;

uint32_t U16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }

// Inflates one block into `out`, with the end of what came before as its dictionary.
bool InflateBlock(const uint8_t* data, size_t size, size_t expanded, std::vector<uint8_t>* out) {
    z_stream stream{};
    // Negative window bits make zlib expect raw deflate data, without a zlib header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    // The copied header is not inflated data, so it stays out of the dictionary; for the first
    // block history is 0.
    const size_t history = std::min(kDictionary, out->size() - kHeader);
    bool ok = history == 0 ||
              inflateSetDictionary(&stream, out->data() + out->size() - history, (uInt)history) == Z_OK;
    const size_t start = out->size();
    out->resize(start + expanded);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = (uInt)size;
    // Taken after the resize, which may have moved the buffer.
    stream.next_out = out->data() + start;
    stream.avail_out = (uInt)expanded;
    ok = ok && inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
    inflateEnd(&stream);
    return ok;
}

}  // namespace

bool IsCompressedX(const std::vector<uint8_t>& file) {
    return file.size() >= kHeader && (std::memcmp(&file[8], "tzip", 4) == 0 || std::memcmp(&file[8], "bzip", 4) == 0);
}

bool ExpandCompressedX(const std::vector<uint8_t>& file, std::vector<uint8_t>* expanded) {
    expanded->clear();
    if (!IsCompressedX(file) || file.size() < kHeader + 4) return false;
    std::vector<uint8_t> out(file.begin(), file.begin() + kHeader);
    std::memcpy(&out[8], file[8] == 't' ? "txt " : "bin ", 4);
    size_t p = kHeader + 4;  // after the size of the whole uncompressed file
    while (p < file.size()) {
        if (file.size() - p < 4) return false;
        const size_t blockExpanded = U16(&file[p]), blockSize = U16(&file[p + 2]);
        p += 4;
        if (blockSize < 2 || blockSize > file.size() - p || file[p] != 'C' || file[p + 1] != 'K') return false;
        // Tested before InflateBlock resizes, so the declared sizes cannot grow the buffer past
        // the limit.
        if (out.size() + blockExpanded > kMaxExpanded) return false;
        if (!InflateBlock(&file[p + 2], blockSize - 2, blockExpanded, &out)) return false;
        p += blockSize;
    }
    expanded->swap(out);
    return expanded->size() > kHeader;
}

}  // namespace platform::d3dx
