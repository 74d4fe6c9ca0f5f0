/*
 * Converts property values to text, maps type codes to names and back, and builds default and
 * typed values. ValueToText copies a scalar's bytes into a zeroed buffer and passes them to
 * ScalarToText, which picks the printer for the type; arrays take the same route element by
 * element, apart from strings, texts and boxes. GetValueElementSize is the shared size table:
 * ValueToText uses it to limit reads, MakeDefaultValue to refuse codes without a default.
 * SetInline is the common store behind most setters and keeps a value's type lock.
 */
#include "app/kernel/ValueText.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyValues.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/IResourceManager.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

struct TypeName
{
    uint16_t mCode;
    const char* mName;
};

// The codes have gaps (4, 20 to 31, 35 to 47). These names are for display: some, such as "int8"
// or "matrix4", are not accepted by TypeCodeFromName, whose own list also has plurals.
constexpr TypeName kTypeNames[] = {
    {0, "unknown"},     {1, "bool"},         {2, "char8"},      {3, "char16"},   {5, "int8"},
    {6, "uint8"},       {7, "int16"},        {8, "uint16"},     {9, "int32"},    {10, "uint32"},
    {11, "int64"},      {12, "uint64"},      {13, "float"},     {14, "double"},  {15, "void*"},
    {16, "void"},       {17, "IUnknownRC"},  {18, "string8"},   {19, "string16"}, {32, "key"},
    {33, "flags"},      {34, "text"},        {48, "vector2"},   {49, "vector3"}, {50, "colorRGB"},
    {51, "vector4"},    {52, "colorRGBA"},   {53, "matrix2"},   {54, "matrix3"}, {55, "matrix4"},
    {56, "transform"},  {57, "bbox"},
};

constexpr uint32_t kTextValueSize = 8; // table id, string id

// Formats into a fixed buffer and appends the result. snprintf returns the length it wanted, so a
// text of 600 characters is cut to the 511 that fit before the terminator; a negative return (a
// failed conversion) appends nothing.
template <typename... Args>
void Append(std::string& out, const char* format, Args... args)
{
    char buffer[512];
    // The C library's conversions ("%g" keeps six significant digits); the numeric locale is
    // never changed, so the decimal point is always ".".
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    if (length > 0)
        out.append(buffer, size_t(length) < sizeof buffer ? size_t(length) : sizeof buffer - 1);
}

float Float(const unsigned char* data, size_t index)
{
    float f;
    std::memcpy(&f, data + index * 4, 4);
    return f;
}

uint32_t Word(const unsigned char* data, size_t index)
{
    uint32_t w;
    std::memcpy(&w, data + index * 4, 4);
    return w;
}

void AppendKey(std::string& out, const unsigned char* data)
{
    const Zo::ResourceKey key{Word(data, 0), Word(data, 1), Word(data, 2)};
    std::u16string name;
    if (IResourceManager* manager = GetResourceManagerView())
        manager->GetKeyName(key, name);
    else
        ResourceKeyToWideString(key, name);
    out += ConvertToString8FromString16(name);
}

void AppendText(std::string& out, const unsigned char* data)
{
    cLocalizedAssetString text;
    text.SetFromPair({Word(data, 0), Word(data, 1)});
    out += ConvertToString8(text.GetText());
}

void AppendFloats(std::string& out, const unsigned char* data, size_t count)
{
    out += '(';
    for (size_t i = 0; i < count; ++i)
        Append(out, i ? ", %g" : "%g", double(Float(data, i)));
    out += ')';
}

// data must hold a whole Transform, because all of its bytes are copied. The rotation matrix is
// turned into three Euler angles, so the text shows position, scale and angles, the order in which
// ParseTransform reads them.
void AppendTransform(std::string& out, const unsigned char* data)
{
    Transform t;
    std::memcpy(&t, data, sizeof t);
    float angles[3];
    RotationToEulerAngles(angles, t.mRotation.m);
    Append(out, "((%g, %g, %g) %g (%g, %g, %g))", double(t.mPosition[0]), double(t.mPosition[1]),
           double(t.mPosition[2]), double(t.mScale), double(angles[0]), double(angles[1]), double(angles[2]));
}

