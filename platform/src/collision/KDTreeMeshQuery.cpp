/*
 * Answers line and box queries against a triangle mesh by walking its KD-tree. The iterator lives
 * in the query's own work area, so a call that stops on a full buffer is resumed by calling again
 * with the same query. Each triangle reported is built as a volume in the query's volume array and
 * tagged from its index. The walk runs in mesh space: the segment or box is brought there first,
 * and contacts and bounds are taken back to the caller's space.
 */
#include "platform/src/collision/KDTreeMeshQuery.h"

#include "platform/src/collision/KDTreeIterator.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/collision/VolumeBBoxQuery.h"
#include "platform/src/collision/VolumeLineQuery.h"

#include <new>

namespace tz::collision {

namespace {

uint32_t ResultTag(uint32_t k, uint32_t tag, uint32_t tagBits)
{
    // The index plus one goes above the caller's tagBits low bits, so triangle 0 differs from no
    // triangle: k = 4, tag = 2, tagBits = 3 give 5 << 3 | 2 = 42. Shifting a uint32_t by 32 or
    // more is undefined, hence the test.
    const uint32_t id = uint32_t(k + 1u);
    return (tagBits < 32 ? uint32_t(id << tagBits) : 0u) | tag;
}

void Corners(const KDTreeMesh* m, uint32_t k, Vec4* a, Vec4* b, Vec4* c)
{
    const KDTriangle& t = m->Triangles()[k];
    const Vec4* v = m->Vertices();
    *a = v[t.v[0]];
    *b = v[t.v[1]];
    *c = v[t.v[2]];
}

Volume* MakeTriangle(const KDTreeMesh* m, uint32_t k, void* slot, const Vec4& a, const Vec4& b, const Vec4& c)
{
    Volume* v = TriangleVolume::Create(slot, a, b, c);
    v->groupId = v->surfaceId = m->Triangles()[k].id;
    v->typeData[0] = m->EdgeFlags(k);
    return v;
}

} // namespace

int KDTreeMeshLineQuery(const void* aggregate, VolumeLineQuery* q, const Matrix4* transform)
{
    const auto* m = static_cast<const KDTreeMesh*>(aggregate);
    const Matrix4 xf = transform ? *transform : Matrix4::Identity();
    // A rigid transform keeps fractions along the segment, so a t found in mesh space also holds
    // in the caller's.
    const Vec4 s = InverseTransformPoint(xf, q->start);
    const Vec4 e = InverseTransformPoint(xf, q->end);
    const Vec4 d = e - s;
    auto* it = static_cast<KDTreeLineIterator*>(q->iterator);
    if (!it) {
        it = new (q->workArea) KDTreeLineIterator;
        it->Init(m->Tree(), s, e);
        q->iterator = it;
    }
    // Runs on resumed calls too, so a maxParam lowered in between takes effect.
    if (q->closestMode)
        it->ClipTo(q->maxParam);
    while (q->numResults < q->resultLimit && q->numResults < q->resultCapacity && q->numVolumes < q->volumeCapacity) {
        uint32_t k;
        const int next = it->Next(&k);
        if (next <= 0)
            return next == 0 ? 1 : -1;
        if (k >= m->NumTriangles())
            return -1;
        Vec4 a, b, c;
        Corners(m, k, &a, &b, &c);
        // The slot may be written by a failing test; it counts only once numResults moves past it.
        LineIntersection& r = q->results[q->numResults];
        if (!RayTriangle(&r, s, d, a, b, c))
            continue;
        ++q->numResults;
        Volume* v = MakeTriangle(m, k, &q->volumes[q->numVolumes++], a, b, c);
        if (q->closestMode && q->maxParam > r.t) {
            q->maxParam = r.t;
            it->ClipTo(r.t);
        }
        // currentInput counts from 1; 0 means no input.
        r.input = q->currentInput && q->currentInput <= q->numInputs ? q->inputs[q->currentInput - 1] : nullptr;
        r.primitive = v;
        r.transform = xf;
        // Points into this very record, so a copy of the result still refers to the matrix in the
        // original slot.
        r.transformPtr = &r.transform;
        r.position = TransformPoint(xf, r.position);
        TriangleVolume::GetNormal(v, &r.normal, &xf);
        r.tag = ResultTag(k, q->tag, q->tagBits);
        r.tagBits = uint8_t(q->tagBits + m->NumTagBits());
    }
    return 0;
}

int KDTreeMeshBBoxQuery(const void* aggregate, VolumeBBoxQuery* q, const Matrix4* transform)
{
    const auto* m = static_cast<const KDTreeMesh*>(aggregate);
    auto* it = static_cast<KDTreeBBoxIterator*>(q->iterator);
    if (!it) {
        BBox local = q->box;
        if (transform) {
            const Matrix4 inverse = InvertRigid(*transform);
            TransformBBox(q->box, &local, &inverse);
        }
        it = new (q->workArea) KDTreeBBoxIterator;
        it->Init(m->Tree(), local);
        q->iterator = it;
    }
    // Unlike the line query, which appends, each call refills the buffers from the start, so
    // earlier results must be consumed before resuming.
    q->numResults = 0;
    q->numVolumes = 0;
    while (q->numVolumes < q->volumeCapacity && q->numResults < q->resultCapacity) {
        uint32_t k;
        const int next = it->Next(&k);
        if (next <= 0)
            return next == 0 ? 1 : -1;
        if (k >= m->NumTriangles())
            return -1;
        Vec4 a, b, c;
        Corners(m, k, &a, &b, &c);
        Vec4 ta = a, tb = b, tc = c;
        if (transform) {
            ta = TransformPoint(*transform, a);
            tb = TransformPoint(*transform, b);
            tc = TransformPoint(*transform, c);
        }
        const BBox box{Min(Min(ta, tb), tc), Max(Max(ta, tb), tc)};
        Volume* v = MakeTriangle(m, k, &q->volumes[q->numVolumes++], a, b, c);
        VolumeBBoxQuery::AddResult(q, v, transform, box, ResultTag(k, q->tag, q->tagBits),
                                   uint8_t(q->tagBits + m->NumTagBits()));
    }
    return 0;
}

} // namespace tz::collision
