// The part's moves: every placement ends in MoveTo, which carries the parts hanging on the part
// along as a rigid body and repeats the move on the twin through the mirrored setters.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/RigblockCollections.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The parts a move walks, kept for the thread and used as a stack: each run of parts lives at
// its end while its owner lives, so a move made inside another (from a handle's update) stacks
// its own runs above and takes them off before the outer move reads on. A run is read by
// index, as a stacked run may move the list's storage.
tRigblockPointers& MoveScratch()
{
    thread_local tRigblockPointers scratch;
    return scratch;
}

// A copy of a part's children for one move, made in a list the thread keeps for the move's
// depth (moves made inside a move use the lists above it), so that once a depth has been
// reached a move copies without allocating.
class cChildrenCopy
{
public:
    explicit cChildrenCopy(const tRigblockPointers& children)
    {
        if (Depth() == Lists().size())
            Lists().push_back(std::make_unique<tRigblockPointers>());
        mpList = Lists()[Depth()++].get();
        mpList->assign(children.begin(), children.end());
    }
    cChildrenCopy(const cChildrenCopy&) = delete;
    cChildrenCopy& operator=(const cChildrenCopy&) = delete;
    ~cChildrenCopy()
    {
        mpList->clear();
        --Depth();
    }
    const tRigblockPointers& List() const { return *mpList; }

private:
    static std::vector<std::unique_ptr<tRigblockPointers>>& Lists()
    {
        thread_local std::vector<std::unique_ptr<tRigblockPointers>> lists;
        return lists;
    }
    static size_t& Depth()
    {
        thread_local size_t depth = 0;
        return depth;
    }

    tRigblockPointers* mpList = nullptr;
};

// A run of parts at the end of the scratch list, each held by a reference until the run goes,
// as a counted list holds them.
class cHeldParts
{
public:
    cHeldParts() : mBase(MoveScratch().size()) {}
    cHeldParts(const cHeldParts&) = delete;
    cHeldParts& operator=(const cHeldParts&) = delete;
    ~cHeldParts()
    {
        tRigblockPointers& scratch = MoveScratch();
        for (size_t i = mBase; i < scratch.size(); ++i)
            if (scratch[i])
                scratch[i]->Release();
        scratch.resize(mBase);
    }
    // Takes a reference on every part appended since the run began.
    void HoldAppended()
    {
        const tRigblockPointers& scratch = MoveScratch();
        for (size_t i = mBase; i < scratch.size(); ++i)
            if (scratch[i])
                scratch[i]->AddRef();
    }
    size_t Size() const { return MoveScratch().size() - mBase; }
    cEditorRigblock* operator[](size_t i) const { return MoveScratch()[mBase + i]; }

private:
    size_t mBase;
};

// Appends the parts below the part in CollectDescendants' order (depth first, pre-order); false
// (some appended) when the subtree is not a plain tree: a child that names another parent, is
// listed twice by its parent, or is the walk's first part.
bool AppendPlainSubtree(const cEditorRigblock* first, const cEditorRigblock* part, tRigblockPointers& out)
{
    const tEditorVector<cEditorRigblock*>& children = part->GetChildren();
    for (size_t i = 0; i < children.size(); ++i)
    {
        cEditorRigblock* child = children[i];
        if (!child)
            continue;
        if (child->GetParent() != part || child == first ||
            std::find(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(i), child) !=
                children.begin() + static_cast<std::ptrdiff_t>(i))
            return false;
        out.push_back(child);
        if (!AppendPlainSubtree(first, child, out))
            return false;
    }
    return true;
}

// Appends (and holds) the parts CollectDescendants lists below the part. In a plain tree each
// part is reached once, through its own parent, so the walk needs no membership tests; any
// other shape is listed by CollectDescendants itself.
void HoldDescendants(const cEditorRigblock* part, cHeldParts& run)
{
    tRigblockPointers& scratch = MoveScratch();
    const size_t base = scratch.size();
    if (!AppendPlainSubtree(part, part, scratch))
    {
        scratch.resize(base);
        cRigblockList listed;
        CollectDescendants(part, listed);
        scratch.insert(scratch.end(), listed.Parts().begin(), listed.Parts().end());
    }
    run.HoldAppended();
}

