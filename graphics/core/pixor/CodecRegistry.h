#pragma once
// The two process-wide codec registries of the image library, one for reading and one for
// writing: singly linked lists of static codec records, newest first. Each built-in codec
// (GIF, PNG, JPEG, TGA) has a registration routine per direction that enters its record
// once; later calls do nothing.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Pixor {

struct CodecDescription;
struct ImageInfo;

// Format ids (the codec ids of PixorTypes.h).
constexpr uint32_t kFormatJPEG = 2;
constexpr uint32_t kFormatPNG = 4;
constexpr uint32_t kFormatTGA = 6;
constexpr uint32_t kFormatGIF = 7;

// One registry record: the link, the codec id, the description (About) and the codec's
// operations for its direction (the others are null).
struct CodecDescriptor
{
    CodecDescriptor* mNext;
    uint32_t mFormatId;
    // A new description (free with Pixor::Free), or null when out of memory.
    CodecDescription* (*mAbout)();
    // Reading: how sure the codec is that the stream holds its format, 0..100 (0 = not).
    int32_t (*mDetect)(Zo::IO::IStream* stream);
    // Makes the codec's handle for the stream (through handle). Reading: the number of
    // images (0 on failure); writing: nonzero on success. argument: 1, or a frame count.
    int32_t (*mOpen)(void** handle, Zo::IO::IStream* stream, int32_t reserved, int32_t argument);
    // Reading: a new information block for image index (free with Pixor::Free), or null.
    ImageInfo* (*mInfo)(void* handle, int32_t index);
    // Reading: decodes the image info describes into pixels; nonzero on success.
    int32_t (*mRead)(void* handle, const ImageInfo* info, void* pixels, int32_t pitch);
    // Writing: encodes one image; nonzero on success.
    int32_t (*mWrite)(void* handle, const ImageInfo* info, const void* pixels, int32_t pitch);
    // Frees the handle; writing: nonzero when the file was finished.
    int32_t (*mClose)(void* handle);
};

void RegisterGIFWriter();
void RegisterGIFReader();
void RegisterPNGWriter();
void RegisterPNGReader();
void RegisterJPEGWriter();
void RegisterJPEGReader();
void RegisterTGAWriter();
void RegisterTGAReader();
// All eight, so that both registries list GIF, PNG, JPEG and TGA in that order.
void RegisterBuiltInCodecs();

// Link a record at the head of a registry; return it.
CodecDescriptor* RegisterReaderCodec(CodecDescriptor* record);
CodecDescriptor* RegisterWriterCodec(CodecDescriptor* record);

// The newest descriptor of each registry; null while empty.
const CodecDescriptor* GetReaderRegistry();
const CodecDescriptor* GetWriterRegistry();
// The descriptor of a format id in a registry (the first in list order), or null.
const CodecDescriptor* FindCodec(const CodecDescriptor* registry, uint32_t formatId);
// The first codec whose description lists extension (with or without its dot; case is
// ignored); null when none does.
const CodecDescriptor* FindCodecByExtension(const CodecDescriptor* registry, const char* extension);
const CodecDescriptor* FindReaderCodecByExtension(const char* extension);
const CodecDescriptor* FindWriterCodecByExtension(const char* extension);

} // namespace Pixor
