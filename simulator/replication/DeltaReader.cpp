/*
 * Decodes a record delta from a byte buffer and writes the changed fields into the record its type
 * descriptor describes. Types with up to 16 fields send a bit mask followed by the values; larger
 * ones send pairs of index and value, ended by 0xFF. ReadRecordDelta checks the bytes left and
 * moves the position, while ApplyField decides how a value is stored. Fields are applied as they
 * are read, so a false result can leave the record partly updated.
 */
#include "simulator/replication/DeltaReader.h"

#include "data/descriptors/TypeRegistry.h"
#include "simulator/replication/IReplicatedAssets.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <cstring>

namespace OV {

namespace {

constexpr uint32_t kAssetTypeId = 0x9c617503u; // "asset"
constexpr uint32_t kBoolTypeId = 0x68fe5f59u;  // "bool"
constexpr uint32_t kMaskFormLimit = 16;
constexpr uint32_t kOneByteMaskLimit = 8;
constexpr uint8_t kListEnd = 0xFF;

// The field's own hook runs before the caller's, and either one ends the work by returning true. A
// field that is skipped still has its bytes passed over by the caller, so the next value is read
// from the right place.
void ApplyField(void* record, const FieldDescriptor& field, const uint8_t* source, FieldOnReceiveFn callerHook,
                IReplicatedAssets* assets)
{
    if (!FieldMayBeReceived(field))
        return;
    auto* destination = static_cast<uint8_t*>(record) + field.mOffset;
    if (field.mOnReceive && field.mOnReceive(record, field, destination, source))
        return;
    if (callerHook && callerHook(record, field, destination, source))
        return;
    if (IsAssetField(field))
    {
        for (uint32_t i = 0; i < field.mCount; ++i)
        {
            const uint32_t id = Zo::IO::LoadLittle32(source + 4 * i);
            // The wire carries asset ids, the record holds local slots; an id of 0 or a null
            // assets pointer gives slot 0.
            const uint32_t slot = id != 0 && assets ? assets->EntrySlotOfId(id) : 0;
            std::memcpy(destination + 4 * i, &slot, 4);
        }
        return;
    }
    if (field.mTypeId == kBoolTypeId && field.mElementSize == 1)
    {
        // A bool holds 0 or 1 only: any other byte from the wire means true.
        for (uint32_t i = 0; i < field.mCount; ++i)
            destination[i] = source[i] != 0 ? 1 : 0;
        return;
    }
    std::memcpy(destination, source, FieldWireSize(field));
}

} // namespace

bool IsAssetField(const FieldDescriptor& field) { return field.mTypeId == kAssetTypeId; }

size_t FieldWireSize(const FieldDescriptor& field)
{
    // An asset takes 4 bytes per element whatever its mElementSize, so three assets take 12.
    const size_t element = IsAssetField(field) ? 4 : field.mElementSize;
    return static_cast<size_t>(field.mCount) * element;
}

bool ReadRecordDelta(void* record, cDeltaReadContext& context, const TypeDescriptor& type,
                     FieldOnReceiveFn callerHook, IReplicatedAssets* assets)
{
    const uint32_t n = type.mFieldCount;
    if (n <= kMaskFormLimit)
    {
        const size_t maskBytes = n <= kOneByteMaskLimit ? 1 : 2;
        if (context.Remaining() < maskBytes)
            return false;
        const uint8_t* at = context.mData + context.mPosition;
        // The low byte comes first: with 9 fields, the bytes 0x05 0x01 give 0x0105, which selects
        // fields 0, 2 and 8.
        const uint32_t mask = maskBytes == 1 ? at[0] : static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8;
        context.mPosition += maskBytes;
        for (uint32_t i = 0; i < n; ++i)
        {
            if (!(mask & (1u << i)))
                continue;
            const FieldDescriptor& field = type.mFields[i];
            const size_t size = FieldWireSize(field);
            if (context.Remaining() < size)
                return false;
            ApplyField(record, field, context.mData + context.mPosition, callerHook, assets);
            context.mPosition += size;
        }
        return true;
    }
    for (;;)
    {
        if (context.Remaining() < 1)
            return false; // no index and no terminator
        const uint8_t index = context.mData[context.mPosition];
        if (index == kListEnd)
            break;
        if (index >= n)
            return false;
        const FieldDescriptor& field = type.mFields[index];
        // At least one byte remains here, so the subtraction below cannot wrap. A 4-byte value
        // needs 6 bytes: index, value and one more.
        const size_t size = FieldWireSize(field);
        // The value plus the next index or the terminator.
        if (context.Remaining() - 1 < size + 1)
            return false;
        ApplyField(record, field, context.mData + context.mPosition + 1, callerHook, assets);
        context.mPosition += size + 1;
    }
    context.mPosition += 1; // the terminator
    return true;
}

} // namespace OV
