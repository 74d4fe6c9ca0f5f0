/*
 * Converts a mesh's streams between compact integer elements and floats, one whole stream at a
 * time. Each conversion reads the old array, fills a new one and only then installs it together
 * with its new type, so the type and the bytes change as a pair. The type decides whether a
 * conversion applies, so running one twice does nothing the second time. Usage matters too:
 * normals, tangents and binormals unpack with a signed mapping that other byte streams do not get.
 * The offset function differs from the rest, as it edits integer elements in place.
 */
#include "graphics/mesh/MeshPacking.h"

#include "graphics/mesh/RefCountedVector.h"

#include "app/kernel/render/MeshData.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kByteToUnit = 0.007874016f; // 1/127
constexpr float kByteToNorm = 0.003921569f; // 1/255
constexpr float kShortToNorm = 3.0518509e-5f; // 1/32767

// Elements are read and written through memcpy because a stride need not give the alignment that a
// direct uint32_t or float access requires.
uint32_t Load32(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

int16_t Load16(const uint8_t* at)
{
    int16_t value = 0;
    std::memcpy(&value, at, 2);
    return value;
}

float LoadFloat(const uint8_t* at)
{
    float value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

// Points the stream at converted data with its new type.
void Install(RefSlot32& stream, RefCountedArray converted, int32_t type)
{
    // UnpackStream holds a reference to stream.mData, so this assignment changes what that
    // reference sees. It must come after the last read of the old elements.
    stream.mData = converted;
    stream.mType = type;
}

int32_t FirstOfUsage(const cMeshData& mesh, int32_t usage)
{
    return mesh.FindStream(usage);
}

bool IsFloatType(int32_t type)
{
    return type >= kTypeFloat && type <= kTypeVector4;
}

// trunc(v x scale) for v clamped to [lo, hi]; NaN counts as 0.
int32_t Quantise(float v, float lo, float hi, float scale)
{
    // NaN fails both comparisons of the clamp and would reach the integer conversion, where the
    // result is undefined, so it is replaced first.
    if (std::isnan(v))
        v = 0.0f;
    v = v < lo ? lo : (v > hi ? hi : v);
    // The conversion drops the fraction towards zero, so equal positive and negative inputs give
    // equal sizes: 0.5 and -0.5 at scale 127 become 63 and -63.
    return int32_t(v * scale);
}

} // namespace

void UnpackStream(RefSlot32& stream)
{
    const RefCountedArray& source = stream.mData;
    const uint32_t count = source.mCount;
    const bool direction =
        stream.mUsage == kUsageNormal || stream.mUsage == kUsageTangent || stream.mUsage == kUsageBinormal;
    switch (stream.mType) {
    case kTypeUbyte4:
    case kTypeUbyte4N: {
        // Direction streams lose their fourth byte and become vector3. Other byte streams keep all
        // four components, scaled to 0..1 for the N type and as plain 0..255 values otherwise.
        const int components = direction ? 3 : 4;
        const float scale = direction ? kByteToUnit : (stream.mType == kTypeUbyte4N ? kByteToNorm : 1.0f);
        RefCountedArray out = NewVectorArray(count, uint16_t(components * 4));
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t packed = Load32(source.At(i));
            float values[4];
            for (int c = 0; c < components; ++c) {
                const float b = float((packed >> (8 * c)) & 0xFF);
                // For directions, byte 0 gives -1, 127 gives about 0 and 254 gives about 1, which
                // undoes the +127 bias of PackNormal. Byte 255, which PackNormal does not produce,
                // lands slightly above 1.
                values[c] = direction ? b * scale - 1.0f : b * scale;
            }
            std::memcpy(out.At(i), values, size_t(components) * 4);
        }
        Install(stream, out, direction ? kTypeVector3 : kTypeVector4);
        return;
    }
    case kTypeShort2:
    case kTypeShort2N:
    case kTypeShort4:
    case kTypeShort4N: {
        const int components = stream.mType == kTypeShort2 || stream.mType == kTypeShort2N ? 2 : 4;
        const bool normalised = stream.mType == kTypeShort2N || stream.mType == kTypeShort4N;
        RefCountedArray out = NewVectorArray(count, uint16_t(components * 4));
        for (uint32_t i = 0; i < count; ++i) {
            float values[4];
            for (int c = 0; c < components; ++c) {
                // The 16-bit values are signed. In the normalised types 32767 becomes about 1, and
                // -32768 falls just below -1 because nothing is clamped here.
                const float s = float(Load16(source.At(i) + 2 * c));
                values[c] = normalised ? s * kShortToNorm : s;
            }
            std::memcpy(out.At(i), values, size_t(components) * 4);
        }
        Install(stream, out, components == 2 ? kTypeVector2 : kTypeVector4);
        return;
    }
    default: return;
    }
}

