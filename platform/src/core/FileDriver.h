#pragma once
// The set of file operations for one kind of storage, and the "null:" driver of the
// default device whose every operation does nothing and answers 0 or null.

#include <cstddef>
#include <cstdint>

namespace tz::core {

struct FileHandle;

// Open flags.
enum : uint32_t
{
    kFileOpenReadWrite = 1u << 0,
    kFileOpenCreate = 1u << 1, // create when missing
    kFileOpenTruncate = 1u << 2,
    kFileOpenSequential = 1u << 3,
    kFileOpenNoBuffering = 1u << 4,
};

enum : int
{
    kSeekFromStart = 0,
    kSeekFromCurrent = 1,
    kSeekFromEnd = 2,
};

// What FindFirst and FindNext report of a directory entry.
struct FileFindRecord
{
    uint32_t attributes; // bit 0 read-only, bit 1 directory
    uint32_t unused;
    uint32_t creationTime[2]; // 100 ns units since 1601-01-01, low half first
    uint32_t accessTime[2];
    uint32_t writeTime[2];
    uint64_t size;
    char name[256];
};

class FileDriver
{
public:
    static constexpr size_t kNameSize = 16;

    explicit FileDriver(const char* name);
    virtual ~FileDriver() = default;
    FileDriver(const FileDriver&) = delete;
    FileDriver& operator=(const FileDriver&) = delete;

    const char* Name() const { return mName; }

    virtual bool Start() { return true; }
    virtual void Stop() {}
    // A driver handle or null. A driver may answer with another handle's alias.
    virtual void* Open(const char* path, uint32_t flags, FileHandle** alias) = 0;
    virtual void Close(void* handle) = 0;
    virtual uint32_t Read(void* handle, void* buffer, uint32_t count) = 0;
    virtual uint32_t Write(void*, const void*, uint32_t) { return 0; }
    virtual uint64_t Seek(void* handle, int64_t offset, int origin) = 0;
    virtual uint64_t GetSize(void* handle) = 0;
    virtual bool SetSize(void*, uint64_t) { return false; }
    virtual uint64_t GetPhysicalPosition(void*) { return 0; }
    virtual uint32_t GetMaxTransfer() { return 0xFFFFFFFFu; }
    virtual bool Delete(const char*) { return false; }
    virtual bool Rename(const char*, const char*) { return false; }
    virtual void* FindFirst(const char*, FileFindRecord*) { return nullptr; }
    virtual bool FindNext(void*, FileFindRecord*) { return false; }
    virtual bool FindClose(void*) { return false; }
    virtual bool CreateDirectory(const char*) { return false; }
    virtual bool RemoveDirectory(const char*) { return false; }

private:
    char mName[kNameSize];
};

class NullFileDriver final : public FileDriver
{
public:
    NullFileDriver() : FileDriver("null:") {}
    void* Open(const char*, uint32_t, FileHandle**) override { return nullptr; }
    void Close(void*) override {}
    uint32_t Read(void*, void*, uint32_t) override { return 0; }
    uint64_t Seek(void*, int64_t, int) override { return 0; }
    uint64_t GetSize(void*) override { return 0; }
};

NullFileDriver* GetNullFileDriver();

} // namespace tz::core
