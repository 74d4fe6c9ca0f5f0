#pragma once
// Building and writing record deltas, the sending side of DeltaReader.h. A builder picks the
// fields due in a tick (by replication class against the tick period mask, or a field's own
// send test) and, with a sent-hash array, drops those whose value hash equals the one last
// sent; the writer then emits the body in the mask or list form of the type.

#include "data/descriptors/TypeDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV {

class IReplicatedAssets;

// A bounded output buffer: a write either fits whole or leaves the buffer as it was.
class cDeltaWriteBuffer
{
public:
    cDeltaWriteBuffer(uint8_t* data, size_t capacity) : mData(data), mCapacity(capacity) {}

    bool Write(const void* bytes, size_t size);
    bool WriteByte(uint8_t value) { return Write(&value, 1); }
    size_t Size() const { return mSize; }

private:
    uint8_t* mData;
    size_t mCapacity;
    size_t mSize = 0;
};

struct RecordDelta
{
    static constexpr uint32_t kFlagAllFields = 1u << 0;    // every replicated field, whatever its class
    static constexpr uint32_t kFlagIgnoreSendTests = 1u << 1;
    static constexpr uint32_t kFlagWriteWhenEmpty = 1u << 2;
    static constexpr uint32_t kInlineEntries = 64;

    struct Entry
    {
        uint8_t mIndex;
        uint32_t mHash;
    };

    // Flags, value bytes, changed mask and field count 0; no entries.
    void Init();
    // Bytes the delta body needs: 0 when nothing is due and kFlagWriteWhenEmpty is clear.
    size_t GetMessageSize() const;

    void Append(uint8_t index, uint32_t hash);
    uint32_t EntryCount() const { return mEntryCount; }
    const Entry& EntryAt(uint32_t i) const { return i < kInlineEntries ? mInline[i] : mOverflow[i - kInlineEntries]; }

    uint32_t mFlags = 0;
    uint32_t mValueBytes = 0;
    uint32_t mChangedMask = 0;
    uint32_t mFieldCount = 0;

private:
    Entry mInline[kInlineEntries] = {};
    std::vector<Entry> mOverflow;
    uint32_t mEntryCount = 0;
};

// The value hash of a field: its value zero-extended when it takes 1, 2 or 4 bytes, else the
// FNV-1 hash of its bytes.
uint32_t FieldValueHash(const void* record, const FieldDescriptor& field);

// Collects the due fields of record into delta (whose flags the caller set after Init).
void BuildRecordDelta(const void* record, const uint32_t* sentHashes, const TypeDescriptor& type,
                      uint32_t tickPeriodMask, RecordDelta& delta);

// Writes the whole record (delta null) or the delta's fields into out, recording the sent
// hashes when an array is given. False, with the hashes untouched, when the body does not fit.
bool WriteRecordDelta(const void* record, uint32_t* sentHashes, const TypeDescriptor& type, cDeltaWriteBuffer& out,
                      const RecordDelta* delta, IReplicatedAssets* assets = nullptr);

} // namespace OV