void UnpackStreams(cMeshData& mesh, int32_t count, const int32_t* streamNumbers)
{
    // The sign is tested before the cast to size_t. A stream listed twice is converted once, since
    // it already has a float type at the second visit.
    for (int32_t i = 0; i < count; ++i)
        if (streamNumbers[i] >= 0 && size_t(streamNumbers[i]) < mesh.mStreams.size())
            UnpackStream(mesh.mStreams[size_t(streamNumbers[i])]);
}

void UnpackStandardStreams(cMeshData& mesh)
{
    for (RefSlot32& stream : mesh.mStreams)
        if (stream.mUsage == kUsageNormal || stream.mUsage == kUsageTangent || stream.mUsage == kUsageTexCoord ||
            stream.mUsage == kUsageBlendWeight)
            UnpackStream(stream);
}

bool NeedsPacking(const cMeshData& mesh)
{
    const auto typeOf = [&mesh](int32_t usage) {
        const int32_t s = FirstOfUsage(mesh, usage);
        // A missing stream counts as type 0, which none of the tests below accepts.
        return s < 0 ? 0 : mesh.mStreams[size_t(s)].mType;
    };
    const int32_t normal = typeOf(kUsageNormal);
    if (normal == kTypeVector3 || normal == kTypeVector4)
        return true;
    const int32_t tangent = typeOf(kUsageTangent);
    if (tangent == kTypeVector3 || tangent == kTypeVector4)
        return true;
    if (IsFloatType(typeOf(kUsageBlendWeight)))
        return true;
    const int32_t indices = typeOf(kUsageBlendIndex);
    return indices == kTypeShort2 || indices == kTypeShort4;
}

void PackNormal(cMeshData& mesh, int32_t usage)
{
    const int32_t s = FirstOfUsage(mesh, usage);
    if (s < 0)
        return;
    RefSlot32& stream = mesh.mStreams[size_t(s)];
    if (stream.mType != kTypeVector3 && stream.mType != kTypeVector4)
        return;
    // The usage stays as it was, and UnpackStream depends on that to pick the signed mapping for
    // these bytes. A fourth float in a vector4 is not carried over.
    const uint32_t count = stream.mData.mCount;
    RefCountedArray out = NewVectorArray(count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* element = stream.mData.At(i);
        uint32_t packed = 0;
        // The bias moves -127..127 to 0..254, so no component spills into its neighbour's byte. A
        // component of 0.5 gives 63 + 127 = 190.
        for (int c = 0; c < 3; ++c)
            packed |= uint32_t(Quantise(LoadFloat(element + 4 * c), -1.0f, 1.0f, 127.0f) + 127) << (8 * c);
        std::memcpy(out.At(i), &packed, 4);
    }
    Install(stream, out, kTypeUbyte4);
}

void PackNormals(cMeshData& mesh)
{
    PackNormal(mesh, kUsageTangent);
    PackNormal(mesh, kUsageNormal);
}

