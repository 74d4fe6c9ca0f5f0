/*
 * Turns text into resource keys. ResourceKeyFromString cuts the text at the first dot and the
 * front piece at the first "!", then offers each piece to IsHexKeyPart; a piece that is no number
 * becomes a hash. The type-name table is shared by all callers through an atomic pointer and is
 * not owned here, so it has to stay alive while installed.
 */
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/HexDigit.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <atomic>
#include <string>

namespace Zo {

namespace {

std::atomic<IResourceTypeNames*> gTypeNames{nullptr};

} // namespace

IResourceTypeNames* SetResourceTypeNames(IResourceTypeNames* table)
{
    return gTypeNames.exchange(table);
}

IResourceTypeNames* GetResourceTypeNames()
{
    return gTypeNames.load();
}

bool IsHexKeyPart(std::u16string_view part, bool afterUnderscore, bool allowSixteen, uint32_t* value)
{
    // Only the number test drops the prefix: "tex_0x00000010" gives 16, while a name that fails
    // the test is hashed whole by the caller.
    if (afterUnderscore)
        if (const size_t underscore = part.rfind(u'_'); underscore != std::u16string_view::npos)
            part.remove_prefix(underscore + 1);
    if (part.size() < 8)
        return false;
    // A bare number has to start with a decimal digit, so "deadbeef" stays a name and "0xdeadbeef"
    // is a number.
    if (part[0] == u'0' && (part[1] == u'x' || part[1] == u'X'))
        part.remove_prefix(2);
    else if (part[0] < u'0' || part[0] > u'9')
        return false;
    if (part.size() != 8 && !(allowSixteen && part.size() == 16))
        return false;
    uint64_t number = 0;
    for (const char16_t c : part) {
        const int digit = Zo::HexDigitValue(c);
        if (digit < 0)
            return false;
        number = (number << 4) | uint64_t(digit);
    }
    if (value)
        *value = number > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(number);
    return true;
}

uint32_t HashKeyName(std::u16string_view part)
{
    // The view may end in the middle of a longer text, so the hash gets a terminated copy.
    const std::u16string text(part);
    return StdC::FNV1HashString16(text.c_str(), StdC::kFNV1OffsetBasis, StdC::kFNV1CaseLower);
}

} // namespace Zo

bool ResourceKeyFromString(Zo::ResourceKey& key, const char16_t* text, uint32_t defaultType, uint32_t defaultGroup)
{
    if (!text || !*text)
        return false;
    const std::u16string_view all(text);
    uint32_t type = defaultType;
    std::u16string_view keyPart = all;
    // The first dot decides: "a.b.c" has the key part "a" and the type text "b.c".
    const size_t dot = all.find(u'.');
    if (dot != std::u16string_view::npos)
        keyPart = all.substr(0, dot);

    uint32_t group = defaultGroup;
    std::u16string_view groupPart;
    std::u16string_view instancePart = keyPart;
    if (const size_t bang = keyPart.find(u'!'); bang != std::u16string_view::npos) {
        // A "!" cancels the default group even with nothing before it: "!name" gets group
        // 0xFFFFFFFF.
        group = Zo::kKeyPartNone;
        groupPart = keyPart.substr(0, bang);
        instancePart = keyPart.substr(bang + 1);
    }

    uint32_t instance = Zo::kKeyPartNone;
    if (!instancePart.empty() && !Zo::IsHexKeyPart(instancePart, true, true, &instance))
        instance = Zo::HashKeyName(instancePart);

    if (!groupPart.empty()) {
        if (groupPart.find(u'@') != std::u16string_view::npos)
            group = 0;
        else if (!Zo::IsHexKeyPart(groupPart, true, false, &group))
            group = Zo::HashKeyName(groupPart);
    }

    if (dot != std::u16string_view::npos) {
        // Likewise a dot cancels the default type, so "name." gets kKeyPartNone but "name" keeps
        // defaultType.
        type = Zo::kKeyPartNone;
        const std::u16string_view typeText = all.substr(dot + 1);
        if (!typeText.empty() && !Zo::IsHexKeyPart(typeText, false, false, &type)) {
            type = Zo::kKeyPartNone;
            if (const Zo::IResourceTypeNames* names = Zo::GetResourceTypeNames())
                type = names->FindTypeIdByName(std::u16string(typeText).c_str());
            // A missing table and a table without the name both leave kKeyPartNone, so one test
            // covers both.
            if (type == Zo::kKeyPartNone)
                type = Zo::HashKeyName(typeText);
        }
    }

    key.mInstance = instance;
    key.mType = type;
    key.mGroup = group;
    return true;
}
