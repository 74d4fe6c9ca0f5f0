/*
 * Splits each access by id: below the direct count it goes to a flat array of words, otherwise to
 * the entries of the base class. The words carry no type, so the variant-based methods ask the
 * property manager for it on each call, while the typed getters and setters skip that question.
 * Variant reads of direct ids are built in one scratch member that all of them share. Writes to
 * direct words go through StoreDirect, which keeps the change count in step.
 */
#include "app/kernel/DirectPropertyList.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"

#include <algorithm>
#include <cstring>

namespace {

// Gives 0 while there is no property manager; SetProperty then stores nothing under a direct id.
uint32_t DeclaredType(uint32_t id)
{
    IPropertyManager* manager = GetPropertyManager();
    return manager ? manager->GetPropertyType(id) : 0;
}

} // namespace

// The trailing parentheses zero the array. With a count of 0 there is no array, and each id is
// handled as an entry.
cDirectPropertyList::cDirectPropertyList(uint32_t directCount)
    : mDirectCount(directCount), mDirect(directCount ? new uint32_t[directCount]() : nullptr)
{
}

// Does not check the range, so callers compare id with the direct count first. The change count
// rises even when the word stays the same.
void cDirectPropertyList::StoreDirect(uint32_t id, uint32_t word)
{
    mDirect[id] = word;
    ++mChangeCount;
}

bool cDirectPropertyList::SetProperty(uint32_t id, const ZoVariant& value)
{
    if (id >= mDirectCount)
        return cPropertyList::SetProperty(id, value);
    const uint32_t declared = DeclaredType(id);
    if (declared != value.GetType())
        return false;
    const void* data = value.GetDataPtr();
    if (!data)
        return false;
    uint32_t word = 0;
    switch (declared) {
    case kVariantTypeBool:
        // A bool is read as a single byte; copying four would bring in bytes that are not part of
        // it.
        word = *static_cast<const uint8_t*>(data);
        break;
    case kVariantTypeInt32:
    case kVariantTypeUInt32:
    case kVariantTypeFloat:
        // Copies the bits without converting: the float 1.0 is kept as 0x3F800000.
        std::memcpy(&word, data, sizeof(word));
        break;
    default:
        return false;
    }
    StoreDirect(id, word);
    return true;
}

bool cDirectPropertyList::HasProperty(uint32_t id) const
{
    // Id 0 is left to the base class look-up.
    if (id >= 1 && id < mDirectCount)
        return true;
    return cPropertyList::HasProperty(id);
}

const ZoVariant& cDirectPropertyList::GetPropertyValue(uint32_t id) const
{
    if (id >= mDirectCount)
        return cPropertyList::GetPropertyValue(id);
    const uint32_t word = mDirect[id];
    switch (DeclaredType(id)) {
    case kVariantTypeBool:
        mScratch.SetBool(word != 0);
        break;
    case kVariantTypeInt32:
        mScratch.SetInt32(int32_t(word));
        break;
    case kVariantTypeUInt32:
        mScratch.SetUInt32(word);
        break;
    case kVariantTypeFloat: {
        float value;
        std::memcpy(&value, &word, sizeof(value));
        mScratch.SetFloat(value);
        break;
    }
    default:
        break;
    }
    return mScratch;
}

bool cDirectPropertyList::GetProperty(uint32_t id, ZoVariant*& out)
{
    if (id >= mDirectCount)
        return cPropertyList::GetProperty(id, out);
    GetPropertyValue(id);
    // Writing through this pointer changes only the scratch value; the stored word changes only
    // through a setter.
    out = &mScratch;
    return true;
}

bool cDirectPropertyList::GetProperty(uint32_t id, const ZoVariant*& out) const
{
    if (id >= mDirectCount)
        return cPropertyList::GetProperty(id, out);
    out = &GetPropertyValue(id);
    return true;
}

