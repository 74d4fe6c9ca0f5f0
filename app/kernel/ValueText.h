#pragma once
// Property values as text: type names, the text form of every type (as property files and
// console commands print them), the default value of each type, and the typed setters whose
// payload is zeroed before the bytes go in (so no stale bytes reach stored forms).
//
// Text values (type 34) hold only their table id and string id; the text comes from the
// string table when it is shown.

#include <cstdint>
#include <string>

class ZoVariant;

// Bit 31 of a type code in property files: an array of that element type.
constexpr uint32_t kArrayTypeBit = 0x80000000u;

// The name of the value's type ("float", "float array", ...); codes without a name leave out
// untouched (an array still gets " array" appended).
void GetValueTypeName(const ZoVariant& value, std::string& out);
// The name of a type code (without " array"); null for codes without a name.
const char* GetTypeCodeName(uint32_t type);
// The code of a type name of property files ("float", "floats", "color", ... in any case);
// plural names set bit 31. Throws the LineScript error "Unknown enum '<name>'" otherwise.
uint32_t TypeCodeFromName(const char* name);

// The text form of the value (out emptied first).
void ValueToText(const ZoVariant& value, std::string& out);

// Bytes of one element of the types that have a default value (strings: the string object;
// text: its two ids); 0 for the others.
uint32_t GetValueElementSize(uint16_t type);

// The default value of the type code (bit 31: an empty array); false, value untouched, for
// codes without one.
bool MakeDefaultValue(uint32_t type, ZoVariant& value);

// Typed setters: free what the value owns, then store the bytes (a value locked to another
// type converts them).
void SetFlagsValue(ZoVariant& value, const uint32_t (&flags)[3]);
void SetVector2Value(ZoVariant& value, const float (&v)[2]);
void SetVector3Value(ZoVariant& value, const float (&v)[3]);
void SetColorRGBValue(ZoVariant& value, const float (&v)[3]);
void SetVector4Value(ZoVariant& value, const float (&v)[4]);
void SetColorRGBAValue(ZoVariant& value, const float (&v)[4]);
// A text value: its table id and string id.
void SetTextValue(ZoVariant& value, uint32_t tableId, uint32_t stringId);
// A transform, and a text value from its two ids: free what the value owns, then always
// store through Assign (a value locked to another type converts the bytes).
class Transform;
void SetTransformValue(ZoVariant& value, const Transform& transform);
void SetTextDataValue(ZoVariant& value, uint32_t tableId, uint32_t stringId);
