/*
 * Connects a writable stream to one writing codec and passes images on to it. After AttachStream,
 * an open call picks the codec and OpenWith stores its handle, WriteImage may then be called
 * repeatedly, and Close lets the codec finish. The destructor and AttachStream also close an open
 * image but discard the result, so a caller that needs to know whether the file was finished calls
 * Close itself.
 */
#include "graphics/core/pixor/ImageWriter.h"

#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/PixorStream.h"
#include "graphics/core/pixor/PixorTypes.h"

#include "Core/AxlKernel/io/IStream.h"

namespace Pixor {

ImageWriter::~ImageWriter()
{
    if (mStream)
    {
        if (mOpen)
            Close();
        mStream->Release();
        mStream = nullptr;
    }
}

bool ImageWriter::AttachStream(Zo::IO::IStream* stream)
{
    if (mOpen)
        Close();
    const bool writable = stream && (stream->GetAccessFlags() & Zo::IO::kAccessFlagWrite);
    // As in the reader, taking the new reference first keeps a stream alive when it is attached
    // again.
    if (writable)
        stream->AddRef();
    if (mStream)
        mStream->Release();
    mStream = writable ? stream : nullptr;
    return writable;
}

bool ImageWriter::OpenWith(const CodecDescriptor* codec, int32_t argument)
{
    mCodec = codec;
    if (!codec || !codec->mOpen)
        return false;
    void* handle = nullptr;
    const int32_t opened = codec->mOpen(&handle, mStream, 0, argument);
    // Success here is the codec's return value, whereas the reader goes by the handle. After a
    // failure mOpen stays false but mCodec keeps the codec.
    if (!opened)
    {
        // A codec that failed keeps no handle.
        if (handle && codec->mClose)
            codec->mClose(handle);
        return false;
    }
    mHandle = handle;
    mOpen = true;
    return true;
}

bool ImageWriter::Open(uint32_t format, int32_t argument)
{
    if (mOpen || !mStream)
        return false;
    const CodecDescriptor* codec = nullptr;
    if (format == kPixorFormatByExtension || format == kPixorFormatByExtensionOrDetect)
    {
        char extension[8];
        if (GetStreamFileExtension(mStream, extension, sizeof(extension)))
            codec = FindWriterCodecByExtension(extension);
    }
    else if (format == kPixorFormatDetect)
    {
        // This is the codec left by an earlier OpenWith that failed; Close clears it, so after a
        // finished file there is none and the open returns false.
        codec = mCodec;
    }
    else
    {
        // The loop runs to the end of the list, so the last codec with the id wins.
        for (const CodecDescriptor* c = GetWriterRegistry(); c; c = c->mNext)
            if (c->mFormatId == format)
                codec = c;
    }
    if (!codec)
        return false;
    return OpenWith(codec, argument);
}

bool ImageWriter::OpenByExtension(const char16_t* extension, int32_t argument)
{
    if (mOpen || !mStream)
        return false;
    char text[261];
    NarrowExtension(extension, text);
    const CodecDescriptor* codec = FindWriterCodecByExtension(text);
    if (!codec)
        return false;
    return OpenWith(codec, argument);
}

bool ImageWriter::WriteImage(const ImageInfo* info, const void* pixels, int32_t pitch)
{
    if (!mOpen || !mCodec || !mCodec->mWrite || !info || !pixels)
        return false;
    return mCodec->mWrite(mHandle, info, pixels, pitch) != 0;
}

bool ImageWriter::Close()
{
    if (!mOpen)
        return false;
    // A codec without mClose counts as not finished. The state is cleared whatever the result, so
    // a failed finish cannot be tried again.
    const bool finished = mCodec && mCodec->mClose && mCodec->mClose(mHandle) != 0;
    mCodec = nullptr;
    mHandle = nullptr;
    mOpen = false;
    return finished;
}

} // namespace Pixor
