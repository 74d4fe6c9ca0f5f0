/*
 * Keeps pooled rectangle records in step with a sphere tree and turns the ones in view into
 * occlusion frusta. Changing a record's geometry rebuilds its world matrix, and a new position or
 * size also moves its sphere, so later queries see the change. BuildOcclusionFrusta queries the
 * tree, fills the candidate list and compacts it together with the caller's frusta.
 * RenderOccluders draws from that same list, so its picture depends on the last build unless it is
 * told to query again.
 */
#include "graphics/renderers/models/OccluderManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "gameplay/rules/SphereTree.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kFacingLimit = 0.1f;

// Row-vector transform with the translation in m[12] to m[14]. There is no divide by w, so it
// suits affine matrices, not projections.
void TransformPoint(float out[3], const float p[3], const float* m)
{
    float r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    // The result goes through r because callers pass one array as both source and target; writing
    // straight to out would overwrite p[0] before the other components had read it.
    std::memcpy(out, r, sizeof r);
}

// The plane through q0, q1, q2 whose normal (q1 - q0) x (q2 - q0) points into the volume,
// stored with the frustum's outward convention.
void SetPlaneThrough(cFrustum& frustum, uint32_t index, const float* q0, const float* q1, const float* q2)
{
    const float a[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
    const float b[3] = {q2[0] - q0[0], q2[1] - q0[1], q2[2] - q0[2]};
    float n[3];
    NormalizeVector3(n, Vector3Cross(n, a, b));
    // Points inside give a negative value. For n = (0, 1, 0) and q0 at y = 2, a point at y = 5
    // gives -5 + 2 = -3. Swapping two of the q points would flip the sign.
    frustum.SetPlane(index, -n[0], -n[1], -n[2], Vector3Dot(n, q0));
}

} // namespace

OccluderManager::OccluderManager(Gameplay::SphereTree* tree) : mTree(tree)
{
    if (!mTree) {
        mOwnTree = Gameplay::SphereTree::Create(Gameplay::SphereTree::NodesForLeaves(kCapacity));
        mTree = mOwnTree;
    }
}

OccluderManager::~OccluderManager()
{
    // An owned tree goes as a whole, so its leaves need no removal one by one. The pool is freed
    // last because the shared case still reads mLeaf from the records.
    if (mOwnTree) {
        Gameplay::SphereTree::Destroy(mOwnTree);
    } else if (mTree) {
        // A shared tree outlives the manager: it keeps no entries of records that are gone.
        for (uint32_t i = 0; i < mPool.Used(); ++i)
            if (mPool.At(i)->mLeaf)
                mTree->Remove(mPool.At(i)->mLeaf);
    }
    mOwnTree = nullptr;
    mTree = nullptr;
    mPool.FreeAll();
}

Occluder* OccluderManager::CreateOccluder()
{
    Occluder* o = mPool.Take();
    if (!o)
        return nullptr;
    // The pool's own index lives inside the record, so it has to survive the memset.
    const uint32_t index = o->mPoolIndex;
    std::memset(o, 0, sizeof *o);
    o->mPoolIndex = index;
    o->mRotation[3] = 1.0f;
    o->mWidth = o->mHeight = 1.0f;
    o->mFlags = kFlagDrawn;
    RebuildWorld(o);
    // The tree entry carries the record's storage index as its id; BuildOcclusionFrusta turns that
    // id back into a record.
    if (mTree)
        o->mLeaf = mTree->Insert(o->mPosition, 0.5f, mPool.StorageIndex(o), kTreeType);
    return o;
}

void OccluderManager::DestroyOccluder(Occluder* occluder)
{
    // A record that is no longer in use is ignored, so a second destroy neither touches the tree
    // nor frees the slot again.
    if (!mPool.InUse(occluder))
        return;
    if (occluder->mLeaf && mTree)
        mTree->Remove(occluder->mLeaf);
    occluder->mLeaf = nullptr;
    // The last candidate fills the gap, which changes the order: frusta from an earlier build can
    // no longer be paired with candidates by index.
    for (uint32_t i = 0; i < mCandidateCount; ++i)
        if (mCandidates[i] == occluder)
            mCandidates[i] = mCandidates[--mCandidateCount];
    mPool.Free(occluder);
}

void OccluderManager::RebuildWorld(Occluder* o)
{
    Matrix3 r;
    QuaternionToMatrix3(r, o->mRotation);
    // The scale multiplies whole rows, so it acts along the rectangle's own axes before the
    // rotation. Unrotated, with size 4 by 2 at (10, 0, 0), the corner (0.5, 0.5, 0) lands at (12,
    // 1, 0).
    const float scale[3] = {o->mWidth, o->mHeight, 1.0f};
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c)
            o->mWorld[row * 4 + c] = r.Row(row)[c] * scale[row];
        o->mWorld[row * 4 + 3] = 0.0f;
    }
    for (int c = 0; c < 3; ++c)
        o->mWorld[12 + c] = o->mPosition[c];
    o->mWorld[15] = 1.0f;
}

