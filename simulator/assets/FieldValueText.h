#pragma once
// The text form of plain field values in asset data, and its parser. By the field's type:
//   int                      decimal, optional white space and sign; no digits gives 0
//   uint32_t, tObjID, guid   "0x" and hexadecimal digits (lower-case x), else unsigned decimal
//                            (a minus negates modulo 2^64, saturating); the low 32 bits
//   uint64_t                 "0x" and hexadecimal digits, else signed decimal; no number: unchanged
//   float                    decimal with optional exponent; no number gives 0
//   bool                     1 exactly for "true"
//   enum                     a name of the field's table, any case; an unknown name gives 0
//   cOVVector2/3/4           numbers apart by white space; components not read keep their value
//   cOVQuaternion            w x y z, or three angles in degrees about X, Y, Z; else unchanged
//   char                     an inline text of count bytes, always terminated
//   asset                    a full asset name, bound as a reference binds it (creator 4); empty
//                            or "[null]" gives no asset
// Other types have no text form and are left unchanged.

namespace OV {

struct FieldDescriptor;

void ParseFieldValueText(const char* text, const FieldDescriptor& field, void* destination);

} // namespace OV
