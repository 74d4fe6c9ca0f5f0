#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <string>

namespace {

// A part's id: "0x" and one to eight hexadecimal digits, or the hash of the name.
bool PartId(const std::u16string& part, uint32_t& id)
{
    if (part.empty())
        return false;
    if (part.size() > 2 && part[0] == u'0' && (part[1] == u'x' || part[1] == u'X'))
    {
        uint64_t value = 0;
        bool hex = part.size() <= 10;
        for (size_t i = 2; hex && i < part.size(); ++i)
        {
            const char16_t c = part[i];
            const int digit = (c >= u'0' && c <= u'9')   ? c - u'0'
                              : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                              : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                         : -1;
            hex = digit >= 0;
            value = value * 16 + uint64_t(digit < 0 ? 0 : digit);
        }
        if (hex)
        {
            id = uint32_t(value);
            return true;
        }
    }
    id = Zo::StdC::FNV1HashString16(part.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    return true;
}

} // namespace

bool ResourceKeyFromString(Zo::ResourceKey& key, const char16_t* text, uint32_t defaultType, uint32_t defaultGroup)
{
    if (!text || !*text)
        return false;
    key.mType = defaultType;
    const std::u16string all(text);
    uint32_t group = defaultGroup;
    size_t start = 0;
    if (const size_t bang = all.find(u'!'); bang != std::u16string::npos)
    {
        uint32_t id = 0;
        if (PartId(all.substr(0, bang), id))
            group = id;
        start = bang + 1;
    }
    std::u16string instance = all.substr(start);
    if (const size_t dot = instance.rfind(u'.'); dot != std::u16string::npos)
    {
        uint32_t id = 0;
        if (PartId(instance.substr(dot + 1), id))
            key.mType = id;
        instance.resize(dot);
    }
    uint32_t instanceId = 0;
    if (!PartId(instance, instanceId))
        return false;
    key.mInstance = instanceId;
    key.mGroup = group;
    return true;
}
