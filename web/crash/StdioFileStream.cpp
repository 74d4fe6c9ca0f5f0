/*
 * Maps the stream interface onto a FILE handle and narrows its sizes and positions to 32 bits.
 * Attach takes over the handle, and Close or the destructor ends that ownership; without a handle
 * the operations answer with their failure value. GetSize measures by moving the file position,
 * and GetAvailable and positions relative to the end build on it.
 */
#include "web/crash/StdioFileStream.h"

#include "web/crash/SafeText.h"

#include <cstring>

cStdioFileStream::~cStdioFileStream()
{
    Close();
}

bool cStdioFileStream::Attach(FILE* file, int32_t access, const char* path)
{
    // After a refusal the passed handle still belongs to the caller.
    if (mFile || !file)
        return false;
    mFile = file;
    mAccess = access;
    std::memset(mPath, 0, sizeof mPath);
    if (path)
        CopyText(mPath, sizeof mPath, path);
    return true;
}

bool cStdioFileStream::Close()
{
    if (!mFile)
        return false;
    bool closed = std::fclose(mFile) == 0;
    // The handle is dropped even when fclose reports an error, since it may not be used after that
    // call. mPath stays readable until the next Attach.
    mFile = nullptr;
    mAccess = Zo::IO::kAccessFlagNone;
    return closed;
}

uint32_t cStdioFileStream::GetSize()
{
    if (!mFile)
        return Zo::IO::kSizeTypeError;
    // The position is saved, moved to the end to read the size, and then restored, so reading and
    // writing carry on where they were.
    long position = std::ftell(mFile);
    if (position < 0 || std::fseek(mFile, 0, SEEK_END) != 0)
        return Zo::IO::kSizeTypeError;
    long size = std::ftell(mFile);
    std::fseek(mFile, position, SEEK_SET);
    // The error value itself cannot be a valid size, so files that large or larger report an
    // error.
    return size < 0 || size >= long(Zo::IO::kSizeTypeError) ? Zo::IO::kSizeTypeError : uint32_t(size);
}

int32_t cStdioFileStream::GetPosition(int32_t positionType)
{
    if (!mFile)
        return -1;
    long position = std::ftell(mFile);
    if (position < 0 || position > INT32_MAX)
        return -1;
    switch (positionType) {
    case Zo::IO::kPositionTypeBegin: return int32_t(position);
    case Zo::IO::kPositionTypeCurrent: return 0;
    case Zo::IO::kPositionTypeEnd: {
        uint32_t size = GetSize();
        // Positions from the end are zero or negative: position 40 in a file of 100 bytes gives
        // -60.
        return size == Zo::IO::kSizeTypeError ? -1 : int32_t(position - long(size));
    }
    default: return -1;
    }
}

bool cStdioFileStream::SetPosition(int32_t offset, int32_t positionType)
{
    if (!mFile)
        return false;
    int origin = positionType == Zo::IO::kPositionTypeBegin     ? SEEK_SET
                 : positionType == Zo::IO::kPositionTypeCurrent ? SEEK_CUR
                 : positionType == Zo::IO::kPositionTypeEnd     ? SEEK_END
                                                                : -1;
    // An unknown position type has become -1 and is refused before any seek.
    return origin >= 0 && std::fseek(mFile, offset, origin) == 0;
}

uint32_t cStdioFileStream::GetAvailable()
{
    uint32_t size = GetSize();
    int32_t position = GetPosition();
    // A position beyond the end gives 0; the subtraction would otherwise wrap to a huge count.
    if (size == Zo::IO::kSizeTypeError || position < 0 || uint32_t(position) > size)
        return 0;
    return size - uint32_t(position);
}

uint32_t cStdioFileStream::Read(void* data, uint32_t size)
{
    if (!mFile || !(mAccess & Zo::IO::kAccessFlagRead))
        return Zo::IO::kSizeTypeError;
    size_t got = std::fread(data, 1, size, mFile);
    // A short read at the end of the file is no error and returns the smaller count, down to 0.
    if (got < size && std::ferror(mFile))
        return Zo::IO::kSizeTypeError;
    return uint32_t(got);
}

bool cStdioFileStream::Flush()
{
    return mFile && std::fflush(mFile) == 0;
}

bool cStdioFileStream::Write(const void* data, uint32_t size)
{
    if (!mFile || !(mAccess & Zo::IO::kAccessFlagWrite))
        return false;
    // A partial write counts as failure, though some of the bytes may have been taken.
    return std::fwrite(data, 1, size, mFile) == size;
}
