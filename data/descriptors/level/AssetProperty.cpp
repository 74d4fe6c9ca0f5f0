/*
 * Converts asset properties between their text and a typed value kept as raw bytes in the same
 * record, and finds properties by name. Parsing fills the stored value from the text, which
 * ReadAssetPropertyValue then hands out as a variant; the reverse conversion rewrites the text
 * from the stored value. Text values are held as arena offsets of interned, immortal strings, so
 * the property owns no memory for them. The two list functions apply the conversions to each
 * element of a record's list.
 */
#include "data/descriptors/level/AssetProperty.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/level/FixedText.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace OV {
namespace {

template <class T>
cStoredVariant Scalar(uint16_t type, T value)
{
    // Zeroed first, so the bytes a short value leaves unused are the same each time.
    cStoredVariant v{};
    std::memcpy(v.mValue, &value, sizeof value);
    v.mType = type;
    return v;
}

// Does no type check: the caller must choose T to match the type the value was stored with.
template <class T>
T ScalarOf(const cStoredVariant& v)
{
    T value;
    std::memcpy(&value, v.mValue, sizeof value);
    return value;
}

} // namespace

// Equal texts share one block. Immortal blocks are never freed, so without the map each repeated
// parse of a text would use up more of the arena for good.
uint32_t InternPropertyText(const char* text, uint32_t length)
{
    static std::mutex lock;
    static std::unordered_map<std::string, uint32_t> interned;
    std::string key(text, length);
    // Held across the allocation too, so two threads interning the same new text cannot both
    // create a block.
    std::lock_guard<std::mutex> guard(lock);
    auto it = interned.find(key);
    if (it != interned.end())
        return it->second;
    const uint32_t slot = cRecordArena::Global().NewImmortalText(key.c_str());
    // A failed allocation is not remembered, so a later call with the same text tries again.
    if (slot)
        interned.emplace(std::move(key), slot);
    return slot;
}

cStoredVariant GetStoredValue(const cAssetProperty& property)
{
    cStoredVariant v;
    std::memcpy(&v, property.mParsed, sizeof v);
    return v;
}

void SetStoredValue(cAssetProperty& property, const cStoredVariant& value)
{
    std::memcpy(property.mParsed, &value, sizeof value);
}

void ParseAssetProperty(cAssetProperty& property)
{
    // The copy gives the number parsers below a terminated string.
    const std::string text(ReadFixedText(property.mValue));
    const char* p = text.c_str();
    cStoredVariant v{};
    switch (property.mType)
    {
    case kPropertyTypeInt:
        v = Scalar(kVariantTypeInt32, int32_t(Zo::StdC::StrtoI64(p, nullptr, 10)));
        break;
    case kPropertyTypeUInt32:
    case kPropertyTypeGuid:
    {
        uint32_t value = uint32_t(Zo::StdC::StrtoI64(p, nullptr, 10));
        // Only a lower-case 0x prefix selects hexadecimal: "0x1f" gives 31. With no digit after
        // the prefix, end stays at p + 2 and the decimal result is kept.
        if (p[0] == '0' && p[1] == 'x')
        {
            const char* end = nullptr;
            const uint64_t hex = Zo::StdC::StrtoU64(p + 2, &end, 16);
            if (end != p + 2)
                value = uint32_t(hex);
        }
        v = Scalar(kVariantTypeUInt32, value);
        break;
    }
    case kPropertyTypeFloat:
        v = Scalar(kVariantTypeFloat, float(Zo::StdC::Atof(p)));
        break;
    case kPropertyTypeBool:
        // Only the exact text "true" counts; "True" and "1" both give false.
        v = Scalar(kVariantTypeBool, uint8_t(text == "true" ? 1 : 0));
        break;
    case kPropertyTypeChar:
        v = Scalar(kVariantTypeString8, InternPropertyText(text.data(), uint32_t(text.size())));
        break;
    // An unknown type stores the zeroed variant, replacing any earlier value.
    default:
        break;
    }
    SetStoredValue(property, v);
}

