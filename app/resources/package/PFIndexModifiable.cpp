/*
 * Holds the record entries of a package by key and converts them to and from the index image.
 * ReadIndexImage fills the map, and CheckRanges or ReserveAll can then test its offsets, which the
 * reader takes as they come. Set and Remove change entries only, so freeing their blocks is the
 * caller's part. BuildIndexImage writes the entries out without altering them; MarkAllCommitted is
 * the separate step that does. The image does not hold its entry count, so the count has to travel
 * beside it.
 */
#include "app/resources/package/PFIndexModifiable.h"

#include "app/resources/IDatabase.h"
#include "app/resources/package/FreeSpaceMap.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>

namespace {

constexpr uint32_t kFlagSharedType = 1;
constexpr uint32_t kFlagSharedGroup = 2;
constexpr uint32_t kFlagInstanceHigh = 4;
// Used in the small form only, where it says that a compression word follows the memory size. The
// big form has that word in every entry.
constexpr uint32_t kStoredSizeHasCompression = 0x80000000u;
// Sits just above the 16-bit compression code in the same word, so code and mark do not disturb
// each other.
constexpr uint32_t kCompressionCommitted = 0x10000u;

// Bounds-checked little-endian words over the image.
class WordReader
{
public:
    WordReader(const uint8_t* data, uint32_t size) : mData(data), mSize(size) {}
    bool Read(uint32_t& value)
    {
        // mAt advances only when four bytes are left, so it cannot pass mSize and the subtraction
        // cannot wrap. A failed read leaves value and position unchanged.
        if (mSize - mAt < 4 || mAt > mSize)
            return false;
        const uint8_t* p = mData + mAt;
        value = Zo::IO::LoadLittle32(p);
        mAt += 4;
        return true;
    }
    uint32_t Left() const { return mSize - mAt; }

private:
    const uint8_t* mData;
    uint32_t mSize;
    uint32_t mAt = 0;
};

void Put(std::vector<uint8_t>& image, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

bool PFIndexModifiable::Clear()
{
    mEntries.clear();
    return true;
}

uint32_t PFIndexModifiable::TotalStoredSize() const
{
    uint32_t total = 0;
    for (const auto& entry : mEntries)
        total += entry.second.mStoredSize;
    return total;
}

// Gives 0 for an empty index. An entry of size 0 still counts with its offset, unlike in the range
// checks below.
uint64_t PFIndexModifiable::EndOfData() const
{
    uint64_t end = 0;
    for (const auto& entry : mEntries)
        end = std::max(end, entry.second.mOffset + entry.second.mStoredSize);
    return end;
}

// Appends to keys without clearing it; with null keys it only counts the accepted entries.
uint32_t PFIndexModifiable::GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter* filter) const
{
    uint32_t count = 0;
    for (const auto& [key, info] : mEntries)
    {
        if (filter && !filter->Accept(key, info))
            continue;
        if (keys)
            keys->push_back(key);
        ++count;
    }
    return count;
}

uint32_t PFIndexModifiable::GetKeysInFileOrder(std::vector<Zo::ResourceKey>& keys) const
{
    // Sorting pointers avoids copying entries and leaves the map alone. Entries with equal offsets
    // come in no fixed order.
    std::vector<const Map::value_type*> entries;
    entries.reserve(mEntries.size());
    for (const auto& entry : mEntries)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](const Map::value_type* a, const Map::value_type* b) { return a->second.mOffset < b->second.mOffset; });
    for (const auto* entry : entries)
        keys.push_back(entry->first);
    return uint32_t(entries.size());
}

// Also detects overlaps, because the second of two entries sharing bytes finds them already taken.
// After a failure space holds the blocks reserved so far and has to be Reset before further use.
bool PFIndexModifiable::ReserveAll(FreeSpaceMap& space, uint64_t first, uint64_t last) const
{
    for (const auto& [key, info] : mEntries)
    {
        if (info.mStoredSize == 0)
            continue;
        // The offset is compared with last before the subtraction, which therefore cannot wrap.
        // With last 1000, an entry of 20 bytes at 990 fails because only 10 remain.
        if (info.mOffset < first || info.mOffset >= last || last - info.mOffset < info.mStoredSize)
            return false;
        if (!space.Reserve(int64_t(info.mOffset), info.mStoredSize))
            return false;
    }
    return true;
}

