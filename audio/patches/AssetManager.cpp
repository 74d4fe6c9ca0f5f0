/*
 * Checks a patch bundle's header and records in place, indexes them, and keeps a bundle alive
 * while lookups still hold its data. LoadBundle reads through cRecordReader and fills two maps:
 * mBinaryMap finds a bundle by the hash of its name, mReleaseMap by its buffer or by the data
 * pointer of one of its records. LookupPatchText adds a reference, ReleasePatchText drops one, and
 * the last one gone leads to DestroyBundle. InitAssetManager comes first, because it interns the
 * type symbols that loading and lookups compare with.
 */
#include "audio/patches/AssetManager.h"

#include "audio/patches/SymbolTable.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <cstring>
#include <new>
#include <string>

namespace ZoPd {

namespace {

constexpr size_t kHeaderBytes = 24;
constexpr size_t kPaddedNameBytes = 25;
constexpr uint32_t kFormPadded = 0x302E3120u; // " 1.0" read as a little-endian word

// Reads records of one form from a buffer, refusing every part that would not fit.
class cRecordReader
{
public:
    cRecordReader(const unsigned char* begin, const unsigned char* end, uint32_t form)
        : mpPos(begin), mpEnd(end), mForm(form)
    {
    }

    // One record; type stays untouched unless the form carries a tag.
    bool Read(t_symbol* name, t_symbol* type, const char** data, uint32_t* length)
    {
        std::string text;
        if (mForm == kFormPadded)
        {
            if (Left() < kPaddedNameBytes)
                return false;
            // The name ends at its first blank, so it has at most 24 characters, yet the position
            // moves over the whole field: "main" is 4 bytes of text and 21 of padding.
            const void* space = std::memchr(mpPos, ' ', kPaddedNameBytes);
            if (!space)
                return false;
            text.assign(reinterpret_cast<const char*>(mpPos), static_cast<const unsigned char*>(space) - mpPos);
            mpPos += kPaddedNameBytes;
        }
        else if (mForm == 2)
        {
            if (!TakeText(Left(), &text))
                return false;
        }
        else
        {
            uint32_t count = 0;
            if (!TakeU32(&count) || count > Left())
                return false;
            const unsigned char* field = mpPos;
            if (!TakeText(count, &text))
                return false;
            // The count decides where the next field starts, not the NUL: with a count of 8 and
            // the name "abc", the 4 bytes after the NUL are passed over.
            mpPos = field + count;
        }
        if (mForm == 3)
        {
            std::string tag;
            const unsigned char* field = mpPos;
            if (Left() < 4 || !TakeText(4, &tag))
                return false;
            mpPos = field + 4;
            *type = InternSymbol(tag.c_str());
        }
        // The length is compared with the bytes left instead of being added to the position first,
        // so a huge value cannot wrap around.
        uint32_t n = 0;
        if (!TakeU32(&n) || n > Left())
            return false;
        *name = InternSymbol(text.c_str());
        *data = reinterpret_cast<const char*>(mpPos);
        *length = n;
        mpPos += n;
        return true;
    }

private:
    size_t Left() const { return static_cast<size_t>(mpEnd - mpPos); }
    bool TakeU32(uint32_t* value)
    {
        if (Left() < 4)
            return false;
        *value = Zo::IO::LoadLittle32(mpPos);
        mpPos += 4;
        return true;
    }
    // NUL-terminated text that must end within the next limit bytes; leaves the position
    // behind the NUL.
    bool TakeText(size_t limit, std::string* text)
    {
        // A limit of zero fails, since even an empty text needs its NUL.
        if (limit == 0 || limit > Left())
            return false;
        const void* nul = std::memchr(mpPos, 0, limit);
        if (!nul)
            return false;
        const unsigned char* stop = static_cast<const unsigned char*>(nul);
        text->assign(reinterpret_cast<const char*>(mpPos), stop - mpPos);
        mpPos = stop + 1;
        return true;
    }

