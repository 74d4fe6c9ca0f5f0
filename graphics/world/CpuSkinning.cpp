/*
 * Skins mesh vertices by blending palette matrices and transforming positions, normals and
 * tangents with the result. The entry point picks a kernel from the index type and normal size;
 * all kernels share one template, whose parameters say how influences and directions are stored.
 * The template first checks the streams and settles how many influences to use, then for each
 * vertex builds the blend, writes the position, and handles the directions whose input and output
 * streams are both usable.
 */
#include "graphics/world/CpuSkinning.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/render/MeshData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A blended 3x4 matrix: rows r0, r1, r2 of 4 floats.
struct Blend
{
    // Starts at zero because Add accumulates; the weights are used as given and not rescaled to
    // sum to 1.
    float r[12] = {};

    // Adds w times the matrix at register index, when it lies inside the palette.
    void Add(const SkinPaletteView& palette, uint32_t index, float w)
    {
        // The 64-bit sum keeps an index near the 32-bit limit from wrapping. With 6 registers,
        // index 3 passes (3 + 3 = 6) and index 4 is refused.
        if (static_cast<uint64_t>(index) + 3 > palette.registerCount)
            return;
        const float* m = palette.registers + 4 * static_cast<size_t>(index);
        for (int k = 0; k < 12; ++k)
            r[k] += w * m[k];
    }
    void Point(float out[3], const float p[3]) const
    {
        for (int k = 0; k < 3; ++k)
            out[k] = r[4 * k] * p[0] + r[4 * k + 1] * p[1] + r[4 * k + 2] * p[2] + r[4 * k + 3];
    }
    // The direction transformed, corrected per axis by g, renormalised.
    void Direction(float out[3], const float n[3], const float g[3]) const
    {
        float v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = (r[4 * k] * n[0] + r[4 * k + 1] * n[1] + r[4 * k + 2] * n[2]) * g[k];
        // The small constant avoids a division by zero, so a zero vector stays zero.
        const float s = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 0.00000001f);
        for (int k = 0; k < 3; ++k)
            out[k] = v[k] * s;
    }
    // Inverse squared lengths of the transformed axes (columns of the 3x3 part).
    void Correction(float g[3]) const
    {
        // For a scale of 2 along an axis the squared length is 4 and g is 0.25, so a normal
        // component doubled by the matrix ends at half its size, the inverse scale that normals
        // need.
        for (int k = 0; k < 3; ++k)
            g[k] = 1.0f / (r[k] * r[k] + r[4 + k] * r[4 + k] + r[8 + k] * r[8 + k]);
    }
};

void ReadFloats(float* out, const uint8_t* p, int n) { std::memcpy(out, p, 4 * static_cast<size_t>(n)); }

// Normals and tangents stored as 3 floats.
struct FloatDirections
{
    static constexpr uint16_t kSize = 12;
    static void Read(float n[3], const uint8_t* p) { ReadFloats(n, p, 3); }
    static void Write(uint8_t* p, const float n[3]) { std::memcpy(p, n, 12); }
};

// Normals and tangents packed in 4 bytes.
struct PackedDirections
{
    static constexpr uint16_t kSize = 4;
    static void Read(float n[3], const uint8_t* p)
    {
        // Byte 0 reads as -1, 127 as 0 and 254 as 1.
        for (int k = 0; k < 3; ++k)
            n[k] = p[k] / 127.0f - 1.0f;
    }
    static void Write(uint8_t* p, const float n[3])
    {
        // The cast truncates toward zero before the offset is added: -0.5 gives -63.5, then -63,
        // and is stored as 64.
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<uint8_t>(static_cast<int32_t>(n[k] * 127.0f) + 127);
        p[3] = 0;
    }
};

// Byte indices and byte weights.
struct ByteInfluences
{
    static uint32_t Index(const uint8_t* p, uint32_t j) { return p[j]; }
    static float Weight(const uint8_t* p, uint32_t j) { return p[j] / 255.0f; }
    // The four weight bytes are one element, so the size does not depend on the influence count.
    static constexpr uint16_t WeightSize(uint32_t) { return 4; }
};

// Unsigned 16-bit indices and float weights.
struct ShortInfluences
{
    static uint32_t Index(const uint8_t* p, uint32_t j)
    {
        uint16_t v;
        // Copied bytewise, so the stream need not be aligned for 16-bit reads.
        std::memcpy(&v, p + 2 * j, 2);
        return v;
    }
    static float Weight(const uint8_t* p, uint32_t j)
    {
        float v;
        std::memcpy(&v, p + 4 * j, 4);
        return v;
    }
    static uint16_t WeightSize(uint32_t count) { return static_cast<uint16_t>(4 * count); }
};

bool Holds(const StreamView& v, uint32_t n, uint16_t size)
{
    // Checks the element size as well as the stride, so reading size bytes at any of the first n
    // elements stays within its element.
    return v.Present() && v.count >= n && v.elementSize >= size && v.stride >= size;
}

