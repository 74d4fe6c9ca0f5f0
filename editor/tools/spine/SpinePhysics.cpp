/*
 * Grows, shrinks and tears down a chain of parts held between mpHead and mpTail, with mRecords
 * mapping parts to their bodies. Both init paths start from Clear, fill mRecords and set the two
 * ends, then run Rebuild and lastly CreateEndHandles, which needs both ends. Rebuild and
 * RemoveVertebra take the joints down before they destroy a body and build them again at the end.
 * Bodies, joints and the insertion check are pure virtuals: a derived class supplies them while
 * this one keeps the order. SyncPartsFromBodies goes the other way, from body poses back to the
 * parts.
 */
#include "editor/tools/spine/SpinePhysics.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorTuning.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/spine/MirrorEditsOff.h"
#include "editor/tools/spine/SpineEndHandle.h"
#include "editor/tools/spine/SpineMaths.h"
#include "editor/tools/spine/SpineOutline.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Gives null when there is no manager or no such list. A caller that gets a list releases it after
// reading.
cPropertyList* FetchTuningList()
{
    cPropertyList* list = nullptr;
    IPropertyManager* manager = GetPropertyManager();
    if (!manager || !manager->GetPropertyList(cSpinePhysics::kTuningInstance, cSpinePhysics::kTuningGroup, list))
        return nullptr;
    return list;
}

// Tuning floats that size or scale something: a value that is not positive and finite keeps
// the default, so that data cannot bring a zero divisor or a NaN into the chain.
void ReadPositive(const cPropertyList* list, uint32_t id, float& field)
{
    float value = 0;
    if (cPropertyList::GetFloat(list, id, value) && std::isfinite(value) && value > 0.0f)
        field = value;
}

// The list holds degrees and the field radians: -55 becomes -0.9599311. Unlike ReadPositive this
// accepts zero and negative values, since a bend limit may lie on either side.
void ReadAngle(const cPropertyList* list, uint32_t id, float& field)
{
    float value = 0;
    if (cPropertyList::GetFloat(list, id, value) && std::isfinite(value))
        field = value * kDegreesToRadians;
}

// Row vector times matrix. out must not be the same array as v, because v is read again after
// out[0] is written.
void RowTimes(const float v[3], const Matrix3& m, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = v[0] * m.Row(0)[i] + v[1] * m.Row(1)[i] + v[2] * m.Row(2)[i];
}

Matrix3 Multiply(const Matrix3& a, const Matrix3& b)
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

} // namespace

cSpinePhysics::cSpinePhysics() = default;

// Frees only what this class can free by itself. Joints and body records go through virtuals that
// no longer reach the derived class at this point, so they have to be gone before.
cSpinePhysics::~cSpinePhysics()
{
    DestroyLimbChains();
    DropEndHandles();
    Hold(mpTail, nullptr);
    Hold(mpHead, nullptr);
}

int32_t cSpinePhysics::AddRef()
{
    return ++mRefCount;
}

int32_t cSpinePhysics::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // Holds the count at 1 during destruction, so that a paired AddRef and Release made meanwhile
    // goes to 2 and back to 1 and does not delete the object a second time.
    mRefCount = 1;
    delete this;
    return 0;
}

// Hands out the pointer without counting it.
void* cSpinePhysics::Cast(uint32_t typeId)
{
    if (typeId == kObjectCastId || typeId == kCastId)
        return this;
    return nullptr;
}

void cSpinePhysics::Hold(cEditorRigblock*& slot, cEditorRigblock* part)
{
    zostl::IntrusivePtrAssign(slot, part);
}

cEditorRigblock* cSpinePhysics::LoadVertebra(cEditorModel* model, float value)
{
    if (mLoader)
        return mLoader(model, value);
    // Without a loader, the part gets the limits last kept in mVertebraMinSize and
    // mVertebraMaxSize, which InitFromModel takes from its probe.
    auto* part = new cEditorRigblock;
    part->SetModel(model);
    part->SetFlag(cEditorRigblock::kFlagBody, true);
    part->mMinSize = mVertebraMinSize;
    part->mMaxSize = mVertebraMaxSize;
    return part;
}

void cSpinePhysics::SetLinkHalfWidth(float w)
{
    if (std::isfinite(w) && w > 0.0f)
        mLinkHalfWidth = w;
}

