#pragma once
// The physics resource type: a reference-counted holder of one record's raw bytes (a cooked
// convex mesh), and the factory the resource manager makes it through. The factory reads and
// writes only the convex type; it announces a second type that it never reads.

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

namespace OV {

class cPhysXResource final : public Zo::tCounted<IResourceObject>
{
public:
    static constexpr uint32_t kInterfaceId = 0x02269ED1;

    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    // Itself for its own interface id and the reference-count id; null otherwise.
    void* Cast(uint32_t interfaceId);
    int32_t GetRefCount() const { return RefCount(); }
    std::vector<uint8_t>& Bytes() { return mBytes; }

private:
    Zo::ResourceKey mKey{};
    std::vector<uint8_t> mBytes;
};

class cPhysXResourceFactory final : public Zo::tCounted<IResourceFactory>
{
public:
    static constexpr uint32_t kFactoryId = 0x07ABA681;

    int32_t GetRefCount() override { return RefCount(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetFactoryId() const { return kFactoryId; }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    // Sizes the resource's bytes to the record's stream and reads it whole; only the convex type.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    // Writes both type ids only when the array holds more than one; always 2.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
    // True only for one of the two ids asked as itself.
    bool CanConvert(uint32_t storedType, uint32_t requestedType) override;
};

} // namespace OV
