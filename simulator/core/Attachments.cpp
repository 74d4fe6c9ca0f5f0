/*
 * Keeps an attached object's slot and its pool record in step, looking the pool up through the
 * current simulator on each call, so that with none set creation gives 0 and lookup gives null.
 */
#include "simulator/core/Attachments.h"

#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <new>

namespace {

cObjectPoolT* Pool()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? &simulator->GetAttachments().Pool() : nullptr;
}

} // namespace

bool cAttachmentGlobals::Init()
{
    return mPool.Init(sizeof(cAttachment), kAttachmentCapacity, "cStaticObjectPoolT");
}

uint32_t CreateAttachment(uint32_t owner, uint32_t kind, uint32_t attached, const Transform& offset)
{
    cObjectPoolT* pool = Pool();
    const uint32_t handle = pool ? pool->Alloc() : 0;
    if (!handle)
        return 0;
    auto* record = static_cast<cAttachment*>(pool->Find(handle));
    record->mOwner = owner;
    // The pool hands out plain memory, so the transform is constructed in place instead of being
    // assigned to.
    new (&record->mOffset) Transform(offset);
    record->mKind = kind;
    record->mAttached = attached;
    record->mReserved[0] = -1;
    record->mReserved[1] = -1;
    // An attached id that finds no object still leaves a usable record; there is just no slot to
    // link.
    if (kind == kAttachmentObject)
        if (cGameObject* object = cGameSimulator::GetCurrent()->FindObject(attached))
            object->mAttachment = record;
    return handle;
}

cAttachment* FindAttachment(uint32_t handle)
{
    cObjectPoolT* pool = Pool();
    return pool ? static_cast<cAttachment*>(pool->Find(handle)) : nullptr;
}

void DestroyAttachment(uint32_t handle)
{
    cAttachment* record = FindAttachment(handle);
    if (!record)
        return;
    // An object attached a second time points at the newer record, so destroying the older one
    // must leave the slot alone.
    if (record->mKind == kAttachmentObject)
        if (cGameObject* object = cGameSimulator::GetCurrent()->FindObject(record->mAttached))
            if (object->mAttachment == record)
                object->mAttachment = nullptr;
    Pool()->Free(handle);
}
