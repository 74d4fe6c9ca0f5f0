/*
 * Puts bounds and a single failure convention around the engine's streams, so that codecs can test
 * one count or flag. Null streams and counts or positions out of range are refused before the
 * stream is touched.
 */
#include "graphics/core/pixor/PixorStream.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"

#include <cstring>

namespace Pixor {

int32_t StreamRead(Zo::IO::IStream* stream, void* buffer, int32_t count)
{
    if (!stream || !buffer || count <= 0)
        return 0;
    // The error value is compared while still unsigned; cast first, it could pass for a count.
    const uint32_t read = stream->Read(buffer, uint32_t(count));
    return read == Zo::IO::kSizeTypeError ? 0 : int32_t(read);
}

int64_t StreamTell(Zo::IO::IStream* stream)
{
    return stream ? int64_t(stream->GetPosition(Zo::IO::kPositionTypeBegin)) : -1;
}

bool StreamSeek(Zo::IO::IStream* stream, int64_t position)
{
    // SetPosition is given 32 bits, so a larger position is refused here instead of being cut to a
    // wrong one.
    if (!stream || position < 0 || position > INT32_MAX)
        return false;
    return stream->SetPosition(int32_t(position), Zo::IO::kPositionTypeBegin);
}

int32_t StreamWrite(Zo::IO::IStream* stream, const void* buffer, int32_t count)
{
    if (!stream || count < 0 || (count > 0 && !buffer))
        return 0;
    return stream->Write(buffer, uint32_t(count)) ? count : 0;
}

uint32_t StreamGetSize(Zo::IO::IStream* stream)
{
    if (!stream)
        return 0;
    const uint32_t size = stream->GetSize();
    return size == Zo::IO::kSizeTypeError ? 0 : size;
}

bool GetStreamFileExtension(Zo::IO::IStream* stream, char* buffer, int32_t size)
{
    if (!buffer || size < 1)
        return false;
    // Emptied before the stream is examined, so a later false still leaves a terminated string.
    buffer[0] = 0;
    if (!stream || stream->GetType() != Zo::IO::FileStream::kType)
        return false;
    char path[260] = {};
    static_cast<Zo::IO::FileStream*>(stream)->GetPath(path, sizeof(path));
    // The last dot of the file name; a dot in a folder name is no extension.
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return false;
    // strncpy adds no terminator to a cut text: "tga" with size 3 becomes "tg".
    std::strncpy(buffer, dot + 1, size_t(size - 1));
    buffer[size - 1] = 0;
    return buffer[0] != 0;
}

} // namespace Pixor
