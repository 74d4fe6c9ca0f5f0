/*
 * Keeps a database's open flag, mutex and extension-to-type table, and makes resource keys from
 * file paths. A resolver given at construction takes over key making; without one the path text is
 * parsed and the extension table has the last word on the type. Locking is left to callers through
 * Lock.
 */
#include "Core/AxlKernel/resources/DDFDatabase.h"

void* DDFDatabase::Interface::AsInterface(uint32_t id)
{
    if (id == kInterfaceId)
        return mOwner;
    if (id == kBaseInterfaceId)
        return mOwner ? this : nullptr;
    return nullptr;
}

DDFDatabase::DDFDatabase(uint32_t defaultGroup, KeyResolver resolver) : mDefaultGroup(defaultGroup), mResolver(resolver)
{
}

bool DDFDatabase::Open()
{
    mOpen = true;
    return true;
}

bool DDFDatabase::Close()
{
    if (mOpen)
    {
        // The flag falls before OnClose runs, so an override sees the database as closed and a
        // nested Close does nothing.
        mOpen = false;
        OnClose();
    }
    return true;
}

void DDFDatabase::Lock(bool lock)
{
    if (lock)
        mMutex.Lock();
    else
        mMutex.Unlock();
}

void DDFDatabase::SetTypeForExtension(const std::u16string& extension, uint32_t type)
{
    std::u16string lower(extension);
    // Only A-Z are folded ('A' 65 becomes 'a' 97); GetTypeForExtension must fold the same way or
    // entries are not found.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    mExtensionTypes[lower] = type;
}

int64_t DDFDatabase::GetTypeForExtension(const char16_t* extension) const
{
    if (!extension)
        return -1;
    std::u16string lower(extension);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    const auto it = mExtensionTypes.find(lower);
    // The 64-bit result keeps -1 distinct from a stored type of 0xFFFFFFFF.
    return it == mExtensionTypes.end() ? -1 : int64_t(it->second);
}

bool DDFDatabase::GetKeyForFile(const char16_t* name, const char16_t* extension, const char16_t* path,
                                Zo::ResourceKey& key)
{
    if (mResolver)
    {
        // Set before the call, so a resolver that writes no group leaves the default in place.
        key.mGroup = mDefaultGroup;
        return mResolver(name, extension, path, key);
    }
    if (!ResourceKeyFromString(key, path, 0, mDefaultGroup))
        return false;
    if (const int64_t type = GetTypeForExtension(extension); type != -1)
        key.mType = uint32_t(type);
    return true;
}
