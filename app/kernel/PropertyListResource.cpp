/*
 * Keeps the list alive for as long as the holder lives and passes the resource key through, so
 * both answer with one key.
 */
#include "app/kernel/PropertyListResource.h"

#include "app/kernel/PropertyList.h"

cPropertyListResource::cPropertyListResource(cPropertyList* list) : tCounted(1), mList(list)
{
    mList->AddRef();
}

cPropertyListResource::~cPropertyListResource()
{
    mList->Release();
}

const Zo::ResourceKey& cPropertyListResource::GetResourceKey() const
{
    return mList->GetResourceKey();
}

void cPropertyListResource::SetResourceKey(const Zo::ResourceKey& key)
{
    mList->SetResourceKey(key);
}
