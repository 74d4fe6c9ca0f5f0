#pragma once
// A game-server message: a payload buffer of fixed capacity, written front to back through
// the write cursor and read through read contexts. Messages are shared by reference count
// between the transport and the handlers that read them.

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace nOrvelNet {

class cMessageReadContext;

class cMessage : public Zo::RefCountTemplate<std::atomic<int32_t>>
{
public:
    // An empty message of the given game-server message id with room for capacity bytes.
    cMessage(uint32_t messageId, uint32_t capacity);
    // A received message: its payload is a copy of the bytes, all of them written.
    cMessage(uint32_t messageId, const void* bytes, uint32_t length);

    uint32_t GetMessageId() const { return mMessageId; }
    const uint8_t* GetStart() const { return mBuffer.get(); }
    uint32_t GetLength() const { return mLength; }
    uint32_t GetCapacity() const { return mCapacity; }
    // The session's id of the peer that sent a received message (0 when not set); the session
    // maps it to a player.
    uint32_t GetSender() const { return mSender; }
    void SetSender(uint32_t sender) { mSender = sender; }

    // Payload bytes the context has not read yet; 0, with a logged error, when the context
    // lies beyond the payload.
    uint32_t GetRemaining(const cMessageReadContext& context) const;
    // Copies up to n unread bytes to destination and advances the context by the count copied.
    uint32_t Read(void* destination, uint32_t n, cMessageReadContext& context) const;
    // Appends up to n bytes at the write cursor, as many as there is room for; returns the count.
    uint32_t Write(const void* source, uint32_t n);

private:
    std::unique_ptr<uint8_t[]> mBuffer;
    uint32_t mMessageId;
    uint32_t mCapacity;
    uint32_t mLength = 0; // also the write cursor
    uint32_t mSender = 0;
};

} // namespace nOrvelNet
