#pragma once
// Command records: game threads append them to the System's command buffer under the
// command lock, and the update pass calls each record's handler on the mixing thread. A
// handler receives the record's address and returns the record's size. Records lie back
// to back and every size is a multiple of the pointer size.

#include <cstddef>
#include <cstdint>

namespace tz::audio::core {

using CommandHandler = uint32_t (*)(void* record);

struct CommandRecord
{
    CommandHandler mHandler;
    void* mpObject;
};

struct CommandRecordValue
{
    CommandHandler mHandler;
    void* mpObject;
    uint32_t mValue;
};

struct CommandRecordIndexFloat
{
    CommandHandler mHandler;
    void* mpObject;
    uint32_t mIndex;
    float mValue;
};

// Followed by the NUL-terminated text, padded to a multiple of the pointer size; mSize is
// the whole record's size.
struct CommandRecordText
{
    CommandHandler mHandler;
    void* mpObject;
    uint32_t mSize;

    const char* Text() const { return reinterpret_cast<const char*>(this) + kTextOffset; }
    static constexpr size_t kTextOffset = sizeof(CommandHandler) + sizeof(void*) + sizeof(uint32_t);
    static constexpr uint32_t SizeFor(size_t textLength)
    {
        return uint32_t((kTextOffset + textLength + 1 + sizeof(void*) - 1) & ~(sizeof(void*) - 1));
    }
};

// Followed by mSize bytes of payload copied from the poster, padded to a multiple of the
// pointer size; the poster's copy may go away once the record is written.
struct CommandRecordPayload
{
    CommandHandler mHandler;
    void* mpObject;
    uint32_t mSize;
    uint32_t mReserved;

    const uint8_t* Payload() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    static constexpr uint32_t SizeFor(uint32_t payloadBytes)
    {
        return uint32_t((sizeof(CommandRecordPayload) + payloadBytes + sizeof(void*) - 1) & ~(sizeof(void*) - 1));
    }
};

static_assert(sizeof(CommandRecord) % sizeof(void*) == 0);
static_assert(sizeof(CommandRecordPayload) % sizeof(void*) == 0);
static_assert(sizeof(CommandRecordValue) % sizeof(void*) == 0);
static_assert(sizeof(CommandRecordIndexFloat) % sizeof(void*) == 0);

} // namespace tz::audio::core