void OccluderManager::MoveInTree(Occluder* o)
{
    // The radius is the full diagonal, twice the distance from centre to corner: a 3 by 4
    // rectangle gets 5, while its corners lie 2.5 away.
    if (o->mLeaf && mTree)
        mTree->Move(o->mLeaf, o->mPosition, std::sqrt(o->mWidth * o->mWidth + o->mHeight * o->mHeight));
}

void OccluderManager::SetPosition(Occluder* o, float x, float y, float z)
{
    if (!mPool.InUse(o))
        return;
    o->mPosition[0] = x;
    o->mPosition[1] = y;
    o->mPosition[2] = z;
    RebuildWorld(o);
    MoveInTree(o);
}

void OccluderManager::SetSize(Occluder* o, float width, float height)
{
    if (!mPool.InUse(o))
        return;
    o->mWidth = width;
    o->mHeight = height;
    RebuildWorld(o);
    MoveInTree(o);
}

void OccluderManager::SetSizePair(Occluder* o, const float size[2])
{
    if (size)
        SetSize(o, size[0], size[1]);
}

void OccluderManager::SetRotation(Occluder* o, float x, float y, float z, float w)
{
    if (!mPool.InUse(o))
        return;
    o->mRotation[0] = x;
    o->mRotation[1] = y;
    o->mRotation[2] = z;
    o->mRotation[3] = w;
    // No tree update is needed: the sphere is centred on the position, and turning the rectangle
    // about that point keeps it inside.
    RebuildWorld(o);
}

void OccluderManager::SetFlags(Occluder* o, uint32_t mask, bool on)
{
    if (!mPool.InUse(o))
        return;
    if (on)
        o->mFlags |= mask;
    else
        o->mFlags &= ~mask;
}

uint32_t OccluderManager::BuildOcclusionFrusta(const cFrustum& cameraFrustum, const Matrix4& view,
                                               const Matrix4& camera, const float cameraPosition[3],
                                               const float* /*cameraUp*/, float /*nearClip*/, float farClip,
                                               cFrustum* outFrusta, uint32_t maximum, bool markedOnly)
{
    // Reset before the early return, so a call that cannot build leaves no candidates from the
    // previous one.
    mCandidateCount = 0;
    if (!mTree || !outFrusta)
        return 0;
    const uint32_t most = maximum < kMostCandidates ? maximum : kMostCandidates;
    Gameplay::SphereTreePlane planes[6];
    for (uint32_t i = 0; i < 6; ++i) {
        const cFrustum::PlaneRecord& p = cameraFrustum.GetPlane(i);
        planes[i] = {{p.a, p.b, p.c}, p.d};
    }
    uint32_t ids[kMostCandidates];
    uint32_t n = mTree->QueryVolume(planes, ids, most, kTreeType);
    uint32_t kept = 0;
    // Packs the records still in use to the front; kept never runs ahead of i.
    for (uint32_t i = 0; i < n; ++i) {
        Occluder* o = mPool.FromStorageIndex(ids[i]);
        if (mPool.InUse(o))
            mCandidates[kept++] = o;
    }
    n = kept;

    static const float kCorners[4][3] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    // Runs backwards so that the slots above i, up to n, already hold accepted occluders with
    // finished frusta. One of those can then fill a dropped slot without being tested again.
    for (uint32_t i = n; i-- > 0;) {
        Occluder* o = mCandidates[i];
        bool keep = !markedOnly || (o->mFlags & kFlagOccludes);
        float p[4][3], f[4][3];
        for (int k = 0; k < 4 && keep; ++k) {
            float world[3];
            TransformPoint(world, kCorners[k], o->mWorld);
            TransformPoint(p[k], world, view.m);
            // A corner at or behind the camera has no far point.
            if (!(p[k][1] > 0.0f)) {
                keep = false;
                break;
            }
            float d[3];
            NormalizeVector3(d, p[k]);
            // Stretches the ray from the camera through the corner until its depth is farClip: a
            // corner at (2, 10, 0) with farClip 100 gives (20, 100, 0).
            const float s = farClip / d[1];
            const float far[3] = {d[0] * s, d[1] * s, d[2] * s};
            TransformPoint(f[k], far, camera.m);
            // Back to world space only now, since the far point above is derived from the
            // view-space corner.
            TransformPoint(p[k], p[k], camera.m);
        }
        if (keep) {
            float v[3] = {o->mPosition[0] - cameraPosition[0], o->mPosition[1] - cameraPosition[1],
                          o->mPosition[2] - cameraPosition[2]};
            NormalizeVector3(v, v);
            cFrustum built;
            // Sides first (-x, +x, -y, +y), then the rectangle itself, then the far end. The point
            // order in these calls makes the normals point inwards; plane 4 is read again for the
            // facing test.
            SetPlaneThrough(built, 0, p[0], f[0], p[1]);
            SetPlaneThrough(built, 1, p[2], f[3], p[3]);
            SetPlaneThrough(built, 2, p[0], p[3], f[3]);
            SetPlaneThrough(built, 3, f[2], p[2], p[1]);
            SetPlaneThrough(built, 4, p[0], p[1], p[2]);
            SetPlaneThrough(built, 5, f[2], f[1], f[0]);
            // The rectangle's plane is stored with its normal negated.
            const cFrustum::PlaneRecord& own = built.GetPlane(4);
            // The two negations cancel out to a dot product with the inward normal: a camera
            // straight in front gives 1, one straight behind gives -1.
            const float facing = -(own.a * v[0] + own.b * v[1] + own.c * v[2]);
            if (facing >= kFacingLimit) {
                outFrusta[i] = built;
                continue;
            }
        }
        --n;
        // The last accepted pair moves into the gap, candidate and frustum together. With n = 3
        // and a failure at 1, pair 2 moves to slot 1 and n becomes 2. When i equals n there is no
        // finished frustum to move.
        mCandidates[i] = mCandidates[n];
        if (i != n)
            outFrusta[i] = outFrusta[n];
    }
    mCandidateCount = n;
    return n;
}

