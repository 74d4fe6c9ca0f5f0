/*
 * Copies script values into raw record memory, guided by the type's field descriptors.
 * FillRecordFromScriptTable hashes each key to find its field and sends the value to one of three
 * places: FillProperties for property vectors, the fixed-text helpers for characters, or
 * SetElement for single values and arrays. FillProperties calls back into
 * FillRecordFromScriptTable for each property table, so nested records follow the same rules.
 */
#include "simulator/globaldata/RecordFiller.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/level/AssetProperty.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "simulator/assets/FieldTypeIds.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/globaldata/ScriptValue.h"

#include <cmath>
#include <cstring>

namespace OV {

namespace {

uint32_t PropertyVectorTypeId()
{
    static const uint32_t id = Zo::StdC::FNV1HashString8NoCase("tAssetPropertyVector");
    return id;
}

// A script number as a 64-bit integer: truncated toward zero, saturated, NaN as 0.
int64_t ToInteger(double value)
{
    // NaN is tested first because it fails both comparisons below and would reach the cast, which
    // is undefined for it. The limits lie just inside the 64-bit range, so the cast always fits;
    // -2.7 becomes -2.
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return int64_t(value);
}

// Stores one value into element `index` of the field; false when the value does not fit the
// field's type word.
bool SetElement(uint8_t* record, const FieldDescriptor& field, uint32_t index, const cScriptValue& value)
{
    const FieldTypeIds& w = GetFieldTypeIds();
    // The index is not checked here; callers keep it below the field's count.
    uint8_t* at = record + field.mOffset + size_t(index) * field.mElementSize;
    const cScriptValue::eKind kind = value.Kind();
    if (field.mTypeId == w.mBool && kind == cScriptValue::eKind::kBoolean)
    {
        *at = value.AsBoolean() ? 1 : 0;
        return true;
    }
    if (kind == cScriptValue::eKind::kNumber)
    {
        if (field.mTypeId == w.mFloat)
        {
            const float f = float(value.AsNumber());
            std::memcpy(at, &f, sizeof f);
            return true;
        }
        if (field.mTypeId == w.mInt || field.mTypeId == w.mUint32 || field.mTypeId == w.mGuid)
        {
            int64_t n = ToInteger(value.AsNumber());
            // Only "int" is clamped to its range: 3000000000 is stored as 2147483647. The unsigned
            // types keep the low 32 bits, so -1 becomes 0xFFFFFFFF and 4294967296 becomes 0.
            if (field.mTypeId == w.mInt)
                n = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n;
            const uint32_t bits = uint32_t(uint64_t(n));
            std::memcpy(at, &bits, sizeof bits);
            return true;
        }
    }
    return false;
}

void FillProperties(uint8_t* record, const FieldDescriptor& field, const cScriptValue& list)
{
    auto& slot = *reinterpret_cast<uint8_t(*)[16]>(record + field.mOffset);
    const auto& elements = list.Elements();
    if (!ResizeProperties(slot, uint32_t(elements.size())))
        return;
    uint32_t count = 0;
    cAssetProperty* properties = PropertiesOf(slot, &count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (elements[i].IsTable())
            FillRecordFromScriptTable(elements[i], &properties[i], gcAssetPropertyType);
        // The key is derived after the fill because the name comes from the table, and it replaces
        // any key the table set. strnlen bounds the read for a name that fills its array without a
        // terminator.
        properties[i].mKey = Zo::StdC::FNV1HashString8NoCase(std::string(properties[i].mName, strnlen(properties[i].mName,
                                                                 sizeof properties[i].mName)).c_str());
        ParseAssetProperty(properties[i]);
    }
}

} // namespace

void FillRecordFromScriptTable(const cScriptValue& table, void* record, const TypeDescriptor& type)
{
    if (!table.IsTable() || !record)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(record);
    // Entries come in insertion order, so when two keys hash to the same field, such as "Range"
    // and "range", the later one wins.
    for (const auto& [key, value] : table.Entries())
    {
        const FieldDescriptor* field = type.FindField(Zo::StdC::FNV1HashString8NoCase(key.c_str()));
        if (!field)
            continue;
        // This test has to come before the general table case, which would treat the property
        // tables as plain elements that SetElement refuses.
        if (field->mTypeId == PropertyVectorTypeId())
        {
            if (value.IsTable())
                FillProperties(bytes, *field, value);
            continue;
        }
        if (field->mTypeId == GetFieldTypeIds().mChar)
        {
            if (value.Kind() == cScriptValue::eKind::kText)
            {
                // The text is cut at an embedded terminator, as the script's C string would be.
                WriteFixedText(reinterpret_cast<char*>(bytes + field->mOffset), field->mCount,
                               ReadFixedText(value.AsText().c_str(), field->mCount));
            }
            continue;
        }
        if (value.IsTable())
        {
            if (field->mCount < 2)
                continue;
            const auto& elements = value.Elements();
            // Extra elements are dropped and missing or unfitting ones leave their slot alone: for
            // an "int" field of count 3, the array {5, "x"} changes only element 0.
            for (uint32_t i = 0; i < field->mCount && i < elements.size(); ++i)
                SetElement(bytes, *field, i, elements[i]);
            continue;
        }
        SetElement(bytes, *field, 0, value);
    }
}

void FillPropertyVectorFromScript(void* record, const FieldDescriptor& field, const cScriptValue& list)
{
    if (record && list.IsTable())
        FillProperties(static_cast<uint8_t*>(record), field, list);
}

} // namespace OV
