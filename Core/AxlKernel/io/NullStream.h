/*
 * Keeps no data, position or error state, so its calls succeed and can come in any order. Size and
 * position stay 0 whatever is written.
 */
#pragma once
// A stream that swallows writes and pretends to read.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace Zo::IO {

class NullStream final : public Zo::tPlainCounted<IStream>
{
public:
    static constexpr uint32_t kType = 0x025C9BB3;

    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return kAccessFlagReadWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return 0; }
    bool SetSize(uint32_t) override { return true; }
    int32_t GetPosition(int32_t = kPositionTypeBegin) override { return 0; }
    bool SetPosition(int32_t, int32_t = kPositionTypeBegin) override { return true; }
    // A fixed large number, not size minus position. Reading does not lower it, so a loop that
    // waits for 0 here, or for Read to return 0 on a nonzero request, does not end.
    uint32_t GetAvailable() override { return 0x0FFFFFFF; }
    // Returns size and leaves data untouched.
    uint32_t Read(void*, uint32_t size) override { return size; }
    bool Flush() override { return true; }
    bool Write(const void*, uint32_t) override { return true; }
};

} // namespace Zo::IO
