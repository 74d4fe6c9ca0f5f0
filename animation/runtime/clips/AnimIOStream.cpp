/*
 * Moves bytes for the animation streams, through a C file handle or a growable byte vector. File
 * operations that return a value answer -1 while the handle is null, and opening by path fills the
 * same handle those operations use. The memory stream keeps its position between 0 and the
 * vector's size, and its reads and writes rely on that.
 */
#include "animation/runtime/clips/AnimIOStream.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"

#include <algorithm>
#include <cstring>
#include <string>

void AnimFileStream::Seek(int64_t offset, int origin)
{
    if (mFile)
        std::fseek(mFile, long(offset), origin);
}

int64_t AnimFileStream::Tell()
{
    return mFile ? int64_t(std::ftell(mFile)) : -1;
}

int64_t AnimFileStream::Read(void* buffer, int64_t length)
{
    if (!mFile)
        return -1;
    return length > 0 ? int64_t(std::fread(buffer, 1, size_t(length), mFile)) : 0;
}

int64_t AnimFileStream::Write(const void* data, int64_t length)
{
    if (!mFile)
        return -1;
    return length > 0 ? int64_t(std::fwrite(data, 1, size_t(length), mFile)) : 0;
}

int64_t AnimFileStream::GetSize()
{
    if (!mFile)
        return -1;
    // The position is saved before the jump to the end and put back afterwards, so a size query
    // between two reads does not disturb them.
    const long here = std::ftell(mFile);
    if (here < 0 || std::fseek(mFile, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(mFile);
    std::fseek(mFile, here, SEEK_SET);
    return size;
}

void AnimMemoryStream::Seek(int64_t offset, int origin)
{
    const int64_t base = origin == SEEK_CUR ? mPosition : origin == SEEK_END ? int64_t(mBytes.size()) : 0;
    // With 10 bytes, SEEK_END plus 5 lands on 10 and SEEK_SET minus 3 lands on 0.
    mPosition = std::clamp<int64_t>(base + offset, 0, int64_t(mBytes.size()));
}

int64_t AnimMemoryStream::Read(void* buffer, int64_t length)
{
    // Only what is left is copied: 10 bytes at position 8 with length 4 give 2. A negative length
    // counts as 0.
    const int64_t count = std::clamp<int64_t>(int64_t(mBytes.size()) - mPosition, 0, std::max<int64_t>(length, 0));
    if (count > 0)
        std::memcpy(buffer, mBytes.data() + mPosition, size_t(count));
    mPosition += count;
    return count;
}

int64_t AnimMemoryStream::Write(const void* data, int64_t length)
{
    if (length <= 0)
        return 0;
    // Bytes already there are overwritten, and the vector grows only past its end: 4 bytes written
    // at position 8 of 10 make it 12.
    if (size_t(mPosition + length) > mBytes.size())
        mBytes.resize(size_t(mPosition + length));
    std::memcpy(mBytes.data() + mPosition, data, size_t(length));
    mPosition += length;
    return length;
}

bool FileAnimStream::Open(const char* path, const char* mode)
{
    Close();
    if (!path || !mode || !*mode)
        return false;
    // An update mode such as "r+b" counts as writing too, because of the plus sign.
    const bool writing = std::strpbrk(mode, "wa+") != nullptr;
    std::string resolved;
    Zo::IO::CaseInsensitivePath::Resolve(path, resolved,
                                         writing ? Zo::IO::CaseInsensitivePath::Mode::kCreate
                                                 : Zo::IO::CaseInsensitivePath::Mode::kExisting);
    mFile = std::fopen(resolved.c_str(), mode);
    return mFile != nullptr;
}

void FileAnimStream::Close()
{
    if (mFile)
        std::fclose(mFile);
    mFile = nullptr;
}
