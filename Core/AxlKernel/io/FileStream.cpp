/*
 * Implements a stream directly on a POSIX descriptor, with no buffer of its own. Open translates
 * the flags, resolves the path, takes the lock, empties the file if asked and only then stores the
 * descriptor in mFile, which the other stream calls need. Failed system calls leave their errno in
 * mLastError, and a later success other than Open does not clear it. Write and SetSize first ask
 * WriteAllowed, which shares one counter among all streams.
 */
#include "Core/AxlKernel/io/FileStream.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zo::IO {

namespace {

std::atomic<int64_t> gWritesBeforeFailure{-1};

// False when the crash-test seam says this write must fail.
bool WriteAllowed()
{
    int64_t left = gWritesBeforeFailure.load();
    // With 2 allowed writes left, two calls take the counter to 1 and then 0, and both pass; the
    // third finds 0 and fails. A failed exchange reloads left, so two threads cannot use up the
    // same write. The off value -1 skips the loop and passes.
    while (left > 0 && !gWritesBeforeFailure.compare_exchange_weak(left, left - 1))
    {
    }
    return left != 0;
}

} // namespace

void FileStream::SetWriteFailureAfter(int64_t count)
{
    gWritesBeforeFailure = count < 0 ? -1 : count;
}

FileStream::FileStream() = default;

FileStream::FileStream(const char16_t* path)
{
    if (path)
        mPath = path;
}

FileStream::FileStream(const char* path)
{
    if (path)
        SetPath(path);
}

// The descriptor stays with the original, since two streams owning it would both close it, and the
// counting base is built afresh instead of copied.
FileStream::FileStream(const FileStream& other)
    : tPlainCounted(), mPath(other.mPath), mUsageHints(other.mUsageHints)
{
}

FileStream::~FileStream()
{
    Close();
}

int32_t FileStream::GetState()
{
    // A failed Open leaves the stream closed with its error: that error is the answer.
    if (mLastError != 0)
        return mLastError;
    return IsOpen() ? 0 : kStateClosed;
}

void FileStream::Fail(int error)
{
    mLastError = error;
}

bool FileStream::SetPath(const char16_t* path)
{
    if (IsOpen() || !path)
        return false;
    mPath = path;
    return true;
}

bool FileStream::SetPath(const char* path)
{
    if (IsOpen() || !path)
        return false;
    // The first call only measures. For "abc" it gives 3, so 4 units are reserved for the text and
    // its terminator, then the string is cut back to 3.
    const ptrdiff_t needed = Zo::StdC::Strlcpy8To16(nullptr, path, 0, Zo::StdC::kUntilTerminator);
    if (needed < 0)
        return false;
    std::u16string converted(size_t(needed) + 1, u'\0');
    Zo::StdC::Strlcpy8To16(converted.data(), path, converted.size(), Zo::StdC::kUntilTerminator);
    converted.resize(size_t(needed));
    mPath = std::move(converted);
    return true;
}

// A result equal to or above capacity means the path was not copied: 10 characters need a capacity
// of 11.
size_t FileStream::GetPath(char16_t* destination, size_t capacity) const
{
    if (destination && capacity > 0)
    {
        if (mPath.size() < capacity)
            std::memcpy(destination, mPath.c_str(), (mPath.size() + 1) * sizeof(char16_t));
        else
            destination[0] = 0;
    }
    return mPath.size();
}

size_t FileStream::GetPath(char* destination, size_t capacity) const
{
    const std::string utf8 = ConvertToString8FromString16(mPath);
    if (destination && capacity > 0)
    {
        if (utf8.size() < capacity)
            std::memcpy(destination, utf8.c_str(), utf8.size() + 1);
        else
            destination[0] = 0;
    }
    return utf8.size();
}

