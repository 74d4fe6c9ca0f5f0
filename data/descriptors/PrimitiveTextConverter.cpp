/*
 * Converts primitive field values to and from text and registers the converters by type. Writers
 * produce a terminated text and hand it to CopyOut, which alone decides whether it fits. Readers
 * parse into a local value and copy its bytes to the field, except for the bool, which is written
 * directly. RegisterPrimitiveTypeParsers must run before a lookup in the registry's map can find
 * these converters.
 */
#include "data/descriptors/PrimitiveTextConverter.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tArenaPointer.h"

#include <cstring>

namespace OV {

namespace {

// The length leaves out the terminator, but the copy includes it, so text must be terminated.
// "true" has length 4 and needs a capacity of at least 5.
bool CopyOut(char* output, size_t capacity, const char* text, size_t length)
{
    if (!output || length >= capacity)
        return false;
    std::memcpy(output, text, length + 1);
    return true;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads one float as scanf's %f would match it: true and the value when a number is there.
bool ReadFloat(const char*& p, float& out)
{
    // The caller's position and value change only on success, which lets Vector2TextConverter keep
    // a component that is not there.
    const char* start = p;
    while (IsSpace(*start))
        ++start;
    const char* end = nullptr;
    const double v = Zo::StdC::Atof(start, &end);
    // A result of 0 does not tell whether a number was read, so the consumed characters must
    // contain a digit.
    bool digit = false;
    for (const char* c = start; c < end; ++c)
        if (*c >= '0' && *c <= '9') {
            digit = true;
            break;
        }
    if (!digit)
        return false;
    out = float(v);
    p = end;
    return true;
}

} // namespace

// Unsigned fields go through int32_t too: 4294967295 is written as "-1", which FromText turns back
// into the same bits.
bool IntegerTextConverter::ToText(char* output, size_t capacity, const void* value) const
{
    int32_t v;
    std::memcpy(&v, value, sizeof v);
    char buffer[128];
    Zo::StdC::I32toa(v, buffer, 10);
    return CopyOut(output, capacity, buffer, std::strlen(buffer));
}

bool IntegerTextConverter::FromText(void* value, const char* text) const
{
    // Clamping happens in 64 bits, before narrowing: "3000000000" becomes 2147483647 for a signed
    // field and stays whole for an unsigned one.
    int64_t v = text ? Zo::StdC::StrtoI64(text, nullptr, 10) : 0;
    if (v < mMin)
        v = mMin;
    if (v > mMax)
        v = mMax;
    const uint32_t bits = uint32_t(uint64_t(v));
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

bool FloatTextConverter::ToText(char* output, size_t capacity, const void* value) const
{
    float v;
    std::memcpy(&v, value, sizeof v);
    char buffer[512];
    const int n = Zo::StdC::Snprintf(buffer, sizeof buffer, "%f", double(v));
    if (n < 0 || size_t(n) >= sizeof buffer)
        return false;
    return CopyOut(output, capacity, buffer, size_t(n));
}

bool FloatTextConverter::FromText(void* value, const char* text) const
{
    const float v = text ? float(Zo::StdC::Atof(text)) : 0.0f;
    std::memcpy(value, &v, sizeof v);
    return true;
}

bool BoolTextConverter::ToText(char* output, size_t capacity, const void* value) const
{
    // Room for "false" and its terminator is required even for "true", so success does not depend
    // on the value.
    if (capacity < 6)
        return false;
    const char* text = *static_cast<const uint8_t*>(value) ? "true" : "false";
    return CopyOut(output, capacity, text, std::strlen(text));
}

bool BoolTextConverter::FromText(void* value, const char* text) const
{
    *static_cast<uint8_t*>(value) = text && Zo::StdC::Stricmp(text, "true") == 0 ? 1 : 0;
    return true;
}

bool TextTextConverter::ToText(char* output, size_t capacity, const void* value) const
{
    tArenaPointer<char> slot;
    std::memcpy(&slot, value, sizeof slot);
    const char* text = slot.Get();
    if (!text)
        text = "";
    return CopyOut(output, capacity, text, std::strlen(text));
}

bool TextTextConverter::FromText(void* value, const char* text) const
{
    // Null text becomes an empty arena text, so after success the slot is never null.
    const uint32_t offset = cRecordArena::Global().NewText(text ? text : "");
    if (!offset)
        return false;
    const tArenaPointer<char> slot(offset);
    std::memcpy(value, &slot, sizeof slot);
    return true;
}

bool Vector2TextConverter::ToText(char* output, size_t capacity, const void* value) const
{
    float v[2];
    std::memcpy(v, value, sizeof v);
    char buffer[1024];
    const int n = Zo::StdC::Snprintf(buffer, sizeof buffer, "%f, %f", double(v[0]), double(v[1]));
    if (n < 0 || size_t(n) >= sizeof buffer)
        return false;
    return CopyOut(output, capacity, buffer, size_t(n));
}

// The old floats are loaded first, so "3" changes only x, "3,4" changes both and ",4" changes
// neither. The comma must directly follow the first number. Null text counts as success and
// changes nothing.
bool Vector2TextConverter::FromText(void* value, const char* text) const
{
    if (!text)
        return true;
    float v[2];
    std::memcpy(v, value, sizeof v);
    const char* p = text;
    if (ReadFloat(p, v[0]) && *p == ',') {
        ++p;
        ReadFloat(p, v[1]);
    }
    std::memcpy(value, v, sizeof v);
    return true;
}

// The map holds plain pointers, so the converters are static to outlive the call. Names of the
// same type share one object.
void cTypeRegistry::RegisterPrimitiveTypeParsers()
{
    static IntegerTextConverter sSigned(INT32_MIN, INT32_MAX);
    // The negative lower bound lets "-1" through to be stored as 0xFFFFFFFF.
    static IntegerTextConverter sUnsigned(INT32_MIN, UINT32_MAX);
    static FloatTextConverter sFloat;
    static BoolTextConverter sBool;
    static TextTextConverter sText;
    static Vector2TextConverter sVector2;
    using Zo::StdC::FNV1HashString8NoCase;
    PrimitiveTextConverterMap& map = Converters();
    map[FNV1HashString8NoCase("int")] = &sSigned;
    map[FNV1HashString8NoCase("int32_t")] = &sSigned;
    map[FNV1HashString8NoCase("unsigned")] = &sUnsigned;
    map[FNV1HashString8NoCase("uint32_t")] = &sUnsigned;
    map[FNV1HashString8NoCase("float")] = &sFloat;
    map[FNV1HashString8NoCase("bool")] = &sBool;
    map[FNV1HashString8NoCase("char*")] = &sText;
    map[FNV1HashString8NoCase("cOVVector2")] = &sVector2;
}

} // namespace OV
