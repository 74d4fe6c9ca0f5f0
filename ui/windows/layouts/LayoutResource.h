#pragma once
// Layouts as records of the resource database: the in-memory layout resource (type
// 0x0510A95B) and the factory the resource manager builds it with from one of three stored
// forms: a compiled binary layout stream (0x250FE9A2), XML in the token reader's token form
// (0x050F4731) or XML text (0xEFBDA3FF). A binary record is kept as it is; an XML record is
// read into tokens and compiled into the binary form when it is loaded.

#include <cstdint>

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/resources/IResourceFactory.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::IO {
class MemoryStream;
class IStream;
} // namespace Zo::IO

namespace Zo::AxlWin {

inline constexpr uint32_t kLayoutResourceType = 0x0510A95Bu;
inline constexpr uint32_t kLayoutBinaryType = 0x250FE9A2u;
inline constexpr uint32_t kLayoutTokenType = 0x050F4731u;
inline constexpr uint32_t kLayoutXmlType = 0xEFBDA3FFu;
inline constexpr uint32_t kLayoutResourceCast = 0x05ADF5FBu;
inline constexpr uint32_t kLayoutFactoryId = 0x050F42FDu;

class cOVUILayoutResource final : public IResourceObject
{
public:
    cOVUILayoutResource() = default;
    ~cOVUILayoutResource() override;
    cOVUILayoutResource(const cOVUILayoutResource&) = delete;
    cOVUILayoutResource& operator=(const cOVUILayoutResource&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    const ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const ResourceKey& key) override { mKey = key; }
    // The resource itself for 0x05ADF5FB, else null.
    void* Cast(uint32_t id) { return id == kLayoutResourceCast ? this : nullptr; }

    // The stored bytes (null before a read succeeded), rewound.
    IO::IStream* GetStream();
    // The stored type the bytes came from (0 before a read).
    uint32_t GetStoredType() const { return mStoredType; }
    // Replaces the bytes with a copy of these.
    bool SetBytes(const void* data, uint32_t size, uint32_t storedType);
    void Clear();

private:
    tRefCount<true> mCount;
    ResourceKey mKey;
    IO::MemoryStream* mpStream = nullptr;
    uint32_t mStoredType = 0;
};

class OVUILayoutResourceFactory final : public IResourceFactory
{
public:
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    int32_t GetRefCount() override { return mCount.Get(); }
    // Tells the resource manager that layouts are made from the three stored forms.
    bool Initialize() override;
    bool Shutdown() override { return true; }
    uint32_t GetFactoryID() const { return kLayoutFactoryId; }

    // False unless the type is the layout type; the resource gets the record's key with
    // the layout type.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    // The whole record, or false when it delivers fewer bytes than its size.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    // The stored bytes to the record's stream, for the stored form they came in.
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    // Null array: 3; capacity below 3: 0; else the XML text, token and binary types, 3.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
    bool CanConvert(uint32_t storedType, uint32_t requestedType) override;

private:
    tRefCount<true> mCount;
};

} // namespace Zo::AxlWin