void AppendBox(std::string& out, const unsigned char* data)
{
    AppendFloats(out, data, 3);
    out += ' ';
    AppendFloats(out, data + 12, 3);
}

// The bytes of a scalar of the type, or null when the value's payload is of another type.
const unsigned char* Payload(const ZoVariant& value) { return static_cast<const unsigned char*>(value.GetDataPtr()); }

// Some cases assign out and others append to it, so callers pass an empty string. p must offer the
// full payload of the type, for example 12 bytes for flags; ValueToText sees to that with a zeroed
// copy. Types without a case, such as the matrices, leave out empty.
void ScalarToText(uint16_t type, const unsigned char* p, std::string& out)
{
    switch (type)
    {
    case kVariantTypeUnknown: out = "unknown"; return;
    case kVariantTypeBool: out = p[0] ? "true" : "false"; return;
    case kVariantTypeChar8: out.assign(1, char(p[0])); return;
    case kVariantTypeChar16: {
        char16_t c;
        std::memcpy(&c, p, 2);
        out = ConvertToString8(&c, 1);
        return;
    }
    case kVariantTypeInt8: Append(out, "%d", int(int8_t(p[0]))); return;
    case kVariantTypeUInt8: Append(out, "%d", int(p[0])); return;
    case kVariantTypeInt16:
    case kVariantTypeUInt16: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        Append(out, "%d", type == kVariantTypeInt16 ? int(int16_t(v)) : int(v));
        return;
    }
    case kVariantTypeInt32:
    case kVariantTypeUInt32: Append(out, "%d", int32_t(Word(p, 0))); return;
    case kVariantTypeInt64:
    case kVariantTypeUInt64: {
        uint64_t v;
        std::memcpy(&v, p, 8);
        out = type == kVariantTypeInt64 ? std::to_string(int64_t(v)) : std::to_string(v);
        return;
    }
    case kVariantTypeFloat: Append(out, "%g", double(Float(p, 0))); return;
    case kVariantTypeDouble: {
        double v;
        std::memcpy(&v, p, 8);
        Append(out, "%g", v);
        return;
    }
    case kVariantTypeVoidPtr:
    case kVariantTypeVoid:
    case kVariantTypeIUnknownRC: out = "void"; return;
    case kVariantTypeKey: AppendKey(out, p); return;
    case kVariantTypeFlags:
        // Lists the numbers of the set bits across three 32-bit words, each followed by a space:
        // the words 5, 2, 0 give "0 2 33 ", as bit 1 of the second word is 32 + 1.
        for (uint32_t n = 0; n < 96; ++n)
            if (Word(p, n / 32) & (1u << (n % 32)))
                Append(out, "%d ", int(n));
        return;
    case kVariantTypeText: AppendText(out, p); return;
    case kVariantTypeVector2: AppendFloats(out, p, 2); return;
    case kVariantTypeVector3:
    case kVariantTypeColorRGB: AppendFloats(out, p, 3); return;
    case kVariantTypeVector4:
    case kVariantTypeColorRGBA: AppendFloats(out, p, 4); return;
    case kVariantTypeTransform: AppendTransform(out, p); return;
    case kVariantTypeBBox: AppendBox(out, p); return;
    default: return;
    }
}

// The default payload of a scalar type (all zero unless listed).
const void* ScalarDefault(uint16_t type)
{
    static const float kOnes[4] = {1, 1, 1, 1};
    static const uint32_t kNoKey[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    static const Transform kIdentity;
    // The low corner lies above the high one, so the box holds no point, and growing it by a first
    // point with min and max lands on exactly that point.
    static const float kEmptyBox[6] = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
    switch (type)
    {
    case kVariantTypeColorRGB:
    case kVariantTypeColorRGBA: return kOnes;
    case kVariantTypeKey:
    case kVariantTypeText: return kNoKey;
    case kVariantTypeTransform: return &kIdentity;
    case kVariantTypeBBox: return kEmptyBox;
    default: return nullptr;
    }
}

} // namespace

