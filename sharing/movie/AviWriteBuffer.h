#pragma once
// AviWriteBuffer: the AVI writer's output buffer. Bytes, fill runs and 16/32-bit little-endian
// values are appended (a value is never split across two flushes); a full buffer is flushed to
// the output callback with the position to write at: (offset 0, origin 1) at the start, (0, 2)
// at the end, (0, 3) where the last flush stopped, or (distance, 3) relative to it. The output
// answers whether it wrote; after the first failed write nothing more is written.

#include <cstdint>
#include <vector>

namespace Movie {

enum : uint32_t
{
    kOriginStart = 1,
    kOriginEnd = 2,
    kOriginCurrent = 3,
};

// (data, size, offset, origin, user) -> true when the bytes were written there.
using AviOutputCallback = bool (*)(const uint8_t* data, uint32_t size, int64_t offset, uint32_t origin, void* user);

class AviWriteBuffer
{
public:
    explicit AviWriteBuffer(uint32_t capacity = 16384);

    void SetOutput(AviOutputCallback output, void* user)
    {
        mOutput = output;
        mpUser = user;
    }
    AviOutputCallback GetOutput() const { return mOutput; }
    void* GetOutputUser() const { return mpUser; }

    void Write(const void* bytes, uint32_t count);
    void Fill(uint8_t value, uint32_t count);
    void Write16(uint16_t value);
    void Write32(uint32_t value);
    void WriteCode(const char code[4]) { Write(code, 4); }
    void Flush();
    // origin 1 absolute, 2 from the end, otherwise relative to the write position.
    void Seek(int64_t offset, uint32_t origin);

    uint64_t Position() const { return mBufferPosition + mBuffered; }
    uint64_t FileSize() const { return mFileSize > Position() ? mFileSize : Position(); }
    bool Failed() const { return mFailed; }

private:
    void Reserve(uint32_t bytes);

    AviOutputCallback mOutput = nullptr;
    void* mpUser = nullptr;
    std::vector<uint8_t> mBuffer;
    uint32_t mBuffered = 0;
    uint64_t mBufferPosition = 0; // file position of the buffer's first byte
    uint64_t mFileSize = 0;
    uint64_t mLastFlushEnd = 0;   // file position after the last flush
    bool mFailed = false;
};

} // namespace Movie
