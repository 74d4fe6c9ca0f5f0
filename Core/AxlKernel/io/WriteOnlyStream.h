#pragma once
// WriteOnlyStream: what every write-only stream shares. Write access only; no size, no
// position and nothing to read (Read gives 0 bytes); Close is Flush. Reference counted by the
// core's rule (RefCountTemplate.h): a new stream has no reference, the last Release deletes
// it. A stream says its type and writes; it may also flush.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace Zo::IO {

class WriteOnlyStream : public tCounted<IStream>
{
public:
    int32_t GetAccessFlags() override { return kAccessFlagWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return Flush(); }
    uint32_t GetSize() override { return 0; }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return 0; }
    bool SetPosition(int32_t, int32_t) override { return false; }
    uint32_t GetAvailable() override { return 0; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    bool Flush() override { return true; }

protected:
    WriteOnlyStream() = default;
    ~WriteOnlyStream() override = default;
};

} // namespace Zo::IO