    const unsigned char* mpPos;
    const unsigned char* mpEnd;
    uint32_t mForm;
};

} // namespace

AssetManager::AssetManager()
    : mBinaryMap(BinaryMap::allocator_type("ZoPd/BinaryMap")),
      mReleaseMap(ReleaseMap::allocator_type("ZoPd/ReleaseMap"))
{
}

AssetManager::~AssetManager()
{
    // Whatever is left (a manager destroyed without UnloadAllBundles) is freed here.
    while (!mReleaseMap.empty())
        DestroyBundle(mReleaseMap.begin()->second);
    mBinaryMap.clear();
}

bool AssetManager::InitAssetManager(bool allowReplace)
{
    mAllowReplace = allowReplace;
    mTypePd = InternSymbol("pd");
    mTypeGroup = InternSymbol("grp");
    mTypeSnr = InternSymbol("snr");
    mTypeSns = InternSymbol("sns");
    return true;
}

// Takes out every map entry that leads to the bundle before its memory goes, so neither map keeps
// a dangling pointer. The reference count is not looked at here; the caller has decided that the
// bundle is finished.
void AssetManager::DestroyBundle(Bundle* bundle)
{
    for (auto it = mReleaseMap.begin(); it != mReleaseMap.end();)
        it = it->second == bundle ? mReleaseMap.erase(it) : std::next(it);
    // The name may already belong to a newer bundle that replaced this one while lookups held it;
    // that entry has to stay.
    auto named = mBinaryMap.find(bundle->name.hash);
    if (named != mBinaryMap.end() && named->second == bundle)
        mBinaryMap.erase(named);
    // The bundle was built with placement new in a PdAlloc block, so its destructor is called by
    // hand.
    bundle->~Bundle();
    PdFree(bundle, sizeof(Bundle));
}

bool AssetManager::AddEntry(Bundle* bundle, const Entry& entry)
{
    try
    {
        // A pointer already held (another bundle sharing the bytes) cannot be told apart.
        if (!mReleaseMap.emplace(entry.data, bundle).second)
            return false;
        bundle->entries.emplace(entry.name.hash, entry);
    }
    catch (const std::bad_alloc&)
    {
        // The pointer may already be in mReleaseMap at this point; LoadBundle removes it again
        // through DestroyBundle.
        return false;
    }
    return true;
}

bool AssetManager::LoadBundle(const void* buffer, size_t size, t_symbol* name)
{
    *name = gSymEmpty;
    if (!buffer || size < kHeaderBytes)
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    const uint32_t form = Zo::IO::LoadLittle32(bytes + 4);
    const uint32_t firstCount = Zo::IO::LoadLittle32(bytes + 16);
    const uint32_t secondCount = Zo::IO::LoadLittle32(bytes + 20);
    if (std::memcmp(bytes, "ZoPD", 4) != 0 || (form != kFormPadded && form != 2 && form != 3) ||
        Zo::IO::LoadLittle32(bytes + 8) != 2 || firstCount < 1)
        return false;

    cRecordReader reader(bytes + kHeaderBytes, bytes + size, form);
    Entry first{gSymEmpty, mTypePd, 0, nullptr};
    if (!reader.Read(&first.name, &first.type, &first.data, &first.length))
        return false;
    *name = first.name;

    auto old = mBinaryMap.find(first.name.hash);
    if (old != mBinaryMap.end())
    {
        if (!mAllowReplace)
            return false;
        t_symbol ignored;
        // The old bundle has to leave the index first, because emplace below does not overwrite an
        // existing name. If lookups still hold it, it lives on in mReleaseMap only.
        UnloadBundle(old->second->buffer, &ignored);
    }

    void* block = PdAlloc(sizeof(Bundle), "ZoPd/AssetManager");
    if (!block)
    {
        *name = gSymEmpty;
        return false;
    }
    // The first reference belongs to the load itself and is dropped by UnloadBundle. With two
    // lookups the count is 3; unloading makes it 2, and the second release destroys the bundle.
    Bundle* bundle = new (block) Bundle{1, buffer, first.name, EntryMap(EntryMap::allocator_type("ZoPd/map"))};
    bool ok = false;
    try
    {
        ok = mBinaryMap.emplace(first.name.hash, bundle).second && mReleaseMap.emplace(buffer, bundle).second;
    }
    catch (const std::bad_alloc&)
    {
        ok = false;
    }
    ok = ok && AddEntry(bundle, first);
    // Counting starts at 1 because the first record was already read to learn the bundle's name.
    for (uint32_t i = 1; ok && i < firstCount; ++i)
    {
        Entry e{gSymEmpty, mTypePd, 0, nullptr};
        ok = reader.Read(&e.name, &e.type, &e.data, &e.length) && AddEntry(bundle, e);
    }
    for (uint32_t i = 0; ok && i < secondCount; ++i)
    {
        Entry e{gSymEmpty, mTypeSnr, 0, nullptr};
        ok = reader.Read(&e.name, &e.type, &e.data, &e.length) && AddEntry(bundle, e);
        // Only a form 3 tag can give this type, since an untagged record of this section stays
        // "snr".
        if (ok && mCallback && SameSymbol(e.type, mTypeSns))
            mCallback(e.name.text, e.data, e.length);
    }
    if (!ok)
    {
        DestroyBundle(bundle);
        *name = gSymEmpty;
        return false;
    }
    return true;
}

bool AssetManager::UnloadBundle(const void* buffer, t_symbol* name)
{
    auto it = mReleaseMap.find(buffer);
    if (it == mReleaseMap.end())
        return false;
    Bundle* bundle = it->second;
    *name = bundle->name;
    // Erasing the name before the release stops new lookups from finding the bundle and frees the
    // name for another load, even while older lookups keep the data alive.
    auto named = mBinaryMap.find(bundle->name.hash);
    if (named != mBinaryMap.end() && named->second == bundle)
        mBinaryMap.erase(named);
    return ReleasePatchText(buffer);
}

// Also true for a pointer that was never loaded.
bool AssetManager::IsBufferReleased(const void* buffer) const { return mReleaseMap.find(buffer) == mReleaseMap.end(); }

bool AssetManager::IsBundleLoaded(t_symbol name) const { return mBinaryMap.count(name.hash) != 0; }

bool AssetManager::LookupPatchText(t_symbol bundleName, t_symbol record, t_symbol type, const char** data,
                                   uint32_t* length)
{
    if (SameSymbol(type, mTypePd) && SameSymbol(bundleName, gSymEmpty))
        bundleName = record;
    auto named = mBinaryMap.find(bundleName.hash);
    if (named == mBinaryMap.end())
        return false;
    Bundle* bundle = named->second;
    // Equal keys of a multimap keep their insertion order, so the first entry with the right type
    // is the one loaded first.
    auto range = bundle->entries.equal_range(record.hash);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (SameSymbol(it->second.type, type))
        {
            ++bundle->references;
            *data = it->second.data;
            *length = it->second.length;
            return true;
        }
    }
    return false;
}

bool AssetManager::ReleasePatchText(const void* pointer)
{
    auto it = mReleaseMap.find(pointer);
    if (it == mReleaseMap.end())
        return false;
    Bundle* bundle = it->second;
    if (--bundle->references <= 0)
        DestroyBundle(bundle);
    return true;
}

bool AssetManager::UnloadAllBundles()
{
    t_symbol ignored;
    // UnloadBundle takes the name out of the map even when lookups hold the bundle, so this loop
    // ends.
    while (!mBinaryMap.empty())
        UnloadBundle(mBinaryMap.begin()->second->buffer, &ignored);
    bool clean = true;
    while (!mReleaseMap.empty())
    {
        clean = false;
        Bundle* bundle = mReleaseMap.begin()->second;
        // With the count forced to 1, the next release is the last one, however many lookups were
        // left unmatched.
        bundle->references = 1;
        ReleasePatchText(bundle->buffer);
    }
    return clean;
}

} // namespace ZoPd
