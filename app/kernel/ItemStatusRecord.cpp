/*
 * Answers ownership and status questions about items from three layers: a map of entries, a set of
 * missing items and a default flag. IsOwned consults all three, while IsAvailable, IsNew and
 * GetValue look at the entry alone, so an item without one is neither available nor new.
 */
#include "app/kernel/ItemStatusRecord.h"

void ItemStatusRecord::SetEntry(uint32_t instance, uint32_t group, uint32_t flags, uint32_t value)
{
    mEntries[MakeKey(instance, group)] = Entry{flags, value};
}

void ItemStatusRecord::RemoveEntry(uint32_t instance, uint32_t group)
{
    mEntries.erase(MakeKey(instance, group));
}

void ItemStatusRecord::AddMissing(uint32_t instance, uint32_t group)
{
    mMissing.insert(MakeKey(instance, group));
}

// The default ownership flag survives, so it then answers for every item.
void ItemStatusRecord::Clear()
{
    mEntries.clear();
    mMissing.clear();
}

const ItemStatusRecord::Entry* ItemStatusRecord::Find(uint64_t key) const
{
    const auto it = mEntries.find(key);
    return it == mEntries.end() ? nullptr : &it->second;
}

bool ItemStatusRecord::IsOwned(uint64_t key) const
{
    // An entry outranks the other two layers: flags 2 gives false even when the default is true,
    // and flags 1 gives true even for an item also listed as missing.
    if (const Entry* entry = Find(key))
        return (entry->mFlags & kFlagOwned) != 0;
    if (mMissing.count(key) != 0)
        return false;
    return mDefaultOwned;
}

bool ItemStatusRecord::IsAvailable(uint32_t instance, uint32_t group) const
{
    const Entry* entry = Find(MakeKey(instance, group));
    return entry && (entry->mFlags & kFlagUnavailable) == 0;
}

bool ItemStatusRecord::IsNew(uint32_t instance, uint32_t group) const
{
    const Entry* entry = Find(MakeKey(instance, group));
    return entry && (entry->mFlags & kFlagNew) != 0;
}

uint32_t ItemStatusRecord::GetValue(uint32_t instance, uint32_t group) const
{
    const Entry* entry = Find(MakeKey(instance, group));
    return entry ? entry->mValue : 0;
}

uint32_t ItemStatusRecord::GetPairValue(uint32_t first, uint32_t second, bool flag) const
{
    (void)first;
    (void)second;
    (void)flag;
    return 0;
}

uint32_t ItemStatusRecord::GetPairValue(uint32_t first, uint32_t second) const
{
    (void)first;
    (void)second;
    return 0;
}
