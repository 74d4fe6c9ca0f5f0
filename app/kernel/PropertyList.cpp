/*
 * Stores properties in a vector sorted by id, which FindEntry and FindOrInsert search by halving,
 * and falls back to the parent list for ids it lacks. The sort order is what the searches, the
 * binary form and GetPropertyIds rely on, so entries are added only through FindOrInsert, a copy
 * of another list, or Read, which checks the order. HoldParent alone swaps the counted parent
 * pointer; SetParent adds the loop check and the mirrored key entry around it.
 */
#include "app/kernel/PropertyList.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/VariantBinaryForm.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

#include <algorithm>

namespace {

constexpr uint32_t kParentKeyFollows = 0x80000000u;
// The fewest bytes an entry takes in the binary form: id, type, flags, a one-byte body.
constexpr uint32_t kLeastEntryBytes = 9;

// One shared object, because GetPropertyValue returns a reference that must outlive the call.
const ZoVariant& EmptyValue()
{
    static const ZoVariant sEmpty;
    return sEmpty;
}

ZoVariant KeyValue(const Zo::ResourceKey& key)
{
    ZoVariant value;
    value.SetKey(ZoVariant::Key{{key.mInstance, key.mType, key.mGroup}});
    return value;
}

} // namespace

cPropertyList::~cPropertyList()
{
    if (mParent)
        mParent->Release();
}

void* cPropertyList::Cast(uint32_t typeId)
{
    if (typeId == kTypeId || typeId == kTypeIdResource || typeId == kTypeIdBase)
        return this;
    return nullptr;
}

int32_t cPropertyList::FindEntry(uint32_t id) const
{
    const auto it = std::lower_bound(mEntries.begin(), mEntries.end(), id,
                                     [](const PropertyEntry& entry, uint32_t key) { return entry.mId < key; });
    return it != mEntries.end() && it->mId == id ? int32_t(it - mEntries.begin()) : -1;
}

// The reference returned holds only until the next insertion or removal, which may move the
// entries.
PropertyEntry& cPropertyList::FindOrInsert(uint32_t id)
{
    const auto it = std::lower_bound(mEntries.begin(), mEntries.end(), id,
                                     [](const PropertyEntry& entry, uint32_t key) { return entry.mId < key; });
    if (it != mEntries.end() && it->mId == id)
        return *it;
    PropertyEntry entry;
    entry.mId = id;
    // lower_bound gave the first entry with a larger id, so inserting there keeps the order: 7
    // goes between 5 and 9.
    return *mEntries.insert(it, entry);
}

bool cPropertyList::SetProperty(uint32_t id, const ZoVariant& value)
{
    FindOrInsert(id).mValue = value;
    ++mChangeCount;
    return true;
}

bool cPropertyList::RemoveProperty(uint32_t id)
{
    ++mChangeCount;
    const int32_t index = FindEntry(id);
    if (index < 0)
        return false;
    mEntries.erase(mEntries.begin() + index);
    return true;
}

bool cPropertyList::HasProperty(uint32_t id) const
{
    if (FindEntry(id) >= 0)
        return true;
    return mParent && mParent->HasProperty(id);
}

bool cPropertyList::GetProperty(uint32_t id, ZoVariant*& out)
{
    if (const int32_t index = FindEntry(id); index >= 0) {
        out = &mEntries[size_t(index)].mValue;
        return true;
    }
    return mParent && mParent->GetProperty(id, out);
}

// The cast picks the const overload for the parent too; mParent itself points to a non-const list.
bool cPropertyList::GetProperty(uint32_t id, const ZoVariant*& out) const
{
    if (const int32_t index = FindEntry(id); index >= 0) {
        out = &mEntries[size_t(index)].mValue;
        return true;
    }
    return mParent && static_cast<const cPropertyList*>(mParent)->GetProperty(id, out);
}

const ZoVariant& cPropertyList::GetPropertyValue(uint32_t id) const
{
    if (const int32_t index = FindEntry(id); index >= 0)
        return mEntries[size_t(index)].mValue;
    return mParent ? mParent->GetPropertyValue(id) : EmptyValue();
}

void cPropertyList::CopyFrom(const cPropertyList& other)
{
    if (&other == this)
        return;
    mEntries = other.mEntries;
    // The copied entries may hold other's parent key or lack one. Setting the same parent again
    // writes this list's own key back, or removes the entry when there is no parent, and advances
    // the change count.
    SetParent(mParent);
}

void cPropertyList::MergeFrom(const cPropertyList& other)
{
    if (&other == this)
        return;
    for (const PropertyEntry& entry : other.mEntries)
        FindOrInsert(entry.mId).mValue = entry.mValue;
    ++mChangeCount;
}

void cPropertyList::AssignFlattened(const cPropertyList& other)
{
    if (&other == this)
        return;
    // HoldParent instead of SetParent: the mirrored entry needs no care here, as Clear removes it
    // with the rest.
    HoldParent(nullptr);
    Clear();
    AddFromChain(other);
}