// These sizes must agree with what ParseElement writes, as they also space the elements of parsed
// arrays. Types such as int64 and double give 0 although ScalarToText can print them, which is why
// ValueToText has a fallback size.
uint32_t GetValueElementSize(uint16_t type)
{
    switch (type)
    {
    case kVariantTypeBool: return 1;
    case kVariantTypeInt32:
    case kVariantTypeUInt32:
    case kVariantTypeFloat: return 4;
    case kVariantTypeString8: return sizeof(std::string);
    case kVariantTypeString16: return sizeof(std::u16string);
    case kVariantTypeKey:
    case kVariantTypeFlags:
    case kVariantTypeVector3:
    case kVariantTypeColorRGB: return 12;
    case kVariantTypeText:
    case kVariantTypeVector2: return 8;
    case kVariantTypeVector4:
    case kVariantTypeColorRGBA: return 16;
    case kVariantTypeTransform: return sizeof(Transform);
    case kVariantTypeBBox: return 24;
    default: return 0;
    }
}

namespace {

// Frees what the value owns, then stores size bytes (zero-padded to the whole inline payload
// when they fit there) under type.
void SetInline(ZoVariant& value, uint16_t type, const void* data, uint32_t size)
{
    if (value.GetFlags() & kVariantFlagOwned)
        value.Clear(true);
    const uint16_t locked = value.GetFlags() & kVariantFlagTypeLocked;
    // A value locked to another type skips the padding below: Assign gets the bytes with their own
    // type and size, so the conversion sees just the real data.
    if (locked && value.GetType() != type)
    {
        value.Assign(type, 0, data, size, 1);
        return;
    }
    // Assign then gets the whole inline size, so the bytes after a 12-byte vector3 are zero and
    // not left over from an earlier value. A payload too big for this buffer goes in with its own
    // pointer and size.
    unsigned char payload[kVariantInlineSize] = {};
    if (size <= sizeof payload)
    {
        std::memcpy(payload, data, size);
        data = payload;
        size = sizeof payload;
    }
    // Zeroing the flags takes the lock off for the store; the bit saved above is put back once the
    // new type is in place.
    value.SetFlags(0);
    value.Clear(true);
    value.Assign(type, 0, data, size, 1);
    value.SetFlags(uint16_t(value.GetFlags() | locked));
}

} // namespace

// Compares the whole code, so one with the array bit, such as 0x80000009, finds no entry and gives
// null.
const char* GetTypeCodeName(uint32_t type)
{
    for (const TypeName& entry : kTypeNames)
        if (entry.mCode == type)
            return entry.mName;
    return nullptr;
}

// The element name comes from GetTypeCodeName and the array flag only adds a suffix: an array of
// type 13 reads "float array", not the "floats" that TypeCodeFromName accepts.
void GetValueTypeName(const ZoVariant& value, std::string& out)
{
    if (const char* name = GetTypeCodeName(value.GetType()))
        out = name;
    if (value.GetFlags() & kVariantFlagArray)
        out += " array";
}