// The pointer leads into mEntries, so it must not be used once the entry is removed or the index
// cleared.
const RecordInfo* PFIndexModifiable::Find(const Zo::ResourceKey& key) const
{
    const auto it = mEntries.find(key);
    return it == mEntries.end() ? nullptr : &it->second;
}

void PFIndexModifiable::Set(const Zo::ResourceKey& key, const RecordInfo& info)
{
    mEntries[key] = info;
}

bool PFIndexModifiable::Remove(const Zo::ResourceKey& key, RecordInfo* info)
{
    const auto it = mEntries.find(key);
    if (it == mEntries.end())
        return false;
    // Copied out before the erase, so the caller still learns which block the entry held. For an
    // absent key info stays untouched.
    if (info)
        *info = it->second;
    mEntries.erase(it);
    return true;
}

// Adds to the entries already present, so Clear comes first when the image is to replace them. A
// failure midway leaves the entries read until then in the map.
bool PFIndexModifiable::ReadIndexImage(const uint8_t* image, uint32_t size, uint32_t count, bool markCommitted,
                                       bool big)
{
    // A null image counts as empty, so the first read fails instead of touching it.
    WordReader in(image, image ? size : 0);
    uint32_t flags = 0, sharedType = 0, sharedGroup = 0, instanceHigh = 0;
    if (!in.Read(flags) || (flags & kFlagInstanceHigh) == 0)
        return false;
    if ((flags & kFlagSharedType) && !in.Read(sharedType))
        return false;
    if ((flags & kFlagSharedGroup) && !in.Read(sharedGroup))
        return false;
    if (!in.Read(instanceHigh) || instanceHigh != 0)
        return false;
    // The smallest entry the image can hold; a count the image cannot hold is refused
    // before anything is read.
    const uint32_t smallest = (big ? 24u : 16u) + ((flags & kFlagSharedType) ? 0 : 4) + ((flags & kFlagSharedGroup) ? 0 : 4);
    // This also bounds the reserve below. In the small form with type and group shared, 100 bytes
    // left hold at most 100 / 16 = 6 entries, so a count of 7 is refused.
    if (count > in.Left() / smallest)
        return false;
    mEntries.reserve(mEntries.size() + count);
    for (uint32_t i = 0; i < count; ++i)
    {
        Zo::ResourceKey key;
        key.mType = sharedType;
        key.mGroup = sharedGroup;
        RecordInfo info;
        uint32_t offsetLow = 0, offsetHigh = 0, stored = 0, memory = 0, word = 0;
        if (!(flags & kFlagSharedType) && !in.Read(key.mType))
            return false;
        if (!(flags & kFlagSharedGroup) && !in.Read(key.mGroup))
            return false;
        if (!in.Read(key.mInstance) || !in.Read(offsetLow) || (big && !in.Read(offsetHigh)) || !in.Read(stored) ||
            !in.Read(memory))
            return false;
        if (big)
        {
            if (!in.Read(word))
                return false;
            info.mCompression = uint16_t(word);
            info.mCommitted = (word & kCompressionCommitted) != 0;
        }
        else if (stored & kStoredSizeHasCompression)
        {
            // The mark must go before the size is used: 0x80000064 means 100 stored bytes with a
            // compression word to follow.
            stored &= ~kStoredSizeHasCompression;
            if (!in.Read(word))
                return false;
            info.mCompression = uint16_t(word);
        }
        else
            info.mCompression = stored != memory ? kRecordCompressionTampak : 0;
        info.mOffset = uint64_t(offsetHigh) << 32 | offsetLow;
        info.mStoredSize = stored;
        info.mMemorySize = memory;
        if (markCommitted)
            info.mCommitted = true;
        mEntries.emplace(key, info); // a key met before keeps its first entry
    }
    return true;
}

