#include "graphics/core/pixor/CodecRegistry.h"

#include <mutex>

namespace Pixor {

namespace {

std::mutex gRegistryLock;
CodecDescriptor* gReaders = nullptr;
CodecDescriptor* gWriters = nullptr;

template <uint32_t Format>
const FormatIdentification& Identify();

template <>
const FormatIdentification& Identify<kFormatGIF>()
{
    static const FormatIdentification kInfo{"gif", "GIF"};
    return kInfo;
}

template <>
const FormatIdentification& Identify<kFormatPNG>()
{
    static const FormatIdentification kInfo{"png", "PNG"};
    return kInfo;
}

template <>
const FormatIdentification& Identify<kFormatJPEG>()
{
    static const FormatIdentification kInfo{"jpg;jpeg", "JPEG"};
    return kInfo;
}

template <>
const FormatIdentification& Identify<kFormatTGA>()
{
    static const FormatIdentification kInfo{"tga", "TGA"};
    return kInfo;
}

// One static descriptor and its registration flag per format and direction.
template <uint32_t Format, bool Writer>
void Register()
{
    static CodecDescriptor descriptor{nullptr, Format, &Identify<Format>};
    static bool registered = false;
    std::lock_guard<std::mutex> lock(gRegistryLock);
    if (registered)
        return;
    CodecDescriptor*& head = Writer ? gWriters : gReaders;
    descriptor.mNext = head;
    head = &descriptor;
    registered = true;
}

} // namespace

void RegisterGIFWriter() { Register<kFormatGIF, true>(); }
void RegisterGIFReader() { Register<kFormatGIF, false>(); }
void RegisterPNGWriter() { Register<kFormatPNG, true>(); }
void RegisterPNGReader() { Register<kFormatPNG, false>(); }
void RegisterJPEGWriter() { Register<kFormatJPEG, true>(); }
void RegisterJPEGReader() { Register<kFormatJPEG, false>(); }
void RegisterTGAWriter() { Register<kFormatTGA, true>(); }
void RegisterTGAReader() { Register<kFormatTGA, false>(); }

void RegisterBuiltInCodecs()
{
    RegisterTGAReader();
    RegisterTGAWriter();
    RegisterJPEGReader();
    RegisterJPEGWriter();
    RegisterPNGReader();
    RegisterPNGWriter();
    RegisterGIFReader();
    RegisterGIFWriter();
}

const CodecDescriptor* GetReaderRegistry()
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    return gReaders;
}

const CodecDescriptor* GetWriterRegistry()
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    return gWriters;
}

const CodecDescriptor* FindCodec(const CodecDescriptor* registry, uint32_t formatId)
{
    for (; registry; registry = registry->mNext)
        if (registry->mFormatId == formatId)
            return registry;
    return nullptr;
}

} // namespace Pixor
