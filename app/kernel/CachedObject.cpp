/*
 * Counts references in steps of two so that the cache flag in bit 0 shares one atomic word with
 * them, and a single subtraction shows whether to destroy the object or call its policy.
 */
#include "app/kernel/CachedObject.h"

#include "Core/AxlKernel/memory/IRefCount.h"

int32_t cCachedObject::AddRef()
{
    return (mRefCount.fetch_add(2, std::memory_order_relaxed) + 2) >> 1;
}

int32_t cCachedObject::Release()
{
    const int32_t value = mRefCount.fetch_sub(2, std::memory_order_acq_rel) - 2;
    if (value == 0)
    {
        // A reference taken while the object is destroyed cannot destroy it twice.
        mRefCount.store(2, std::memory_order_relaxed);
        delete this;
        return 0;
    }
    // Three is one reference plus the flag: from 5, two references and cached, a release gives 3.
    // With the flag set the value stays odd and cannot reach 0.
    if (value == 3)
        if (ICachePolicy* policy = mPolicy.load(std::memory_order_acquire))
            policy->OnUnused(this);
    return value >> 1;
}

void* cCachedObject::QueryInterface(uint32_t typeId)
{
    return typeId == kCachedObjectInterfaceId || typeId == 0x02269ED1u || typeId == 0xEE3F516Eu ? this : nullptr;
}

void cCachedObject::AddChild(Zo::COM::IRefCount* child)
{
    if (!child)
        return;
    child->AddRef();
    mChildren.push_back(child);
}

void cCachedObject::SetCachedFlag(bool cached)
{
    // Changes bit 0 only; the cache's own reference is counted separately.
    if (cached)
        mRefCount.fetch_or(1, std::memory_order_acq_rel);
    else
        mRefCount.fetch_and(~1, std::memory_order_acq_rel);
}

cCachedObject::~cCachedObject()
{
    for (Zo::COM::IRefCount* child : mChildren)
        child->Release();
}
