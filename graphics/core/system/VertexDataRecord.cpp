/*
 * Validates a vertex-data record once at load and afterwards turns its stored offsets into
 * pointers. The registered FixupVertexData passes the loaded object and its size to
 * ResolveVertexData, which upgrades the earlier layout and checks each present array with Extent.
 * The accessors do no range checks of their own: they rely on a resolved record and on the caller
 * keeping vertex, channel and target indices within the counts.
 */
#include "graphics/core/system/VertexDataRecord.h"

#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"

#include <cstring>

namespace {

// Extent in bytes of the array of word w, from the counts of words; false when the product
// does not fit 64 bits (no object holds it).
bool Extent(const uint32_t* w, int word, uint64_t& extent)
{
    // Widened to 64 bits so that targets + 1 and the rounding of weights cannot wrap. With 100
    // vertices and 3 weights, word 10 needs 4 * 100 * 2 = 800 bytes and word 11 needs 3 * 100 * 4
    // = 1200.
    const uint64_t vertices = w[13], targets = w[12], channels = w[14], weights = w[15];
    uint64_t count = 0, elementBytes = 0;
    switch (word) {
    case 1:
    case 2:
    case 3: count = targets + 1, elementBytes = 16; break;
    case 4: count = 1, elementBytes = 16; break;
    case 5:
    case 6:
    case 7: count = channels, elementBytes = 16; break;
    case 8:
    case 9: count = channels, elementBytes = 4; break;
    case 10: count = weights + (weights & 1), elementBytes = 2; break;
    case 11: count = weights, elementBytes = 4; break;
    default: extent = 0; return true;
    }
    uint64_t elements = 0;
    return !__builtin_mul_overflow(count, vertices, &elements) &&
           !__builtin_mul_overflow(elements, elementBytes, &extent);
}

const uint8_t* At(const VertexDataRecord* r, int word, uint64_t offset)
{
    const uint32_t base = r->words[word];
    return base ? reinterpret_cast<const uint8_t*>(r) + base + offset : nullptr;
}

} // namespace

int ResolveVertexData(VertexDataRecord* record, size_t objectSize)
{
    if (!record || objectSize < sizeof(VertexDataRecord))
        return 0;
    uint32_t w[16];
    // All work happens on this copy, which is stored back only after every check has passed; that
    // is what leaves a refused record unchanged.
    std::memcpy(w, record->words, sizeof w);
    if (w[0] == kVertexDataEarlierLayout) {
        // Thirteen words: the current 1, 2, 4, 5, 6 and 8 to 15.
        uint32_t up[16] = {};
        up[0] = kVertexDataVersion;
        // In the earlier layout word 0 is itself the positions offset, and its value 64 places
        // that array right behind the header. Words 3 and 7 stay 0, so an upgraded record has no
        // tangents and no tangent deltas.
        up[1] = w[0];
        up[2] = w[1];
        up[4] = w[2];
        up[5] = w[3];
        up[6] = w[4];
        for (int k = 8; k < 16; ++k)
            up[k] = w[k - 3];
        std::memcpy(w, up, sizeof w);
    }
    if (w[0] != kVertexDataVersion)
        return 0;
    for (int word = 1; word <= 11; ++word) {
        if (w[word] == 0)
            continue;
        uint64_t extent = 0;
        // The extent is compared with objectSize first so that the subtraction cannot wrap. With
        // objectSize 1064 and an extent of 160, offset 904 is the last one accepted.
        if (w[word] < sizeof(VertexDataRecord) || !Extent(w, word, extent) || extent > objectSize ||
            w[word] > objectSize - extent)
            return 0;
    }
    std::memcpy(record->words, w, sizeof w);
    return 1;
}

int FixupVertexData(void* object, tz::core::ArenaContext* context)
{
    if (!object || !context)
        return 0;
    return ResolveVertexData(static_cast<VertexDataRecord*>(object), context->currentSize);
}

bool RegisterVertexDataType()
{
    tz::core::TypeRecord* r = tz::core::TypeRegistry::FindOrAdd(kVertexDataTypeId);
    if (!r)
        return false;
    // These slots are cleared explicitly, whatever the record held before.
    r->Unfix = nullptr;
    r->Refix = nullptr;
    r->Release = nullptr;
    r->Fixup = FixupVertexData;
    return true;
}

// Counted in 16-bit entries, not bytes: 3 weights give 4. It applies to the blend indices only, as
// the blend weights are packed without the extra entry.
uint32_t GetWeightStride(const VertexDataRecord* r) { return r->words[15] + (r->words[15] & 1); }

const uint16_t* GetBlendIndices(const VertexDataRecord* r, uint32_t v)
{
    return reinterpret_cast<const uint16_t*>(At(r, 10, uint64_t(v) * GetWeightStride(r) * 2));
}

const float* GetBlendWeights(const VertexDataRecord* r, uint32_t v)
{
    return reinterpret_cast<const float*>(At(r, 11, uint64_t(v) * r->words[15] * 4));
}

const uint32_t* GetMorphIndices(const VertexDataRecord* r, uint32_t c)
{
    // Both forms share one layout, so only the base differs. When neither is present, word 9 is 0
    // and the result is null.
    const int word = r->words[8] ? 8 : 9;
    return reinterpret_cast<const uint32_t*>(At(r, word, uint64_t(c) * r->words[13] * 4));
}

const float* GetPositionDeltas(const VertexDataRecord* r, uint32_t c)
{
    return reinterpret_cast<const float*>(At(r, 5, uint64_t(c) * r->words[13] * 16));
}

const float* GetNormalDeltas(const VertexDataRecord* r, uint32_t c)
{
    return reinterpret_cast<const float*>(At(r, 6, uint64_t(c) * r->words[13] * 16));
}

const float* GetTangentDeltas(const VertexDataRecord* r, uint32_t c)
{
    return reinterpret_cast<const float*>(At(r, 7, uint64_t(c) * r->words[13] * 16));
}

const float* GetTargetPositions(const VertexDataRecord* r, int32_t t)
{
    // Widened before adding 1, so the largest t does not overflow. With 100 vertices, t = -1 gives
    // byte 0 and t = 1 gives byte 3200; t must not be below -1.
    return reinterpret_cast<const float*>(At(r, 1, uint64_t(int64_t(t) + 1) * r->words[13] * 16));
}

const float* GetTargetNormals(const VertexDataRecord* r, int32_t t)
{
    return reinterpret_cast<const float*>(At(r, 2, uint64_t(int64_t(t) + 1) * r->words[13] * 16));
}

const float* GetTargetTangents(const VertexDataRecord* r, int32_t t)
{
    return reinterpret_cast<const float*>(At(r, 3, uint64_t(int64_t(t) + 1) * r->words[13] * 16));
}

const float* GetTexCoords(const VertexDataRecord* r) { return reinterpret_cast<const float*>(At(r, 4, 0)); }

bool HasTangents(const VertexDataRecord* r) { return r->words[3] != 0; }
bool HasTexCoords(const VertexDataRecord* r) { return r->words[4] != 0; }
bool HasMorphIndices(const VertexDataRecord* r) { return r->words[8] != 0 || r->words[9] != 0; }
bool IsSkinned(const VertexDataRecord* r) { return r->words[10] != 0 && r->words[11] != 0; }