bool FileStream::Open(int32_t accessFlags, int32_t disposition, int32_t sharing, int32_t usageHints)
{
    if (IsOpen() || (accessFlags & kAccessFlagReadWrite) == 0)
        return IsOpen();
    const bool writing = (accessFlags & kAccessFlagWrite) != 0;
    if (disposition == kDispositionDefault)
        disposition = writing ? kDispositionOpenAlways : kDispositionOpenExisting;

    // O_CLOEXEC keeps the descriptor from programs the process starts; O_NOCTTY stops a terminal
    // path from becoming its controlling terminal.
    int flags = O_CLOEXEC | O_NOCTTY;
    flags |= writing ? ((accessFlags & kAccessFlagRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
    bool truncate = false;
    bool mayCreate = false;
    switch (disposition)
    {
    case kDispositionCreateNew: flags |= O_CREAT | O_EXCL; mayCreate = true; break;
    case kDispositionCreateAlways: flags |= O_CREAT; truncate = true; mayCreate = true; break;
    case kDispositionOpenAlways: flags |= O_CREAT; mayCreate = true; break;
    case kDispositionTruncateExisting: truncate = true; break;
    default: disposition = kDispositionOpenExisting; break;
    }
    // Emptying a file needs write access; a read-only descriptor never truncates.
    if (truncate && !writing)
    {
        // Refused before open(), so a read-only CreateAlways does not leave a new empty file
        // behind.
        Fail(EINVAL);
        return false;
    }
    if (mPath.empty())
    {
        Fail(ENOENT);
        return false;
    }

    std::string native;
    CaseInsensitivePath::Resolve(mPath.c_str(), native,
                                 mayCreate ? CaseInsensitivePath::Mode::kCreate : CaseInsensitivePath::Mode::kExisting);
    if (native.empty())
    {
        Fail(EINVAL);
        return false;
    }

    int fd;
    do
        fd = ::open(native.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        Fail(errno);
        return false;
    }
    struct stat st;
    // open() accepts a directory for reading, so directories are turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        Fail(error);
        return false;
    }
    if ((sharing & kShareWrite) == 0)
    {
        // The lock belongs to this open() rather than to the process, so two streams of one
        // program can conflict, and closing the descriptor drops it. LOCK_NB makes a conflict fail
        // at once instead of waiting. A stream opened with kShareWrite does not look at locks held
        // by others.
        const int operation = (writing ? LOCK_EX : LOCK_SH) | LOCK_NB;
        int result;
        do
            result = ::flock(fd, operation);
        while (result != 0 && errno == EINTR);
        if (result != 0)
        {
            const int error = errno;
            ::close(fd);
            Fail(error);
            return false;
        }
    }
    // Truncated only once the lock is held, so a file another stream writes is left alone.
    if (truncate && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0)
    {
        const int error = errno;
        ::close(fd);
        Fail(error);
        return false;
    }
    // The hints are compared whole, so passing both flags (3) gives no advice.
    if (usageHints == kUsageSequential)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    else if (usageHints == kUsageRandom)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);

    // The stream's state is stored only after the steps that can fail, so a failed Open leaves it
    // closed.
    mFile = fd;
    mNativePath = std::move(native);
    mAccessFlags = accessFlags & kAccessFlagReadWrite;
    mDisposition = disposition;
    mSharing = sharing;
    mUsageHints = usageHints;
    mLastError = 0;
    return true;
}

bool FileStream::Close()
{
    if (!IsOpen())
        return true;
    const int result = ::close(mFile);
    // The descriptor is forgotten even when close() fails: Linux has released it by then, and a
    // second close could hit an unrelated file given the same number. mPath is kept, so the stream
    // can be opened again.
    mFile = -1;
    mAccessFlags = 0;
    mDisposition = 0;
    mSharing = 0;
    mUsageHints = 0;
    mNativePath.clear();
    // A failed close may have lost written data: that is reported, not hidden.
    if (result != 0 && errno != EINTR)
    {
        mLastError = errno;
        return false;
    }
    return true;
}

bool FileStream::FileSize(int64_t& size)
{
    struct stat st;
    if (::fstat(mFile, &st) != 0)
    {
        Fail(errno);
        return false;
    }
    size = st.st_size;
    return true;
}

uint32_t FileStream::GetSize()
{
    if (!IsOpen())
        return kSizeTypeError;
    int64_t size = 0;
    if (!FileSize(size))
        return kSizeTypeError;
    // Equality is refused too, since a file of exactly that size would return the failure value.
    if (size >= int64_t(kSizeTypeError))
    {
        Fail(EOVERFLOW); // not expressible in 32 bits
        return kSizeTypeError;
    }
    return uint32_t(size);
}

