#pragma once
// Whole-stream conversions of a cMeshData. Unpacking turns byte and 16-bit streams into
// floats for geometry work; packing turns float normals, tangents, blend weights and blend
// indices into 4-byte forms for the vertex buffers. Every conversion builds a new
// RefCountedVector and points the stream at it, so meshes sharing the old block keep it.
//
// Packing clamps: normal and tangent components to [-1, 1], weights to [0, 1], NaN as 0;
// in-range values pack as trunc(v x 127) + 127 and trunc(w x 255). The first of four
// weights is implied: byte 0 = 255 - bytes 1..3, or 0 when they add up to more.

#include <cstdint>

class cMeshData;
struct RefSlot32;

// Converts a stream of type 7, 8, 9, 10, 11 or 12 to floats; other types are left as they are.
void UnpackStream(RefSlot32& stream);
// UnpackStream for each listed stream position (positions out of range are skipped).
void UnpackStreams(cMeshData& mesh, int32_t count, const int32_t* streamNumbers);
// UnpackStream for every normal, tangent, texture-coordinate and blend-weight stream.
void UnpackStandardStreams(cMeshData& mesh);

// Whether the first normal or tangent stream has float type 3 or 4, the first blend-weight
// stream float type 1..4, or the first blend-index stream type 8 or 9.
bool NeedsPacking(const cMeshData& mesh);
// Packs the first blend-weight stream (float types) into "ubyte4N", then the first
// blend-index stream ("short2" or "short4") into "ubyte4".
void PackBlendData(cMeshData& mesh);
// Packs the first stream of usage when its type is 3 or 4 into "ubyte4".
void PackNormal(cMeshData& mesh, int32_t usage);
// PackNormal for tangents, then normals.
void PackNormals(cMeshData& mesh);

// Adds delta to every component of elements first..end-1 of a stream of type 7 (bytes,
// wrapping), 8 or 9 (16-bit values, wrapping); other types are left as they are.
void OffsetIntegerStream(RefSlot32& stream, int32_t delta, int64_t first, int64_t end);
