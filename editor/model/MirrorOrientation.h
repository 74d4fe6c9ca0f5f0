#pragma once
// The orientation of a part mirrored across the plane x = 0 (or z = 0), kept a proper rotation:
// rows 1 and 2 with the mirrored component negated, then an orthonormal basis rebuilt on them.

struct Matrix3;

// out may be m.
Matrix3& MirrorOrientation(Matrix3& out, const Matrix3& m, bool negateZ = false);
