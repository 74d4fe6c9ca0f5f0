/*
 * Decides which fields of a record are due, measures them and writes them in mask or list form.
 * BuildRecordDelta fills a RecordDelta with field indexes and value hashes, and WriteRecordDelta
 * later takes the values from the record itself, so the record must not change in between. The
 * caller's hash array links one message to the next: the build compares with it, and a complete
 * write updates it. The delta has to be initialised and its flags set before it is built.
 */
#include "simulator/replication/RecordDelta.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "simulator/replication/DeltaReader.h"
#include "simulator/replication/IReplicatedAssets.h"

#include <cstring>

namespace OV {

namespace {

constexpr uint32_t kMaskFormLimit = 16;
constexpr uint32_t kOneByteMaskLimit = 8;
// Ends the list form, so 255 can never be a field index there; the field loops stop below it.
constexpr uint8_t kListEnd = 0xFF;

bool Replicated(const FieldDescriptor& field) { return field.mKind != kFieldKindLocal; }

const uint8_t* FieldAddress(const void* record, const FieldDescriptor& field)
{
    return static_cast<const uint8_t*>(record) + field.mOffset;
}

bool WriteMask(cDeltaWriteBuffer& out, uint32_t fieldCount, uint32_t mask)
{
    // Low byte first: fields 0 and 9 of a ten-field type make 0x0201, sent as 01 02.
    const uint8_t bytes[2] = {static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8)};
    return out.Write(bytes, fieldCount <= kOneByteMaskLimit ? 1 : 2);
}

bool WriteValue(cDeltaWriteBuffer& out, const void* record, const FieldDescriptor& field, IReplicatedAssets* assets)
{
    const uint8_t* at = FieldAddress(record, field);
    if (!IsAssetField(field))
        return out.Write(at, FieldWireSize(field));
    for (uint32_t i = 0; i < field.mCount; ++i)
    {
        uint32_t slot;
        std::memcpy(&slot, at + 4 * i, 4);
        // A missing catalog still writes four zero bytes per element, which keeps the value at the
        // size FieldWireSize counted.
        const uint32_t id = slot != 0 && assets ? assets->IdOfEntrySlot(slot) : 0;
        const uint8_t bytes[4] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                                  static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24)};
        if (!out.Write(bytes, 4))
            return false;
    }
    return true;
}

} // namespace

bool cDeltaWriteBuffer::Write(const void* bytes, size_t size)
{
    // Compares with the room left, since mSize + size could wrap. A refused write adds nothing,
    // but earlier writes stay in the buffer.
    if (size > mCapacity - mSize)
        return false;
    if (size)
        std::memcpy(mData + mSize, bytes, size);
    mSize += size;
    return true;
}

void RecordDelta::Init()
{
    mFlags = 0;
    mValueBytes = 0;
    mChangedMask = 0;
    mFieldCount = 0;
    mEntryCount = 0;
    mOverflow.clear();
}

// Entries fill the inline array first; entry k from kInlineEntries on sits at mOverflow[k -
// kInlineEntries]. Indexes should be appended in ascending order, because the mask form's values
// are read back in index order.
void RecordDelta::Append(uint8_t index, uint32_t hash)
{
    if (mEntryCount < kInlineEntries)
        mInline[mEntryCount] = {index, hash};
    else
        mOverflow.push_back({index, hash});
    ++mEntryCount;
}

size_t RecordDelta::GetMessageSize() const
{
    // The same test makes WriteRecordDelta write nothing, so size and body agree.
    if (mValueBytes == 0 && !(mFlags & kFlagWriteWhenEmpty))
        return 0;
    if (mFieldCount <= kOneByteMaskLimit)
        return mValueBytes + 1;
    if (mFieldCount <= kMaskFormLimit)
        return mValueBytes + 2;
    // One index byte per entry plus the end byte: two 4-byte fields of a 22-field type take 8 + 2
    // + 1 = 11.
    return mValueBytes + mEntryCount + 1;
}

uint32_t FieldValueHash(const void* record, const FieldDescriptor& field)
{
    const size_t size = static_cast<size_t>(field.mCount) * field.mElementSize;
    const uint8_t* at = FieldAddress(record, field);
    // Values of these sizes are their own hash, so two different ones never compare equal: bytes
    // 34 12 give 0x1234.
    if (size == 1 || size == 2 || size == 4)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= static_cast<uint32_t>(at[i]) << (8 * i);
        return value;
    }
    return Zo::StdC::FNV1Hash(at, size);
}

