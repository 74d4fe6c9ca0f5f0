#pragma once
// Inside the image library: the records of the four built-in codecs and what their
// writers share.

#include "graphics/core/pixor/CodecRegistry.h"

#include <cstdint>

namespace Pixor {

struct CodecDescription;

extern CodecDescriptor gGIFReaderCodec;
extern CodecDescriptor gGIFWriterCodec;
extern CodecDescriptor gPNGReaderCodec;
extern CodecDescriptor gPNGWriterCodec;
extern CodecDescriptor gJPEGReaderCodec;
extern CodecDescriptor gJPEGWriterCodec;
extern CodecDescriptor gTGAReaderCodec;
extern CodecDescriptor gTGAWriterCodec;

// The reading handle of the PNG, JPEG and TGA codecs: type code, size, image count, 0, the
// stream (not owned).
struct ReaderHandle
{
    uint32_t mType;
    int32_t mSize;
    int32_t mImageCount;
    int32_t mZero;
    Zo::IO::IStream* mStream;
    void* mCodecData; // the PNG reader's library structures; otherwise null
};

// The writing handle shared by the PNG, JPEG and TGA writers: three zero words, the count of
// images written, the stream (not owned).
struct PlainWriterHandle
{
    int32_t mZero[3];
    int32_t mImagesWritten;
    Zo::IO::IStream* mStream;
    void* mZeroPointer;
};

// The shared writer Open (a new plain handle; 1, or 0 when out of memory) and Close (frees it).
int32_t PlainWriterOpen(void** handle, Zo::IO::IStream* stream, int32_t reserved, int32_t argument);
int32_t PlainWriterClose(void* handle);

// A new reading handle of type for stream; 1 image. Null when out of memory.
ReaderHandle* NewReaderHandle(uint32_t type, Zo::IO::IStream* stream);

// Fills a new description: type, capabilities, rating, file type, the extensions (up to
// eight, zero-terminated list), version text, short, type and long names.
struct CodecFacts
{
    uint32_t mType;
    uint32_t mCapabilities;
    int32_t mRating;
    uint32_t mFileType;
    const char* mExtensions[8];
    const char* mVersion;
    const char* mShortName;
    const char* mTypeName;
    const char* mLongName;
};
CodecDescription* NewCodecDescription(const CodecFacts& facts);

} // namespace Pixor
