// The plane, sphere and cylinder clippers and splitters: each triangle's corners are
// classified against the shape, and straddling triangles are kept, dropped or cut by mode.

#include "graphics/mesh/cut/MeshCutBuilder.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/mesh/cut/MeshCutter.h"
#include "graphics/mesh/MeshTopology.h"

#include <cmath>
#include <cstring>
#include <new>

namespace OV {

namespace {

// A fraction on an edge; anything else (a degenerate edge's NaN) becomes the kept corner.
float Clamp01(float t)
{
    // Written as a negated test because comparisons with NaN are false, so 0/0 ends up here rather
    // than passing through.
    if (!(t > 0.0f))
        return 0.0f;
    return t < 1.0f ? t : 1.0f;
}

// The parameters are the normal's three components, then d; a point whose dot product with the
// normal equals d counts as inside. The normal need not be unit length as long as d is in the same
// scale, since EdgeT divides one by the other.
struct Plane
{
    float normal[3];
    float d;

    explicit Plane(const float* p) : normal{p[0], p[1], p[2]}, d(p[3]) {}
    bool Outside(const float* p) const { return Vector3Dot(normal, p) > d; }
    float EdgeT(const float* p0, const float* p1, bool) const
    {
        const float delta[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        // With normal (1, 0, 0) and d = 2, an edge from x = 0 to x = 8 crosses at (2 - 0) / 8 =
        // 0.25. Reversed, it gives (2 - 8) / -8 = 0.75, so it does not matter which corner is
        // outside.
        return Clamp01((d - Vector3Dot(normal, p0)) / Vector3Dot(normal, delta));
    }
};

// The fourth parameter is the squared radius, not the radius, so Outside needs no square root.
struct Sphere
{
    float centre[3];
    float radiusSquared;