void AssetPropertyToText(cAssetProperty& property)
{
    const cStoredVariant v = GetStoredValue(property);
    char buffer[80];
    // Goes by the property's declared type, not the type in the stored variant, so the value
    // should have been parsed under the same declared type.
    switch (property.mType)
    {
    case kPropertyTypeInt:
        std::snprintf(buffer, sizeof buffer, "%d", ScalarOf<int32_t>(v));
        break;
    case kPropertyTypeUInt32:
    case kPropertyTypeGuid:
        // Written with the prefix that ParseAssetProperty recognises, so 31 becomes 0x0000001f and
        // reads back as 31.
        std::snprintf(buffer, sizeof buffer, "0x%08x", unsigned(ScalarOf<uint32_t>(v)));
        break;
    case kPropertyTypeFloat:
        // %g keeps six significant digits, so 0.1234567 is written as 0.123457 and reads back
        // slightly changed.
        std::snprintf(buffer, sizeof buffer, "%g", double(ScalarOf<float>(v)));
        break;
    case kPropertyTypeBool:
        std::snprintf(buffer, sizeof buffer, "%s", v.mValue[0] ? "true" : "false");
        break;
    case kPropertyTypeChar:
    {
        // The type is checked here because the bytes of any other variant would be taken for an
        // arena offset.
        const char* text = v.mType == kVariantTypeString8
                               ? static_cast<const char*>(cRecordArena::Global().Resolve(ScalarOf<uint32_t>(v)))
                               : nullptr;
        std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
        break;
    }
    default:
        // Returns before the write below, so the text of an unknown type is left as it was.
        return;
    }
    WriteFixedText(property.mValue, ReadFixedText(buffer));
}

bool ReadAssetPropertyValue(const cAssetProperty& property, ZoVariant& out)
{
    const cStoredVariant v = GetStoredValue(property);
    // Unlike the text conversion this goes by the stored type. For a type not listed it returns
    // false and leaves out untouched.
    switch (v.mType)
    {
    case kVariantTypeInt32:
        out.SetInt32(ScalarOf<int32_t>(v));
        return true;
    case kVariantTypeUInt32:
        out.SetUInt32(ScalarOf<uint32_t>(v));
        return true;
    case kVariantTypeFloat:
        out.SetFloat(ScalarOf<float>(v));
        return true;
    case kVariantTypeBool:
        out.SetBool(v.mValue[0] != 0);
        return true;
    case kVariantTypeString8:
    {
        const char* text = static_cast<const char*>(cRecordArena::Global().Resolve(ScalarOf<uint32_t>(v)));
        // An offset that does not resolve reads as an empty string and still counts as success.
        const std::string value = text ? text : "";
        out.SetString8(&value);
        return true;
    }
    default:
        return false;
    }
}

const cAssetProperty* FindAssetProperty(const cAssetProperty* properties, uint32_t count, const char* name)
{
    if (!name)
        return nullptr;
    // The hash ignores case, so names match in any case, provided that mKey holds the same kind of
    // hash.
    return FindAssetPropertyByKey(properties, count, Zo::StdC::FNV1HashString8NoCase(name));
}

const cAssetProperty* FindAssetPropertyByKey(const cAssetProperty* properties, uint32_t count, uint32_t key)
{
    if (!properties)
        return nullptr;
    // With duplicate keys the first property in the list wins.
    for (uint32_t i = 0; i < count; ++i)
        if (properties[i].mKey == key)
            return &properties[i];
    return nullptr;
}

cAssetProperty* AssetPropertiesOf(const cAssetPropertyList& list, uint32_t* count)
{
    cAssetProperty* properties = list.mpAssetProperties.Get();
    if (count)
        *count = properties ? list.mpAssetPropertiesCount : 0;
    return properties;
}

// Takes an untyped pointer like the record hooks do; the cast is unchecked, so the record must be
// a cAssetPropertyList.
void ParseAssetPropertyList(void* record)
{
    uint32_t count = 0;
    cAssetProperty* properties = AssetPropertiesOf(*static_cast<cAssetPropertyList*>(record), &count);
    for (uint32_t i = 0; i < count; ++i)
        ParseAssetProperty(properties[i]);
}

void AssetPropertyListToText(void* record)
{
    uint32_t count = 0;
    cAssetProperty* properties = AssetPropertiesOf(*static_cast<cAssetPropertyList*>(record), &count);
    for (uint32_t i = 0; i < count; ++i)
        AssetPropertyToText(properties[i]);
}

} // namespace OV
