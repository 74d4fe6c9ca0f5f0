#pragma once
// cPartAnimationsFactory: reads and writes part animation resources (type 0x2F4E681B) in
// their stored form (PartAnimationsResource.h), so that they load from and save into any
// database through the resource manager.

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

// Registers one factory with the program's resource manager unless one already reads the
// type; true when a factory for the type is there afterwards.
bool RegisterPartAnimationsFactory();
// Unregisters the factory RegisterPartAnimationsFactory registered, if any, and lets it go.
void UnregisterPartAnimationsFactory();

} // namespace BakeStagesPath
