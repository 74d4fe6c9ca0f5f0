#pragma once
// A stream over a reference-counted memory block (SharedPointer); several memory streams
// may share one block. A resizable stream grows its block on writes past its capacity
// (capacity * growth factor + growth increment, at least what is needed) and may be
// positioned past its size; a fixed stream has size equal to capacity.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace Zo {
class ICoreAllocator;
}

namespace Zo::IO {

class SharedPointer;

class MemoryStream final : public Zo::tPlainCounted<IStream>
{
public:
    static constexpr uint32_t kType = 0x347223D2;

    enum Option : int32_t
    {
        kOptionResizable = 1,
        kOptionGrowthFactor = 4,
        kOptionGrowthIncrement = 8,
        kOption16 = 16, // stored and reported only
    };

    // Takes the block's allocator as its own; attaches the block when both are given.
    explicit MemoryStream(SharedPointer* sharedPointer = nullptr, uint32_t size = 0, const char* name = nullptr);
    // Calls SetData when data or size is given.
    MemoryStream(void* data, uint32_t size, bool useCallerMemory, bool ownsData = true,
                 ICoreAllocator* allocator = nullptr, const char* name = nullptr);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Shares block (adding a count) for size bytes; position 0. True when a block is held.
    bool SetSharedPointer(SharedPointer* sharedPointer, uint32_t size);
    SharedPointer* GetSharedPointer() const { return mSharedPointer; }
    // No data and size 0: drops the block. Otherwise a new block of size bytes (copied from
    // data when given), or the caller's memory itself with useCallerMemory. False when an
    // allocation fails or the caller's memory is missing; the stream is then unchanged.
    bool SetData(void* data, uint32_t size, bool useCallerMemory, bool ownsData, ICoreAllocator* allocator);
    // The block's bytes (null without one).
    void* GetData() const;
    uint32_t GetCapacity() const { return mCapacity; }

    void SetAllocator(ICoreAllocator* allocator) { mAllocator = allocator; }
    float GetOption(int32_t option) const;
    void SetOption(int32_t option, float value);

    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return kAccessFlagReadWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override;
    uint32_t GetSize() override { return mSize; }
    bool SetSize(uint32_t size) override;
    int32_t GetPosition(int32_t positionType = kPositionTypeBegin) override;
    bool SetPosition(int32_t offset, int32_t positionType = kPositionTypeBegin) override;
    uint32_t GetAvailable() override;
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override { return true; }
    bool Write(const void* data, uint32_t size) override;

private:
    ICoreAllocator* BlockAllocator() const;
    bool Reallocate(uint32_t capacity);
    void ZeroRange(uint32_t from, uint32_t to);

    SharedPointer* mSharedPointer = nullptr;
    ICoreAllocator* mAllocator = nullptr;
    const char* mName = nullptr;
    uint32_t mSize = 0;
    uint32_t mCapacity = 0;
    uint32_t mPosition = 0;
    bool mResizable = false;
    float mGrowthFactor = 1.5f;
    int32_t mGrowthIncrement = 0;
    int32_t mOption16 = 0;
};

} // namespace Zo::IO
