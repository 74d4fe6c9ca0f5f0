#pragma once
// cPartAnimationsFactory: reads and writes part animation resources (type 0x2F4E681B) in
// their stored form (PartAnimationsResource.h), so that they load from and save into any
// database through the resource manager and the background saves.

#include "app/resources/IResourceFactory.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace BakeStagesPath {

class cPartAnimationsFactory : public Zo::tCounted<IResourceFactory>
{
public:
    int32_t GetRefCount() override { return RefCount(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    // A record whose bytes are not a stored form makes nothing (the fault is logged).
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
};

// The program's one factory of these resources (no reference added). It is not registered
// under the type: in this program the type id also names the object arenas, whose factory the
// resource manager finds by it; the part animations are read and written through this one by
// name.
IResourceFactory* GetPartAnimationsFactory();
// Lets the factory go (a later GetPartAnimationsFactory makes a new one).
void ReleasePartAnimationsFactory();

} // namespace BakeStagesPath
