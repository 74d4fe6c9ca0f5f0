/*
 * Supplies the codecs with memory and with the zero-filled records they hand out: information
 * blocks, reader and writer handles, and codec descriptions. Each maker takes its memory from
 * Alloc, clears it and then sets the few fields that must not be zero, so whatever it leaves alone
 * reads as zero. A null from Alloc is passed on to the caller as null or 0.
 */
#include "graphics/core/pixor/BuiltInCodecs.h"
#include "graphics/core/pixor/PixorTypes.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <cstring>

namespace Pixor {

// An empty request still asks for one byte, so a null result isn't the normal answer to size 0.
void* Alloc(size_t size) { return Zo::TaggedAlloc(size ? size : 1, "Axl/Pixor", 0); }

int Free(void* pointer)
{
    if (pointer)
        Zo::TaggedFree(pointer);
    return 1;
}

ImageInfo* NewImageInfo(uint32_t codecType)
{
    auto* info = static_cast<ImageInfo*>(Alloc(sizeof(ImageInfo)));
    if (!info)
        return nullptr;
    std::memset(info, 0, sizeof(ImageInfo));
    info->mCodecType = codecType;
    info->mSize = kImageInfoSize;
    info->mVersion = kPixorLibraryVersion;
    return info;
}

bool ImageSizeAllowed(int64_t width, int64_t height, int32_t bitsPerPixel)
{
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide || bitsPerPixel < 1 ||
        bitsPerPixel > 64)
        return false;
    // Bits round up to whole bytes, so 15 counts as 2. A 16384 x 16384 buffer just fits at 8 bits,
    // while 32 bits allow only 16384 x 4096.
    return width * height * ((bitsPerPixel + 7) / 8) <= kMaxImageBytes;
}

int32_t PlainWriterOpen(void** handle, Zo::IO::IStream* stream, int32_t, int32_t)
{
    if (!handle)
        return 0;
    auto* plain = static_cast<PlainWriterHandle*>(Alloc(sizeof(PlainWriterHandle)));
    *handle = plain;
    if (!plain)
        return 0;
    std::memset(plain, 0, sizeof(PlainWriterHandle));
    plain->mStream = stream;
    return 1;
}

int32_t PlainWriterClose(void* handle)
{
    Free(handle);
    return 1;
}

ReaderHandle* NewReaderHandle(uint32_t type, Zo::IO::IStream* stream)
{
    auto* handle = static_cast<ReaderHandle*>(Alloc(sizeof(ReaderHandle)));
    if (!handle)
        return nullptr;
    std::memset(handle, 0, sizeof(ReaderHandle));
    handle->mType = type;
    handle->mSize = 24;
    handle->mImageCount = 1;
    handle->mStream = stream;
    return handle;
}

CodecDescription* NewCodecDescription(const CodecFacts& facts)
{
    auto* about = static_cast<CodecDescription*>(Alloc(sizeof(CodecDescription)));
    if (!about)
        return nullptr;
    std::memset(about, 0, sizeof(CodecDescription));
    about->mCodecType = facts.mType;
    about->mSize = kCodecDescriptionSize;
    about->mVersion = kPixorLibraryVersion;
    about->mCapabilities = facts.mCapabilities;
    about->mRating = facts.mRating;
    about->mFileType = facts.mFileType;
    // Copying at most 7 characters leaves the cleared eighth byte as the terminator.
    for (int i = 0; i < 8 && facts.mExtensions[i]; ++i)
        std::strncpy(about->mExtensions[i], facts.mExtensions[i], 7);
    std::strncpy(about->mCodecVersion, facts.mVersion, 7);
    std::strncpy(about->mShortName, facts.mShortName, 7);
    std::strncpy(about->mTypeName, facts.mTypeName, 15);
    std::strncpy(about->mLongName, facts.mLongName, 31);
    return about;
}

} // namespace Pixor
