#pragma once
// A write-only stream onto the process's standard output (descriptor 1). Text is written
// unchanged. Reference counted: created with no reference; the last Release deletes it.

#include "Core/AxlKernel/io/IStream.h"

#include <atomic>
#include <string>

class StdoutStream : public Zo::IO::IStream
{
public:
    static constexpr uint32_t kType = 0x05B97A93u;

    // The descriptor is for tests; the program writes to 1.
    explicit StdoutStream(int descriptor = 1) : mDescriptor(descriptor) {}

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return 2; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return 0; }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return 0; }
    bool SetPosition(int32_t, int32_t) override { return false; }
    uint32_t GetAvailable() override { return 0; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    bool Flush() override { return true; }
    // Writes size bytes as they are; true.
    bool Write(const void* data, uint32_t size) override;

private:
    std::atomic<int32_t> mRefCount{0};
    int mDescriptor;
};

// A new stream onto standard output, with no reference taken.
StdoutStream* CreateStdoutStream();
