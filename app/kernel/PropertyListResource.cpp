#include "app/kernel/PropertyListResource.h"

#include "app/kernel/PropertyList.h"

cPropertyListResource::cPropertyListResource(cPropertyList* list) : mList(list)
{
    mList->AddRef();
}

cPropertyListResource::~cPropertyListResource()
{
    mList->Release();
}

int32_t cPropertyListResource::AddRef()
{
    return ++mRefCount;
}

int32_t cPropertyListResource::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

const Zo::ResourceKey& cPropertyListResource::GetResourceKey() const
{
    return mList->GetResourceKey();
}

void cPropertyListResource::SetResourceKey(const Zo::ResourceKey& key)
{
    mList->SetResourceKey(key);
}
