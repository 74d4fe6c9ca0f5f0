#pragma once
// Pruning and merging of cMeshData: removing streams, index arrays and parts that a purpose
// does not need, limiting blend weights, and merging several meshes into one whose streams,
// parts, subsets and bones are renumbered consistently. Blend indices hold bone number x 3
// (the row of the bone's matrix in a palette of float4 rows), so a merge offsets them by
// three times the bones placed before.

#include <cstdint>
#include <vector>

class cMeshData;

// Clears each listed stream, drops the parts' references to streams without usage, then
// removes unused streams (and unused index arrays when a reference was dropped).
void RemoveStreams(cMeshData& mesh, int32_t count, const int32_t* streamNumbers);
// Removes the streams of vertex domains (0 to 3, and 14) that no part refers to; streams
// of the other domains always stay. References are renumbered.
void RemoveUnusedStreams(cMeshData& mesh);
// Removes the index arrays no reference of their part uses; slots are renumbered.
void RemoveUnusedIndexArrays(cMeshData& mesh);
// Removes bone, target and animation streams and the skinning and morph streams.
void StripAnimationData(cMeshData& mesh);
// Removes tangent, binormal and their delta streams.
void StripTangentFrames(cMeshData& mesh);
// Keeps at most maxWeights float blend weights per vertex, adding the dropped ones to the
// last kept; 1 or fewer removes the blend-weight streams.
void LimitBlendWeights(cMeshData& mesh, int32_t maxWeights);
// Removes parts that draw nothing (no list entries, and no group covering a position) and
// renumbers the groups; groups of removed parts and empty groups go.
void RemoveEmptyParts(cMeshData& mesh);
// Merges sources into dest (whose own contents, when it has any, are merged first). Streams
// with the same (usage, usage index, type) become one, with the widest of their element
// sizes; parts with the same stream list
// become one, multi-indexed, with 2- or 4-byte indices; subsets, bones and animations of
// each source move up by those of the sources before it. False, with dest unchanged, when
// the merged mesh would not fit 32-bit counts.
bool MergeMeshes(const std::vector<const cMeshData*>& sources, cMeshData& dest);
