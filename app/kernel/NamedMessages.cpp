#include "app/kernel/NamedMessages.h"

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

bool SameName(const std::u16string& a, const char16_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
    {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == 0;
}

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
