#pragma once
// Reads a record delta sent by the server into a record, field by field, through the record
// type's field table. Two body forms, chosen by the type's field count n:
//   n <= 16: a field mask (1 byte for n <= 8, else 2 bytes little-endian), then the values of
//            the set fields in index order;
//   n > 16:  entries {field index byte, value}, ended by the byte 0xFF.
// A value is the field's bytes as stored (count x element size); an asset field is one 32-bit
// asset id per element. Every read is bounds-checked: a truncated body, an index not below n
// or a missing terminator fails, and the fields applied before the failure stay applied.

#include "data/descriptors/TypeDescriptor.h"

#include <cstddef>
#include <cstdint>

namespace OV {

class IReplicatedAssets;

// A position in a received payload.
struct cDeltaReadContext
{
    const uint8_t* mData = nullptr;
    size_t mSize = 0;
    size_t mPosition = 0;

    size_t Remaining() const { return mPosition < mSize ? mSize - mPosition : 0; }
};

// Reads one delta body at the context's position and advances past what it read. The caller
// hook, when given, may store a value itself (it answers true). Asset ids become entry slots
// through assets; without it every asset field becomes none. A field that must not take bytes
// from the wire (a local one, or one holding pointer slots) has its value skipped.
bool ReadRecordDelta(void* record, cDeltaReadContext& context, const TypeDescriptor& type,
                     FieldOnReceiveFn callerHook = nullptr, IReplicatedAssets* assets = nullptr);

// The bytes field's value takes on the wire.
size_t FieldWireSize(const FieldDescriptor& field);

// True for a field of the asset type word.
bool IsAssetField(const FieldDescriptor& field);

} // namespace OV