void BuildRecordDelta(const void* record, const uint32_t* sentHashes, const TypeDescriptor& type,
                      uint32_t tickPeriodMask, RecordDelta& delta)
{
    delta.mValueBytes = 0;
    delta.mFieldCount = type.mFieldCount;
    for (uint32_t i = 0; i < type.mFieldCount && i < kListEnd; ++i)
    {
        const FieldDescriptor& field = type.mFields[i];
        if (!Replicated(field))
            continue;
        // Kind 2 is due when bit 2 of the period mask is set. The limit of 32 keeps the shift
        // defined; higher kinds need the all-fields flag or a send test.
        bool due = (delta.mFlags & RecordDelta::kFlagAllFields) ||
                   (field.mKind < 32 && (tickPeriodMask & (1u << field.mKind)));
        // A send test replaces the answer above rather than narrowing it: it can send a field
        // outside its period or hold one back despite kFlagAllFields.
        if (field.mShouldSend && !(delta.mFlags & RecordDelta::kFlagIgnoreSendTests))
            due = field.mShouldSend(record, field, FieldAddress(record, field));
        if (!due)
            continue;
        // Without sent hashes the entry keeps hash 0, so such a delta is to be written with null
        // sentHashes too, or the zeros would be noted as sent values.
        uint32_t hash = 0;
        if (sentHashes)
        {
            hash = FieldValueHash(record, field);
            if (hash == sentHashes[i])
                continue;
        }
        delta.mValueBytes += static_cast<uint32_t>(FieldWireSize(field));
        delta.Append(static_cast<uint8_t>(i), hash);
        // The mask is only written for types of up to 16 fields; the test keeps the shift defined
        // for longer ones.
        if (i < 32)
            delta.mChangedMask |= 1u << i;
    }
}

bool WriteRecordDelta(const void* record, uint32_t* sentHashes, const TypeDescriptor& type, cDeltaWriteBuffer& out,
                      const RecordDelta* delta, IReplicatedAssets* assets)
{
    const uint32_t n = type.mFieldCount;
    const bool maskForm = n <= kMaskFormLimit;
    // The whole-record form returns from this block, so it never touches sentHashes.
    if (!delta)
    {
        if (maskForm)
        {
            uint32_t mask = 0;
            for (uint32_t i = 0; i < n; ++i)
                if (Replicated(type.mFields[i]))
                    mask |= 1u << i;
            if (!WriteMask(out, n, mask))
                return false;
        }
        for (uint32_t i = 0; i < n && i < kListEnd; ++i)
        {
            if (!Replicated(type.mFields[i]))
                continue;
            if (!maskForm && !out.WriteByte(static_cast<uint8_t>(i)))
                return false;
            if (!WriteValue(out, record, type.mFields[i], assets))
                return false;
        }
        return maskForm || out.WriteByte(kListEnd);
    }
    // Nothing to send counts as success, with the buffer and the hashes left alone.
    if (delta->mValueBytes == 0 && !(delta->mFlags & RecordDelta::kFlagWriteWhenEmpty))
        return true;
    // The mask comes from mChangedMask but the values from the entries, so both must name the same
    // fields.
    if (maskForm && !WriteMask(out, n, delta->mChangedMask))
        return false;
    for (uint32_t e = 0; e < delta->EntryCount(); ++e)
    {
        const RecordDelta::Entry& entry = delta->EntryAt(e);
        // Guards the field table against a delta built for a longer type.
        if (entry.mIndex >= n)
            return false;
        if (!maskForm && !out.WriteByte(entry.mIndex))
            return false;
        if (!WriteValue(out, record, type.mFields[entry.mIndex], assets))
            return false;
    }
    if (!maskForm && !out.WriteByte(kListEnd))
        return false;
    // Only a body written whole counts as sent.
    if (sentHashes)
        for (uint32_t e = 0; e < delta->EntryCount(); ++e)
            sentHashes[delta->EntryAt(e).mIndex] = delta->EntryAt(e).mHash;
    return true;
}

} // namespace OV