void cSpinePhysics::GetBodyRadius(float size, float out[3]) const
{
    // The part radius plus half of the link half width times the width factor. With the defaults
    // and size 1 that is 0.22453699 + 0.0558333, about 0.2804, the same on all three axes.
    const float r = GetPartRadius(size) + mLinkHalfWidth * 2.0f * mWidthFactor * 0.25f;
    out[0] = out[1] = out[2] = r;
}

void cSpinePhysics::GetCentreOffset(float size, float out[3]) const
{
    out[0] = 0;
    out[1] = 0;
    out[2] = kCentreOffsetFactor * size;
}

void cSpinePhysics::GetVertebraBounds(float size, const float position[3], const Matrix3& rotation, float scale,
                                      float min[3], float max[3]) const
{
    float half[3], offset[3], turned[3];
    GetBodyRadius(size, half);
    GetCentreOffset(size, offset);
    // The centre offset turns with the vertebra, but the half size does not: the box stays aligned
    // with the axes.
    RowTimes(offset, rotation, turned);
    for (int i = 0; i < 3; ++i)
    {
        const float centre = position[i] + scale * turned[i];
        min[i] = centre - half[i];
        max[i] = centre + half[i];
    }
}

void cSpinePhysics::GetBendLimits(float sizeA, float sizeB, float& lower, float& upper) const
{
    // Small neighbours bend further than large ones. With the defaults and a mean size of 0.55, c
    // is 0.5 and f is 0.3 + 0.7 x 0.5 = 0.65, so the limits are about -0.624 and 0.511. From a
    // mean of 1.1 upwards f stays at 0.3.
    float c = ((sizeA + sizeB) * 0.5f) / mBendSize;
    // The negated test also turns a NaN into 0.
    if (!(c > 0.0f))
        c = 0.0f;
    c = std::min(c, 1.0f);
    const float f = mBendScaleLarge + (mBendScaleSmall - mBendScaleLarge) * (1.0f - c);
    lower = mLowerBend * f;
    upper = mUpperBend * f;
    if (!std::isfinite(lower) || !std::isfinite(upper))
        lower = upper = 0.0f;
    // The two angles are read independently, so tuning data can have them the wrong way round.
    if (lower > upper)
        std::swap(lower, upper);
}

void cSpinePhysics::SetVertebraResource(const uint32_t key[3])
{
    for (int i = 0; i < 3; ++i)
        mVertebraKey[i] = key[i];
}

cSpineEndHandle* cSpinePhysics::GetEndHandle(const cEditorRigblock* part) const
{
    if (!part)
        return nullptr;
    // In a chain of one vertebra both ends are the same part, and the head handle is the one
    // returned.
    if (part == mpHead)
        return mpHeadHandle;
    if (part == mpTail)
        return mpTailHandle;
    return nullptr;
}

void cSpinePhysics::ShowEndHandles(bool shown)
{
    if (mpHeadHandle && mpTailHandle)
    {
        mpHeadHandle->SetShown(shown);
        mpTailHandle->SetShown(shown);
    }
}

void cSpinePhysics::PlaceEndHandles()
{
    if (mpHeadHandle && mpTailHandle)
    {
        mpHeadHandle->UpdatePlacement();
        mpTailHandle->UpdatePlacement();
    }
}

SpineBodyRecord* cSpinePhysics::FindBodyRecord(const cEditorRigblock* part) const
{
    // The cast only serves the lookup, as the map's key type is a non-const pointer; the part is
    // not changed.
    const auto found = mRecords.find(const_cast<cEditorRigblock*>(part));
    return found == mRecords.end() ? nullptr : found->second;
}

int32_t cSpinePhysics::GetVertebraCount() const
{
    int32_t n = 0;
    // The bound ends the walk even if the child links form a loop; the count then stops at 1001.
    for (cEditorRigblock* p = mpHead; p && n <= 1000; p = cEditorRigblock::FindFlaggedChild(p))
        ++n;
    return n;
}

void cSpinePhysics::CreateEndHandles()
{
    DropEndHandles();
    if (!mpHead || !mpTail)
        return;
    const float t = GetEditorTuningOrDefaults().mEndHandleDistance;
    const float headOffset[3] = {0, -t, 0};
    const float tailOffset[3] = {0, t, 0};
    // A half turn about x, which negates y and z, so that the tail handle points the opposite way
    // to the head handle. The offsets along y are mirrored likewise.
    Matrix3 flip;
    flip[4] = -1;
    flip[8] = -1;
    mpHeadHandle = new cSpineEndHandle;
    mpHeadHandle->AddRef();
    mpHeadHandle->AttachToPart(mpHead, headOffset, Matrix3{});
    mpTailHandle = new cSpineEndHandle;
    mpTailHandle->AddRef();
    mpTailHandle->AttachToPart(mpTail, tailOffset, flip);
}

