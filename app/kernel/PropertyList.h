#pragma once
// cPropertyList: a resource that maps 32-bit property ids to typed values (ZoVariant),
// kept as entries sorted by id (ascending, unsigned, unique), with an optional parent list
// whose properties it inherits. Every mutation advances the change count; GetChangeCount
// adds the parent chain's counts so that a caller learns of any visible change.
//
// Binary form (Read/Write), big-endian u32s: a header (bit 31: a parent key follows; bits
// 0-30: the entry count), the parent key (instance, type, group) when flagged, then each
// entry as its id and its value in the variant binary form (VariantBinaryForm.h). Entries are
// in strictly ascending id order; Write never writes a parent key (the parent travels as
// the kParentListProperty entry).
//
// A parent chain never loops: SetParent and Read refuse a parent that would lead back here.

#include "app/kernel/ResourceObject.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdint>
#include <string>
#include <vector>

class cLocalizedAssetString;
class Transform;

namespace Zo::IO {
class IStream;
}

// The key-typed entry that mirrors the parent list's resource key.
inline constexpr uint32_t kParentListProperty = 0x00B2CCCB;
// The resource type of property lists.
inline constexpr uint32_t kPropertyListTypeId = 0x00B1B104;

struct PropertyEntry
{
    uint32_t mId = 0;
    ZoVariant mValue;
};

// One record of cPropertyList::GetArrays: a property id, an element type (bit 31: the
// array is optional) and where to store its data pointer. A record with id 0 ends the list.
struct PropertyArrayRequest
{
    uint32_t mId;
    uint32_t mType;
    const void** mData;
};

class cPropertyList : public cResourceObject
{
public:
    static constexpr uint32_t kTypeId = 0x0355D6F5;
    static constexpr uint32_t kTypeIdResource = 0x02269ED1;

    cPropertyList() = default;

    void* Cast(uint32_t typeId) override;

    // Inserts or overwrites a copy of value; change count + 1.
    virtual bool SetProperty(uint32_t id, const ZoVariant& value);
    // Erases the entry if present (true then); change count + 1 in every case.
    virtual bool RemoveProperty(uint32_t id);
    // Own entries, then the parent chain.
    virtual bool HasProperty(uint32_t id) const;
    // Own entry, else the parent chain; out untouched when none has the id.
    virtual bool GetProperty(uint32_t id, ZoVariant*& out);
    virtual bool GetProperty(uint32_t id, const ZoVariant*& out) const;
    // The value of GetProperty, else a shared empty value (type 0).
    virtual const ZoVariant& GetPropertyValue(uint32_t id) const;
    // Own entries become copies of other's own entries; this list keeps its parent.
    virtual void CopyFrom(const cPropertyList& other);
    // Other's own entries are copied over this list's; change count + 1.
    virtual void MergeFrom(const cPropertyList& other);
    // Drops the parent, clears, then takes every property visible through other.
    virtual void AssignFlattened(const cPropertyList& other);
    // Merges other's parent chain, farthest first, then other.
    virtual void AddFromChain(const cPropertyList& other);
    // Removes every entry; change count + 1.
    virtual void Clear();
    // The ids of the own entries, ascending.
    virtual void GetPropertyIds(std::vector<uint32_t>& ids) const;
    // Replaces the entries (and the parent, when the stream names one) with what the stream
    // holds. False, with the list unchanged, on a short read, entries out of order or
    // repeated, a count the stream cannot hold, or a parent that would make a loop.
    virtual bool Read(Zo::IO::IStream* stream);
    virtual bool Write(Zo::IO::IStream* stream) const;

    // Holds the new parent (null: none) and mirrors its key in kParentListProperty. False,
    // with nothing changed, when the chain of the new parent leads back to this list.
    bool SetParent(cPropertyList* parent);
    cPropertyList* GetParent() const { return mParent; }
    // Own change count plus the parent chain's.
    uint32_t GetChangeCount() const;
    // Tells holders that the list changed as a whole (own change count + 1).
    void MarkChanged() { ++mChangeCount; }

    uint32_t GetEntryCount() const { return uint32_t(mEntries.size()); }
    // The own entries, ascending by id.
    const std::vector<PropertyEntry>& GetEntries() const { return mEntries; }

