/*
 * Connects a readable stream to one reading codec and passes calls on to it through the codec's
 * function pointers. A stream is attached first, then one of the open calls picks a codec and
 * OpenWith stores the handle it makes; ReadInfo and ReadImage work on that handle until Close. The
 * reader holds its own reference on the stream for as long as it is attached, across several opens
 * if need be.
 */
#include "graphics/core/pixor/ImageReader.h"

#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/pixor/PixorStream.h"
#include "graphics/core/pixor/PixorTypes.h"

#include "Core/AxlKernel/io/IStream.h"

namespace Pixor {

namespace {

// A codec id picks every codec with that id in list order, so the last one wins.
const CodecDescriptor* LastWithId(const CodecDescriptor* registry, uint32_t id)
{
    const CodecDescriptor* found = nullptr;
    for (; registry; registry = registry->mNext)
        if (registry->mFormatId == id)
            found = registry;
    return found;
}

} // namespace

// Keeps the low byte of each character, so u".PNG" becomes "PNG" and a character above 0xFF turns
// into a different one. At most 260 characters are kept, leaving room for the terminator; null
// gives an empty text.
void NarrowExtension(const char16_t* extension, char (&text)[261])
{
    text[0] = 0;
    if (!extension)
        return;
    if (*extension == u'.')
        ++extension;
    int i = 0;
    for (; i < 260 && extension[i]; ++i)
        text[i] = char(extension[i] & 0xFF);
    text[i] = 0;
}

ImageReader::~ImageReader()
{
    if (mStream)
    {
        // The codec's handle may still use the stream, so it is closed before the reference is
        // given up.
        if (mOpen)
            Close();
        mStream->Release();
        mStream = nullptr;
    }
}

bool ImageReader::AttachStream(Zo::IO::IStream* stream)
{
    if (mOpen)
        Close();
    const bool readable = stream && (stream->GetAccessFlags() & Zo::IO::kAccessFlagRead);
    // The new reference is taken before the old one is released, so attaching the same stream
    // again cannot destroy it in between. An unreadable stream still drops the old one.
    if (readable)
        stream->AddRef();
    if (mStream)
        mStream->Release();
    mStream = readable ? stream : nullptr;
    return readable;
}

bool ImageReader::OpenWith(const CodecDescriptor* codec, int32_t* imageCount)
{
    mCodec = codec;
    if (!codec || !codec->mOpen)
        return false;
    void* handle = nullptr;
    const int32_t count = codec->mOpen(&handle, mStream, 0, 1);
    if (imageCount)
        *imageCount = count;
    mHandle = handle;
    // The handle decides success, not the count, which the caller receives even when the open
    // fails.
    mOpen = handle != nullptr;
    return mOpen;
}

bool ImageReader::Open(uint32_t format, int32_t* imageCount)
{
    if (mOpen || !mStream)
        return false;
    const CodecDescriptor* codec = nullptr;
    if (format == kPixorFormatDetect || format == kPixorFormatByExtension ||
        format == kPixorFormatByExtensionOrDetect)
    {
        char extension[8];
        if (format != kPixorFormatDetect && GetStreamFileExtension(mStream, extension, sizeof(extension)))
            codec = FindReaderCodecByExtension(extension);
        if (!codec && format != kPixorFormatByExtension)
        {
            int32_t best = 0;
            for (const CodecDescriptor* c = GetReaderRegistry(); c; c = c->mNext)
            {
                // A detector may leave the stream moved, as the JPEG one does after reading four
                // bytes, and nothing here moves it back.
                const int32_t score = c->mDetect ? c->mDetect(mStream) : 0;
                // Only a higher score replaces the choice: scores 0, 99, 99 pick the second codec,
                // and all zeros pick none.
                if (score > best)
                {
                    best = score;
                    codec = c;
                }
            }
        }
    }
    else
    {
        codec = LastWithId(GetReaderRegistry(), format);
    }
    if (!codec)
        return false;
    return OpenWith(codec, imageCount);
}

bool ImageReader::OpenByExtension(const char16_t* extension, int32_t* imageCount)
{
    if (mOpen || !mStream)
        return false;
    char text[261];
    NarrowExtension(extension, text);
    const CodecDescriptor* codec = FindReaderCodecByExtension(text);
    if (!codec)
        return false;
    return OpenWith(codec, imageCount);
}

ImageInfo* ImageReader::ReadInfo(int32_t index)
{
    if (!mCodec || !mCodec->mInfo || !mHandle)
        return nullptr;
    return mCodec->mInfo(mHandle, index);
}

bool ImageReader::ReadImage(const ImageInfo* info, void* pixels, int32_t pitch)
{
    if (!mOpen || !mCodec || !mCodec->mRead || !info || !pixels)
        return false;
    return mCodec->mRead(mHandle, info, pixels, pitch) != 0;
}

void ImageReader::FreeInfo(ImageInfo* info) { Free(info); }

bool ImageReader::Close()
{
    if (mOpen)
    {
        // This runs while mCodec is still set, since the handle can be closed only by the codec
        // that made it.
        if (mCodec && mHandle && mCodec->mClose)
            mCodec->mClose(mHandle);
        mHandle = nullptr;
        mOpen = false;
        mCodec = nullptr;
    }
    return false;
}

} // namespace Pixor
