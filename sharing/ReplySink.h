#pragma once
// The common part of the streams that parse a reply while the HTTP client writes it (the
// reply parser, the feed reader, the model reader): counted atomically (written on the HTTP
// worker, read on the main thread after the transfer), write-only, without size; the position
// is the number of bytes written, and only a seek that changes nothing succeeds (a followed
// redirect, before any byte arrived, seeks to 0). Each sink counts what it takes in
// mBytesWritten.

#include "Core/AxlKernel/io/IStream.h"

#include <atomic>
#include <cstdint>

class cReplySink : public Zo::IO::IStream
{
public:
    int32_t AddRef() override { return mRefCount.fetch_add(1) + 1; }
    int32_t Release() override
    {
        const int32_t count = mRefCount.fetch_sub(1) - 1;
        if (count <= 0) {
            delete this;
            return 0;
        }
        return count;
    }
    uint32_t GetSize() override { return Zo::IO::kSizeTypeError; }
    bool SetSize(uint32_t) override { return true; }
    // Begin: the bytes written; current: 0; else -1.
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override
    {
        if (positionType == Zo::IO::kPositionTypeBegin) {
            return static_cast<int32_t>(mBytesWritten);
        }
        return positionType == Zo::IO::kPositionTypeCurrent ? 0 : -1;
    }
    bool SetPosition(int32_t offset, int32_t positionType = Zo::IO::kPositionTypeBegin) override
    {
        if (positionType == Zo::IO::kPositionTypeBegin) {
            return offset >= 0 && static_cast<uint32_t>(offset) == mBytesWritten;
        }
        return positionType == Zo::IO::kPositionTypeCurrent && offset == 0;
    }
    uint32_t GetAvailable() override { return Zo::IO::kSizeTypeError; }
    uint32_t Read(void*, uint32_t) override { return Zo::IO::kSizeTypeError; }
    bool Flush() override { return true; }

protected:
    cReplySink() = default;
    ~cReplySink() override = default;

    uint32_t mBytesWritten = 0;

private:
    std::atomic<int32_t> mRefCount{0};
};