// Plural codes are bit 31 plus the element code: "ints" is 0x80000009, which is 9 with the bit
// set. The table holds signed numbers, hence the casts in it and the cast back on return. "flags"
// has no plural, in line with MakeDefaultValue, which refuses an array of flags.
uint32_t TypeCodeFromName(const char* name)
{
    // Searched in this order; the first name that matches (any ASCII case) wins.
    static const LineScript::EnumEntry kNames[] = {
        {"bool", 1},
        {"bools", int32_t(0x80000001u)},
        {"int", 9},
        {"int32", 9},
        {"ints", int32_t(0x80000009u)},
        {"int32s", int32_t(0x80000009u)},
        {"uint", 10},
        {"uint32", 10},
        {"uints", int32_t(0x8000000Au)},
        {"uint32s", int32_t(0x8000000Au)},
        {"float", 13},
        {"floats", int32_t(0x8000000Du)},
        {"string", 18},
        {"string8", 18},
        {"strings", int32_t(0x80000012u)},
        {"string8s", int32_t(0x80000012u)},
        {"string16", 19},
        {"string16s", int32_t(0x80000013u)},
        {"key", 32},
        {"keys", int32_t(0x80000020u)},
        {"flags", 33},
        {"text", 34},
        {"texts", int32_t(0x80000022u)},
        {"vector2", 48},
        {"vector2s", int32_t(0x80000030u)},
        {"vector3", 49},
        {"vector3s", int32_t(0x80000031u)},
        {"vector4", 51},
        {"vector4s", int32_t(0x80000033u)},
        {"color", 50},
        {"colorRGB", 50},
        {"colors", int32_t(0x80000032u)},
        {"colorRGBs", int32_t(0x80000032u)},
        {"colorRGBA", 52},
        {"colorRGBAs", int32_t(0x80000034u)},
        {"transform", 56},
        {"transforms", int32_t(0x80000038u)},
        {"bbox", 57},
        {"bboxes", int32_t(0x80000039u)},
        {nullptr, 0},
    };
    static_assert(sizeof kNames / sizeof kNames[0] == 40);
    return uint32_t(LineScript::EnumLookup(name, kNames));
}

// A scalar gives its bare text. An array gives each element on a new line indented by three
// spaces, then "end": the ints 1 and 2 become "\n   1\n   2\nend", and an empty array just
// "\nend".
void ValueToText(const ZoVariant& value, std::string& out)
{
    out.clear();
    const uint16_t type = value.GetType();
    const unsigned char* data = Payload(value);
    if (!(value.GetFlags() & kVariantFlagArray))
    {
        // Strings are objects and not plain bytes, so they are read through their own type here
        // and never reach the byte copy below.
        if (type == kVariantTypeString8 || type == kVariantTypeString16)
        {
            std::string text;
            if (type == kVariantTypeString8)
                text = *static_cast<const std::string*>(value.GetDataPtr());
            else
                text = ConvertToString8FromString16(*static_cast<const std::u16string*>(value.GetDataPtr()));
            out = "\"" + text + "\"";
            return;
        }
        if (type == kVariantTypeUnknown || !data)
        {
            out = type == kVariantTypeUnknown ? "unknown" : "";
            return;
        }
        // Types missing from the size table get 16 bytes, enough for the 8-byte int64 and double.
        // The copy below takes the smallest of this, what the value holds and the buffer: a
        // vector3 held in 8 bytes prints its third number as 0.
        const uint32_t size = GetValueElementSize(type) ? GetValueElementSize(type) : 16;
        // Inline payloads and held blocks both start with the value's bytes; a held block
        // shorter than the type's payload reads as zero past its end.
        unsigned char bytes[sizeof(Transform)] = {};
        const uint32_t have = value.GetElementSize() ? value.GetElementSize() : kVariantInlineSize;
        std::memcpy(bytes, data, std::min<uint32_t>({size, have, uint32_t(sizeof bytes)}));
        ScalarToText(type, bytes, out);
        return;
    }

    const uint32_t count = value.GetCount();
    const uint32_t stride = value.GetElementSize();
    const uint32_t need = type == kVariantTypeString8 || type == kVariantTypeString16 ? 0 : GetValueElementSize(type);
    switch (type)
    {
    case kVariantTypeBool:
    case kVariantTypeInt32:
    case kVariantTypeUInt32:
    case kVariantTypeFloat:
    case kVariantTypeString8:
    case kVariantTypeString16:
    case kVariantTypeKey:
    case kVariantTypeText:
    case kVariantTypeVector2:
    case kVariantTypeVector3:
    case kVariantTypeColorRGB:
    case kVariantTypeVector4:
    case kVariantTypeColorRGBA:
    case kVariantTypeTransform:
    case kVariantTypeBBox: break;
    default: return;
    }
    if (count && (!data || stride < need))
        return; // elements narrower than their type cannot be read
    for (uint32_t i = 0; i < count; ++i)
    {
        const unsigned char* e = data + size_t(i) * stride;
        std::string item;
        // The cases that continue write their own line and skip the shared tail: strings must be
        // read as objects, texts are quoted here although a lone text is not, and a box gets an
        // outer pair of brackets, as in "((0, 0, 0) (1, 1, 1)) ".
        switch (type)
        {
        case kVariantTypeString8:
            out += "\n   \"" + *reinterpret_cast<const std::string*>(e) + "\"";
            continue;
        case kVariantTypeString16:
            out += "\n   \"" + ConvertToString8FromString16(*reinterpret_cast<const std::u16string*>(e)) + "\"";
            continue;
        case kVariantTypeText:
            AppendText(item, e);
            out += "\n   \"" + item + "\"";
            continue;
        case kVariantTypeBBox:
            out += "\n   (";
            AppendBox(out, e);
            out += ") ";
            continue;
        default: break;
        }
        {
            unsigned char bytes[sizeof(Transform)] = {};
            std::memcpy(bytes, e, std::min<size_t>(need, sizeof bytes));
            ScalarToText(type, bytes, item);
        }
        out += "\n   " + item;
        if (type >= kVariantTypeVector2)
            out += ' ';
    }
    out += "\nend";
}

