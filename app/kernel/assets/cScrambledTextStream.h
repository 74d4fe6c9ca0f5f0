#pragma once
// cScrambledTextStream: the read-only stream over a built-in text stored in scrambled byte
// order. Bytes come out in the order a Galois shift register visits the stored positions:
// with w the highest set bit of the size, the register has w + 1 bits (maximal-length
// taps), positions at or above the size are passed over, and position 0 is never visited,
// so at most size - 1 bytes come out. Opening with a text seeds the register with the
// text's FNV-1 hash; without, it starts at the taps. Reads past the end are cut short.
//
// Reference counting answers constants and never deletes: the stream lives as a static.

#include "Core/AxlKernel/io/IStream.h"

#include <cstdint>

class cScrambledTextStream final : public Zo::IO::IStream
{
public:
    static constexpr uint32_t kType = 0x05CA906F;

    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagRead; }
    // 0 with a text attached, else -2.
    int32_t GetState() override { return mData != nullptr ? 0 : -2; }
    // Restarts the register at the taps (the count stays; Attach or Open starts it again).
    bool Close() override;
    uint32_t GetSize() override { return mSize; }
    bool SetSize(uint32_t) override { return false; }
    // Begin: bytes handed out; Current: 0; End: bytes left (size - count); else -1.
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    bool SetPosition(int32_t, int32_t = Zo::IO::kPositionTypeBegin) override { return false; }
    uint32_t GetAvailable() override { return mSize - mCount; }
    // The next bytes in unscrambled order, cut to what is left; -1 without a text or buffer
    // or when nothing is left.
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override { return false; }
    bool Write(const void*, uint32_t) override { return false; }

    // The stored bytes (not copied; null detaches), register restarted.
    void Attach(const uint8_t* data, uint32_t size);
    // Seeds the register from text and starts counting again; false without a text.
    bool Open(const char* text);

private:
    uint32_t NextPosition();

    const uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    uint32_t mCount = 0;
    uint32_t mTaps = 0;
    uint32_t mState = 0;
    uint32_t mMask = 0;
};
