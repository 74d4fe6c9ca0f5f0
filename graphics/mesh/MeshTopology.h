#pragma once
// Topology operations that bring a cMeshData into the canonical form the model and bake
// code wants: indexed triangle lists, each part's list ordered by (primitive type, subset),
// subsets merged by material, equal vertices welded, parts multi-indexed (one index array
// per stream) or expanded back to plain vertices. They work in place and replace every
// array they rewrite, so meshes sharing the old blocks are unaffected. Welding and
// compaction yield the processor between phases (MeshYield).
//
// Index lists the operations write are 2 or 4 bytes wide (4 when the numbers they hold
// pass 65,535): a 1- or 3-byte list that an operation renumbers is rewritten at 2 or 4.

#include <cstdint>

class cMeshData;
struct MeshPart;

// Every triangle strip, fan and quad list becomes an indexed triangle list (4-byte entries);
// other primitive types become type 0 and are removed when an empty group was met too. A
// part whose groups are all lists is rebuilt only with force and no main list. True when
// some part was rebuilt. A partial quad at the end of a quad list is dropped.
bool ConvertToTriangleLists(cMeshData& mesh, bool force);
// Reorders each part's index list by primitive type (0..9), then subset, and rebuilds the
// groups: all list groups of one part, type and subset become one; other types keep one
// group each. Groups of other types or of subsets beyond the subset count are dropped.
void SortPrimitiveGroups(cMeshData& mesh);
// Gives subsets with the same (material, subset id) one number, in order of first use,
// and shrinks every subset-domain stream to match. The new subset count, or -1 without a
// "materialID" stream.
int32_t MergeSubsetsByMaterial(cMeshData& mesh);
// Welds the vertices of every multi-indexed part that agree in every index array.
void WeldVertices(cMeshData& mesh);
// Gives every part without index arrays one index array shared by all its streams.
void ToMultiIndexed(cMeshData& mesh);
// Makes every index position of a part its own vertex.
void ExpandPart(MeshPart& part);
// Drops vertices no index refers to and numbers the rest in order of first use.
void CompactVertices(cMeshData& mesh);
// Whether vertices a and b agree in every index array.
bool SameVertex(const MeshPart& part, uint32_t a, uint32_t b);
