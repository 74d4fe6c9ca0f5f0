/*
 * Keeps what both zlib streams need between one open and the next. The buffer and the zlib record
 * are made by the first Attach and used again later, while the wrapped stream changes with each
 * one. The destructor frees only the record itself, so a derived class must call deflateEnd or
 * inflateEnd in its own destructor, which runs earlier.
 */
#include "app/resources/stream/ZLibStreamBase.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {

// zlib's memory comes from the program's default allocator.
voidpf ZLibAlloc(voidpf, uInt items, uInt size)
{
    // Guards the product where size_t has 32 bits: 65536 x 65536 would wrap to 0 there.
    if (size != 0 && items > SIZE_MAX / size)
        return nullptr;
    return Zo::GetDefaultCoreAllocator()->Alloc(size_t(items) * size, "StreamCompressionZLib/z_stream_s", 0);
}

void ZLibFree(voidpf, voidpf address)
{
    Zo::GetDefaultCoreAllocator()->Free(address);
}

} // namespace

ZLibStreamBase::~ZLibStreamBase()
{
    ReleaseStream();
    delete mZStream;
    delete[] mBuffer;
}

int32_t ZLibStreamBase::GetState()
{
    if (!mOpen)
        return -2;
    return (mFailed || (mZStream != nullptr && mZStream->msg != nullptr)) ? -1 : 0;
}

bool ZLibStreamBase::SetFormat(int32_t format)
{
    if (format != kFormatZLib && format != kFormatGzip)
        return false;
    mFormat = format;
    return true;
}

bool ZLibStreamBase::SetBufferSize(uint32_t size)
{
    if (mOpen || size == 0)
        return false;
    mBufferSize = size;
    delete[] mBuffer;
    mBuffer = nullptr;
    return true;
}

void ZLibStreamBase::Attach(Zo::IO::IStream* stream)
{
    // Taken before the old stream is released: if both are the same object, the release could
    // otherwise delete it.
    stream->AddRef();
    ReleaseStream();
    mStream = stream;
    mFailed = false;
    if (mBuffer == nullptr)
        mBuffer = new uint8_t[mBufferSize];
    if (mZStream == nullptr) {
        mZStream = new z_stream_s;
        // Zeroing also clears msg, which GetState reads as a sign of an error.
        std::memset(mZStream, 0, sizeof(*mZStream));
        mZStream->zalloc = ZLibAlloc;
        mZStream->zfree = ZLibFree;
    }
}

void ZLibStreamBase::ReleaseStream()
{
    if (mStream != nullptr) {
        mStream->Release();
        mStream = nullptr;
    }
}
