/*
 * Turns resource keys into text and passes text to ResourceKeyFromString for the way back. KeyText
 * builds the one text form; the wide and narrow writers add the prefix, and the narrow one
 * converts the result to 8-bit. InstallResourceKeyConverters puts the ParseWide and PrintWide
 * adapters into two process-wide pointers, which the getters hand out. The last functions hash a
 * group name or edit key fields in place.
 */
#include "app/kernel/ResourceKeyText.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

KeyTextParser gParser = nullptr;
KeyTextPrinter gPrinter = nullptr;

bool ParseWide(Zo::ResourceKey& key, const char16_t* text, uint32_t defaultType, uint32_t defaultGroup, void*, void*)
{
    return ResourceKeyFromString(key, text, defaultType, defaultGroup);
}

bool PrintWide(const Zo::ResourceKey& key, std::u16string& out, void*, void*, const char16_t* prefix)
{
    ResourceKeyToWideString(key, out, prefix);
    return true;
}

// The key text without a prefix, in 8-bit form apart from a type name.
std::u16string KeyText(const Zo::ResourceKey& key)
{
    // The text takes 21 characters and a terminator: group 1 and instance 2 give
    // 0x00000001!0x00000002.
    char ids[32];
    Zo::StdC::Snprintf(ids, sizeof(ids), "0x%08x!0x%08x", key.mGroup, key.mInstance);
    std::u16string text = ConvertToString16(ids);
    const Zo::IResourceTypeNames* names = Zo::GetResourceTypeNames();
    if (const char16_t* name = names ? names->GetTypeName(key.mType) : nullptr) {
        text += u'.';
        text += name;
    } else if (key.mType != 0) {
        // Reached only by a non-zero type without a name; an unnamed type 0 adds no suffix at all.
        char type[16];
        Zo::StdC::Snprintf(type, sizeof(type), ".0x%08x", key.mType);
        text += ConvertToString16(type);
    }
    return text;
}

} // namespace

void SetKeyTextFunctions(KeyTextParser parser, KeyTextPrinter printer)
{
    gParser = parser;
    gPrinter = printer;
}

KeyTextParser GetKeyTextParser()
{
    return gParser;
}

KeyTextPrinter GetKeyTextPrinter()
{
    return gPrinter;
}

void InstallResourceKeyConverters()
{
    SetKeyTextFunctions(&ParseWide, &PrintWide);
}

bool ResourceKeyFromNarrowString(Zo::ResourceKey& key, const char* text, uint32_t defaultType, uint32_t defaultGroup)
{
    if (!text || !*text)
        return false;
    const std::u16string wide = ConvertToString16(text);
    if (wide.empty())
        return false;
    return ResourceKeyFromString(key, wide.c_str(), defaultType, defaultGroup);
}

void ResourceKeyToWideString(const Zo::ResourceKey& key, std::u16string& out, const char16_t* prefix)
{
    out.clear();
    // An empty but non-null prefix still puts the underscore in front.
    if (prefix) {
        out = prefix;
        out += u'_';
    }
    out += KeyText(key);
}

void ResourceKeyToString(const Zo::ResourceKey& key, std::string& out, const char* prefix)
{
    out.clear();
    if (prefix) {
        out = prefix;
        out += '_';
    }
    out += ConvertToString8FromString16(KeyText(key));
}

uint32_t GroupIdFromName(const char* name, uint32_t* out)
{
    // This return comes before *out is written, so the caller's value stays as it was.
    if (name && name[0] == '@')
        return 0;
    if (out)
        *out = 0xFFFFFFFFu;
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

void SetGroupLowBytes(Zo::ResourceKey& key, uint8_t high, uint8_t low)
{
    // With high 0xAB and low 0xCD, group 0x40123456 becomes 0x4012ABCD.
    key.mGroup = (key.mGroup & 0xFFFF0000u) | (uint32_t(high) << 8) | low;
}

void SetGroupKindBits(Zo::ResourceKey& key, uint32_t value)
{
    // Higher bits of value are dropped: 0x23 counts as 3, turning group 0x40123456 into
    // 0x43123456.
    key.mGroup = (key.mGroup & ~(0x1Fu << 24)) | ((value & 0x1Fu) << 24);
}

void SetKeyPair(uint32_t a, uint32_t b, uint32_t, Zo::ResourceKey& out)
{
    out.mInstance = a;
    out.mType = b;
}
