/*
 * Turns brush stamps into textured triangles cut from the skin mesh. AppendStamp stores a stamp as
 * a flat projection with packed colours; BuildStamp then spreads from the stamp's triangle to its
 * neighbours, appending the vertices of triangles that may touch the brush square and the batches
 * that draw them. Vertices and batches of successive stamps pile up in the same arrays until
 * Clear. Brush coordinates run from 0 to 1 across the stamp, and everything outside that square is
 * what the spread tries to leave out.
 */
#include "skinner/paint/PaintStampMesh.h"

#include "skinner/SkinMesh.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace Skinner {

namespace {

constexpr float kHalfPi = 1.5707964f;
// In degrees the weight is (72 - angle) / 27: about 2.67 when facing the stamp straight on, 1 at
// 45, 0 at 72 and negative beyond. It is not clamped here.
const float kFacingFull = 0.8f * kHalfPi; // where the weight reaches 0
const float kFacingRamp = 0.3f * kHalfPi; // width of the ramp

// The maximum over the unit square of the edge function of (ua, va) -> (ub, vb) is above 0.
bool EdgeMayCover(float ua, float va, float ub, float vb)
{
    // The edge function is positive to the left of the edge. Its value at (0, 0) plus the positive
    // slopes gives its maximum over the square. An edge from (2, 1) down to (2, 0) gives -2 + 1 =
    // -1, so the square lies wholly outside it.
    const float e00 = (vb - va) * ua + (ua - ub) * va;
    return e00 + std::max(0.0f, -(vb - va)) + std::max(0.0f, -(ua - ub)) > 0.0f;
}

} // namespace

float FastAcos(float x)
{
    // Rounding can push the dot product of two unit vectors slightly past 1; without these limits
    // the square root would get a negative number.
    if (x >= 1.0f)
        return 0.0f;
    if (x <= -1.0f)
        return 3.1415927f;
    if (x < 0.0f)
        return 3.1415927f - FastAcos(-x);
    // A cubic fit used for 0 to 1 only; negative values are mirrored above.
    return std::sqrt(1.0f - x) * (kHalfPi - 0.21330099f * x + 0.07798048f * x * x - 0.02164095f * x * x * x);
}

float FacingWeight(const float n[3], const float stampNormal[3])
{
    return (kFacingFull - FastAcos(Vector3Dot(n, stampNormal))) / kFacingRamp;
}

cPaintStampMesh::cPaintStampMesh() = default;

void cPaintStampMesh::AppendStamp(const PaintBrush& brush, const PaintBrushTextures& textures, int32_t triangle,
                                  const float p[3], const float n[3], const float tu[3], const float tv[3])
{
    // Written as negated comparisons so that a NaN size or aspect is turned away too.
    if (!(brush.mSize > 0.0f) || !(brush.mAspect > 0.0f) || triangle < 0)
        return;
    PaintStamp stamp;
    stamp.mTriangle = triangle;
    std::copy(n, n + 3, stamp.mNormal);
    brush.Orient(n, tu, tv, stamp.mUAxis, stamp.mVAxis);
    // Chosen so that the stamp point lands in the middle of the brush: its own projection cancels
    // out and leaves 0.5. A brush offset of 0.1 moves it to 0.4.
    stamp.mUOffset = 0.5f - Vector3Dot(p, stamp.mUAxis) - brush.mOffsetU;
    stamp.mVOffset = 0.5f - Vector3Dot(p, stamp.mVAxis) - brush.mOffsetV;
    stamp.mTextures = textures;
    auto pack = [](float a, float r, float g, float b) {
        return PackChannel(a) << 24 | PackChannel(r) << 16 | PackChannel(g) << 8 | PackChannel(b);
    };
    stamp.mColour0 = pack(brush.mDiffuseAlpha * brush.mIntensity, brush.mDiffuse[0], brush.mDiffuse[1],
                          brush.mDiffuse[2]);
    // The channels carry bump alpha, specular scale, specular alpha and bump scale, from high to
    // low. Intensity scales the alphas but not the two scales.
    stamp.mColour1 = pack(brush.mBumpAlpha * brush.mIntensity, brush.mSpecularScale,
                          brush.mSpecularAlpha * brush.mIntensity, brush.mBumpScale);
    stamp.mDiffuseBlend = uint8_t(brush.mDiffuseBlend);
    stamp.mSpecularBlend = uint8_t(brush.mSpecularBlend);
    stamp.mBumpBlend = uint8_t(brush.mBumpBlend);
    stamp.mTintMode = uint8_t(brush.mTintMode);
    mStamps.push_back(stamp);
}

