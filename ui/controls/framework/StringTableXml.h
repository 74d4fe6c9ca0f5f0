#pragma once
// XML string tables: resources of the resource database holding user-interface texts by
// index, read from a small document
//
//   <StringTable name="…"> <String index="5">text</String> <String>next</String> … </StringTable>
//
// (indexes decimal, octal with a leading 0 or hexadecimal with 0x; a String without index
// takes the one before it, 0 for the first). StringTableXml is the table, FactoryStringTableXml
// makes and re-reads tables for the resource manager.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/AxlKernel/memory/StackAllocator.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/system/IClassFactory.h"
#include "app/resources/IResourceFactory.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::IO {
class IStream;
}

namespace Zo::AxlWin {

inline constexpr uint32_t kStringTableType = 0xCF6C21B8u;
inline constexpr uint32_t kIID_IStringTable = 0xCF6C2B18u;
inline constexpr uint32_t kIID_ResourceObject = 0x8F6AD1C8u;
// The type of the string keys a table covers.
inline constexpr uint32_t kStringKeyType = 0x4F72D78Au;
// Indexes from here on fail the read: the slots would take gigabytes (or wrap).
inline constexpr uint32_t kStringTableMaxIndex = 1u << 20;

// Report codes of reads.
enum : uint32_t
{
    kStringTableUnexpectedElement = 0x4002,
    kStringTableDuplicateIndex = 0x4003,
    kStringTableIndexTooLarge = 0x4004,
};

class IStringTable : public IClassObject
{
public:
    virtual int32_t GetRefCount() = 0;
    // Highest index used plus one.
    virtual uint32_t GetCount() = 0;
    // Null past the count and for empty slots.
    virtual const char16_t* GetString(uint32_t index) = 0;
    // Grows the slots to index + 1 and stores a copy (null stores null); the copy, or null
    // when memory is short or the index is too large.
    virtual const char16_t* SetString(uint32_t index, const char16_t* text) = 0;
    // Null without a name.
    virtual const char16_t* GetName() = 0;
};

class StringTableXml final : public IStringTable, public IResourceObject
{
public:
    StringTableXml();
    ~StringTableXml() override;
    StringTableXml(const StringTableXml&) = delete;
    StringTableXml& operator=(const StringTableXml&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    const ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const ResourceKey& key) override { mKey = key; }

    int32_t GetRefCount() override { return mCount.Get(); }
    uint32_t GetCount() override { return uint32_t(mSlots.size()); }
    const char16_t* GetString(uint32_t index) override;
    const char16_t* SetString(uint32_t index, const char16_t* text) override;
    const char16_t* GetName() override { return mbNamed ? mName.c_str() : nullptr; }

    void SetName(const char16_t* name);
    // Forgets the texts of an earlier read.
    void BeginRead();
    // Stores an arena text already copied (Read's own path).
    void StoreText(uint32_t index, const char16_t* text);
    StackAllocator& Arena() { return mArena; }
    void SetKeys(const ResourceKey& first);
    const ResourceKey& GetFirstKey() const { return mFirstKey; }
    const ResourceKey& GetEndKey() const { return mEndKey; }

private:
    tRefCount<true> mCount;
    ResourceKey mKey;
    std::u16string mName;
    bool mbNamed = false;
    ResourceKey mFirstKey;
    ResourceKey mEndKey;
    std::vector<const char16_t*> mSlots;
    StackAllocator mArena;
    bool mbMarked = false;
};

class FactoryStringTableXml final : public IResourceFactory
{
public:
    using ErrorCallback = void (*)(uint32_t code, int32_t line, int32_t column, void* user);

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    int32_t GetRefCount() override { return mCount.Get(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetInterfaceId() const { return kIID_ResourceObject; }
    // A new table read from the record (one reference), with keys from the record's key.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    // Re-reads the record into the table; false (with a report for the codes above and the
    // XML reader's errors; none for another root) when it cannot.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override { return false; }
    // 1; writes 0xCF6C21B8 when there is room.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;

    void SetErrorCallback(ErrorCallback callback, void* user)
    {
        mpCallback = callback;
        mpUser = user;
    }

    // The document in the stream into the table.
    bool Read(IO::IStream* stream, StringTableXml& table);

private:
    void Report(uint32_t code);

    tRefCount<true> mCount;
    ErrorCallback mpCallback = nullptr;
    void* mpUser = nullptr;
};

} // namespace Zo::AxlWin
