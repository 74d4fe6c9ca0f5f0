/*
 * Builds event messages in a growing byte vector and reads them back through a view. A writer
 * opens a message, adds records and closes it, all of it appended at mWrite; a reader steps from
 * message to message, and each header is checked against the used bytes before the view is pointed
 * at it. The view's lookups walk the records from the first one on every call. Positions in the
 * buffer are kept as offsets while the view holds raw pointers, so growing the storage empties the
 * view.
 */
#include "audio/game/layer/EventBuffer.h"

#include "Core/AxlKernel/io/ByteOrder.h"

#include <bit>
#include <cstring>
#include <utility>

namespace Audio
{

// Values are copied in and out with memcpy in native order, while the header words go through the
// little-endian helpers; the two agree only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "event words are stored little-endian");

namespace
{

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8, 0 stays 0. The sum is 64-bit so that a size
// near 0xFFFFFFFF can't wrap to a small step.
uint64_t Padded(uint32_t size) { return (uint64_t(size) + 3) & ~uint64_t(3); }

} // namespace

// ---- record access -------------------------------------------------------------------------

const uint8_t* EventView::NextRecord(uint32_t& cursor, uint32_t* outId, uint32_t* outType, uint32_t* outSize) const
{
    // The cursor is compared with mSize before the subtraction, which could wrap otherwise.
    if (mRecords == nullptr || cursor >= mSize || mSize - cursor < kRecordHeaderSize)
        return nullptr;
    const uint8_t* record = mRecords + cursor;
    const uint32_t size = Zo::IO::LoadLittle32(record + 4);
    // A record with 5 data bytes takes 12 + 8 = 20 bytes. If only 16 are left, null is returned
    // and the cursor stays where it was.
    const uint64_t step = kRecordHeaderSize + Padded(size);
    if (step > uint64_t(mSize - cursor))
        return nullptr; // the record would reach past its message
    if (outId)
        *outId = Zo::IO::LoadLittle32(record);
    if (outType)
        *outType = Zo::IO::LoadLittle32(record + 8);
    if (outSize)
        *outSize = size;
    cursor += uint32_t(step);
    return record + kRecordHeaderSize;
}

uint8_t* EventView::FindRecord(uint32_t id, uint32_t* outType, uint32_t* outSize) const
{
    // Removed records all carry this id, so a search for it would hand out removed data.
    if (id == kRemovedRecordId)
        return nullptr;
    uint32_t cursor = 0;
    for (uint32_t i = 0; i < mCount; ++i)
    {
        uint32_t recordId = 0, type = 0, size = 0;
        const uint8_t* data = NextRecord(cursor, &recordId, &type, &size);
        // The count is just a word in the message, so the walk also ends when the bytes run out
        // before the count does.
        if (data == nullptr)
            return nullptr;
        // With duplicate ids the first record wins; a later one is found once the earlier has been
        // removed.
        if (recordId == id)
        {
            if (outType)
                *outType = type;
            if (outSize)
                *outSize = size;
            return const_cast<uint8_t*>(data);
        }
    }
    return nullptr;
}

namespace
{

// Data of a record of `type` holding at least `minSize` bytes, or null.
uint8_t* Typed(const EventView& view, uint32_t id, uint32_t type, uint32_t minSize, uint32_t* outSize = nullptr)
{
    uint32_t foundType = 0, size = 0;
    uint8_t* data = view.FindRecord(id, &foundType, &size);
    // Only the first record with the id is judged: if its type or size doesn't fit, a later one
    // with the same id isn't tried.
    if (data == nullptr || foundType != type || size < minSize)
        return nullptr;
    if (outSize)
        *outSize = size;
    return data;
}

} // namespace

bool EventView::GetFloat(uint32_t id, float& out) const
{
    const uint8_t* data = Typed(*this, id, kRecordFloat, 4);
    if (data)
        std::memcpy(&out, data, 4);
    return data != nullptr;
}

bool EventView::GetInt(uint32_t id, int32_t& out) const
{
    const uint8_t* data = Typed(*this, id, kRecordInt, 4);
    if (data)
        std::memcpy(&out, data, 4);
    return data != nullptr;
}

bool EventView::GetWord(uint32_t id, uintptr_t& out) const
{
    uint32_t size = 0;
    const uint8_t* data = Typed(*this, id, kRecordWord, 4, &size);
    if (data == nullptr)
        return false;
    // A record too short for a pointer is widened from its first 4 bytes, with zeros above them.
    if (size >= sizeof(uintptr_t))
        std::memcpy(&out, data, sizeof(uintptr_t));
    else
        out = Zo::IO::LoadLittle32(data);
    return true;
}

bool EventView::GetVector(uint32_t id, uint32_t out[3]) const
{
    const uint8_t* data = Typed(*this, id, kRecordVector, 12);
    if (data)
        std::memcpy(out, data, 12);
    return data != nullptr;
}

bool EventView::GetMatrix(uint32_t id, uint32_t out[9]) const
{
    const uint8_t* data = Typed(*this, id, kRecordMatrix, 36);
    if (data)
        std::memcpy(out, data, 36);
    return data != nullptr;
}

bool EventView::GetKey(uint32_t id, uint32_t out[3]) const
{
    const uint8_t* data = Typed(*this, id, kRecordKey, 12);
    if (data)
        std::memcpy(out, data, 12);
    return data != nullptr;
}

const char* EventView::GetString(uint32_t id) const
{
    uint32_t size = 0;
    // The minimum of 1 byte keeps size - 1 in range below.
    const uint8_t* data = Typed(*this, id, kRecordString, 1, &size);
    // A text is handed out only with its zero inside the record.
    if (data == nullptr || data[size - 1] != 0)
        return nullptr;
    return reinterpret_cast<const char*>(data);
}

const char16_t* EventView::GetWideString(uint32_t id) const
{
    uint32_t size = 0;
    // At least 2 bytes, so that the look at the closing 16-bit zero stays inside the record.
    const uint8_t* data = Typed(*this, id, kRecordWideString, 2, &size);
    if (data == nullptr || size % 2 != 0 || data[size - 1] != 0 || data[size - 2] != 0 ||
        reinterpret_cast<uintptr_t>(data) % alignof(char16_t) != 0)
        return nullptr;
    return reinterpret_cast<const char16_t*>(data); // records start 4-aligned in the storage
}

const uint8_t* EventView::GetBlob(uint32_t id, uint32_t& outSize) const
{
    // A minimum of 0 lets an empty blob count as found: the pointer is not null and the size is 0.
    // On a miss outSize keeps its value.
    return Typed(*this, id, kRecordBlob, 0, &outSize);
}

bool EventView::CopyString(uint32_t id, char* destination, uint32_t* capacity) const
{
    uint32_t size = 0;
    // For a record made by AddString the size already counts the zero, so "abc" is 4 bytes here
    // and asks for a capacity of 5.
    const uint8_t* data = Typed(*this, id, kRecordString, 0, &size);
    if (data == nullptr)
        return false;
    if (capacity != nullptr && (destination == nullptr || uint64_t(*capacity) < uint64_t(size) + 1))
    {
        *capacity = size + 1;
        return false;
    }
    // Without a capacity no room is checked: the destination must then hold size + 1 bytes.
    if (destination == nullptr)
        return false;
    std::memcpy(destination, data, size);
    destination[size] = 0;
    return true;
}

bool EventView::SetFloat(uint32_t id, float value)
{
    uint8_t* data = Typed(*this, id, kRecordFloat, 4);
    if (data)
        std::memcpy(data, &value, 4);
    return data != nullptr;
}

bool EventView::SetInt(uint32_t id, int32_t value)
{
    uint8_t* data = Typed(*this, id, kRecordInt, 4);
    if (data)
        std::memcpy(data, &value, 4);
    return data != nullptr;
}

uint8_t* EventView::Remove(uint32_t id)
{
    uint8_t* data = FindRecord(id);
    // Only the id word changes. The size word stays, so walks still step over the record, and the
    // data stays readable through the returned pointer.
    if (data)
        Zo::IO::StoreLittle32(data - kRecordHeaderSize, kRemovedRecordId);
    return data;
}

// ---- the buffer ----------------------------------------------------------------------------

void EventBuffer::Reset(uint32_t capacity)
{
    // The assign may move the storage, so Clear has to drop the view along with the positions.
    mStorage.assign(capacity, 0);
    Clear();
}

void EventBuffer::Reserve(uint32_t bytes)
{
    // Capacity doubles, from 64 when empty, until the bytes fit: with 100 of 128 used and 40 more
    // wanted, 140 is too many and it becomes 256.
    size_t capacity = mStorage.size();
    if (uint64_t(mWrite) + bytes <= capacity)
        return;
    // Positions are offsets, so they stay valid; the read view is refreshed where needed.
    while (uint64_t(mWrite) + bytes > capacity)
        capacity = capacity == 0 ? 64 : capacity * 2;
    mStorage.resize(capacity, 0);
    // The resize may have moved the bytes the view points at.
    mView = EventView{};
}

void EventBuffer::PutWord(uint32_t word)
{
    // Reserve can move the storage, so the write address is taken after it.
    Reserve(4);
    Zo::IO::StoreLittle32(mStorage.data() + mWrite, word);
    mWrite += 4;
}

void EventBuffer::BeginEvent(uint32_t eventId)
{
    if (mOpen)
        mWrite = mOpenMessage; // the unfinished message is thrown away
    mOpenMessage = mWrite;
    // The three header words: the id, the size, which stays 0 until EndEvent or ViewOpenEvent
    // writes it, and the count, which PutRecord updates with each record.
    PutWord(eventId);
    PutWord(0);
    PutWord(0);
    mOpenCount = 0;
    mOpen = true;
}

uint32_t EventBuffer::PutRecord(uint32_t id, uint32_t type, const void* data, uint32_t size)
{
    if (!mOpen)
        return 0;
    PutWord(id);
    PutWord(size);
    PutWord(type);
    const uint64_t padded = Padded(size);
    Reserve(uint32_t(padded));
    uint8_t* at = mStorage.data() + mWrite;
    // An empty blob may come with a null pointer, which memcpy must not be given even for 0 bytes.
    if (size > 0)
        std::memcpy(at, data, size);
    // The padding has to be zeroed here, because Clear and CancelEvent only move positions back
    // and leave old bytes in the storage.
    std::memset(at + size, 0, size_t(padded - size));
    mWrite += uint32_t(padded);
    ++mOpenCount;
    Zo::IO::StoreLittle32(mStorage.data() + mOpenMessage + 8, mOpenCount);
    return mOpenCount;
}

uint32_t EventBuffer::AddFloat(uint32_t id, float value) { return PutRecord(id, kRecordFloat, &value, 4); }

uint32_t EventBuffer::AddInt(uint32_t id, int32_t value) { return PutRecord(id, kRecordInt, &value, 4); }

uint32_t EventBuffer::AddString(uint32_t id, const char* text, uint32_t length)
{
    if (text == nullptr)
        text = "";
    if (length == 0)
        length = uint32_t(std::strlen(text));
    // The copy gets a zero right after `length` characters, where a text cut by an explicit length
    // has none.
    std::vector<char> copy(text, text + length);
    copy.push_back(0);
    return PutRecord(id, kRecordString, copy.data(), length + 1);
}

uint32_t EventBuffer::AddWideString(uint32_t id, const char16_t* text, uint32_t length)
{
    if (text == nullptr)
        text = u"";
    if (length == 0)
        while (text[length] != 0)
            ++length;
    std::vector<char16_t> copy(text, text + length);
    copy.push_back(0);
    // The size is in bytes with the zero counted: 3 characters give 2 * 4 = 8.
    return PutRecord(id, kRecordWideString, copy.data(), 2 * (length + 1));
}

uint32_t EventBuffer::AddBlob(uint32_t id, const void* bytes, uint32_t length)
{
    return PutRecord(id, kRecordBlob, bytes, bytes ? length : 0);
}

uint32_t EventBuffer::AddWord(uint32_t id, uintptr_t value)
{
    return PutRecord(id, kRecordWord, &value, sizeof(value));
}

uint32_t EventBuffer::AddVector(uint32_t id, const uint32_t words[3]) { return PutRecord(id, kRecordVector, words, 12); }

uint32_t EventBuffer::AddMatrix(uint32_t id, const uint32_t words[9]) { return PutRecord(id, kRecordMatrix, words, 36); }

uint32_t EventBuffer::AddKey(uint32_t id, uint32_t instance, uint32_t type, uint32_t group)
{
    const uint32_t words[3] = {instance, type, group};
    return PutRecord(id, kRecordKey, words, 12);
}

void EventBuffer::EndEvent()
{
    if (!mOpen)
        return;
    // The size covers the records alone: a message with one float is 12 + 12 + 4 = 28 bytes long
    // and stores 16.
    Zo::IO::StoreLittle32(mStorage.data() + mOpenMessage + 4, mWrite - mOpenMessage - kMessageHeaderSize);
    ++mMessages;
    mOpen = false;
}

void EventBuffer::CancelEvent()
{
    if (!mOpen)
        return;
    // mMessages needs no change, since a message is counted only when EndEvent closes it.
    mWrite = mOpenMessage;
    mOpen = false;
    mOpenCount = 0;
}

const EventView& EventBuffer::ViewOpenEvent()
{
    if (!mOpen)
    {
        mView = EventView{};
        return mView;
    }
    Zo::IO::StoreLittle32(mStorage.data() + mOpenMessage + 4, mWrite - mOpenMessage - kMessageHeaderSize);
    // This fills the same view that NextEvent uses, so the message being read is no longer in it.
    // Size and count are a snapshot; ask again after adding records.
    FillView(mOpenMessage);
    return mView;
}

void EventBuffer::FillView(uint32_t offset)
{
    // The header is read unchecked: NextEvent tests the offset first, and ViewOpenEvent passes a
    // message this buffer wrote.
    uint8_t* message = mStorage.data() + offset;
    mView.mMessage = message;
    mView.mEventId = Zo::IO::LoadLittle32(message);
    mView.mSize = Zo::IO::LoadLittle32(message + 4);
    mView.mCount = Zo::IO::LoadLittle32(message + 8);
    mView.mRecords = message + kMessageHeaderSize;
    mView.mNextMessage = mView.mRecords + mView.mSize;
}

void EventBuffer::Swap(EventBuffer& other)
{
    // Swapping vectors exchanges their allocations without moving bytes, so each view still points
    // into the storage it travels with.
    std::swap(mStorage, other.mStorage);
    std::swap(mView, other.mView);
    std::swap(mWrite, other.mWrite);
    std::swap(mReadPos, other.mReadPos);
    std::swap(mOpenMessage, other.mOpenMessage);
    std::swap(mOpen, other.mOpen);
    std::swap(mMessages, other.mMessages);
    std::swap(mOpenCount, other.mOpenCount);
    std::swap(mRead, other.mRead);
}

void EventBuffer::Rewind()
{
    // The messages stay as they are, so values set and records removed during an earlier reading
    // are still set and removed in the next.
    mReadPos = 0;
    mRead = 0;
}

void EventBuffer::Clear()
{
    mWrite = 0;
    mReadPos = 0;
    mOpen = false;
    mOpenMessage = 0;
    mOpenCount = 0;
    mMessages = 0;
    mRead = 0;
    mView = EventView{};
}

bool EventBuffer::NextEvent()
{
    if (mRead >= mMessages)
        return false;
    // An open message can't be read yet, so the readable bytes end where it begins. The position
    // is compared with that end first, which keeps the subtractions after it from wrapping.
    const uint32_t end = mOpen ? mOpenMessage : mWrite;
    // Writers pad every record, so messages start on 4-byte boundaries; one that does not
    // follows a broken size word.
    if (mReadPos > end || mReadPos % 4 != 0 || end - mReadPos < kMessageHeaderSize ||
        Zo::IO::LoadLittle32(mStorage.data() + mReadPos + 4) > end - mReadPos - kMessageHeaderSize)
    {
        mRead = mMessages; // a broken message ends the reading
        return false;
    }
    FillView(mReadPos);
    mReadPos += kMessageHeaderSize + mView.mSize;
    ++mRead;
    return true;
}

void EventBuffer::Assign(const void* bytes, uint32_t size, uint32_t messages)
{
    Clear();
    // The storage only grows. The message count is the caller's word; if it is too high, NextEvent
    // runs out of bytes and ends the reading.
    if (mStorage.size() < size)
        mStorage.resize(size, 0);
    if (size > 0)
        std::memcpy(mStorage.data(), bytes, size);
    mWrite = size;
    mMessages = messages;
}

} // namespace Audio
