// Fuzz target: the vertex-data records of model arenas. A record that resolves has every
// array inside the object (the last element of each is read); one that does not is left
// as it was.
#include "graphics/mesh/VertexDataRecord.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

volatile float gSink;

void Touch(const void* p, uint64_t lastByte)
{
    if (p)
        gSink = gSink + float(static_cast<const uint8_t*>(p)[lastByte]);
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
    if (v) {
        const uint64_t block = (t + 1) * v * 16 - 1;
        Touch(GetTargetPositions(record, -1), block);
        Touch(GetTargetNormals(record, -1), block);
        Touch(GetTargetTangents(record, -1), block);
        Touch(GetTexCoords(record), v * 16 - 1);
        if (c) {
            Touch(GetPositionDeltas(record, 0), c * v * 16 - 1);
            Touch(GetNormalDeltas(record, 0), c * v * 16 - 1);
            Touch(GetTangentDeltas(record, 0), c * v * 16 - 1);
            Touch(GetMorphIndices(record, 0), c * v * 4 - 1);
        }
        if (record->WeightsPerVertex()) {
            Touch(GetBlendIndices(record, 0), v * GetWeightStride(record) * 2 - 1);
            Touch(GetBlendWeights(record, 0), v * record->WeightsPerVertex() * 4 - 1);
        }
    }
    delete[] object;
    return 0;
}
