#pragma once
// Small maths of the spine chain: turning a rotation into its turn about one axis, the part
// radius of a size value and the damping ramp.

#include "graphics/core/maths/Matrix.h"

#include <cstdint>

// Reduces a rotation to its turn about one model axis (0 x, 1 y, 2 z): the axis row becomes the
// unit axis, the axis component of the next row is cleared (and the row normalised), and the
// third row is rebuilt as their cross product. A matrix whose axis row is nearly perpendicular
// to the axis (dot below 1e-6), or whose next row lies along it, becomes the identity.
Matrix3 KeepRotationAboutAxis(const Matrix3& matrix, int32_t axis);

// The matrix turned about x by an angle in radians: the first row kept, the second
// cos a x M1 + sin a x M2, the third cos a x M2 - sin a x M1.
Matrix3 RotateAboutX(const Matrix3& matrix, float angle);

// The radius of a part of a size value: max(0.04, size x 0.22453699).
float GetPartRadius(float size);

// (1 - cos(|n| pi / length)) / 2 while |n| < length, else 1.
float CosineRamp(int32_t n, int32_t length);