// Reads only the other list's entries, not the direct words it may have. Direct words here keep
// their values unless an entry with the same id and the declared type replaces them.
void cDirectPropertyList::CopyFrom(const cPropertyList& other)
{
    if (&other == this)
        return;
    ClearEntries();
    for (const PropertyEntry& entry : other.GetEntries())
        SetProperty(entry.mId, entry.mValue);
    SetParent(GetParent());
}

void cDirectPropertyList::MergeFrom(const cPropertyList& other)
{
    if (&other == this)
        return;
    for (const PropertyEntry& entry : other.GetEntries())
        SetProperty(entry.mId, entry.mValue);
    // Comes on top of the counts made by the stored values, so the count rises even when the other
    // list has no entries.
    ++mChangeCount;
}

void cDirectPropertyList::Clear()
{
    ClearEntries();
    if (mDirectCount)
        std::fill_n(mDirect.get(), mDirectCount, 0u);
}

void cDirectPropertyList::GetPropertyIds(std::vector<uint32_t>& ids) const
{
    ids.clear();
    ids.reserve(mDirectCount + GetEntryCount());
    // A direct id without a declared type is left out here, although HasProperty reports it as
    // present.
    for (uint32_t id = 1; id < mDirectCount; ++id)
        if (DeclaredType(id) != 0)
            ids.push_back(id);
    for (const PropertyEntry& entry : GetEntries())
        ids.push_back(entry.mId);
}

uint32_t cDirectPropertyList::EntryWord(uint32_t id) const
{
    const int32_t index = FindEntry(id);
    if (index < 0)
        return 0;
    const ZoVariant& value = GetEntries()[size_t(index)].mValue;
    const void* data = value.GetDataPtr();
    if (!data)
        return 0;
    // A referenced block may be shorter than a word.
    size_t bytes = sizeof(uint32_t);
    // Bytes beyond the block stay 0 in the word: one element of 2 bytes copies 2 and leaves the
    // other 2 zero.
    if (value.GetFlags() & (kVariantFlagHeap | kVariantFlagReference))
        bytes = std::min<size_t>(bytes, size_t(value.GetElementSize()) * value.GetCount());
    uint32_t word = 0;
    std::memcpy(&word, data, bytes);
    return word;
}

bool cDirectPropertyList::GetBool(uint32_t id) const
{
    if (id < mDirectCount)
        return mDirect[id] != 0;
    // Only the low byte counts for an entry, as a bool fills no more than that. An int32 entry of
    // 256 thus reads as false, while a direct word of 256 reads as true.
    return (EntryWord(id) & 0xFF) != 0;
}

uint32_t cDirectPropertyList::GetUInt32(uint32_t id) const
{
    return id < mDirectCount ? mDirect[id] : EntryWord(id);
}

// Reinterprets the bits and converts nothing, so an id holding the int32 1 does not read as 1.0.
float cDirectPropertyList::GetFloat(uint32_t id) const
{
    const uint32_t word = GetUInt32(id);
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

void cDirectPropertyList::SetBool(uint32_t id, bool value)
{
    if (id < mDirectCount)
        StoreDirect(id, value ? 1 : 0);
    else
        SetProperty(id, ZoVariant(value));
}

// The direct branch skips the type check, so the caller must use the setter that fits the declared
// type; a later variant read interprets the bits by that type. Other ids go through SetProperty as
// typed values.
void cDirectPropertyList::SetInt32(uint32_t id, int32_t value)
{
    if (id < mDirectCount)
        StoreDirect(id, uint32_t(value));
    else
        SetProperty(id, ZoVariant(value));
}

void cDirectPropertyList::SetFloat(uint32_t id, float value)
{
    if (id < mDirectCount) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof(word));
        StoreDirect(id, word);
    } else {
        SetProperty(id, ZoVariant(value));
    }
}

// The initializer runs once, even when several threads make the first call together. The list is
// made with new because its destructor is protected, which rules out a plain static object.
cDirectPropertyList& AppPropertyList()
{
    // One reference is held for the whole run, so no Release can destroy it.
    static cDirectPropertyList* sList = [] {
        auto* list = new cDirectPropertyList(kAppPropertyDirectCount);
        list->AddRef();
        return list;
    }();
    return *sList;
}
