#pragma once
// One logical file of any size kept as a row of ordinary files (parts) of at most one part
// size each, every part held by its own FileStream. Part 0 is the path itself; part k is
// the path with ".%03d" (k) put before its extension: for data.bin part 2 is data.002.bin,
// for data it is data.002. Sizes and positions are 64-bit. It is not an IStream.
//
// State codes: 0 healthy; ENOENT when the first part must exist and does not; EACCES for
// writing on a stream opened without write access; EEXIST for kDispositionCreateNew over an
// existing first part; EFBIG when part 1,000 would be needed; EINVAL for an empty path or
// one of 255 characters or more; kStateNoPartLeft when removing a part would leave none;
// kStateNotOpen when a part is added with none open; otherwise the GetState of the part
// whose call failed.

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace Zo::IO {

class FileStream;

class BigFileStream
{
public:
    static constexpr uint64_t kDefaultPartSize = uint64_t(1) << 30;
    static constexpr uint32_t kMaxParts = 999;
    // Paths are shorter than this many characters.
    static constexpr size_t kMaxPathLength = 255;
    // GetSize with nothing open.
    static constexpr uint64_t kSizeError = 0xFFFFFFFFu;

    static constexpr int32_t kStateFileNotFound = ENOENT;
    static constexpr int32_t kStateAccessDenied = EACCES;
    static constexpr int32_t kStateFileExists = EEXIST;
    static constexpr int32_t kStateTooManyParts = EFBIG;
    static constexpr int32_t kStateInvalidName = EINVAL;
    static constexpr int32_t kStateNoPartLeft = -1;
    static constexpr int32_t kStateNotOpen = -2;

    // UTF-8 path or null.
    explicit BigFileStream(const char* path = nullptr);
    ~BigFileStream();
    BigFileStream(const BigFileStream&) = delete;
    BigFileStream& operator=(const BigFileStream&) = delete;

    // Only while no part is open. A path of 256 characters or more is not kept.
    bool SetPath(const char16_t* path);
    // The size of every part but the last; only while no part is open (tests use small
    // parts). Must lie between 1 and kDefaultPartSize.
    bool SetPartSize(uint64_t partSize);
    uint64_t GetPartSize() const { return mPartSize; }

    // Writes the file name of a part into destination when it fits with its terminator
    // (otherwise an empty text); returns its length.
    size_t GetPartPath(char16_t* destination, size_t capacity, uint32_t partIndex) const;
    std::u16string PartPath(uint32_t partIndex) const;

    int32_t GetState() const { return mState; }
    uint32_t GetPartCount() const { return uint32_t(mParts.size()); }

    bool Open(int32_t accessFlags, int32_t disposition, int32_t sharing, int32_t usageHints);
    bool Close();
    bool Flush();
    uint64_t GetSize();
    bool SetSize(uint64_t size);
    // Position types of IStream. Positions past the end add parts (with write access).
    bool SetPosition(int64_t offset, int32_t positionType);
    uint64_t GetPosition() const { return uint64_t(mCurrent) * mPartSize + mPosition; }
    // Bytes read (0 at the end), or -1.
    int64_t Read(void* destination, uint32_t count);
    bool Write(const void* source, uint32_t count);
    bool AddPart();
    bool RemoveLastPart();

private:
    void SplitPath();
    void TakeState(FileStream* part);
    void RereadPosition();
    bool Fail(int32_t state);
    void CloseParts();
    bool Writable() const;

    std::vector<FileStream*> mParts;
    uint32_t mCurrent = 0;
    uint64_t mPosition = 0; // within the current part
    std::u16string mPath;
    std::u16string mPathWithoutExtension;
    std::u16string mExtension;
    bool mHasExtension = false;
    int32_t mAccessFlags = 0;
    int32_t mDisposition = 0;
    int32_t mSharing = 0;
    int32_t mUsageHints = 0;
    int32_t mState = 0;
    uint64_t mPartSize = kDefaultPartSize;
};

} // namespace Zo::IO