void cSpinePhysics::DropEndHandles()
{
    // Hidden before the release, since someone else's count may keep a handle alive after this one
    // is given up.
    for (cSpineEndHandle** slot : {&mpHeadHandle, &mpTailHandle})
        if (*slot)
        {
            (*slot)->SetShown(false);
            (*slot)->Release();
            *slot = nullptr;
        }
}

void cSpinePhysics::DestroyLimbChains()
{
    for (ISpineLimbChain* chain : mLimbChains)
    {
        chain->Clear();
        delete chain;
    }
    mLimbChains.clear();
}

void cSpinePhysics::InitFromModel(cEditorModel* model, uint32_t resourceWord, int32_t count)
{
    Clear();
    mpModel = model;
    mResourceWord = resourceWord;
    // A throwaway vertebra is loaded just to read its size limits. It never joins the model or the
    // chain, so it is shut down and released at once.
    if (cEditorRigblock* probe = LoadVertebra(model, 1.0f))
    {
        probe->AddRef();
        mVertebraMinSize = probe->mMinSize;
        mVertebraMaxSize = probe->mMaxSize;
        probe->Shutdown();
        probe->Release();
    }
    if (model)
    {
        const float s = model->GetBoundsWidth();
        const float rectangle[4] = {-s / 2, model->GetBoundsCeiling(), s / 2, model->GetBoundsFloor()};
        CreateBoundaryOnce(rectangle);
    }
    // AddVertebrae already makes a record per part; Rebuild then makes them anew in chain order
    // and adds the joints. The handles come last because they attach to the finished ends.
    AddVertebrae(model, count);
    Rebuild();
    CreateEndHandles();
}

void cSpinePhysics::CreateBoundaryOnce(const float rectangle[4])
{
    // The first rectangle stays in force: a later init with a model of other bounds changes
    // neither mBoundary nor the walls, and Clear does not reset the flag.
    if (mbBoundaryCreated)
        return;
    for (int i = 0; i < 4; ++i)
        mBoundary[i] = rectangle[i];
    CreateBoundary(rectangle);
    mbBoundaryCreated = 1;
}

void cSpinePhysics::InitFromParts(cEditorModel* model, uint32_t resourceWord)
{
    Clear();
    mpModel = model;
    mResourceWord = resourceWord;
    if (!model)
        return;
    cEditorRigblock* head = nullptr;
    for (cEditorRigblock* part : model->GetRigblocks())
    {
        if (!part->HasFlag(cEditorRigblock::kFlagBody))
            continue;
        // Every body part gets a record, even one that does not hang on the chain. Only the first
        // one without a parent becomes the head.
        mRecords[part] = CreateBodyRecord(part);
        if (!part->GetParent() && !head)
            head = part;
    }
    cEditorRigblock* tail = head;
    // Follows the flagged children down to the last one; the guard ends the walk if the links form
    // a loop.
    for (int guard = 0; tail && cEditorRigblock::FindFlaggedChild(tail) && guard < 1000; ++guard)
        tail = cEditorRigblock::FindFlaggedChild(tail);
    if (head && tail)
    {
        Hold(mpHead, head);
        Hold(mpTail, tail);
        Rebuild();
        CreateEndHandles();
    }
    else
    {
        Hold(mpHead, nullptr);
        Hold(mpTail, nullptr);
    }
}

void cSpinePhysics::Clear()
{
    // Joints go before the bodies they connect. The model pointer, the active flag and the walls
    // survive a Clear.
    DestroyJoints();
    DestroyLimbChains();
    for (auto& entry : mRecords)
        DestroyBodyRecord(entry.second);
    mRecords.clear();
    DropEndHandles();
    Hold(mpHead, nullptr);
    Hold(mpTail, nullptr);
    mpTopOutline.reset();
    mpBottomOutline.reset();
}

void cSpinePhysics::Rebuild()
{
    DestroyJoints();
    // Head to tail first, so that the bodies are made in chain order whatever the parts'
    // addresses; then any record left off the chain.
    std::vector<cEditorRigblock*> order;
    for (cEditorRigblock* p = mpHead; p && order.size() < 1000; p = cEditorRigblock::FindFlaggedChild(p))
        if (mRecords.count(p))
            order.push_back(p);
    for (auto& entry : mRecords)
        if (std::find(order.begin(), order.end(), entry.first) == order.end())
            order.push_back(entry.first);
    for (cEditorRigblock* part : order)
        RecreateBodyRecord(part);
    BuildJoints();
}

