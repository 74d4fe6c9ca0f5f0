/*
 * Holds a payload in a fixed, zero-filled buffer and tracks how much of it is written. Write
 * appends at mLength, while Read copies from the position in the caller's context, so reading
 * leaves the message itself unchanged. Both shorten a request that does not fit and return the
 * count copied.
 */
#include "src/Message.h"

#include "Core/AxlKernel/trace/DebugOutput.h"
#include "src/MessageReadContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace nOrvelNet {

// A capacity of 0 still allocates one byte, though mCapacity stays 0.
cMessage::cMessage(uint32_t messageId, uint32_t capacity)
    : mBuffer(new uint8_t[capacity ? capacity : 1]()), mMessageId(messageId), mCapacity(capacity)
{
}

cMessage::cMessage(uint32_t messageId, const void* bytes, uint32_t length)
    : cMessage(messageId, length)
{
    if (length)
        std::memcpy(mBuffer.get(), bytes, length);
    mLength = length;
}

uint32_t cMessage::GetRemaining(const cMessageReadContext& context) const
{
    const uint32_t position = context.GetPosition();
    // Tested first because the unsigned subtraction below would otherwise wrap to a huge count.
    if (position > mLength)
    {
        char line[128];
        std::snprintf(line, sizeof line,
                      "Message 0x%08X: read position %u lies beyond its %u bytes\n", mMessageId,
                      position, mLength);
        Zo::Trace::OutputDebugString(line);
        return 0;
    }
    return mLength - position;
}

uint32_t cMessage::Read(void* destination, uint32_t n, cMessageReadContext& context) const
{
    const uint32_t count = std::min(n, GetRemaining(context));
    if (count)
        std::memcpy(destination, mBuffer.get() + context.GetPosition(), count);
    context.Advance(count);
    return count;
}

uint32_t cMessage::Write(const void* source, uint32_t n)
{
    // mLength never exceeds mCapacity, so this cannot wrap: with capacity 8 and 6 written, a
    // request for 5 bytes takes 2.
    const uint32_t count = std::min(n, mCapacity - mLength);
    if (count)
        std::memcpy(mBuffer.get() + mLength, source, count);
    mLength += count;
    return count;
}

} // namespace nOrvelNet
