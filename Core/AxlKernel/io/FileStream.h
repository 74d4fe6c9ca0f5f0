#pragma once
// The stream over a file on disk, named by a UTF-16 path. Paths from data may use '\' or
// '/' and any letter case: Open finds the file through CaseInsensitivePath.
//
// There are no sharing modes on this system. A stream opened for writing without
// kShareWrite holds an exclusive advisory lock (flock) on the file, and one opened only
// for reading without kShareWrite a shared lock, so that the program's own streams keep
// the exclusion the sharing flags ask for; a conflicting Open fails with EWOULDBLOCK.
// Other programs may still change a file at any time, so its size is never cached.
//
// Errors are errno values: GetState reports the last one (0 when healthy; -2 while closed
// with no error, as before the first Open); the stream stays open and usable after a
// failed call. A successful Open clears the error.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <string>

namespace Zo::IO {

// Creation dispositions (argument of Open).
constexpr int32_t kDispositionCreateNew = 1;       // fails when the file exists
constexpr int32_t kDispositionCreateAlways = 2;    // created, or emptied when it exists
constexpr int32_t kDispositionOpenExisting = 3;    // fails when the file is missing
constexpr int32_t kDispositionOpenAlways = 4;      // created when missing
constexpr int32_t kDispositionTruncateExisting = 5; // emptied; fails when the file is missing
constexpr int32_t kDispositionDefault = 6;         // OpenAlways with write access, else OpenExisting

// Sharing flags.
constexpr int32_t kShareRead = 1;
constexpr int32_t kShareWrite = 2;  // others may write: no lock is taken
constexpr int32_t kShareDelete = 4; // accepted, no effect here

// Usage hints (given to the system as access advice).
constexpr int32_t kUsageSequential = 1;
constexpr int32_t kUsageRandom = 2;

class FileStream : public Zo::tPlainCounted<IStream>
{
public:
    static constexpr uint32_t kType = 0x34722300;
    // GetState while closed.
    static constexpr int32_t kStateClosed = -2;

    FileStream();
    explicit FileStream(const char16_t* path);
    // UTF-8 path.
    explicit FileStream(const char* path);
    // A closed stream with the other's path and usage hints.
    FileStream(const FileStream& other);
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream() override;

    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mAccessFlags; }
    int32_t GetState() override;
    bool Close() override;
    uint32_t GetSize() override;
    bool SetSize(uint32_t size) override;
    int32_t GetPosition(int32_t positionType = kPositionTypeBegin) override;
    bool SetPosition(int32_t offset, int32_t positionType = kPositionTypeBegin) override;
    uint32_t GetAvailable() override;
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override;
    bool Write(const void* data, uint32_t size) override;

    // Only while closed and when a path is given. The UTF-8 form fails on malformed text.
    virtual bool SetPath(const char16_t* path);
    virtual bool SetPath(const char* path);
    // Copies the path, terminated, when it fits into capacity (otherwise an empty text);
    // returns the path's length in characters.
    virtual size_t GetPath(char16_t* destination, size_t capacity) const;
    // The UTF-8 form; without a destination returns the bytes the path needs. Returns
    // the path's UTF-8 length without the terminator.
    virtual size_t GetPath(char* destination, size_t capacity) const;
    // Opens the file; when already open (or access is 0) changes nothing and says whether
    // it is open.
    virtual bool Open(int32_t accessFlags = kAccessFlagRead, int32_t disposition = kDispositionDefault,
                      int32_t sharing = kShareRead, int32_t usageHints = 0);

    // Test seam for crash tests: once `count` more writes (Write and SetSize of any file
    // stream) have succeeded, every further write fails with EIO, as if the program had died
    // at that point. A negative count (the default) turns the seam off.
    static void SetWriteFailureAfter(int64_t count);

    bool IsOpen() const { return mFile >= 0; }
    const std::u16string& Path() const { return mPath; }
    int32_t GetDisposition() const { return mDisposition; }
    int32_t GetSharing() const { return mSharing; }
    int32_t GetUsageHints() const { return mUsageHints; }
    // The path the file was opened under (after resolution), empty while closed.
    const std::string& NativePath() const { return mNativePath; }

private:
    void Fail(int error);
    bool FileSize(int64_t& size);

    int mFile = -1;
    std::u16string mPath;
    int32_t mAccessFlags = 0;
    int32_t mDisposition = 0;
    int32_t mSharing = 0;
    int32_t mUsageHints = 0;
    int32_t mLastError = 0;
    std::string mNativePath;
};

} // namespace Zo::IO
