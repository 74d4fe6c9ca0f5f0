#pragma once
// A write-only stream onto the process's standard output (descriptor 1). Text is written
// unchanged. Reference counted: created with no reference; the last Release deletes it.

#include "Core/AxlKernel/io/WriteOnlyStream.h"

class StdoutStream : public Zo::IO::WriteOnlyStream
{
public:
    static constexpr uint32_t kType = 0x05B97A93u;

    // The descriptor is for tests; the program writes to 1.
    explicit StdoutStream(int descriptor = 1) : mDescriptor(descriptor) {}

    uint32_t GetType() override { return kType; }
    // Writes size bytes as they are; true.
    bool Write(const void* data, uint32_t size) override;

private:
    int mDescriptor;
};

// A new stream onto standard output, with no reference taken.
StdoutStream* CreateStdoutStream();