void cSpinePhysics::RecreateBodyRecord(cEditorRigblock* part)
{
    // A reference into the map, so the new record lands in the same entry and the set of keys
    // stays as it was for a part already known.
    SpineBodyRecord*& slot = mRecords[part];
    if (slot)
        DestroyBodyRecord(slot);
    slot = CreateBodyRecord(part);
}

void cSpinePhysics::SetActive(bool on)
{
    // Only a change of state does anything. The limb chains are made for the spine as it is at
    // that moment, and a second call with true does not make them again.
    if (on && !mbActive)
    {
        if (mLimbFactory && mpHead)
            mLimbFactory(mpHead, mLimbChains);
        mbActive = 1;
    }
    else if (!on && mbActive)
    {
        DestroyLimbChains();
        mbActive = 0;
    }
}

void cSpinePhysics::AddVertebrae(cEditorModel* model, int32_t count)
{
    if (!model)
        return;
    // One full link, twice GetLinkHalfLength or three link half widths. The row is centred on y =
    // 0: with count 3, firstY is spacing / 2 - 3 x spacing / 2 = -spacing, so the vertebrae stand
    // at -spacing, 0 and +spacing.
    const float spacing = (2.0f * 0.25f + 1.0f) * 2.0f * mLinkHalfWidth;
    const float firstY = spacing / 2 - float(count) * spacing / 2;
    // The model's size is its width: the vertebrae are set up with it and stand a third of it
    // up; each keeps the size of its block.
    const float width = model->GetBoundsWidth();
    for (int32_t i = 0; i < count; ++i)
    {
        cEditorRigblock* part = LoadVertebra(model, width);
        if (!part)
            return;
        // Counted here while the part is being linked in; after the release below, the chain's own
        // holders keep it.
        part->AddRef();
        const float position[3] = {0, firstY + float(i) * spacing, width / 3};
        part->SetPosition(position);
        mRecords[part] = CreateBodyRecord(part);
        model->AddRigblock(part);
        // An empty chain takes its first part as head and tail both. Later parts, and those of a
        // call on an existing chain, go behind the tail.
        if (mpTail)
            mpTail->AddChild(part);
        else
            Hold(mpHead, part);
        Hold(mpTail, part);
        part->Release();
    }
}

cEditorRigblock* cSpinePhysics::InsertVertebra(cEditorRigblock* end, const float direction[3], const Matrix3& rotation)
{
    if (!end || (end != mpHead && end != mpTail))
        return nullptr;
    // With a single vertebra, end is both head and tail, and the new one goes before the head.
    const bool atHead = end == mpHead;
    // The limits are ordered first because std::clamp is undefined for a lower bound above the
    // upper. An end of scale 1 asks for 0.9 by default, but limits of 0.95 and 2 make it 0.95.
    const float size = std::clamp(end->mScale * mInsertedSizeRatio, std::min(end->mMinSize, end->mMaxSize),
                                  std::max(end->mMinSize, end->mMaxSize));
    const float L = GetLinkHalfLength();
    const float lo[3] = {L * direction[0], L * direction[1], L * direction[2]};
    float turned[3];
    // The step is two half links, one along the direction and one along the direction after the
    // turn, as if the bend sat at the joint between them. With no rotation they add up to a full
    // link straight on.
    RowTimes(lo, rotation, turned);
    float position[3];
    for (int i = 0; i < 3; ++i)
        position[i] = end->mPosition[i] + lo[i] + turned[i];
    // Keeps only the turn about x, so the new vertebra bends in the side plane and picks up no
    // twist from the rotation passed in.
    const Matrix3 orientation = KeepRotationAboutAxis(Multiply(end->mOrientation, rotation), 0);
    SpineCircle circle;
    circle.mY = position[1];
    circle.mZ = position[2];
    circle.mRadius = GetPartRadius(size);
    // Asked before any part is made, so a refusal leaves nothing to undo. The index is the place
    // just outside the chain: -1 before the head, the count after the tail.
    if (!AllowInsert(size, circle, atHead ? -1 : GetVertebraCount()))
        return nullptr;
    cEditorRigblock* part = LoadVertebra(mpModel ? mpModel : end->GetModel(), size);
    if (!part)
        return nullptr;
    part->AddRef();
    part->SetPosition(position);
    part->SetTransformMirrored(orientation);
    part->SetScale(size, false, true);
    AttachVertebra(part, atHead);
    // The caller gets an uncounted pointer; the chain holds the part as its new end.
    part->Release();
    return part;
}

