/*
 * Stores command parameters in a map sorted by id, which is what gives appending, shrinking and
 * walking their order. Callers fill a set with Set or Append, and the command's answer goes in
 * through SetResult as one more entry under a reserved id. That entry counts like the others in
 * Resize, in the walk and in a Matches over all parameters. Text comparison first turns each value
 * into 16-bit text, whatever its type.
 */
#include "app/kernel/CommandParameterSet.h"

#include "app/kernel/ResourceObject.h"

namespace {

std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
    return text;
}

} // namespace

std::u16string CommandValueText(const ZoVariant& value)
{
    ZoVariant text;
    const std::u16string empty;
    // Storing a string first gives the variant its string16 type, which the lock then holds.
    text.SetString16(&empty);
    // A locked string converts whatever is stored into it.
    text.SetFlags(uint16_t(text.GetFlags() | kVariantFlagTypeLocked));
    text = value;
    const std::u16string* result = text.GetString16Ptr();
    return result ? *result : std::u16string();
}

void* cCommandParameterSet::Cast(uint32_t typeId)
{
    return typeId == kTypeId || typeId == cResourceObject::kTypeIdBase ? this : nullptr;
}

// Counts entries, not ids: a set with ids 0 and 5 resized to 4 gains ids 6 and 7, and the gap
// between stays.
void cCommandParameterSet::Resize(uint32_t n)
{
    while (mValues.size() > n)
        mValues.erase(std::prev(mValues.end()));
    while (mValues.size() < n)
        Append(ZoVariant());
}

// For a missing id this hands out one shared member outside the map. Writing to it adds no
// parameter, and the next call for a missing id clears it.
ZoVariant& cCommandParameterSet::GetOrEmpty(uint32_t id)
{
    if (ZoVariant* value = Find(id))
        return *value;
    // Whatever a caller stored into it last time is gone.
    mEmptyValue.Clear(true);
    return mEmptyValue;
}

ZoVariant* cCommandParameterSet::Find(uint32_t id)
{
    const auto it = mValues.find(id);
    return it == mValues.end() ? nullptr : &it->second;
}

const ZoVariant* cCommandParameterSet::Find(uint32_t id) const
{
    const auto it = mValues.find(id);
    return it == mValues.end() ? nullptr : &it->second;
}

void cCommandParameterSet::Set(uint32_t id, const ZoVariant& value)
{
    mValues[id] = value;
}

void cCommandParameterSet::Append(const ZoVariant& value)
{
    // The highest id decides, so positional values belong in before SetResult; an Append after it
    // lands at 0x2B999D2C, not at the next position.
    Set(mValues.empty() ? 0 : std::prev(mValues.end())->first + 1, value);
}

void cCommandParameterSet::Remove(uint32_t id)
{
    mValues.erase(id);
}

void cCommandParameterSet::SetResult(int32_t result)
{
    Set(kCommandResultParameter, ZoVariant(result));
}

bool cCommandParameterSet::Matches(uint32_t id, const char16_t* text, bool exact) const
{
    // Null text counts as empty text. Only ASCII letters are lower-cased when the match is not
    // exact.
    const std::u16string wanted = text ? (exact ? std::u16string(text) : Lower(text)) : std::u16string();
    const auto matches = [&](const ZoVariant& value) {
        const std::u16string own = CommandValueText(value);
        return (exact ? own : Lower(own)) == wanted;
    };
    if (id == kCommandAnyParameter) {
        for (const auto& [key, value] : mValues)
            if (matches(value))
                return true;
        return false;
    }
    const ZoVariant* value = Find(id);
    return value && matches(*value);
}

bool cCommandParameterSet::Has(uint32_t id, uint32_t type) const
{
    return type == 255 && Find(id) != nullptr;
}

uint32_t cCommandParameterSet::GetFirstId() const
{
    return mValues.empty() ? kCommandNoParameter : mValues.begin()->first;
}

// Searches for the first id above the given one, which need not be present: with ids 0, 1 and 7,
// both 1 and 3 lead to 7. A walk can therefore remove the current id and still go on.
uint32_t cCommandParameterSet::GetNextId(uint32_t id) const
{
    const auto it = mValues.upper_bound(id);
    return it == mValues.end() ? kCommandNoParameter : it->first;
}
