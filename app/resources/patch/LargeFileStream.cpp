/*
 * Wraps one POSIX file descriptor as a stream for reading and writing. A path has to be set before
 * opening, and mFile, which is -1 while closed, decides whether the reading, writing and seeking
 * calls do anything. The 32-bit size, position and available calls go through the 64-bit ones and
 * narrow their results. A failed read, write, seek or flush leaves its system error as the state,
 * which the next successful open clears.
 */
#include "app/resources/patch/LargeFileStream.h"

#include "app/resources/patch/ArchiveDestination.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LargeFileStream::LargeFileStream(const char16_t* path)
{
    SetPath(path);
}

LargeFileStream::~LargeFileStream()
{
    Close();
}

// Has to run right after the failed call, while errno still holds its error. EIO stands in for 0,
// so a failure never looks healthy in the state.
bool LargeFileStream::Fail()
{
    mLastError = errno != 0 ? errno : EIO;
    return false;
}

int32_t LargeFileStream::GetAccessFlags()
{
    return mFile >= 0 ? Zo::IO::kAccessFlagReadWrite : Zo::IO::kAccessFlagNone;
}

bool LargeFileStream::SetPath(const char16_t* path)
{
    // The path is fixed while the file is open, so mPath keeps naming the file behind mFile.
    if (mFile >= 0)
        return false;
    mPath = path != nullptr ? path : u"";
    return true;
}

bool LargeFileStream::Open()
{
    if (mFile >= 0)
        return true;
    std::string native;
    if (mPath.empty() || !Zo::IO::PathToNative(mPath.c_str(), native)) {
        mLastError = EINVAL;
        return false;
    }
    mFile = ::open(native.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (mFile < 0)
        return Fail();
    struct stat info;
    // Sizes and seeks only make sense on a regular file, so a device or pipe is closed again and
    // refused.
    if (::fstat(mFile, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(mFile);
        mFile = -1;
        mLastError = EINVAL;
        return false;
    }
    mLastError = 0;
    return true;
}

bool LargeFileStream::Close()
{
    if (mFile < 0)
        return true;
    // The descriptor is given up even when close reports an error, since a second close could hit
    // a number already reused.
    const bool good = ::close(mFile) == 0;
    mFile = -1;
    return good || Fail();
}

bool LargeFileStream::GetSize64(uint64_t& size)
{
    struct stat info;
    if (mFile < 0 || ::fstat(mFile, &info) != 0)
        return mFile < 0 ? false : Fail();
    size = uint64_t(info.st_size);
    return true;
}

bool LargeFileStream::GetPosition64(int32_t mode, int64_t& position)
{
    if (mFile < 0 || (mode != 0 && mode != 2))
        return false;
    const off_t current = ::lseek(mFile, 0, SEEK_CUR);
    if (current < 0)
        return Fail();
    uint64_t size = 0;
    if (mode == 2 && !GetSize64(size))
        return false;
    // At byte 30 of a 100-byte file, mode 0 gives 30 and mode 2 gives -70, which GetAvailable
    // turns into 70.
    position = mode == 0 ? int64_t(current) : int64_t(current) - int64_t(size);
    return true;
}

bool LargeFileStream::SetPosition64(int64_t distance, int32_t mode)
{
    if (mFile < 0)
        return false;
    const int whence = mode == 1 ? SEEK_CUR : mode == 2 ? SEEK_END : SEEK_SET;
    return ::lseek(mFile, off_t(distance), whence) >= 0 || Fail();
}

uint32_t LargeFileStream::GetSize()
{
    uint64_t size = 0;
    return GetSize64(size) && size < Zo::IO::kSizeTypeError ? uint32_t(size) : Zo::IO::kSizeTypeError;
}

bool LargeFileStream::SetSize(uint32_t size)
{
    return mFile >= 0 && (::ftruncate(mFile, off_t(size)) == 0 || Fail());
}

int32_t LargeFileStream::GetPosition(int32_t positionType)
{
    int64_t position = 0;
    if (positionType == Zo::IO::kPositionTypeCurrent)
        return 0;
    if (!GetPosition64(positionType == Zo::IO::kPositionTypeEnd ? 2 : 0, position) || position > INT32_MAX ||
        position < INT32_MIN)
        return -1;
    return int32_t(position);
}

bool LargeFileStream::SetPosition(int32_t offset, int32_t positionType)
{
    return SetPosition64(offset, positionType);
}

uint32_t LargeFileStream::GetAvailable()
{
    int64_t position = 0;
    if (!GetPosition64(2, position))
        return 0;
    return position >= 0 ? 0 : uint32_t(std::min<int64_t>(-position, INT32_MAX));
}

uint32_t LargeFileStream::Read(void* data, uint32_t size)
{
    if (mFile < 0)
        return Zo::IO::kSizeTypeError;
    ssize_t got;
    // A read that a signal interrupts before any data arrives is repeated; a short count, or 0 at
    // the end, is returned as it is.
    do
        got = ::read(mFile, data, size);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        Fail();
        return Zo::IO::kSizeTypeError;
    }
    return uint32_t(got);
}

bool LargeFileStream::Flush()
{
    return mFile >= 0 && (::fdatasync(mFile) == 0 || Fail());
}

bool LargeFileStream::Write(const void* data, uint32_t size)
{
    if (mFile < 0)
        return false;
    return ArchiveDestination::WriteAll(mFile, data, size) || Fail();
}
