// Audio event messages and the buffer that carries a run of them between threads.
//
// A message is three little-endian 32-bit words (event id, size of the records in bytes, record
// count) followed by its records. A record is three words (property id, data size in bytes,
// type code) followed by the data, padded to a multiple of 4 bytes; the next record starts
// 12 + (size rounded up to 4) bytes after it. A removed record keeps its place and has the id
// 0xFFFFFFFF. Types: 0 float, 1 int32, 3 8-bit string with its zero, 4 16-bit string with its
// zero (size in bytes), 5 a pointer-sized word (size 8), 6 raw bytes, 7 three words (vector),
// 8 nine words (matrix, row by row), 9 three words (resource key: instance, type, group).
//
// One thread writes a buffer and one reads it; the audio system swaps buffers under its lock.
// Every read stops at the end of its message: a size word that reaches past the message (a
// corrupted or hand-built block) ends the walk instead of stepping into the next message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Audio
{

enum eRecordType : uint32_t
{
    kRecordFloat = 0,
    kRecordInt = 1,
    kRecordString = 3,
    kRecordWideString = 4,
    kRecordWord = 5,
    kRecordBlob = 6,
    kRecordVector = 7,
    kRecordMatrix = 8,
    kRecordKey = 9,
};

constexpr uint32_t kRemovedRecordId = 0xFFFFFFFFu;
constexpr uint32_t kMessageHeaderSize = 12;
constexpr uint32_t kRecordHeaderSize = 12;

// The read view of one message. Its pointers point into the buffer it came from and stay valid
// until that buffer is written, cleared or swapped.
struct EventView
{
    uint8_t* mMessage = nullptr;     // the event-id word
    uint8_t* mNextMessage = nullptr; // the word after the message
    uint8_t* mRecords = nullptr;     // the first record
    uint32_t mEventId = 0;
    uint32_t mSize = 0;  // bytes of records
    uint32_t mCount = 0; // records, removed ones included

    // Data of the record at `cursor` (a byte offset from the first record), moving the cursor
    // past it; null at the end of the records or where a record would reach past them.
    const uint8_t* NextRecord(uint32_t& cursor, uint32_t* outId = nullptr, uint32_t* outType = nullptr,
                              uint32_t* outSize = nullptr) const;
    // Data of the first record with `id` among the `count` records (null when none).
    uint8_t* FindRecord(uint32_t id, uint32_t* outType = nullptr, uint32_t* outSize = nullptr) const;
    bool Has(uint32_t id) const { return FindRecord(id) != nullptr; }

    // Typed getters: true when the record exists with the matching type; otherwise the
    // destination is left as it was.
    bool GetFloat(uint32_t id, float& out) const;
    bool GetInt(uint32_t id, int32_t& out) const;
    bool GetWord(uint32_t id, uintptr_t& out) const;
    bool GetVector(uint32_t id, uint32_t out[3]) const;
    bool GetMatrix(uint32_t id, uint32_t out[9]) const;
    bool GetKey(uint32_t id, uint32_t out[3]) const;
    // The text inside the buffer, or null when missing or of another type.
    const char* GetString(uint32_t id) const;
    const char16_t* GetWideString(uint32_t id) const;
    // The bytes inside the buffer and their count, or null.
    const uint8_t* GetBlob(uint32_t id, uint32_t& outSize) const;
    // Copies a string record of size n and a zero after it. With a capacity given, fails when
    // `destination` is null or the capacity is below n + 1, writing n + 1 into it.
    bool CopyString(uint32_t id, char* destination, uint32_t* capacity) const;
    // Overwrite an existing float or int record in place; false when missing or of another type.
    bool SetFloat(uint32_t id, float value);
    bool SetInt(uint32_t id, int32_t value);
    // Marks the first record with `id` removed and returns its data (null when none).
    uint8_t* Remove(uint32_t id);
};

class EventBuffer
{
public:
    EventBuffer() = default;

    // Sizes the storage to `capacity` bytes and empties the buffer.
    void Reset(uint32_t capacity);

    // Opens a message, discarding one still open.
    void BeginEvent(uint32_t eventId);
    // Each Add appends a record to the open message and returns its new record count (0 when
    // no message is open).
    uint32_t AddFloat(uint32_t id, float value);
    uint32_t AddInt(uint32_t id, int32_t value);
    // A length of 0 measures the text up to its zero.
    uint32_t AddString(uint32_t id, const char* text, uint32_t length = 0);
    uint32_t AddWideString(uint32_t id, const char16_t* text, uint32_t length = 0);
    uint32_t AddBlob(uint32_t id, const void* bytes, uint32_t length);
    uint32_t AddWord(uint32_t id, uintptr_t value);
    uint32_t AddVector(uint32_t id, const uint32_t words[3]);
    uint32_t AddMatrix(uint32_t id, const uint32_t words[9]);
    uint32_t AddKey(uint32_t id, uint32_t instance, uint32_t type, uint32_t group);
    // Writes the open message's size word and closes it.
    void EndEvent();
    // Throws the open message away (nothing happens without one).
    void CancelEvent();
    // The view of the open message (its size word written); the message stays open.
    const EventView& ViewOpenEvent();
    bool HasOpenEvent() const { return mOpen; }

    // Exchanges storage and every write and read state with `other`.
    void Swap(EventBuffer& other);

    void Rewind();
    void Clear();
    bool IsEmpty() const { return mMessages == 0; }
    uint32_t UnreadCount() const { return mMessages - mRead; }
    // Fills the view from the next unread message; false (view unchanged) when none remain.
    // A message whose header or records reach past the used bytes ends the reading.
    bool NextEvent();
    const EventView& View() const { return mView; }
    EventView& View() { return mView; }

    // The used bytes; a block taken from elsewhere (`messages` complete messages) for reading.
    const uint8_t* Data() const { return mStorage.data(); }
    uint32_t UsedSize() const { return mWrite; }
    void Assign(const void* bytes, uint32_t size, uint32_t messages);
    uint32_t Capacity() const { return uint32_t(mStorage.size()); }

private:
    void Reserve(uint32_t bytes);
    void PutWord(uint32_t word);
    uint32_t PutRecord(uint32_t id, uint32_t type, const void* data, uint32_t size);
    void FillView(uint32_t messageOffset);

    std::vector<uint8_t> mStorage; // its size is the capacity
    EventView mView;
    uint32_t mWrite = 0;
    uint32_t mReadPos = 0;
    uint32_t mOpenMessage = 0;
    bool mOpen = false;
    uint32_t mMessages = 0;
    uint32_t mOpenCount = 0;
    uint32_t mRead = 0;
};

} // namespace Audio