void cSpinePhysics::AttachVertebra(cEditorRigblock* part, bool atHead)
{
    cEditorRigblock* end = atHead ? mpHead : mpTail;
    if (!part || !end || part == end)
        return;
    // A vertebra the chain was taken with may have its record already.
    SpineBodyRecord*& record = mRecords[part];
    if (!record)
        record = CreateBodyRecord(part);
    if (atHead)
    {
        // The chain's links run from head to tail, so a new head becomes the parent of the old
        // one, while a new tail becomes a child.
        part->AddChild(end);
        Hold(mpHead, part);
    }
    else
    {
        end->AddChild(part);
        Hold(mpTail, part);
    }
    if (cEditorModel* model = mpModel ? mpModel : end->GetModel())
        model->AddRigblock(part);
    if (cSpineEndHandle* handle = atHead ? mpHeadHandle : mpTailHandle)
        handle->SetPart(part);
    // Recreates all the bodies, not just the new one, so poses are taken from the parts again.
    Rebuild();
}

void cSpinePhysics::RemoveVertebra(cEditorRigblock* part)
{
    // The last vertebra cannot be removed this way, so the chain never becomes empty here.
    if (!part || (part != mpHead && part != mpTail) || mpHead == mpTail)
        return;
    // Keeps the part alive while the end pointer, its parent and the model let go of it; it is
    // still used until the release at the bottom.
    part->AddRef();
    // The joints must go while both bodies they connect still exist.
    DestroyJoints();
    cEditorRigblock* neighbour = nullptr;
    if (part == mpHead)
    {
        neighbour = cEditorRigblock::FindFlaggedChild(part);
        if (neighbour)
        {
            // Unlinked before the end pointer moves on, so the new head no longer has the removed
            // part as its parent.
            part->RemoveChild(neighbour);
            Hold(mpHead, neighbour);
            if (mpHeadHandle)
                mpHeadHandle->SetPart(neighbour);
        }
    }
    else
    {
        neighbour = part->GetParent();
        if (neighbour)
        {
            neighbour->RemoveChild(part);
            Hold(mpTail, neighbour);
            if (mpTailHandle)
                mpTailHandle->SetPart(neighbour);
        }
    }
    if (!neighbour)
        neighbour = part->GetParent();
    // The neighbour takes the removed vertebra's other children, the last one first.
    tEditorVector<cEditorRigblock*> children = part->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!(*it)->HasFlag(cEditorRigblock::kFlagBody) && neighbour)
            neighbour->AddChild(*it);
    const auto found = mRecords.find(part);
    if (found != mRecords.end())
    {
        DestroyBodyRecord(found->second);
        mRecords.erase(found);
    }
    if (cEditorModel* model = part->GetModel())
        model->RemoveRigblock(part, false);
    part->Release();
    // Only the joints are built again; the other vertebrae keep their present bodies.
    BuildJoints();
}