// Appends (and holds) the parts CollectAsymmetricChildren lists, recursively, below the part.
void HoldAsymmetricChildren(const cEditorRigblock* part, cHeldParts& run)
{
    CollectAsymmetricChildren(part, MoveScratch(), true);
    run.HoldAppended();
}

Matrix3 Times(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out = a;
    out *= b;
    return out;
}

Matrix3 Transposed(const Matrix3& m)
{
    Matrix3 out;
    Matrix3::Transpose(out, m);
    return out;
}

// base + (p - from) R
void CarryPoint(float out[3], const float p[3], const float from[3], const float base[3], const Matrix3& r)
{
    const float d[3] = {p[0] - from[0], p[1] - from[1], p[2] - from[2]};
    float turned[3];
    Placement::RowTimesMatrix(turned, d, r);
    for (int i = 0; i < 3; ++i)
        out[i] = base[i] + turned[i];
}

void Normalise(float v[3])
{
    Vector3Normalize(v, v);
}

// The rotation R seen from the other side of the mirror plane.
Matrix3 MirroredRotation(const Matrix3& r)
{
    float y[3] = {-r.Row(1)[0], r.Row(1)[1], r.Row(1)[2]};
    const float z[3] = {-r.Row(2)[0], r.Row(2)[1], r.Row(2)[2]};
    Normalise(y);
    float x[3];
    Vector3Cross(x, y, z);
    Normalise(x);
    float up[3];
    Vector3Cross(up, x, y);
    Normalise(up);
    Matrix3 out;
    for (int i = 0; i < 3; ++i)
    {
        out.Row(0)[i] = x[i];
        out.Row(1)[i] = y[i];
        out.Row(2)[i] = up[i];
    }
    return out;
}

bool Mirrors(const cEditorRigblock* part)
{
    return part->GetModel() && part->GetModel()->GetMirrorEdits() != 0;
}

} // namespace

void cEditorRigblock::MoveTo(const float position[3], const Matrix3& m, bool user)
{
    const float oldPosition[3] = {mPosition[0], mPosition[1], mPosition[2]};
    const Matrix3 oldOrientation = mOrientation;
    cEditorRigblock* twin = mpTwin;
    if (twin)
        twin->AddRef();
    const float twinOldPosition[3] = {twin ? twin->mPosition[0] : 0, twin ? twin->mPosition[1] : 0,
                                      twin ? twin->mPosition[2] : 0};
    const Matrix3 twinOldOrientation = twin ? twin->mOrientation : Matrix3{};

    SetPosition(position);
    if (user)
    {
        SetOrientationMirrored(m);
        SetTransformMirrored(mBaseOrientation);
    }
    else
        SetTransformMirrored(m);
    const float newPosition[3] = {mPosition[0], mPosition[1], mPosition[2]};
    const cChildrenCopy children(mChildren);
    CarryParts(oldPosition, newPosition, oldOrientation, mOrientation, children.List());

    if (twin && Mirrors(this))
    {
        cRigblockList asymmetric;
        CollectAsymmetricChildren(twin, asymmetric, true);
        if (asymmetric.Size() > 0)
        {
            const float twinNew[3] = {twin->mPosition[0], twin->mPosition[1], twin->mPosition[2]};
            twin->CarryParts(twinOldPosition, twinNew, twinOldOrientation, twin->mOrientation, asymmetric.Parts());
        }
    }
    if (twin)
        twin->Release();
}

