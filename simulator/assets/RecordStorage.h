#pragma once
// The memory of reflected records made from defaults or read from text: a root block per
// record in the record arena plus arena blocks for texts, array storage and nullable
// sub-records, every one registered in the record block registry for as long as it lives.
// Pointer fields are 32-bit arena slots. Records from binary images are not handled here.
//
// Field storage by kind:
//   plain        the value's bytes (a "char" field is an inline text of count bytes)
//   fixed array  count elements of the field's type
//   record       the embedded record
//   text         "char*": one slot, null or a non-empty text; "Key": the slot plus a 12-byte
//                resource key at the companion offset, always parsed from the text;
//                "cLocalizedAssetString": text slot, key-text slot, key of the key text
//   array        a slot of element storage (capacity the power of two at or above the count)
//                and a 32-bit count at the companion offset
//   nullable     a slot of a separately allocated sub-record, or null
// No operation reports failure: a full arena leaves the field empty.

#include <cstdint>

namespace OV {

struct FieldDescriptor;

enum class eValueKind
{
    kPlain,
    kFixedArray,
    kRecord,
    kText,
    kArray,
    kNullable,
};

eValueKind GetValueKind(const FieldDescriptor& field);

// A new root record of the type with its defaults; null for an unknown type or a full arena.
void* CreateDefaultRecord(uint32_t typeId);
void InitRecordDefaults(void* record, uint32_t typeId);
// A new root record of the type, zeroed and registered, without defaults; null for an unknown
// type or a full arena.
void* NewRootRecord(uint32_t typeId);
// Deep copy, field by field, then the type's loaded hook on the destination.
void CopyRecord(void* destination, const void* source, uint32_t typeId);
void FreeRecordContents(void* record, uint32_t typeId);
// Frees a root record made here and clears the pointer; a pointer that is not a registered
// root record is left alone.
void FreeRecord(void*& record);

// Replaces a text field's text (null or "" empties it). Only a text block of the registry is
// freed: a text slot that points anywhere else (a loaded image's buffer) is simply dropped.
void SetTextField(void* storage, const char* text, const FieldDescriptor& field);
void SetLocalizedTextField(void* storage, const char* text, const char* keyText);

void* EnsureNullableRecord(void* storage, const void* source, const FieldDescriptor& field);
void SetNullableRecord(const void* source, const FieldDescriptor& field, void* storage);
void FreeNullableRecordAt(void* storage);

// Storage for count elements (zeroed, count written); null for 0.
void* AllocateArrayStorage(void* storage, const FieldDescriptor& field, uint32_t count);
// Appends an element copied from source, or with its type's defaults; null when the array's
// field cannot be found from the storage word's address.
void* AppendArrayElement(void* storage, const void* source);
void* GetFixedArrayElement(const FieldDescriptor& field, uint32_t index, void* storage);

// The field record of the text, array or nullable field whose slot lies at address; null
// when the address is in no registered block or in no such field.
const FieldDescriptor* FindOwnerField(const void* address);

// The resolver of asset names for the defaults of "asset" fields: the arena offset of the
// name's catalog entry, 0 for none. Installed by the asset catalog.
using AssetNameResolverFn = uint32_t (*)(const char* fullName);
void SetAssetDefaultResolver(AssetNameResolverFn resolver);
AssetNameResolverFn GetAssetDefaultResolver();


} // namespace OV