void cSpinePhysics::SyncPartsFromBodies()
{
    cMirrorEditsOff off(mpModel);
    for (auto& [part, record] : mRecords)
    {
        if (!record)
            continue;
        float position[3];
        Matrix3 rotation;
        GetBodyTransform(record, position, rotation);
        // The turn that the parts hanging on the vertebra have to follow. It is the identity when
        // the body still has the base orientation.
        const Matrix3 r = Multiply(rotation, Transposed(part->mBaseOrientation));
        // Saved before the move: the children still stand around this position, and their offsets
        // are measured from it.
        float old[3] = {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
        part->SetPosition(position);
        part->SetTransformMirrored(rotation);
        tEditorVector<cEditorRigblock*> children = part->GetChildren();
        for (cEditorRigblock* child : children)
        {
            if (child->HasFlag(cEditorRigblock::kFlagBody))
                continue;
            float stored[3] = {0, 0, 0};
            // part->mPosition is already the new position here. A segment child starts a tree
            // whose root alone swings round the vertebra (mode 1); other children turn rigidly
            // with it (mode 2).
            MovePartTree(child, part->mPosition, old, r, stored, child->HasFlag(cEditorRigblock::kFlagSegment) ? 1 : 2,
                         true);
        }
    }
}

void cSpinePhysics::MovePartTree(cEditorRigblock* part, const float reference[3], const float oldReference[3],
                                 const Matrix3& r, float storedOffset[3], int32_t mode, bool first)
{
    if (!part)
        return;
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = part->mPosition[i] - oldReference[i];
    // Only the root of the tree writes the offset; the parts below read it through the same array,
    // so that mode 1 can tell the root's offset from their own.
    if (first)
        for (int i = 0; i < 3; ++i)
            storedOffset[i] = d[i];
    float target[3];
    if (mode == 0)
    {
        // Mode 0 shifts the part by as much as the reference moved, without any turn.
        for (int i = 0; i < 3; ++i)
            target[i] = reference[i] + d[i];
    }
    else if (mode == 1)
    {
        // Mode 1 turns the root's offset only and adds the rest unturned. With a root offset of
        // (0, 1, 0) that r takes to (0, 0, 1), a part at (0, 1, 0.5) lands at (0, 0, 1.5) from the
        // reference. The orientation is left alone.
        float ro[3];
        RowTimes(storedOffset, r, ro);
        for (int i = 0; i < 3; ++i)
            target[i] = reference[i] + ro[i] + (d[i] - storedOffset[i]);
    }
    else
    {
        // Mode 2 turns both the orientation and the whole offset, so the tree moves as one rigid
        // piece. With the same r as in mode 1, (0, 1, 0.5) would land at (0, -0.5, 1).
        part->SetTransformMirrored(Multiply(part->mBaseOrientation, r));
        float rd[3];
        RowTimes(d, r, rd);
        for (int i = 0; i < 3; ++i)
            target[i] = reference[i] + rd[i];
    }
    part->SetPosition(target);
    tEditorVector<cEditorRigblock*> children = part->GetChildren();
    for (cEditorRigblock* child : children)
    {
        // Segments directly below the root drop to mode 0 and pass it on to their own children;
        // all others inherit the mode of their parent.
        const int32_t childMode = child->HasFlag(cEditorRigblock::kFlagSegment) && first ? 0 : mode;
        MovePartTree(child, reference, oldReference, r, storedOffset, childMode, false);
    }
}

void cSpinePhysics::ReadChainTuning()
{
    // Defaults are set first, so a property that is missing or rejected falls back to them and not
    // to the value of an earlier read.
    mWidthFactor = 3.0f;
    mSkipCount = 3;
    mLowerBend = -0.9599311f;
    mUpperBend = 0.7853982f;
    mBendScaleLarge = 0.3f;
    mBendScaleSmall = 1.0f;
    mBendSize = 1.1f;
    if (cPropertyList* list = FetchTuningList())
    {
        ReadPositive(list, kPropWidthFactor, mWidthFactor);
        int32_t skip = 0;
        // A negative count is raised to 0.
        if (cPropertyList::GetInt32(list, kPropSkipCount, skip))
            mSkipCount = std::max(skip, 0);
        ReadAngle(list, kPropLowerBend, mLowerBend);
        ReadAngle(list, kPropUpperBend, mUpperBend);
        ReadPositive(list, kPropBendScaleLarge, mBendScaleLarge);
        ReadPositive(list, kPropBendScaleSmall, mBendScaleSmall);
        ReadPositive(list, kPropBendSize, mBendSize);
        list->Release();
    }
    // Runs even without a tuning list, and fetches the list for itself, so it also works when
    // called alone. Being virtual, it lets a derived class read more.
    ReadPhysicsTuning();
}

void cSpinePhysics::ReadPhysicsTuning()
{
    mInsertedSizeRatio = 0.9f;
    mAnchorOffset = 0.025f;
    mDampingRamp = 3;
    mNearLinear = 1.0f;
    mNearAngular = 1.0f;
    mFarLinear = 30.0f;
    mFarAngular = 10.0f;
    if (cPropertyList* list = FetchTuningList())
    {
        ReadPositive(list, kPropInsertedSizeRatio, mInsertedSizeRatio);
        int32_t ramp = 0;
        // Taken as it stands, zero and negative values included, unlike the skip count.
        if (cPropertyList::GetInt32(list, kPropDampingRamp, ramp))
            mDampingRamp = ramp;
        ReadPositive(list, kPropNearLinear, mNearLinear);
        ReadPositive(list, kPropNearAngular, mNearAngular);
        ReadPositive(list, kPropFarLinear, mFarLinear);
        ReadPositive(list, kPropFarAngular, mFarAngular);
        list->Release();
    }
}
