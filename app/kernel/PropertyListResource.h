#pragma once
// cPropertyListResource: how a property list travels through the resource manager. The
// manager deals in IResourceObject; a property list is a kernel resource object, so the
// property manager's factory hands out this holder, which keeps one reference on its list.

#include "app/resources/IResourceFactory.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

class cPropertyList;

// Created with one reference, the creator's.
class cPropertyListResource : public Zo::tCounted<IResourceObject>
{
public:
    // Takes a reference on list (which must not be null).
    explicit cPropertyListResource(cPropertyList* list);
    cPropertyListResource(const cPropertyListResource&) = delete;
    cPropertyListResource& operator=(const cPropertyListResource&) = delete;

    const Zo::ResourceKey& GetResourceKey() const override;
    void SetResourceKey(const Zo::ResourceKey& key) override;

    cPropertyList* GetList() const { return mList; }

protected:
    ~cPropertyListResource() override;

private:
    cPropertyList* mList;
};