void cPaintStampMesh::BuildStamp(const cSkinMesh& mesh, const PaintStamp& stamp)
{
    const int32_t triangles = mesh.TriangleCount();
    if (stamp.mTriangle < 0 || stamp.mTriangle >= triangles)
        return;
    // Without a twin for every corner the spread cannot leave the first triangle.
    const bool twins = mesh.mCornerTwin.size() >= mesh.mCornerPosition.size();
    PaintBatch batch;
    batch.mFirst = int32_t(mVertices.size());
    batch.mDiffuseBlend = stamp.mDiffuseBlend;
    batch.mSpecularBlend = stamp.mSpecularBlend;
    batch.mBumpBlend = stamp.mBumpBlend;
    batch.mTintMode = stamp.mTintMode;
    batch.mTextures = stamp.mTextures;
    // Remembered as an index, since adding batches can move the array.
    const size_t batchIndex = mBatches.size();
    mBatches.push_back(batch);

    mVisited.assign(size_t(triangles), 0);
    mStack.clear();
    mStack.push_back({3 * stamp.mTriangle, -1, -1});
    // A triangle is marked when it is put on the stack, so it is looked at once per stamp at most,
    // even if several neighbours lead to it.
    mVisited[size_t(stamp.mTriangle)] = 1;
    bool seed = true;

    auto corner = [&](int32_t c) {
        PaintVertex v{};
        const int32_t uv = mesh.mCornerUv.size() > size_t(c) ? mesh.mCornerUv[size_t(c)] : -1;
        if (uv >= 0 && size_t(uv) < mesh.mUvs.size())
            v.mU = mesh.mUvs[size_t(uv)].x, v.mV = mesh.mUvs[size_t(uv)].y;
        const uint32_t position = mesh.mCornerPosition[size_t(c)];
        float pos[3] = {0, 0, 0};
        if (position < mesh.mPositions.size())
            pos[0] = mesh.mPositions[position].x, pos[1] = mesh.mPositions[position].y,
            pos[2] = mesh.mPositions[position].z;
        v.mBrushU = Vector3Dot(pos, stamp.mUAxis) + stamp.mUOffset;
        v.mBrushV = Vector3Dot(pos, stamp.mVAxis) + stamp.mVOffset;
        v.mColour0 = stamp.mColour0;
        v.mColour1 = stamp.mColour1;
        const uint32_t normal = mesh.mCornerNormal.size() > size_t(c) ? mesh.mCornerNormal[size_t(c)] : ~0u;
        if (normal < mesh.mNormals.size())
        {
            const SkinVector3& n = mesh.mNormals[normal];
            const float nn[3] = {n.x, n.y, n.z};
            v.mWeight = FacingWeight(nn, stamp.mNormal);
        }
        else
            v.mWeight = FacingWeight(stamp.mNormal, stamp.mNormal);
        return v;
    };

    while (!mStack.empty())
    {
        const StackEntry e = mStack.back();
        mStack.pop_back();
        // The corner h lies opposite the edge the triangle was entered through, and f and g are
        // the ends of that edge.
        const int32_t h = e.mCorner, f = NextCorner(h), g = PrevCorner(h);
        const PaintVertex vh = corner(h);
        // Taking over the neighbour's vertices keeps the weight unbroken across the edge, even
        // where the two triangles have different normals. They are copied, as the array may move
        // when it grows.
        const PaintVertex vf = e.mA < 0 ? corner(f) : mVertices[size_t(e.mA)];
        const PaintVertex vg = e.mB < 0 ? corner(g) : mVertices[size_t(e.mB)];
        const PaintVertex* v[3] = {&vh, &vf, &vg};

        auto all = [&](auto test) { return test(*v[0]) && test(*v[1]) && test(*v[2]); };
        // Drops a triangle that lies wholly beyond one side of the square. The spread does not go
        // on from a dropped triangle.
        if (all([](const PaintVertex& x) { return x.mBrushU <= 0.0f; }) ||
            all([](const PaintVertex& x) { return x.mBrushU >= 1.0f; }) ||
            all([](const PaintVertex& x) { return x.mBrushV <= 0.0f; }) ||
            all([](const PaintVertex& x) { return x.mBrushV >= 1.0f; }))
            continue;
        // Catches triangles that pass the side tests but still miss a corner of the square.
        bool covers = true;
        for (int i = 0; i < 3 && covers; ++i)
        {
            const PaintVertex& a = *v[i];
            const PaintVertex& b = *v[(i + 1) % 3];
            covers = EdgeMayCover(a.mBrushU, a.mBrushV, b.mBrushU, b.mBrushV);
        }
        if (!covers)
            continue;

        const int32_t ih = int32_t(mVertices.size()), iF = ih + 1, ig = ih + 2;
        mVertices.push_back(vh);
        mVertices.push_back(vf);
        mVertices.push_back(vg);

        // The neighbour across the edge starting at corner c, entered with the emitted
        // vertices of the edge's end points (the twin's start first) when the edge is
        // continuous.
        auto flood = [&](int32_t c, int32_t vertexAtC, int32_t vertexAtNext, float w0, float w1) {
            // An edge is crossed only if one of its ends has a positive weight, which stops the
            // spread where the surface turns away from the stamp.
            if (!twins || !(w0 > 0.0f || w1 > 0.0f))
                return;
            const int32_t t = mesh.mCornerTwin[size_t(c)];
            if (t < 0 || t >= int32_t(mesh.mCornerPosition.size()))
                return;
            const int32_t neighbour = t / 3;
            if (mVisited[size_t(neighbour)])
                return;
            mVisited[size_t(neighbour)] = 1;
            const int32_t cn = NextCorner(c), tn = NextCorner(t);
            // Twin corners run along the edge in opposite directions, so the start of one must
            // match the end of the other. The same must hold for the texture coordinates, or a
            // seam would inherit coordinates from the wrong side.
            bool continuous = mesh.mCornerPosition[size_t(cn)] == mesh.mCornerPosition[size_t(t)] &&
                              mesh.mCornerPosition[size_t(tn)] == mesh.mCornerPosition[size_t(c)];
            if (continuous && mesh.mCornerUv.size() >= mesh.mCornerPosition.size())
                continuous = mesh.mCornerUv[size_t(cn)] == mesh.mCornerUv[size_t(t)] &&
                             mesh.mCornerUv[size_t(tn)] == mesh.mCornerUv[size_t(c)];
            if (continuous)
                mStack.push_back({PrevCorner(t), vertexAtNext, vertexAtC});
            else
                mStack.push_back({PrevCorner(t), -1, -1});
        };
        flood(h, ih, iF, vh.mWeight, vf.mWeight);
        flood(g, ig, ih, vg.mWeight, vh.mWeight);
        // For later triangles this is the edge they were entered through, so only the first one
        // needs it.
        if (seed)
            flood(f, iF, ig, vf.mWeight, vg.mWeight);
        seed = false;
    }

    int32_t n = int32_t(mVertices.size()) - mBatches[batchIndex].mFirst;
    size_t last = batchIndex;
    // A stamp with too many vertices is split into batches with the same textures and blend modes.
    // Two limits plus 3 vertices give two full batches and one of 3; exactly one limit stays
    // whole.
    while (n > kPaintBatchLimit)
    {
        mBatches[last].mCount = kPaintBatchLimit;
        PaintBatch next = mBatches[last];
        next.mFirst += kPaintBatchLimit;
        mBatches.push_back(next);
        last = mBatches.size() - 1;
        n -= kPaintBatchLimit;
    }
    // Reached with 0 only when no triangle was kept, so the batch removed is the one added above.
    if (n == 0)
        mBatches.pop_back();
    else
        mBatches[last].mCount = n;
}

void cPaintStampMesh::Clear()
{
    mVertices.clear();
    mBatches.clear();
    mStamps.clear();
}

void cPaintStampMesh::SwapContents(cPaintStampMesh& other)
{
    // Only the built geometry changes places; each side keeps its own list of stamps.
    mVertices.swap(other.mVertices);
    mBatches.swap(other.mBatches);
}

} // namespace Skinner
