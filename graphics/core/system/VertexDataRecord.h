#pragma once
// The vertex-data record (object type 0x200AF) of model arenas: a model's base vertices,
// skinning data and morph targets or channels in fixed arrays after a header of sixteen
// 32-bit words. Words 1 to 11 are byte offsets from the record (0: absent) and stay so
// after loading; the accessors return record + offset. Loading upgrades the earlier
// 13-word layout (word 0 = 64) and refuses a record whose arrays do not lie inside it.
//
// Words: 0 version (1); 1 positions (16 bytes per vertex, base then each morph target);
// 2 normals and 3 tangents (same layout); 4 texture coordinates (16 bytes per vertex);
// 5, 6, 7 position, normal and tangent deltas (per channel vertexCount 16-byte elements);
// 8, 9 per-channel vertex indices (first and second form, vertexCount 32-bit entries per
// channel; the second is used when the first is absent); 10 blend indices (16-bit, per
// vertex weightsPerVertex rounded up to even); 11 blend weights (floats); 12 targetCount;
// 13 vertexCount; 14 channelCount; 15 weightsPerVertex.

#include <cstddef>
#include <cstdint>

namespace tz::core {
struct ArenaContext;
}

inline constexpr uint32_t kVertexDataTypeId = 0x200AF;
inline constexpr uint32_t kVertexDataVersion = 1;
inline constexpr uint32_t kVertexDataEarlierLayout = 64;

struct VertexDataRecord
{
    uint32_t words[16];

    uint32_t Version() const { return words[0]; }
    uint32_t TargetCount() const { return words[12]; }
    uint32_t VertexCount() const { return words[13]; }
    uint32_t ChannelCount() const { return words[14]; }
    uint32_t WeightsPerVertex() const { return words[15]; }
};
static_assert(sizeof(VertexDataRecord) == 64);

// Upgrades an earlier-layout record to the current one and checks every present array
// (offset past the header, offset plus extent inside objectSize bytes). 1 when the record
// is current and sound; 0, with the record unchanged, otherwise.
int ResolveVertexData(VertexDataRecord* record, size_t objectSize);
// The post-load callback of the type: ResolveVertexData over the entry being loaded.
int FixupVertexData(void* object, tz::core::ArenaContext* context);
// Registers the type 0x200AF with FixupVertexData as its post-load callback and no other
// callbacks. False when the registry has no room.
bool RegisterVertexDataType();

// Accessors of a resolved record (null for an absent array).
uint32_t GetWeightStride(const VertexDataRecord* r);
const uint16_t* GetBlendIndices(const VertexDataRecord* r, uint32_t vertex);
const float* GetBlendWeights(const VertexDataRecord* r, uint32_t vertex);
const uint32_t* GetMorphIndices(const VertexDataRecord* r, uint32_t channel);
const float* GetPositionDeltas(const VertexDataRecord* r, uint32_t channel);
const float* GetNormalDeltas(const VertexDataRecord* r, uint32_t channel);
const float* GetTangentDeltas(const VertexDataRecord* r, uint32_t channel);
// Target t's block (t = -1: the base block).
const float* GetTargetPositions(const VertexDataRecord* r, int32_t target);
const float* GetTargetNormals(const VertexDataRecord* r, int32_t target);
const float* GetTargetTangents(const VertexDataRecord* r, int32_t target);
const float* GetTexCoords(const VertexDataRecord* r);
bool HasTangents(const VertexDataRecord* r);
bool HasTexCoords(const VertexDataRecord* r);
bool HasMorphIndices(const VertexDataRecord* r);
bool IsSkinned(const VertexDataRecord* r);
