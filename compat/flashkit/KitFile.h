#pragma once
// The kit's file state: the kit asks the attached opener for every movie file it reads and
// reads it through the file it gets. Files are reference-counted; Open hands one reference to
// the kit.

#include <cstdint>

namespace FlashKit {

enum : int32_t
{
    kFileOpenRead = 1, // bit 0 of the open flags
};

enum : int32_t
{
    kSeekStart = 0,
    kSeekCurrent = 1,
    kSeekEnd = 2, // the offset counts back from the end
};

class IFile
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetLength() = 0;
    virtual int64_t GetLength64() = 0;
    virtual int32_t Tell() = 0;
    // Bytes copied (at most what is left).
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t SkipBytes(int32_t count) = 0;
    virtual int32_t BytesAvailable() = 0;
    // The new position, clamped into the file.
    virtual int32_t Seek(int32_t offset, int32_t origin) = 0;
    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;

protected:
    virtual ~IFile() = default;
};

class IFileOpener
{
public:
    // A file with one reference for the caller, or null.
    virtual IFile* OpenFile(const char* url, int32_t flags) = 0;

protected:
    ~IFileOpener() = default;
};

} // namespace FlashKit
