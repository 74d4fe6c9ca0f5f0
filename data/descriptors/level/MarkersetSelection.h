#pragma once
// Which marker sets of a level are loaded. The sets are given in the level's order (null for
// one that could not be read, which is passed over). A set is skipped when a value c of its
// `condition` list has bit c clear in the level's condition set. With a forced group (an
// instance id other than 0 and the id of "none"), the sets of that group and of "none" are
// loaded and all others skipped. Without one, the sets of "none" are loaded as they come; the
// others form groups (in ascending order of their group ids), and one set of each group is
// drawn: a 32-bit multiplicative generator seeded with the seed (0 becomes 0xAAAAAAAA, -1 a
// time-stamp reading) multiplies its state by 663608941 and reads r = state / 2^32 + 0.5 (the
// state as a signed number; 0 when r reaches 1); the group's sets, sorted by their normalised
// weights (weight / the group's sum), ascending, are walked until the running sum of the
// normalised weights reaches r. Client and server reach the same choice from the same seed.
// A group whose weights sum to 0 or less loads none of its sets.

#include <cstdint>
#include <vector>

namespace OV {

struct Markerset;

inline constexpr uint32_t kMarkersetGroupNoneId = 0x2ca33bdbu; // "none"

// The indexes of the sets to load, in load order. Writes each drawn set's normalised weight.
std::vector<uint32_t> SelectMarkersets(const std::vector<Markerset*>& sets, uint32_t seed, uint32_t conditions,
                                       uint32_t forcedGroup);

} // namespace OV
