#pragma once
// A stream over a C runtime file handle that is already open (the XML report writer writes its
// document through one). The stream does not open files itself: Attach takes the handle, Close
// closes it. Sizes and positions are 32-bit like every stream's.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdio>

class cStdioFileStream final : public Zo::tPlainCounted<Zo::IO::IStream>
{
public:
    static constexpr uint32_t kType = 0x0307CEC6;

    cStdioFileStream() = default;
    ~cStdioFileStream() override;
    cStdioFileStream(const cStdioFileStream&) = delete;
    cStdioFileStream& operator=(const cStdioFileStream&) = delete;

    // Takes an open file (access: Zo::IO::kAccessFlag* bits); false when one is attached already
    // or the file is null. The path (at most 260 characters) is kept for the caller.
    bool Attach(FILE* file, int32_t access, const char* path = nullptr);
    const char* Path() const { return mPath; }

    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mFile ? mAccess : Zo::IO::kAccessFlagNone; }
    int32_t GetState() override { return mFile && std::ferror(mFile) ? 1 : 0; }
    bool Close() override;
    uint32_t GetSize() override;
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    bool SetPosition(int32_t offset, int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    uint32_t GetAvailable() override;
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override;
    bool Write(const void* data, uint32_t size) override;

private:
    FILE* mFile = nullptr;
    int32_t mAccess = Zo::IO::kAccessFlagNone;
    char mPath[261] = {};
};