bool MakeDefaultValue(uint32_t type, ZoVariant& value)
{
    const bool array = (type & kArrayTypeBit) != 0;
    const uint16_t element = uint16_t(type & ~kArrayTypeBit);
    // Tested on the full code, because the cut to 16 bits would let 0x10009 pass as 9, an int32.
    if ((type & ~kArrayTypeBit) > 0xFFFF)
        return false;
    const uint32_t size = GetValueElementSize(element);
    const bool known = size != 0 && (element != kVariantTypeFlags || !array);
    if (!known)
        return false;
    if (array)
    {
        value.Clear(true);
        value.Assign(element, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, nullptr, size, 0);
        return true;
    }
    if (element == kVariantTypeString8)
    {
        const std::string empty;
        value.SetString8(&empty);
        return true;
    }
    if (element == kVariantTypeString16)
    {
        const std::u16string empty;
        value.SetString16(&empty);
        return true;
    }
    static const unsigned char kZero[sizeof(Transform)] = {};
    const void* data = ScalarDefault(element);
    SetInline(value, element, data ? data : kZero, size);
    return true;
}

void SetFlagsValue(ZoVariant& value, const uint32_t (&flags)[3]) { SetInline(value, kVariantTypeFlags, flags, 12); }
void SetVector2Value(ZoVariant& value, const float (&v)[2]) { SetInline(value, kVariantTypeVector2, v, 8); }
void SetVector3Value(ZoVariant& value, const float (&v)[3]) { SetInline(value, kVariantTypeVector3, v, 12); }
void SetColorRGBValue(ZoVariant& value, const float (&v)[3]) { SetInline(value, kVariantTypeColorRGB, v, 12); }
void SetVector4Value(ZoVariant& value, const float (&v)[4]) { SetInline(value, kVariantTypeVector4, v, 16); }
void SetColorRGBAValue(ZoVariant& value, const float (&v)[4]) { SetInline(value, kVariantTypeColorRGBA, v, 16); }

void SetTransformValue(ZoVariant& value, const Transform& transform)
{
    if (value.GetFlags() & kVariantFlagOwned)
        value.Clear(true);
    value.Assign(kVariantTypeTransform, 0, &transform, sizeof(Transform), 1);
}

// Hands Assign just the 8 bytes of the two ids, whereas SetTextValue goes through SetInline, which
// pads them with zeros unless the value is locked to another type.
void SetTextDataValue(ZoVariant& value, uint32_t tableId, uint32_t stringId)
{
    if (value.GetFlags() & kVariantFlagOwned)
        value.Clear(true);
    const uint32_t ids[2] = {tableId, stringId};
    value.Assign(kVariantTypeText, 0, ids, kTextValueSize, 1);
}

void SetTextValue(ZoVariant& value, uint32_t tableId, uint32_t stringId)
{
    const uint32_t ids[2] = {tableId, stringId};
    SetInline(value, kVariantTypeText, ids, kTextValueSize);
}