namespace {

// One corner of the immediate-draw format "V3FN3FC4BT2F" (36 bytes).
struct QuadVertex
{
    float position[3];
    float normal[3];
    uint32_t colour;
    float uv[2];
};
// RenderOccluders copies these vertices as raw bytes into the locked buffer, so padding or a
// changed field would shift the data against the format.
static_assert(sizeof(QuadVertex) == 36);

uint32_t QuadFormatSlot()
{
    for (uint32_t i = 0; i < Materials::kBufferDrawFormats; ++i)
        if (std::strcmp(Materials::BufferDrawFormatName(i), "V3FN3FC4BT2F") == 0)
            return i;
    return Materials::kBufferDrawNoFormat;
}

} // namespace

void OccluderManager::RenderOccluders(uint32_t flags, int32_t, cViewer** viewers, cDrawStatistics* statistics)
{
    if (!viewers || !viewers[0])
        return;
    cViewer& viewer = *viewers[0];
    static const uint32_t kQuadMaterial = Zo::StdC::FNV1HashString8NoCase("tarnSimple");
    Materials::cMaterial* material = nullptr;
    if (auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager()))
        material = materials->GetMaterial(kQuadMaterial);
    if (flags & 1) {
        cFrustum frustum;
        frustum.SetFromMatrix(viewer.GetViewProjection());
        float eye[3], forward[3], up[3], right[3];
        viewer.GetAxes(eye, forward, up, right);
        // The frusta are thrown away; the build is run for the candidate list it leaves behind.
        // Being static keeps the 128 frusta off the stack.
        static cFrustum frusta[kMostCandidates];
        BuildOcclusionFrusta(frustum, viewer.GetView(), viewer.GetCameraMatrix(), eye, up, viewer.GetNearClip(),
                             viewer.GetFarClip(), frusta, kMostCandidates, false);
    }
    if (!viewer.BeginUpdate())
        return;
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    const uint32_t format = QuadFormatSlot();
    static const QuadVertex kQuad[4] = {{{-0.5f, -0.5f, 0}, {0, 0, 1}, 0xFFFFFFFFu, {0, 0}},
                                        {{0.5f, -0.5f, 0}, {0, 0, 1}, 0xFFFFFFFFu, {1, 0}},
                                        {{0.5f, 0.5f, 0}, {0, 0, 1}, 0xFFFFFFFFu, {1, 1}},
                                        {{-0.5f, 0.5f, 0}, {0, 0, 1}, 0xFFFFFFFFu, {0, 1}}};
    for (uint32_t i = 0; draw && i < mCandidateCount; ++i) {
        const Occluder* o = mCandidates[i];
        if (!(o->mFlags & kFlagDrawn))
            continue;
        D3DMATRIX world{};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                world.m[r][c] = o->mWorld[r * 4 + c];
        tz::graphics::SetWorldMatrix(world, 1);
        void* vertices = nullptr;
        uint32_t stride = 0;
        // A failed lock skips this quad but stays in the loop, so EndUpdate still closes the
        // update that BeginUpdate opened.
        if (!draw->LockVertices(format, 4, &vertices, &stride) || !vertices)
            continue;
        std::memcpy(vertices, kQuad, sizeof kQuad);
        draw->DrawMaterial(Materials::kDrawQuads, material, statistics);
    }
    viewer.EndUpdate();
}
