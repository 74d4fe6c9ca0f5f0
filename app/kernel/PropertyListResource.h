#pragma once
// cPropertyListResource: how a property list travels through the resource manager. The
// manager deals in IResourceObject; a property list is a kernel resource object, so the
// property manager's factory hands out this holder, which keeps one reference on its list.

#include "app/resources/IResourceFactory.h"

#include <atomic>

class cPropertyList;

class cPropertyListResource : public IResourceObject
{
public:
    // Takes a reference on list (which must not be null).
    explicit cPropertyListResource(cPropertyList* list);
    cPropertyListResource(const cPropertyListResource&) = delete;
    cPropertyListResource& operator=(const cPropertyListResource&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    const Zo::ResourceKey& GetResourceKey() const override;
    void SetResourceKey(const Zo::ResourceKey& key) override;

    cPropertyList* GetList() const { return mList; }

protected:
    ~cPropertyListResource() override;

private:
    std::atomic<int32_t> mRefCount{1};
    cPropertyList* mList;
};
