// Sample data and seek tables as resource objects, and the factory that reads them.
//
// A record the database already holds in memory (a memory stream) is shared: the object points
// into the stream's block and keeps a count on it. Any other record is read whole into a new
// block; a short read leaves the object empty and fails.
#pragma once

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

namespace Zo::IO
{
class IStream;
class SharedPointer;
} // namespace Zo::IO

namespace Audio
{

inline constexpr uint32_t kSampleDataType = 0x01A527DB;
inline constexpr uint32_t kStreamType = 0x01EEF63A;
inline constexpr uint32_t kSeekTableType = 0x042C9CBB;
inline constexpr uint32_t kSampleMapType = 0x03055F61;
inline constexpr uint32_t kVoiceTemplateType = 0x029E333B;
inline constexpr uint32_t kPropertyListType = 0x02B9F662;
inline constexpr uint32_t kAudioResourceGroup = 0x021407EE;

// The kind of a sample from its data: the low four bits of the first byte; -1 for no data.
int32_t SampleKindOf(const void* data, uint32_t size);

class SampleResource final : public Zo::tCounted<IResourceObject>
{
public:
    explicit SampleResource(uint32_t type = kSampleDataType);

    int32_t GetRefCount() const { return RefCount(); }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    // Fills the object from the stream (from its current position to its end for a memory
    // stream, the whole size otherwise); false leaves it empty.
    bool Read(Zo::IO::IStream* stream);

    const uint8_t* Data() const { return mData; }
    uint32_t Size() const { return mSize; }
    uint32_t Type() const { return mType; }
    double LastUse() const { return mLastUse; }
    void SetLastUse(double seconds) { mLastUse = seconds; }
    Zo::IO::SharedPointer* Storage() const { return mStorage; }

private:
    ~SampleResource() override;
    void Clear();

    Zo::ResourceKey mKey;
    uint32_t mType;
    const uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    double mLastUse = 0.0;
    Zo::IO::SharedPointer* mStorage = nullptr; // with a count
};

class SampleDataFactory final : public Zo::tCounted<IResourceFactory>
{
public:
    static constexpr uint32_t kFactoryId = 0x02806446;

    // Made with one reference, its maker's.
    SampleDataFactory() : tCounted(1) {}

    int32_t GetRefCount() override { return RefCount(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetFactoryId() const { return kFactoryId; }

    // A new empty object of a supported type (with a reference for the caller), or null.
    SampleResource* Create(uint32_t type);
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override { return false; }
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
};

} // namespace Audio