void PackBlendData(cMeshData& mesh)
{
    // Index values per vertex: the number of float weights, or 4 without them. Taken
    // before the weights are packed.
    int32_t indicesPerVertex = 4;
    const int32_t w = FirstOfUsage(mesh, kUsageBlendWeight);
    if (w >= 0 && IsFloatType(mesh.mStreams[size_t(w)].mType)) {
        RefSlot32& stream = mesh.mStreams[size_t(w)];
        const int32_t weights = stream.mType; // float types 1..4 hold that many floats
        indicesPerVertex = weights;
        const uint32_t count = stream.mData.mCount;
        RefCountedArray out = NewVectorArray(count, 4);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* element = stream.mData.At(i);
            int32_t bytes[4] = {0, 0, 0, 0};
            // The first float is never read, because its byte is what the others leave of 255.
            // Weights (0.25, 0.5, 0.25) give bytes 1 and 2 as 127 and 63, and byte 0 as 65, so
            // truncation losses go to the first weight and the sum stays 255.
            for (int32_t c = 1; c < 4; ++c)
                if (c < weights)
                    bytes[c] = Quantise(LoadFloat(element + 4 * c), 0.0f, 1.0f, 255.0f);
            const int32_t first = 255 - bytes[1] - bytes[2] - bytes[3];
            bytes[0] = first < 0 ? 0 : first;
            const uint32_t packed =
                uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
            std::memcpy(out.At(i), &packed, 4);
        }
        Install(stream, out, kTypeUbyte4N);
        stream.mUsage = kUsageBlendWeight;
    }

    const int32_t b = FirstOfUsage(mesh, kUsageBlendIndex);
    if (b < 0)
        return;
    RefSlot32& stream = mesh.mStreams[size_t(b)];
    if (stream.mType != kTypeShort2 && stream.mType != kTypeShort4)
        return;
    const int32_t held = stream.mType == kTypeShort2 ? 2 : 4;
    // Index values without a matching weight are dropped and their bytes stay 0: a short4 stream
    // beside vector2 weights keeps two. A short2 stream never supplies more than two.
    const int32_t taken = indicesPerVertex < held ? indicesPerVertex : held;
    const uint32_t count = stream.mData.mCount;
    RefCountedArray out = NewVectorArray(count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* element = stream.mData.At(i);
        uint32_t packed = 0;
        // Only the low byte of an index is stored, so indices must be below 256 to keep their
        // value.
        for (int32_t c = 0; c < taken; ++c)
            packed |= uint32_t(uint16_t(Load16(element + 2 * c)) & 0xFF) << (8 * c);
        std::memcpy(out.At(i), &packed, 4);
    }
    Install(stream, out, kTypeUbyte4);
    stream.mUsage = kUsageBlendIndex;
}

// Writes into the stream's present array, so a caller must hold an array that no other mesh
// shares. MergeMeshes calls it on arrays it has just allocated.
void OffsetIntegerStream(RefSlot32& stream, int32_t delta, int64_t first, int64_t end)
{
    RefCountedArray& data = stream.mData;
    // The range is cut to the elements that exist, and a range that ends up empty or reversed
    // changes nothing.
    if (first < 0)
        first = 0;
    if (end > int64_t(data.mCount))
        end = data.mCount;
    if (!data.mData)
        return;
    switch (stream.mType) {
    case kTypeUbyte4:
        // Unsigned arithmetic makes negative deltas work and gives a defined wrap: 5 with delta -1
        // becomes 4, and 250 with delta 10 becomes 4.
        for (int64_t i = first; i < end; ++i)
            for (int c = 0; c < 4; ++c)
                data.At(size_t(i))[c] = uint8_t(uint32_t(data.At(size_t(i))[c]) + uint32_t(delta));
        return;
    case kTypeShort2:
    case kTypeShort4: {
        const int components = stream.mType == kTypeShort2 ? 2 : 4;
        for (int64_t i = first; i < end; ++i)
            for (int c = 0; c < components; ++c) {
                uint16_t value = 0;
                std::memcpy(&value, data.At(size_t(i)) + 2 * c, 2);
                value = uint16_t(uint32_t(value) + uint32_t(delta));
                std::memcpy(data.At(size_t(i)) + 2 * c, &value, 2);
            }
        return;
    }
    default: return;
    }
}