void cEditorRigblock::CarryParts(const float oldPosition[3], const float newPosition[3], Matrix3 oldOrientation,
                                 Matrix3 /*newOrientation*/, const tEditorVector<cEditorRigblock*>& parts)
{
    const Matrix3 r = Times(Transposed(oldOrientation), mOrientation);
    const bool hasEnd = mpOffsetInstance != nullptr;
    float end[3] = {0, 0, 0};
    if (hasEnd)
        for (int i = 0; i < 3; ++i)
            end[i] = mpOffsetInstance->mTransform.mPosition[i];
    const bool mirrors = Mirrors(this);
    const float mirroredNew[3] = {-newPosition[0], newPosition[1], newPosition[2]};
    const float mirroredOld[3] = {-oldPosition[0], oldPosition[1], oldPosition[2]};

    // Every listed part is kept alive while the setters run.
    for (cEditorRigblock* d : parts)
        if (d)
            d->AddRef();
    tRigblockPointers skip;
    for (cEditorRigblock* d : parts)
    {
        if (!d || ContainsPart(skip, d))
            continue;
        if (mSide == 0 && d->mpTwin && ContainsPart(parts, d->mpTwin))
            skip.push_back(d->mpTwin);
        const float d0[3] = {d->mPosition[0], d->mPosition[1], d->mPosition[2]};
        const bool docked = hasEnd && d->HasFlag(kFlagSnapped);
        if (docked)
            d->SetPosition(end);
        else
        {
            float moved[3];
            CarryPoint(moved, d0, oldPosition, newPosition, r);
            d->SetPosition(moved);
            d->SetTransformMirrored(Times(d->mBaseOrientation, r));
        }
        const float delta[3] = {d->mPosition[0] - d0[0], d->mPosition[1] - d0[1], d->mPosition[2] - d0[2]};
        const bool endDocked = d->HasFlag(kFlagSnapped);
        {
            cHeldParts below;
            HoldDescendants(d, below);
            for (size_t k = 0; k < below.Size(); ++k)
            {
                cEditorRigblock* g = below[k];
                float moved[3];
                if (endDocked)
                {
                    for (int i = 0; i < 3; ++i)
                        moved[i] = g->mPosition[i] + delta[i];
                }
                else
                {
                    CarryPoint(moved, g->mPosition, oldPosition, newPosition, r);
                    g->SetTransformMirrored(Times(g->mBaseOrientation, r));
                }
                g->SetPosition(moved);
            }
        }
        if (d->mpTwin && mirrors)
        {
            cHeldParts asymmetric;
            HoldAsymmetricChildren(d->mpTwin, asymmetric);
            const Matrix3 rm = endDocked ? Matrix3{} : MirroredRotation(r);
            for (size_t k = 0; k < asymmetric.Size(); ++k)
            {
                cEditorRigblock* v = asymmetric[k];
                float moved[3];
                if (endDocked)
                {
                    moved[0] = v->mPosition[0] - delta[0];
                    moved[1] = v->mPosition[1] + delta[1];
                    moved[2] = v->mPosition[2] + delta[2];
                }
                else
                {
                    CarryPoint(moved, v->mPosition, mirroredOld, mirroredNew, rm);
                    v->SetTransformMirrored(Times(v->mBaseOrientation, rm));
                }
                v->SetPosition(moved);
            }
        }
    }
    for (cEditorRigblock* d : parts)
        if (d)
            d->Release();
}

Matrix3& cEditorRigblock::AlignToSurfaceNormal(Matrix3& out, const float normal[3])
{
    Placement::SurfaceOrientation(out, this, normal);
    float position[3] = {mPosition[0], mPosition[1], mPosition[2]};
    const float reference[3] = {mPosition[0], mPosition[1], mPosition[2]};
    ConstrainMove(position, out, reference, false, false);
    return out;
}

