#pragma once
// Clean-up steps of a cMeshData for the simplifiers and the atlas builder, on the
// multi-indexed form (every part reaches each stream through an index array of its own):
// equal values are stored once, so vertices that merely share a position are one point,
// and triangles that collapsed are removed. They run on job threads and yield the
// processor (MeshYield) at fixed points.
//
// The position stream is the first stream of usage "position", usage index 0, type
// "vector3". Positions are equal when their floats compare equal (+0 and -0 are one, NaN
// never matches); other streams weld byte for byte. Rewritten index arrays keep their
// width, except that 1- and 3-byte arrays are written 2 or 4 bytes wide.

#include <cstdint>

class cMeshData;

// Merges equal positions of the position stream (which must be of the position domain).
void WeldPositions(cMeshData& mesh);
// Merges byte-identical elements of stream s; the first occurrences keep their order.
void WeldStream(cMeshData& mesh, int32_t s);
// WeldStream on every stream of the position, surface and material domains (in that
// order), then removes index arrays nothing uses.
void WeldStreams(cMeshData& mesh);
// Removes the triangles two of whose corners have the same position index, fixes the
// groups, and removes parts left empty.
void DropDegenerateTriangles(cMeshData& mesh);
// The same; where a triangle collapsed along one edge, the attribute values (texture
// coordinates, else material, normal or surface data) at the two ends of that edge become
// one value.
void DropDegenerateTrianglesJoinAttributes(cMeshData& mesh);

// The hash of a position: each coordinate folded to an integer by adding 192.0f and taking
// the sum's bits minus those of 192.0f, then FNV-1 over the three integers, little-endian.
uint32_t PositionHash(float x, float y, float z);
