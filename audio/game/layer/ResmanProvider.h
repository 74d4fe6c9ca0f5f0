// The "resman:" provider of the virtual file system: the middleware's stream player opens
// records of the resource databases under their "resman:" names through it.
//
// It is called from the middleware's stream threads. The list of open streams is guarded by
// the provider's mutex, held only while the list is searched or changed, never during a read.
// Operations on a handle the provider did not open answer 0. The time spent waiting for the
// mutex and the time spent in operations are kept in milliseconds.
#pragma once

#include "platform/src/core/FileDriver.h"

#include <mutex>
#include <vector>

class IDatabaseRecord;

namespace Audio
{

class ResmanProvider final : public tz::core::FileDriver
{
public:
    ResmanProvider();
    ~ResmanProvider() override;

    // Flags 0 read, odd flags read and write, other even flags no access.
    void* Open(const char* path, uint32_t flags, tz::core::FileHandle** alias) override;
    void Close(void* handle) override;
    uint32_t Read(void* handle, void* buffer, uint32_t count) override;
    uint32_t Write(void* handle, const void* buffer, uint32_t count) override;
    uint64_t Seek(void* handle, int64_t offset, int origin) override;
    uint64_t GetSize(void* handle) override;
    // The position in the stream; the driver's physical position.
    uint64_t GetPhysicalPosition(void* handle) override;

    size_t OpenCount();
    float WaitMilliseconds() const { return mWaitMilliseconds; }
    float TotalMilliseconds() const { return mTotalMilliseconds; }

private:
    struct Stream
    {
        IDatabaseRecord* mRecord;
    };
    // The open stream of the handle, or null; adds the wait to the statistic.
    Stream* Find(void* handle);

    std::mutex mMutex;
    std::vector<Stream*> mOpen;
    float mWaitMilliseconds = 0.0f;
    float mTotalMilliseconds = 0.0f;
};

} // namespace Audio
