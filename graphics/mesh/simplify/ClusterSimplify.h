#pragma once
// Simplification by vertex clustering: every position is snapped to a cell of an integer
// grid (spacing 1 / scale), the vertices of one cell become one vertex at their mean
// position, and the triangles that collapse are removed. Region settings (per bone, through
// the region stream) scale the grid and keep bones, regions and normal octants apart.
//
// Streams read (the bone and normal streams only when they hold one element per position):
//   position  usage 1, index 0, vector3, position domain: without it nothing happens
//   bone      usage 9 (blend index), index 0, short4 (first component, signed) else ubyte4
//             (first byte): bone number = first blend index / 3
//   region    usage 24, index 0, int32: region number of each bone (only with a table); a
//             number outside the table, or a bone past the stream, uses the default region
//   ranges    usage 25, index 0, int32: boundaries b0, b1, ...; vertices [b_j, b_j+1) are
//             range j and never share a cell with another range (range numbers count modulo
//             32); vertices outside every range stay in cluster 0
//   normal    usage 2, index 0, vector3 and ubyte4: the octant (sign bits x, y, z; bit 7 of
//             bytes 0..2) of each stream that exists, masked by the region's normalMask
// Rounded coordinates share their high bits with the codes: they stay below 2^24.

#include <cstdint>
#include <span>

class cMeshData;

struct ClusterRegion
{
    float scale = 1.0f;         // multiplies the caller's scale
    uint8_t separateBones = 1;  // non-zero: vertices of different bones never share a cell
    uint8_t regionCode = 0;     // vertices of regions with different codes never share a cell
    uint8_t normalMask = 0;     // bits 0..2: normal signs (x, y, z) that keep vertices apart
};

// The region used without a table; with one, its entry 0 is the default.
inline constexpr ClusterRegion kDefaultClusterRegion{};

// Clusters, drops the collapsed triangles (joining attributes along collapsed edges), welds
// and compacts. A mesh without parts is left alone. The flag is not used. Yields between
// the steps.
void SimplifyByClustering(cMeshData& mesh, float scale, uint32_t flag, std::span<const ClusterRegion> regions = {});

// The clustering step: the position stream becomes one mean position per cluster and each
// part that uses it gets an index array of cluster numbers. With mode not 0 a second array
// names the vertex that opened each cluster, and the part's other references that shared
// the old position array move to it (those of the position domain; every one with mode 2).
// A range list that covers no vertex leaves the mesh unchanged.
void ClusterVertices(cMeshData& mesh, float scale, int32_t mode, std::span<const ClusterRegion> regions = {});
