/*
 * Keeps one process-wide list of names and ids, searched from the front with a case-blind
 * comparison. Registration looks a name up before adding it, so a name occurs at most once, while
 * one id may carry several names.
 */
#include "app/kernel/NamedMessages.h"

#include "Core/AxlKernel/text/CString.h"

#include <string>

namespace {

struct Entry
{
    uint32_t mId;
    std::u16string mName;
    uint32_t mFlag;
};

std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

bool SameName(const std::u16string& a, const char16_t* b) { return Zo::StdC::Stricmp16(a.c_str(), b) == 0; }

Entry* Find(const char16_t* name)
{
    for (Entry& entry : Entries())
        if (SameName(entry.mName, name))
            return &entry;
    return nullptr;
}

} // namespace

bool RegisterNamedMessage(const cNamedMessage& message, uint32_t flag)
{
    if (!message.mpName || !message.mpName[0])
        return false;
    // Repeating a registration with the same id succeeds without a second entry and keeps the
    // first flag, so a single unregister removes the name however often it was registered.
    if (Entry* entry = Find(message.mpName))
        return entry->mId == message.mId;
    Entries().push_back({message.mId, message.mpName, flag});
    return true;
}

bool UnregisterNamedMessage(const cNamedMessage& message, uint32_t)
{
    if (!message.mpName)
        return false;
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->mId == message.mId && SameName(it->mName, message.mpName))
        {
            // Erasing invalidates the iterator, so the loop must end here.
            entries.erase(it);
            return true;
        }
    return false;
}

uint32_t FindNamedMessage(const char16_t* name)
{
    const Entry* entry = name ? Find(name) : nullptr;
    return entry ? entry->mId : 0;
}

size_t GetNamedMessageCount()
{
    return Entries().size();
}