void cPropertyList::AddFromChain(const cPropertyList& other)
{
    // Going to the farthest parent first lets nearer lists overwrite it. If the grandparent has id
    // 5 as 1 and the parent has it as 2, the result is 2 unless other has its own.
    if (other.mParent)
        AddFromChain(*other.mParent);
    MergeFrom(other);
}

void cPropertyList::Clear()
{
    mEntries.clear();
    ++mChangeCount;
}

void cPropertyList::GetPropertyIds(std::vector<uint32_t>& ids) const
{
    ids.resize(mEntries.size());
    for (size_t i = 0; i < mEntries.size(); ++i)
        ids[i] = mEntries[i].mId;
}

// Walks up from the candidate parent. If A has parent B, then B.SetParent(A) looks at A, then at
// B, finds itself and refuses. A null list reaches nothing, so dropping the parent is never
// refused.
bool cPropertyList::ChainReaches(const cPropertyList* list) const
{
    for (const cPropertyList* at = list; at; at = at->mParent)
        if (at == this)
            return true;
    return false;
}

void cPropertyList::HoldParent(cPropertyList* parent)
{
    if (parent == mParent)
        return;
    // The new parent is held before the old one is let go, because the old one may be the only
    // holder of the new, as when a list moves up to its grandparent.
    if (parent)
        parent->AddRef();
    cPropertyList* old = mParent;
    mParent = parent;
    if (old)
        old->Release();
}

bool cPropertyList::SetParent(cPropertyList* parent)
{
    if (ChainReaches(parent))
        return false;
    HoldParent(parent);
    // Runs even when the parent stays the same, so that the entry follows a parent whose resource
    // key has changed.
    if (mParent)
        SetProperty(kParentListProperty, KeyValue(mParent->GetResourceKey()));
    else
        RemoveProperty(kParentListProperty);
    return true;
}

// Any list of the chain that changes moves the sum, so a caller compares it with the value it
// kept, for inequality.
uint32_t cPropertyList::GetChangeCount() const
{
    uint32_t count = 0;
    for (const cPropertyList* at = this; at; at = at->mParent)
        count += at->mChangeCount;
    return count;
}

bool cPropertyList::Read(Zo::IO::IStream* stream)
{
    if (!stream)
        return false;
    uint32_t header = 0;
    if (!Zo::IO::ReadUint32(stream, header, Zo::IO::kEndianBig))
        return false;
    const bool hasParent = (header & kParentKeyFollows) != 0;
    const uint32_t count = header & ~kParentKeyFollows;

    uint32_t parentKey[3] = {};
    if (hasParent && !Zo::IO::ReadUint32Array(stream, parentKey, 3, Zo::IO::kEndianBig))
        return false;
    // Checked before the vector is allocated, so a damaged count cannot ask for huge memory. The
    // product is taken in 64 bits: 0x20000000 entries need 4831838208 bytes, which would wrap in
    // 32.
    if (uint64_t(count) * kLeastEntryBytes > stream->GetAvailable())
        return false;

    // Everything is read into a local vector, so a failure further down leaves the list as it was.
    std::vector<PropertyEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!Zo::IO::ReadUint32(stream, entries[i].mId, Zo::IO::kEndianBig))
            return false;
        // Equal ids are refused along with falling ones, since the binary search needs a strictly
        // rising order.
        if (i > 0 && entries[i].mId <= entries[i - 1].mId)
            return false;
        if (!OV::ReadVariant(stream, entries[i].mValue))
            return false;
    }

    if (hasParent) {
        cPropertyList* parent = nullptr;
        // A parent that cannot be found does not fail the reading; the list then has none. Only
        // the instance and group of the key are used.
        if (IPropertyManager* manager = GetPropertyManager())
            if (!manager->GetPropertyList(parentKey[0], parentKey[2], parent))
                parent = nullptr;
        // True only for a non-null parent, so the release of the manager's reference needs no
        // check.
        if (ChainReaches(parent)) {
            parent->Release();
            return false;
        }
        HoldParent(parent);
        if (parent)
            parent->Release(); // the manager's reference; HoldParent took one of its own
    }
    mEntries.swap(entries);
    return true;
}

bool cPropertyList::Write(Zo::IO::IStream* stream) const
{
    // Bit 31 stays clear, which tells Read that the entries follow the header directly.
    if (!stream || !Zo::IO::WriteUint32(stream, uint32_t(mEntries.size()) & ~kParentKeyFollows, Zo::IO::kEndianBig))
        return false;
    for (const PropertyEntry& entry : mEntries)
        if (!Zo::IO::WriteUint32(stream, entry.mId, Zo::IO::kEndianBig) || !OV::WriteVariant(stream, entry.mValue))
            return false;
    return true;
}