    explicit Sphere(const float* p) : centre{p[0], p[1], p[2]}, radiusSquared(p[3]) {}
    bool Outside(const float* p) const
    {
        const float a[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
        return Vector3Dot(a, a) > radiusSquared;
    }
    // The root of |a + s dir|^2 = r^2 on the edge, as a fraction of the edge's length.
    float EdgeT(const float* p0, const float* p1, bool p0Outside) const
    {
        const float delta[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float length = std::sqrt(Vector3Dot(delta, delta));
        if (!(length > 0.0f))
            return 0.0f;
        const float dir[3] = {delta[0] / length, delta[1] / length, delta[2] / length};
        const float a[3] = {p0[0] - centre[0], p0[1] - centre[1], p0[2] - centre[2]};
        const float e = Vector3Dot(a, dir);
        float discriminant = e * e - (Vector3Dot(a, a) - radiusSquared);
        // Rounding can push the value just below zero when the edge grazes the sphere; sqrt would
        // then return NaN.
        if (discriminant < 0.0f)
            discriminant = 0.0f;
        const float root = std::sqrt(discriminant);
        // The line meets the sphere twice: entering from outside takes the nearer root, leaving
        // from inside the farther one. For a squared radius of 4 at the origin, an edge from (0,
        // 0, 0) to (8, 0, 0) has e = 0 and root = 2, giving 2 / 8 = 0.25; the reverse edge has e =
        // -8 and gives (8 - 2) / 8 = 0.75, the same point.
        const float s = p0Outside ? -e - root : -e + root;
        return Clamp01(s / length);
    }
};

// Endless along its axis. Seven parameters: a point on the axis, the axis direction, the squared
// radius. The direction must be unit length, as DistanceSquared removes the part of w along it
// without dividing by its length.
struct Cylinder
{
    float point[3];
    float axis[3];
    float radiusSquared;

    explicit Cylinder(const float* p) : point{p[0], p[1], p[2]}, axis{p[3], p[4], p[5]}, radiusSquared(p[6]) {}
    float DistanceSquared(const float* p) const
    {
        const float w[3] = {p[0] - point[0], p[1] - point[1], p[2] - point[2]};
        const float along = Vector3Dot(axis, w);
        const float off[3] = {w[0] - axis[0] * along, w[1] - axis[1] * along, w[2] - axis[2] * along};
        return Vector3Dot(off, off);
    }
    bool Outside(const float* p) const { return DistanceSquared(p) > radiusSquared; }
    // A linear estimate from the corners' distances to the surface.
    float EdgeT(const float* p0, const float* p1, bool) const
    {
        const float radius = std::sqrt(radiusSquared);
        const float q0 = std::fabs(std::sqrt(DistanceSquared(p0)) - radius);
        const float q1 = std::fabs(std::sqrt(DistanceSquared(p1)) - radius);
        // Corners at distances 0 and 3 from the axis with radius 1 give q0 = 1 and q1 = 2, so t =
        // 1/3. That is exact when the edge runs straight out from the axis. If both distances
        // round to the radius, Clamp01 turns 0/0 into 0.
        return Clamp01(q0 / (q0 + q1));
    }
};

// Appends the piece of a straddling triangle (corners at index positions k .. k + 2) that
// lies on the side of the corners flagged in kept; edgeT(x, y) is the fraction of the
// crossing on the edge from kept corner x to dropped corner y. The piece keeps the
// triangle's winding.
template <class EdgeT>
void AddCutPiece(MeshCutBuilder& builder, const bool kept[3], int32_t part, int32_t k, const EdgeT& edgeT)
{
    auto copy = [&](int x) { return CutVertex{part, k + x, 0, 0.0f}; };
    auto edge = [&](int x, int y) { return CutVertex{part, k + x, k + y, edgeT(x, y)}; };
    CutVertex v[4];
    // Must come to one or two; the callers deal with zero and three beforehand.
    const int n = int(kept[0]) + int(kept[1]) + int(kept[2]);
    if (n == 1) {
        const int i = kept[0] ? 0 : kept[1] ? 1 : 2;
        // The kept corner stays in its own slot and the other two slots take crossings, which
        // preserves the winding.
        for (int j = 0; j < 3; ++j)
            v[j] = j == i ? copy(i) : edge(i, j);
        builder.AddPiece(v, 3);
        return;
    }
    // Two kept corners leave a quad, listed in the order met when walking round the triangle:
    // dropping corner 2 gives 0, 1, the crossing on 1-2, then the one on 0-2.
    if (!kept[2]) {
        v[0] = copy(0), v[1] = copy(1), v[2] = edge(1, 2), v[3] = edge(0, 2);
    } else if (!kept[1]) {
        v[0] = copy(0), v[1] = edge(0, 1), v[2] = edge(2, 1), v[3] = copy(2);
    } else {
        v[0] = edge(1, 0), v[1] = copy(1), v[2] = copy(2), v[3] = edge(2, 0);
    }
    builder.AddPiece(v, 4);
}

// Reads the corners of a mesh's parts: positions through the index array that numbers the
// position stream in a multi-indexed part.
class CornerReader
{
public:
    // False when the mesh cannot be classified: not well formed, no position stream, or a
    // part that addresses vertices past the positions.
    bool Init(const cMeshData& mesh)
    {
        const int32_t stream = mesh.FindStream(kUsagePosition, 0, kTypeVector3);
        if (stream < 0 || !mesh.IsWellFormed())
            return false;
        mPositions = &mesh.mStreams[size_t(stream)].mData;
        // A null slot means the part's vertex numbers address the positions directly, which is why
        // that case needs the count check below.
        mSlots.assign(mesh.mParts.size(), nullptr);
        for (size_t p = 0; p < mesh.mParts.size(); ++p) {
            const MeshPart& part = mesh.mParts[p];
            const int32_t ref = mesh.FindStreamRef(int32_t(p), stream);
            if (ref >= 0 && part.mStreamRefs[size_t(ref)].mSlot != MeshStreamRef::kNoSlot)
                mSlots[p] = &part.mIndexArrays[part.mStreamRefs[size_t(ref)].mSlot];
            else if (uint32_t(part.mVertexCount) > mPositions->mCount)
                return false;
        }
        return true;
    }
    void Read(const MeshPart& part, size_t p, uint32_t k, float out[3]) const
    {
        uint32_t v = PartVertex(part, k);
        if (mSlots[p])
            v = ReadMeshIndex(*mSlots[p], v);
        std::memcpy(out, mPositions->At(v), 12);
    }

private:
    // Points into the mesh given to Init, so the reader must not outlive it.
    const RefCountedArray* mPositions = nullptr;
    std::vector<const RefCountedArray*> mSlots;
};

// Applies one shape to lists of meshes, either clipping (one output list per input) or splitting
// (two, outside then inside). The builders gather whole triangles and cut pieces separately, so
// one source mesh can yield two meshes per side.
template <class Shape>
class ShapeCutter final : public MeshCutter
{
public:
    ShapeCutter(const float* parameters, bool split) : mShape(parameters), mSplit(split) {}

    // Treatment of straddling triangles: 0 keeps them whole (on the outside when splitting), 1
    // drops them when clipping and gives them to the inside when splitting, 2 goes by the majority
    // of corners, 3 cuts them at the surface, and other values drop them.
    int32_t mMode = 4;
    int32_t mKeep = 1;

    void CutLists(std::vector<MeshList>& lists) override
    {
        MeshCutBuilder a, b;
        // When splitting, input list i fills outputs 2i (outside) and 2i + 1 (inside), so three
        // lists become six.
        std::vector<MeshList> out(mSplit ? 2 * lists.size() : lists.size());
        for (size_t i = 0; i < lists.size(); ++i) {
            for (const auto& [listed, tag] : lists[i]) {
                if (!listed)
                    continue;
                // Strips, fans and quads are cut as the triangles they make; points and lines
                // are left out.
                cMeshData* converted = nullptr;
                for (const MeshPrimitiveGroup& group : listed->mPrimitiveGroups)
                    if (group.mPrimitiveType != kMeshTriangleList) {
                        // The conversion trusts a well-formed mesh; others fail the cut below.
                        converted = listed->IsWellFormed() ? cMeshData::Create() : nullptr;
                        if (converted) {
                            *converted = *listed;
                            ConvertToTriangleLists(*converted, false);
                        }
                        break;
                    }
                const cMeshData* mesh = converted ? converted : listed;
                if (!CutMesh(*mesh, a, b)) {
                    if (converted)
                        converted->Release();
                    continue;
                }
                MeshList& sideA = out[mSplit ? 2 * i : i];
                // The Finish calls take the mesh that was cut, so they come before a converted
                // copy is released and before the next CutMesh resets the builders.
                if (cMeshData* kept = a.FinishKept(*mesh))
                    sideA.emplace_back(kept, tag);
                if (cMeshData* cut = a.FinishCut(*mesh))
                    sideA.emplace_back(cut, tag);
                if (mSplit) {
                    MeshList& sideB = out[2 * i + 1];
                    if (cMeshData* kept = b.FinishKept(*mesh))
                        sideB.emplace_back(kept, tag);
                    if (cMeshData* cut = b.FinishCut(*mesh))
                        sideB.emplace_back(cut, tag);
                }
                if (converted)
                    converted->Release();
            }
        }
        // Released last, as the loop above reads these meshes until its end.
        ReleaseMeshLists(lists);
        lists.swap(out);
    }

private:
    bool CutMesh(const cMeshData& mesh, MeshCutBuilder& a, MeshCutBuilder& b) const
    {
        CornerReader corners;
        if (!corners.Init(mesh))
            return false;
        a.Reset(mesh.mParts.size());
        if (mSplit)
            b.Reset(mesh.mParts.size());
        for (const MeshPrimitiveGroup& group : mesh.mPrimitiveGroups) {
            if (group.mPrimitiveType != kMeshTriangleList)
                continue;
            const size_t p = size_t(group.mPart);
            const MeshPart& part = mesh.mParts[p];
            a.BeginGroup(group);
            if (mSplit)
                b.BeginGroup(group);
            // A last incomplete triangle is left out.
            for (int64_t k = group.mFirst; k + 2 < int64_t(group.mEnd); k += 3) {
                float corner[3][3];
                bool outside[3];
                for (int c = 0; c < 3; ++c) {
                    corners.Read(part, p, uint32_t(k + c), corner[c]);
                    outside[c] = mShape.Outside(corner[c]);
                }
                if (mSplit)
                    SplitStep(part, int32_t(p), int32_t(k), corner, outside, a, b);
                else
                    ClipStep(part, int32_t(p), int32_t(k), corner, outside, a);
            }
            a.EndGroup();
            if (mSplit)
                b.EndGroup();
        }
        return true;
    }

    static void KeepWhole(const MeshPart& part, int32_t k, MeshCutBuilder& builder)
    {
        builder.KeepTriangle(PartVertex(part, uint32_t(k)), PartVertex(part, uint32_t(k + 1)),
                             PartVertex(part, uint32_t(k + 2)));
    }

    void ClipStep(const MeshPart& part, int32_t p, int32_t k, const float corner[3][3], const bool outside[3],
                  MeshCutBuilder& builder) const
    {
        bool kept[3];
        int n = 0;
        // Assigns and counts in one step. With mKeep = 1 kept equals outside; with 0 it is the
        // inverse, so the rest of the method need not know which side is wanted.
        for (int c = 0; c < 3; ++c)
            n += kept[c] = outside[c] == (mKeep != 0);
        if (n == 0)
            return;
        if (n == 3 || mMode == 0 || (mMode == 2 && n == 2)) {
            KeepWhole(part, k, builder);
            return;
        }
        // Other modes add nothing here, nor does mode 2 with a single kept corner. In the call, x
        // is a kept corner, and outside[x] tells the sphere which root to take.
        if (mMode == 3)
            AddCutPiece(builder, kept, p, k,
                        [&](int x, int y) { return mShape.EdgeT(corner[x], corner[y], outside[x]); });
    }

    void SplitStep(const MeshPart& part, int32_t p, int32_t k, const float corner[3][3], const bool outside[3],
                   MeshCutBuilder& a, MeshCutBuilder& b) const
    {
        const int n = int(outside[0]) + int(outside[1]) + int(outside[2]);
        if (n == 3 || (n > 0 && (mMode == 0 || (mMode == 2 && n == 2)))) {
            KeepWhole(part, k, a);
            return;
        }
        // Mode 2 arrives here with one outside corner, the two-corner case having gone to a above.
        if (n == 0 || mMode == 1 || mMode == 2) {
            KeepWhole(part, k, b);
            return;
        }
        if (mMode != 3)
            return;
        // Side B's crossings are side A's points, measured from B's corner.
        AddCutPiece(a, outside, p, k, [&](int x, int y) { return mShape.EdgeT(corner[x], corner[y], true); });
        // Reusing the outside-to-inside fraction makes both pieces meet at the same point: 0.25
        // from the outside corner becomes 0.75 from the inside one.
        const bool inside[3] = {!outside[0], !outside[1], !outside[2]};
        AddCutPiece(b, inside, p, k, [&](int x, int y) { return 1.0f - mShape.EdgeT(corner[y], corner[x], true); });
    }

    Shape mShape;
    bool mSplit;
};

// The shape copies the parameters, so the array may go away afterwards, but it must hold four
// floats for a plane or sphere and seven for a cylinder. Null parameters, an unknown shape or a
// failed allocation give null.
MeshCutter* Make(int32_t shape, const float* parameters, bool split, int32_t keep, int32_t mode)
{
    if (!parameters)
        return nullptr;
    MeshCutter* cutter = nullptr;
    auto make = [&](auto* made) {
        if (made) {
            made->mKeep = keep;
            made->mMode = mode;
        }
        cutter = made;
    };
    switch (shape) {
    case kCutPlane: make(new (std::nothrow) ShapeCutter<Plane>(parameters, split)); break;
    case kCutSphere: make(new (std::nothrow) ShapeCutter<Sphere>(parameters, split)); break;
    case kCutCylinder: make(new (std::nothrow) ShapeCutter<Cylinder>(parameters, split)); break;
    default: return nullptr;
    }
    if (cutter)
        cutter->AddRef();
    return cutter;
}

} // namespace

MeshCutter* CreateMeshClipper(int32_t shape, const float* parameters)
{
    // Mode 4 drops straddling triangles, so a triangle survives when its three corners are
    // outside.
    return Make(shape, parameters, false, 1, 4);
}

MeshCutter* CreateMeshSplitter(int32_t shape, const float* parameters)
{
    // Straddling triangles go to neither side under mode 4.
    return Make(shape, parameters, true, 1, 4);
}

MeshCutter* CreateMeshCutter(int32_t kind, int32_t shape, const float* parameters, int32_t mode)
{
    // A mode outside 0 to 3 acts like 4.
    switch (kind) {
    case kClipKeepOutside: return Make(shape, parameters, false, 1, mode);
    case kClipKeepInside: return Make(shape, parameters, false, 0, mode);
    case kSplit: return Make(shape, parameters, true, 1, mode);
    default: return nullptr;
    }
}

} // namespace OV