// Byte weights: the number of lanes up to the highest lane any vertex uses.
uint32_t UsedByteLanes(const StreamView& weights, uint32_t n)
{
    uint8_t used[4] = {};
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* w = weights.At(i);
        for (int j = 0; j < 4; ++j)
            used[j] |= w[j];
    }
    uint32_t count = 0;
    // Counts up to the highest used lane and not the number of used lanes: if lanes 0 and 2 carry
    // weight the result is 3, since lane 1 lies between them.
    for (uint32_t j = 0; j < 4; ++j)
        if (used[j])
            count = j + 1;
    return count;
}

template <typename Influences, typename Directions>
int32_t Skin(const SkinStreams& s, uint32_t count, uint32_t indexLanes, bool byteWeights,
             const SkinPaletteView& palette, bool correction)
{
    const uint32_t n = s.positionIn.count;
    const uint16_t indexSize = static_cast<uint16_t>(byteWeights ? 4 : 2 * indexLanes);
    // Positions and indices are required; if one is missing or too short, nothing is written and
    // the result is still 0.
    if (!Holds(s.positionIn, n, 12) || !Holds(s.positionOut, n, 12) || !Holds(s.indices, n, indexSize))
        return 0;
    // Keeps the lane loop inside the index element, whatever influence count the caller asks for.
    count = std::min(count, indexLanes);
    bool blending = count > 1 && s.weights.Present();
    // Weights too short for the count do not stop the skinning; each vertex then follows its first
    // index alone.
    if (blending && !Holds(s.weights, n, Influences::WeightSize(count)))
        blending = false;
    // The first vertex's fourth weight serves as a cheap hint before scanning the whole stream. If
    // no vertex uses lanes 2 and 3 the count drops to 2; if lane 0 alone is used, blending is
    // switched off.
    if (blending && byteWeights && count == 4 && s.weights.At(0)[3] == 0) {
        count = UsedByteLanes(s.weights, n);
        blending = count >= 2;
    }
    const bool normals = Holds(s.normalIn, n, Directions::kSize) && Holds(s.normalOut, n, Directions::kSize);
    const bool tangents = Holds(s.tangentIn, n, Directions::kSize) && Holds(s.tangentOut, n, Directions::kSize);
    correction = correction && (s.normalOut.Present() || s.tangentOut.Present());
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* index = s.indices.At(i);
        Blend m;
        if (blending) {
            const uint8_t* weight = s.weights.At(i);
            for (uint32_t j = 0; j < count; ++j)
                m.Add(palette, Influences::Index(index, j), Influences::Weight(weight, j));
        } else {
            // Without blending the first index counts fully and any stored weight is ignored.
            m.Add(palette, Influences::Index(index, 0), 1.0f);
        }
        float p[3], out[3];
        ReadFloats(p, s.positionIn.At(i), 3);
        m.Point(out, p);
        std::memcpy(s.positionOut.At(i), out, 12);
        if (!normals && !tangents)
            continue;
        // Factors of 1 leave the directions uncorrected when the correction is off.
        float g[3] = {1, 1, 1};
        if (correction)
            m.Correction(g);
        if (normals) {
            // The buffers p and out are reused here, which is fine because the position has
            // already been written.
            Directions::Read(p, s.normalIn.At(i));
            m.Direction(out, p, g);
            Directions::Write(s.normalOut.At(i), out);
        }
        if (tangents) {
            Directions::Read(p, s.tangentIn.At(i));
            m.Direction(out, p, g);
            Directions::Write(s.tangentOut.At(i), out);
        }
    }
    return 0;
}

} // namespace

int32_t SkinVerticesByte4Packed(const SkinStreams& s, uint32_t influences, const SkinPaletteView& palette,
                                bool correction)
{
    return Skin<ByteInfluences, PackedDirections>(s, influences, 4, true, palette, correction);
}

int32_t SkinVerticesByte4(const SkinStreams& s, uint32_t influences, const SkinPaletteView& palette, bool correction)
{
    return Skin<ByteInfluences, FloatDirections>(s, influences, 4, true, palette, correction);
}

int32_t SkinVerticesShort(const SkinStreams& s, uint32_t influences, const SkinPaletteView& palette, bool correction)
{
    // Four 16-bit indices take 8 bytes; a smaller element is read as two.
    const uint32_t lanes = s.indices.elementSize >= 8 ? 4 : 2;
    return Skin<ShortInfluences, FloatDirections>(s, influences, lanes, false, palette, correction);
}

int32_t SkinMeshOnCpu(uint32_t influences, int32_t indexType, const SkinStreams& streams,
                      const SkinPaletteView& palette)
{
    // Preset to true because the property may be absent.
    bool correction = true;
    cPropertyList::GetBool(&AppPropertyList(), kPropSkinNormalCorrection, correction);
    switch (indexType) {
    case kTypeUbyte4:
        // The input normal alone decides this, so a ubyte4 mesh without normals takes the float
        // kernel even if it has tangents.
        if (streams.normalIn.Present() && streams.normalIn.elementSize == 4)
            return SkinVerticesByte4Packed(streams, influences, palette, correction);
        return SkinVerticesByte4(streams, influences, palette, correction);
    case kTypeShort2:
    case kTypeShort4:
        return SkinVerticesShort(streams, influences, palette, correction);
    default:
        return indexType;
    }
}
