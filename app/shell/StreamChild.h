#pragma once
// A read window [start, start + size) of another readable stream (the parent), shown as a
// stream of its own that begins at position 0. The child holds no reference on its parent;
// the parent must outlive the open window.

#include "Core/AxlKernel/io/IStream.h"

class StreamChild final : public Zo::IO::IStream
{
public:
    static constexpr uint32_t kType = 0x3472233A;

    StreamChild() = default;
    // Opens the window at once when a parent is given.
    StreamChild(Zo::IO::IStream* parent, uint32_t start, uint32_t size);
    ~StreamChild() override = default;
    StreamChild(const StreamChild&) = delete;
    StreamChild& operator=(const StreamChild&) = delete;

    // False when a window is already open, the parent is missing or not readable, or the
    // window does not lie inside the parent (start at or past its end, or start + size past
    // its end or beyond 32 bits).
    bool Open(Zo::IO::IStream* parent, uint32_t start, uint32_t size);

    int32_t AddRef() override;
    int32_t Release() override;
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mAccessFlags; }
    int32_t GetState() override;
    bool Close() override;
    uint32_t GetSize() override { return mSize; }
    bool SetSize(uint32_t) override { return false; }
    // Begin: the position; End: position - size; Current: 0.
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    // Positions inside the window only: Begin and Current count from the start and the
    // current position, End backwards from the end; a position at or past the end is refused.
    bool SetPosition(int32_t offset, int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    uint32_t GetAvailable() override { return mSize - mPosition; }
    // At most the bytes left in the window; kSizeTypeError when no window is open, the parent
    // cannot be positioned or reads short.
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override { return true; }
    // Writes through to the parent, at most up to the end of the window.
    bool Write(const void* data, uint32_t size) override;

private:
    int32_t mRefCount = 0;
    int32_t mAccessFlags = Zo::IO::kAccessFlagNone;
    Zo::IO::IStream* mParent = nullptr;
    uint32_t mStart = 0;
    uint32_t mPosition = 0;
    uint32_t mSize = 0;
};
