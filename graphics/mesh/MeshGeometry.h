#pragma once
// Geometry operations on a mesh's float streams: move a mesh by a Transform, measure its
// bounds, generate tangents, blend morph targets and make a skinned copy on the processor.
// Boxes are {min x, min y, min z, max x, max y, max z}; a box whose min x exceeds its max x
// is empty.

#include <cstdint>

class cMeshData;
class Transform;
struct Matrix4;
struct SkinPaletteView;

// Positions (vector3 and vector4) as points; with a rotation, normals and tangents rotated;
// with a rotation or a scale, position and normal deltas rotated and scaled. Changed
// arrays are copied first, so meshes sharing them keep theirs. Nothing for the identity.
void TransformMesh(const Transform& transform, cMeshData& mesh);

// Grows box by the first (position, index 0, vector3) stream, then by (r, 0, 0) and
// (-r, 0, 0) with r the largest distance of a position from the z axis.
void ExtendBoundsByMesh(const cMeshData& mesh, float box[6]);

// out[0..2] tangent, out[3..5] left as passed, out[6..8] face normal (e1 x e2). A
// determinant of the texture mapping at or below 1e-6 (mirrored or degenerate) gives the
// tangent (1, 0, 0).
void TriangleTangentBasis(const float p0[3], const float p1[3], const float p2[3], const float uv0[2],
                          const float uv1[2], const float uv2[2], float out[9]);

// Tangents per normal element from the triangle lists of the parts that use the position,
// normal and texture-coordinate streams, made orthogonal to the normals. False (mesh
// unchanged) without one of those streams.
bool GenerateTangents(cMeshData& mesh);

// dest's base stream = source's, plus the weighted deltas: dense (indexStream < 0, delta
// stream k weighted by weights[k]) or indexed (each delta row j weighted by the weight its
// int32 index row names; rows naming no weight contribute nothing). Delta streams follow
// deltaStream while their usage is deltaUsage.
void ApplyMorphDeltas(const cMeshData& source, cMeshData& dest, int32_t baseStream, int32_t indexStream,
                      int32_t deltaStream, int32_t deltaUsage, const float* weights, int32_t weightCount);

// dest = source's positions, normals and tangents with the morph targets blended in (dest is
// made a copy of source on first use), normals and tangents renormalised.
void MorphMesh(int32_t weightCount, const float* weights, const cMeshData& source, cMeshData& dest);

// dest's positions, normals and tangents = source's skinned by the palette (dest is made a
// copy of source on first use). False without positions or blend indices.
bool SkinMesh(const SkinPaletteView& palette, const cMeshData& source, cMeshData& dest);

// A 3x4 matrix (rows of four, translation in the fourth column) as a Transform: rotation the
// orthonormalised transpose, scale the length of the second column.
void TransformFromMatrix34(const float matrix[12], Transform& transform);
// The same matrix as a row-vector Matrix4.
void Matrix34ToMatrix4(const float matrix[12], Matrix4& out);