bool FileStream::SetSize(uint32_t size)
{
    if (!IsOpen())
        return false;
    if (!WriteAllowed())
    {
        Fail(EIO);
        return false;
    }
    int result;
    // ftruncate leaves the position alone and fills any added part with zeros.
    do
        result = ::ftruncate(mFile, off_t(size));
    while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        Fail(errno);
        return false;
    }
    return true;
}

int32_t FileStream::GetPosition(int32_t positionType)
{
    if (!IsOpen())
        return -1;
    const off_t position = ::lseek(mFile, 0, SEEK_CUR);
    if (position < 0)
    {
        Fail(errno);
        return -1;
    }
    if (position > INT32_MAX)
    {
        Fail(EOVERFLOW);
        return -1;
    }
    if (positionType == kPositionTypeBegin)
        return int32_t(position);
    if (positionType == kPositionTypeEnd)
    {
        int64_t size = 0;
        if (!FileSize(size))
            return -1;
        // At byte 40 of a 100-byte file this gives -60.
        const int64_t difference = int64_t(position) - size;
        if (difference < INT32_MIN)
        {
            Fail(EOVERFLOW);
            return -1;
        }
        return int32_t(difference);
    }
    return 0;
}

bool FileStream::SetPosition(int32_t offset, int32_t positionType)
{
    if (!IsOpen())
        return false;
    const int whence = positionType == kPositionTypeCurrent ? SEEK_CUR
                       : positionType == kPositionTypeEnd   ? SEEK_END
                                                            : SEEK_SET;
    if (::lseek(mFile, off_t(offset), whence) < 0)
    {
        Fail(errno);
        return false;
    }
    return true;
}

uint32_t FileStream::GetAvailable()
{
    // Size and position are read separately: one byte left (position - size = -1) must not
    // read as a failure.
    if (!IsOpen())
        return kSizeTypeError;
    const off_t position = ::lseek(mFile, 0, SEEK_CUR);
    int64_t size = 0;
    if (position < 0)
    {
        Fail(errno);
        return kSizeTypeError;
    }
    if (!FileSize(size))
        return kSizeTypeError;
    const int64_t available = size - int64_t(position);
    // A position past the end, which seeking permits, counts as nothing left.
    if (available <= 0)
        return 0;
    // Large remainders are capped one below kSizeTypeError so they cannot pass for a failure.
    return available >= int64_t(kSizeTypeError) ? kSizeTypeError - 1 : uint32_t(available);
}

// Loops until size bytes are in or the file ends, as read() may return fewer. An error after some
// bytes still returns their count and leaves the error in GetState; with no bytes it returns
// kSizeTypeError.
uint32_t FileStream::Read(void* data, uint32_t size)
{
    if (!IsOpen() || (!data && size != 0))
        return kSizeTypeError;
    uint8_t* out = static_cast<uint8_t*>(data);
    uint32_t total = 0;
    while (total < size)
    {
        const ssize_t n = ::read(mFile, out + total, size - total);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            Fail(errno);
            return total > 0 ? total : kSizeTypeError;
        }
        if (n == 0)
            break;
        total += uint32_t(n);
    }
    return total;
}

// Write hands its bytes to the system at once, so this matters only for surviving a system crash
// or power loss.
bool FileStream::Flush()
{
    if (!IsOpen())
        return false;
    // Files that cannot be synchronised (pipes, devices) have nothing to flush.
    if (::fsync(mFile) != 0 && errno != EINVAL)
    {
        Fail(errno);
        return false;
    }
    return true;
}

bool FileStream::Write(const void* data, uint32_t size)
{
    if (!IsOpen() || (!data && size != 0))
        return false;
    // One call uses up one allowed write, whatever its size or the number of write() calls below.
    if (!WriteAllowed())
    {
        Fail(EIO);
        return false;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint32_t total = 0;
    while (total < size)
    {
        const ssize_t n = ::write(mFile, in + total, size - total);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            Fail(errno);
            // Bytes already written stay in the file, and the position stays after them.
            return false;
        }
        total += uint32_t(n);
    }
    return true;
}

} // namespace Zo::IO
