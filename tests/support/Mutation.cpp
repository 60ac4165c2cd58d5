/*
 * Damages a copy of a byte buffer one to four times, each time picking a place and then a kind of
 * damage from the caller's generator. Each damage works on the result of the one before, so the
 * size is read afresh every round and an emptied buffer ends the loop.
 */
#include "tests/support/Mutation.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

namespace testsupport {

namespace {

// A bound of 0 gives 0 without drawing from the generator.
size_t Pick(std::mt19937& rng, size_t bound) {
    return bound ? std::uniform_int_distribution<size_t>(0, bound - 1)(rng) : 0;
}

// Writes the low byte first and stops at the end of the buffer.
void PutWord(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = (unsigned char)(value >> (8 * i));
}

}  // namespace

Bytes Mutate(const Bytes& original, std::mt19937& rng) {
    static const unsigned char edgeBytes[] = {0x00, 0x7f, 0x80, 0xff};
    static const uint32_t edgeWords[] = {0u, 1u, 0xffffffffu, (uint32_t)INT_MAX, (uint32_t)INT_MIN, 0x10000u, 0x7fffu};
    Bytes bytes = original;
    const int kinds = 1 + (int)Pick(rng, 4);
    for (int k = 0; k < kinds; ++k) {
        if (bytes.empty()) break;
        const size_t at = Pick(rng, bytes.size());
        switch (Pick(rng, 6)) {
        case 0: bytes[at] ^= (unsigned char)(1u << Pick(rng, 8)); break;
        case 1: bytes[at] = edgeBytes[Pick(rng, 4)]; break;
        // Words land on multiples of four: at = 10 writes from offset 8.
        case 2: PutWord(bytes, at & ~size_t(3), edgeWords[Pick(rng, std::size(edgeWords))]); break;
        case 3: bytes.resize(at); break;
        case 4: {
            // at is below the size, so at least one byte remains and the run can't pass the end.
            const size_t length = 1 + Pick(rng, std::min<size_t>(64, bytes.size() - at));
            bytes.erase(bytes.begin() + at, bytes.begin() + at + length);
            break;
        }
        default: {
            const size_t length = 1 + Pick(rng, std::min<size_t>(64, bytes.size() - at));
            // The run is copied out first because insert must not be given iterators into the
            // vector it changes.
            Bytes run(bytes.begin() + at, bytes.begin() + at + length);
            bytes.insert(bytes.begin() + at, run.begin(), run.end());
            break;
        }
        }
    }
    return bytes;
}

int MutationRounds(int defaultRounds) {
    if (const char* text = std::getenv("TESS_MUTATION_ROUNDS")) {
        const int rounds = std::atoi(text);
        if (rounds > 0) return rounds;
    }
    return defaultRounds;
}

}  // namespace testsupport
