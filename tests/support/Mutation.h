// Seeded damage to a good file, for checking that a reader refuses or survives
// whatever a broken or hostile file holds. The same seed gives the same bytes.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace testsupport {

using Bytes = std::vector<unsigned char>;

// One to four kinds of damage at random places: bit flips, bytes set to edge
// values (0, 0x7f, 0x80, 0xff), little-endian words set to edge values
// (0, 1, -1, INT_MAX, INT_MIN, a large count), cuts, removed or repeated runs.
Bytes Mutate(const Bytes& original, std::mt19937& rng);

// How many damaged copies a test tries: its own number, or TESS_MUTATION_ROUNDS
// when that is set, for a long run by hand.
int MutationRounds(int defaultRounds);

}  // namespace testsupport
