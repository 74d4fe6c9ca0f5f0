#pragma once
// The resource factory of string tables (type 0x02FAC0B6): reads a record into a table and
// writes a table back in the text form of cStringTable.

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <atomic>

class cStringTableFactory : public Zo::tCounted<IResourceFactory>
{
public:
    int32_t GetRefCount() override { return RefCount(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
    // The reserved operation's answer.
    uint32_t GetReserved() const { return 0x02FC3C2Fu; }

private:
};