void cEditorRigblock::DropOntoPlane(const float origin[3], const float direction[3], const float planePoint[3],
                                    const float planeNormal[3], bool useOwnHeight)
{
    bool haveOwn = false;
    float own[3] = {0, 0, 0};
    if (useOwnHeight && direction[2] != 0) // a level ray never reaches another height
    {
        PartBox box = GetBoundingBox(0, false, false);
        if (!HasFlag(8))
        {
            cRigblockList below;
            CollectDescendants(this, below);
            for (cEditorRigblock* g : below.Parts())
                box.Unite(g->GetBoundingBox(0, false, false));
        }
        const float t = (mPosition[2] - box.mMin[2] - origin[2]) / direction[2];
        for (int i = 0; i < 3; ++i)
            own[i] = origin[i] + direction[i] * t;
        haveOwn = std::isfinite(own[0]) && std::isfinite(own[1]) && std::isfinite(own[2]);
    }
    float point[3] = {mPosition[0], mPosition[1], mPosition[2]};
    const float l = Vector3Dot(planeNormal, direction);
    if (l != 0)
    {
        const float s = (Vector3Dot(planeNormal, origin) - Vector3Dot(planeNormal, planePoint)) / l;
        if (-s >= 0)
            for (int i = 0; i < 3; ++i)
                point[i] = origin[i] - direction[i] * s;
    }
    mToolFlag = 0;
    if (mpTwin)
        mpTwin->mToolFlag = 0;
    if (haveOwn && own[2] > point[2])
    {
        mToolFlag = 1;
        if (mpTwin)
            mpTwin->mToolFlag = 1;
        for (int i = 0; i < 3; ++i)
            point[i] = own[i];
    }
    const Matrix3 base = mBaseOrientation;
    MoveTo(point, base, false);
}

void cEditorRigblock::RecordAsymmetricChildOffsets(tEditorVector<ChildOffset>& list, bool recurse) const
{
    if (TestFlags57Or58())
        return;
    const Matrix3 back = Transposed(mOrientation);
    for (cEditorRigblock* k : mChildren)
    {
        if (!k)
            continue;
        if (k->TestFlags57Or58() && !k->mpSizeHandle)
        {
            ChildOffset record;
            record.mpPart = k;
            const float d[3] = {k->mPosition[0] - mPosition[0], k->mPosition[1] - mPosition[1],
                                k->mPosition[2] - mPosition[2]};
            Placement::RowTimesMatrix(record.mOffset.mPosition, d, back);
            record.mOffset.mRotation = Times(k->mBaseOrientation, back);
            record.mOffset.mFlags = Transform::kFlagPosition | Transform::kFlagRotation;
            list.push_back(record);
        }
        else if (recurse)
            k->RecordAsymmetricChildOffsets(list, true);
    }
}

namespace {

void PlaceRecord(const cEditorRigblock::ChildOffset& record, const cEditorRigblock* frame)
{
    float position[3];
    Placement::RowTimesMatrix(position, record.mOffset.mPosition, frame->mOrientation);
    for (int i = 0; i < 3; ++i)
        position[i] += frame->mPosition[i];
    Matrix3 base = record.mOffset.mRotation;
    base *= frame->mOrientation;
    record.mpPart->MoveTo(position, base, false);
}

} // namespace

void cEditorRigblock::ReapplyRecordedOffsets(const tEditorVector<ChildOffset>& list)
{
    for (const ChildOffset& record : list)
        if (record.mpPart && record.mpPart->mpParent)
            PlaceRecord(record, record.mpPart->mpParent);
}

void cEditorRigblock::ReattachRecordedToTwinParent(const tEditorVector<ChildOffset>& list)
{
    for (const ChildOffset& record : list)
    {
        cEditorRigblock* k = record.mpPart;
        cEditorRigblock* t = k && k->mpParent ? k->mpParent->mpTwin : nullptr;
        if (!t)
            continue;
        PlaceRecord(record, t);
        t->AddChildMirrored(k);
        if (!t->HasFlag(kFlagOwnSkin))
        {
            float direction[3];
            k->GetAttachDirection(true, direction);
            float point[3];
            k->GetAttachPoint(true, point);
            k->SnapToParentSurface(direction, point);
        }
    }
}
