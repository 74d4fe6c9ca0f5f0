#pragma once
// A write-only stream that keeps what is written to it, for tests. It lives on the test's
// stack: references are only counted, so a test can see that they are given back.

#include "Core/AxlKernel/io/IStream.h"

#include <string>

namespace Zo::Test {

class CollectingStream final : public Zo::IO::IStream
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    uint32_t GetType() override { return 0; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return uint32_t(mText.size()); }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return 0; }
    bool SetPosition(int32_t, int32_t) override { return false; }
    uint32_t GetAvailable() override { return 0; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    bool Flush() override { return true; }
    bool Write(const void* data, uint32_t size) override
    {
        mText.append(static_cast<const char*>(data), size);
        ++mWrites;
        return true;
    }

    std::string mText;
    int32_t mRefs = 0;
    int mWrites = 0;
};

} // namespace Zo::Test
