#include "graphics/core/pixor/PixorStream.h"

#include "Core/AxlKernel/io/IStream.h"

namespace Pixor {

int32_t StreamRead(Zo::IO::IStream* stream, void* buffer, int32_t count)
{
    if (!stream || !buffer || count <= 0)
        return 0;
    const uint32_t read = stream->Read(buffer, uint32_t(count));
    return read == Zo::IO::kSizeTypeError ? 0 : int32_t(read);
}

int64_t StreamTell(Zo::IO::IStream* stream)
{
    return stream ? int64_t(stream->GetPosition(Zo::IO::kPositionTypeBegin)) : -1;
}

bool StreamSeek(Zo::IO::IStream* stream, int64_t position)
{
    if (!stream || position < 0 || position > INT32_MAX)
        return false;
    return stream->SetPosition(int32_t(position), Zo::IO::kPositionTypeBegin);
}

} // namespace Pixor
