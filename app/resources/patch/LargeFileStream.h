#pragma once
// LargeFileStream: the file a patch download writes to, with 64-bit sizes and positions
// (type 0x34722300). It opens its path only for reading and writing, created when missing and
// kept when present, and never through a link. The 32-bit stream calls answer errors for
// anything beyond their range; GetPosition64 and GetSize64 report failure apart from the
// value, so that no error reads as a position.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <atomic>
#include <cstdint>
#include <string>

class LargeFileStream : public Zo::tCounted<Zo::IO::IStream>
{
public:
    static constexpr uint32_t kType = 0x34722300u;

    LargeFileStream() = default;
    explicit LargeFileStream(const char16_t* path);
    ~LargeFileStream() override;
    LargeFileStream(const LargeFileStream&) = delete;
    LargeFileStream& operator=(const LargeFileStream&) = delete;

    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override;
    // 0 healthy, else the last system error.
    int32_t GetState() override { return mLastError; }
    bool Close() override;
    uint32_t GetSize() override;
    bool SetSize(uint32_t size) override;
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    bool SetPosition(int32_t offset, int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    uint32_t GetAvailable() override;
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override;
    bool Write(const void* data, uint32_t size) override;

    bool SetPath(const char16_t* path);
    const std::u16string& GetPath() const { return mPath; }
    // Read and write, created when missing, content kept.
    bool Open();
    bool IsOpen() const { return mFile >= 0; }

    // The 64-bit calls are virtual so that users in libraries below the shell (the web
    // services' downloads) reach them through the object.
    // Mode 0 the position; mode 2 the position less the size (0 at the end); false on error
    // and for any other mode.
    virtual bool GetPosition64(int32_t mode, int64_t& position);
    // Mode 1 from the current position, 2 from the end, else from the start; false on error
    // (the system error kept as the state).
    virtual bool SetPosition64(int64_t distance, int32_t mode);
    virtual bool GetSize64(uint64_t& size);

private:
    bool Fail();

    int mFile = -1;
    std::u16string mPath;
    int32_t mLastError = 0;
};
