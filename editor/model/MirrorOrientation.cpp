#include "editor/model/MirrorOrientation.h"

#include "graphics/core/maths/Matrix.h"

Matrix3& MirrorOrientation(Matrix3& out, const Matrix3& m, bool negateZ)
{
    const int component = negateZ ? 2 : 0;
    float up[3] = {m.m[3], m.m[4], m.m[5]};
    float forward[3] = {m.m[6], m.m[7], m.m[8]};
    up[component] = -up[component];
    forward[component] = -forward[component];
    // Row 1 = up, row 0 = up x forward, row 2 = row 0 x row 1, each normalised.
    return Matrix3FromLookAt(out, up, forward);
}
