// Fuzz target: a block data record loaded as start-up loads it and its box evaluated for any
// handle values. Input: one byte n (the value count, taken modulo 9), 4 x n bytes of
// little-endian floats (the handle values, NaN and infinities included), the rest the record.
// A loaded record's box must come out sane or as the default box; an evaluation must never read
// outside the record (the sanitizers watch that).
#include "bake/blockdata/BlockDataStore.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t count = data[0] % 9;
    if (size < 1 + 4 * count)
        return 0;
    float values[8] = {};
    std::memcpy(values, data + 1, 4 * count);
    // The record in a buffer of its own size, so that any read past its end is caught.
    const size_t recordSize = size - 1 - 4 * count;
    std::vector<uint8_t> record(data + 1 + 4 * count, data + size);
    BlockData::cBlockDataStore store;
    const bool loaded = store.AddRecord({0x1u, BlockData::kTypeId, 0x40626000u}, record.data(), recordSize);
    float min[3] = {}, max[3] = {};
    const bool found = store.GetBlockBounds(0x1u, 0x40626000u, values, int32_t(count), min, max);
    if (found && !(min[0] < max[0] && min[0] > -1000.0f && max[0] < 1000.0f))
        __builtin_trap();
    if (!found && (min[0] != -0.1f || max[2] != 0.1f))
        __builtin_trap();
    if (found && !loaded)
        __builtin_trap();
    return 0;
}