// The first pass settles sharing and count over the kept keys alone, so a skipped key cannot
// prevent a shared type or group. The second pass must apply the same filter, or count and image
// would disagree.
uint32_t PFIndexModifiable::BuildIndexImage(std::vector<uint8_t>& image, bool markCommitted, bool big,
                                            const std::vector<Zo::ResourceKey>& skip) const
{
    const auto kept = [&skip](const Zo::ResourceKey& key) {
        return std::find(skip.begin(), skip.end(), key) == skip.end();
    };
    const Zo::ResourceKey* first = nullptr;
    bool sharedType = true;
    bool sharedGroup = true;
    uint32_t count = 0;
    for (const auto& entry : mEntries)
    {
        if (!kept(entry.first))
            continue;
        if (!first)
            first = &entry.first;
        sharedType = sharedType && entry.first.mType == first->mType;
        sharedGroup = sharedGroup && entry.first.mGroup == first->mGroup;
        ++count;
    }
    // With nothing kept, first is null; clearing both flags keeps it from being dereferenced, and
    // the image is just the flag word and a zero.
    sharedType = sharedType && first;
    sharedGroup = sharedGroup && first;
    const uint32_t entrySize =
        (big ? 32u : 28u) - (sharedType ? 4 : 0) - (sharedGroup ? 4 : 0);
    image.clear();
    // 16 is the largest head: flags, type, group and zero. Three small entries sharing only the
    // type need 12 + 3 * 24 = 84 bytes.
    image.reserve(16 + size_t(count) * entrySize);
    Put(image, kFlagInstanceHigh | (sharedType ? kFlagSharedType : 0) | (sharedGroup ? kFlagSharedGroup : 0));
    if (sharedType)
        Put(image, first->mType);
    if (sharedGroup)
        Put(image, first->mGroup);
    Put(image, 0);
    for (const auto& [key, info] : mEntries)
    {
        if (!kept(key))
            continue;
        if (!sharedType)
            Put(image, key.mType);
        if (!sharedGroup)
            Put(image, key.mGroup);
        Put(image, key.mInstance);
        // The small form stores these 32 bits alone, so its offsets must lie below 4 GiB.
        Put(image, uint32_t(info.mOffset));
        if (big)
            Put(image, uint32_t(info.mOffset >> 32));
        Put(image, big ? info.mStoredSize : (info.mStoredSize | kStoredSizeHasCompression));
        Put(image, info.mMemorySize);
        // markCommitted affects the image only; the entries keep their own state until
        // MarkAllCommitted.
        Put(image, info.mCompression | ((info.mCommitted || markCommitted) ? kCompressionCommitted : 0));
    }
    return count;
}

void PFIndexModifiable::MarkAllCommitted()
{
    for (auto& entry : mEntries)
        entry.second.mCommitted = true;
}

bool PFIndexModifiable::CheckRanges(uint64_t first, uint64_t last) const
{
    for (const auto& [key, info] : mEntries)
    {
        if (info.mStoredSize == 0)
            continue;
        // One unsigned comparison covers both bounds, given first <= last: with first 100 and last
        // 1000, offset 90 wraps to a huge value and fails. Overlaps between entries are not looked
        // for here.
        if (info.mOffset - first >= last - first || last - info.mOffset < info.mStoredSize)
            return false;
    }
    return true;
}

bool PFIndexModifiable::IsRangeFree(uint64_t offset, uint64_t size) const
{
    if (size == 0)
        return true;
    // Ranges are half open, so touching blocks do not collide: an entry at 100 of 50 bytes leaves
    // offset 150 free. offset + size must not overflow.
    for (const auto& [key, info] : mEntries)
        if (info.mStoredSize != 0 && info.mOffset < offset + size && offset < info.mOffset + info.mStoredSize)
            return false;
    return true;
}
