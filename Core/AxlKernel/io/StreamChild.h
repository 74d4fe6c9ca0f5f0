#pragma once
// A read-mostly window [start, start + size) of a readable parent stream, shown as a stream
// of its own from position 0. The parent is not reference-counted by the window: whoever
// opens the window keeps the parent alive while it is used.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <atomic>

namespace Zo::IO {

class StreamChild final : public Zo::tCounted<IStream>
{
public:
    static constexpr uint32_t kType = 0x3472233A;

    StreamChild() = default;
    // Opens the window at once when a parent is given.
    StreamChild(IStream* parent, uint32_t start, uint32_t size);
    StreamChild(const StreamChild&) = delete;
    StreamChild& operator=(const StreamChild&) = delete;

    // False when a window is open, the parent is null or not readable, start is not below
    // the parent's size, or start + size runs past it.
    bool Open(IStream* parent, uint32_t start, uint32_t size);

    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mAccessFlags; }
    int32_t GetState() override;
    bool Close() override;
    uint32_t GetSize() override { return mSize; }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t positionType = kPositionTypeBegin) override;
    // From the start or the current position to a place below the size, or from the end
    // (0 or negative); false for anything else or without a window.
    bool SetPosition(int32_t offset, int32_t positionType = kPositionTypeBegin) override;
    uint32_t GetAvailable() override { return mSize - mPosition; }
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override { return true; }
    // Writes what fits into the window at the position; false without a window.
    bool Write(const void* data, uint32_t size) override;

private:
    int32_t mAccessFlags = 0;
    IStream* mParent = nullptr;
    uint32_t mStart = 0;
    uint32_t mPosition = 0;
    uint32_t mSize = 0;
};

} // namespace Zo::IO
