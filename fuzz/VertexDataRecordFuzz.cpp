// Fuzz target: the vertex-data records of model arenas. A record that resolves has every
// array inside the object (the last element of each is read); one that does not is left
// as it was.
#include "graphics/core/system/VertexDataRecord.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

volatile float gSink;

// Reads the last byte of the array at p of count x perCount elements of elementBytes
// (absent or empty: nothing). A resolved record's present arrays have extents that fit 64
// bits: a product that does not is a fault.
void Touch(const void* p, uint64_t count, uint64_t perCount, uint64_t elementBytes)
{
    uint64_t elements = 0, bytes = 0;
    if (!p)
        return;
    if (__builtin_mul_overflow(count, perCount, &elements) || __builtin_mul_overflow(elements, elementBytes, &bytes))
        __builtin_trap();
    if (bytes)
        gSink = gSink + float(static_cast<const uint8_t*>(p)[bytes - 1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // The object exactly as long as the input, in its own allocation.
    auto* object = new uint8_t[size > 64 ? size : 64]();
    if (size)
        std::memcpy(object, data, size);
    auto* record = reinterpret_cast<VertexDataRecord*>(object);
    uint8_t before[64];
    std::memcpy(before, object, 64);
    if (!ResolveVertexData(record, size)) {
        if (std::memcmp(before, object, 64) != 0)
            __builtin_trap();
        delete[] object;
        return 0;
    }
    const uint64_t v = record->VertexCount(), t = record->TargetCount(), c = record->ChannelCount();
    const uint64_t w = record->WeightsPerVertex();
    Touch(GetTargetPositions(record, -1), t + 1, v, 16);
    Touch(GetTargetNormals(record, -1), t + 1, v, 16);
    Touch(GetTargetTangents(record, -1), t + 1, v, 16);
    Touch(GetTexCoords(record), 1, v, 16);
    Touch(GetPositionDeltas(record, 0), c, v, 16);
    Touch(GetNormalDeltas(record, 0), c, v, 16);
    Touch(GetTangentDeltas(record, 0), c, v, 16);
    Touch(GetMorphIndices(record, 0), c, v, 4);
    Touch(GetBlendIndices(record, 0), v, w + (w & 1), 2);
    Touch(GetBlendWeights(record, 0), v, w, 4);
    delete[] object;
    return 0;
}
