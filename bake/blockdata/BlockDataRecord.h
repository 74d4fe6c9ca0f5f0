#pragma once
// The ".blockdata" record of a creature part: bounding boxes of the part sampled over its
// handle space, each box face kept as a 4-bit offset from a reference box. Little-endian,
// packed:
//
//   0  6 floats   minRef x, y, z, maxRef x, y, z (the reference box)
//   24 float      cell: the quantum of the offsets (0 for a part without handles)
//   28 8 bytes    steps: samples per handle in the part's handle order; 0 ends the list
//   36 3 x N      samples, N = product of the steps in use, the last handle varying fastest;
//                 one byte per axis (x, y, z): high nibble dMin, low nibble dMax
//
// A sample's box is minRef - dMin x cell .. maxRef + dMax x cell per axis. A part without
// handles has a 36-byte record whose reference box is the box itself. Records of 36 to 99,999
// bytes are loaded; a record is sound only when it holds all the samples its steps promise.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BlockData {

inline constexpr uint32_t kTypeId = 0x5CAA5E28u; // "blockdata"
inline constexpr size_t kHeaderSize = 36;
inline constexpr size_t kLoadLimit = 100000; // records of this size or more are not loaded
inline constexpr int32_t kMaxHandles = 8;
inline constexpr int32_t kWriterSteps = 4; // the writer samples each handle at 0, 1/3, 2/3, 1
inline constexpr float kDefaultHalfExtent = 0.1f;

// The part groups whose records the library builds, in their export order.
inline constexpr uint32_t kPartGroups[] = {0x40616000u, 0x40626000u, 0x40636000u,
                                           0x40646000u, 0x40666000u, 0x40686000u};

struct sBox
{
    float mMin[3];
    float mMax[3];
};

// The box from -0.1 to 0.1 on every axis.
sBox DefaultBox();

// Why a record is refused at load.
enum class eRecordFault
{
    kNone,
    kOutsideSizeWindow, // below 36 bytes, or 100,000 bytes or more
    kShortTable,        // fewer sample bytes than its steps promise (or a product past 32 bits)
};

// The number of handles in use: the leading non-zero step bytes (at most 8).
int32_t CountHandles(const uint8_t* record);
// The fault of a record of size bytes (kNone: it may be loaded and evaluated).
eRecordFault CheckRecord(const uint8_t* record, size_t size);

// The box of a sound record (CheckRecord answered kNone) for the handle values: each value is
// clamped to 0..1, a missing one (index at or past count) counts 0, each handle between its two
// nearest grid points is lerped. Without handles the reference box itself.
sBox EvaluateBlockBounds(const uint8_t* record, const float* values, int32_t count);

// Whether a box may stand for a part: minimum x below maximum x, both inside +-1000.
bool IsSaneBox(const sBox& box);

// Builds a record from boxes sampled on the writer's grid: 4^handles boxes in odometer order
// (last handle fastest). Offsets are rounded up so that a decoded box never lies inside its
// sampled box, and saturate at 15 cells. Without handles one box, written as the reference.
// Empty when the count of boxes is wrong, handles is outside 0..8, or a box is empty.
std::vector<uint8_t> BuildBlockDataRecord(const std::vector<sBox>& boxes, int32_t handles);

} // namespace BlockData
