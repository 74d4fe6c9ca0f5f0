// The joint matrices, the influence merge and the re-rooting of the joint tree.

#include "bake/export/collada/ColladaExporter.h"

#include <cmath>

namespace BakeExport {

namespace {

// The 3x3 minor of m without row r and column c.
double Minor(const Matrix4& m, int r, int c)
{
    // The nine remaining elements are gathered row by row and expanded along the first row, in
    // double to limit rounding loss.
    double a[9];
    int k = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != r && j != c)
                a[k++] = m.m[4 * i + j];
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

double Cofactor(const Matrix4& m, int r, int c)
{
    return ((r + c) % 2 == 0 ? 1.0 : -1.0) * Minor(m, r, c);
}

double Determinant(const Matrix4& m)
{
    double det = 0;
    // Expansion along row 0, whose elements are m.m[0] to m.m[3].
    for (int c = 0; c < 4; ++c)
        det += m.m[c] * Cofactor(m, 0, c);
    return det;
}

} // namespace

float Matrix4Determinant(const Matrix4& m)
{
    return float(Determinant(m));
}

Matrix4 Matrix4Inverse(const Matrix4& m)
{
    const double det = Determinant(m);
    Matrix4 out;
    if (det == 0.0 || !std::isfinite(det))
        return out; // a singular matrix has no inverse: the identity stands in
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[4 * r + c] = float(Cofactor(m, c, r) / det);
    return out;
}

void cColladaExporter::ComputeJointMatrices()
{
    mInverseBind.clear();
    for (const Matrix4& world : mJointWorld)
        mInverseBind.push_back(Matrix4Inverse(world));
    // The inverses are taken from mJointLocal while it still holds world matrices. The loop below
    // overwrites it, so a parent handled earlier would otherwise supply a relative matrix. A
    // second call would make the matrices relative twice.
    mJointWorldInverse.clear();
    for (const Matrix4& world : mJointLocal)
        mJointWorldInverse.push_back(Matrix4Inverse(world));
    for (size_t i = 0; i < mJointLocal.size() && i < mJointParents.size(); ++i)
    {
        const int32_t p = mJointParents[i];
        // A top joint, or one whose parent is out of range, keeps its world matrix.
        if (p >= 0 && size_t(p) < mJointWorldInverse.size())
            Matrix4::Multiply(mJointLocal[i], mJointLocal[i], mJointWorldInverse[size_t(p)]);
    }
}

void cColladaExporter::MergeDuplicateInfluences()
{
    for (size_t r = 0; r < mInfluenceJoints.size() && r < mInfluenceWeights.size(); ++r)
    {
        std::array<int16_t, 4>& j = mInfluenceJoints[r];
        std::array<float, 4>& w = mInfluenceWeights[r];
        // Slots are folded from the last to the first, so a slot that moves down has already been
        // compared with those before it. Joints {5, 5, 5, 7} with weights {0.4, 0.3, 0.2, 0.1} end
        // as {5, 7, -1, -1} with {0.9, 0.1, 0, 0}; the sum of the weights is kept.
        for (int k = 0; k < 3; ++k)
            if (j[3] == j[size_t(k)])
            {
                w[size_t(k)] += w[3];
                j[3] = -1, w[3] = 0;
                break;
            }
        for (int k = 0; k < 2; ++k)
            if (j[2] == j[size_t(k)])
            {
                w[size_t(k)] += w[2];
                j[2] = j[3], w[2] = w[3];
                j[3] = -1, w[3] = 0;
                break;
            }
        if (j[1] == j[0])
        {
            w[0] += w[1];
            j[1] = j[2], w[1] = w[2];
            j[2] = j[3], w[2] = w[3];
            j[3] = -1, w[3] = 0;
        }
    }
}

void cColladaExporter::RerootJoints(int32_t joint)
{
    // Only links on the path to the top change; side branches keep their parents. Parents {-1, 0,
    // 1} re-rooted at joint 2 become {1, 2, -1}. Matrices are untouched, so this must precede
    // ComputeJointMatrices.
    const int32_t count = int32_t(mJointParents.size());
    int32_t previous = -1;
    // At most one step a joint: a loop in the links ends the walk.
    for (int32_t at = joint, steps = 0; at >= 0 && at < count && steps < count; ++steps)
    {
        // The old parent is read before its link is overwritten, or the way up would be lost.
        const int32_t next = mJointParents[size_t(at)];
        mJointParents[size_t(at)] = previous;
        previous = at;
        at = next;
    }
}

} // namespace BakeExport
