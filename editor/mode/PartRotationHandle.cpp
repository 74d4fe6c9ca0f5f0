/*
 * Adapts an editor part handle to the interface the rotate tool drags, forwarding each question to
 * the wrapped handle. Ring questions first check the handle's type id, and for a ball they answer
 * with zeros instead of failing. The adapter and the handle are counted separately: the adapter
 * holds one reference on the handle from its constructor to its destructor.
 */
#include "editor/mode/PartRotationHandle.h"

#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>

namespace {

// The type id is what makes the static_cast valid, so it must be compared before the cast. The
// handle must not be null, which Make ensures for the wrapped one.
cEditorAxisHandle* AsRing(cEditorPartHandle* handle)
{
    return handle->GetTypeId() == cEditorPartHandle::kAxisHandleTypeId ? static_cast<cEditorAxisHandle*>(handle)
                                                                       : nullptr;
}

} // namespace

cPartRotationHandle* cPartRotationHandle::Make(cEditorPartHandle* handle)
{
    if (!handle)
        return nullptr;
    const uint32_t kind = handle->GetTypeId();
    if (kind != cEditorPartHandle::kAxisHandleTypeId && kind != cEditorPartHandle::kDirectionHandleTypeId)
        return nullptr;
    // The count starts at 0, so the AddRef below makes the caller's reference; without it the
    // caller's first Release would take the count below zero.
    auto* rotation = new cPartRotationHandle(handle);
    rotation->AddRef();
    return rotation;
}

cPartRotationHandle::cPartRotationHandle(cEditorPartHandle* handle) : mpHandle(handle)
{
    mpHandle->AddRef();
}

cPartRotationHandle::~cPartRotationHandle()
{
    mpHandle->Release();
}

int32_t cPartRotationHandle::AddRef()
{
    return ++mRefCount;
}

int32_t cPartRotationHandle::Release()
{
    const int32_t left = --mRefCount;
    if (left <= 0)
    {
        // No member may be touched after this, so the return value is a constant and not
        // mRefCount. The destructor gives back the handle's reference.
        delete this;
        return 0;
    }
    return left;
}

cEditorRigblock* cPartRotationHandle::GetPart()
{
    return mpHandle->GetPart();
}

bool cPartRotationHandle::IsRing()
{
    return AsRing(mpHandle) != nullptr;
}

void cPartRotationHandle::GetRingStart(float out[3])
{
    // The ring starts at the tip of the axis handle, in the part's frame.
    if (cEditorAxisHandle* ring = AsRing(mpHandle))
        ring->GetAnchorPoint(out);
    else
        std::fill(out, out + 3, 0.0f);
}

void cPartRotationHandle::GetRingAxis(float out[3])
{
    if (cEditorAxisHandle* ring = AsRing(mpHandle))
        ring->GetAxis(false, out);
    else
        std::fill(out, out + 3, 0.0f);
}

// A ball answers 0, so use IsRing to tell the two kinds apart and not this value.
uint32_t cPartRotationHandle::GetRingId()
{
    cEditorAxisHandle* ring = AsRing(mpHandle);
    return ring ? ring->mWhichAxis : 0;
}

// Tries the handle's model first, then the part, and falls back to the origin when there is
// neither, so out is filled on each path.
void cPartRotationHandle::GetPosition(float out[3])
{
    if (const EditorInstance* model = mpHandle->GetModelA())
        std::copy(model->mTransform.mPosition, model->mTransform.mPosition + 3, out);
    else if (const cEditorRigblock* part = mpHandle->GetPart())
        std::copy(part->mPosition, part->mPosition + 3, out);
    else
        std::fill(out, out + 3, 0.0f);
}

void cPartRotationHandle::SetState(int32_t state)
{
    mpHandle->SetState(state, true);
}
