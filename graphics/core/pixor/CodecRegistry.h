#pragma once
// The two process-wide codec registries of the image library, one for reading and one for
// writing: singly linked lists of static descriptors, newest first. Each built-in codec
// (GIF, PNG, JPEG, TGA) has a registration routine per direction that enters its descriptor
// once; later calls do nothing.

#include <cstdint>

namespace Pixor {

// Format ids.
constexpr uint32_t kFormatJPEG = 2;
constexpr uint32_t kFormatPNG = 4;
constexpr uint32_t kFormatTGA = 6;
constexpr uint32_t kFormatGIF = 7;

// What a codec says of its format: its file extensions (lower case, separated by ';')
// and a description.
struct FormatIdentification
{
    const char* mExtensions;
    const char* mDescription;
};

// One registry entry: the link, the format id and the identification, which is the first
// operation of every codec; the codec's own reading or writing operations come with it.
struct CodecDescriptor
{
    CodecDescriptor* mNext;
    uint32_t mFormatId;
    const FormatIdentification& (*mIdentify)();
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

// The newest descriptor of each registry; null while empty.
const CodecDescriptor* GetReaderRegistry();
const CodecDescriptor* GetWriterRegistry();
// The descriptor of a format id in a registry, or null.
const CodecDescriptor* FindCodec(const CodecDescriptor* registry, uint32_t formatId);

} // namespace Pixor
