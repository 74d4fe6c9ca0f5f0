/*
 * Converts the text of one field into its binary value, choosing the conversion by comparing the
 * field's type id with the shared table. The destination must have room for the type, such as 4
 * bytes for an int or mCount bytes for a char field. Numbers are copied in bytewise, so they need
 * no aligned destination. No result is returned: bad text shows only as a zero or an unchanged
 * value. Only asset fields reach outside the destination, as they bind a name in the catalog.
 */
#include "simulator/assets/FieldValueText.h"

#include "Core/AxlKernel/text/HexDigit.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "data/descriptors/RecordTypes.h"
#include "data/descriptors/TypeDescriptor.h"
#include "data/descriptors/level/FixedText.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/FieldTypeIds.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/RecordStorage.h"
#include "graphics/core/maths/Vector.h"

#include <cstdint>
#include <cstring>

namespace OV {
namespace {

const FieldTypeIds& Ids() { return GetFieldTypeIds(); }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Up to max floats, each after optional white space; the number read.
int ReadFloats(const char* text, float* out, int max)
{
    int read = 0;
    const char* p = text;
    while (read < max)
    {
        while (IsSpace(*p))
            ++p;
        const char* end = p;
        const double value = Zo::StdC::Atof(p, &end);
        // An end that has not moved means no number was found. "1 2 x" with max 3 thus returns 2
        // and leaves out[2] unset.
        if (end == p)
            break;
        out[read++] = float(value);
        p = end;
    }
    return read;
}

void Store32(void* destination, uint32_t value) { std::memcpy(destination, &value, 4); }

void ParseQuaternion(const char* text, void* destination)
{
    float n[4];
    const int read = ReadFloats(text, n, 4);
    cOVQuaternion q;
    // The text has w first but the value stores it last: "1 0 0 0" becomes {0, 0, 0, 1}.
    if (read == 4)
        q = {n[1], n[2], n[3], n[0]};
    else if (read == 3)
    {
        float turned[4];
        EulerDegreesToQuaternion(turned, n[0], n[1], n[2]);
        q = {turned[0], turned[1], turned[2], turned[3]};
    }
    else
        return;
    std::memcpy(destination, &q, sizeof q);
}

} // namespace

void ParseFieldValueText(const char* text, const FieldDescriptor& field, void* destination)
{
    if (!destination)
        return;
    if (!text)
        text = "";
    const FieldTypeIds& ids = Ids();
    const uint32_t type = field.mTypeId;
    // Parsed with 64 bits and cut to the low 32, so "4294967297" gives 1 and does not saturate.
    if (type == ids.mInt)
        Store32(destination, uint32_t(Zo::StdC::StrtoI64(text, nullptr, 10)));
    else if (type == ids.mUint32 || type == ids.mObjId || type == ids.mGuid)
    {
        uint64_t value;
        // The prefix counts only with a hexadecimal digit behind it; "0xg" goes to the decimal
        // branch, which stops after the zero. The tests run left to right and so never read past
        // the terminator of a short text.
        if (text[0] == '0' && text[1] == 'x' && Zo::HexDigitValue(static_cast<unsigned char>(text[2])) >= 0)
            value = Zo::StdC::StrtoU64(text + 2, nullptr, 16);
        else
            value = Zo::StdC::StrtoU64(text, nullptr, 10);
        Store32(destination, uint32_t(value));
    }
    else if (type == ids.mUint64)
    {
        const char* end = nullptr;
        uint64_t value;
        const char* start = text;
        if (text[0] == '0' && text[1] == 'x')
        {
            start = text + 2;
            value = Zo::StdC::StrtoU64(start, &end, 16);
        }
        else
            value = uint64_t(Zo::StdC::StrtoI64(start, &end, 10));
        // start lies behind the prefix, so a bare "0x" also counts as no number and keeps the old
        // value.
        if (end != start)
            std::memcpy(destination, &value, 8);
    }
    else if (type == ids.mFloat)
    {
        const float value = float(Zo::StdC::Atof(text));
        std::memcpy(destination, &value, 4);
    }
    else if (type == ids.mBool)
        *static_cast<uint8_t*>(destination) = std::strcmp(text, "true") == 0 ? 1 : 0;
    else if (type == ids.mEnum)
    {
        int32_t value = 0;
        if (!EnumValueOfName(text, field.mEnumValues, field.mEnumCount, &value))
        {
            // A value the table has no name for may be written as its decimal number.
            const char* end = nullptr;
            const int64_t number = Zo::StdC::StrtoI64(text, &end, 10);
            // The whole text has to be a number within int32 range: "7" gives 7, while "7a" and
            // "3000000000" give 0.
            const bool whole = end != text && end && *end == '\0' && number >= INT32_MIN && number <= INT32_MAX;
            value = whole ? int32_t(number) : 0;
        }
        std::memcpy(destination, &value, 4);
    }
    else if (type == ids.mVector2 || type == ids.mVector3 || type == ids.mVector4)
    {
        const int components = type == ids.mVector2 ? 2 : type == ids.mVector3 ? 3 : 4;
        float values[4];
        const int read = ReadFloats(text, values, components);
        // Copies only what was read: "1 2" for a cOVVector3 writes 8 bytes and leaves z alone.
        std::memcpy(destination, values, sizeof(float) * size_t(read));
    }
    else if (type == ids.mQuaternion)
        ParseQuaternion(text, destination);
    else if (type == ids.mChar)
        WriteFixedText(static_cast<char*>(destination), field.mCount, ReadFixedText(text, field.mCount));
    else if (type == ids.mAsset)
    {
        cAsset* asset = nullptr;
        if (text[0] && std::strcmp(text, "[null]") != 0)
        {
            asset = AssetCatalog::BindAssetName(text);
            if (asset)
                asset->mCreator = kAssetCreatorDataText;
        }
        // The field holds a 32-bit slot and not a pointer. It is stored for a null asset too, so
        // an empty text clears an earlier reference.
        Store32(destination, AssetCatalog::SlotOf(asset));
    }
}

} // namespace OV
