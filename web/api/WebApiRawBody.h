#pragma once
// The reply sink of a web API call that keeps its reply as raw bytes (a creature card, a
// page's call): a memory stream that grows as the body arrives, up to kMaxBytes. A write past
// that fails and marks the stream failed (GetState kStateTooLarge), so the call takes its
// no-body path instead of handling a cut reply. Readable from its start once written.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <string>

class cWebApiRawBody final : public Zo::tCounted<Zo::IO::IStream>
{
public:
    static constexpr uint32_t kType = 0x0AB1ECA8;
    static constexpr uint32_t kMaxBytes = 64u * 1024u * 1024u;
    static constexpr int32_t kStateTooLarge = 0x7FFF0002;

    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagReadWrite; }
    int32_t GetState() override { return mTooLarge ? kStateTooLarge : 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return static_cast<uint32_t>(mBytes.size()); }
    bool SetSize(uint32_t size) override;
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    bool SetPosition(int32_t offset, int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    uint32_t GetAvailable() override { return static_cast<uint32_t>(mBytes.size() - mPosition); }
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override { return true; }
    // Appends at the end; false past kMaxBytes.
    bool Write(const void* data, uint32_t size) override;

    const std::string& Bytes() const { return mBytes; }

private:
    ~cWebApiRawBody() override = default;

    std::string mBytes;
    size_t mPosition = 0;
    bool mTooLarge = false;
};
