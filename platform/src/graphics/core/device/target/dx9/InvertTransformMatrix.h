#pragma once
// Inverse of a transform matrix (4x4 floats in rows, translation in row 3) by its kind:
// bit 0x4 the identity (copied unchanged), kind & 3 == 3 rigid (transposed rotation and
// translation -(t.r0, t.r1, t.r2)), any other kind the general affine inverse.

#include <cstdint>

namespace tz::graphics {

inline constexpr uint32_t kMatrixIdentity = 4;
inline constexpr uint32_t kMatrixRigid = 3;

// out and in are 16 floats each; out may not be in. Returns out.
float* InvertTransformMatrix(float* out, const float* in, uint32_t kind);
// The general affine inverse: the upper 3x3 through its adjugate divided by the
// determinant (by 1 when its magnitude is at most 1.1920929e-7), the fourth row -t times
// the inverted 3x3 and the fourth column (0, 0, 0, 1).
void InvertAffine(float* out, const float* in);
void InvertRigid(float* out, const float* in);

} // namespace tz::graphics
