#pragma once
// Merging duplicate vertices of an interleaved vertex array that a 16-bit index list uses.
//
// The format text is letter-digit pairs ("F3", "F3U1F2"); each pair covers digit 32-bit words
// of a vertex, so the vertex size in words is the sum of the digits. 'F' words compare as
// floats (+0.0 equals -0.0, a NaN equals nothing, itself included); every other letter
// compares the bit patterns.
//
// Kept vertices come in the order in which the index list first uses them; each group of
// equal vertices becomes its first-used member; unused vertices go; the index list keeps its
// length and order. The vertex array past the new count keeps its old contents.
//
// A vertex with a NaN in an 'F' word equals nothing, so each use of it keeps a new copy, as
// far as the caller's array has room beyond the distinct indices; past that a repeated index
// takes the copy its first use made, so the kept vertices always fit the array.
//
// Limits are the caller's: every index below the vertex count, at most 65,536 kept vertices.
// Not re-entrant: the weld table is process-wide (its buckets survive between calls).

#include <cstdint>

// Rewrites vertices and indices in place and sets vertexCount to the number kept. A format
// that is not whole letter-digit pairs (or null) changes nothing; indexCount <= 0 keeps no
// vertex.
void WeldVertices(const char* format, void* vertices, uint32_t& vertexCount, uint16_t* indices, int32_t indexCount);