    // Typed getters: false, out untouched, for a null list, an id no list of the chain has,
    // or a value of another type; otherwise the value is copied out.
    static bool GetBool(const cPropertyList* list, uint32_t id, bool& out);
    static bool GetInt32(const cPropertyList* list, uint32_t id, int32_t& out);
    static bool GetUInt32(const cPropertyList* list, uint32_t id, uint32_t& out);
    static bool GetFloat(const cPropertyList* list, uint32_t id, float& out);
    static bool GetVector2(const cPropertyList* list, uint32_t id, float (&out)[2]);
    static bool GetVector3(const cPropertyList* list, uint32_t id, float (&out)[3]);
    static bool GetVector4(const cPropertyList* list, uint32_t id, float (&out)[4]);
    static bool GetColorRGB(const cPropertyList* list, uint32_t id, float (&out)[3]);
    static bool GetColorRGBA(const cPropertyList* list, uint32_t id, float (&out)[4]);
    static bool GetKey(const cPropertyList* list, uint32_t id, Zo::ResourceKey& out);
    static bool GetKeyInstance(const cPropertyList* list, uint32_t id, uint32_t& out);
    static bool GetKeyType(const cPropertyList* list, uint32_t id, uint32_t& out);
    static bool GetKeyGroup(const cPropertyList* list, uint32_t id, uint32_t& out);
    static bool GetBBox(const cPropertyList* list, uint32_t id, float (&out)[6]);
    // A text value (its table id and string id) assigned to out.
    static bool GetText(const cPropertyList* list, uint32_t id, cLocalizedAssetString& out);
    static bool GetString8(const cPropertyList* list, uint32_t id, std::string& out);
    static bool GetString16(const cPropertyList* list, uint32_t id, std::u16string& out);
    // The characters of a string8 value, valid while the list keeps the value.
    static bool GetCString(const cPropertyList* list, uint32_t id, const char*& out);

    // Array getters: as above, and the value must be an array; out the element count and the
    // list's own data (valid while the list keeps the value).
    static bool GetArrayBool(const cPropertyList* list, uint32_t id, uint32_t& count, const bool*& data);
    static bool GetArrayInt32(const cPropertyList* list, uint32_t id, uint32_t& count, const int32_t*& data);
    static bool GetArrayUInt32(const cPropertyList* list, uint32_t id, uint32_t& count, const uint32_t*& data);
    static bool GetArrayFloat(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data);
    static bool GetArrayVector3(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data);
    static bool GetArrayVector4(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data);
    static bool GetArrayColorRGB(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data);
    static bool GetArrayColorRGBA(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data);
    static bool GetArrayKey(const cPropertyList* list, uint32_t id, uint32_t& count,
                            const Zo::ResourceKey*& data);
    static bool GetArrayString16(const cPropertyList* list, uint32_t id, uint32_t& count,
                                 const std::u16string*& data);
    static bool GetArrayTransform(const cPropertyList* list, uint32_t id, uint32_t& count, const void*& data);

    // Several parallel arrays at once (at most 255 requests, ended by id 0): the common
    // element count, or 0 when a required array is missing, a type or count differs, or
    // nothing was found. Optional arrays that are missing get null.
    static uint32_t GetArrays(const cPropertyList* list, const PropertyArrayRequest* requests);

    // Store an array of count copied elements (float: type 13; key: type 32; int32, vector3
    // (three floats an element) and transform as their getters read them).
    static bool SetArrayFloat(cPropertyList* list, uint32_t id, uint32_t count, const float* values);
    static bool SetArrayKey(cPropertyList* list, uint32_t id, uint32_t count, const Zo::ResourceKey* keys);
    static bool SetArrayInt32(cPropertyList* list, uint32_t id, uint32_t count, const int32_t* values);
    static bool SetArrayUInt32(cPropertyList* list, uint32_t id, uint32_t count, const uint32_t* values);
    static bool SetArrayVector3(cPropertyList* list, uint32_t id, uint32_t count, const float* values);
    static bool SetArrayTransform(cPropertyList* list, uint32_t id, uint32_t count, const Transform* transforms);

protected:
    ~cPropertyList() override;

    // The index of the entry of id, or -1.
    int32_t FindEntry(uint32_t id) const;
    // The entry of id, inserted empty at its place when absent.
    PropertyEntry& FindOrInsert(uint32_t id);
    void ClearEntries() { mEntries.clear(); }

    uint32_t mChangeCount = 0;

private:
    // True when list, or a list of its parent chain, is this list.
    bool ChainReaches(const cPropertyList* list) const;
    void HoldParent(cPropertyList* parent);

    std::vector<PropertyEntry> mEntries;
    cPropertyList* mParent = nullptr;
};
