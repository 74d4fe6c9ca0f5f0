#pragma once
// Small drawing helpers shared by the effects renderer and the effect components: a
// table-based sine and cosine, the empty box and box moves, vector helpers, the 4-byte unit
// vector packing and the sort key of a particle set.

#include <cstdint>

class Transform;
struct Matrix3;

namespace Plexa {

inline constexpr float kEmptyBoxValue = 3.402823e38f;

// Sine and cosine from a 16-entry table with a second-order correction.
void FastSinCos(float x, float& sine, float& cosine);

// min = (3.402823e38, ...), max = the negated values.
void MakeEmptyBox(float box[6]);
// A box is empty while its minimum x is either of the empty values.
bool IsEmptyBox(const float box[6]);
void MaxVector3(float dst[3], const float a[3], const float b[3]);
void AbsMatrix3(const Matrix3& src, Matrix3& dst);
// round(component x 127) + 127 for x, y, z of the normalised vector, then w.
uint32_t PackUnitVector(const float v[3], float w);
// point x rotation when the transform has its rotation flag; else unchanged.
void RotatePointByTransform(const Transform& transform, float point[3]);
// Moves a box by a transform; an empty box stays empty.
void TransformBoxByTransform(float box[6], const Transform& transform);
// The layer sort key of priority p (-8 to 7), squared distance d2 and sort offset o.
uint32_t ParticleSortKey(int32_t priority, float distanceSquared, float sortOffset);

} // namespace Plexa
